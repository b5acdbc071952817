// The keyboard focus, the text field and the character field over the
// recording GL table (the fields draw, nothing is shown), with the real fonts
// measuring and a clipboard double in place of the window layer's. Frames
// are turned by hand: keys go through the key handler between frames, and a
// frame rebuilds the focus ring and draws the fields, as the end-of-frame hook
// and the page do.
//
// Sections: clipboard double; fixture; focus; typing and the cut at max
// bytes; clipboard; the key queue; the character field.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/OGL/OGL_extensions.h"
#include "core/OGL/recording_fixture.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/tman.h"
#include "core/ui/butn_text.h"
#include "core/ui/edit/OGLE.h"
#include "core/ui/help.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/keys.h"
#include "platform/window/WIN_clipboard.h"

// ---------------------------------------------------------------------------
// Clipboard double: these stand in for the window layer's clipboard file
// (every function of it, so the linker takes none of the real ones).

namespace {
std::string g_clipboard;
int g_clipboard_puts = 0;
} // namespace

void WIN_clipboard_get_text(void (*callback)(const char* text, void* ref), void* ref)
{
	if (!g_clipboard.empty())
		callback(g_clipboard.c_str(), ref);
}
void WIN_clipboard_put_text(const char* text)
{
	g_clipboard = text ? text : "";
	++g_clipboard_puts;
}
void WIN_set_cursor_to_arrow() {}
void WIN_show_cursor() {}
void WIN_hide_cursor() {}

namespace {

// ---------------------------------------------------------------------------
// Fixture

// Two text fields, A above B, 200 units wide.
const float kAx = 100, kAy = 200, kBx = 100, kBy = 150, kWidth = 200;
const long kIdA = long(kAx) * 8192 + long(kAy);
const long kIdB = long(kBx) * 8192 + long(kBy);

// The window layer's virtual key of a typed character.
int vkey_of(char c)
{
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 'A';
	if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
		return c;
	switch (c) {
	case '.':
		return 185;
	case '-':
		return 177;
	case '/':
		return 184;
	default:
		return 0;
	}
}

class Fields : public test_support::RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		MACIBM_install_handlers();
		scratch_array = scratch_array_storage;
		glExt.max_tex_size = 8192;
		g_vbo.init(131072, 32768);
		// The fields' bar and arrows come from the interface image's slot:
		// a blank image of its size there.
		ASSERT_EQ(tman.load_texture_mem_idx(989, 0x401, nullptr, 512, 512, 1, "interface"), 989);
		wins.win_w = 700;
		wins.win_h = 380;
		wins.ui_scale = 1;
		mnw = mnw_class{};
		return_hit = escape_hit = delete_hit = 0;
		BTN_unfocus_any();
		BTN_begin_focus_ring();
		focused_field_id = 0;
		g_clipboard.clear();
		g_clipboard_puts = 0;
	}
	void TearDown() override
	{
		tman.unload_texture(989);
		TEX_reset_bind();
		RecordingGL::TearDown();
	}

	// One frame: the ring rebuilt, both fields drawn, the press consumed.
	void frame()
	{
		BTN_begin_focus_ring();
		a_changed = BTN_enterstring(kAx, kAy, &a, 255, "Host:|port{The proxy host.", kWidth, 0);
		b_changed = BTN_enterstring(kBx, kBy, &b, b_max, "Folder:", kWidth, 0);
		mnw.btn_down[0] = 0;
	}
	// A press and release of the left button at (x, y), in two frames; the
	// frame clock drops the focus in the frame of the press.
	void click(float x, float y)
	{
		mnw.mouse_x = x;
		mnw.mouse_y = y;
		mnw.btn_down[0] = 1;
		mnw.btn_held[0] = 1;
		BTN_unfocus_any();
		frame();
		mnw.btn_held[0] = 0;
		frame();
	}
	// A key-down and its key-up; the key-down's result.
	static int key(int ch, int vkey, int mods = 0)
	{
		const int taken = keys.handle_key(ch, vkey, mods | 8);
		keys.handle_key(ch, vkey, mods | 16);
		return taken;
	}
	static int tab(int mods = 0) { return key(9, 9, mods); }
	// Typed text, one key per character, without a frame.
	static void type(const std::string& text)
	{
		for (char c : text)
			key(static_cast<unsigned char>(c), vkey_of(c));
	}
	static int ctrl(char letter) { return key(letter, letter - 'a' + 'A', 4); }

	static std::pair<int, int> selection()
	{
		int s = -1, e = -1;
		OGLE_GetSelection(ogle, &s, &e);
		return {s, e};
	}

	std::string a = "proxy.example.com", b = "/home/user/Aviorel";
	int b_max = 255;
	int a_changed = 0, b_changed = 0;
};

