// The font table and the text calls over the recording GL table: which font
// and advance each call uses, the GL set-up of a text draw, batches, the
// two-channel path, and the deferred list's text layers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_text.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/tman.h"
#include "recording_fixture.h"

using test_support::FakeGL;
using test_support::gl_call;

namespace {

// The quads each draw call drew: x, y, s, t for four corners.
struct Quad {
	float v[16];
	float x0() const { return v[0]; }
	float y0() const { return v[1]; }
};

class Text : public test_support::RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		scratch_array = scratch_array_storage;
		glExt.max_tex_size = 8192;
		FakeGL::get().on_call = [this](const std::string& line) {
			if (line.rfind("glDrawElements(", 0) != 0)
				return;
			const int indices = std::atoi(line.c_str() + line.find(", ") + 2);
			const float* v = FakeGL::get().buffer_at<float>(GL_ARRAY_BUFFER, 0);
			ASSERT_NE(v, nullptr);
			std::vector<Quad> quads(size_t(indices / 6));
			for (size_t q = 0; q < quads.size(); ++q)
				std::copy(v + 16 * q, v + 16 * q + 16, quads[q].v);
			draws.push_back(quads);
		};
	}
	void TearDown() override
	{
		FakeGL::get().on_call = nullptr;
		RecordingGL::TearDown();
	}

	// The pen x of each quad of the only draw: its left edge less the bearing.
	std::vector<float> pens(OGL_font* font, const std::string& text) const
	{
		EXPECT_EQ(draws.size(), 1u);
		std::vector<float> out;
		if (draws.empty())
			return out;
		size_t k = 0;
		for (const unsigned char *p = reinterpret_cast<const unsigned char*>(text.data()), *e = p + text.size();
		     p < e && k < draws[0].size(); p = OGL_utf8_next(p, e), ++k)
			out.push_back(draws[0][k].x0() - font->glyphs[OGL_utf8_decode(p, e)].bearing_x);
		return out;
	}

	std::vector<std::vector<Quad>> draws;
};

const unsigned char* u(const char* s)
{
	return reinterpret_cast<const unsigned char*>(s);
}

// ---------------------------------------------------------------------------
// The table

TEST_F(Text, FontTable)
{
	EXPECT_EQ(font_from_enum(gui_font_type(28)), nullptr);
	EXPECT_EQ(font_from_enum(gui_font_type(-1)), nullptr);
	OGL_font* bold = font_from_enum(gui_font_bold);
	ASSERT_NE(bold, nullptr);
	EXPECT_EQ(font_from_enum(gui_font_bold), bold);
	OGL_font* std_font = font_from_enum(gui_font_std);
	ASSERT_NE(std_font, nullptr);
	EXPECT_NE(std_font, bold);
	for (OGL_font* f : {std_font, bold}) {
		EXPECT_EQ(f->size, 10.5f);
		EXPECT_EQ(f->scale, 1.0f);
		EXPECT_EQ(f->width, 1024);
		EXPECT_EQ(f->bytes_per_pixel(), 1);
		EXPECT_EQ(f->char_range, OGL_font::char_range_wide);
		ASSERT_EQ(f->faces.size(), 2u);
		EXPECT_STREQ(f->faces[1]->face->family_name, "Droid Sans Fallback");
	}
	// The fallback face loaded above is the bundle's "TT_NewRodin-B.TTF".
	EXPECT_STREQ(k_font_fallback_face, "RESOURCE:TT_NewRodin-B.TTF");
	EXPECT_STREQ(std_font->faces[0]->face->family_name, "DejaVu Sans");
	EXPECT_STREQ(std_font->faces[0]->face->style_name, "Book");
	EXPECT_STREQ(bold->faces[0]->face->style_name, "Bold");
	// Japanese comes from the fallback in both.
	EXPECT_GT(bold->require_char(0x65E5), 0.0f);
	EXPECT_EQ(bold->glyphs[0x65E5].face, bold->faces[1]);
}

