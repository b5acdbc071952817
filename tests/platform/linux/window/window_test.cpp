// The window layer in a real SDL window (under Xvfb): events put into SDL's
// queue reach the window's delegate one per turn, keys translate as the table
// says, and the window, its contexts, the clipboard, the displays and the
// native box work.

#include <gtest/gtest.h>

#include <SDL_pixels.h>
#include <SDL_syswm.h>
#include <SDL_thread.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/window/WIN_sdl_internal.h"
#include "platform/window/WIN_clipboard.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_display.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_keys.h"
#include "platform/window/WIN_window.h"
#include "support/child_process.h"
#include "support/test_support.h"
#include "support/window_input.h"

using namespace test_support;

namespace {

struct Call {
	std::string what;
	int a = 0, b = 0, c = 0, d = 0;
	bool operator==(const Call& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const Call& c)
{
	return os << c.what << "(" << c.a << "," << c.b << "," << c.c << "," << c.d << ")";
}

// A window delegate that writes down every call.
struct Recorder {
	std::vector<Call> calls;
	WIN_ogl_window_delegate d{this,
				  [](void* r, int x, int y, int b) {
					  rec(r, {"down", x, y, b});
				  },
				  [](void* r, int x, int y, int b) {
					  rec(r, {"up", x, y, b});
				  },
				  [](void* r, int x, int y) {
					  rec(r, {"move", x, y});
				  },
				  [](void* r, int x, int y, int axis, int delta) {
					  rec(r, {"wheel", x, y, axis, delta});
				  },
				  [](void* r) { rec(r, {"repaint"}); },
				  [](void* r, int w, int h) {
					  rec(r, {"resized", w, h});
				  },
				  [](void* r, int ch, int vkey, int flags) {
					  rec(r, {"key_down", ch, vkey, flags});
					  return 1;
				  },
				  [](void* r, int ch, int vkey, int flags) {
					  rec(r, {"key_up", ch, vkey, flags});
					  return 1;
				  }};
	static void rec(void* r, Call c) { static_cast<Recorder*>(r)->calls.push_back(c); }
};

class Window : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		WIN_initialize(0);
		window = WIN_ogl_window_create(100, 120, 640, 480, 640, 480, WIN_style_titled, nullptr);
	}
	static void TearDownTestSuite()
	{
		WIN_ogl_window_destroy(window);
		window = nullptr;
	}
	void SetUp() override
	{
		ASSERT_NE(window, nullptr) << "no OpenGL window: is a display there?";
		WIN_ogl_window_set_delegate(window, &rec.d);
		drain();
	}
	void TearDown() override
	{
		if (window)
			WIN_ogl_window_set_delegate(window, nullptr);
	}
	// Takes whatever the window system sent for what was asked of it so far,
	// then forgets it.
	void drain()
	{
		turn_until_quiet();
		rec.calls.clear();
	}
	// Turns until the queue is empty; the calls made. Repaints are left out:
	// the X server may ask for one at any time.
	std::vector<Call> turn_all()
	{
		turn_until_quiet();
		std::vector<Call> out;
		out.swap(rec.calls);
		std::erase_if(out, [](const Call& c) { return c.what == "repaint"; });
		return out;
	}
	// Turns until the queue stays empty after a round trip to the X server:
	// whatever it sends for the requests made so far (a window's moves and
	// sizes, the pointer's crossings they cause) is then taken, however
	// slowly it comes. The window's X connection is SDL's own.
	void turn_until_quiet()
	{
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		Display* dpy = SDL_GetWindowWMInfo(window->window, &info) && info.subsystem == SDL_SYSWM_X11
				       ? info.info.x11.display
				       : nullptr;
		ASSERT_NE(dpy, nullptr) << "the window is not on X";
		ASSERT_TRUE(wait_until(
			[&] {
				XSync(dpy, False);
				return WIN_test_pending_events() == 0;
			},
			60, [] { WIN_event_loop_once(nullptr, nullptr); }))
			<< "the window system never stopped sending";
	}
	bool rect_is(const int want[4])
	{
		return wait_until([&] {
			int r[4];
			WIN_test_window_rect(window, r);
			return r[0] == want[0] && r[1] == want[1] && r[2] == want[2] && r[3] == want[3];
		});
	}
	std::string rect_text()
	{
		int r[4];
		WIN_test_window_rect(window, r);
		return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
		       std::to_string(r[3]);
	}

