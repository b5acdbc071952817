// The widget kit, the popup, the help tip and the drawn alert in a real window
// (Mesa under Xvfb), with the interface art loaded as start-up loads it. Each
// widget state is drawn, probed pixel by pixel against the same scene without
// it (or in another state), and written to test_screens/ to be looked at.
// The alert runs its own loop: a script run after each presented frame pushes
// real events through the window layer's test seam and takes screenshots.
//
// Sections: fixture; widget states; popup and release timing; help tip and
// cursor; the alert; fatal alerts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/interface_art.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_text.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/ui/butn.h"
#include "core/ui/help.h"
#include "core/ui/hl_alert.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/hl_thread.h"
#include "core/ui/keys.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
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

uint64_t g_now_us = 0;
uint64_t fake_clock()
{
	return g_now_us;
}

// The native box: recorded, and on standard error for the death tests.
std::vector<std::string> g_shown;
void show(const std::string& text)
{
	g_shown.push_back(text);
	fprintf(stderr, "native box: %s\n", text.c_str());
}

// The window's pixels (RGBA, bottom row first) and a screenshot of them.
struct Shot {
	int w = 0, h = 0;
	std::vector<unsigned char> px;
	// The pixel at sub-window units (x, y) of the current sub-window.
	const unsigned char* at(float x, float y) const
	{
		const int wx = int(wins.win_x + x), wy = int(wins.win_y + y);
		return &px[(size_t(wy) * size_t(w) + size_t(wx)) * 4];
	}
};

Shot snap(const std::string& name)
{
	Shot s;
	s.w = wins.pix_w;
	s.h = wins.pix_h;
	s.px = gl_read_pixels(0, 0, s.w, s.h);
	if (!name.empty())
		write_png_screenshot(name, s.w, s.h, s.px);
	return s;
}

// Pixels of the rectangle (sub-window units) that differ between two shots by
// more than 24 in a channel.
int differing(const Shot& a, const Shot& b, float l, float bot, float r, float t)
{
	int n = 0;
	for (float y = bot; y < t; ++y)
		for (float x = l; x < r; ++x) {
			const unsigned char *p = a.at(x, y), *q = b.at(x, y);
			for (int c = 0; c < 3; ++c)
				if (std::abs(int(p[c]) - int(q[c])) > 24) {
					++n;
					break;
				}
		}
	return n;
}

// Pixels of the rectangle close to palette entry `colour` (within 40).
int near_colour(const Shot& s, int colour, float l, float bot, float r, float t)
{
	float c[4];
	OGL_palette_color(colour, 1, c);
	int n = 0;
	for (float y = bot; y < t; ++y)
		for (float x = l; x < r; ++x) {
			const unsigned char* p = s.at(x, y);
			bool near = true;
			for (int k = 0; k < 3; ++k)
				near = near && std::abs(int(p[k]) - int(c[k] * 255.0f + 0.5f)) <= 40;
			n += near;
		}
	return n;
}

// After each presented frame: a screenshot when asked, then the script.
int g_frame = 0;
std::vector<std::function<void()>> g_script;
std::vector<std::pair<int, std::string>> g_snaps; // frame, name
std::vector<Shot> g_taken;
void scripted_swap(WIN_ogl_window* window)
{
	for (const auto& s : g_snaps)
		if (s.first == g_frame)
			g_taken.push_back(snap(s.second));
	WIN_sdl_backend().swap(window);
	const size_t step = size_t(g_frame++);
	if (step < g_script.size() && g_script[step])
		g_script[step]();
	// An alert the script failed to close: close it, and fail.
	if (g_frame > 300 && wins.cur_win == 994) {
		ADD_FAILURE() << "the alert is still up after 300 frames";
		return_hit = 1;
		g_frame = 0;
		g_script.clear();
	}
}

// The window with what start-up loads into it, in start-up's sub-window.
const WIN_backend g_backend = headless_backend({.swap = scripted_swap, .clock_us = fake_clock, .message_box = show});
[[maybe_unused]] const bool g_window_asked =
	add_shell_window({.interface_art = true, .alerts_drawn = true, .backend = &g_backend});

