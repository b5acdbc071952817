// Help tips and the cursor code without GL: the tip box's size and place,
// the tip decided once per rest, and the cursor decisions (the system
// cursor's arrow restored once when the code leaves 1).

#include <gtest/gtest.h>

#include <string>

#include "core/ui/help.h"
#include "core/ui/hl_globals.h"
#include "core/ui/mbar.h"
#include "support/headless_backend.h"

namespace {

class Help : public testing::Test {
protected:
	void SetUp() override
	{
		saved_wins_ = wins;
		wins.cur_win = 0;
		wins.win_x = wins.win_y = 0;
		wins.win_w = wins.pix_w = 1024;
		wins.win_h = wins.pix_h = 768;
		mnw = mnw_class{};
		mbar.open_menu = -1;
		help = help_class{};
		test_support::use_headless_backend(); // the cursor's shape is counted
	}
	void TearDown() override
	{
		WIN_use_backend(nullptr);
		wins = saved_wins_;
	}

	// A frame at `now` seconds; the mouse last moved at `moved`.
	static std::string tip_at(float now, float moved, const std::string& widget_tip)
	{
		xtim.elapsed = now;
		mnw.last_input_time = moved;
		help.tip_this_frame = widget_tip;
		const std::string tip = help.decide_tip();
		help.tip_this_frame.clear();
		return tip;
	}