TEST_F(Text, FontStyles)
{
	struct Case {
		int style, w0, w1, w2, w56;
	};
	const Case cases[] = {{0, 11, 0, 12, 0}, {1, 9, 0, 12, 0}, {2, 14, 0, 12, 0}, {3, 14, 12, 0, 12},
			      {4, 14, 0, 12, 0}, {5, 9, 0, 12, 0}, {6, -1, 0, 0, 0},  {-1, -1, 0, 0, 0}};
	for (const Case& c : cases) {
		gui_font_style_info info;
		std::memset(&info, 0x77, sizeof info);
		font_style_from_enum(gui_font_style(c.style), &info);
		EXPECT_EQ(info.font, c.w0) << c.style;
		EXPECT_EQ(info.word1, c.w1) << c.style;
		EXPECT_EQ(info.word2, c.w2) << c.style;
		EXPECT_EQ(info.word3, 1.0f) << c.style;
		EXPECT_EQ(info.word4, -1) << c.style;
		EXPECT_EQ(info.word5, c.w56) << c.style;
		EXPECT_EQ(info.word6, c.w56) << c.style;
		for (int32_t w : {info.word7, info.word8, info.word9, info.word10, info.word11})
			EXPECT_EQ(w, 0) << c.style;
	}
}

// ---------------------------------------------------------------------------
// The text calls

TEST_F(Text, EmptyTextMakesNoGLCall)
{
	font_from_enum(gui_font_std); // made beforehand: its making makes no GL call either
	clear_calls();
	EXPECT_EQ(OGL_string(52, 10, 20.5f, "", 540, 1, 1, 1), 20.5f);
	EXPECT_TRUE(calls().empty()) << calls_text();
}

TEST_F(Text, FixedAdvanceOfTheBoldFont)
{
	const float y = OGL_string(52, 100, 200.7f, "Hello", 9999, 3, 0, 1);
	EXPECT_EQ(y, 200.0f); // snapped, one line, no wrapping
	EXPECT_EQ(pens(font_from_enum(gui_font_bold), "Hello"), (std::vector<float>{100, 108, 116, 124, 132}));
	// Charsets 2 and 4: 6 and 10 units.
	draws.clear();
	OGL_string(52, 0, 0, "ab", 9999, 2, 0, 1);
	EXPECT_EQ(pens(font_from_enum(gui_font_bold), "ab"), (std::vector<float>{0, 6}));
	draws.clear();
	OGL_string(52, 0, 0, "ab", 9999, 4, 0, 1);
	EXPECT_EQ(pens(font_from_enum(gui_font_bold), "ab"), (std::vector<float>{0, 10}));
}

TEST_F(Text, OtherCharsetsDrawInTheStandardFontsOwnAdvances)
{
	for (charset_t cs : {0, 7, -3}) {
		draws.clear();
		OGL_string(52, 100, 0, "Hi!", 9999, cs, 0, 1);
		OGL_font* f = font_from_enum(gui_font_std);
		const float h = f->glyphs['H'].advance, i = f->glyphs['i'].advance;
		EXPECT_EQ(pens(f, "Hi!"), (std::vector<float>{100, 100 + h, 100 + h + i})) << cs;
	}
	draws.clear();
	OGL_string(52, 100, 0, "Hi!", 9999, 1, 0, 1);
	OGL_font* b = font_from_enum(gui_font_bold);
	EXPECT_EQ(pens(b, "Hi!"), (std::vector<float>{100, 100 + b->glyphs['H'].advance,
						      100 + b->glyphs['H'].advance + b->glyphs['i'].advance}));
}

// Quads sit at the pen plus the bearing, as tall and wide as the glyph's atlas
// box, with texture coordinates of that box; the sub-window origin is added
// and taken off the returned baseline.
TEST_F(Text, GlyphQuads)
{
	wins.win_x = 30;
	wins.win_y = 40;
	const float y = OGL_string(52, 100, 200, "A", 540, 0, 0, 1);
	OGL_font* f = font_from_enum(gui_font_std);
	EXPECT_EQ(y, 200 - f->faces[0]->line_height);
	ASSERT_EQ(draws.size(), 1u);
	ASSERT_EQ(draws[0].size(), 1u);
	const OGL_char_info& g = f->glyphs['A'];
	const float x0 = 130 + g.bearing_x, y0 = 240 + g.bearing_y;
	const float x1 = x0 + float(g.x2 - g.x1), y1 = y0 + float(g.y2 - g.y1);
	const float s1 = float(g.x1) / float(f->width), s2 = float(g.x2) / float(f->width);
	const float t1 = float(g.y1) / float(f->height), t2 = float(g.y2) / float(f->height);
	const float expect[16] = {x0, y0, s1, t1, x0, y1, s1, t2, x1, y1, s2, t2, x1, y0, s2, t1};
	for (int k = 0; k < 16; ++k)
		EXPECT_FLOAT_EQ(draws[0][0].v[k], expect[k]) << k;
}

