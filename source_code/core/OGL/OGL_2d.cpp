// 2-D primitives, scissors and the standard state.

#include "core/OGL/OGL_2d.h"

#include <cmath>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_font.h"
#include "core/OGL/OGL_shader.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/tman.h"
#include "core/utils/UTL_shell_globals.h"

// This pointer holds the normal blend by default. OGL_nrml_colors_normal also clears the glow mark
// when it runs.
void (*OGL_nrml_colors)() = OGL_nrml_colors_normal;

namespace {

// An additive "glow" blend function is in force (never set by the installer).
int s_is_glow = 0;

// Untextured, unlit, blended, no depth: lines and rectangles.
void flat_state_and_colour(int colour, float alpha)
{
	OGL_setstate_AVIORELBAD(1, 0, 1, 1, 1, 1);
	float c[4];
	OGL_palette_color(colour, alpha, c);
	OGL_Color4f(c[0], c[1], c[2], c[3]);
}

} // namespace

void OGL_palette_color(int colour, float alpha, float rgba[4])
{
	colr.display_rgb(colour, rgba);
	// Alpha above 0.99 snaps to fully opaque, e.g. 0.995 becomes 1.0. Smaller values pass
	// unchanged.
	rgba[3] = double(alpha) > 0.99 ? 1.0f : alpha;
}

// ---------------------------------------------------------------------------
// Primitives

void OGL_line(int colour, float alpha, float x1, float y1, float x2, float y2)
{
	flat_state_and_colour(colour, alpha);
	// On pixel centres.
	OGL_glBegin(GL_LINES);
	// Adding win_x and win_y turns sub-window coordinates into window coordinates.
	OGL_Vertex2f(x1 + wins.win_x + 0.5f, y1 + wins.win_y + 0.5f);
	OGL_Vertex2f(x2 + wins.win_x + 0.5f, y2 + wins.win_y + 0.5f);
	OGL_glEnd();
}

void OGL_fillrect(int colour, float alpha, float x, float y, float width, float height)
{
	flat_state_and_colour(colour, alpha);
	// The corners are computed once, already shifted into window coordinates.
	const float l = x + wins.win_x, b = y + wins.win_y;
	const float r = x + width + wins.win_x, t = y + height + wins.win_y;
	// Clockwise: the window's front faces.
	OGL_glBegin(GL_QUADS);
	OGL_Vertex2f(l, b);
	OGL_Vertex2f(l, t);
	OGL_Vertex2f(r, t);
	OGL_Vertex2f(r, b);
	OGL_glEnd();
}

void OGL_plot_back_col()
{
	// The negative offsets cancel the shift that OGL_fillrect adds, so the fill covers the whole
	// pix_w by pix_h area from the window origin.
	OGL_fillrect(43, 1.0f, -wins.win_x, -wins.win_y, float(wins.pix_w), float(wins.pix_h));
}

void OGL_2dquad(int slot, int colour, float alpha, float x1, float y1, float s1, float t1, float x2, float y2, float s2,
		float t2, float x3, float y3, float s3, float t3, float x4, float y4, float s4, float t4,
		int texture_units, ogl_al_mode alpha_mode)
{
	OGL_setstate_AVIORELBAD(1, texture_units, 1, alpha_mode, 1, 1);
	// Slot 0 draws with whatever is bound.
	if (slot > 0)
		tman.bind_ref(slot, 0, 0);
	float c[4];
	OGL_palette_color(colour, alpha, c);
	OGL_Color4f(c[0], c[1], c[2], c[3]);
	const float corners[4][4] = {{x1, y1, s1, t1}, {x2, y2, s2, t2}, {x3, y3, s3, t3}, {x4, y4, s4, t4}};
	OGL_glBegin(GL_QUADS);
	// Each corner's texture coordinate is issued before its vertex, so the pair stays together in
	// the corners' given order.
	for (const auto& k : corners) {
		OGL_TexCoord2f(k[2], k[3]);
		OGL_Vertex2f(k[0] + wins.win_x, k[1] + wins.win_y);
	}
	OGL_glEnd();
}

// ---------------------------------------------------------------------------
// Scissors

void OGL_scissors_pix(float x, float y, float width, float height)
{
	OGL_context* c = OGL_current_ctx();
	// Rounding outward covers partial pixels. Example: x = 1.5 and width 2 give left 1 and right
	// 4.
	const int left = int(std::floor(x)), right = int(std::ceil(x + width));
	const int bottom = int(std::floor(y)), top = int(std::ceil(y + height));
	c->set_scissor_rect(left, bottom, right, top);
	c->set_scissor_test(true);
}

void OGL_scissors_win(float x, float y, float width, float height)
{
	const float s = wins.ui_scale;
	// The width and height come from the difference of the scaled edges, so the far edge lands
	// exactly at (x + win_x + width) * ui_scale.
	const float px = (x + wins.win_x) * s, py = (y + wins.win_y) * s;
	OGL_scissors_pix(px, py, (x + wins.win_x + width) * s - px, (y + wins.win_y + height) * s - py);
}

OGL_nest_scissors::OGL_nest_scissors()
{
	// The current scissor rectangle and test flag are saved here. The destructor puts them back,
	// so nested scopes undo their own narrowing.
	const OGL_context* c = OGL_current_ctx();
	left = c->scissor[0];
	bottom = c->scissor[1];
	right = c->scissor[2];
	top = c->scissor[3];
	test_on = c->scissor_test;
}

OGL_nest_scissors::~OGL_nest_scissors()
{
	// The saved edges are passed back as a width and height, which rebuilds the same rectangle.
	if (test_on)
		OGL_scissors_pix(float(left), float(bottom), float(right - left), float(top - bottom));
	else
		OGL_current_ctx()->set_scissor_test(false);
}

// ---------------------------------------------------------------------------
// State

void standard_ogl_state()
{
	// Buffers, client arrays, shaders, polygon offset, culling and texture binds are returned to
	// one baseline, so later drawing does not inherit earlier state.
	OGL_setstate_AVIORELBAD(1, 0, 1, 0, 1, 1);
	OGL_context* c = OGL_current_ctx();
	c->bind_array_buffer(0);
	c->bind_element_buffer(0);
	OGL_setclientstate_BAD(0, 0, 0);
	OGL_shader::unbind_shaders();
	c->set_polygon_offset_fill(false);
	c->set_cull(true);
	TEX_reset_bind();
}

void OGL_nrml_colors_normal()
{
	glExt.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	// The glow mark is cleared along with the blend.
	s_is_glow = 0;
}

void OGL_release_static_gl_objects()
{
	g_draw_context.kill();
	OGL_font::release_gl();
	g_vbo.kill();
	OGL_shader::unbind_shaders();
	OGL_legacy_shader_kill();
}
