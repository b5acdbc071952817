#ifndef OGL_COLR_H
#define OGL_COLR_H

// The interface palette `colr`: the display gamma and the two tables that bring
// images made for gamma 1.8 or 2.2 to it, and the palette entries drawing code
// names by index. Main thread only.
//
// The display rule turns an entry into the colour sent to GL: entries 0 to 42
// are multiplied by `tint`; then the red monochrome display (red_mode > 0)
// moves each channel towards (L, 0, 0), L being the sum of the channels
// clamped to 0.01..1, by 2 * red_mode of the way; otherwise the green one
// (green_mode non-zero) gives (0, L, 0). The caller adds its own alpha.

enum { k_colr_entries = 114 };

class colr_class {
public:
	colr_class();

	// Entry `index` (0 to 113) becomes (r, g, b); an index outside the
	// palette is a caller's error and changes nothing.
	void col_assign(int index, float r, float g, float b);

	// The display rule for entry `index`: red, green and blue into rgb.
	void display_rgb(int index, float rgb[3]) const;
	// Its monochrome steps alone, applied to rgb in place (the end of a frame
	// applies them to white).
	void display_modes(float rgb[3]) const;

	float gamma;			 // display gamma, 2.2
	unsigned char gamma_lut_18[256]; // a gamma-1.8 value at the display gamma
	unsigned char gamma_lut_22[256]; // a gamma-2.2 value at the display gamma
	float rgb[k_colr_entries][3];
	float tint[3];	   // factors of entries 0 to 42
	int green_mode;	   // non-zero: green monochrome display
	float caret_alpha; // the text caret's blink level, set each frame
	float red_mode;	   // strength of the red monochrome display, 0 off
};

extern colr_class colr;

#endif
