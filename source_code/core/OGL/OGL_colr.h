#ifndef OGL_COLR_H
#define OGL_COLR_H

// The interface palette `colr`: the display gamma and the two tables that bring
// images made for gamma 1.8 or 2.2 to it, and the palette entries drawing code
// names by index. Main thread only.

enum { k_colr_entries = 114 };

class colr_class {
public:
	colr_class();

	float gamma;			 // display gamma, 2.2
	unsigned char gamma_lut_18[256]; // a gamma-1.8 value at the display gamma
	unsigned char gamma_lut_22[256]; // a gamma-2.2 value at the display gamma
	float rgb[k_colr_entries][3];
	float tint[3];
	int green_mode;
	float caret_alpha;
	float red_mode;
};

extern colr_class colr;

#endif
