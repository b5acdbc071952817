#include "core/ui/hl_label_art.h"

#include "core/TEX/tman.h"

std::string MACIBM_label_art_path(int lang)
{
	static const char* const names[] = {"English", "French", "German", "Russian", "Italian", "Spanish"};
	const char* name = lang >= 1 && lang <= 5 ? names[lang] : names[0];
	return std::string("RESOURCE:elements_") + name + ".png";
}

void MACIBM_load_label_art(int lang)
{
	tman.load_texture(4, 990, 0x240482, 2, MACIBM_label_art_path(lang));
}