class Widgets : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(shell_window_open()) << "no GL window: is a display there?";
		turn();
		drain();
		g_shown.clear();
		g_script.clear();
		g_snaps.clear();
		g_taken.clear();
		g_frame = 0;
		mbar.open_menu = -1;
		mbar.popup_owner = mbar.chosen_owner = 0;
		btn_being_clicked = 0;
		btn_x_center = btn_y_center = -1;
	}
	void TearDown() override { EXPECT_TRUE(g_shown.empty()) << "a native box: " << g_shown.front(); }

	static WIN_ogl_window* window() { return cons.con_window[0]; }
	static void turn() { MACIBM_event_proc_once(); }
	static void drain()
	{
		ASSERT_TRUE(wait_until([] { return WIN_test_pending_events() == 0; }, 60, [] { turn(); }))
			<< "the window system never stopped sending";
	}

	// Window pixel of sub-window units (y from the window's top).
	static int px(float x) { return int(wins.win_x + x); }
	static int py(float y) { return wins.pix_h - int(wins.win_y + y); }
	static void push_click(float x, float y)
	{
		WIN_test_push_mouse_move(window(), px(x), py(y));
		WIN_test_push_mouse_button(window(), px(x), py(y), 0, 1);
		WIN_test_push_mouse_button(window(), px(x), py(y), 0, 0);
	}
	static void push_key(const char* name)
	{
		const int sc = WIN_test_scancode(name);
		WIN_test_push_key(window(), sc, WIN_test_keycode(sc), 0, 1, 0);
		WIN_test_push_key(window(), sc, WIN_test_keycode(sc), 0, 0, 0);
	}

	// A scene in sub-window 998 (General Preferences' size): background,
	// then `draw`, with the frame's input as set; the shot before the swap.
	static Shot scene(const std::string& name, const std::function<void()>& draw)
	{
		OGL_plot_back_col();
		BTN_fillwin(1, 24);
		draw();
		Shot s = snap(name);
		OGL_sbuff();
		return s;
	}
	static void input(float x, float y, int down = 0, int up = 0)
	{
		mnw.mouse_x = x;
		mnw.mouse_y = y;
		mnw.btn_down[0] = down;
		mnw.btn_up[0] = up;
	}
};

// ---------------------------------------------------------------------------
// Widget states

TEST_F(Widgets, ButtonsNormalHoveredPressedAndItsLabel)
{
	wins.start_win(998);
	const auto button = [] { BTN_action(200, 200, 0, 0, 1, "Continue{Goes on", "-"); };
	input(600, 50);
	const Shot none = scene("", [] {});
	const Shot normal = scene("widget_button_normal", button);
	input(200, 200);
	help.tip_this_frame.clear();
	const Shot hovered = scene("widget_button_hovered", button);
	EXPECT_EQ(help.tip_this_frame, "Goes on");
	input(200, 200, 1);
	scene("", button); // the press
	input(202, 198);
	const Shot pressed = scene("widget_button_pressed", button);
	input(202, 198, 0, 1);
	scene("", button); // the release ends the click

	const float w = OGL_measure_string("Continue") + 21;
	const float l = 200 - w / 2, r = 200 + w / 2;
	// The light face on the light panel: its rim and shadow show it.
	EXPECT_GT(differing(none, normal, l, 187, r, 213), int(2 * w)); // the button is there
	EXPECT_EQ(differing(none, normal, r + 2, 187, r + 30, 213), 0); // and no wider
	EXPECT_EQ(differing(normal, hovered, l, 187, r, 213), 0);	// no look of its own
	EXPECT_GT(differing(normal, pressed, l, 187, r, 213), int(w * 10));
	// The label in colour 52 (not pulsing red: mode 1), centred on the button.
	EXPECT_GT(near_colour(normal, 52, l + 8, 190, 200, 210), 5);
	EXPECT_GT(near_colour(normal, 52, 200, 190, r - 8, 210), 5);
	EXPECT_GT(near_colour(pressed, 52, l + 8, 190, r - 8, 210), 10);

	// A note in colour 54 to the right.
	input(600, 50);
	const Shot noted = scene("widget_button_note", [] { BTN_action(200, 200, 100, 0, 1, "Go", "Takes a minute"); });
	EXPECT_GT(near_colour(noted, 54, 260, 195, 400, 222), 10);
}

