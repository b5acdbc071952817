// Text fields in a real window (Mesa under Xvfb): real SDL key and text
// events pushed through the window layer's test seam, the real clipboard,
// and screenshots of a focused and an unfocused field. The page's frame draws
// two fields on a light panel, as General Preferences draws its field on its
// inset panel.
//
// Sections: fixture; typing; clipboard; screenshots.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_paths.h"
#include "core/thread/UTL_thread.h"
#include "core/ui/butn_text.h"
#include "core/ui/edit/OGLE.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/ui/keys.h"
#include "core/ui/mbar.h"
#include "platform/window/WIN_clipboard.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_window.h"
#include "support/gl_window.h"
#include "support/headless_backend.h"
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

// The page: two fields, A above B, 455 units wide.
const float kX = 150, kAy = 400, kBy = 360, kWidth = 455;
std::string g_a, g_b;
int g_a_changed = 0, g_b_changed = 0;
int g_return_seen = 0, g_escape_seen = 0;

void page()
{
	OGL_plot_back_col();
	OGL_fillrect(44, 1, 20, 20, wins.win_w - 40, wins.win_h - 40);
	g_a_changed |= BTN_enterstring(kX, kAy, &g_a, 255, "Proxy host:|(optional){The proxy's host.", kWidth, 0);
	g_b_changed |= BTN_enterstring(kX, kBy, &g_b, 256, "Install in:", kWidth, 0);
	g_return_seen |= return_hit;
	g_escape_seen |= escape_hit;
}

// A screenshot taken of the next frame, before it is shown.
std::string g_shot_name;
std::vector<unsigned char> g_shot;
void shooting_swap(WIN_ogl_window* window)
{
	if (!g_shot_name.empty()) {
		glExt.glFinish();
		g_shot = gl_read_pixels(0, 0, wins.pix_w, wins.pix_h);
		write_png_screenshot(g_shot_name, wins.pix_w, wins.pix_h, g_shot);
		g_shot_name.clear();
	}
	WIN_sdl_backend().swap(window);
}

std::vector<std::string> g_alerts;
void show(const std::string& text)
{
	g_alerts.push_back(text);
}

// The interface image and the colours start-up takes from it, and the key
// bindings.
void load_into_window()
{
	tman.load_texture(0, 989, 0x200482, 2, "RESOURCE:interface.png");
	colr.col_assign(43, 21 / 255.f, 38 / 255.f, 60 / 255.f);
	colr.col_assign(44, 185 / 255.f, 197 / 255.f, 212 / 255.f);
	colr.col_assign(52, 23 / 255.f, 32 / 255.f, 44 / 255.f);
	colr.col_assign(54, 51 / 255.f, 66 / 255.f, 87 / 255.f);
	keys.keys_io(0);
	MACIBM_set_app_update(page);
}

const WIN_backend g_backend = headless_backend({.swap = shooting_swap, .clock_us = fake_clock, .message_box = show});
[[maybe_unused]] const bool g_window_asked = add_shell_window({.backend = &g_backend, .loaded = load_into_window});

class RealField : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(shell_window_open()) << "no GL window: is a display there?";
		ASSERT_EQ(tman.tex_loaded(989), 1) << "no interface image";
		settle();
		// Each test starts with no focus and two fields never focused.
		wins.start_win(0);
		focused_field_id = 0;
		turn();
		g_a_changed = g_b_changed = g_return_seen = g_escape_seen = 0;
	}
	void TearDown() override { EXPECT_TRUE(g_alerts.empty()) << "an alert: " << g_alerts.front(); }

	static WIN_ogl_window* window() { return cons.con_window[0]; }

	// One turn; the clock moves on by a frame.
	static void turn()
	{
		g_now_us += 16667;
		MACIBM_event_proc_once();
	}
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
	// A key pressed and let go, with the text it types (may be null).
	static void key(const char* name, int mods = 0, const char* text = nullptr)
	{
		drain();
		const int scancode = WIN_test_scancode(name);
		ASSERT_NE(scancode, 0) << name;
		const int keycode = WIN_test_keycode(scancode);
		WIN_test_push_key(window(), scancode, keycode, mods, 1, 0);
		if (text)
			WIN_test_push_text(window(), text);
		drain();
		WIN_test_push_key(window(), scancode, keycode, mods, 0, 0);
		drain();
	}
	// Typed ASCII text: each character's key with its text.
	static void type(const std::string& text)
	{
		for (char c : text) {
			const char typed[2] = {c, 0};
			std::string name(1, c);
			int mods = 0;
			if (c >= 'A' && c <= 'Z')
				mods = WIN_test_shift;
			else if (c >= 'a' && c <= 'z')
				name[0] = char(c - 'a' + 'A');
			else if (c == ' ')
				name = "Space";
			key(name.c_str(), mods, typed);
		}
	}
	// Text that comes with no key (an input method, a dead key).
	static void text(const char* t)
	{
		drain();
		WIN_test_push_text(window(), t);
		drain();
	}

	static std::pair<int, int> selection()
	{
		int s = -1, e = -1;
		OGLE_GetSelection(ogle, &s, &e);
		return {s, e};
	}
	static long id_of(float y) { return long(kX) * 8192 + long(y); }
};