using Sel = std::pair<int, int>;

// ---------------------------------------------------------------------------
// Focus

TEST_F(Fields, TabFocusesInDrawingOrderShiftTabGoesBackAndBothWrap)
{
	frame();
	EXPECT_EQ(focus_id, 0);
	EXPECT_EQ(tab(), 1);
	frame();
	EXPECT_EQ(focus_id, kIdA);
	EXPECT_EQ(selection(), Sel(0, int(a.size()))) << "a field reached with Tab selects its whole text";

	EXPECT_EQ(tab(), 1);
	frame();
	EXPECT_EQ(focus_id, kIdB);
	EXPECT_EQ(selection(), Sel(0, int(b.size())));

	EXPECT_EQ(tab(1), 1); // Shift-Tab
	frame();
	EXPECT_EQ(focus_id, kIdA);
	EXPECT_EQ(tab(1), 1); // back from the first: the last
	frame();
	EXPECT_EQ(focus_id, kIdB);
	EXPECT_EQ(tab(), 1); // on from the last: the first
	frame();
	EXPECT_EQ(focus_id, kIdA);
	EXPECT_EQ(a, "proxy.example.com");
	EXPECT_EQ(b, "/home/user/Aviorel");
}

TEST_F(Fields, APressMovesTheFocusWithTheCaretAtThePressAndAPressOutsideDropsIt)
{
	frame();
	tab();
	frame();
	ASSERT_EQ(focus_id, kIdA);

	// Into B, a little way along its text: a caret there, nothing selected.
	click(kBx + 30, kBy + 4);
	EXPECT_EQ(focus_id, kIdB);
	const Sel caret = selection();
	EXPECT_EQ(caret.first, caret.second);
	EXPECT_GT(caret.first, 0);
	EXPECT_LT(caret.first, int(b.size()));
	type("X");
	frame();
	EXPECT_EQ(b.size(), 19u);
	EXPECT_EQ(b.find('X'), size_t(caret.first));
	EXPECT_EQ(b_changed, 1);
	EXPECT_EQ(a_changed, 0);

	// Outside both fields: no field keeps the focus, and keys go elsewhere.
	click(kBx + 30, kBy - 20);
	EXPECT_EQ(focus_id, 0);
	EXPECT_EQ(key('z', 'Z'), 0);
	EXPECT_EQ(mnw.typed_char, 'z');
	frame();
	EXPECT_EQ(b.find('z'), std::string::npos);
}

TEST_F(Fields, ReturnAndEscapeAreNeverTakenAndSetTheFrameFlags)
{
	frame();
	tab();
	frame();
	ASSERT_EQ(focus_id, kIdA);
	struct Case {
		int ch, vkey, return_hit, escape_hit;
	};
	// Keypad Enter is not Return.
	for (const Case& c : {Case{13, 13, 1, 0}, Case{27, 27, 0, 1}, Case{3, 188, 0, 0}}) {
		return_hit = escape_hit = 0;
		EXPECT_EQ(BTN_dispatch_to_focus(c.ch, c.vkey, 8), 0) << c.vkey;
		EXPECT_EQ(keys.handle_key(c.ch, c.vkey, 8), 0) << c.vkey;
		EXPECT_EQ(return_hit, c.return_hit) << c.vkey;
		EXPECT_EQ(escape_hit, c.escape_hit) << c.vkey;
		EXPECT_EQ(mnw.typed_char, c.ch);
		frame();
	}
	EXPECT_EQ(a, "proxy.example.com");
	EXPECT_EQ(focus_id, kIdA);
}