TEST_F(Widgets, CheckBoxesRadioButtonsAndBottomBarFaces)
{
	wins.start_win(998);
	input(600, 50);
	int off = 0, on = 1, radio = 2;
	const auto draw = [&] {
		BTN_bool(150, 300, &off, "Verify files|after install{tip", 0);
		BTN_bool(150, 260, &on, "|-I agree to the terms of the EULA.", 0);
		BTN_is_int(150, 220, &radio, 1, "|Windows");
		BTN_is_int(150, 190, &radio, 2, "|Linux");
		// Bottom-bar faces, on the dark window colour they sit on: normal
		// (11) and disabled (13).
		OGL_fillrect(43, 1, 380, 20, 140, 110);
		BTN_frame1(11, 450, 100, 120, 0, 1);
		BTN_frame1(13, 450, 50, 120, 0, 1);
	};
	const Shot s = scene("widget_checks_radios_faces", draw);
	// Checked and unchecked boxes differ inside the box, as do the radios.
	int diff_box = 0, diff_radio = 0;
	for (float y = -4; y < 10; ++y)
		for (float x = -7; x < 7; ++x) {
			const unsigned char *a = s.at(150 + x, 300 + y), *b = s.at(150 + x, 260 + y);
			const unsigned char *c = s.at(150 + x, 220 + y), *d = s.at(150 + x, 190 + y);
			diff_box += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
			diff_radio += std::abs(c[0] - d[0]) + std::abs(c[1] - d[1]) + std::abs(c[2] - d[2]) > 60;
		}
	EXPECT_GT(diff_box, 20);
	EXPECT_GT(diff_radio, 20);
	// Labels: the main text left of the box, the second right of it.
	EXPECT_GT(near_colour(s, 52, 40, 290, 138, 320), 10);
	EXPECT_GT(near_colour(s, 52, 162, 290, 300, 320), 10);
	EXPECT_GT(near_colour(s, 52, 162, 250, 400, 272), 20);
	// The disabled face is not the normal one.
	int diff_face = 0;
	for (float x = 400; x < 500; ++x) {
		const unsigned char *a = s.at(x, 100), *b = s.at(x, 50);
		diff_face += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
	}
	EXPECT_GT(diff_face, 50);
	// The normal face's tiles (31 high: edges on pixel centres) all cover the
	// same rows: one top and one bottom row across its straight part.
	float navy[4];
	OGL_palette_color(43, 1, navy);
	const auto on_face = [&](float x, float y) {
		const unsigned char* p = s.at(x, y);
		int d = 0;
		for (int k = 0; k < 3; ++k)
			d += std::abs(int(p[k]) - int(navy[k] * 255.0f + 0.5f));
		return d > 60;
	};
	std::vector<int> tops, bottoms;
	for (float x = 410; x < 490; ++x) {
		int top = -1, bottom = -1;
		for (int y = 75; y < 125; ++y)
			if (on_face(x, float(y))) {
				if (bottom < 0)
					bottom = y;
				top = y;
			}
		tops.push_back(top);
		bottoms.push_back(bottom);
	}
	EXPECT_EQ(*std::min_element(tops.begin(), tops.end()), *std::max_element(tops.begin(), tops.end()));
	EXPECT_EQ(*std::min_element(bottoms.begin(), bottoms.end()), *std::max_element(bottoms.begin(), bottoms.end()));

	// A press on the radio of Windows selects it; on the selected one nothing.
	input(150, 222, 1);
	int result = 0;
	scene("", [&] { result = BTN_is_int(150, 220, &radio, 1, "|Windows"); });
	EXPECT_EQ(result, 1);
	EXPECT_EQ(radio, 1);
	scene("", [&] { result = BTN_is_int(150, 220, &radio, 1, "|Windows"); });
	EXPECT_EQ(result, 1);
	EXPECT_EQ(radio, 1);
	input(600, 50);
	const Shot checked = scene("widget_radio_checked", draw);
	EXPECT_GT(differing(s, checked, 142, 214, 158, 232), 20);
}

