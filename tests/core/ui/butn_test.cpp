// The widget kit's plain half, without GL: the bar and panel geometry, labels,
// close boxes, and the decisions of the push button, check box, radio button
// and choice list driven frame by frame over `mnw` and `mbar`.
//
// Sections: geometry; labels; close boxes; push button; check box and radio;
// choice list; fatal calls.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/OGL/OGL_text.h"
#include "core/files/UTL_paths.h"
#include "core/ui/butn.h"
#include "core/ui/help.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/mbar.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Geometry

struct Piece {
	float x0, x1, s0, s1;
};

void expect_pieces(const std::vector<BTN_quad>& got, const std::vector<Piece>& want)
{
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < want.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_FLOAT_EQ(got[i].x0, want[i].x0);
		EXPECT_FLOAT_EQ(got[i].x1, want[i].x1);
		EXPECT_FLOAT_EQ(got[i].s0, want[i].s0);
		EXPECT_FLOAT_EQ(got[i].s1, want[i].s1);
	}
}

TEST(BarGeometry, PushButtonOfWidth21HasOneCutTile)
{
	const std::vector<BTN_quad> q = BTN_bar_pieces(3, 100, 50, 21);
	// hw 11 (10.5 away from zero), E 22, n 0.
	expect_pieces(q, {{89, 99, 304, 314}, {99, 101, 314, 316}, {101, 111, 346, 356}});
	for (const BTN_quad& p : q) {
		EXPECT_EQ(p.y0, 37);
		EXPECT_EQ(p.y1, 63);
		EXPECT_EQ(p.t0, 486);
		EXPECT_EQ(p.t1, 512);
	}
}

TEST(BarGeometry, Rows)
{
	const struct {
		const char* what;
		int type;
		float cx, y, width;
		std::vector<Piece> want;
		float y0;
	} cases[] = {
		// E - 2L = 64 = 2K: two whole tiles and a zero-width one.
		{"exact multiple",
		 3,
		 100,
		 50,
		 84,
		 {{58, 68, 304, 314},
		  {68, 100, 314, 346},
		  {100, 132, 314, 346},
		  {132, 132, 314, 314},
		  {132, 142, 346, 356}},
		 37},
		// Types 1 and 2 sit 3 lower; the cut of 1 reaches t 513.
		{"menu bar",
		 1,
		 50,
		 100,
		 100,
		 {{0, 10, 1, 11}, {10, 90, 11, 91}, {90, 90, 11, 11}, {90, 100, 91, 101}},
		 84},
		{"title strip", 2, 50, 100, 40, {{30, 50, 102, 122}, {50, 50, 122, 122}, {50, 70, 182, 202}}, 84},
		// Types 9 and 10 are 4 wider: E = 2 * 10 + 4 = 24.
		{"text field", 9, 0, 0, 20, {{-12, -2, 262, 272}, {-2, 2, 272, 276}, {2, 12, 303, 313}}, -13},
		// n = -2 (E - 2L = 20 - 52 over K 16): the right cap alone.
		{"right cap only", 10, 0, 0, 16, {{-16, 10, 399, 425}}, -12},
		// n below -2 draws nothing.
		{"n is -3", 10, 0, 0, 0, {}, 0},
		{"negative width", 5, 0, 0, -60, {}, 0},
		// The label-art faces cut from slot 990.
		{"bottom-bar face",
		 11,
		 100,
		 20,
		 48,
		 {{76, 92, 926, 942}, {92, 108, 942, 958}, {108, 108, 942, 942}, {108, 124, 958, 974}},
		 4.5f},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const std::vector<BTN_quad> q = BTN_bar_pieces(c.type, c.cx, c.y, c.width);
		expect_pieces(q, c.want);
		if (!q.empty()) {
			EXPECT_FLOAT_EQ(q[0].y0, c.y0);
		}
	}
	EXPECT_EQ(BTN_bar_row(1)->t0 + BTN_bar_row(1)->h, 513);
	EXPECT_EQ(BTN_bar_row(11)->slot, 990);
	EXPECT_EQ(BTN_bar_row(0), nullptr);
	EXPECT_EQ(BTN_bar_row(14), nullptr);
	EXPECT_TRUE(BTN_bar_pieces(14, 0, 0, 100).empty());
}

