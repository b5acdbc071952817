// Text on a real context (Mesa's llvmpipe under Xvfb): where the ink of a
// drawn text falls, Japanese through the fallback face, how often the atlas
// is uploaded, lines drawn while a later line grows the atlas, and
// screenshots of the interface fonts to look at (<build>/test_screens/).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_text.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/tman.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_window.h"

using namespace test_support;

namespace {

const int W = k_gl_window_width, H = k_gl_window_height;

// Every glTexImage2D of the program, counted.
int g_tex_images = 0;
decltype(glExt.glTexImage2D) g_real_tex_image = nullptr;
void GLAPIENTRY counting_tex_image(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
				   GLenum format, GLenum type, const void* pixels)
{
	++g_tex_images;
	g_real_tex_image(target, level, internal, w, h, border, format, type, pixels);
}

class GLText : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_GL_WINDOW();
		saved_colr_ = colr;
		wins = wins_class{};
		wins.pix_w = W;
		wins.pix_h = H;
		wins.cur_win = 0;
		OGL_pix_specs(0);
		g_vbo.init(131072, 32768);
		standard_ogl_state();
		scratch_array = scratch_array_storage;
		g_real_tex_image = glExt.glTexImage2D;
		glExt.glTexImage2D = counting_tex_image;
		g_tex_images = 0;
		colr.col_assign(52, 1, 1, 1);
	}
	void TearDown() override
	{
		glExt.glTexImage2D = g_real_tex_image;
		OGL_current_ctx()->set_scissor_test(false);
		OGL_release_static_gl_objects();
		colr = saved_colr_;
		EXPECT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
	}

	static void clear_to(float r, float g, float b)
	{
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(r, g, b, 1.0f);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
	}
	void read() { frame_ = gl_read_pixels(0, 0, W, H); }
	void grab(const std::string& name)
	{
		read();
		const std::string path =
			write_png_screenshot(name + "_glsl" + std::to_string(glExt.glsl_version), W, H, frame_);
		std::printf("screenshot: %s\n", path.c_str());
		gl_swap();
	}
	const unsigned char* px(int x, int y) const { return &frame_[(size_t(y) * W + size_t(x)) * 4]; }
	bool ink(int x, int y) const
	{
		const unsigned char* p = px(x, y);
		return p[0] || p[1] || p[2];
	}
	// The box around every pixel that is not black: x0, y0, x1, y1 (exclusive),
	// and how many there are.
	struct Ink {
		int x0 = W, y0 = H, x1 = 0, y1 = 0, count = 0;
	};
	Ink ink_box() const
	{
		Ink b;
		for (int y = 0; y < H; ++y)
			for (int x = 0; x < W; ++x)
				if (ink(x, y)) {
					b.x0 = std::min(b.x0, x);
					b.y0 = std::min(b.y0, y);
					b.x1 = std::max(b.x1, x + 1);
					b.y1 = std::max(b.y1, y + 1);
					++b.count;
				}
		return b;
	}
	std::vector<unsigned char> region(int x0, int y0, int x1, int y1) const
	{
		std::vector<unsigned char> out;
		for (int y = y0; y < y1; ++y)
			out.insert(out.end(), px(x0, y), px(x1, y));
		return out;
	}

	colr_class saved_colr_;
	std::vector<unsigned char> frame_;
};

std::unique_ptr<OGL_font> fresh_standard_font()
{
	auto f = std::make_unique<OGL_font>(OGL_font::char_range_wide);
	f->clear("RESOURCE:DejaVuSans.ttf", font_fx_solid, 0, 0, 10.5f, 1);
	f->add_face(k_font_fallback_face, 10.5f);
	return f;
}

const unsigned char* u(const char* s)
{
	return reinterpret_cast<const unsigned char*>(s);
}