TEST_F(Fields, NothingReachesTheFocusInTheAlert)
{
	frame();
	tab();
	frame();
	ASSERT_EQ(focus_id, kIdA);
	wins.cur_win = 994;
	EXPECT_EQ(key('x', 'X'), 0);
	EXPECT_EQ(key(8, 8), 0);
	EXPECT_EQ(delete_hit, 1);
	EXPECT_EQ(tab(), 0);
	frame();
	EXPECT_EQ(focus_id, kIdA);
	EXPECT_EQ(a, "proxy.example.com");
	wins.cur_win = 0;
	EXPECT_EQ(key('x', 'X'), 1);
	frame();
	EXPECT_EQ(a, "x");
}

// ---------------------------------------------------------------------------
// Typing and the cut at max bytes

TEST_F(Fields, EditingKeysMoveAndDeleteAndControlBytesWithoutACommandAreNotTyped)
{
	a = "abc";
	frame();
	tab();
	frame();
	key(4, 35);   // End
	key(28, 37);  // Left
	key(8, 8);    // Backspace: "ac"
	key(1, 36);   // Home
	key(127, 46); // Forward Delete: "c"
	key(11, 33);  // Page Up
	key(12, 34);  // Page Down
	key(29, 39);  // Right
	type("-1");
	frame();
	EXPECT_EQ(a, "c-1");
	EXPECT_EQ(a_changed, 1);
	frame();
	EXPECT_EQ(a_changed, 0) << "1 only in a frame in which the text changed";
	EXPECT_EQ(delete_hit, 0) << "Backspace went to the field";
}

TEST_F(Fields, TypingAtMaxBytesKeepsTheLengthAndReturnsOne)
{
	b = "abcdefgh";
	b_max = 8;
	frame();
	click(kBx + kWidth - 2, kBy + 4); // the caret after the last character
	ASSERT_EQ(focus_id, kIdB);
	ASSERT_EQ(selection(), Sel(8, 8));
	type("x");
	frame();
	EXPECT_EQ(b, "abcdefgh");
	EXPECT_EQ(b_changed, 1);

	// In the middle the tail goes.
	key(1, 36); // Home
	type("x");
	frame();
	EXPECT_EQ(b, "xabcdefg");
	EXPECT_EQ(b_changed, 1);
}

