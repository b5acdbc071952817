// The drawing layer on a real context (Mesa's llvmpipe under Xvfb), checked
// with glReadPixels: palette colours, lines on their rows, scissors, the
// background from any sub-window, the window's face culling, textured quads,
// and 10,000 triangles streamed through ring after ring on both streaming
// paths. Screenshots go to <build>/test_screens/.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_immediate.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_window.h"

using namespace test_support;

namespace {

const int W = k_gl_window_width, H = k_gl_window_height;

struct Rgb {
	int r, g, b;
	bool operator==(const Rgb& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
	return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

class GLDraw : public testing::Test {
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
	}
	void TearDown() override
	{
		OGL_current_ctx()->set_scissor_test(false);
		OGL_release_static_gl_objects();
		g_vbo_stream_use_mbr.value = 1.0f;
		colr = saved_colr_;
		EXPECT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
	}

	static void clear_to(float r, float g, float b)
	{
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(r, g, b, 1.0f);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
	}
	// Reads the frame, writes it as <name>.png and shows it on the screen.
	void grab(const std::string& name)
	{
		frame_ = gl_read_pixels(0, 0, W, H);
		const std::string path =
			write_png_screenshot(name + "_glsl" + std::to_string(glExt.glsl_version), W, H, frame_);
		std::printf("screenshot: %s\n", path.c_str());
		gl_swap();
	}
	Rgb at(int x, int y) const
	{
		const unsigned char* p = &frame_[(size_t(y) * W + size_t(x)) * 4];
		return {p[0], p[1], p[2]};
	}
	// Every pixel of the rectangle [x0, x1) x [y0, y1) has the colour.
	int pixels_not(int x0, int y0, int x1, int y1, Rgb c) const
	{
		int wrong = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				if (!(at(x, y) == c))
					++wrong;
		return wrong;
	}

	colr_class saved_colr_;
	std::vector<unsigned char> frame_;
};

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

TEST_F(GLDraw, ARectangleShowsItsPaletteColour)
{
	clear_to(0, 0, 0);
	OGL_fillrect(8, 1.0f, 100, 100, 200, 100); // (1, 0.8, 0.2)
	colr.col_assign(112, 1, 1, 1);
	OGL_fillrect(112, 1.0f, 400, 100, 50, 50);
	OGL_fillrect(0, 0.5f, 500, 100, 50, 50); // white, half over black
	grab("draw_rects");
	const Rgb amber{255, 204, 51};
	EXPECT_EQ(pixels_not(100, 100, 300, 200, amber), 0);
	EXPECT_EQ(at(99, 150), kBlack);
	EXPECT_EQ(at(300, 150), kBlack);
	EXPECT_EQ(at(150, 99), kBlack);
	EXPECT_EQ(at(150, 200), kBlack);
	EXPECT_EQ(pixels_not(400, 100, 450, 150, kWhite), 0);
	const Rgb half = at(525, 125);
	EXPECT_NEAR(half.r, 128, 1);
	EXPECT_EQ(half.r, half.g);
}

TEST_F(GLDraw, AOnePixelLineLandsOnItsRowAndColumn)
{
	clear_to(0, 0, 0);
	OGL_line(0, 1.0f, 100, 200, 300, 200);
	OGL_line(0, 1.0f, 500, 100, 500, 300);
	grab("draw_lines");
	EXPECT_EQ(pixels_not(100, 200, 300, 201, kWhite), 0);
	EXPECT_EQ(pixels_not(100, 199, 300, 200, kBlack), 0);
	EXPECT_EQ(pixels_not(100, 201, 300, 202, kBlack), 0);
	EXPECT_EQ(pixels_not(500, 100, 501, 300, kWhite), 0);
	EXPECT_EQ(pixels_not(499, 100, 500, 300, kBlack), 0);
	EXPECT_EQ(pixels_not(501, 100, 502, 300, kBlack), 0);
}

TEST_F(GLDraw, ScissorsKeepThePixelsOutside)
{
	clear_to(0, 0, 0);
	wins.win_x = 430;
	wins.win_y = 270;
	{
		OGL_nest_scissors guard;
		OGL_scissors_win(10, 20, 100, 50);
		OGL_fillrect(8, 1.0f, -430, -270, float(W), float(H));
	}
	// Clipping is off again after the guard.
	OGL_fillrect(0, 1.0f, -430, -270, 20, 20);
	grab("draw_scissors");
	const Rgb amber{255, 204, 51};
	EXPECT_EQ(pixels_not(440, 290, 540, 340, amber), 0);
	EXPECT_EQ(pixels_not(0, 20, W, 290, kBlack), 0);
	EXPECT_EQ(pixels_not(0, 340, W, H, kBlack), 0);
	EXPECT_EQ(pixels_not(20, 290, 440, 340, kBlack), 0);
	EXPECT_EQ(pixels_not(540, 290, W, 340, kBlack), 0);
	EXPECT_EQ(pixels_not(0, 0, 20, 20, kWhite), 0);
}

TEST_F(GLDraw, TheBackgroundCoversTheWindowFromAnySubWindow)
{
	colr.col_assign(43, 0.2f, 0.4f, 0.6f);
	const Rgb back{51, 102, 153};
	const float origins[][2] = {{0, 0}, {430, 270}, {302, 184}, {0, 384}};
	for (const auto& o : origins) {
		SCOPED_TRACE(std::to_string(int(o[0])) + "," + std::to_string(int(o[1])));
		clear_to(1, 0, 0);
		wins.win_x = o[0];
		wins.win_y = o[1];
		OGL_plot_back_col();
		grab("draw_background");
		EXPECT_EQ(pixels_not(0, 0, W, H, back), 0);
	}
}

TEST_F(GLDraw, RectanglesAreFrontFacesOfTheWindowsCulling)
{
	GLboolean cull = 0;
	glExt.glGetBooleanv(GL_CULL_FACE, &cull);
	GLint front = 0, culled = 0;
	glExt.glGetIntegerv(GL_FRONT_FACE, &front);
	glExt.glGetIntegerv(GL_CULL_FACE_MODE, &culled);
	ASSERT_TRUE(cull);
	ASSERT_EQ(front, GL_CW);
	ASSERT_EQ(culled, GL_BACK);

	clear_to(0, 0, 0);
	OGL_fillrect(0, 1.0f, 100, 100, 100, 100);
	OGL_2dquad(0, 0, 1.0f, 300, 100, 0, 0, 300, 200, 0, 1, 400, 200, 1, 1, 400, 100, 1, 0, 0, 1);
	// The same corners the other way round face away and are culled.
	OGL_setstate_AVIORELBAD(1, 0, 1, 0, 1, 1);
	OGL_Color4f(1, 1, 1, 1);
	OGL_glBegin(GL_QUADS);
	OGL_Vertex2f(500, 100);
	OGL_Vertex2f(600, 100);
	OGL_Vertex2f(600, 200);
	OGL_Vertex2f(500, 200);
	OGL_glEnd();
	grab("draw_culling");
	EXPECT_EQ(pixels_not(100, 100, 200, 200, kWhite), 0);
	EXPECT_EQ(pixels_not(300, 100, 400, 200, kWhite), 0);
	EXPECT_EQ(pixels_not(500, 100, 600, 200, kBlack), 0);
}

TEST_F(GLDraw, ATexturedQuadSamplesItsCorners)
{
	// 2 by 2: red, green (bottom row), blue, white (top row).
	const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
	GLuint tex = 0;
	glExt.glGenTextures(1, &tex);
	TEX_bind_ref(int(tex), 0, 0, GL_TEXTURE_2D);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glExt.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

	clear_to(0, 0, 0);
	colr.col_assign(61, 1, 1, 1);
	OGL_2dquad(0, 61, 1.0f, 200, 200, 0, 0, 200, 400, 0, 1, 400, 400, 1, 1, 400, 200, 1, 0, 1, 1);
	// Tinted by the palette colour: a grey quad halves every texel.
	colr.col_assign(70, 0.5f, 0.5f, 0.5f);
	OGL_2dquad(0, 70, 1.0f, 500, 200, 0, 0, 500, 400, 0, 1, 700, 400, 1, 1, 700, 200, 1, 0, 1, 1);
	grab("draw_textured_quads");
	EXPECT_EQ(pixels_not(200, 200, 300, 300, (Rgb{255, 0, 0})), 0);
	EXPECT_EQ(pixels_not(300, 200, 400, 300, (Rgb{0, 255, 0})), 0);
	EXPECT_EQ(pixels_not(200, 300, 300, 400, (Rgb{0, 0, 255})), 0);
	EXPECT_EQ(pixels_not(300, 300, 400, 400, kWhite), 0);
	const Rgb half = at(550, 250);
	EXPECT_NEAR(half.r, 128, 1);
	EXPECT_EQ(half.g, 0);
	glExt.glDeleteTextures(1, &tex);
	TEX_reset_bind();
}

// 100 by 50 cells of 10 by 10 pixels, two triangles each, one primitive:
// 10,000 triangles, 30,000 vertices, about eleven trips round the ring.
// Above it a triangle strip band of 2,000 vertices across the window.
void draw_many_triangles()
{
	OGL_setstate_AVIORELBAD(1, 0, 1, 0, 1, 1);
	OGL_glBegin(GL_TRIANGLES);
	for (int cy = 0; cy < 50; ++cy)
		for (int cx = 0; cx < 100; ++cx) {
			OGL_Color4f(float(cx) / 99.0f, float(cy) / 49.0f, float((cx + cy) % 2), 1.0f);
			const float x = 12.0f + 10.0f * float(cx), y = 100.0f + 10.0f * float(cy);
			OGL_Vertex2f(x, y);
			OGL_Vertex2f(x, y + 10);
			OGL_Vertex2f(x + 10, y + 10);
			OGL_Vertex2f(x, y);
			OGL_Vertex2f(x + 10, y + 10);
			OGL_Vertex2f(x + 10, y);
		}
	OGL_glEnd();
	OGL_glBegin(GL_TRIANGLE_STRIP);
	for (int k = 0; k < 2000; ++k) {
		OGL_Color4f(float(k % 200) / 199.0f, 0.5f, 1.0f - float(k % 200) / 199.0f, 1.0f);
		OGL_Vertex2f(12.0f + 0.5f * float(k / 2), k % 2 ? 700.0f : 650.0f);
	}
	OGL_glEnd();
}

TEST_F(GLDraw, TenThousandTrianglesStreamedAcrossRingWrapsGiveOneImageOnBothPaths)
{
	std::vector<unsigned char> frames[2];
	for (int path = 0; path < 2; ++path) {
		g_vbo_stream_use_mbr.value = path == 0 ? 1.0f : 0.0f;
		g_vbo.init(131072, 32768);
		ASSERT_EQ(g_vbo.vertices->memory == nullptr, path == 0);
		clear_to(0, 0, 0);
		draw_many_triangles();
		grab(path == 0 ? "draw_triangles_map_range" : "draw_triangles_client_memory");
		frames[path] = frame_;

		// Corner cells of the grid and the middle of the band.
		EXPECT_EQ(at(17, 105), (Rgb{0, 0, 0}));
		EXPECT_EQ(at(1007, 105), (Rgb{255, 0, 255}));
		EXPECT_EQ(at(17, 595), (Rgb{0, 255, 255}));
		EXPECT_EQ(at(1007, 595), (Rgb{255, 255, 0}));
		EXPECT_EQ(pixels_not(12, 99, 1012, 100, kBlack), 0);
		EXPECT_EQ(pixels_not(12, 600, 1012, 650, kBlack), 0);
		const Rgb band = at(300, 675);
		EXPECT_NEAR(band.g, 128, 1);
		// No gap anywhere in the grid or the band.
		int gaps = 0;
		for (int y = 100; y < 600; ++y)
			for (int x = 12; x < 1012; ++x)
				gaps += at(x, y) == kBlack && !(x < 22 && y < 110); // the first cell is black
		EXPECT_EQ(gaps, 0);
		int band_gaps = 0;
		for (int y = 651; y < 699; ++y)
			for (int x = 13; x < 511; ++x)
				band_gaps += at(x, y) == kBlack;
		EXPECT_EQ(band_gaps, 0);
	}
	EXPECT_TRUE(frames[0] == frames[1]) << "the two streaming paths drew different images";
}

} // namespace
