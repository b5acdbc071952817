#ifndef OGL_FONT_TYPES_H
#define OGL_FONT_TYPES_H

// The toolkit's font and style numbers and its style record. They live here,
// beside the font table that gives the font of every number and fills the
// style record, because that table is below the toolkit; the toolkit takes
// them through core/GUI/gui_font_types.h and itself reads none of them.

#include <cstdint>

// A font of the font table, 0 to 27: 0 the standard interface font, 1 the
// bold one (the only two the installer asks for).
enum gui_font_type : int { gui_font_std = 0, gui_font_bold = 1, gui_font_count = 28 };

// A text style, 0 to 5.
enum gui_font_style : int { gui_font_style_count = 6 };

// Twelve 32-bit words. Word 0 holds a font number (or -1), word 3 a float;
// the meaning of the other words is the toolkit's.
struct gui_font_style_info {
	int32_t font;
	int32_t word1;
	int32_t word2;
	float word3;
	int32_t word4;
	int32_t word5;
	int32_t word6;
	int32_t word7;
	int32_t word8;
	int32_t word9;
	int32_t word10;
	int32_t word11;
};
static_assert(sizeof(gui_font_style_info) == 48, "twelve 32-bit words");

#endif