	static WIN_ogl_window* window;
	Recorder rec;
};
WIN_ogl_window* Window::window = nullptr;

// ---------------------------------------------------------------------------
// The pump

TEST_F(Window, ThreeEventsTakeThreeTurns)
{
	WIN_test_push_mouse_button(window, 10, 20, 0, 1);
	WIN_test_push_mouse_button(window, 11, 21, 0, 0);
	WIN_test_push_wheel(window, 12, 22, -1.0f);
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(rec.calls, (std::vector<Call>{{"down", 10, 20, 0}}));
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(rec.calls.size(), 2u);
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(rec.calls, (std::vector<Call>{{"down", 10, 20, 0}, {"up", 11, 21, 0}, {"wheel", 12, 22, 0, -1}}));
}

TEST_F(Window, AMotionBurstTakesOneTurnAtTheLastPosition)
{
	for (int i = 0; i < 50; ++i)
		WIN_test_push_mouse_move(window, i, 2 * i);
	WIN_test_push_mouse_button(window, 49, 98, 1, 1);
	WIN_event_loop_once(nullptr, nullptr);
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(rec.calls, (std::vector<Call>{{"move", 49, 98}, {"down", 49, 98, 1}}));
}

TEST_F(Window, MotionIsNotMergedAcrossOtherEvents)
{
	WIN_test_push_mouse_move(window, 1, 1);
	WIN_test_push_mouse_button(window, 1, 1, 2, 1);
	WIN_test_push_mouse_move(window, 2, 2);
	WIN_test_push_mouse_move(window, 3, 3);
	EXPECT_EQ(turn_all(), (std::vector<Call>{{"move", 1, 1}, {"down", 1, 1, 2}, {"move", 3, 3}}));
}

TEST_F(Window, AKeyDownAndItsTextMakeOneTurnAndOneCallback)
{
	const int a = WIN_test_scancode("A");
	WIN_test_push_key(window, a, 'a', WIN_test_shift, 1, 0);
	WIN_test_push_text(window, "A");
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(rec.calls, (std::vector<Call>{{"key_down", 'A', 65, 9}}));
	EXPECT_EQ(WIN_has_shiftkey(), 1);
	EXPECT_EQ(WIN_test_pending_events(), 0);
}

TEST_F(Window, AKeyUpWithControlHeldArrives)
{
	const int c = WIN_test_scancode("C");
	WIN_test_push_key(window, c, 'c', WIN_test_ctrl, 1, 0);
	WIN_test_push_key(window, c, 'c', WIN_test_ctrl, 0, 0);
	EXPECT_EQ(turn_all(), (std::vector<Call>{{"key_down", 'c', 67, 12}, {"key_up", 'c', 67, 20}}));
	EXPECT_EQ(WIN_has_shiftkey(), 0);
}

TEST_F(Window, WheelResizeAndEventsOfNoWindow)
{
	WIN_test_push_wheel(window, 5, 6, 2.5f); // halves away from zero
	WIN_test_push_wheel(window, 5, 6, 0.0f); // a horizontal scroll
	WIN_test_push_resize(window, 800, 600);
	WIN_test_push_mouse_button(nullptr, 1, 1, 0, 1); // no window: dropped
	EXPECT_EQ(turn_all(), (std::vector<Call>{{"wheel", 5, 6, 0, 3}, {"wheel", 5, 6, 0, 0}, {"resized", 800, 600}}));
}

TEST_F(Window, WithoutADelegateEventsAreDropped)
{
	WIN_ogl_window_set_delegate(window, nullptr);
	WIN_test_push_mouse_button(window, 1, 1, 0, 1);
	WIN_test_push_key(window, WIN_test_scancode("Return"), '\r', 0, 1, 0);
	EXPECT_TRUE(turn_all().empty());
}

