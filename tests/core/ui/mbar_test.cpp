// The menu bar and the shared popup without GL: the blank table's rules, the
// popup's rows and slot, its scroll nudging, hover and choice, and the panel
// box the drawing uses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/mbar.h"

namespace {

class Menus : public testing::Test {
protected:
	void SetUp() override
	{
		saved_wins_ = wins;
		wins.cur_win = 0;
		wins.pix_w = 1024;
		wins.pix_h = 768;
		wins.win_w = 1024;
		wins.win_h = 768;
		mnw = mnw_class{};
		mbar.mbar_nuke_menus(1);
		mbar.open_menu = -1;
		mbar.popup_owner = mbar.chosen_owner = mbar.chosen_item = 0;
	}
	void TearDown() override { wins = saved_wins_; }

	static void mouse(float x, float y)
	{
		mnw.mouse_x = x;
		mnw.mouse_y = y;
	}
	static const menu_struct& popup() { return mbar.menus[k_mbar_popup_slot]; }
	// Rows' {bottom, top}.
	static std::vector<std::pair<int, int>> rows()
	{
		std::vector<std::pair<int, int>> out;
		for (const item_struct& r : popup().items)
			out.push_back({r.bottom, r.top});
		return out;
	}

	wins_class saved_wins_;
};

TEST_F(Menus, StartUpBlanksTheTable)
{
	mbar.open_menu = 7;
	mbar.mbar_nuke_menus(0); // nothing
	mbar.mbar_nuke_menus(2);
	mbar.menus[3].name = "File";
	mbar.mbar_nuke_menus(1);
	ASSERT_EQ(mbar.menus.size(), 1520u);
	EXPECT_EQ(mbar.open_menu, 7); // untouched
	for (const menu_struct& m : mbar.menus) {
		EXPECT_TRUE(m.name.empty());
		EXPECT_EQ(m.parent, -1);
		EXPECT_EQ(m.spare, -1);
		EXPECT_EQ(m.left | m.bottom | m.right | m.top, 0);
		EXPECT_TRUE(m.items.empty());
	}
	mbar.mbar_init_popup();
	EXPECT_EQ(popup().left, -1);
	EXPECT_EQ(popup().top, -1);
}

TEST_F(Menus, WithTheBlankTableNoMenuStaysOpen)
{
	// A press anywhere but (0, 0) opens nothing.
	mouse(5, 5);
	mbar.mbar_select_an_item_click();
	EXPECT_EQ(mbar.open_menu, -1);
	mbar.mbar_select_an_item_release();
	EXPECT_EQ(mbar.open_menu, -1);

	// (0, 0) lies in every blank menu's rectangle: the press opens blank menu
	// 0, and the end-of-frame hover test finds blank menu 1 under the mouse,
	// which closes it again before anything is drawn.
	mouse(0, 0);
	mnw.btn_down[0] = 1;
	mbar.mbar_select_an_item_click();
	EXPECT_EQ(mbar.open_menu, 0);
	EXPECT_EQ(mnw.btn_down[0], 0); // the press is the bar's
	EXPECT_EQ(mbar.mbar_in_any_menu(), 1);
	MACIBM_handle_click(0);
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(mbar.mbar_in_any_menu(), 0);

	// The bar's tests.
	mouse(100, 750);
	EXPECT_EQ(mbar.showing_any_menus(), 0);
	mouse(100, 750.5f);
	EXPECT_EQ(mbar.showing_any_menus(), 1);
	EXPECT_EQ(mbar.mbar_check_point(0, 0), 0);
}

TEST_F(Menus, PopupRowsAndSlot)
{
	const std::vector<std::string> items = {"Macintosh", "Windows", "Linux"};
	int selected = 0, scroll = 0;
	mbar.mbar_fill_popup(200, 300, 60, items, &selected, &scroll);
	EXPECT_EQ(mbar.open_menu, k_mbar_popup_slot);
	EXPECT_EQ(popup().parent, -1);
	EXPECT_EQ(popup().bottom, 276);
	EXPECT_EQ(popup().top, 312);
	EXPECT_EQ(popup().left, 200 - 30 - 2);
	EXPECT_EQ(popup().right, 200 + 30 + 4);
	EXPECT_EQ(rows(), (std::vector<std::pair<int, int>>{{297, 309}, {285, 297}, {273, 285}}));
	EXPECT_EQ(popup().items[1].name, "Windows");
	EXPECT_EQ(popup().items[2].left, popup().left);
	EXPECT_EQ(scroll, 0);

	// The second row selected: the popup moves up a row.
	selected = 1;
	mbar.mbar_fill_popup(200, 300, 60, items, &selected, &scroll);
	EXPECT_EQ(rows(), (std::vector<std::pair<int, int>>{{309, 321}, {297, 309}, {285, 297}}));

	// Surplus rows go; a separator is 2 high.
	selected = 0;
	mbar.mbar_fill_popup(200, 300, 60, {"a", "-", "b"}, &selected, &scroll);
	EXPECT_EQ(rows(), (std::vector<std::pair<int, int>>{{297, 309}, {295, 297}, {283, 295}}));
	mbar.mbar_fill_popup(200, 300, 60, {"a"}, &selected, &scroll);
	EXPECT_EQ(popup().items.size(), 1u);

	// The panel's box: the named rows with 2 more below and above.
	mbar.mbar_fill_popup(200, 300, 60, items, &selected, &scroll);
	float box[4];
	mbar.mbar_panel_box(box);
	EXPECT_EQ(box[0], 168);
	EXPECT_EQ(box[1], 271);
	EXPECT_EQ(box[2], 234);
	EXPECT_EQ(box[3], 311);
	EXPECT_EQ(mbar.mbar_check_point(200, 280), 1);
	EXPECT_EQ(mbar.mbar_check_point(200, 310), 0);
}

TEST_F(Menus, PopupNudgesItselfIntoTheSubWindowARowAFrame)
{
	wins.win_w = 700;
	wins.win_h = 380;
	const std::vector<std::string> items = {"1", "2", "3", "4", "5"};
	// Selected last near the top: rows reach above 380 - 18.
	int selected = 4, scroll = 0;
	std::vector<int> scrolls;
	for (int frame = 0; frame < 6; ++frame) {
		mbar.mbar_fill_popup(200, 340, 40, items, &selected, &scroll);
		scrolls.push_back(scroll);
	}
	// Row k = 4 + scroll is level with the list; the top row reaches
	// 337 + 12 (k + 1): it fits below 362 once scroll is -3.
	EXPECT_EQ(scrolls, (std::vector<int>{-1, -2, -3, -3, -3, -3}));
	EXPECT_EQ(popup().items[0].top, 361);

	// Near the bottom it moves up.
	selected = 0;
	scroll = 0;
	for (int frame = 0; frame < 6; ++frame)
		mbar.mbar_fill_popup(200, 20, 40, items, &selected, &scroll);
	EXPECT_EQ(scroll, 3);
	EXPECT_EQ(popup().items[4].bottom, 5);

	// Taller than the space: the two nudges cancel and it stops.
	wins.win_h = 60;
	selected = 2;
	scroll = 0;
	for (int frame = 0; frame < 4; ++frame)
		mbar.mbar_fill_popup(200, 20, 40, items, &selected, &scroll);
	EXPECT_EQ(scroll, 0);
}

TEST_F(Menus, HoverExcludesTheTopEdgeChoosingIncludesItAndEqualsRowsAreText)
{
	int selected = 0, scroll = 0;
	mbar.popup_owner = 4242;
	mbar.mbar_fill_popup(200, 300, 60, {"=Choose one", "Windows", "-", "Linux"}, &selected, &scroll);
	// Rows: 297-309 "=..", 285-297 Windows, 283-285 groove, 271-283 Linux.
	mouse(200, 303);
	EXPECT_EQ(mbar.mbar_hover_row(), -1);
	EXPECT_EQ(mbar.mbar_select_an_item(), 0); // "=" is never chosen
	mouse(200, 297);			  // Windows' top edge
	EXPECT_EQ(mbar.mbar_hover_row(), -1);
	mouse(200, 296);
	EXPECT_EQ(mbar.mbar_hover_row(), 1);
	mouse(200, 284); // the groove
	EXPECT_EQ(mbar.mbar_hover_row(), -1);
	mouse(200, 283); // Linux' top edge: chosen, though not hovered
	EXPECT_EQ(mbar.mbar_hover_row(), -1);
	mnw.btn_down[0] = mnw.btn_down[1] = 1;
	EXPECT_EQ(mbar.mbar_select_an_item(), 1);
	EXPECT_EQ(mbar.chosen_item, 3);
	EXPECT_EQ(mbar.chosen_owner, 4242);
	EXPECT_EQ(mbar.popup_owner, 0);
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(mnw.btn_down[0] + mnw.btn_down[1], 0);
}

TEST_F(Menus, APressOffThePopupClosesIt)
{
	int selected = 0, scroll = 0;
	mbar.popup_owner = 99;
	mbar.mbar_fill_popup(200, 300, 60, {"a", "b"}, &selected, &scroll);
	wins.cur_win = 998; // in a modal window titles are not considered
	mouse(500, 100);
	MACIBM_handle_click(0);
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(mbar.popup_owner, 0);
	EXPECT_EQ(mbar.chosen_owner, 0);
}

// A menu put into the table (the installer adds none): a chosen item's
// command reaches the application's menu hook, by two clicks or by a press
// on the title dragged to the item; a separator, a press elsewhere and the
// popup's rows hand nothing to it.
std::vector<int> g_commands;
void record_command(int command)
{
	g_commands.push_back(command);
}

TEST_F(Menus, AChosenItemOfABarMenuReachesTheMenuHook)
{
	menu_struct& file = mbar.menus[3];
	file.name = "File";
	file.left = 0, file.bottom = 750, file.right = 60, file.top = 768;
	file.items = {{"Open", 41, 0, 720, 120, 732}, {"-", 0, 0, 718, 120, 720}, {"Quit", 42, 0, 706, 120, 718}};
	MACIBM_set_app_handlemenu(record_command);
	g_commands.clear();

	// Two clicks: the title opens the menu, the item is chosen.
	mouse(30, 760);
	mbar.mbar_select_an_item_click();
	ASSERT_EQ(mbar.open_menu, 3);
	mouse(50, 712);
	mnw.btn_down[0] = 1;
	mbar.mbar_select_an_item_click();
	EXPECT_EQ(g_commands, std::vector<int>{42});
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(mnw.btn_down[0], 0); // no widget sees the press

	// Pressed on the title, dragged to the first item, released there.
	mouse(30, 760);
	mbar.mbar_select_an_item_click();
	mouse(50, 726);
	mbar.mbar_select_an_item_release();
	EXPECT_EQ(g_commands, (std::vector<int>{42, 41}));

	// A separator chooses nothing; a press off the menu closes it.
	mouse(30, 760);
	mbar.mbar_select_an_item_click();
	mouse(50, 719);
	mbar.mbar_select_an_item_release();
	EXPECT_EQ(mbar.open_menu, 3);
	mouse(500, 300);
	mbar.mbar_select_an_item_click();
	EXPECT_EQ(mbar.open_menu, -1);
	EXPECT_EQ(g_commands.size(), 2u);

	// The popup's rows go back to their list, not to the hook.
	int selected = 0, scroll = 0;
	mbar.popup_owner = 77;
	mbar.mbar_fill_popup(200, 300, 60, {"a", "b"}, &selected, &scroll);
	mouse(200, 300);
	mbar.mbar_select_an_item_click();
	EXPECT_EQ(mbar.chosen_owner, 77);
	EXPECT_EQ(g_commands.size(), 2u);
	MACIBM_set_app_handlemenu(nullptr);
}

} // namespace
