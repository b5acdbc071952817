#ifndef HL_LANG_H
#define HL_LANG_H

// Loads the translation of the interface language in `mnw` (English: none).
// Called at start-up and when the user picks another language.
void MACIBM_setupforlang();

#endif
