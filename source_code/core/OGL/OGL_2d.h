#ifndef OGL_2D_H
#define OGL_2D_H

// The interface's 2-D drawing: a line, a filled rectangle, the window
// background and a textured quad, each in a palette colour (display rule of
// `colr`) and an alpha (above 0.99 drawn as 1), at coordinates in interface
// units relative to the current sub-window of `wins` (its origin is added),
// drawn at once through the fixed-function emulation. Scissor rectangles in
// window pixels or sub-window units, a guard that restores the previous one at
// scope end, and the standard 2-D state. Main thread only.

#include "core/OGL/OGL_immediate.h"

void OGL_line(int colour, float alpha, float x1, float y1, float x2, float y2);
void OGL_fillrect(int colour, float alpha, float x, float y, float width, float height);
// The whole window in palette colour 43, opaque, whatever sub-window is current.
void OGL_plot_back_col();
// One quad through the four corners (x, y, s, t) in the order given, textured
// from unit 0: the texture manager binds a slot above 0 there; slot 0 draws
// with whatever texture is bound.
void OGL_2dquad(int slot, int colour, float alpha, float x1, float y1, float s1, float t1, float x2, float y2, float s2,
		float t2, float x3, float y3, float s3, float t3, float x4, float y4, float s4, float t4,
		int texture_units, ogl_al_mode alpha_mode);

// Clips drawing to a rectangle of window pixels (widened to whole pixels), or
// of sub-window units; switches the scissor test on.
void OGL_scissors_pix(float x, float y, float width, float height);
void OGL_scissors_win(float x, float y, float width, float height);

// Saves the scissor rectangle and test; on destruction puts them back
// (switching the test off again when it was off).
class OGL_nest_scissors {
public:
	OGL_nest_scissors();
	~OGL_nest_scissors();
	OGL_nest_scissors(const OGL_nest_scissors&) = delete;
	OGL_nest_scissors& operator=(const OGL_nest_scissors&) = delete;

	int left, bottom, right, top;
	unsigned char test_on;
};

// GL back to the known 2-D state: untextured, opaque, no depth, no buffers
// bound, no client arrays but positions, no program, culling on, no polygon
// offset, texture bindings forgotten.
void standard_ogl_state();

// Restores normal blending (source alpha, one minus source alpha); the alert
// calls it through OGL_nrml_colors before it draws.
void OGL_nrml_colors_normal();
extern void (*OGL_nrml_colors)();

// The colour rule of the 2-D calls: the palette entry's display colour with
// the alpha above 0.99 (in double precision) taken as 1.
void OGL_palette_color(int colour, float alpha, float rgba[4]);

// Releases the GL objects of the graphics layer's static records (g_vbo,
// g_draw_context, the text's quad stream, the legacy shaders) while the main
// window's context is still current; their destructors then make no GL call.
// Part of the shut-down.
void OGL_release_static_gl_objects();

#endif
