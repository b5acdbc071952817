#ifndef HL_LABEL_ART_H
#define HL_LABEL_ART_H

// The label art: the image the bottom-bar buttons cut their labels from, one
// per interface language, in texture slot 990. The program's entry loads it
// after start-up and the end-of-frame hook again after a language change.

#include <string>

// The language whose label art a language uses, and so its column of the
// label cuts (btn_cuts has six): languages 0 to 5 their own, every other
// (Portuguese, Japanese, none) English's 0. Every reader of the cuts goes
// through it.
int MACIBM_label_art_column(int lang);

// "RESOURCE:elements_French.png", "..._German", "..._Russian", "..._Italian",
// "..._Spanish" for languages 1 to 5; "RESOURCE:elements_English.png" for any
// other.
std::string MACIBM_label_art_path(int lang);

// Loads the art of `lang` into slot 990 (a missing file is fatal).
void MACIBM_load_label_art(int lang);

#endif