// ---------------------------------------------------------------------------
// Typing

TEST_F(RealField, RealKeyAndTextEventsEditTheFocusedField)
{
	g_a = "old.example.com";
	g_b = "/home/user";
	key("Tab");
	EXPECT_EQ(focus_id, id_of(kAy));
	EXPECT_EQ(selection(), std::make_pair(0, int(g_a.size())));

	type("cache.Local"); // over the whole text
	text("\xC3\xA9");    // é, from an input method
	EXPECT_EQ(g_a, "cache.Local\xC3\xA9");
	key("Backspace");
	key("Home");
	type("my-");
	key("End");
	for (int i = 0; i < 6; ++i)
		key("Left", WIN_test_shift);
	key("Delete");
	EXPECT_EQ(g_a, "my-cache");
	EXPECT_EQ(g_a_changed, 1);

	// Return and Escape go past the field to the page.
	key("Return");
	key("Escape");
	EXPECT_EQ(g_return_seen, 1);
	EXPECT_EQ(g_escape_seen, 1);
	EXPECT_EQ(g_a, "my-cache");

	key("Tab");
	EXPECT_EQ(focus_id, id_of(kBy));
	type("/opt/Aviorel 10");
	EXPECT_EQ(g_b, "/opt/Aviorel 10");
	key("Tab", WIN_test_shift);
	EXPECT_EQ(focus_id, id_of(kAy));
	EXPECT_EQ(g_a, "my-cache");
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(RealField, TheRealClipboardRoundTripsAndAMultiLinePasteArrivesAsOneLine)
{
	g_a = "proxy.example.com:8080";
	g_b = "/home/user";
	key("Tab"); // A, all selected
	key("C", WIN_test_ctrl);
	std::string got;
	ASSERT_EQ(BTN_text_from_clipboard(got), 1);
	EXPECT_EQ(got, "proxy.example.com:8080");

	key("Tab"); // B, all selected
	key("V", WIN_test_ctrl);
	EXPECT_EQ(g_b, "proxy.example.com:8080");
	EXPECT_EQ(selection(), std::make_pair(0, int(g_b.size()))) << "pasted over a selection: selected";

	WIN_clipboard_put_text("/first/line\n/second/line\r\n");
	key("Tab"); // A again, all selected
	key("V", WIN_test_ctrl);
	EXPECT_EQ(g_a, "/first/line/second/line");

	key("End");
	for (int i = 0; i < 4; ++i)
		key("Left", WIN_test_shift); // "line"
	key("X", WIN_test_ctrl);
	EXPECT_EQ(g_a, "/first/line/second/");
	ASSERT_EQ(BTN_text_from_clipboard(got), 1);
	EXPECT_EQ(got, "line");
}

// ---------------------------------------------------------------------------
// Screenshots

// The window's pixel at interface point (x, y) of sub-window 0.
const unsigned char* pixel(const std::vector<unsigned char>& shot, float x, float y)
{
	const float s = wins.ui_scale > 0 ? wins.ui_scale : 1;
	const int px = int(x * s), py = int(y * s);
	return &shot[(size_t(py) * size_t(wins.pix_w) + size_t(px)) * 4];
}
bool orange(const unsigned char* p)
{
	return p[0] > 200 && p[1] > 90 && p[1] < 160 && p[2] < 60;
}
// How many orange pixels the band of field A holds.
int orange_in_a(const std::vector<unsigned char>& shot)
{
	int n = 0;
	for (float y = kAy - 2; y < kAy + 8; y += 1)
		for (float x = kX; x < kX + kWidth; x += 1)
			n += orange(pixel(shot, x, y));
	return n;
}

TEST_F(RealField, AFocusedFieldWithASelectionAndACaretAndAnUnfocusedOne)
{
	g_a = "proxy.example.com:8080";
	g_b = "/home/user/Aviorel Installs/a folder whose name runs well past the right edge of its field";
	key("Tab");
	key("End");
	for (int i = 0; i < 5; ++i)
		key("Left", WIN_test_shift); // ":8080"
	g_shot_name = "text_field_focused_selection";
	turn();
	ASSERT_FALSE(g_shot.empty());
	EXPECT_GT(orange_in_a(g_shot), 50) << "the selection is drawn";

	// The unfocused field's long text is clipped at the field's edge: the
	// panel shows beyond its bar.
	const unsigned char* panel = pixel(g_shot, 700, kBy + 3);
	for (float x = kX + kWidth + 8; x < 760; x += 1)
		for (float y = kBy - 2; y < kBy + 8; y += 1) {
			const unsigned char* p = pixel(g_shot, x, y);
			ASSERT_TRUE(p[0] == panel[0] && p[1] == panel[1] && p[2] == panel[2]) << x << "," << y;
		}

	key("Right"); // the caret at the end
	g_shot_name = "text_field_focused_caret";
	turn();
	EXPECT_EQ(orange_in_a(g_shot), 0);
	EXPECT_EQ(selection(), std::make_pair(int(g_a.size()), int(g_a.size())));
}

} // namespace