TEST(PanelGeometry, InsetPanelOf680By317)
{
	const auto rows = BTN_panel_cells(16, 10, 35, 680, 317);
	// 7 middle rows between the bottom and top rows; 21 middle columns.
	ASSERT_EQ(rows.size(), 9u);
	for (const auto& row : rows)
		ASSERT_EQ(row.size(), 23u);
	const auto& bottom = rows.front();
	EXPECT_EQ(bottom.front().x0, 1);
	EXPECT_EQ(bottom.back().x1, 699);
	EXPECT_EQ(bottom[1].x0, 36);
	EXPECT_EQ(bottom[21].x0, 636);
	EXPECT_EQ(bottom[21].x1, 664); // cut to 28 units
	EXPECT_EQ(bottom[21].s1, 203 + 35 + 28);
	EXPECT_EQ(bottom.back().x0, 664);
	EXPECT_EQ(bottom.back().s0, 203 + 65);
	EXPECT_EQ(bottom.front().y0, 21);
	EXPECT_EQ(bottom.front().y1, 51);
	EXPECT_EQ(rows[1].front().y0, 51);
	EXPECT_EQ(rows[7].front().y0, 291);
	EXPECT_EQ(rows[7].front().y1, 326); // cut to 35 units
	EXPECT_EQ(rows[7].front().t1, 358 + 30 + 35);
	EXPECT_EQ(rows.back().front().y1, 356);
	EXPECT_EQ(rows.back().front().t0, 358 + 70);
	EXPECT_EQ(rows.back().front().t1, 458);
	// Cells run left to right with the texels of their column.
	for (const auto& row : rows)
		for (size_t i = 1; i < row.size(); ++i)
			EXPECT_EQ(row[i].x0, row[i - 1].x1);
}

TEST(PanelGeometry, TypesAndTitles)
{
	EXPECT_EQ(BTN_panel_row(13), nullptr);
	EXPECT_EQ(BTN_panel_row(24), nullptr);
	EXPECT_EQ(BTN_panel_row(14)->title_colour, 49);
	EXPECT_EQ(BTN_panel_row(14)->title_below, 13);
	EXPECT_EQ(BTN_panel_row(18)->title_colour, 56);
	EXPECT_TRUE(BTN_panel_row(23)->title_left);
	EXPECT_EQ(BTN_panel_row(23)->slot, 990);
	// The menu panel: corners 26 below, 14 above, 20 at the sides.
	const auto rows = BTN_panel_cells(20, 100, 100, 50, 30);
	EXPECT_EQ(rows.front().front().y0, 87);
	EXPECT_EQ(rows.front().front().y1, 113);
	EXPECT_EQ(rows.back().front().y1, 132);
	EXPECT_EQ(rows.front().front().x0, 92);
	EXPECT_EQ(rows.front().back().x1, 158);
	// A panel no taller than its corners still has one (cut) middle row.
	const auto flat = BTN_panel_cells(16, 0, 0, 100, 0);
	EXPECT_EQ(flat.size(), 3u);
}

TEST(SubWindow, DefaultsAndWhereTheNextPanelStarts)
{
	wins_class saved = wins;
	wins.win_w = 420;
	wins.win_h = 260;
	float x = -1, y = 35, w = -1, h = -1;
	BTN_subwin_rect(0, &x, &y, &w, &h);
	EXPECT_EQ(x, 10);
	EXPECT_EQ(y, 35);
	EXPECT_EQ(w, 400);
	EXPECT_EQ(h, 197);
	// right = x + w + 10, top = y + h + 10 (BTN_subwin reports these).
	EXPECT_EQ(x + w + 10, 420);
	EXPECT_EQ(y + h + 10, 242);
	x = -5, y = -5, w = -1, h = -1;
	BTN_subwin_rect(20, &x, &y, &w, &h);
	EXPECT_EQ(y, 10);
	EXPECT_EQ(h, 260 - 28 - 10 - 20);
	wins = saved;
}

// ---------------------------------------------------------------------------
// Labels