TEST_F(Widgets, CloseBoxesOnTheTitledBackgroundIn998NotIn994OrZero)
{
	const struct {
		int id;
		bool boxes;
	} cases[] = {{998, true}, {994, false}, {0, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.id);
		wins.start_win(c.id);
		input(-100, -100);
		const Shot with = scene("widget_background_" + std::to_string(c.id), [] {});
		// The boxes' art against the panel's top edge beside them.
		const Shot plain = scene("", [] { BTN_frame2(15, 0, 0, wins.win_w, wins.win_h, "", 1); });
		const float top = wins.win_h;
		EXPECT_EQ(differing(with, plain, 9, top - 17, 23, top - 3) > 50, c.boxes);
		EXPECT_EQ(differing(with, plain, wins.win_w - 23, top - 17, wins.win_w - 9, top - 3) > 50, c.boxes);
	}
	// A press in the left box: 1, and the right box is not drawn.
	wins.start_win(998);
	input(16, wins.win_h - 10, 1);
	int hit = 0;
	const Shot pressed = scene("widget_close_box_pressed", [&] { hit = BTN_zap_boxes(1); });
	EXPECT_EQ(hit, 1);
	input(16, wins.win_h - 10);
	const Shot both = scene("", [&] { hit = BTN_zap_boxes(1); });
	EXPECT_EQ(hit, 0);
	EXPECT_GT(differing(pressed, both, wins.win_w - 23, wins.win_h - 17, wins.win_w - 9, wins.win_h - 3), 50);
	EXPECT_EQ(differing(pressed, both, 9, wins.win_h - 17, 23, wins.win_h - 3), 0);
}

// ---------------------------------------------------------------------------
// Popup and release timing: real events, real frames.

class Popup : public Widgets {
protected:
	static int s_index;
	static int s_result;
	static void prefs_window()
	{
		if (wins.cur_win != 998)
			return;
		BTN_fillwin(1, 24);
		s_result +=
			BTN_textlist(350, 200, &s_index, "Macintosh-Windows-Linux", "Operating System:{Pick one", '-');
		// A button under the popup: it must not take the popup's presses.
		if (BTN_action(350, 180, 0, 0, 1, "Under", "-"))
			ADD_FAILURE() << "the button under the popup fired";
	}
	void SetUp() override
	{
		Widgets::SetUp();
		s_index = 0;
		s_result = 0;
		MACIBM_set_app_update(nullptr);
	}
	// One frame of the modal window: draw, then one turn; more frames at the
	// same time while events are still queued (the X server may slip its own
	// in ahead of the pushed ones, and a turn takes one event).
	static void frame_at(double seconds)
	{
		g_now_us = uint64_t(seconds * 1e6);
		const auto frame = [] {
			OGL_plot_back_col();
			prefs_window();
			turn();
		};
		frame();
		ASSERT_TRUE(wait_until([] { return WIN_test_pending_events() == 0; }, 60, frame))
			<< "the window system never stopped sending";
	}
};
int Popup::s_index = 0;
int Popup::s_result = 0;

TEST_F(Popup, ClickOpensQuickReleaseKeepsItAndASecondClickChooses)
{
	wins.start_win(998);
	drain();
	double t = 100;
	frame_at(t);
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 1);
	frame_at(t += 0.02); // the press
	frame_at(t += 0.02); // drawn open
	ASSERT_EQ(mbar.open_menu, k_mbar_popup_slot);
	ASSERT_NE(mbar.popup_owner, 0);
	// Quick release over the list: under 1 s and 3 units, it stays open.
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 0);
	frame_at(t += 0.1);
	frame_at(t += 0.02);
	EXPECT_EQ(mbar.open_menu, k_mbar_popup_slot);
	// Hover the third row (Linux, 24 below) and screenshot.
	WIN_test_push_mouse_move(window(), px(350), py(178));
	frame_at(t += 0.5);
	OGL_plot_back_col();
	prefs_window();
	mbar.mbar_draw_menus();
	const Shot hovered = snap("widget_popup_hover");
	EXPECT_EQ(mbar.mbar_hover_row(), 2);
	// The same frame with the mouse off the popup: no highlight.
	mnw.mouse_x += 200;
	OGL_plot_back_col();
	prefs_window();
	mbar.mbar_draw_menus();
	const Shot unhovered = snap("widget_popup_open");
	mnw.mouse_x -= 200;
	turn();
	// The second click chooses Linux in its press.
	WIN_test_push_mouse_button(window(), px(350), py(178), 0, 1);
	frame_at(t += 0.5);
	WIN_test_push_mouse_button(window(), px(350), py(178), 0, 0);
	frame_at(t += 0.1);
	frame_at(t += 0.02);
	EXPECT_EQ(s_index, 2);
	EXPECT_EQ(s_result, 1);
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(mbar.popup_owner, 0);

	// The popup's panel and its hover highlight.
	OGL_plot_back_col();
	prefs_window();
	const Shot closed = snap("widget_list_closed");
	turn();
	const float w = std::trunc(OGL_measure_string("Macintosh"));
	// Rows below the list (Windows, Linux) over the button beneath.
	EXPECT_GT(differing(unhovered, closed, 350 - w / 2, 175, 350 + w / 2, 195), 100);
	// The hovered row (Linux, 173 to 185) is highlighted, and only it.
	int changed = 0;
	for (float x = 350 - w / 2 + 2; x < 350 + w / 2; ++x) {
		const unsigned char *a = hovered.at(x, 179), *b = unhovered.at(x, 179);
		changed += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
	}
	EXPECT_GT(changed, int(w / 2));
	EXPECT_EQ(differing(hovered, unhovered, 350 - w / 2, 187, 350 + w / 2, 209), 0);
	// Closed: the current item, centred in colour 47.
	EXPECT_GT(near_colour(closed, 47, 330, 198, 370, 210), 5);
	wins.start_win(0);
}