TEST_F(Fields, TheCutAtMaxBytesDropsAWholeCharacter)
{
	struct Case {
		std::string before;
		int typed; // a code point
		std::string after;
	};
	const Case cases[] = {
		{"abcdefg", 0xE9, "abcdefg"},	    // "é" would end at byte 9
		{"abcdef", 0xE9, "abcdef\xC3\xA9"}, // fits exactly
		{"abcdef", 0x20AC, "abcdef"},	    // a 3-byte character cut whole
		{"abcde", 0x1F600, "abcde"},	    // a 4-byte one
		{"abcd", 0x1F600, "abcd\xF0\x9F\x98\x80"},
	};
	for (const Case& c : cases) {
		BTN_unfocus_any();
		b = c.before;
		b_max = 8;
		frame();
		click(kBx + kWidth - 2, kBy + 4);
		keys.handle_key(c.typed, 0, 8); // text typed without a key: virtual key 0
		frame();
		EXPECT_EQ(b, c.after) << c.before << " + U+" << std::hex << c.typed;
		EXPECT_EQ(b_changed, 1);
	}
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(Fields, CopyAndCutOfAnEmptySelectionAndAnEmptyPaste)
{
	frame();
	click(kAx + 30, kAy + 4); // a caret, nothing selected
	const Sel caret = selection();
	ASSERT_EQ(caret.first, caret.second);

	g_clipboard = "kept";
	EXPECT_EQ(ctrl('c'), 1);
	frame();
	EXPECT_EQ(g_clipboard, "") << "copying nothing puts an empty text";
	EXPECT_EQ(g_clipboard_puts, 1);

	g_clipboard = "kept";
	EXPECT_EQ(ctrl('x'), 1);
	frame();
	EXPECT_EQ(g_clipboard, "kept") << "cutting nothing does nothing";
	EXPECT_EQ(g_clipboard_puts, 1);
	EXPECT_EQ(a, "proxy.example.com");
	EXPECT_EQ(a_changed, 0);

	g_clipboard.clear();
	EXPECT_EQ(ctrl('v'), 1);
	frame();
	EXPECT_EQ(a, "proxy.example.com");
	EXPECT_EQ(selection(), caret);
	EXPECT_EQ(a_changed, 0);
}

TEST_F(Fields, CopyCutAndPasteOfASelection)
{
	a = "proxy.example.com";
	frame();
	tab(); // all selected
	frame();
	ctrl('c');
	frame();
	EXPECT_EQ(g_clipboard, "proxy.example.com");

	key(4, 35); // End
	for (int i = 0; i < 4; ++i)
		key(28, 37, 1); // Shift-Left: ".com"
	ctrl('x');
	frame();
	EXPECT_EQ(g_clipboard, ".com");
	EXPECT_EQ(a, "proxy.example");
	EXPECT_EQ(selection(), Sel(13, 13));

	// Pasting at the caret leaves it after the pasted text.
	ctrl('v');
	frame();
	EXPECT_EQ(a, "proxy.example.com");
	EXPECT_EQ(selection(), Sel(17, 17));
	EXPECT_EQ(a_changed, 1);

	// Pasting over a selection leaves the pasted text selected.
	key(1, 36); // Home
	for (int i = 0; i < 5; ++i)
		key(29, 39, 1); // Shift-Right: "proxy"
	g_clipboard = "cache";
	ctrl('v');
	frame();
	EXPECT_EQ(a, "cache.example.com");
	EXPECT_EQ(selection(), Sel(0, 5));
}

TEST_F(Fields, APasteArrivesAsOneLineOfValidText)
{
	struct Case {
		std::string clipboard, text;
	};
	const Case cases[] = {
		{"line one\nline two\r\n", "line oneline two"},
		{"a\tb\x01\x7f"
		 "c",
		 "abc"},
		{"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
		{"x\xFFy\xC3z\xC0\xAF\xED\xA0\x80w\xC2\x85", "xyzw"}, // bad bytes, over-long, surrogate, C1
		{"\r\n\t", "proxy.example.com"},		      // nothing left: nothing pasted
	};
	for (const Case& c : cases) {
		a = "proxy.example.com";
		BTN_unfocus_any();
		focused_field_id = 0; // a field not focused before: Tab selects it all
		frame();
		tab();
		frame();
		g_clipboard = c.clipboard;
		ctrl('v');
		frame();
		EXPECT_EQ(a, c.text);
	}
}

// ---------------------------------------------------------------------------
// The key queue

TEST_F(Fields, TwoHundredKeysWithoutADrawFillTheQueueAndTheFieldStillTakesKeys)
{
	a.clear();
	frame();
	tab();
	frame();
	ASSERT_EQ(focus_id, kIdA);
	std::string typed;
	for (int i = 0; i < 200; ++i) {
		const char c = char('a' + i % 26);
		typed += c;
		// Key-downs only, as text typed without keys comes.
		EXPECT_EQ(keys.handle_key(c, vkey_of(c), 8), 1)
			<< "a key offered to a full queue still counts as taken";
	}
	EXPECT_EQ(mnw.typed_char, 0);
	frame();
	EXPECT_EQ(a, typed.substr(0, 64));

	type("XYZ");
	frame();
	EXPECT_EQ(a, typed.substr(0, 64) + "XYZ");
}

TEST_F(Fields, KeysLeftForAFieldThatLostTheFocusAreDropped)
{
	frame();
	tab();
	frame();
	ASSERT_EQ(focus_id, kIdA);
	type("x");
	tab(); // to B before A was drawn again
	type("y");
	frame();
	EXPECT_EQ(a, "proxy.example.com");
	EXPECT_EQ(b, "y") << "B was reached with Tab (all selected), then took y";

	// Keys typed before a press are dropped with the focus.
	type("z");
	click(kAx + 30, kAy + 4);
	EXPECT_EQ(b, "y");
	EXPECT_EQ(a, "proxy.example.com");

	// And so are those typed before a sub-window starts.
	type("w");
	wins.start_win(0);
	frame();
	tab();
	frame();
	EXPECT_EQ(a, "proxy.example.com");
}

TEST_F(Fields, AFocusedFieldNotDrawnLosesTheFocusAtTheNextKey)
{
	frame();
	tab();
	frame();
	ASSERT_EQ(focus_id, kIdA);
	BTN_begin_focus_ring(); // a frame that draws no field
	EXPECT_EQ(key('x', 'X'), 0);
	EXPECT_EQ(focus_id, 0);
	EXPECT_EQ(mnw.typed_char, 'x');
	frame();
	EXPECT_EQ(a, "proxy.example.com");
}

TEST_F(Fields, TheHelpTextShowsOverTheField)
{
	help.tip_this_frame.clear();
	mnw.mouse_x = kAx + 5;
	mnw.mouse_y = kAy + 14;
	frame();
	EXPECT_EQ(help.tip_this_frame, "The proxy host.");
}

// ---------------------------------------------------------------------------
// The character field

class CharField : public Fields {
protected:
	void chars_frame()
	{
		BTN_begin_focus_ring();
		BTN_chars(kX, kY, buffer, 4, "Code:{Four characters.");
		mnw.btn_down[0] = 0;
	}
	void press_at(float x, float y)
	{
		mnw.mouse_x = x;
		mnw.mouse_y = y;
		mnw.btn_down[0] = 1;
		BTN_unfocus_any();
		chars_frame();
	}
	// Focuses the field with cell i current.
	void pick(int i) { press_at(kX + 10.0f * float(i) + 5, kY + 3); }

	static constexpr float kX = 300, kY = 100;
	char buffer[5] = {'A', '-', ' ', 'a', 0};
};

TEST_F(CharField, TheCycleTable)
{
	struct Case {
		int cell;
		int ch, vkey; // the key
		char before, after;
		int next_cell;
	};
	const Case cases[] = {
		{0, 30, 38, 'A', '9', 0},   // Up on A: the digit 9
		{1, 31, 40, '-', ' ', 1},   // Down on the minus sign: a blank
		{2, 30, 38, ' ', '-', 2},   // Up on a blank: the minus sign
		{3, 31, 40, 'a', 'B', 3},   // a lower-case a steps from A
		{3, 31, 40, '#', '1', 3},   // not in the cycle: counts as 0
		{0, 31, 40, '9', 'A', 0},   // Down on 9: A
		{2, 'x', 'X', ' ', 'X', 3}, // typing writes upper-case and moves right
		{3, '7', '7', 'a', '7', 0}, // from the last cell back to the first
		{1, '+', 0, '-', '-', 1},   // other characters write nothing
		{3, 29, 39, 'a', 'a', 0},   // Right from the last: the first
		{0, 28, 37, 'A', 'A', 3},   // Left from the first: the last
	};
	for (const Case& c : cases) {
		BTN_unfocus_any();
		buffer[c.cell] = c.before;
		pick(c.cell);
		ASSERT_EQ(focus_id, long(kX) * 8192 + long(kY));
		ASSERT_EQ(hot_digit, c.cell);
		keys.handle_key(c.ch, c.vkey, 8);
		chars_frame();
		EXPECT_EQ(buffer[c.cell], c.after) << "cell " << c.cell << " key " << c.vkey;
		EXPECT_EQ(hot_digit, c.next_cell) << "cell " << c.cell << " key " << c.vkey;
	}
}

TEST_F(CharField, APressAboveOrBelowACellStepsItAPressInsideOnlyPicksIt)
{
	std::strcpy(buffer, "B2-C");
	pick(1);
	EXPECT_EQ(std::string(buffer), "B2-C");
	EXPECT_EQ(hot_digit, 1);
	press_at(kX + 15, kY + 13); // 10 units above the cell: back
	EXPECT_EQ(std::string(buffer), "B1-C");
	EXPECT_EQ(mnw.cursor, 20);
	EXPECT_EQ(focus_id, 0) << "a press outside the field drops the focus";
	press_at(kX + 35, kY - 10); // below the last cell: on
	EXPECT_EQ(std::string(buffer), "B1-D");
	EXPECT_EQ(mnw.cursor, 21);
}

} // namespace