// Every pixel "Hello" changes lies within its measured width from x and
// between the face's descent and ascent around the baseline.
TEST_F(GLText, HelloStaysInsideItsMeasuredBox)
{
	clear_to(0, 0, 0);
	const float y = OGL_string(52, 100, 100, "Hello", 9999, 0, 0, 1);
	EXPECT_EQ(y, 100.0f);
	read();
	const Ink b = ink_box();
	const OGL_face_info* face = font_from_enum(gui_font_std)->faces[0];
	const float width = OGL_measure_string("Hello");
	EXPECT_GT(b.count, 100);
	EXPECT_GE(b.x0, 100);
	EXPECT_LE(b.x1, 100 + int(std::ceil(width)));
	EXPECT_GE(b.y0, 100 - int(std::ceil(face->descent)));
	EXPECT_LE(b.y1, 100 + int(std::ceil(face->ascent)));
	// The capitals stand on the baseline and reach most of the ascent.
	EXPECT_EQ(b.y0, 100);
	EXPECT_GE(b.y1, 100 + 7);
	// Mostly solid strokes, not a grey smear.
	int full = 0;
	for (int yy = b.y0; yy < b.y1; ++yy)
		for (int x = b.x0; x < b.x1; ++x)
			full += px(x, yy)[0] >= 200;
	EXPECT_GT(full, b.count / 3);
}

TEST_F(GLText, JapaneseDrawsFromTheFallbackFace)
{
	clear_to(0, 0, 0);
	const std::string text = "日本語のテキスト";
	OGL_string(52, 100, 300, text, 9999, 0, 0, 1);
	read();
	const Ink b = ink_box();
	EXPECT_GT(b.count, 300);
	EXPECT_GE(b.x0, 100);
	EXPECT_LE(b.x1, 100 + int(std::ceil(OGL_measure_string(text))) + 1);
	EXPECT_GE(b.y0, 300 - 4);
	EXPECT_LE(b.y1, 300 + 13);
	// Each of the eight characters left ink in its own cell.
	OGL_font* f = font_from_enum(gui_font_std);
	float pen = 100;
	for (const unsigned char* p = u(text.c_str()); *p; p = OGL_utf8_next(p, u(text.c_str()) + text.size())) {
		const unsigned c = OGL_utf8_decode(p, u(text.c_str()) + text.size());
		EXPECT_EQ(f->glyphs[c].face, f->faces[1]) << std::hex << c;
		int n = 0;
		for (int y = 295; y < 313; ++y)
			for (int x = int(pen); x < int(pen + f->glyphs[c].advance); ++x)
				n += ink(x, y);
		EXPECT_GT(n, 10) << std::hex << c;
		pen += f->glyphs[c].advance;
	}
}

// An upload per line that added glyphs, none otherwise.
TEST_F(GLText, TheAtlasUploadsOncePerLineAndOnlyAfterGrowth)
{
	auto f = fresh_standard_font();
	clear_to(0, 0, 0);
	EXPECT_EQ(f->tex, nullptr);
	f->draw_range(52, 100, 500, u("Hello"), nullptr, 0, 9999, 0, 1);
	EXPECT_EQ(g_tex_images, 1);
	ASSERT_NE(f->tex, nullptr);
	f->draw_range(52, 100, 480, u("Hello"), nullptr, 0, 9999, 0, 1);
	EXPECT_EQ(g_tex_images, 1);
	// Three lines, each adding characters: three uploads.
	f->draw_range(52, 100, 460, u("日本\n語学\n漢字"), nullptr, 0, 540, 0, 1);
	EXPECT_EQ(g_tex_images, 4);
	f->draw_range(52, 300, 460, u("日本\n語学\n漢字 Hello"), nullptr, 0, 540, 0, 1);
	EXPECT_EQ(g_tex_images, 4);
	EXPECT_EQ(f->changed, 0);
}