TEST_F(Text, MeasuringAndFittingUseTheStandardFont)
{
	OGL_font* std_font = font_from_enum(gui_font_std);
	OGL_font* bold = font_from_enum(gui_font_bold);
	EXPECT_EQ(OGL_measure_string("Hello"), std_font->measure_string("Hello"));
	EXPECT_LT(OGL_measure_string("Hello"), bold->measure_string("Hello"));
	EXPECT_EQ(OGL_measure_string(""), 0.0f);
	EXPECT_EQ(OGL_measure_string("ab\nHello"), OGL_measure_string("Hello"));
	const std::string t = "Hello world";
	const unsigned char* b = u(t.c_str());
	const unsigned char* e = b + t.size();
	EXPECT_EQ(OGL_measure_range(b, b + 5), OGL_measure_string("Hello"));
	// No cut at the blank: the first character that does not fit.
	const float head = OGL_measure_string("Hello wo");
	EXPECT_EQ(OGL_fit_forward(b, e, head + 1), b + 8);
	EXPECT_EQ(OGL_fit_reverse(b, e, OGL_measure_string("world") + 1), b + 6);
}

// ---------------------------------------------------------------------------
// GL set-up

TEST_F(Text, OneChannelSetUp)
{
	colr.col_assign(112, 0.25f, 0.5f, 1.0f);
	OGL_font* f = font_from_enum(gui_font_std);
	clear_calls();
	OGL_string(112, 0, 0, "Hi", 9999, 0, 0, 0.5f);
	EXPECT_TRUE(ctx_.blend);
	EXPECT_FALSE(ctx_.depth_test);
	EXPECT_FALSE(ctx_.depth_mask);
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 2, 0.25f, 0.5f, 1.0f, 0.5f)), 1u) << calls_text();
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 9, 0.0f, 0.0f, 0.0f, 0.0f)), 1u);
	EXPECT_EQ(count("glBlendFunc"), 0u);
	EXPECT_EQ(count("glDrawElements"), 1u);
	EXPECT_EQ(draws.at(0).size(), 2u);
	EXPECT_EQ(ctx_.color[3], 0.5f);
	// Alpha above 0.99 is drawn opaque.
	clear_calls();
	OGL_string(112, 0, 0, "Hi", 9999, 0, 0, 0.995f);
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 2, 0.25f, 0.5f, 1.0f, 1.0f)), 1u);
	(void)f;
}

// Outline fonts: premultiplied blending for the batch, the border colour in
// attribute 9 (unrounded alpha), normal blending back at the end.
TEST_F(Text, TwoChannelSetUpAndBatches)
{
	colr.col_assign(112, 1.0f, 1.0f, 1.0f);
	colr.col_assign(113, 0.0f, 0.0f, 1.0f);
	OGL_font f(OGL_font::char_range_digits);
	f.clear("RESOURCE:DejaVuSans.ttf", font_fx_outline, 0.05f, 0.0f, 13.0f, 1.0f);
	clear_calls();
	f.begin_multi_draw_range(112, 113, 0.995f);
	f.draw_range(112, 113, 0, 0, u("12"), nullptr, 0, 9999, 0, 0.995f);
	f.draw_range(112, 113, 0, 20, u("345"), nullptr, 0, 9999, 0, 0.995f);
	EXPECT_EQ(count("glDrawElements"), 0u); // the batch draws at its end
	f.end_multi_draw_range();
	const std::string text = calls_text();
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 2, 1.0f, 1.0f, 1.0f, 1.0f)), 1u) << text;
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 9, 0.0f, 0.0f, 1.0f, 0.995f)), 1u) << text;
	ASSERT_EQ(count("glBlendFunc"), 2u);
	EXPECT_LT(text.find(gl_call("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA)), text.find("glDrawElements"));
	EXPECT_GT(text.find(gl_call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)), text.find("glDrawElements"));
	EXPECT_EQ(count("glDrawElements"), 1u);
	EXPECT_EQ(draws.at(0).size(), 5u);

	// The same border colour index as the text: no border.
	clear_calls();
	f.draw_range(112, 0, 0, u("1"), nullptr, 0, 9999, 0, 1);
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 9, 0.0f, 0.0f, 0.0f, 0.0f)), 1u) << calls_text();
	EXPECT_EQ(count("glBlendFunc"), 2u);
}

