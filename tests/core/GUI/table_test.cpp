// The table widget over a recording model, without GL: column edges and
// find_column, shown texts, the spare height and the row under a press, the
// press rules, the popups kept in the window, committing an edit, and the
// faults each guarded form avoids (run under AddressSanitizer and
// UndefinedBehaviorSanitizer).

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "core/GUI/GUI_utils.h"
#include "core/OGL/OGL_text.h"
#include "core/files/UTL_paths.h"
#include "support/test_support.h"
#include "table_fakes.h"

using namespace gui_test;

namespace {

// A 300 by 150 table at the origin: columns 0-100, 100-200, 200-300, five
// rows of 20 above a spare height of 50 (row r from 50 + 20 r).
class Table : public GuiTest {
protected:
	// The resource folder points at the test data. A 16-wide texture is stored under
	// "disclose.png" in s_tex_map. The table is built over content with a row height of 20 and
	// given the fixture's bounds and three column edges.
	void SetUp() override
	{
		GuiTest::SetUp();
		UTL_set_resource_folder(test_support::resource_folder());
		// The disclosure triangle, 16 pixels wide, already in the cache.
		disclose = std::make_unique<TEX_obj>(0, 0, "disclose.png", 1, 0x220802, 4);
		disclose->src_width = 16;
		s_tex_map["disclose.png"] = res_info_t{disclose.get(), 0, 1.0f, 0};
		table = std::make_unique<pnl_table>(&content, 20.0f, nullptr);
		const int b[4] = {0, 0, 300, 150};
		table->set_bounds(b);
		table->column_rights = {100, 200, 300};
	}
	// The table goes first, while s_tex_map and the texture it may use still exist. The resource
	// folder and the base state are cleared after it.
	void TearDown() override
	{
		table.reset();
		s_tex_map.clear();
		disclose.reset();
		UTL_set_resource_folder("");
		GuiTest::TearDown();
	}
	// An editable text cell. Selectable, edit_selectable and draggable are left at their defaults.
	static pnl_cell_content text_cell(const std::string& text)
	{
		pnl_cell_content c;
		c.kind = pnl_cell_text;
		c.text = text;
		c.editable = 1;
		return c;
	}
	// Every press uses button 0.
	gui_event_result press(float x, float y, int clicks = 1) { return table->click_down(x, y, 0, clicks); }