int g_closes = 0;

TEST_F(Window, TheCloseButtonIsARequestToTheHandler)
{
	WIN_set_close_handler([](void* ref) { ++*static_cast<int*>(ref); }, &g_closes);
	WIN_test_push_close(window);
	turn_all();
	WIN_set_close_handler(nullptr, nullptr);
	EXPECT_EQ(g_closes, 1);
	EXPECT_EQ(WIN_is_app_done(), 0);
}

// A modal loop inside a callback turns the pump again.
Recorder* g_outer = nullptr;
TEST_F(Window, ThePumpIsReentrant)
{
	g_outer = &rec;
	WIN_ogl_window_delegate inner = rec.d;
	inner.mouse_down = [](void* r, int x, int y, int b) {
		Recorder::rec(r, {"down", x, y, b});
		WIN_event_loop_once(nullptr, nullptr); // the modal pass
	};
	WIN_ogl_window_set_delegate(window, &inner);
	WIN_test_push_mouse_button(window, 1, 2, 0, 1);
	WIN_test_push_mouse_button(window, 1, 2, 0, 0);
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(rec.calls, (std::vector<Call>{{"down", 1, 2, 0}, {"up", 1, 2, 0}}));
}

// ---------------------------------------------------------------------------
// Keys

struct KeyStep {
	const char* key; // scancode name, or "#n" for scancode n
	int keycode;	 // -1: the layout's own
	int mods;
	int down;
	int repeat;
	const char* text; // typed behind a key-down, or alone when key is null
};
struct KeyCase {
	const char* name;
	std::vector<KeyStep> steps;
	std::vector<Call> expected;
};

void push_steps(WIN_ogl_window* window, const std::vector<KeyStep>& steps)
{
	for (const KeyStep& s : steps) {
		if (s.key) {
			const int sc = s.key[0] == '#' ? atoi(s.key + 1) : WIN_test_scancode(s.key);
			WIN_test_push_key(window, sc, s.keycode >= 0 ? s.keycode : WIN_test_keycode(sc), s.mods, s.down,
					  s.repeat);
		}
		if (s.text)
			WIN_test_push_text(window, s.text);
	}
}

void PrintTo(const KeyCase& c, std::ostream* os)
{
	*os << c.name;
}

class Keys : public Window, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, TranslateAsTheTableSays)
{
	push_steps(window, GetParam().steps);
	EXPECT_EQ(turn_all(), GetParam().expected);
}

const int S = WIN_test_shift, C = WIN_test_ctrl;
std::vector<Call> down(int ch, int vkey, int flags = 8)
{
	return {{"key_down", ch, vkey, flags}};
}

