/*
 * Turns an interface language into its label-art file and loads that file into the label-art
 * texture slot.
 */
#include "core/ui/hl_label_art.h"

#include "core/TEX/tman.h"

int MACIBM_label_art_column(int lang)
{
	// Languages outside 0 to 5, such as -1 or 6, use column 0, so names is never indexed out of
	// range.
	return lang >= 0 && lang <= 5 ? lang : 0;
}

std::string MACIBM_label_art_path(int lang)
{
	static const char* const names[] = {"English", "French", "German", "Russian", "Italian", "Spanish"};
	return std::string("RESOURCE:elements_") + names[MACIBM_label_art_column(lang)] + ".png";
}

void MACIBM_load_label_art(int lang)
{
	tman.load_texture(4, tman_slot_label_art, 0x240482, 2, MACIBM_label_art_path(lang));
}
