// The frame loop in a real window (Mesa under Xvfb): events pushed through the
// window layer's test seam, the frame clock on an injected counter, one turn
// at a time with MACIBM_event_proc_once. Each test runs in a process of its
// own (CTest runs them one by one), so every test sees the program's first
// turn: the fixture takes it unless the test is about it.
//
// Sections: fixture; the turn and its hooks; sub-windows; the frame clock; the
// window and application delegates; modal loops and threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_paths.h"
#include "core/thread/UTL_thread.h"
#include "core/ui/help.h"
#include "core/ui/hl_delegate.h"
#include "core/ui/hl_display.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/hl_thread.h"
#include "core/ui/hl_wins.h"
#include "core/ui/keys.h"
#include "core/ui/mbar.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_window.h"
#include "support/gl_window.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/shell_window.h"
#include "support/test_support.h"
#include "support/window_input.h"

using namespace test_support;

namespace {

// ---------------------------------------------------------------------------
// Fixture

uint64_t g_now_us = 0; // the frame clock's counter
uint64_t fake_clock()
{
	return g_now_us;
}

// Presentations, with the real time each swap returned.
int g_presents = 0;
std::vector<double> g_swap_times;
void counting_swap(WIN_ogl_window* window)
{
	WIN_sdl_backend().swap(window);
	++g_presents;
	const auto now = std::chrono::steady_clock::now().time_since_epoch();
	g_swap_times.push_back(std::chrono::duration<double>(now).count());
}

// The wizard's frame: counted, and a test may make it do something.
int g_app_updates = 0;
void (*g_app_action)() = nullptr;
void app_update()
{
	++g_app_updates;
	if (g_app_action)
		g_app_action();
}

// The native box: what it was asked to show, also on standard error (death
// tests read it there).
std::vector<std::string> g_shown;
void show(const std::string& text)
{
	g_shown.push_back(text);
	fprintf(stderr, "%s\n", text.c_str());
}

// The interface image the sub-window backgrounds and close boxes are cut
// from, in its slot as start-up puts it.
void load_into_window()
{
	if (tman.load_texture(tex_fail_silent, 989, 0x200482, tex_load_now, "RESOURCE:interface.png") != 989)
		ADD_FAILURE() << "no interface image";
	MACIBM_set_app_update(app_update);
}

// Start-up's road to the first frame, as MACIBM_init takes it.
const WIN_backend g_backend = headless_backend({.swap = counting_swap, .clock_us = fake_clock, .message_box = show});
[[maybe_unused]] const bool g_window_asked = add_shell_window({.backend = &g_backend, .loaded = load_into_window});

class Frame : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(shell_window_open()) << "no GL window: is a display there?";
		back_to_start_up();
		ASSERT_EQ(wins.pix_w, 800);
		if (takes_first_turn())
			settle();
		g_presents = 0;
		g_app_updates = 0;
		g_shown.clear();
	}
	void TearDown() override { EXPECT_TRUE(g_shown.empty()) << "an alert: " << g_shown.front(); }

	virtual bool takes_first_turn() const { return true; }

	static WIN_ogl_window* window() { return cons.con_window[0]; }

	// Every case starts where start-up leaves the window, whatever the case
	// before it did: 800 by 600 pixels, in the start-up sub-window (-1),
	// before the first frame.
	static void back_to_start_up()
	{
		if (wins.pix_w != 800 || wins.pix_h != 600) {
			WIN_ogl_window_set_size(window(), 800, 600);
			wait_until([] { return wins.pix_w == 800 && wins.pix_h == 600; }, 60, [] { turn(); });
			drain();
		}
		wins.start_win(-1);
		xtim.first_frame = 1;
	}

	// One turn with the counter at `us` microseconds.
	static void turn_at(uint64_t us)
	{
		g_now_us = us;
		MACIBM_event_proc_once();
	}
	static void turn() { MACIBM_event_proc_once(); }
	// Turns until the window system has nothing left for us.
	static void settle()
	{
		turn();
		drain();
	}
	static void drain()
	{
		ASSERT_TRUE(wait_until([] { return WIN_test_pending_events() == 0; }, 60, [] { turn(); }))
			<< "the window system never stopped sending";
	}
	// Pushed events go to the head of an empty queue, so that the next turn
	// takes them (the window system sends events of its own now and then).
	static void press(int x, int y, int button, int down)
	{
		drain();
		WIN_test_push_mouse_button(window(), x, y, button, down);
	}
	static void key(const char* name, int down, int mods = 0)
	{
		drain();
		const int scancode = WIN_test_scancode(name);
		WIN_test_push_key(window(), scancode, WIN_test_keycode(scancode), mods, down, 0);
	}
	static void move(int x, int y)
	{
		drain();
		WIN_test_push_mouse_move(window(), x, y);
	}
	static void wheel(int x, int y, float lines)
	{
		drain();
		WIN_test_push_wheel(window(), x, y, lines);
	}
};