TEST(Labels, SplitIntoMainSecondAndHelp)
{
	const struct {
		const char* label;
		const char *main, *second, *help;
	} cases[] = {
		{"Operating System to download Aviorel for:|(Install and copy the entire Aviorel folder to another "
		 "computer if you like)",
		 "Operating System to download Aviorel for:",
		 "(Install and copy the entire Aviorel folder to another computer if you like)", ""},
		{"Contact Support { Click here to go to a web page with contact information for Customer Support.",
		 "Contact Support", "",
		 "Click here to go to a web page with contact information for Customer Support."},
		{"|-I agree to the terms of the EULA.", "", "-I agree to the terms of the EULA.", ""},
		{"plain", "plain", "", ""},
		{"a | b { c", "a", "b", "c"},
		{"a  |  b", "a ", " b", ""},
		{"x{h|y", "x{h", "", "h|y"}, // "{" before the last "|": no second text, help after "{"
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.label);
		std::string m, s, h;
		BTN_expand_label(c.label, &m, &s, &h);
		EXPECT_EQ(m, c.main);
		EXPECT_EQ(s, c.second);
		EXPECT_EQ(h, c.help);
	}
}

TEST(Labels, BreakNearTheMiddle)
{
	const struct {
		const char* what;
		int just;
		std::string text;
		std::string line1, line2;
		float rise;
	} cases[] = {
		// 19 bytes, blanks at 7 and 11, both 2 from the middle: the first stays.
		{"two blanks", btn_just_right, "abcdefg hij klmnopq", "abcdefg", "hij klmnopq", 5},
		{"left too", btn_just_left, "abcdefg hij klmnopq", "abcdefg", "hij klmnopq", 5},
		{"12 bytes stay whole", btn_just_right, "abcde fghijk", "abcde fghijk", "", 0},
		{"centred never breaks", btn_just_centred, "abcdefg hij klmnopq", "abcdefg hij klmnopq", "", 0},
		{"a dash stays on line 1", btn_just_right, "Install-location page", "Install-", "location page", 5},
		{"a slash too", btn_just_left, "Windows/Linux/Mac OS", "Windows/", "Linux/Mac OS", 5},
		{"leading dash: one line, dash dropped", btn_just_left, "-I agree to the terms of the EULA.",
		 "I agree to the terms of the EULA.", "", 0},
		{"no break point", btn_just_right, "abcdefghijklmnop", "abcdefghijklmnop", "", 0},
		{"a break at the last byte is not taken", btn_just_right, "abcdefghijklm-", "abcdefghijklm-", "", 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const BTN_label_lines l = BTN_label_split_lines(c.just, c.text);
		EXPECT_TRUE(l.drawn);
		EXPECT_EQ(l.line1, c.line1);
		EXPECT_EQ(l.line2, c.line2);
		EXPECT_EQ(l.rise, c.rise);
	}
	EXPECT_FALSE(BTN_label_split_lines(btn_just_left, "").drawn);
	EXPECT_FALSE(BTN_label_split_lines(3, "text").drawn);
}

TEST(Labels, JustificationGoesThroughOneConversion)
{
	// Labels: 0 right, 2 left. OGL_string: 0 left, 2 right.
	EXPECT_EQ(BTN_label_just_to_text(btn_just_right), 2);
	EXPECT_EQ(BTN_label_just_to_text(btn_just_centred), 1);
	EXPECT_EQ(BTN_label_just_to_text(btn_just_left), 0);
	EXPECT_EQ(BTN_label_just_to_text(5), -1);
}

TEST(Labels, LabelArtColumnIsEnglishOutsideZeroToFive)
{
	const int want[] = {0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
	for (int lang = -1; lang <= 8; ++lang)
		EXPECT_EQ(MACIBM_label_art_column(lang), want[lang + 1]) << lang;
	EXPECT_EQ(MACIBM_label_art_path(6), "RESOURCE:elements_English.png");
	EXPECT_EQ(MACIBM_label_art_path(-1), "RESOURCE:elements_English.png");
	EXPECT_EQ(MACIBM_label_art_path(3), "RESOURCE:elements_Russian.png");
}

// ---------------------------------------------------------------------------
// Frames of input: a fixture that resets the input record, the press memory
// and the menus, with a 700 by 380 sub-window current.

class Widgets : public testing::Test {
protected:
	void SetUp() override
	{
		UTL_set_resource_folder(test_support::resource_folder());
		saved_wins_ = wins;
		wins.cur_win = 998;
		wins.win_w = 700;
		wins.win_h = 380;
		mnw = mnw_class{};
		mbar.mbar_nuke_menus(1);
		mbar.open_menu = -1;
		mbar.popup_owner = mbar.chosen_owner = mbar.chosen_item = 0;
		btn_being_clicked = 0;
		btn_x_center = btn_y_center = -1;
		help.tip_this_frame.clear();
	}
	void TearDown() override
	{
		wins = saved_wins_;
		UTL_set_resource_folder("");
	}

	// The start of a frame: last frame's edges gone, the mouse at (x, y).
	static void frame(float x, float y)
	{
		mnw.btn_down[0] = mnw.btn_up[0] = 0;
		mnw.mouse_x = x;
		mnw.mouse_y = y;
	}
	static void press(float x, float y)
	{
		frame(x, y);
		mnw.btn_down[0] = 1;
		mnw.btn_held[0] = 1;
	}
	static void release(float x, float y)
	{
		frame(x, y);
		mnw.btn_up[0] = 1;
		mnw.btn_held[0] = 0;
	}
	// The button at (300, 100), 60 wide, as every caller calls it.
	static BTN_action_state button(float x = 300, float y = 100)
	{
		return BTN_action_decide(x, y, 60, 0, 1, "OK", "Closes it");
	}

	wins_class saved_wins_;
};

// ---------------------------------------------------------------------------
// Push button

TEST_F(Widgets, ButtonClickCompletesOnTheRelease)
{
	// frame: input; result and pressed look of that frame.
	press(300, 100);
	BTN_action_state s = button();
	EXPECT_EQ(s.result, 0);
	EXPECT_EQ(s.pressed, 0); // drawn before the press is taken
	EXPECT_EQ(help.tip_this_frame, "Closes it");
	EXPECT_EQ(btn_being_clicked, 1);

	frame(305, 95);
	s = button();
	EXPECT_EQ(s.pressed, 1);
	EXPECT_EQ(s.result, 0);

	release(305, 95);
	s = button();
	EXPECT_EQ(s.result, 1);
	EXPECT_EQ(s.pressed, 0);
	EXPECT_EQ(btn_being_clicked, 0);
	EXPECT_EQ(btn_x_center, -1);

	frame(305, 95);
	EXPECT_EQ(button().result, 0);
}

TEST_F(Widgets, ButtonHitBoxEdgesAndWidthOfTheMainText)
{
	const struct {
		float x, y;
		int hover;
	} cases[] = {{270, 90, 1}, {330, 110, 1}, {269.5f, 100, 0}, {300, 110.5f, 0}, {330.5f, 100, 0}};
	for (const auto& c : cases) {
		frame(c.x, c.y);
		EXPECT_EQ(button().hover, c.hover) << c.x << "," << c.y;
	}
	frame(0, 0);
	EXPECT_EQ(BTN_action_decide(300, 100, 0, 0, 1, "", "").width, 21);
	EXPECT_FLOAT_EQ(BTN_action_decide(300, 100, -1, 0, 1, "Quit", "").width, OGL_measure_string("Quit") + 21);
}

TEST_F(Widgets, MovingOffCancelsAndMovingBackKeepsThePress)
{
	press(300, 100);
	button();
	frame(400, 100);
	EXPECT_EQ(button().pressed, 0); // pops up off the button
	release(400, 100);
	EXPECT_EQ(button().result, 0);
	EXPECT_EQ(btn_being_clicked, 0); // the press is dropped

	press(300, 100);
	button();
	frame(400, 100);
	button();
	frame(300, 100);
	EXPECT_EQ(button().pressed, 1); // down again
	release(300, 100);
	EXPECT_EQ(button().result, 1);
}

TEST_F(Widgets, APressIsKeptForAButtonNotDrawnAtTheRelease)
{
	press(300, 100);
	button();
	// The release comes while only another button is drawn.
	release(500, 100);
	EXPECT_EQ(button(500, 100).result, 0);
	EXPECT_EQ(btn_being_clicked, 1);
	EXPECT_EQ(btn_x_center, 300);
	// The next release at the first button's place completes the click.
	release(300, 100);
	EXPECT_EQ(button().result, 1);
}

TEST_F(Widgets, AnOpenMenuBlocksPressAndTipAndDropsTheRelease)
{
	mbar.open_menu = k_mbar_popup_slot;
	press(300, 100);
	button();
	EXPECT_EQ(btn_being_clicked, 0);
	EXPECT_EQ(help.tip_this_frame, "");

	mbar.open_menu = -1;
	press(300, 100);
	button();
	mbar.open_menu = k_mbar_popup_slot;
	release(300, 100);
	EXPECT_EQ(button().result, 0);
	EXPECT_EQ(btn_being_clicked, 0);
}

TEST_F(Widgets, LooseModesAndHighlight)
{
	// Mode 0: a release over a button at the held place counts even when the
	// press flag was dropped; the result frame shows pressed.
	btn_x_center = 300;
	btn_y_center = 100;
	release(300, 100);
	BTN_action_state s = BTN_action_decide(300, 100, 60, 0, 0, "OK", "");
	EXPECT_EQ(s.result, 1);
	EXPECT_EQ(s.pressed, 1);
	// Strict mode needs the press.
	btn_x_center = 300;
	btn_y_center = 100;
	release(300, 100);
	EXPECT_EQ(BTN_action_decide(300, 100, 60, 0, 1, "OK", "").result, 0);
	// A highlighted loose button shows pressed at rest.
	frame(0, 0);
	EXPECT_EQ(BTN_action_decide(300, 100, 60, 1, 2, "OK", "").pressed, 1);
	EXPECT_EQ(BTN_action_decide(300, 100, 60, 1, 1, "OK", "").pressed, 0);
}

// ---------------------------------------------------------------------------
// Check box and radio button

TEST_F(Widgets, CheckBoxTogglesOnThePressOnly)
{
	int value = 0;
	const struct {
		const char* what;
		int input; // 0 rest, 1 press, 2 held, 3 release
		int result, value;
	} frames[] = {{"rest", 0, 0, 0},    {"press", 1, 1, 1}, {"held", 2, 0, 1},   {"held", 2, 0, 1},
		      {"release", 3, 0, 1}, {"press", 1, 1, 0}, {"release", 3, 0, 0}};
	for (const auto& f : frames) {
		SCOPED_TRACE(f.what);
		if (f.input == 1)
			press(105, 55);
		else if (f.input == 3)
			release(105, 55);
		else
			frame(105, 55);
		EXPECT_EQ(BTN_bool_decide(100, 50, &value, "tick"), f.result);
		EXPECT_EQ(value, f.value);
	}
	EXPECT_EQ(help.tip_this_frame, "tick");

	// The hit area: x - 8 to x + 8, y - 4 to y + 12, edges in.
	const struct {
		float x, y;
		int hit;
	} edges[] = {{92, 46, 1}, {108, 62, 1}, {91.5f, 50, 0}, {100, 45.5f, 0}, {100, 62.5f, 0}};
	for (const auto& e : edges) {
		press(e.x, e.y);
		int v = 5;
		EXPECT_EQ(BTN_bool_decide(100, 50, &v, ""), e.hit) << e.x << "," << e.y;
		EXPECT_EQ(v, e.hit ? 0 : 5); // only ever 0 or 1 once toggled
	}
	mbar.open_menu = 3;
	press(100, 50);
	EXPECT_EQ(BTN_bool_decide(100, 50, &value, ""), 0);
}

// ---------------------------------------------------------------------------
// Choice list

TEST_F(Widgets, ListItemsAndClamp)
{
	EXPECT_EQ(BTN_textlist_items("Macintosh-Windows-Linux", '-', ""),
		  (std::vector<std::string>{"Macintosh", "Windows", "Linux"}));
	EXPECT_EQ(BTN_textlist_items("", '-', ""), std::vector<std::string>{""});
	EXPECT_EQ(BTN_textlist_items("a--b", '-', ""), (std::vector<std::string>{"a", "", "b"}));

	frame(0, 0);
	int index = 7;
	BTN_textlist_state st = BTN_textlist_decide(200, 100, &index, "Macintosh-Windows-Linux", "OS", '-');
	EXPECT_EQ(index, 2);
	EXPECT_EQ(st.items[size_t(st.index)], "Linux");
	index = -3;
	BTN_textlist_decide(200, 100, &index, "Macintosh-Windows-Linux", "OS", '-');
	EXPECT_EQ(index, 0);
	EXPECT_EQ(st.id, 100 * 1024 + 200);
}

TEST_F(Widgets, ListWidthByLanguageAgainstTheHitBox)
{
	const std::string items = "Macintosh-Windows-Linux";
	const float widest = std::trunc(OGL_measure_string("Macintosh"));
	ASSERT_GT(widest, 20);
	const struct {
		int lang;
		float scale;
	} cases[] = {{0, 1.0f}, {1, 0.95f}, {2, 0.9f}, {3, 0.9f}, {4, 0.95f}, {5, 0.95f}, {6, 1.0f}, {-1, 1.0f}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.lang);
		mnw.lang = c.lang;
		frame(0, 0);
		int index = 0;
		const BTN_textlist_state st = BTN_textlist_decide(200, 100, &index, items, "", '-');
		EXPECT_EQ(st.widest, widest);
		EXPECT_FLOAT_EQ(st.width, widest * c.scale);
		// The hit box keeps the unscaled widest item plus 30, around x + 10.
		EXPECT_FLOAT_EQ(st.hit[0], 210 - widest / 2 - 15);
		EXPECT_FLOAT_EQ(st.hit[2], 210 + widest / 2 + 15);
		EXPECT_EQ(st.hit[1], 98);
		EXPECT_EQ(st.hit[3], 108);
	}
	// At least 20 wide, whatever the items.
	mnw.lang = 2;
	int index = 0;
	EXPECT_EQ(BTN_textlist_decide(200, 100, &index, "a-b", "", '-').width, 20);
}

TEST_F(Widgets, ListOpensThePopupAndCollectsTheChoice)
{
	xtim.elapsed = 12.5f;
	int index = 0;
	// A press in the hit box opens it and takes the press from later widgets.
	press(210, 100);
	BTN_textlist_state st = BTN_textlist_decide(200, 100, &index, "a-b-c", "", '-');
	EXPECT_EQ(mbar.popup_owner, st.id);
	EXPECT_EQ(st.popup_shown, 1);
	EXPECT_EQ(mnw.btn_down[0], 0);
	EXPECT_EQ(mnw.btn_press_time[0], 12.5f);
	EXPECT_EQ(mnw.press_x, 210);

	// It opens whatever menu is open (another list's popup).
	mbar.popup_owner = 77;
	mbar.open_menu = k_mbar_popup_slot;
	press(210, 100);
	st = BTN_textlist_decide(200, 100, &index, "a-b-c", "", '-');
	EXPECT_EQ(mbar.popup_owner, st.id);

	// The menu bar hands the choice back; the list takes it once.
	mbar.popup_owner = 0;
	mbar.chosen_owner = st.id;
	mbar.chosen_item = 2;
	frame(0, 0);
	st = BTN_textlist_decide(200, 100, &index, "a-b-c", "", '-');
	EXPECT_EQ(st.result, 1);
	EXPECT_EQ(index, 2);
	EXPECT_EQ(mbar.chosen_owner, 0);
	EXPECT_EQ(st.popup_shown, 0);
	EXPECT_EQ(BTN_textlist_decide(200, 100, &index, "a-b-c", "", '-').result, 0);

	// A press outside the hit box leaves it shut.
	press(100, 100);
	BTN_textlist_decide(200, 100, &index, "a-b-c", "", '-');
	EXPECT_EQ(mbar.popup_owner, 0);
	EXPECT_EQ(mnw.btn_down[0], 1);
}

// ---------------------------------------------------------------------------
// Fatal calls: the plain alert (no shell handlers here) prints the texts and
// the log box names the call site in the widget kit.

TEST(WidgetsDeathTest, BadTypesAndABarInTheItemsAreFatal)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(BTN_frame1(0, 0, 0, 10, 61, 1), testing::ExitedWithCode(1), "Bad BTN_frame1 call!");
	EXPECT_EXIT(BTN_frame2(24, 0, 0, 10, 10, "Prefs", 1), testing::ExitedWithCode(1),
		    "Bad BTN_frame2 call!\n\n\nPrefs");
	EXPECT_EXIT(BTN_textlist_items("Mac|Win", '-', "OS"), testing::ExitedWithCode(1),
		    "Found \\| char in text string!\nMac\\|Win\n\nOS");
}

} // namespace