INSTANTIATE_TEST_SUITE_P(
	Table, Keys,
	testing::Values(
		KeyCase{"shift_a_and_release",
			{{"A", 'a', S, 1, 0, "A"},
			 {"A", 'a', S, 0, 0, nullptr},
			 {"A", 'a', 0, 1, 0, "a"},
			 {"A", 'a', 0, 0, 0, nullptr}},
			{{"key_down", 'A', 65, 9},
			 {"key_up", 'A', 65, 17},
			 {"key_down", 'a', 65, 8},
			 {"key_up", 'a', 65, 16}}},
		KeyCase{"release_after_shift_recalls",
			{{"A", 'a', S, 1, 0, "A"}, {"A", 'a', 0, 0, 0, nullptr}},
			{{"key_down", 'A', 65, 9}, {"key_up", 'A', 65, 16}}},
		KeyCase{"left", {{"Left", -1, 0, 1, 0, nullptr}}, down(28, 37)},
		KeyCase{"arrows",
			{{"Up", -1, 0, 1, 0, nullptr}, {"Right", -1, 0, 1, 0, nullptr}, {"Down", -1, 0, 1, 0, nullptr}},
			{{"key_down", 30, 38, 8}, {"key_down", 29, 39, 8}, {"key_down", 31, 40, 8}}},
		KeyCase{"keypad_5", {{"Keypad 5", -1, 0, 1, 0, "5"}}, down('5', 101)},
		KeyCase{"keypad_5_without_num_lock", {{"Keypad 5", -1, 0, 1, 0, nullptr}}, down('5', 101)},
		KeyCase{"keypad_enter", {{"Keypad Enter", -1, 0, 1, 0, nullptr}}, down(3, 188)},
		KeyCase{"keypad_point", {{"Keypad .", -1, 0, 1, 0, nullptr}}, down('.', 110)},
		KeyCase{"digits_by_position", {{"1", '&', 0, 1, 0, "&"}}, down('&', 49)},
		KeyCase{"digits_by_position_shifted", {{"1", '&', S, 1, 0, "1"}}, down('1', 49, 9)},
		KeyCase{"letters_by_character", {{"Q", 'a', 0, 1, 0, "a"}}, down('a', 65)},
		KeyCase{"return", {{"Return", -1, 0, 1, 0, nullptr}}, down(13, 13)},
		KeyCase{"tab", {{"Tab", -1, 0, 1, 0, nullptr}}, down(9, 9)},
		KeyCase{"backspace", {{"Backspace", -1, 0, 1, 0, nullptr}}, down(8, 8)},
		KeyCase{"escape", {{"Escape", -1, 0, 1, 0, nullptr}}, down(27, 27)},
		KeyCase{"forward_delete", {{"Delete", -1, 0, 1, 0, nullptr}}, down(127, 46)},
		KeyCase{"home", {{"Home", -1, 0, 1, 0, nullptr}}, down(1, 36)},
		KeyCase{"end", {{"End", -1, 0, 1, 0, nullptr}}, down(4, 35)},
		KeyCase{"page_up", {{"PageUp", -1, 0, 1, 0, nullptr}}, down(11, 33)},
		KeyCase{"page_down", {{"PageDown", -1, 0, 1, 0, nullptr}}, down(12, 34)},
		KeyCase{"space", {{"Space", -1, 0, 1, 0, " "}}, down(' ', 32)},
		KeyCase{"insert_is_help", {{"Insert", -1, 0, 1, 0, nullptr}}, down(0, 47)},
		KeyCase{"f1", {{"F1", -1, 0, 1, 0, nullptr}}, down(0, 112)},
		KeyCase{"punctuation",
			{{"=", '=', 0, 1, 0, "="}, {"/", '/', 0, 1, 0, "/"}},
			{{"key_down", '=', 176, 8}, {"key_down", '/', 184, 8}}},
		KeyCase{"ctrl_c", {{"C", 'c', C, 1, 0, nullptr}}, down('c', 67, 12)},
		KeyCase{"alt_and_gui",
			{{"X", 'x', WIN_test_alt, 1, 0, nullptr}, {"X", 'x', WIN_test_gui, 1, 0, nullptr}},
			{{"key_down", 'x', 88, 10}, {"key_down", 'x', 88, 12}}},
		KeyCase{"repeat",
			{{"B", 'b', 0, 1, 0, "b"},
			 {"B", 'b', 0, 1, 1, "b"},
			 {"B", 'b', 0, 1, 1, "b"},
			 {"B", 'b', 0, 0, 0, nullptr}},
			{{"key_down", 'b', 66, 8},
			 {"key_down", 'b', 66, 0},
			 {"key_down", 'b', 66, 0},
			 {"key_up", 'b', 66, 16}}},
		KeyCase{"lone_modifier",
			{{"Left Shift", -1, S, 1, 0, nullptr},
			 {"Left Shift", -1, 0, 0, 0, nullptr},
			 {"Left Ctrl", -1, C, 1, 0, nullptr},
			 {"CapsLock", -1, 0, 1, 0, nullptr}},
			{}},
		KeyCase{"text_without_a_key", {{nullptr, 0, 0, 0, 0, "\xC3\xA9"}}, down(0xE9, 0)},
		KeyCase{"text_of_an_input_method",
			{{nullptr, 0, 0, 0, 0, "\xE6\x97\xA5\xE6\x9C\xAC"}},
			{{"key_down", 0x65E5, 0, 8}, {"key_down", 0x672C, 0, 8}}}),
	[](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Every keypad digit, without Num Lock (no text): its own code, its digit.
std::vector<KeyCase> keypad_digits()
{
	static const char* const keys[] = {"Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4",
					   "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9"};
	static const char* const names[] = {"keypad_digit_0", "keypad_digit_1", "keypad_digit_2", "keypad_digit_3",
					    "keypad_digit_4", "keypad_digit_5", "keypad_digit_6", "keypad_digit_7",
					    "keypad_digit_8", "keypad_digit_9"};
	std::vector<KeyCase> cases;
	for (int d = 0; d < 10; ++d)
		cases.push_back({names[d], {{keys[d], -1, 0, 1, 0, nullptr}}, down('0' + d, 96 + d)});
	return cases;
}

INSTANTIATE_TEST_SUITE_P(KeypadDigits, Keys, testing::ValuesIn(keypad_digits()),
			 [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(Window, UnknownKeysGetSpareCodesUntilTheyRunOut)
{
	WIN_sdl_forget_keys();
	// 79 spare codes: 1-7, 10, 11, 14-26, 28-31, 58-64, 91-95, 108, 136-175.
	std::vector<int> spare;
	for (int v : {1, 2, 3, 4, 5, 6, 7, 10, 11})
		spare.push_back(v);
	for (int v = 14; v <= 26; ++v)
		spare.push_back(v);
	for (int v = 28; v <= 31; ++v)
		spare.push_back(v);
	for (int v = 58; v <= 64; ++v)
		spare.push_back(v);
	for (int v = 91; v <= 95; ++v)
		spare.push_back(v);
	spare.push_back(108);
	for (int v = 136; v <= 175; ++v)
		spare.push_back(v);
	ASSERT_EQ(spare.size(), 79u);

	// Scancodes no table knows, with no character.
	auto press = [&](int sc) {
		WIN_test_push_key(window, sc, 0, 0, 1, 0);
		const std::vector<Call> calls = turn_all();
		return calls.size() == 1 ? calls[0].b : -1;
	};
	EXPECT_EQ(press(300), 1);
	EXPECT_EQ(press(301), 2);
	EXPECT_EQ(press(300), 1);
	for (int i = 2; i < 79; ++i)
		ASSERT_EQ(press(300 + i), spare[size_t(i)]) << i;
	EXPECT_EQ(press(379), 0); // the 80th: none left, still reported
	EXPECT_EQ(press(301), 2);
	WIN_sdl_forget_keys();
}

// ---------------------------------------------------------------------------
// Windows and contexts

TEST_F(Window, TheContentSitsWhereAskedAndSizingKeepsTheTop)
{
	const int start[4] = {100, 120, 740, 600};
	EXPECT_TRUE(rect_is(start)) << rect_text();
	WIN_ogl_window_set_size(window, 800, 700);
	const int grown[4] = {100, 120, 900, 820};
	EXPECT_TRUE(rect_is(grown)) << rect_text();
	WIN_ogl_window_set_size(window, 700, 500);
	const int shrunk[4] = {100, 120, 800, 620};
	EXPECT_TRUE(rect_is(shrunk)) << rect_text();
	const int high[4] = {30, -20, 670, 460}; // a top above the screen is accepted
	WIN_ogl_window_set_position(window, high);
	EXPECT_TRUE(rect_is(high)) << rect_text();
	WIN_ogl_window_set_position(window, start);
	EXPECT_TRUE(rect_is(start)) << rect_text();
}

TEST_F(Window, FullScreenAndBackRestoresTheRectangle)
{
	const int windowed[4] = {100, 120, 740, 600};
	WIN_ogl_window_set_position(window, windowed);
	ASSERT_TRUE(rect_is(windowed)) << rect_text();

	int w = 0, h = 0;
	ASSERT_TRUE(WIN_display_bounds(0, nullptr, nullptr, &w, &h));
	WIN_display_mode now;
	ASSERT_TRUE(WIN_display_current_mode(0, &now));
	// The full-screen road: borderless, the display's mode, covering it.
	WIN_ogl_window_set_style(window, WIN_style_borderless);
	EXPECT_EQ(WIN_display_set_mode(0, now), 0);
	const int full[4] = {0, 0, w, h};
	WIN_ogl_window_set_position(window, full);
	EXPECT_TRUE(rect_is(full)) << rect_text();
	// And back.
	EXPECT_EQ(WIN_display_set_mode(0, now), 0);
	WIN_ogl_window_set_style(window, WIN_style_titled);
	WIN_ogl_window_set_position(window, windowed);
	EXPECT_TRUE(rect_is(windowed)) << rect_text();
	drain();
}

TEST_F(Window, ContextsSharedWithTheWindowAttachOnAnotherThread)
{
	WIN_ogl_window_set_vsync(window, 1);
	WIN_ogl_context loader = WIN_ogl_context_create_with_window(window);
	ASSERT_NE(loader, nullptr);
	int attached = -1;
	std::thread([&] {
		attached = WIN_ogl_context_attach_to_thread(loader);
		WIN_ogl_window_set_current(nullptr);
		SDL_TLSCleanup(); // SDL's per-thread state of a thread it did not start
	}).join();
	EXPECT_EQ(attached, 1);
	WIN_ogl_context_destroy(loader);

	WIN_ogl_window* second = WIN_ogl_window_create(800, 120, 200, 100, 200, 100, WIN_style_resizable, window);
	ASSERT_NE(second, nullptr);
	WIN_ogl_window_swap(second);
	WIN_ogl_window_destroy(second);
	WIN_ogl_window_set_current(window);
	WIN_ogl_window_swap(window);
	drain();
}

// ---------------------------------------------------------------------------
// Clipboard, cursor, displays, native box

void take_text(const char* text, void* ref)
{
	*static_cast<std::string*>(ref) += std::string("[") + text + "]";
}

TEST_F(Window, ClipboardRoundTrip)
{
	const std::string text = "Gr\xC3\xBC\xC3\x9F"
				 "e \xE2\x9C\x93 /path with blanks/";
	WIN_clipboard_put_text(text.c_str());
	std::string got;
	WIN_clipboard_get_text(take_text, &got);
	EXPECT_EQ(got, "[" + text + "]");

	WIN_clipboard_put_text("");
	got.clear();
	WIN_clipboard_get_text(take_text, &got);
	EXPECT_EQ(got, "");

	WIN_hide_cursor();
	WIN_show_cursor();
	WIN_set_cursor_to_arrow();
	EXPECT_GT(WIN_get_double_click_time(), 0.0f);
}

TEST_F(Window, XvfbReportsItsScreen)
{
	ASSERT_GE(WIN_display_count(), 1);
	int x = -1, y = -1, w = 0, h = 0;
	ASSERT_TRUE(WIN_display_bounds(0, &x, &y, &w, &h));
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(w, 1280);
	EXPECT_EQ(h, 1024);
	WIN_display_mode m;
	ASSERT_TRUE(WIN_display_current_mode(0, &m));
	EXPECT_EQ(m.w, 1280);
	EXPECT_EQ(m.h, 1024);
	EXPECT_EQ(m.depth, 32);
	std::vector<WIN_display_mode> modes;
	ASSERT_TRUE(WIN_display_modes(0, modes));
	EXPECT_GE(WIN_display_pick_mode(modes, 1280, 1024, 32, m.hz), 0);
}

TEST(DisplayDepth, BytesPerPixelTimesEightForPackedFormatsAndThirtyForTenBits)
{
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_RGB888), 32);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_ARGB8888), 32);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_RGB565), 16);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_RGB555), 16);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_INDEX8), 8);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_ARGB2101010), 30);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_YV12), 0);
	EXPECT_EQ(WIN_display_format_depth(SDL_PIXELFORMAT_UNKNOWN), 0);
}