	wins_class saved_wins_;
};

TEST_F(Help, TipHeightByLength)
{
	const struct {
		size_t bytes;
		float h;
	} cases[] = {{0, 60}, {49, 60}, {450, 110}, {500, 120}, {1400, 300}, {2000, 300}};
	for (const auto& c : cases)
		EXPECT_EQ(help_tip_layout(c.bytes).h, c.h) << c.bytes;
}

TEST_F(Help, TipBoxStandsLeftOfAndAboveTheMouseInsideTheWindow)
{
	const struct {
		const char* what;
		float win_x, win_y, mouse_x, mouse_y;
		float left, bottom;
	} cases[] = {
		{"middle", 0, 0, 600, 300, 185, 315},
		{"left edge: 10 inside", 0, 0, 100, 300, 10, 315},
		{"left edge of a sub-window", 162, 254, 50, 100, -152, 115},
		{"top: kept below the window's top", 0, 0, 600, 720, 185, 768 - 20 - 60},
		{"bottom edge", 0, 0, 600, -30, 185, 10},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		wins.win_x = c.win_x;
		wins.win_y = c.win_y;
		mnw.mouse_x = c.mouse_x;
		mnw.mouse_y = c.mouse_y;
		const help_tip_box b = help_tip_layout(30);
		EXPECT_EQ(b.left, c.left);
		EXPECT_EQ(b.bottom, c.bottom);
	}
	// Never past the window's right edge: 1024 - 10 - 400.
	wins.win_x = 0;
	mnw.mouse_x = 1100;
	EXPECT_EQ(help_tip_layout(30).left, 614);
}

TEST_F(Help, TipIsDecidedOncePerRest)
{
	help.tip_shown = k_undef_msg;
	EXPECT_EQ(tip_at(0.5f, 0.0f, "Quit the installer"), ""); // not yet rested
	EXPECT_EQ(help.tip_shown, k_undef_msg);
	EXPECT_EQ(tip_at(1.2f, 0.0f, "Quit the installer"), "Quit the installer");
	// The widget changes its text: the tip stays.
	EXPECT_EQ(tip_at(1.5f, 0.0f, "Something else"), "Quit the installer");
	EXPECT_EQ(tip_at(3.0f, 0.0f, ""), "Quit the installer");
	// The mouse moves: undecided again, then the new text after a second.
	EXPECT_EQ(tip_at(3.1f, 3.05f, "Something else"), "");
	EXPECT_EQ(help.tip_shown, k_undef_msg);
	EXPECT_EQ(tip_at(4.1f, 3.05f, "Something else"), "Something else");

	// Resting over nothing shows nothing until the mouse moves.
	EXPECT_EQ(tip_at(4.2f, 4.15f, ""), "");
	EXPECT_EQ(tip_at(5.2f, 4.15f, ""), "");
	EXPECT_EQ(help.tip_shown, "");
	EXPECT_EQ(tip_at(5.5f, 4.15f, "Late tip"), "");
	EXPECT_EQ(k_undef_msg, std::string(9, '\n'));
}

TEST_F(Help, ForeignCursorShapeGetsTheArrowBackOnceWhenTheCodeLeavesOne)
{
	const int before = test_support::headless_arrow_calls();
	for (int frame = 0; frame < 4; ++frame) {
		mnw.cursor = 1;
		EXPECT_EQ(help.decide_cursor(0), 0);
	}
	EXPECT_EQ(test_support::headless_arrow_calls(), before);
	mnw.cursor = 0;
	help.decide_cursor(0);
	EXPECT_EQ(test_support::headless_arrow_calls(), before + 1);
	for (int frame = 0; frame < 3; ++frame) {
		mnw.cursor = 0;
		help.decide_cursor(0);
	}
	EXPECT_EQ(test_support::headless_arrow_calls(), before + 1);
}

TEST_F(Help, CursorCodeDecisions)
{
	mnw.mouse_x = 500;
	mnw.mouse_y = 300;
	mnw.cursor = 7;
	EXPECT_EQ(help.decide_cursor(0), 7);
	mnw.cursor = 2; // hidden, nothing drawn
	EXPECT_EQ(help.decide_cursor(0), 0);
	// Modal sub-windows 991 to 1006 start with the arrow.
	for (int id : {991, 994, 1006}) {
		mnw.cursor = 7;
		EXPECT_EQ(help.decide_cursor(id), 0) << id;
	}
	mnw.cursor = 7;
	EXPECT_EQ(help.decide_cursor(990), 7);
	mnw.cursor = 7;
	EXPECT_EQ(help.decide_cursor(1007), 7);
	// An open menu, and the resize corner (edges in).
	mbar.open_menu = k_mbar_popup_slot;
	mnw.cursor = 7;
	EXPECT_EQ(help.decide_cursor(0), 0);
	mbar.open_menu = -1;
	// The menu bar's strip: above the window's height less 18, the arrow,
	// though no menu is open.
	mnw.mouse_y = 750.5f;
	mnw.cursor = 7;
	EXPECT_EQ(help.decide_cursor(0), 0);
	EXPECT_EQ(mnw.cursor, 0);
	mnw.mouse_y = 750;
	mnw.cursor = 7;
	EXPECT_EQ(help.decide_cursor(0), 7);
	mnw.mouse_y = 300;
	mnw.mouse_x = 1009;
	mnw.mouse_y = 15;
	mnw.cursor = 5;
	EXPECT_EQ(help.decide_cursor(0), 0);
	EXPECT_EQ(mnw.cursor, 0);
	mnw.mouse_x = 1008.5f;
	mnw.cursor = 5;
	EXPECT_EQ(help.decide_cursor(0), 5);
}

TEST_F(Help, CursorImages)
{
	const struct {
		int code, held;
		float tex[4], quad[4];
	} cases[] = {
		{3, 0, {199, 328, 261, 357}, {-31, -14, 31, 15}},   {14, 0, {487, 333, 506, 357}, {-10, -17, 9, 7}},
		{18, 0, {328, 325, 358, 355}, {-15, -15, 15, 15}},  {18, 1, {360, 325, 390, 355}, {-15, -15, 15, 15}},
		{19, 1, {360, 293, 390, 323}, {-15, -15, 15, 15}},  {20, 1, {168, 325, 198, 355}, {-15, -15, 15, 15}},
		{22, 0, {199, 250, 239, 290}, {-20, -20, 20, 20}},  {25, 0, {200, 293, 230, 323}, {-15, -15, 15, 15}},
		{400, 0, {200, 293, 230, 323}, {-15, -15, 15, 15}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.code);
		const help_cursor_image img = help_cursor_of(c.code, c.held);
		for (int i = 0; i < 4; ++i) {
			EXPECT_EQ(img.tex[i], c.tex[i]);
			EXPECT_EQ(img.quad[i], c.quad[i]);
		}
		// One texel per unit.
		EXPECT_EQ(img.tex[2] - img.tex[0], img.quad[2] - img.quad[0]);
		EXPECT_EQ(img.tex[3] - img.tex[1], img.quad[3] - img.quad[1]);
	}
}

} // namespace