// ---------------------------------------------------------------------------
// The turn and its hooks

// The first turn happens once in a process (the shell remembers that it
// started the sub-window): the case runs in a process of its own, which
// prints what it saw.
class FirstTurnDeathTest : public Frame {
protected:
	bool takes_first_turn() const override { return false; }

	static void first_turn_report()
	{
		fprintf(stderr, "before: win %d width %g\n", wins.cur_win, double(wins.win_w));
		mnw.wheel_steps = 5;
		turn();
		// Each turn presents its frame; the window system's own expose
		// events may ask for one more, whenever they come.
		const int first_presents = g_presents;
		fprintf(stderr, "first: win %d started %d width %g wheel %d presented %d updates %d first_frame %d\n",
			wins.cur_win, wins.start_win_id, double(wins.win_w), mnw.wheel_steps, first_presents >= 1,
			g_app_updates, xtim.first_frame);
		// Later turns never start it again.
		mnw.wheel_steps = 5;
		for (int i = 0; i < 3; ++i)
			turn();
		fprintf(stderr, "later: wheel %d presented each %d\n", mnw.wheel_steps,
			g_presents - first_presents >= 3);
		fflush(stderr);
		_exit(0);
	}
};

TEST_F(FirstTurnDeathTest, TurnsTheStartUpSubWindowIntoZeroAndStartsItOnce)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The start-up sub-window is 1024 units wide; sub-window 0 is the
	// window; start_win ran (the wheel steps were cleared) once.
	EXPECT_EXIT(first_turn_report(), testing::ExitedWithCode(0),
		    "before: win -1 width 1024\n"
		    "first: win 0 started 0 width 800 wheel 0 presented 1 updates 1 first_frame 0\n"
		    "later: wheel 5 presented each 1\n");
}

// Whether the wizard, the help tips and the bar run, by the current
// sub-window: modal ids are 991 to 1006. The help tips empty the frame's tip
// when they run; the bar runs with them.
TEST_F(Frame, ModalSubWindowsSkipTheWizardAndTheHelpTipsButStillPresent)
{
	const struct {
		int id;
		bool wizard;
	} cases[] = {{0, true}, {990, true}, {991, false}, {998, false}, {1006, false}, {1007, true}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.id);
		wins.start_win(c.id);
		g_app_updates = g_presents = 0;
		help.tip_this_frame = "tip";
		xtim.first_frame = 1;
		turn();
		EXPECT_EQ(g_app_updates, c.wizard ? 1 : 0);
		EXPECT_EQ(help.tip_this_frame.empty(), c.wizard);
		EXPECT_EQ(xtim.first_frame, c.wizard ? 0 : 1);
		EXPECT_EQ(g_presents, 1);
		EXPECT_EQ(wins.cur_win, c.id);
	}

	// A wizard frame that opens a modal window: no help tips after it.
	wins.start_win(0);
	g_app_action = [] {
		wins.start_win(998);
		help.tip_this_frame = "tip";
	};
	help.tip_this_frame = "tip";
	turn();
	g_app_action = nullptr;
	EXPECT_EQ(wins.cur_win, 998);
	EXPECT_EQ(help.tip_this_frame, "tip");
}