TEST_F(Popup, HeldPressDraggedOntoARowChoosesOnRelease)
{
	wins.start_win(998);
	drain();
	double t = 200;
	frame_at(t);
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 1);
	frame_at(t += 0.02);
	frame_at(t += 0.02);
	// Dragged 12 units down onto Windows, released at once: moved 3 or more.
	WIN_test_push_mouse_move(window(), px(350), py(191));
	frame_at(t += 0.05);
	WIN_test_push_mouse_button(window(), px(350), py(191), 0, 0);
	frame_at(t += 0.05);
	frame_at(t += 0.02);
	EXPECT_EQ(s_index, 1);

	// Held a second without moving, released over the list's own row: chosen.
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 1);
	frame_at(t += 0.02);
	frame_at(t += 0.02);
	ASSERT_EQ(mbar.open_menu, k_mbar_popup_slot);
	frame_at(t += 1.1); // the clock moves on; the release comes a frame later
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 0);
	frame_at(t += 0.02);
	frame_at(t += 0.02);
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(s_index, 1);
	EXPECT_EQ(s_result, 2);

	// Open, then a press elsewhere closes it and the list shows its item.
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 1);
	frame_at(t += 0.02);
	WIN_test_push_mouse_button(window(), px(350), py(203), 0, 0);
	frame_at(t += 0.02);
	frame_at(t += 0.02);
	ASSERT_EQ(mbar.open_menu, k_mbar_popup_slot);
	WIN_test_push_mouse_button(window(), px(600), py(50), 0, 1);
	frame_at(t += 0.02);
	EXPECT_EQ(mbar.popup_owner, 0);
	EXPECT_EQ(mbar.open_menu, -1);
	WIN_test_push_mouse_button(window(), px(600), py(50), 0, 0);
	frame_at(t += 0.02);
	EXPECT_EQ(s_index, 1);
	wins.start_win(0);
}

// ---------------------------------------------------------------------------
// Help tip and cursor

TEST_F(Widgets, TipBoxAfterARestAndTheProgramsCursor)
{
	wins.start_win(0);
	const float wait_from = xtim.elapsed;
	mnw.last_input_time = wait_from - 2.0f;
	help.tip_shown = k_undef_msg;
	input(600, 300);
	OGL_plot_back_col();
	const Shot before = snap("");
	help.tip_this_frame = "Installs the simulator into the folder you chose. You can move the folder later, "
			      "as long as you keep it whole.";
	mnw.cursor = 18;
	mnw.btn_held[0] = 0;
	help.mouse_help_per_wind(0);
	const Shot with = snap("widget_tip_and_cursor");
	OGL_sbuff();
	const help_tip_box box = help_tip_layout(help.tip_shown.size());
	EXPECT_EQ(box.h, 60);
	EXPECT_GT(differing(before, with, box.left, box.bottom, box.left + 400, box.bottom + box.h), 2000);
	EXPECT_GT(near_colour(with, 56, box.left, box.bottom + box.h - 30, box.left + 394, box.bottom + box.h), 20);
	// The cursor image around the mouse, and nothing of it 20 units away.
	EXPECT_GT(differing(before, with, 585, 285, 615, 315), 100);
	EXPECT_EQ(differing(before, with, 620, 250, 660, 280), 0);
	mnw.cursor = 0;
	help.mouse_help_per_wind(0);
}

