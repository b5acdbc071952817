// Matrices, camera, viewport and presentation over the recording GL table:
// the interface frame from the window size, the 2-D projection, the matrix
// builders and the perspective camera, the frame's end with an injected clock
// and swap, and the rendering-option defaults.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_reno.h"
#include "platform/window/WIN_backend.h"
#include "recording_fixture.h"
#include "support/headless_backend.h"

using namespace test_support;

namespace {

// Fixture over the recording GL table that also saves the global palette and xtim.swap_time,
// because tests here change colr's red and green modes and let OGL_sbuff add to the swap time;
// TearDown puts both back before RecordingGL tears down.
class Camera : public RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		saved_colr_ = colr;
		saved_xtim_swap_ = xtim.swap_time;
		// Dropped here so each test's expectations see only the GL calls it makes itself.
		clear_calls();
	}
	void TearDown() override
	{
		colr = saved_colr_;
		xtim.swap_time = saved_xtim_swap_;
		RecordingGL::TearDown();
	}
	// Where the current matrices put a point, in normalised device units.
	std::array<float, 2> ndc(float x, float y) const
	{
		// Multiplies (x, y, 0, 1) by modelview and then projection, both read column-major
		// (element k*4+r is row r, column k), then divides by w; with the 2-D projection of a
		// 1280x1024 window, (640, 512) lands at (0, 0).
		float eye[4], clip[4];
		const float in[4] = {x, y, 0, 1};
		for (int r = 0; r < 4; ++r) {
			eye[r] = 0;
			for (int k = 0; k < 4; ++k)
				eye[r] += ctx_.modelview[k * 4 + r] * in[k];
		}
		for (int r = 0; r < 4; ++r) {
			clip[r] = 0;
			for (int k = 0; k < 4; ++k)
				clip[r] += ctx_.projection[k * 4 + r] * eye[k];
		}
		// Under an orthographic projection clip[3] stays 1, so the divide changes nothing there.
		return {clip[0] / clip[3], clip[1] / clip[3]};
	}
	// Filled in SetUp and written back in TearDown.
	colr_class saved_colr_;
	float saved_xtim_swap_ = 0;
};

// One window size and sub-window, with the margins, interface centre x and whether glViewport is
// expected to reach GL.
struct FrameCase {
	int w, h, cur_win;
	float margin_x, margin_y, cx;
	bool viewport_loaded;
};

TEST_F(Camera, TheInterfaceFrameFollowsTheWindow)
{
	// The expectations put margin_x at (w - 1024) / 2 and margin_y at h - 768, and zero when the
	// window is smaller: 1280x1024 gives 128 and 256, 1025x769 gives 0.5 and 1; cx is always w / 2
	// and cy 384.
	const FrameCase cases[] = {
		{1280, 1024, 0, 128, 256, 640, true},  {800, 600, 0, 0, 0, 400, true},
		{1024, 768, 994, 0, 0, 512, true},     {1280, 1024, -1, 0, 0, 640, false},
		{1025, 769, 0, 0.5f, 1, 512.5f, true},
	};
	for (const FrameCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " sub-window " +
			     std::to_string(c.cur_win));
		wins.pix_w = c.w;
		wins.pix_h = c.h;
		wins.cur_win = c.cur_win;
		// Zeroed so the check below shows OGL_pix_specs setting the scale to 1.
		wins.ui_scale = 0.0f;
		// Resets the cached viewport so the new size is a change, and clear_calls then drops
		// whatever the reset itself sent.
		ctx_.set_viewport(0, 0, 0, 0);
		clear_calls();
		OGL_pix_specs(0);
		EXPECT_EQ(wins.ui_margin_x, c.margin_x);
		EXPECT_EQ(wins.ui_margin_y, c.margin_y);
		EXPECT_EQ(wins.ui_cx, c.cx);
		EXPECT_EQ(wins.ui_cy, 384.0f);
		EXPECT_EQ(wins.ui_scale, 1.0f);
		EXPECT_EQ(wins.vp_x, 0.0f);
		EXPECT_EQ(wins.vp_y, 0.0f);
		EXPECT_EQ(wins.vp_w, float(c.w));
		EXPECT_EQ(wins.vp_h, float(c.h));
		// With cur_win -1 the vp_ fields still take the window size, but no glViewport is sent.
		if (c.viewport_loaded)
			EXPECT_EQ(calls_text(), gl_call("glViewport", 0, 0, c.w, c.h) + "\n");
		else
			EXPECT_TRUE(calls().empty()) << calls_text();
	}
}