// Other tests share the X server, so a window listed by XQueryTree can be gone
// before it is asked about. Xlib's default handler exits the process on that
// BadWindow; this one lets the scan skip the window and passes anything else on.
XErrorHandler g_previous_x_error_handler = nullptr;

int skip_vanished_windows(Display* dpy, XErrorEvent* e)
{
	const bool vanished = e->error_code == BadWindow &&
			      (e->request_code == X_GetProperty || e->request_code == X_GetWindowAttributes ||
			       e->request_code == X_QueryTree);
	if (vanished || !g_previous_x_error_handler)
		return 0;
	return g_previous_x_error_handler(dpy, e);
}

// Installed for the life of the test; SDL saves and restores whatever handler
// is current around its own temporary ones.
struct VanishedWindowsSkipped {
	VanishedWindowsSkipped() { g_previous_x_error_handler = XSetErrorHandler(skip_vanished_windows); }
	~VanishedWindowsSkipped() { XSetErrorHandler(g_previous_x_error_handler); }
};

// The X window of a dialog shown on the screen, asked through `dpy`; 0 when
// none shows.
unsigned long shown_dialog(Display* dpy)
{
	const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
	const Atom dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
	auto is_dialog = [&](::Window w) {
		Atom actual = 0;
		int format = 0;
		unsigned long n = 0, after = 0;
		unsigned char* data = nullptr;
		XWindowAttributes a;
		const bool yes = XGetWindowProperty(dpy, w, type, 0, 1, False, XA_ATOM, &actual, &format, &n, &after,
						    &data) == Success &&
				 data && n == 1 && reinterpret_cast<Atom*>(data)[0] == dialog &&
				 XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
		if (data)
			XFree(data);
		return yes;
	};
	unsigned long found = 0;
	::Window root, parent, *children = nullptr;
	unsigned n = 0;
	if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
		for (unsigned i = 0; i < n && !found; ++i)
			if (is_dialog(children[i]))
				found = children[i];
		if (children)
			XFree(children);
	}
	return found;
}