// ---------------------------------------------------------------------------
// The alert

struct AlertCase {
	const char* name;
	int mode;
	const char* t4;
	const char* dismiss; // "return", "escape", "click"
};

class Alert : public Widgets {};

TEST_F(Alert, ModesAndFourthTextsDismissedByReturnEscapeAndClicks)
{
	const AlertCase cases[] = {
		{"alert_mode1_text", 1, "Please check your connection.", "return"},
		{"alert_mode1_escape", 1, "", "escape"},
		{"alert_mode1_label", 1, "[ Download Now ]", "click"},
		{"alert_mode1_short_label", 1, "[ a ]", "return"},
		{"alert_mode1_bare_http", 1, "http://", "click"},
	};
	for (const AlertCase& c : cases) {
		SCOPED_TRACE(c.name);
		wins.start_win(998);
		mnw.mouse_x = 123;
		mnw.mouse_y = 45;
		g_frame = 0;
		g_snaps = {{1, c.name}};
		g_taken.clear();
		const std::string dismiss = c.dismiss;
		g_script = {nullptr, [dismiss] {
				    if (dismiss == "return")
					    push_key("Return");
				    else if (dismiss == "escape")
					    push_key("Escape");
				    else
					    push_click(float(int(wins.win_w * 0.5f)), 18);
			    }};
		LogCapture log;
		MACIBM_alert("The download server did not answer.", "Aviorel will try another one.",
			     "Second line of a much longer explanation that wraps onto a following line in the box.",
			     c.t4, c.mode);
		EXPECT_EQ(wins.cur_win, 998);
		EXPECT_EQ(mnw.mouse_x, 123);
		EXPECT_EQ(mnw.mouse_y, 45);
		EXPECT_GE(g_frame, 2);
		EXPECT_LT(g_frame, 20);
		EXPECT_TRUE(log.contains("| The download server did not answer."));
		EXPECT_TRUE(log.contains("| (widgets_xvfb_test.cpp:"));
		ASSERT_EQ(g_taken.size(), 1u);
		// The title, the texts and the dismiss button are drawn in 994.
		wins.start_win(994);
		const Shot& s = g_taken[0];
		EXPECT_GT(near_colour(s, 49, 150, 240, 270, 258), 5) << "title";
		EXPECT_GT(near_colour(s, 52, 60, 205, 360, 230), 20) << "first text";
		const bool fourth_is_text = std::string(c.t4) != "[ Download Now ]";
		EXPECT_EQ(near_colour(s, 52, 60, 88, 360, 110) > 3, fourth_is_text && *c.t4) << "fourth text";
		EXPECT_EQ(near_colour(s, 52, 100, 50, 320, 68), 0) << "no location in mode 1";
		wins.start_win(998);
	}
	EXPECT_TRUE(g_shown.empty());
	wins.start_win(0);
}

TEST_F(Alert, LearnMoreOpensTheLinkAndDismissesInTheSameFrame)
{
	wins.start_win(0);
	const char* path = getenv("PATH");
	const std::string saved_path = path ? path : "";
	setenv("PATH", "/nonexistent", 1); // no xdg-open: the failure is printed
	g_snaps = {{1, "alert_mode1_link"}};
	// Learn More at w / 3, the dismiss button moved to w * 2 / 3.
	g_script = {nullptr, [] { push_click(140, 18); }};
	testing::internal::CaptureStdout();
	MACIBM_alert("A newer installer is available.", "", "", "http://127.0.0.1:9/new_installer", 1);
	const std::string out = testing::internal::GetCapturedStdout();
	setenv("PATH", saved_path.c_str(), 1);
	EXPECT_NE(out.find("URL-Open 'http://127.0.0.1:9/new_installer' failed."), std::string::npos) << out;
	EXPECT_EQ(wins.cur_win, 0);
	ASSERT_EQ(g_taken.size(), 1u);
	wins.start_win(994);
	// Two buttons, neither at the centre.
	EXPECT_GT(near_colour(g_taken[0], 52, 110, 10, 170, 26), 5);
	EXPECT_GT(near_colour(g_taken[0], 52, 250, 10, 310, 26), 5);
	EXPECT_EQ(near_colour(g_taken[0], 52, 60, 88, 360, 110), 0); // the link is not text
	wins.start_win(0);
}