TEST_F(Camera, TheTwoDProjectionIsOneUnitPerPixelFromTheLowerLeftCorner)
{
	wins.pix_w = 1280;
	wins.pix_h = 1024;
	wins.cur_win = 0;
	OGL_pix_specs(0);
	// 320 of 1280 is a quarter across, giving -0.5, and 768 of 1024 is three quarters up, giving
	// 0.5.
	struct Point {
		float x, y, nx, ny;
	} points[] = {{0, 0, -1, -1}, {1280, 1024, 1, 1}, {640, 512, 0, 0}, {320, 768, -0.5f, 0.5f}};
	for (const Point& p : points) {
		const auto n = ndc(p.x, p.y);
		EXPECT_NEAR(n[0], p.nx, 1e-6) << p.x << "," << p.y;
		EXPECT_NEAR(n[1], p.ny, 1e-6) << p.x << "," << p.y;
	}
	// The projection is set up and the current matrix is left on modelview afterwards.
	EXPECT_EQ(ctx_.cur_matrix, ctx_.modelview);
	EXPECT_EQ(xcam.orthographic, 1);
	EXPECT_EQ(xcam.fresh, 0);
	EXPECT_EQ(xcam.neg_near, 1.0f);
	EXPECT_EQ(xcam.neg_far, -1.0f);
	EXPECT_EQ(xcam.o_right, 1280.0f);
	EXPECT_EQ(xcam.o_top, 1024.0f);
	// The dirty bit marks the new matrices for upload before the next draw.
	EXPECT_NE(ctx_.dirty & k_dirty_matrix, 0);
	// The same frame again: the viewport is not sent twice.
	clear_calls();
	OGL_viewport(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0, 1);
	// The cached viewport already matches, so the cache drops the call.
	EXPECT_EQ(count("glViewport"), 0u);
}

TEST_F(Camera, ZoomAndAspect)
{
	// The pixel bounds 10..410 and 20..220 give the 400 by 200 viewport; the zoom of 2 halves each
	// bound, and the aspect 200 / 400 = 0.5 halves the vertical ones again, so 1 becomes 0.25.
	OGL_viewport(2, -2, 10, -1, 20, 2, 410, -1, 1, 220, 1, 2.0f, 1, 0);
	EXPECT_EQ(calls_text(), gl_call("glViewport", 10, 20, 400, 200) + "\n");
	// Bounds divided by the zoom; bottom and top by the aspect (200 / 400).
	EXPECT_EQ(xcam.o_left, -1.0f);
	EXPECT_EQ(xcam.o_right, 1.0f);
	EXPECT_EQ(xcam.o_bottom, -0.25f);
	EXPECT_EQ(xcam.o_top, 0.25f);
}