// The window manager shows the program's name on the window (a window
// without a title is "Unnamed Window" there).
TEST_F(Window, TheWindowIsNamedAfterTheProgram)
{
	VanishedWindowsSkipped skipped;
	Display* dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	std::vector<std::string> names;
	::Window root, parent, *children = nullptr;
	unsigned n = 0;
	if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
		for (unsigned i = 0; i < n; ++i) {
			XTextProperty name{};
			if (XGetWMName(dpy, children[i], &name) && name.value) {
				names.emplace_back(reinterpret_cast<const char*>(name.value), name.nitems);
				XFree(name.value);
			}
		}
		if (children)
			XFree(children);
	}
	XCloseDisplay(dpy);
	EXPECT_EQ(names, std::vector<std::string>{"Aviorel Installer"});
}

// SDL shows the box from a forked child. The sanitizer's allocator is not
// held still across a fork: had a thread of the test been allocating at that
// moment, the child would inherit the allocator's lock held and wait on it
// for ever, no box ever showing. So the box is watched and answered by
// another process, and the test runs no thread of its own meanwhile.
TEST_F(Window, TheNativeBoxShowsOverTheWindowUntilDismissed)
{
	TempDir dir;
	const std::string said = dir / "answer.txt";
	const pid_t answer = spawn_child({"/bin/bash", source_dir() + "/tests/support/answer_native_box.sh",
					  program_invocation_short_name, "60"},
					 said);
	ASSERT_GT(answer, 0);
	WIN_standard_alert("A box for the test.\nSecond line");
	EXPECT_TRUE(wait_until([&] { return !child_running(answer); }, 30));
	stop_child(answer);
	const std::string out = read_file(said);
	EXPECT_EQ(out.rfind("dialog ", 0), 0u) << out; // a dialog named after the program
	EXPECT_NE(out.find("\npressed\n"), std::string::npos) << out;
	EXPECT_TRUE(out.ends_with("\ngone\n")) << out;
	// No dialog is left on the screen.
	VanishedWindowsSkipped skipped;
	Display* dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	EXPECT_EQ(shown_dialog(dpy), 0u);
	XCloseDisplay(dpy);
	drain();
}

} // namespace