TEST_F(Alert, LanguagePickerSetsLangAndOnlyReturnOrAcceptLeaves)
{
	wins.start_win(0);
	mnw.lang = 0;
	g_snaps = {{1, "alert_mode0_picker"}};
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	ASSERT_GE(langs.size(), 3u);
	// Escape does nothing here; a click on the third radio (the rows stand
	// at 180 - 20 i) picks it; Accept.
	g_script = {nullptr,
		    [] { push_key("Escape"); },
		    nullptr,
		    nullptr,
		    [] { push_click(210 - 25, 180 - 20 * 2 + 3); },
		    nullptr,
		    nullptr,
		    nullptr,
		    [] { push_click(210, 18); }};
	__MACIBM_alert(0, "-", "-", "-", "-", 0, __FILE__, __LINE__);
	EXPECT_EQ(mnw.lang, langs[2]);
	EXPECT_GE(g_frame, 10);
	EXPECT_EQ(stls.win_title, "Language/");
	EXPECT_EQ(wins.cur_win, 0);
	ASSERT_EQ(g_taken.size(), 1u);
	wins.start_win(994);
	EXPECT_GT(near_colour(g_taken[0], 52, 200, 170, 300, 190), 5) << "the first language's name";
	mnw.lang = 0;
	wins.start_win(0);
}

TEST_F(Alert, AllEmptyTextsShowNothingAndReturn)
{
	wins.start_win(0);
	LogCapture log;
	MACIBM_alert("", "", "", "", 1);
	EXPECT_EQ(g_frame, 0);
	EXPECT_TRUE(log.contains("+-----"));
}

// ---------------------------------------------------------------------------
// Fatal alerts: each ends the process; the script dismisses the drawn ones.

class AlertDeathTest : public Widgets {
protected:
	static void fatal_after(int mode, const std::string& snap_name, std::function<void()> step)
	{
		wins.start_win(0);
		g_snaps = {{1, snap_name}};
		g_script = {nullptr, step};
		MACIBM_alert("The copy could not be finished.", "The disk is full.", "", "", mode);
		fprintf(stderr, "returned\n");
		exit(20);
	}
};

TEST_F(AlertDeathTest, Mode2EndsWithStatus0AfterReturn)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(fatal_after(2, "alert_mode2",
				[] {
					fprintf(stderr, "drawn\n");
					push_key("Return");
				}),
		    testing::ExitedWithCode(0), "drawn");
}

TEST_F(AlertDeathTest, Mode3ShowsTheLocationAndEndsWithStatus1AfterAClick)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(fatal_after(3, "alert_mode3",
				[] {
					const Shot s = snap("");
					// The location text at y 55.
					fprintf(stderr, "location pixels %d\n",
						near_colour(s, 52, 100, 50, 320, 68) > 10);
					push_click(210, 18);
				}),
		    testing::ExitedWithCode(1), "location pixels 1");
}

TEST_F(AlertDeathTest, AnAlertInsideAnAlertEndsWithStatus1)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(fatal_after(1, "", [] { MACIBM_alert("Inner", "", "", "", 1); }), testing::ExitedWithCode(1),
		    "native box: Inner\n\n\n\n");
}

TEST_F(AlertDeathTest, UnattendedRunsOnlyLogAndEndWithStatus1)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const auto unattended = [](int mode) {
		const char* argv[] = {"installer", "--qa_script", "run.txt"};
		cmdline.init_unix(3, argv);
		fatal_after(mode, "", [] { fprintf(stderr, "drawn\n"); });
	};
	EXPECT_EXIT(unattended(2), testing::ExitedWithCode(1), "^$");
	EXPECT_EXIT(unattended(3), testing::ExitedWithCode(1), "^$");
	const auto warning = [] {
		const char* argv[] = {"installer", "--fps_test", "--load_smo=flight.smo"};
		cmdline.init_unix(3, argv);
		MACIBM_alert("Slow", "", "", "", 1);
		fprintf(stderr, "returned at frame %d\n", g_frame);
		_exit(7);
	};
	EXPECT_EXIT(warning(), testing::ExitedWithCode(7), "returned at frame 0");
}

} // namespace
