// Drawing text with a font: the GL set-up, glyph quads into the shared quad
// stream, lines, batches, and the atlas upload through the texture manager.

#include <cstring>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_font.h"
#include "core/OGL/OGL_shader.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/tman.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"

namespace {

// The one quad stream all fonts write into, made by the first set-up.
OGL_quad_stream* s_data = nullptr;

struct line_context {
	float fixed_advance;
};

void draw_line(OGL_font* font, void* context, const OGL_text_line& line)
{
	// Quads already in the stream were placed on the atlas as it is: they
	// are drawn before a grown atlas replaces its texture.
	if (font->changed && s_data->quad_count > 0)
		s_data->flush();
	font->sync_tex();
	if (font->tex)
		font->tex->bind(0, 0);
	const float fixed = static_cast<const line_context*>(context)->fixed_advance;
	float pen = line.pen_x;
	for (const unsigned char* p = line.begin; p < line.end; p = OGL_utf8_next(p, line.end)) {
		const float a = font->draw_char(OGL_utf8_decode(p, line.end), pen, line.baseline, s_data);
		pen += fixed != 0.0f ? fixed : a / font->scale;
	}
}

} // namespace

void OGL_font::setup_ogl(int colour, int border_colour, float alpha)
{
	static OGL_shader_conditional* font_shader = nullptr;
	if (!font_shader)
		font_shader = OGL_font_family_create();
	const int border = fx.two_channel ? 1 : 0;
	const uint64_t id = font_shader->id_from_flags(&border);
	font_shader->bind(id);
	font_shader->cache_from_id(id)->set_uniform_1i(k_font_u_tex, 0);
	OGL_set_shader_transforms(font_shader, id, k_font_u_mvp_matrix, -1, -1, -1);

	OGL_context* c = OGL_current_ctx();
	c->set_blend(true);
	c->set_depth_test(false);
	c->set_depth_mask(false);

	float rgba[4];
	OGL_palette_color(colour, alpha, rgba);
	OGL_Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
	float edge[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	if (fx.two_channel && border_colour != colour) {
		colr.display_rgb(border_colour, edge);
		edge[3] = alpha;
	}
	glExt.glVertexAttrib4f(9, edge[0], edge[1], edge[2], edge[3]);

	if (!s_data)
		s_data = new OGL_quad_stream;
	s_data->begin();
	// Two-channel atlases come out of the shader premultiplied.
	if (fx.two_channel)
		glExt.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void OGL_font::end_batch()
{
	s_data->end();
	if (fx.two_channel)
		glExt.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

float OGL_font::draw_char(unsigned c, float x, float y, OGL_quad_stream* stream)
{
	if (c == 9)
		return 0.0f;
	const auto found = glyphs.find(c);
	if (found == glyphs.end() || found->second.empty)
		return 0.0f;
	const OGL_char_info& g = found->second;
	const float s = 1.0f / float(width), t = 1.0f / float(height);
	const float x0 = g.bearing_x / scale + x, y0 = g.bearing_y / scale + y;
	const float x1 = x0 + float(g.x2 - g.x1) / scale, y1 = y0 + float(g.y2 - g.y1) / scale;
	const float s1 = float(g.x1) * s, s2 = float(g.x2) * s, t1 = float(g.y1) * t, t2 = float(g.y2) * t;
	float* w = stream->write;
	const float quad[OGL_quad_stream::k_floats_per_quad] = {x0, y0, s1, t1, x0, y1, s1, t2,
								x1, y1, s2, t2, x1, y0, s2, t1};
	std::memcpy(w, quad, sizeof quad);
	stream->write = w + OGL_quad_stream::k_floats_per_quad;
	if (++stream->quad_count >= OGL_quad_stream::k_quads)
		stream->flush();
	return g.advance;
}

float OGL_font::draw_range(int colour, int border_colour, float x, float y, const unsigned char* begin,
			   const unsigned char* end, float fixed_advance, float wrap, just_t just, float alpha)
{
	if (!end)
		end = begin + std::strlen(reinterpret_cast<const char*>(begin));
	if (begin == end)
		return y;
	const float ox = wins.win_x, oy = wins.win_y;
	if (multi_depth == 0)
		setup_ogl(colour, border_colour, alpha);
	line_context context{fixed_advance};
	y = walk_lines(x + ox, y + oy, begin, end, fixed_advance, wrap, just, draw_line, &context);
	if (multi_depth == 0)
		end_batch();
	return y - oy;
}

float OGL_font::draw_range(int colour, float x, float y, const unsigned char* begin, const unsigned char* end,
			   float fixed_advance, float wrap, just_t just, float alpha)
{
	return draw_range(colour, colour, x, y, begin, end, fixed_advance, wrap, just, alpha);
}

void OGL_font::begin_multi_draw_range(int colour, int border_colour, float alpha)
{
	if (multi_depth++ == 0)
		setup_ogl(colour, border_colour, alpha);
}

void OGL_font::end_multi_draw_range()
{
	if (multi_depth <= 0)
		return;
	if (--multi_depth == 0)
		end_batch();
}

void OGL_font::sync_tex()
{
	if (!changed)
		return;
	changed = 0;
	// The atlas is replaced, never updated in place: the manager makes a new
	// texture of the scratch image's copy, and the old one is given back.
	const int bpp = bytes_per_pixel();
	rel_assert(scratch_array != nullptr);
	std::memcpy(scratch_array, pixels, size_t(width) * size_t(height) * size_t(bpp));
	release_tex();
	tex = tman.load_texture_mem_obj(bpp == 2 ? 0x220C0A : 0x220C03, scratch_array, width, height, 1, "fontmgr");
}

void OGL_font::release_tex()
{
	if (tex)
		tex->release_kill();
	tex = nullptr;
}

void OGL_font::release_gl()
{
	if (!s_data)
		return;
	s_data->kill();
	delete s_data;
	s_data = nullptr;
}