	fake_content content{3, 5};
	std::unique_ptr<TEX_obj> disclose;
	std::unique_ptr<pnl_table> table;
};

// ---------------------------------------------------------------------------
// Columns

TEST_F(Table, ColumnEdgesRepeatTheLastWidth)
{
	// Past the listed edges, each further column adds the last width. {100, 150} has a last width
	// of 50, so column 2 ends at 200 and column 4 at 300. A single edge of 80 counts as width 80,
	// so column 3 ends at 320. With no edges, column 7 is expected to end at 70.
	table->column_rights = {100, 150};
	EXPECT_EQ(table->get_column_right(0), 100);
	EXPECT_EQ(table->get_column_right(1), 150);
	EXPECT_EQ(table->get_column_right(2), 200);
	EXPECT_EQ(table->get_column_right(4), 300);
	table->column_rights = {80};
	EXPECT_EQ(table->get_column_right(3), 320);
	table->column_rights.clear();
	EXPECT_EQ(table->get_column_right(7), 70);
}

TEST_F(Table, FindColumnNeverPassesTheColumnCount)
{
	table->column_rights = {100, 150};
	content.columns = 6;
	struct {
		float x;
		int column;
	} cases[] = {{100, 1}, {99.5f, 0}, {0, 0}, {-50, 0}, {150, 2}, {260, 4}, {1e30f, 6}, {-1e30f, 0}};
	for (const auto& c : cases)
		EXPECT_EQ(table->find_column(c.x), c.column) << c.x;
	content.columns = 3;
	EXPECT_EQ(table->find_column(260), 3);
	table->column_rights.clear();
	EXPECT_EQ(table->find_column(25), 2);
	EXPECT_EQ(table->find_column(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(Table, ALastColumnNarrowerThanOneUnitCountsAsOneWide)
{
	content.columns = 100;
	table->column_rights = {100, 100.5f};
	EXPECT_EQ(table->find_column(105), 2 + 4);
	table->column_rights = {5, 5};
	EXPECT_EQ(table->find_column(40), 2 + 35);
	table->column_rights = {7, 3}; // not increasing: a negative width
	EXPECT_EQ(table->find_column(20), 2 + 17);
}

// ---------------------------------------------------------------------------
// Shown texts

TEST_F(Table, FormatContentByKind)
{
	// Kind 1 and kind 5 show the text, kind 2 the value and kind 3 the real value with clamped
	// decimals. Kind 4 shows one '-'-separated part of the text, its index clamped to the parts:
	// -1 shows "a" and 9 shows "c". A text with no '-' shows whole, and an empty part shows "".
	// Kinds 0, 6, 7, 10, 11 and -1 show nothing.
	struct {
		int kind;
		std::string text;
		int value;
		float real;
		int decimals;
		std::string shown;
	} cases[] = {
		{0, "t", 1, 1, 1, ""},
		{1, "words", 0, 0, 0, "words"},
		{2, "", -7, 0, 0, "-7"},
		{3, "", 0, 2.5f, 2, "2.50"},
		{3, "", 0, 2.5f, -3, "2"},		     // decimals below 0 count as 0
		{3, "", 0, 2.5f, 40, "2.50000000000000000"}, // above 17 as 17
		{3, "", 0, 1e30f, 1000000, "1000000015047466219876688855040.00000000000000000"},
		{4, "x-y", 5, 0, 0, "y"},
		{4, "a-b-c", 0, 0, 0, "a"},
		{4, "a-b-c", 1, 0, 0, "b"},
		{4, "a-b-c", 2, 0, 0, "c"},
		{4, "a-b-c", 9, 0, 0, "c"},
		{4, "a-b-c", -1, 0, 0, "a"}, // a negative part shows part 0
		{4, "abc", 2, 0, 0, "abc"},
		{4, "a--c", 1, 0, 0, ""},
		{5, "typed", 0, 0, 0, "typed"},
		{6, "t", 1, 0, 0, ""},
		{7, "t", 1, 0, 0, ""},
		{10, "t", 1, 0, 0, ""},
		{11, "t", 1, 0, 0, ""},
		{-1, "t", 1, 0, 0, ""},
	};
	for (const auto& c : cases) {
		pnl_cell_content cell;
		cell.kind = c.kind;
		cell.text = c.text;
		cell.value = c.value;
		cell.real_value = c.real;
		cell.decimals = c.decimals;
		EXPECT_EQ(table->format_content(cell), c.shown) << c.kind << " " << c.text << " " << c.value;
	}
}

// ---------------------------------------------------------------------------
// Rows and presses

TEST_F(Table, RowsSitAtTheTopAboveTheSpareHeight)
{
	// The spare height is 150 - 5 × 20 = 50. A press maps to row (y - 50) / 20: y 70 gives row 1,
	// and y 49 lies below the rows and passes on. The edges x 300 and y 150 still land in column 2
	// and row 4. Nine rows need 180, more than 150, so there is no spare height.
	EXPECT_EQ(table->spare_height(), 50);
	for (int r = 0; r < 5; ++r)
		for (int c = 0; c < 3; ++c)
			content.cell(c, r).selectable = 1;
	struct {
		float x, y;
		const char* journal;
	} cases[] = {
		{10, 55, "select(0,0)"},   {10, 49, ""},
		{10, 50, "select(0,0)"},   {10, 70, "select(0,1)"},
		{150, 149, "select(1,4)"}, {299, 150, "select(2,4)"},
		{300, 60, "select(2,0)"},
	};
	for (const auto& c : cases) {
		journal().clear();
		const gui_event_result r = press(c.x, c.y);
		EXPECT_EQ(joined(), c.journal) << c.x << "," << c.y;
		EXPECT_TRUE(r == (*c.journal ? gui_ate_it : gui_pass_it_up)) << c.x << "," << c.y;
	}
	// Taller than the table: no spare height.
	content.rows = 9;
	EXPECT_EQ(table->spare_height(), 0);
}

TEST_F(Table, AnEmptyModelOrRowsOfNoHeightPassEveryPressOn)
{
	content.cell(0, 0).selectable = 1;
	const float heights[] = {0.0f, -20.0f, std::numeric_limits<float>::quiet_NaN()};
	for (float h : heights) {
		table->row_height = h;
		EXPECT_TRUE(press(10, 55) == gui_pass_it_up) << h;
		EXPECT_TRUE(press(10, 149) == gui_pass_it_up) << h;
	}
	table->row_height = 20;
	content.rows = 0;
	EXPECT_TRUE(press(10, 55) == gui_pass_it_up);
	content.rows = 5;
	content.columns = 0;
	EXPECT_TRUE(press(10, 55) == gui_pass_it_up);
	EXPECT_EQ(joined(), "");
}

TEST_F(Table, ThePressRules)
{
	struct {
		int selectable, edit_selectable, editable, draggable;
		const char* action;
	} rules[] = {
		{1, 0, 0, 0, "select"}, {1, 0, 1, 1, "select"},	 {1, 1, 0, 0, "select"}, {1, 1, 0, 1, "drag"},
		{1, 1, 1, 1, "drag"},	{1, 1, 1, 0, "edit"},	 {0, 0, 1, 1, "drag"},	 {0, 0, 1, 0, "edit"},
		{0, 1, 0, 1, "drag"},	{0, 0, 0, 0, "nothing"},
	};
	for (const auto& r : rules) {
		// Drops any edit left by the previous row without writing it back, so editing reflects
		// only this press.
		table->commit_changes(0);
		pnl_cell_content c = text_cell("abc");
		c.selectable = r.selectable;
		c.edit_selectable = r.edit_selectable;
		c.editable = r.editable;
		c.draggable = r.draggable;
		content.cell(1, 2) = c;
		journal().clear();
		table->handled = 0;
		const gui_event_result res = press(150, 95);
		const std::string j = joined();
		std::string got = "nothing";
		if (j.find("select(1,2)") != std::string::npos)
			got = "select";
		else if (j.find("start_drag") != std::string::npos)
			got = "drag";
		else if (table->editing)
			got = "edit";
		EXPECT_EQ(got, r.action) << r.selectable << r.edit_selectable << r.editable << r.draggable;
		EXPECT_TRUE(res == (got == "drag" ? gui_pass_it_up : gui_ate_it));
		EXPECT_EQ(table->handled, got == "drag" ? 0 : 1);
	}
}

TEST_F(Table, ADoubleClickOrAPressOnTheEditedCellEditsADraggableCell)
{
	// A double click on a draggable, editable cell opens the editor and starts no drag. A single
	// press on the same cell then goes to the editor (editor_press 1) and not to a drag.
	pnl_cell_content c = text_cell("abc");
	c.draggable = 1;
	content.cell(1, 2) = c;
	EXPECT_TRUE(press(150, 95, 2) == gui_ate_it);
	EXPECT_EQ(table->editing, 1);
	EXPECT_EQ(joined(), "");
	EXPECT_EQ(table->editor_press, 0);
	// Now a single press on the same cell goes to the editor.
	EXPECT_TRUE(press(150, 95) == gui_ate_it);
	EXPECT_EQ(table->editor_press, 1);
	EXPECT_EQ(joined(), "");
}

TEST_F(Table, ADragStartsWhenTheModelAgreesWithTheTableAsItsDescriptor)
{
	// An indent of 2 moves the content to 100 + 2 × 10 = 120, so the model gets the rectangle
	// [120, 90, 200, 110] for row 2. drag_rect keeps it relative to the press at (150, 95): -30,
	// -5, 50, 15. While the model answers 1, no drag focus is set. With 0, the table becomes
	// button 1's drag focus until it is destroyed, and destruction also takes it out of
	// content.tables.
	pnl_cell_content c = text_cell("abc");
	c.draggable = 1;
	c.indent = 2;
	content.cell(1, 2) = c;
	EXPECT_TRUE(press(150, 95) == gui_pass_it_up);
	EXPECT_EQ(joined(), "start_drag(1,2,150,95,[120,90,200,110],0)");
	EXPECT_EQ(gui_event_dispatcher::drag_focus[0], nullptr);
	EXPECT_EQ(std::vector<float>(table->drag_rect, table->drag_rect + 4), (std::vector<float>{-30, -5, 50, 15}));

	content.drag_answer = 0;
	table->click_down(150, 95, 1, 1);
	EXPECT_EQ(gui_event_dispatcher::drag_focus[1], static_cast<gui_drag_data*>(table.get()));
	table.reset(); // a table that goes ends its drag
	EXPECT_EQ(gui_event_dispatcher::drag_focus[1], nullptr);
	EXPECT_TRUE(content.tables.empty());
}

TEST_F(Table, TheDisclosureTriangleTogglesOnlyWhenExpandable)
{
	pnl_cell_content c = text_cell("abc");
	c.disclosure = 1;
	c.indent = 1;
	content.cell(0, 0) = c;
	// The content starts at 0 + 10 + 16 / 2 = 18.
	EXPECT_TRUE(press(17.9f, 55) == gui_ate_it);
	EXPECT_EQ(joined(), "");
	content.cell(0, 0).expandable = 1;
	EXPECT_TRUE(press(5, 55) == gui_ate_it);
	EXPECT_EQ(joined(), "toggle(0,0)");
	EXPECT_EQ(table->editing, 0);
	// Right of it the cell is edited, its text indented past the triangle.
	EXPECT_TRUE(press(18, 55) == gui_ate_it);
	EXPECT_EQ(table->editing, 1);
	EXPECT_EQ(table->edit_indent, 18);
}

TEST_F(Table, CheckBoxesToggleInTheirBoxAndButtonsRightOfTheIndent)
{
	pnl_cell_content box;
	box.kind = 8;
	box.editable = 1;
	box.value = 0;
	content.cell(2, 0) = box;
	EXPECT_TRUE(press(250, 55) == gui_ate_it); // right of the box (200 to 220)
	EXPECT_EQ(joined(), "");
	EXPECT_TRUE(press(219.5f, 55) == gui_ate_it);
	EXPECT_EQ(joined(), "set(2,0)");
	EXPECT_EQ(content.cell(2, 0).value, 1);
	journal().clear();
	press(200, 55);
	EXPECT_EQ(content.cell(2, 0).value, 0);

	pnl_cell_content button;
	button.kind = pnl_cell_button;
	button.editable = 1;
	button.indent = 1;
	button.text = "same";
	content.cell(1, 0) = button;
	journal().clear();
	press(105, 55);
	EXPECT_EQ(joined(), "");
	press(110, 55);
	EXPECT_EQ(joined(), "set(1,0)");
	EXPECT_EQ(content.cell(1, 0).text, "same");

	// Not editable: nothing, but the press is still taken.
	content.cell(2, 0).editable = 0;
	journal().clear();
	EXPECT_TRUE(press(210, 55) == gui_ate_it);
	EXPECT_EQ(joined(), "");
}

// ---------------------------------------------------------------------------
// Popups

void three_choices(const std::string& typed, std::vector<std::string>& choices, void*)
{
	// For typed "ab" this gives "ab-1", "ab-2" and "ab-3".
	choices = {typed + "-1", typed + "-2", typed + "-3"};
}
void no_choices(const std::string&, std::vector<std::string>& choices, void*)
{
	// Leaves no choices, so the popup opens empty.
	choices.clear();
}

TEST_F(Table, APartListLiesLevelWithItsCellAndAPickSetsThePart)
{
	pnl_cell_content c;
	c.kind = pnl_cell_part;
	c.editable = 1;
	c.text = "red-green-blue";
	c.value = 1;
	content.cell(1, 2) = c; // 100 to 200, rows 90 to 110
	EXPECT_TRUE(press(150, 95) == gui_ate_it);
	ASSERT_EQ(table->popup_open, 1);
	EXPECT_EQ(gui_get_popup_focus(), table.get());
	EXPECT_EQ(table->choices, (std::vector<std::string>{"red", "green", "blue"}));
	// The current part's row (the second) level with the cell.
	const float left = 100 - 12 + 3, bottom = 90 - 1 * 20 - 12 + 4;
	const float widest =
		std::max({10.0f, OGL_measure_string("red"), OGL_measure_string("green"), OGL_measure_string("blue")});
	EXPECT_EQ(table->popup_rect[0], left);
	EXPECT_EQ(table->popup_rect[1], bottom);
	EXPECT_FLOAT_EQ(table->popup_rect[2], left + 24 + widest);
	EXPECT_EQ(table->popup_rect[3], bottom + 24 + 60);

	// The third row (blue) is from bottom + 12 + 40 to + 60.
	EXPECT_TRUE(press(100, bottom + 12 + 45) == gui_ate_it);
	EXPECT_EQ(joined(), "set(1,2)");
	EXPECT_EQ(content.cell(1, 2).value, 2);
	EXPECT_EQ(table->popup_open, 0);
	EXPECT_EQ(gui_get_popup_focus(), nullptr);

	// Opened at the left edge it moves right into the window.
	content.cell(0, 2) = c;
	press(50, 95);
	EXPECT_EQ(table->popup_rect[0], 0);
	EXPECT_FLOAT_EQ(table->popup_rect[2], 24 + widest);
	// A press outside a part list closes it and is handled as any other.
	journal().clear();
	press(250, 140);
	EXPECT_EQ(table->popup_open, 0);
	EXPECT_EQ(gui_get_popup_focus(), nullptr);
}

TEST_F(Table, APartListKeepsItsFirstPartLevelForANegativeIndexAndAPickPastTheEndTakesTheLast)
{
	pnl_cell_content c;
	c.kind = pnl_cell_part;
	c.editable = 1;
	c.text = "a-b";
	c.value = -4;
	content.cell(1, 4) = c; // rows 130 to 150
	press(150, 135);
	ASSERT_EQ(table->popup_open, 1);
	EXPECT_EQ(table->popup_rect[1], 130 - 12 + 4);
	// The very top border of the list gives the row past the last part.
	press(table->popup_rect[0] + 1, table->popup_rect[3] - 12);
	EXPECT_EQ(content.cell(1, 4).value, 1);
}

TEST_F(Table, AFilterPopupOpensWithTheEditAndAPickCommitsIt)
{
	pnl_cell_content c = text_cell("ab");
	c.kind = pnl_cell_filtered;
	c.filter = three_choices;
	content.cell(1, 3) = c; // rows 110 to 130
	press(150, 115);
	ASSERT_EQ(table->editing, 1);
	ASSERT_EQ(table->popup_open, 1);
	EXPECT_EQ(gui_get_popup_focus(), table.get());
	EXPECT_EQ(table->choices, (std::vector<std::string>{"ab-1", "ab-2", "ab-3"}));
	// Top left at (content left - 9, cell bottom + 10); (120 - 24) / 20 = 4
	// rows fit, so all three show.
	EXPECT_EQ(table->popup_rect[0], 100 - 9);
	EXPECT_EQ(table->popup_rect[3], 120);
	EXPECT_EQ(table->popup_rect[1], 120 - 60 - 24);
	EXPECT_EQ(table->popup_scroll, 0);

	// A press in the table outside the list keeps a filter popup open.
	press(250, 140);
	EXPECT_EQ(table->popup_open, 1);
	EXPECT_EQ(table->editing, 1);

	journal().clear();
	press(100, 36 + 12 + 25); // the second choice
	EXPECT_EQ(joined(), "set(1,3)");
	EXPECT_EQ(content.cell(1, 3).text, "ab-2");
	EXPECT_EQ(table->editing, 0);
	EXPECT_EQ(table->popup_open, 0);
	EXPECT_TRUE(table->choices.empty());
	EXPECT_EQ(gui_get_popup_focus(), nullptr);
}

TEST_F(Table, AFilterPopupWithMoreChoicesThanFitScrolls)
{
	pnl_cell_content c = text_cell("ab");
	c.kind = pnl_cell_filtered;
	c.filter = three_choices;
	content.cell(1, 1) = c; // rows 70 to 90: (80 - 24) / 20 = 2 rows fit
	press(150, 75);
	EXPECT_EQ(table->popup_rect[1], 80 - 40 - 24);
	EXPECT_EQ(table->popup_scroll, 1); // 0 + 3 new choices, kept within 0 and 3 - 2
	journal().clear();
	press(100, 16 + 12 + 5); // the first row shown: choice 1 + 0
	EXPECT_EQ(content.cell(1, 1).text, "ab-2");
}

TEST_F(Table, APickInAnEmptyFilterPopupPicksNothing)
{
	pnl_cell_content c = text_cell("ab");
	c.kind = pnl_cell_filtered;
	c.filter = no_choices;
	content.cell(1, 1) = c;
	press(150, 75);
	ASSERT_EQ(table->popup_open, 1);
	journal().clear();
	EXPECT_TRUE(press(table->popup_rect[0] + 1, table->popup_rect[1] + 12) == gui_ate_it);
	EXPECT_EQ(joined(), "");
	EXPECT_EQ(table->editing, 1);
	EXPECT_EQ(table->edit_text, "ab");
}

TEST_F(Table, APopupIsKeptInsideTheWindow)
{
	table->edit_text = "x";
	// A popup as wide as its widest choice plus 24, opened at x 900.
	auto wide = [](const std::string&, std::vector<std::string>& out, void*) { out = {std::string(40, 'W')}; };
	table->change_filter_to(wide, nullptr, nullptr, 900, 300);
	const float width = 24 + OGL_measure_string(std::string(40, 'W'));
	EXPECT_GT(width, 124);
	EXPECT_FLOAT_EQ(table->popup_rect[2], 1024);
	EXPECT_FLOAT_EQ(table->popup_rect[0], 1024 - width);

	// Too high, then too low; an empty list is 10 + 24 wide.
	table->change_filter_to(nullptr, nullptr, nullptr, 0, 0);
	table->change_filter_to(no_choices, nullptr, nullptr, 1000, 790);
	EXPECT_EQ(std::vector<float>(table->popup_rect, table->popup_rect + 4),
		  (std::vector<float>{990, 744, 1024, 768}));
	table->change_filter_to(nullptr, nullptr, nullptr, 0, 0);
	table->change_filter_to(three_choices, nullptr, nullptr, -20, 10);
	EXPECT_EQ(table->popup_rect[0], 0);
	EXPECT_EQ(table->popup_rect[1], 0);
	EXPECT_EQ(table->popup_rect[3], 24);
	table->change_filter_to(nullptr, nullptr, nullptr, 0, 0);
}

TEST_F(Table, TheScrollFollowsTheChoicesAndStaysInRange)
{
	int n = 30;
	auto many = [](const std::string&, std::vector<std::string>& out, void* ref) {
		out.assign(size_t(*static_cast<int*>(ref)), "c");
	};
	// From y 224: (224 - 24) / 20 = 10 rows fit.
	table->change_filter_to(many, nullptr, &n, 100, 224);
	EXPECT_EQ(table->popup_rect[1], 224 - 200 - 24);
	EXPECT_EQ(table->popup_scroll, 20); // 0 + 30, kept within 0 and 20
	n = 25;
	table->change_filter_to(many, nullptr, &n, 100, 224);
	EXPECT_EQ(table->popup_scroll, 15);
	n = 4;
	table->change_filter_to(many, nullptr, &n, 100, 224);
	EXPECT_EQ(table->popup_scroll, 0);
	EXPECT_EQ(table->popup_rect[1], 224 - 80 - 24);
	table->row_height = 0;
	table->change_filter_to(many, nullptr, &n, 100, 224);
	EXPECT_EQ(table->popup_open, 1);
	table->change_filter_to(nullptr, nullptr, nullptr, 0, 0);
}

TEST_F(Table, TheTableGivesUpOnlyItsOwnPopupFocus)
{
	fake_widget other("other", nullptr, 0, 0, 1, 1);
	pnl_cell_content c = text_cell("ab");
	c.kind = pnl_cell_filtered;
	c.filter = three_choices;
	content.cell(1, 1) = c;
	press(150, 75);
	ASSERT_EQ(gui_get_popup_focus(), table.get());
	gui_take_popup_focus(&other);
	journal().clear();
	table->commit_changes(0);
	EXPECT_EQ(gui_get_popup_focus(), &other);
	EXPECT_EQ(joined(), "");
	EXPECT_EQ(table->popup_open, 0);
	gui_forget_popup_focus(&other);
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(Table, StartEditSelectsTheShownTextAndAsksForTheKeyboard)
{
	// Three decimals show 3.25 as "3.250", all five characters selected, and an indent of 2 gives
	// edit_indent 20. The keyboard is asked for and no popup opens. A later press at 221, inside
	// the text that starts at 220, collapses the selection to a caret before its end.
	pnl_cell_content c;
	c.kind = pnl_cell_real;
	c.real_value = 3.25f;
	c.decimals = 3;
	c.editable = 1;
	c.indent = 2;
	content.cell(2, 3) = c;
	press(260, 115);
	EXPECT_EQ(table->edit_text, "3.250");
	EXPECT_EQ(table->edit_column, 2);
	EXPECT_EQ(table->edit_row, 3);
	EXPECT_EQ(table->edit_indent, 20);
	EXPECT_TRUE(table->keyboard.focus_request);
	int s = -1, e = -1;
	OGLE_GetSelection(table->editor.rec(), &s, &e);
	EXPECT_EQ(s, 0);
	EXPECT_EQ(e, 5);
	EXPECT_EQ(table->popup_open, 0);

	// A press in the edited text puts the caret there.
	press(221, 115);
	OGLE_GetSelection(table->editor.rec(), &s, &e);
	EXPECT_EQ(s, e);
	EXPECT_LT(e, 5);
	EXPECT_EQ(table->editor_press, 1);
}

TEST_F(Table, CommitWritesTheTextBackByKind)
{
	struct {
		int kind;
		int editable;
		std::string typed;
		int value;
		float real;
		std::string text;
	} cases[] = {
		{pnl_cell_int, 1, "42", 42, 0, "orig"},
		{pnl_cell_int, 1, "12abc", 12, 0, "orig"},
		{pnl_cell_int, 1, "abc", 0, 0, "orig"},
		{pnl_cell_int, 1, "99999999999", INT_MAX, 0, "orig"},
		{pnl_cell_int, 1, "-99999999999", INT_MIN, 0, "orig"},
		{pnl_cell_int, 1, "99999999999999999999999", INT_MAX, 0, "orig"},
		{pnl_cell_real, 1, "2.5x", 7, 2.5f, "orig"},
		{pnl_cell_real, 1, "1e300", 7, FLT_MAX, "orig"},
		{pnl_cell_real, 1, "-1e300", 7, -FLT_MAX, "orig"},
		{pnl_cell_real, 1, "1e-300", 7, 0, "orig"},
		{pnl_cell_text, 1, "new", 7, 0, "new"},
		{pnl_cell_filtered, 1, "new", 7, 0, "new"},
		{pnl_cell_part, 1, "new", 7, 0, "orig"},
		{pnl_cell_text, 0, "new", 7, 0, "orig"}, // not editable: handed back unchanged
	};
	for (const auto& c : cases) {
		pnl_cell_content cell;
		cell.kind = c.kind;
		cell.editable = c.editable;
		cell.value = 7;
		cell.text = "orig";
		content.cell(0, 0) = cell;
		table->start_edit(0, 0, cell, 0, 0);
		table->edit_text = c.typed;
		journal().clear();
		table->commit_changes(1);
		EXPECT_EQ(joined(), "set(0,0)") << c.typed;
		EXPECT_EQ(content.cell(0, 0).value, c.value) << c.typed;
		EXPECT_EQ(content.cell(0, 0).real_value, c.real) << c.typed;
		EXPECT_EQ(content.cell(0, 0).text, c.text) << c.typed;
		EXPECT_EQ(table->editing, 0);
	}
	// Dropped, and nothing when no edit is open.
	table->start_edit(0, 0, content.cell(0, 0), 0, 0);
	journal().clear();
	// commit_changes(0) drops the open edit. The second commit then finds no edit open, so the
	// journal stays empty.
	table->commit_changes(0);
	table->commit_changes(1);
	EXPECT_EQ(joined(), "");
}

TEST_F(Table, ANewEditCommitsTheOpenOne)
{
	content.cell(0, 0) = text_cell("first");
	content.cell(1, 0) = text_cell("second");
	press(50, 55);
	table->edit_text = "changed";
	journal().clear();
	press(150, 55);
	EXPECT_EQ(joined(), "set(0,0)");
	EXPECT_EQ(content.cell(0, 0).text, "changed");
	EXPECT_EQ(table->edit_text, "second");
	EXPECT_EQ(table->edit_column, 1);
}

TEST_F(Table, TheModelTellsItsTablesAndFollowersOfNewCounts)
{
	fake_widget parent("parent", nullptr, 0, 0, 1, 1);
	fake_widget follower("follower", &parent, 0, 0, 1, 1);
	content.followers.push_back(&follower);
	table->repack = 0;
	// The table and every follower end with repack 12, and the follower's parent with 12 | 1.
	content.notify_row_col_count_changed();
	EXPECT_EQ(table->repack, 12);
	EXPECT_EQ(follower.repack, 12);
	EXPECT_EQ(parent.repack, 12 | 1);
}

} // namespace
