/*
 * Keeps cells in a map keyed by (column, row). get_cell reads through operator[], so a cell never
 * set is default-built, stored and then copied out. The editing and selection calls journal their
 * arguments. start_cell_drag journals its rectangle and returns drag_answer; the table tests
 * expect a 0 to make the table itself the button's drag focus.
 */
#ifndef TABLE_FAKES_H
#define TABLE_FAKES_H

// A table model over a grid of cells that writes every call into the test
// journal.

#include <map>
#include <utility>

#include "core/GUI/GUI_table.h"
#include "gui_fakes.h"

namespace gui_test {

class fake_content : public pnl_table_content {
public:
	fake_content(int columns, int rows) : columns(columns), rows(rows) {}
	int get_column_count() override { return columns; }
	int get_row_count() override { return rows; }
	void get_cell(int c, int r, pnl_cell_content* out) override { *out = cells[{c, r}]; }
	void set_cell(int c, int r, const pnl_cell_content* in) override
	{
		note("set(" + std::to_string(c) + "," + std::to_string(r) + ")");
		cells[{c, r}] = *in;
	}
	void select_cell(int c, int r) override { note("select(" + std::to_string(c) + "," + std::to_string(r) + ")"); }
	void toggle_disclosure(int c, int r) override
	{
		note("toggle(" + std::to_string(c) + "," + std::to_string(r) + ")");
	}
	int start_cell_drag(int c, int r, float x, float y, float rect[4], int button) override
	{
		note("start_drag(" + std::to_string(c) + "," + std::to_string(r) + "," + f1(x) + "," + f1(y) + ",[" +
		     f1(rect[0]) + "," + f1(rect[1]) + "," + f1(rect[2]) + "," + f1(rect[3]) + "]," +
		     std::to_string(button) + ")");
		return drag_answer;
	}
	// Returns a reference, creating the cell if it is absent, so tests can set or read fields in
	// place.
	pnl_cell_content& cell(int c, int r) { return cells[{c, r}]; }

	int columns, rows;
	int drag_answer = 1;
	std::map<std::pair<int, int>, pnl_cell_content> cells;
};

} // namespace gui_test

#endif