// A press in the top 20 units within 25 of either side closes the sub-window
// (edges included) where the sub-window has close boxes: General Preferences
// (998, 700 by 380, at 50, 110 in the 800 by 600 window) does, the alert
// (994) does not. Closing presents at once, then the turn presents again.
TEST_F(Frame, CloseBoxesCloseGeneralPreferencesButNotTheAlert)
{
	const struct {
		float x, y; // interface units in the sub-window
		bool closes;
	} cases[] = {{0, 380, true},   {25, 360, true},	 {26, 370, false},  {0, 359, false},
		     {675, 360, true}, {700, 380, true}, {674, 370, false}, {350, 380, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		wins.start_win(998);
		ASSERT_EQ(wins.win_x, 50.0f);
		ASSERT_EQ(wins.win_y, 110.0f);
		const int px = int(wins.win_x + c.x), py = wins.pix_h - int(wins.win_y + c.y);
		press(px, py, 0, 1);
		g_presents = 0;
		turn();
		EXPECT_EQ(wins.cur_win, c.closes ? 0 : 998);
		EXPECT_EQ(g_presents, c.closes ? 2 : 1);
		press(px, py, 0, 0);
		turn();
	}

	wins.start_win(994);
	press(int(wins.win_x), wins.pix_h - int(wins.win_y + wins.win_h), 0, 1);
	turn();
	EXPECT_EQ(wins.cur_win, 994);
	EXPECT_EQ(mnw.btn_down[0], 1); // seen by the alert in this pass
}

TEST_F(Frame, PerFrameFlagsLastOnePass)
{
	key("Return", 1);
	turn();
	EXPECT_EQ(return_hit, 1);
	EXPECT_EQ(mnw.key_went_down, 1);
	EXPECT_EQ(mnw.key_held, 1);
	EXPECT_EQ(mnw.typed_char, 13);
	key("Return", 0);
	turn();
	EXPECT_EQ(return_hit, 0);
	EXPECT_EQ(mnw.key_went_down, 0);
	EXPECT_EQ(mnw.key_held, 0);

	key("Backspace", 1);
	turn();
	EXPECT_EQ(delete_hit, 1);
	turn();
	EXPECT_EQ(delete_hit, 0);

	// A held button's went-down lasts one pass; held stays.
	press(400, 300, 0, 1);
	turn();
	EXPECT_EQ(mnw.btn_down[0], 1);
	EXPECT_EQ(mnw.btn_held[0], 1);
	turn();
	EXPECT_EQ(mnw.btn_down[0], 0);
	EXPECT_EQ(mnw.btn_held[0], 1);
	press(400, 300, 0, 0);
	turn();
	EXPECT_EQ(mnw.btn_up[0], 1);
	EXPECT_EQ(mnw.btn_held[0], 0);
	turn();
	EXPECT_EQ(mnw.btn_up[0], 0);
}

// Return and Escape close General Preferences; in the alert they only raise
// their flag for the alert's own loop, and no character is typed.
TEST_F(Frame, ReturnAndEscapeCloseWhereTheSubWindowTableSays)
{
	for (const char* name : {"Return", "Escape"}) {
		SCOPED_TRACE(name);
		wins.start_win(998);
		key(name, 1);
		turn();
		EXPECT_EQ(wins.cur_win, 0);
		EXPECT_EQ(return_hit + escape_hit, 0); // consumed by the close
		key(name, 0);
		turn();

		wins.start_win(994);
		mnw.typed_char = 0;
		key(name, 1);
		turn();
		EXPECT_EQ(wins.cur_win, 994);
		EXPECT_EQ(return_hit + escape_hit, 1);
		EXPECT_EQ(mnw.typed_char, 0);
		key(name, 0);
		turn();
	}
}

TEST_F(Frame, LabelArtFollowsTheLanguage)
{
	// The first frame loaded the art of the start-up language.
	EXPECT_EQ(last_lang, mnw.lang);
	mnw.lang = 2;
	turn();
	EXPECT_EQ(last_lang, 2);

	const struct {
		int lang;
		const char* path;
	} paths[] = {{0, "RESOURCE:elements_English.png"}, {1, "RESOURCE:elements_French.png"},
		     {2, "RESOURCE:elements_German.png"},  {3, "RESOURCE:elements_Russian.png"},
		     {4, "RESOURCE:elements_Italian.png"}, {5, "RESOURCE:elements_Spanish.png"},
		     {6, "RESOURCE:elements_English.png"}, {7, "RESOURCE:elements_English.png"},
		     {-1, "RESOURCE:elements_English.png"}};
	for (const auto& p : paths)
		EXPECT_EQ(MACIBM_label_art_path(p.lang), p.path) << p.lang;
}

// ---------------------------------------------------------------------------
// Sub-windows

TEST_F(Frame, SubWindowsAreCentredInTheWindow)
{
	const int real_w = wins.pix_w, real_h = wins.pix_h;
	const struct {
		const char* name;
		int pix_w, pix_h, id;
		float x, y, w, h;
	} cases[] = {
		{"Preferences in 1280x800", 1280, 800, 998, 290, 210, 700, 380},
		{"alert in 1280x800", 1280, 800, 994, 430, 270, 420, 260},
		{"alert across two screens", 2560, 1024, 994, 430, 382, 420, 260},
		{"smaller window", 600, 300, 998, 0, 0, 700, 380},
		{"half a unit", 1025, 768, 994, 303, 254, 420, 260},
		{"start-up in 1280x1024", 1280, 1024, -1, 128, 128, 1024, 768},
		{"the wizard", 1280, 1024, 0, 0, 0, 1280, 1024},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		wins.pix_w = c.pix_w;
		wins.pix_h = c.pix_h;
		stls.win_title = "before";
		mnw.btn_held[0] = mnw.btn_down[1] = 1;
		mnw.wheel_steps = 4;
		wins.start_win(c.id);
		EXPECT_EQ(wins.cur_win, c.id);
		EXPECT_EQ(wins.win_x, c.x);
		EXPECT_EQ(wins.win_y, c.y);
		EXPECT_EQ(wins.win_w, c.w);
		EXPECT_EQ(wins.win_h, c.h);
		EXPECT_EQ(mnw.btn_held[0] + mnw.btn_down[1] + mnw.wheel_steps, 0);
		EXPECT_EQ(stls.win_title, c.id == 998 ? "Prefs" : c.id == 994 ? "BE ADVISED" : "before");
	}
	wins.pix_w = real_w;
	wins.pix_h = real_h;

	// Drawn at its origin, General Preferences lands where the table says.
	colr.col_assign(43, 0.1f, 0.2f, 0.3f);
	colr.col_assign(47, 0.9f, 0.8f, 0.1f);
	wins.start_win(998);
	OGL_plot_back_col();
	OGL_fillrect(47, 1.0f, 0, 0, wins.win_w, wins.win_h);
	glExt.glFinish();
	std::vector<unsigned char> px(size_t(real_w) * real_h * 4);
	glExt.glReadBuffer(GL_BACK);
	glExt.glReadPixels(0, 0, real_w, real_h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
	write_png_screenshot("shell_subwindow_998_centred", real_w, real_h, px);
	auto at = [&](int x, int y) {
		const unsigned char* p = &px[(size_t(y) * real_w + x) * 4];
		return std::vector<unsigned char>(p, p + 3);
	};
	const auto inside = at(50, 110), outside = at(49, 109);
	EXPECT_NE(inside, outside);
	EXPECT_EQ(at(749, 489), inside);
	EXPECT_EQ(at(750, 490), outside);
	EXPECT_EQ(at(400, 300), inside);
	OGL_sbuff();
}

TEST(SubWindowTable, EachColumnKeepsItsOwnList)
{
	auto ids = [](bool subwin_props::*column) {
		std::vector<int> out;
		for (int id = -2; id <= 1010; ++id)
			if (MACIBM_subwin(id).*column)
				out.push_back(id);
		return out;
	};
	auto range = [](std::vector<int> out, int from, int to) {
		for (int id = from; id <= to; ++id)
			out.push_back(id);
		return out;
	};
	auto all_but = [&](std::vector<int> but) {
		std::vector<int> out;
		for (int id = -2; id <= 1010; ++id)
			if (std::find(but.begin(), but.end(), id) == but.end())
				out.push_back(id);
		return out;
	};
	EXPECT_EQ(ids(&subwin_props::modal), range({}, 991, 1006));
	EXPECT_EQ(ids(&subwin_props::cursor_arrow), range({}, 991, 1006));
	EXPECT_EQ(ids(&subwin_props::close_boxes), all_but(range(range({0}, 994, 997), 999, 1005)));
	EXPECT_EQ(ids(&subwin_props::return_closes), all_but(range(range({0, 1005}, 994, 997), 999, 1003)));
	EXPECT_EQ(ids(&subwin_props::focus_keys), all_but({994}));
	EXPECT_EQ(ids(&subwin_props::bindings), all_but({1000}));
	EXPECT_EQ(ids(&subwin_props::menu_modal), all_but({0}));
}

// ---------------------------------------------------------------------------
// The frame clock

TEST_F(Frame, FrameTimeByGapAndSubWindow)
{
	const float max_frame = 0.050251257f, min_frame = 0.0010001f;
	uint64_t t = 1000000;
	turn_at(t);
	// Each row: the sub-window, the gap before the turn, the frame time and
	// step it starts from, what the gap counts as (-1: frozen), time rate.
	const struct {
		const char* name;
		int id;
		double gap;
		float before;
		float counts; // -1 frozen; else what the gap counts as
		bool direct;  // the frame time is the gap itself
		float rate;
	} cases[] = {
		{"0.2 s", 0, 0.2, 0.02f, max_frame, false, 1.0f},
		{"0.5 ms", 0, 0.0005, 0.02f, min_frame, false, 1.0f},
		{"20 ms", 0, 0.02, 0.03f, 0.02f, false, 1.0f},
		{"time rate 0", 0, 0.02, 0.02f, 0.02f, false, 0.0f},
		{"modal frozen", 998, 0.4, 0.03f, -1, false, 1.0f},
		{"modal frozen again", 998, 0.1, 0.03f, -1, false, 1.0f},
		{"first after the modal", 0, 0.01, 0.03f, 0.01f, false, 1.0f},
		{"direct", 990, 0.03, 0.02f, 0.03f, true, 1.0f},
		{"direct 0.2 s", 990, 0.2, 0.02f, max_frame, true, 1.0f},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		if (wins.cur_win != c.id)
			wins.start_win(c.id);
		xtim.frame_time = xtim.dt = c.before;
		xtim.time_rate = c.rate;
		const float gl_before = xtim.gl_frame_time;
		const float sim_before = xtim.sim_time;
		t += uint64_t(std::llround(c.gap * 1e6));
		turn_at(t);
		float frame = c.before;
		if (c.counts >= 0)
			frame = c.direct ? c.counts : 0.75f * c.before + 0.25f * c.counts;
		EXPECT_NEAR(xtim.frame_time, frame, 1e-6);
		EXPECT_NEAR(xtim.dt, c.rate == 0.0f ? 0.0f : frame, 1e-6);
		EXPECT_NEAR(xtim.sim_time - sim_before, xtim.dt, 1e-5);
		// The real gap always, modal windows included.
		EXPECT_NEAR(xtim.gl_frame_time, 0.875f * gl_before + 0.125f * float(c.gap), 1e-5);
		EXPECT_NEAR(xtim.elapsed.load(), float(double(t) / 1e6), 1e-5);
	}
	xtim.time_rate = 1.0f;
}

// Button timing at the strict boundaries (times chosen so that they are exact
// in single precision): held a quarter second, a second, a short click, a
// double click within the double-click interval (0.5 s).
TEST_F(Frame, ButtonHoldsAndClicksAtTheirBoundaries)
{
	ASSERT_EQ(WIN_get_double_click_time(), 0.5f);
	const uint64_t s = 1000000;
	auto at = [&](uint64_t us) { turn_at(us); };

	press(400, 300, 0, 1);
	at(10 * s); // the press: 10 s after the first frame
	EXPECT_EQ(mnw.btn_press_time[0], 10.0f);
	EXPECT_EQ(mnw.last_input_time, 10.0f);
	at(10 * s + 250000);
	EXPECT_EQ(mnw.btn_held_quarter[0], 0);
	at(10 * s + 250001);
	EXPECT_EQ(mnw.btn_held_quarter[0], 1);
	EXPECT_EQ(mnw.btn_held_second[0], 0);
	at(11 * s);
	EXPECT_EQ(mnw.btn_held_second[0], 0);
	at(11 * s + 1);
	EXPECT_EQ(mnw.btn_held_second[0], 1);
	press(400, 300, 0, 0);
	at(11 * s + 500000); // the release frame
	EXPECT_EQ(mnw.btn_held[0], 0);
	EXPECT_EQ(mnw.btn_held_quarter[0], 0);
	EXPECT_EQ(mnw.btn_held_second[0], 1);
	EXPECT_EQ(mnw.btn_short_click[0], 0);
	at(12 * s);
	EXPECT_EQ(mnw.btn_held_quarter[0] + mnw.btn_held_second[0], 0);

	// Short clicks: a release within 0.25 s of its press, strictly.
	uint64_t base = 20 * s;
	for (const uint64_t after : {250000u, 200000u}) {
		SCOPED_TRACE(after);
		press(400, 300, 0, 1);
		at(base);
		press(400, 300, 0, 0);
		at(base + after);
		EXPECT_EQ(mnw.btn_short_click[0], after < 250000 ? 1 : 0);
		at(base + s);
		EXPECT_EQ(mnw.btn_short_click[0], 0);
		base += 10 * s;
	}

	// Double clicks: a press within 0.5 s of the previous press, strictly;
	// each button on its own.
	for (const uint64_t after : {500000u, 400000u}) {
		SCOPED_TRACE(after);
		for (int b : {0, 1}) {
			press(400, 300, b, 1);
			at(base);
			EXPECT_EQ(mnw.btn_dbl_click[b], 0);
			press(400, 300, b, 0);
			at(base + 100000);
			press(400, 300, b, 1);
			at(base + after);
			EXPECT_EQ(mnw.btn_dbl_click[b], after < 500000 ? 1 : 0);
			EXPECT_EQ(mnw.btn_dbl_click[1 - b], 0);
			press(400, 300, b, 0);
			at(base + s);
			base += 10 * s;
		}
	}

	// The pointer moving by half a unit is no activity; more is. (The clock
	// alone, so that no pointer event of the window system comes between.)
	at(base);
	const float last = mnw.last_input_time;
	mnw.mouse_x += 0.5f;
	g_now_us = base + s;
	xtim.xtim_update();
	EXPECT_EQ(mnw.last_input_time, last);
	mnw.mouse_y -= 0.75f;
	g_now_us = base + 2 * s;
	xtim.xtim_update();
	EXPECT_EQ(mnw.last_input_time, float(double(base + 2 * s) / 1e6));
}

TEST(FrameClock, HoursMinutesSeconds)
{
	const struct {
		float in, h, m, s;
	} cases[] = {{3725.5f, 1, 2, 5.5f}, {59.9f, 0, 0, 59.9f}, {0, 0, 0, 0}, {86399.0f, 23, 59, 59}};
	for (const auto& c : cases) {
		float h = -1, m = -1, s = -1;
		xtim_class::xtim_hrs_min_sec(c.in, h, m, s);
		EXPECT_EQ(h, c.h) << c.in;
		EXPECT_EQ(m, c.m) << c.in;
		EXPECT_NEAR(s, c.s, 1e-3) << c.in;
	}
}

// ---------------------------------------------------------------------------
// The window and application delegates

class Delegate : public Frame {
protected:
	void SetUp() override
	{
		Frame::SetUp();
		if (HasFatalFailure())
			return;
		// The window at 1024 by 768, as a user would resize it.
		WIN_ogl_window_set_size(window(), 1024, 768);
		wait_until([] { return wins.pix_w == 1024; }, 60, [&] { turn(); });
		ASSERT_EQ(wins.pix_w, 1024);
		ASSERT_EQ(wins.pix_h, 768);
		settle();
	}
	static aviorel_window_delegate* delegate() { return cons.con_delegate[0]; }
};

TEST_F(Delegate, ResizeFollowsTheWindowAndCentresTheSubWindowAgain)
{
	EXPECT_EQ(wins.x_res_wind, 1024);
	EXPECT_EQ(wins.y_res_wind, 768);
	EXPECT_EQ(wins.cur_win, 0);
	EXPECT_EQ(wins.win_w, 1024.0f);
	wins.start_win(994);
	WIN_ogl_window_set_size(window(), 1000, 700);
	wait_until([] { return wins.pix_w == 1000; }, 60, [&] { turn(); });
	EXPECT_EQ(wins.cur_win, 994);
	EXPECT_EQ(wins.win_x, 290.0f);
	EXPECT_EQ(wins.win_y, 220.0f);
	// The same size again is no change; 0 by anything is ignored.
	MACIBM_live_resize(0, 500);
	EXPECT_EQ(wins.pix_h, 700);
}

TEST_F(Delegate, WindowPixelsBecomeUnitsOfTheCurrentSubWindow)
{
	move(0, 0);
	turn();
	EXPECT_EQ(mnw.mouse_x, 0.0f);
	EXPECT_EQ(mnw.mouse_y, 768.0f);
	EXPECT_EQ(wins.mouse_win, 0);

	wins.start_win(994);
	ASSERT_EQ(wins.win_x, 302.0f);
	ASSERT_EQ(wins.win_y, 254.0f);
	move(302, 514);
	turn();
	EXPECT_EQ(mnw.mouse_x, 0.0f);
	EXPECT_EQ(mnw.mouse_y, 0.0f);
	EXPECT_EQ(wins.mouse_win, 994);
}

// A quick click (under 1 s, under 3 units both ways) keeps a menu open for a
// second click; any other release chooses what lies under it. The popup here
// has one item over the whole window, opened by the press.
TEST_F(Delegate, ReleaseChoosesUnlessTheClickWasQuick)
{
	const struct {
		const char* name;
		uint64_t after_us;
		int dx, dy;
		bool chooses;
	} cases[] = {{"quick", 500000, 0, 0, false},
		     {"2 units", 999000, 2, -2, false},
		     {"1 s", 1000000, 0, 0, true},
		     {"3 units", 500000, 3, 0, true},
		     {"3 units down", 500000, 0, 3, true}};
	uint64_t t = 100 * 1000000ull;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		press(500, 400, 0, 1);
		turn_at(t);
		mbar.open_menu = k_mbar_popup_slot;
		mbar.menus[k_mbar_popup_slot].items = {item_struct{"Linux", 3, 0, 0, 1024, 768}};
		mbar.popup_owner = 7;
		mbar.chosen_owner = 0;
		mnw.press_x = mnw.mouse_x;
		mnw.press_y = mnw.mouse_y;
		// The release is judged against the clock of the frame before it.
		turn_at(t + c.after_us);
		press(500 + c.dx, 400 + c.dy, 0, 0);
		turn_at(t + c.after_us + 1000);
		EXPECT_EQ(mbar.open_menu, c.chooses ? -1 : int(k_mbar_popup_slot));
		EXPECT_EQ(mbar.chosen_owner, c.chooses ? 7 : 0);
		if (c.chooses) {
			EXPECT_EQ(mbar.chosen_item, 0);
		}
		mbar.open_menu = -1;
		mbar.popup_owner = 0;
		t += 10 * 1000000ull;
	}
}

TEST_F(Delegate, WheelStepsSumUntilASubWindowStarts)
{
	wheel(500, 400, 1.0f);
	turn();
	wheel(500, 400, 2.0f);
	turn();
	EXPECT_EQ(mnw.wheel_steps, 3);
	wins.start_win(0);
	EXPECT_EQ(mnw.wheel_steps, 0);
}

TEST_F(Delegate, OtherButtonsCloseThePopupButSetNothing)
{
	mbar.popup_owner = 5;
	press(500, 400, 2, 1);
	turn();
	EXPECT_EQ(mbar.popup_owner, 0);
	EXPECT_EQ(mnw.btn_down[0] + mnw.btn_down[1] + mnw.btn_held[0] + mnw.btn_held[1], 0);
	press(500, 400, 2, 0);
	turn();
	EXPECT_EQ(mnw.btn_up[0] + mnw.btn_up[1], 0);
}

TEST_F(Delegate, KeyDownAndUpInOneFrame)
{
	MACIBM_pre_event_proc();
	aviorel_window_delegate::key_press_down(delegate(), 'a', 65, 8);
	aviorel_window_delegate::key_press_up(delegate(), 'a', 65, 16);
	EXPECT_EQ(mnw.key_went_down, 1);
	EXPECT_EQ(mnw.key_held, 0);
	EXPECT_EQ(mnw.typed_char, 'a');
	MACIBM_post_event_proc();
	turn();
	EXPECT_EQ(mnw.key_went_down, 0);
}

TEST(AppDelegate, RaisesItsFlagsAndLogsWholeMessages)
{
	LogCapture capture;
	aviorel_app_delegate d;
	EXPECT_EQ(d.refcon, &d);
	mnw.new_disc = mnw.new_joy = 0;
	d.got_new_dvd(d.refcon);
	d.got_new_joy(d.refcon);
	EXPECT_EQ(mnw.new_disc, 1);
	EXPECT_EQ(mnw.new_joy, 1);

	EXPECT_EQ(d.log_func(d.refcon, "ab%d", 7), 3);
	EXPECT_EQ(d.log_func(d.refcon, "%s", "123456789"), 9); // fills the first buffer but its terminator
	const std::string big(100 * 1024, 'x');
	EXPECT_EQ(d.log_func(d.refcon, "<%s>", big.c_str()), int(big.size()) + 2);
	EXPECT_EQ(capture.text(), "ab7123456789<" + big + ">");
}

// ---------------------------------------------------------------------------
// Modal loops and threads

// A modal window has no pacing of its own: where the swap interval cannot be
// set (Xvfb) the swap waits for a sixtieth of a second since the last one.
TEST_F(Frame, ModalLoopSwapsAreASixtiethApart)
{
	wins.start_win(998);
	g_swap_times.clear();
	for (int pass = 0; wins.cur_win == 998; ++pass) {
		OGL_plot_back_col();
		if (pass == 12)
			wins.start_win(0); // answered
		else
			MACIBM_event_proc_once();
	}
	ASSERT_EQ(g_swap_times.size(), 12u);
	for (size_t i = 1; i < g_swap_times.size(); ++i)
		EXPECT_GE(g_swap_times[i] - g_swap_times[i - 1], 1.0 / 60 - 0.0005) << i;
}

void* raises_fatal(void*)
{
	MACIBM_alert("Mirror is gone", "The download cannot go on.", "", "", 2);
	return nullptr;
}

class FrameDeathTest : public Frame {
protected:
	// A worker ends on a fatal alert; the main thread shows it in its next
	// turn (and the alert ends the process).
	static void fatal_worker_then_turn()
	{
		pthread_t a, b, c;
		UTL_thread_create(raises_fatal, nullptr, &a, &b, &c);
		UTL_thread_join(&a, &b);
		fprintf(stderr, "worker gone\n");
		turn();
		exit(20);
	}
};

TEST_F(FrameDeathTest, WorkerFatalAlertIsShownOnTheMainThreadInTheNextTurn)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(fatal_worker_then_turn(), testing::ExitedWithCode(0),
		    "worker gone\nMirror is gone\nThe download cannot go on.\n");
}