// Lines already drawn into the stream keep their glyphs when a later line of
// the same text grows the atlas: the frame equals the one drawn by a font
// that held every glyph beforehand.
TEST_F(GLText, EarlierLinesSurviveAtlasGrowth)
{
	// Sixty CJK characters more than fill the first shelf.
	std::string text = "Hello world\n";
	for (unsigned c = 0x4E00; c < 0x4E00 + 60; ++c)
		text += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
	const unsigned char* b = u(text.c_str());

	clear_to(0, 0, 0);
	auto ready = fresh_standard_font();
	ready->measure_range(b, b + text.size());
	ready->draw_range(52, 100, 400, b, nullptr, 0, 1000, 0, 1);
	read();
	const std::vector<unsigned char> expected = frame_;

	clear_to(0, 0, 0);
	auto f = fresh_standard_font();
	const int height = f->height;
	f->draw_range(52, 100, 400, b, nullptr, 0, 1000, 0, 1);
	EXPECT_GT(f->height, height);
	read();
	EXPECT_EQ(ink_box().count > 1000, true);
	EXPECT_TRUE(frame_ == expected) << "the first line drawn with the grown atlas";
}

// Rows of the interface fonts for a person to judge: Latin, bold, Cyrillic,
// Japanese, wrapped paragraphs, centred and right-justified text, fixed
// advances, on a dark and on a light ground. Each row leaves ink where its
// position, justification and wrapping put it.
TEST_F(GLText, Screenshot)
{
	colr.col_assign(112, 0.93f, 0.93f, 0.90f);
	colr.col_assign(113, 0.10f, 0.12f, 0.18f);
	clear_to(0.10f, 0.12f, 0.18f);
	OGL_fillrect(112, 1, 0, 0, W, 300);
	colr.col_assign(52, 0.95f, 0.95f, 0.95f);
	colr.col_assign(77, 0.55f, 0.75f, 1.0f);

	// The grounds, as the window shows them.
	static const unsigned char k_dark[3] = {26, 31, 46}, k_light[3] = {237, 237, 230};
	float y = 740;
	OGL_string(52, 20, y, "Aviorel Installer - The quick brown fox jumps over the lazy dog. 0123456789 (%&?!)",
		   9999, 0, 0, 1);
	OGL_string(77, 20, y - 20, "Bold: Install Aviorel 10 - Choose where to install the simulator", 9999, 1, 0, 1);
	OGL_string(52, 20, y - 40, "Русский: Установка Aviorel - выберите папку для установки симулятора.", 9999, 0, 0,
		   1);
	OGL_string(52, 20, y - 60, "日本語: Aviorel をインストールします。インストール先のフォルダを選んでください。",
		   9999, 0, 0, 1);
	OGL_string(52, 20, y - 80, "Deutsch: Größe, Überprüfung - Français: Télécharger la mise à jour", 9999, 0, 0, 1);
	OGL_string(52, 20, y - 100, "Fixed 10: 12:34:56", 9999, 4, 0, 1);

	const std::string body =
		"Aviorel will now check the files of your copy against the current version on the download "
		"servers. Files you changed yourself are never replaced without asking.\n\nThis can take a few "
		"minutes; you can keep using your computer meanwhile.";
	y = OGL_string(52, 20, 600, body, 440, 0, 0, 1);
	OGL_string(77, 20, y - 10, "(the paragraph ended here)", 9999, 0, 0, 1);
	const std::string jp =
		"ダウンロードサーバーの現在のバージョンとファイルを比較します。ご自分で変更したファイルは、"
		"確認せずに置き換えることはありません。";
	OGL_string(52, 520, 600, jp, 440, 0, 0, 1);

	OGL_string(52, 512, 420, "Centred on the middle of the window", 9999, 0, 1, 1);
	OGL_string(52, 512, 400, "Второй центрированный текст", 9999, 1, 1, 1);
	OGL_string(52, 1004, 360, "Right-justified at the right edge", 9999, 0, 2, 1);
	OGL_string(52, 1004, 340, "右揃えのテキスト", 9999, 0, 2, 1);

	colr.col_assign(52, 0.12f, 0.12f, 0.14f);
	OGL_string(52, 20, 270, "Dark on light: Next  Back  Quit  Preferences", 9999, 0, 0, 1);
	OGL_string(52, 20, 250, "Bold dark: Installing scenery 10 of 42 (1.3 GB left)", 9999, 1, 0, 1);
	OGL_string(52, 20, 230, "Half transparent text", 9999, 0, 0, 0.5f);
	OGL_string(52, 512, 200,
		   "A centred, wrapped paragraph keeps every line centred on the same point, however "
		   "long the line turns out to be.",
		   300, 0, 1, 1);
	OGL_string(52, 1004, 120,
		   "A right-justified paragraph, wrapped to 250 units, each line ending at the same edge.", 250, 1, 2,
		   1);
	grab("text_interface_fonts");

	// The ink (pixels far from the ground) in rows y0..y1 (bottom-up) and
	// columns x0..x1.
	const auto ink_rows = [&](int y0, int y1, int x0 = 0, int x1 = W) {
		Ink b;
		for (int yy = y0; yy < y1; ++yy) {
			const unsigned char* ground = yy < 300 ? k_light : k_dark;
			for (int x = x0; x < x1; ++x) {
				const unsigned char* p = px(x, yy);
				bool far = false;
				for (int k = 0; k < 3; ++k)
					far = far || std::abs(int(p[k]) - int(ground[k])) > 60;
				if (far) {
					b.x0 = std::min(b.x0, x);
					b.x1 = std::max(b.x1, x + 1);
					b.y0 = std::min(b.y0, yy);
					b.y1 = std::max(b.y1, yy + 1);
					++b.count;
				}
			}
		}
		return b;
	};
	// A line drawn from the baseline `base`: its rows.
	const auto line = [&](float base) { return ink_rows(int(base) - 4, int(base) + 13); };
	const auto middle = [](const Ink& b) { return (b.x0 + b.x1) / 2.0f; };

	for (int row = 0; row < 6; ++row) {
		SCOPED_TRACE(row);
		const Ink b = line(740.0f - 20.0f * float(row));
		EXPECT_GT(b.count, 100);
		EXPECT_GE(b.x0, 20);
		EXPECT_LE(b.x0, 24);
	}
	// The body wraps at 440 units into lines below 600: the ink of its lines
	// stays left of 460 (the Japanese paragraph starts at 520), and the next
	// text goes below it.
	EXPECT_LT(y, 600.0f - 3 * 12.0f);
	const Ink body_ink = ink_rows(int(y) + 6, 600 + 13, 0, 510);
	EXPECT_GE(body_ink.x0, 20);
	EXPECT_LE(body_ink.x1, 20 + 440);
	EXPECT_GT(body_ink.count, 1000);
	// Centred on 512, right-justified at 1004.
	for (float base : {420.0f, 400.0f})
		EXPECT_NEAR(middle(line(base)), 512.0f, 3.0f) << base;
	for (float base : {360.0f, 340.0f}) {
		EXPECT_LE(line(base).x1, 1004) << base;
		EXPECT_GE(line(base).x1, 1000) << base;
	}
	// Dark text on the light ground, the half transparent line fainter.
	EXPECT_GT(line(270).count, 100);
	EXPECT_GT(line(250).count, 100);
	EXPECT_GT(line(230).count, 0);
	EXPECT_LT(line(230).count, line(270).count);
	// The wrapped paragraphs keep their justification on every line.
	const Ink centred = ink_rows(150, 213);
	EXPECT_NEAR(middle(centred), 512.0f, 3.0f);
	EXPECT_GE(centred.x0, 512 - 150);
	EXPECT_LE(centred.x1, 512 + 150);
	EXPECT_LT(centred.y0, 200 - 12) << "wrapped onto a second line";
	const Ink right = ink_rows(60, 133);
	EXPECT_GE(right.x0, 1004 - 250);
	EXPECT_LE(right.x1, 1004);
	EXPECT_GE(right.x1, 1000);
	EXPECT_LT(right.y0, 120 - 12) << "wrapped onto a second line";
}

} // namespace