// The atlas goes to the texture manager as an alpha texture of its own size
// when it changed, once per line at most, and the old texture is given back.
TEST_F(Text, AtlasUpload)
{
	OGL_font f(OGL_font::char_range_wide);
	f.clear("RESOURCE:DejaVuSans.ttf", font_fx_solid, 0.0f, 0.0f, 10.5f, 1.0f);
	f.add_face(k_font_fallback_face, 10.5f);
	clear_calls();
	f.draw_range(52, 0, 0, u("ab"), nullptr, 0, 9999, 0, 1);
	ASSERT_NE(f.tex, nullptr);
	EXPECT_EQ(f.tex->flags, 0x220C03);
	EXPECT_EQ(f.tex->name, "fontmgr");
	EXPECT_EQ(f.tex->tex_width, 1024);
	EXPECT_EQ(f.tex->tex_height, f.height);
	EXPECT_EQ(f.tex->ref_count, 1);
	EXPECT_EQ(count("glTexImage2D"), 1u) << calls_text();
	const std::string upload = gl_call("glTexImage2D", GL_TEXTURE_2D, 0, GL_ALPHA, 1024, f.height, 0, GL_ALPHA);
	EXPECT_EQ(count(upload.substr(0, upload.size() - 1)), 1u); // the call's first seven arguments
	const int first_name = f.tex->gl_name;
	// Nothing new: no upload, the same texture bound.
	clear_calls();
	f.draw_range(52, 0, 0, u("ba"), nullptr, 0, 9999, 0, 1);
	EXPECT_EQ(count("glTexImage2D"), 0u);
	// Two lines each adding a glyph: two uploads, the old names deleted.
	clear_calls();
	f.draw_range(52, 0, 0, u("\xC3\xA9\n\xC3\xA8"), nullptr, 0, 400, 0, 1);
	EXPECT_EQ(count("glTexImage2D"), 2u);
	EXPECT_EQ(count("glDeleteTextures(1, ptr)"), 2u) << calls_text();
	EXPECT_NE(int(f.tex->gl_name), first_name);
	EXPECT_EQ(f.changed, 0);
}

// More than 1024 glyphs in one draw: the stream draws every 1024.
TEST_F(Text, LongTextDrawsInBatchesOf1024)
{
	const std::string text(2500, 'x');
	OGL_string(52, 0, 0, text, 9999, 0, 0, 1);
	ASSERT_EQ(draws.size(), 3u);
	EXPECT_EQ(draws[0].size(), 1024u);
	EXPECT_EQ(draws[1].size(), 1024u);
	EXPECT_EQ(draws[2].size(), 452u);
}

// The deferred list draws its text layers in order, each font choice as one
// batch, and puts the 2-D state and colour back.
TEST_F(Text, DeferredListTextLayers)
{
	OGL_draw_context dc;
	dc.init(65536, 4096);
	OGL_font* std_font = font_from_enum(gui_font_std);
	OGL_font* bold = font_from_enum(gui_font_bold);
	dc.layers.resize(2);
	dc.layers[0][{std_font, 52, 1.0f, 52}].push_back({10, 10, 0, 9999, 0, "ab"});
	dc.layers[0][{std_font, 52, 1.0f, 52}].push_back({10, 30, 0, 9999, 0, "cd"});
	dc.layers[1][{bold, 52, 1.0f, 52}].push_back({10, 50, 0, 9999, 0, "efg"});
	OGL_Color4f(0.1f, 0.2f, 0.3f, 0.4f);
	clear_calls();
	dc.flush_internal(true, true);
	EXPECT_TRUE(dc.layers.empty());
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].size(), 4u);
	EXPECT_EQ(draws[1].size(), 3u);
	EXPECT_EQ(draws[1][0].y0(), 50 + bold->glyphs['e'].bearing_y);
	const float* c = ctx_.color;
	EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
	EXPECT_EQ(calls().back(), gl_call("glVertexAttrib4f", 2, 0.1f, 0.2f, 0.3f, 0.4f));
	dc.kill();
}

} // namespace