// The loader path of worker threads that load GL: a context shared with the
// main window, its state, and a state cache of the thread's own.
struct loader_result {
	int has_cache = 0;
	GLint unpack = 0, front = 0;
	GLboolean depth_writes = GL_TRUE;
	GLuint texture = 0;
};

void* loads(void* arg)
{
	loader_result* r = static_cast<loader_result*>(arg);
	r->has_cache = OGL_current_ctx() != nullptr && OGL_current_ctx() != &__g_gl;
	glExt.glGetIntegerv(GL_UNPACK_ALIGNMENT, &r->unpack);
	glExt.glGetIntegerv(GL_FRONT_FACE, &r->front);
	glExt.glGetBooleanv(GL_DEPTH_WRITEMASK, &r->depth_writes);
	glExt.glGenTextures(1, &r->texture);
	glExt.glBindTexture(GL_TEXTURE_2D, r->texture);
	const unsigned char texel[4] = {1, 2, 3, 4};
	glExt.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
	glExt.glFinish();
	return nullptr;
}

TEST_F(Frame, LoaderThreadsGetASharedContext)
{
	glExt.threaded_avail = 1;
	loader_result r;
	pthread_t a, b, c;
	THREAD_create(loads, &r, &a, &b, &c, 1);
	UTL_thread_join(&a, &b);
	EXPECT_EQ(glExt.threaded_avail, 1); // no failure reported
	glExt.threaded_avail = 0;
	EXPECT_TRUE(g_shown.empty());
	EXPECT_EQ(r.has_cache, 1);
	EXPECT_EQ(r.unpack, 1);
	EXPECT_EQ(r.front, GL_CW);
	EXPECT_EQ(r.depth_writes, GL_FALSE);
	ASSERT_NE(r.texture, 0u);
	EXPECT_TRUE(glExt.glIsTexture(r.texture)); // shared with the main window
	glExt.glDeleteTextures(1, &r.texture);
	EXPECT_EQ(OGL_current_ctx(), &__g_gl);
	turn();
}

} // namespace
