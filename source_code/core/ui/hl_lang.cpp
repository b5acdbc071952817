/*
 * Brings the translation in line with mnw.lang.
 */
#include "core/ui/hl_lang.h"

#include "core/ui/hl_globals.h"
#include "core/utils/UTL_translate_file.h"

void MACIBM_setupforlang()
{
	// Language 0 uses no table, so any loaded one is cleared.
	if (mnw.lang == 0)
		UTL_translate_clear();
	else
		UTL_translate_load(mnw.lang);
}