TEST(MatrixBuilders, OrthoAndFrustumAreTheMatricesOfGlOrthoAndGlFrustum)
{
	float m[16];
	// With l=-2, r=6, b=-1, t=3, n=0.5, f=10.5: 2/8 = 0.25, 2/4 = 0.5, -2/10 = -0.2, and the
	// column-major translation -(r+l)/(r-l) = -0.5, -(t+b)/(t-b) = -0.5, -(f+n)/(f-n) = -1.1 sits
	// in elements 12 to 14.
	buildOrthoMatrixf(m, -2, 6, -1, 3, 0.5f, 10.5f);
	const float ortho[16] = {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.2f, 0, -0.5f, -0.5f, -1.1f, 1};
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(m[i], ortho[i], 1e-6) << i;
	// With l=-1, r=3, b=-2, t=2, n=1, f=3: 2n/(r-l) = 0.5, (r+l)/(r-l) = 0.5 in element 8,
	// -(f+n)/(f-n) = -2, -2fn/(f-n) = -3, and -1 in element 11.
	buildFrustumMatrixf(m, -1, 3, -2, 2, 1, 3);
	const float frustum[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0, -2, -1, 0, 0, -3, 0};
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(m[i], frustum[i], 1e-6) << i;
	// i % 5 == 0 picks the diagonal elements 0, 5, 10 and 15.
	setIdentityMatrixf(m);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(Camera, APerspectiveViewportAndItsFrustumNormals)
{
	// The expected 200 by 100 viewport is the 100 by 50 passed, doubled by this scale.
	wins.ui_scale = 2.0f;
	// Half-angle tangents 1 each way at near 2: the frustum -2..2 at z = -2.
	OGL_viewport(3, -1, 0, -1, 0, 1, 100, 2, 1, 50, 10, 1.0f, 0, 0);
	EXPECT_EQ(calls_text(), gl_call("glViewport", 0, 0, 200, 100) + "\n");
	EXPECT_EQ(xcam.orthographic, 0);
	// The near and far distances 2 and 10 of the frustum built below, stored negated.
	EXPECT_EQ(xcam.neg_near, -2.0f);
	EXPECT_EQ(xcam.neg_far, -10.0f);
	EXPECT_EQ(xcam.neg_far2, -10.0f);
	float want[16];
	buildFrustumMatrixf(want, -2, 2, -2, 2, 2, 10);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(ctx_.projection[i], want[i]) << i;
	// 90 degrees each way: every side normal leans 45 degrees, inwards.
	const float h = std::sqrt(0.5f);
	const std::array<float, 3> normals[4] = {
		{xcam.n_top[0], xcam.n_top[1], xcam.n_top[2]},
		{xcam.n_left[0], xcam.n_left[1], xcam.n_left[2]},
		{xcam.n_right[0], xcam.n_right[1], xcam.n_right[2]},
		{xcam.n_bottom[0], xcam.n_bottom[1], xcam.n_bottom[2]},
	};
	const std::array<float, 3> expected[4] = {{0, -h, -h}, {h, 0, -h}, {-h, 0, -h}, {0, h, -h}};
	for (int s = 0; s < 4; ++s)
		for (int k = 0; k < 3; ++k)
			EXPECT_NEAR(normals[s][size_t(k)], expected[s][size_t(k)], 1e-6)
				<< "side " << s << " axis " << k;
}

// ---------------------------------------------------------------------------
// The end of a frame

uint64_t g_now = 0;
// The windows passed to swap, in order.
std::vector<WIN_ogl_window*> g_swapped;
// The swap advances the fake clock by exactly 2500 microseconds, so each frame's measured swap
// lasts 2.5 ms.
const WIN_backend g_timed_swaps = test_support::headless_backend({.swap =
									  [](WIN_ogl_window* w) {
										  g_swapped.push_back(w);
										  g_now +=
											  2500; // the swap takes 2.5 ms
									  },
								  .clock_us = [] { return g_now; }});

// The palette modes before OGL_sbuff and the colour it is expected to send as attribute 2.
struct SbuffCase {
	float red_mode;
	int green_mode;
	std::array<float, 4> colour;
};

TEST_F(Camera, EndingAFrameResetsTheColourAndTimesTheSwap)
{
	const auto saved_window = OGL_sbuff_window;
	WIN_use_backend(&g_timed_swaps);
	// g_now's address stands as the window so the swapped pointers can be compared at the end.
	OGL_sbuff_window = [] { return reinterpret_cast<WIN_ogl_window*>(&g_now); };
	xtim.swap_time = 1.0f;
	g_now = 5000000;

	// In these cases red_mode 0.25 gives (1, 0.5, 0.5) and 0.75 gives pure red; green_mode 1 gives
	// pure green unless red_mode is also set, when red wins.
	const SbuffCase cases[] = {
		{0.0f, 0, {1, 1, 1, 1}}, {0.25f, 0, {1, 0.5f, 0.5f, 1}}, {0.75f, 0, {1, 0, 0, 1}},
		{0.0f, 1, {0, 1, 0, 1}}, {0.5f, 1, {1, 0, 0, 1}},
	};
	for (const SbuffCase& c : cases) {
		colr.red_mode = c.red_mode;
		colr.green_mode = c.green_mode;
		clear_calls();
		OGL_sbuff();
		EXPECT_EQ(calls_text(),
			  gl_call("glVertexAttrib4f", 2, c.colour[0], c.colour[1], c.colour[2], c.colour[3]) + "\n")
			<< c.red_mode << " " << c.green_mode;
		// The colour sent is also what the cache remembers.
		const std::array<float, 4> kept = {ctx_.color[0], ctx_.color[1], ctx_.color[2], ctx_.color[3]};
		EXPECT_EQ(kept, c.colour);
	}
	EXPECT_EQ(g_swapped, std::vector<WIN_ogl_window*>(5, reinterpret_cast<WIN_ogl_window*>(&g_now)));
	// Each of the five swaps adds its 2.5 ms to the starting 1.0.
	EXPECT_FLOAT_EQ(xtim.swap_time, 1.0f + 5 * 0.0025f);

	// Puts the default backend back so later tests do not use the fake clock.
	WIN_use_backend(nullptr);
	OGL_sbuff_window = saved_window;
}

TEST(SbuffClock, IsMonotonicInMicroseconds)
{
	// The real backend's clock: a later read is never smaller, and neither read is zero.
	const uint64_t a = WIN_sdl_backend().clock_us();
	const uint64_t b = WIN_sdl_backend().clock_us();
	EXPECT_GE(b, a);
	EXPECT_GT(a, 0u);
}

// ---------------------------------------------------------------------------
// Rendering options

struct RenoCase {
	float max_aniso;
	int limited;
	int aniso_filter, full_glsl_options;
};

TEST_F(Camera, RenderingOptionDefaults)
{
	const reno_class saved = reno;
	// Expected filters follow the driver maximum truncated and capped at 4 (16 gives 4, 3.9 gives
	// 3); limited_glsl switches the three GLSL options off.
	const RenoCase cases[] = {{16.0f, 0, 4, 1}, {1.0f, 0, 1, 1}, {3.9f, 1, 3, 0}, {0.0f, 1, 0, 0}};
	for (const RenoCase& c : cases) {
		SCOPED_TRACE(c.max_aniso);
		// A fresh record, with marker values in two fields reno_init is expected to leave alone.
		reno = reno_class();
		reno.tex_res = 5;
		reno.diff_FOV = 7;
		glExt.max_anisotropy = c.max_aniso;
		glExt.limited_glsl = c.limited;
		reno.reno_init();
		EXPECT_EQ(reno.aniso_filter, c.aniso_filter);
		EXPECT_EQ(reno.draw_detail_apt_03, c.full_glsl_options);
		EXPECT_EQ(reno.draw_volume_fog01, c.full_glsl_options);
		EXPECT_EQ(reno.draw_per_pix_liting, c.full_glsl_options);
		// These ten flags sum to 10 after reno_init.
		EXPECT_EQ(reno.draw_for_05 + reno.draw_objs_06 + reno.draw_vecs_03 + reno.draw_planet +
				  reno.draw_view_ind + reno.draw_gload + reno.comp_texes + reno.sloped_runways +
				  reno.use_bump_maps + reno.use_detail_textures,
			  10);
		EXPECT_EQ(reno.LOD_bias_rat, 1.0f);
		EXPECT_EQ(reno.draw_cars_05 + reno.draw_reflect_water05 + reno.draw_HDR + reno.draw_scattering, 0);
		// Fields reno_init does not set keep their values.
		EXPECT_EQ(reno.tex_res, 5);
		EXPECT_EQ(reno.diff_FOV, 7);
		EXPECT_EQ(reno.view_control + reno.default_view + reno.use_vsync + reno.alias_req, 0);
	}
	// The global record is put back for later tests.
	reno = saved;
}

} // namespace
