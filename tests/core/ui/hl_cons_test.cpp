// The GL windows, display modes and start-up with a real window: on Xvfb's
// 1280 by 1024 screen, and (ConsOffscreen) on SDL's offscreen display of 1024
// by 768. Each test runs in a process of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/files/UTL_paths.h"
#include "core/ui/hl_delegate.h"
#include "core/ui/hl_display.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/utils/UTL_stat.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_window.h"
#include "support/gl_window.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support/window_input.h"

using namespace test_support;

namespace {

// Waits on the X server, turning the event loop meanwhile.
template <typename F>
bool wait_for(F done)
{
	return wait_until(done, 60, [] {
		WIN_event_loop_once(nullptr, nullptr);
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	});
}

std::string rect_text(WIN_ogl_window* w)
{
	int r[4];
	WIN_test_window_rect(w, r);
	return std::to_string(r[0]) + "," + std::to_string(r[1]) + " - " + std::to_string(r[2]) + "," +
	       std::to_string(r[3]);
}

// Waits until the window's content lies on the rectangle.
bool rect_is(WIN_ogl_window* w, int left, int top, int right, int bottom)
{
	return wait_for([&] {
		int r[4];
		WIN_test_window_rect(w, r);
		return r[0] == left && r[1] == top && r[2] == right && r[3] == bottom;
	});
}

// No alert may come up (the native box would wait for a user).
void alert_fails(const std::string& text)
{
	ADD_FAILURE() << "an alert: " << text;
}
const WIN_backend g_no_alerts = headless_backend({.message_box = alert_fails});

class ConsWindow : public testing::Test {
protected:
	void SetUp() override
	{
		MACIBM_install_handlers();
		WIN_use_backend(&g_no_alerts);
		UTL_set_resource_folder(resource_folder());
		wins.x_res_wind = 800;
		wins.y_res_wind = 600;
		WIN_initialize(0);
		ASSERT_EQ(cons.cons_make(0), 1) << "no GL window: is a display there?";
	}
	void TearDown() override
	{
		for (int i : {1, 0})
			if (cons.con_window[i])
				cons.cons_nuke(i);
		WIN_use_backend(nullptr);
	}
	static WIN_ogl_window* window() { return cons.con_window[0]; }
};

// ---------------------------------------------------------------------------
// Window 0

TEST_F(ConsWindow, MainWindowIsCentredWithItsDelegateAndStateCache)
{
	EXPECT_TRUE(rect_is(window(), 240, 212, 1040, 812)) << rect_text(window());
	EXPECT_EQ(wins.pix_w, 800);
	EXPECT_EQ(wins.pix_h, 600);
	EXPECT_EQ(cons.get_num_cons(), 1);
	EXPECT_EQ(cons.cur_con, 0);
	ASSERT_NE(cons.con_delegate[0], nullptr);
	EXPECT_EQ(cons.con_delegate[0]->window, window());
	EXPECT_EQ(cons.con_delegate[0]->con_index, 0);
	EXPECT_EQ(cons.con_delegate[0]->rec_source, 3);
	EXPECT_EQ(cons.con_delegate[0]->callbacks.refcon, cons.con_delegate[0]);
	EXPECT_EQ(cons.con_context[0], &__g_gl);
	EXPECT_EQ(OGL_current_ctx(), &__g_gl);
	EXPECT_NE(glExt.gl_version, 0); // capability detection ran
}

// The fixed state every drawing routine assumes, read back from GL.
TEST_F(ConsWindow, NewContextHasTheFixedState)
{
	OGL_extensions& g = glExt;
	auto integer = [&](GLenum e) {
		GLint v[4] = {-7, -7, -7, -7};
		g.glGetIntegerv(e, v);
		return v[0];
	};
	auto on = [&](GLenum e) { return g.glIsEnabled(e) ? 1 : 0; };
	const struct {
		const char* name;
		int got, want;
	} rows[] = {
		{"unpack alignment", integer(GL_UNPACK_ALIGNMENT), 1},
		{"pack alignment", integer(GL_PACK_ALIGNMENT), 1},
		{"alpha test function", integer(GL_ALPHA_TEST_FUNC), GL_GREATER},
		{"shading", integer(GL_SHADE_MODEL), GL_SMOOTH},
		{"colour material", on(GL_COLOR_MATERIAL), 1},
		{"colour material face", integer(GL_COLOR_MATERIAL_FACE), GL_FRONT},
		{"colour material parameter", integer(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE},
		{"fog mode", integer(GL_FOG_MODE), GL_LINEAR},
		{"fog hint", integer(GL_FOG_HINT), GL_FASTEST},
		{"dithering", on(GL_DITHER), 1},
		{"logic operation", on(GL_COLOR_LOGIC_OP), 0},
		{"colour control", integer(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR},
		{"blend source", integer(GL_BLEND_SRC), GL_SRC_ALPHA},
		{"blend destination", integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA},
		{"blending", on(GL_BLEND), 0},
		{"depth function", integer(GL_DEPTH_FUNC), GL_LEQUAL},
		{"depth test", on(GL_DEPTH_TEST), 0},
		{"depth writes", integer(GL_DEPTH_WRITEMASK), GL_FALSE},
		{"front face", integer(GL_FRONT_FACE), GL_CW},
		{"culling", on(GL_CULL_FACE), 1},
		{"culled faces", integer(GL_CULL_FACE_MODE), GL_BACK},
		{"stencil test", on(GL_STENCIL_TEST), 0},
		{"1-D texturing", on(GL_TEXTURE_1D), 0},
		{"normalize", on(GL_NORMALIZE), 0},
		{"scissor test", on(GL_SCISSOR_TEST), 0},
		{"seamless cube maps", on(GL_TEXTURE_CUBE_MAP_SEAMLESS), 1},
		{"vertex-array object", integer(GL_VERTEX_ARRAY_BINDING), int(__g_gl.vertex_array)},
		{"no GL error", int(g.glGetError()), GL_NO_ERROR},
	};
	ASSERT_TRUE(g.seamless_avail);
	for (const auto& r : rows)
		EXPECT_EQ(r.got, r.want) << r.name;
	GLfloat ambient[4] = {-1, -1, -1, -1};
	g.glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
	EXPECT_EQ(ambient[0] + ambient[1] + ambient[2] + ambient[3], 0.0f);
	GLfloat ref = -1;
	g.glGetFloatv(GL_ALPHA_TEST_REF, &ref);
	EXPECT_EQ(ref, 0.0f);
	GLint attribute0 = 0;
	g.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribute0);
	EXPECT_EQ(attribute0, 1);
	EXPECT_NE(__g_gl.vertex_array, 0u);
	// The vertex array was switched on before the vertex-array object was
	// made: in the default one.
	g.glBindVertexArray(0);
	EXPECT_TRUE(g.glIsEnabled(GL_VERTEX_ARRAY));
	g.glBindVertexArray(__g_gl.vertex_array);
	for (GLuint q : __g_gl.queries)
		EXPECT_NE(q, 0u);
}

// The window's first size is also its least.
TEST_F(ConsWindow, SetSizeKeepsTheTopAndTheWindowGeometryFollows)
{
	ASSERT_TRUE(rect_is(window(), 240, 212, 1040, 812)) << rect_text(window());
	WIN_ogl_window_set_size(window(), 1000, 700);
	EXPECT_TRUE(rect_is(window(), 240, 212, 1240, 912)) << rect_text(window());
	EXPECT_TRUE(wait_for([] { return wins.pix_w == 1000; }));
	EXPECT_EQ(wins.pix_h, 700);
	EXPECT_EQ(wins.x_res_wind, 1000); // windowed: the user's size is kept
	EXPECT_EQ(wins.y_res_wind, 700);
	WIN_ogl_window_set_size(window(), 900, 650);
	EXPECT_TRUE(rect_is(window(), 240, 212, 1140, 862)) << rect_text(window());
	WIN_ogl_window_set_size(window(), 640, 480); // below the least size
	EXPECT_TRUE(rect_is(window(), 240, 212, 1040, 812)) << rect_text(window());
}

// Full screen and back (the program never goes full screen: its road kept
// working): a windowed size at least as tall as the display makes the window
// borderless with its top above the screen's.
TEST_F(ConsWindow, FullScreenAndBackWithATallWindowAcceptsANegativeTop)
{
	MACIBM_setres(1); // not full screen: nothing
	EXPECT_EQ(wins.is_full, 0);
	MACIBM_go_full_screen(0); // windowed already: nothing
	EXPECT_TRUE(rect_is(window(), 240, 212, 1040, 812)) << rect_text(window());

	MACIBM_go_full_screen(1);
	EXPECT_EQ(wins.is_full, 1);
	EXPECT_TRUE(rect_is(window(), 0, 0, 1280, 1024)) << rect_text(window());
	MACIBM_setres(1); // full screen again
	EXPECT_TRUE(rect_is(window(), 0, 0, 1280, 1024)) << rect_text(window());

	wins.y_res_wind = 1100;
	MACIBM_setres(0);
	EXPECT_EQ(wins.is_full, 0);
	EXPECT_TRUE(rect_is(window(), 240, -38, 1040, 1062)) << rect_text(window());
}

TEST_F(ConsWindow, SecondWindowContinuesTheFirstAndGoesAgain)
{
	cons.set_num_cons(2);
	ASSERT_EQ(cons.get_num_cons(), 2);
	EXPECT_EQ(cons.cur_con, 0);
	EXPECT_EQ(OGL_current_ctx(), &__g_gl);
	ASSERT_NE(cons.con_context[1], nullptr);
	EXPECT_NE(cons.con_context[1], &__g_gl);

	cons.switch_to(1);
	EXPECT_EQ(cons.cur_con, 1);
	EXPECT_EQ(OGL_current_ctx(), cons.con_context[1]);
	cons.switch_to(0);
	EXPECT_EQ(OGL_current_ctx(), &__g_gl);

	// A point in the second window lies right of the first.
	wins.ui_scale = 1.0f;
	aviorel_window_delegate::mouse_move(cons.con_delegate[1], 10, 20);
	EXPECT_EQ(mnw.mouse_x, 810.0f);
	EXPECT_EQ(mnw.mouse_y, 580.0f);
	EXPECT_EQ(wins.mouse_win, 0);

	cons.set_num_cons(1);
	EXPECT_EQ(cons.get_num_cons(), 1);
	EXPECT_EQ(cons.con_context[1], nullptr);
	EXPECT_EQ(OGL_current_ctx(), &__g_gl);
	cons.set_num_cons(3); // nothing
	EXPECT_EQ(cons.get_num_cons(), 1);
}

TEST_F(ConsWindow, NukeLeavesNoWindow)
{
	cons.cons_nuke(0);
	EXPECT_EQ(cons.get_num_cons(), 0);
	EXPECT_EQ(cons.con_window[0], nullptr);
	EXPECT_EQ(cons.con_delegate[0], nullptr);
	EXPECT_EQ(cons.cons_make_loader(), nullptr);
}

// ---------------------------------------------------------------------------
// On a display smaller than the window

TEST(ConsOffscreen, TooLargeAWindowFallsBackTo1024x768AtTheOrigin)
{
	MACIBM_install_handlers();
	WIN_use_backend(&g_no_alerts);
	WIN_initialize(0);
	int w = 0, h = 0, depth = 0, hz = 0;
	MACIBM_get_res_now(w, h, depth, hz);
	ASSERT_EQ(w, 1024) << "run with SDL_VIDEODRIVER=offscreen";
	ASSERT_EQ(h, 768);
	LogCapture log;
	wins.x_res_wind = 1280;
	wins.y_res_wind = 1024;
	ASSERT_EQ(cons.cons_make(0), 1);
	// The line comes first, then the capability report.
	EXPECT_EQ(log.text().rfind("The window was last: 1280,1024 and my monitor is 1024,768.  Setting window to "
				   "1024x768 it fits on screen.\n",
				   0),
		  0u)
		<< log.text();
	EXPECT_EQ(wins.x_res_wind, 1024);
	EXPECT_EQ(wins.y_res_wind, 768);
	EXPECT_EQ(wins.pix_w, 1024);
	EXPECT_EQ(wins.pix_h, 768);
	EXPECT_TRUE(rect_is(cons.con_window[0], 0, 0, 1024, 768)) << rect_text(cons.con_window[0]);
	cons.cons_nuke(0);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

// The rendering-option tunables read 0 until start-up sets them; start-up
// makes the window, the start-up sub-window and the thread layer; the
// orderly shut-down closes the window and the thread layer.
// The start-up cases run in a process of their own (a death test that
// starts the test program again): start-up in a process that has had a
// window, or forked from one, would meet what the window system left there.
// The child writes its log to the parent's file, named in the environment.
std::string start_up_log(const TempDir& dir)
{
	const char* given = getenv("AVIOREL_START_UP_LOG");
	const std::string log = given ? given : dir / "log.txt";
	setenv("AVIOREL_START_UP_LOG", log.c_str(), 1);
	return log;
}

TEST(StartUpDeathTest, OrderlyStartUpAndShutDown)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TempDir dir;
	const std::string log = start_up_log(dir);
	const std::string log_option = "--log_path=" + log;
	const auto start_up = [&] {
		UTL_stat::init_stats();
		int tunables = 0;
		for (UTL_stat* s : UTL_stat::registered(5))
			if (std::string(s->name).rfind("reno/", 0) == 0) {
				++tunables;
				if ((s->int_ptr && *s->int_ptr != 0) || (s->float_ptr && *s->float_ptr != 0.0f))
					_exit(10);
			}
		if (tunables != 22)
			_exit(11);

		static const WIN_backend alerts_end = headless_backend({.message_box = [](const std::string& t) {
			fprintf(stderr, "%s\n", t.c_str());
			_exit(16);
		}});
		WIN_use_backend(&alerts_end);
		// English: no language picker; the interface images from the build.
		const char* argv[] = {"aviorel", log_option.c_str(), "--lang=en"};
		UTL_set_resource_folder(resource_folder());
		MACIBM_init(3, argv);
		if (cons.get_num_cons() != 1 || !ogl_inited || wins.cur_win != -1 || !THREAD_is_inited())
			_exit(12);
		if (wins.pix_w != 800 || wins.pix_h != 600 || reno.tex_res != 5 || reno.draw_for_05 != 1)
			_exit(13);
		if (!rect_is(cons.con_window[0], 240, 212, 1040, 812))
			_exit(14);
		MACIBM_finishup(1);
		if (cons.get_num_cons() != 0 || THREAD_is_inited())
			_exit(15);
		_exit(0);
	};
	EXPECT_EXIT(start_up(), testing::ExitedWithCode(0), "");
	unsetenv("AVIOREL_START_UP_LOG");
	const std::string text = read_file(log);
	EXPECT_NE(text.find("OpenGL Version   : "), std::string::npos) << text;
	EXPECT_NE(text.find("CPU count        : "), std::string::npos);
	EXPECT_NE(text.find("Clean exit from threads.\n"), std::string::npos);
	EXPECT_EQ(text.find("The window was last"), std::string::npos);
}

// The start-up panel as start-up presents it: every frame it draws is read
// before the swap, the last ("Starting application.") kept and written to
// test_screens/startup_panel.png. In the 800 by 600 window: the panel in the
// lower-left corner with the maker's web address in white near its top, the
// progress bar along the bottom, whole, ending 8 units inside the window.
std::vector<unsigned char> g_panel_px;
int g_panel_frames = 0;
void reading_swap(WIN_ogl_window* window)
{
	if (plot_init_lights) {
		g_panel_px.assign(size_t(wins.pix_w) * size_t(wins.pix_h) * 4, 0);
		glExt.glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glExt.glReadPixels(0, 0, wins.pix_w, wins.pix_h, GL_RGBA, GL_UNSIGNED_BYTE, g_panel_px.data());
		++g_panel_frames;
	}
	WIN_sdl_backend().swap(window);
}

TEST(StartUpDeathTest, ThePanelShowsItsFrameWebAddressAndAWholeProgressBar)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TempDir dir;
	const std::string log_option = "--log_path=" + (dir / "log.txt");
	const auto start_up = [&] {
		static const WIN_backend reading =
			headless_backend({.swap = reading_swap, .message_box = [](const std::string& t) {
						  fprintf(stderr, "%s\n", t.c_str());
						  _exit(20);
					  }});
		WIN_use_backend(&reading);
		const char* argv[] = {"aviorel", log_option.c_str(), "--lang=en"};
		UTL_set_resource_folder(resource_folder());
		MACIBM_init(3, argv);
		const int w = wins.pix_w, h = wins.pix_h;
		if (g_panel_frames < 2 || w != 800 || h != 600 || wins.cur_win != -1) {
			fprintf(stderr, "frames %d, window %dx%d\n", g_panel_frames, w, h);
			_exit(21);
		}
		write_png_screenshot("startup_panel", w, h, g_panel_px);
		// Window units are pixels here, rows from the bottom.
		const auto at = [&](int x, int y) { return &g_panel_px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
		float back[4];
		OGL_palette_color(43, 1, back);
		const auto is_back = [&](int x, int y) {
			for (int c = 0; c < 3; ++c)
				if (std::abs(int(at(x, y)[c]) - int(back[c] * 255.0f + 0.5f)) > 3)
					return false;
			return true;
		};
		struct Probe {
			int x, y;
			bool back;
			const char* what;
		} probes[] = {
			{700, 400, true, "open background"},
			{600, 130, true, "right of the panel"},
			{12, 130, false, "the panel's left edge"},
			{568, 130, false, "the panel's right edge"},
			{290, 229, false, "the panel's top edge"},
			{400, 15, false, "the middle of the bar"},
			{12, 15, false, "the bar's left end"},
			{788, 15, false, "the bar's right end, inside the window"},
			{797, 15, true, "between the bar's end and the window's edge"},
			{400, 3, true, "below the bar"},
		};
		int wrong = 0;
		for (const Probe& p : probes)
			if (is_back(p.x, p.y) != p.back) {
				const unsigned char* q = at(p.x, p.y);
				fprintf(stderr, "%s (%d,%d): %d %d %d\n", p.what, p.x, p.y, q[0], q[1], q[2]);
				++wrong;
			}
		// The web address: white (colour 61) pixels where it stands.
		int white = 0;
		for (int y = 205; y < 225; ++y)
			for (int x = 20; x < 260; ++x)
				white += at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200;
		if (white < 40) {
			fprintf(stderr, "web address: %d white pixels\n", white);
			++wrong;
		}
		MACIBM_finishup(1);
		_exit(wrong ? 22 : 0);
	};
	EXPECT_EXIT(start_up(), testing::ExitedWithCode(0), "");
}

} // namespace
