#ifndef GUI_TABLE_H
#define GUI_TABLE_H

// The table widget: a grid of cells that a model supplies (text, numbers, one
// part of a '-'-separated text, a text with a filtered choice list, buttons,
// check boxes), with in-place editing of a cell through the text-editing
// engine, a popup list under the edited cell, a disclosure triangle for tree
// rows and the start of a drag-and-drop of a cell. Its drawing and key
// handling belong to the widget classes above it. Main thread only.
//
// Geometry: columns from the left, each from the right edge of the one
// before (0 for column 0) to its own, relative to the table's left bound;
// rows from the bottom, sitting at the top of the widget with the spare
// height, max(0, height - rows x row height), below them.

#include <string>
#include <vector>

#include "core/GUI/GUI_dispatcher.h"
#include "core/GUI/GUI_gestures.h"
#include "core/GUI/GUI_widgets.h"
#include "core/ui/edit/OGLE.h"

// Fills the choices for a typed text.
typedef void (*pnl_filter_func)(const std::string& typed, std::vector<std::string>& choices, void* ref);
// Handed to the table with the filter, for its key handling.
typedef int (*pnl_accept_func)(std::string& text, void* ref);

// Cell kinds.
enum {
	pnl_cell_none = 0,
	pnl_cell_text = 1,
	pnl_cell_int = 2,
	pnl_cell_real = 3,
	pnl_cell_part = 4,     // one part of a '-'-separated text
	pnl_cell_filtered = 5, // text with a filtered choice list
	pnl_cell_button = 6,
	pnl_cell_check_first = 7, // 7 to 10: check boxes
	pnl_cell_check_last = 10
};

// One cell as the model hands it out and takes it back.
struct pnl_cell_content {
	int kind = 0;
	int edit_selectable = 0; // a press on a selectable cell may edit or drag it
	int disclosure = 0;	 // starts with a disclosure triangle
	int unused1 = 0;
	int indent = 0; // levels of 10 units
	std::string text;
	int value = 0;	      // kind 2 the number, 4 the part shown, 7-10 the check state
	float real_value = 0; // kind 3
	pnl_filter_func filter = nullptr;
	pnl_accept_func accept = nullptr;
	void* ref = nullptr;
	int decimals = 0; // kind 3
	int unused2[2] = {};
	int editable = 0;
	int selectable = 0;
	int expandable = 0; // the triangle reacts
	int draggable = 0;
	std::string text2;
};

// The model. An empty model (the defaults) has no columns and no rows.
class pnl_table_content {
public:
	virtual ~pnl_table_content() {}
	virtual int get_column_count() { return 0; }
	virtual int get_row_count() { return 0; }
	virtual void get_cell(int, int, pnl_cell_content*) {}
	virtual void set_cell(int, int, const pnl_cell_content*) {}
	virtual void select_cell(int, int) {}
	virtual void toggle_disclosure(int, int) {}
	// 0 lets the table start the drag.
	virtual int start_cell_drag(int, int, float, float, float[4], int) { return 1; }

	// The row or column count changed: the tables showing the model, then
	// the widgets following it, need new minimum sizes.
	void notify_row_col_count_changed();

	std::vector<gui_widget*> tables;
	std::vector<gui_widget*> followers;
};

class pnl_table : public gui_widget, public gui_drag_data {
public:
	// Shows `content` (the table joins its list of tables) in rows of
	// `row_height` under `parent`.
	pnl_table(pnl_table_content* content, float row_height, gui_widget* parent);
	~pnl_table() override;

	std::string get_name() override { return "pnl_table"; }

	// Column c's right edge: with no edges c x 10; beyond the last edge the
	// last column's width repeats.
	float get_column_right(int column) const;
	// The column of x (relative to the left bound), 0 to the column count.
	int find_column(float x);
	// The text a cell shows.
	std::string format_content(const pnl_cell_content& cell);
	// Opens, replaces or (null) closes the filter and its popup, whose top
	// left is (x, y), kept inside the window.
	void change_filter_to(pnl_filter_func filter, pnl_accept_func accept, void* ref, float x, float y);
	// Starts editing the cell with its shown text selected.
	void start_edit(int column, int row, const pnl_cell_content& cell, float x, float y);
	// Ends an open edit, writing the text back to the model with `apply`.
	void commit_changes(int apply);

	gui_event_result click_down(float x, float y, int button, int click_count) override;

	// The cell's rectangle in the table's frame.
	void cell_rect(int column, int row, float out[4]);
	// max(0, height - rows x row height).
	float spare_height();

	std::vector<float> column_rights; // increasing, relative to the left bound
	int handled;			  // a press on a cell was handled
	float row_height;
	pnl_table_content* content;

	// The cell drag: the cell, the press point and the cell rectangle from
	// the content's left edge, relative to the press point.
	int drag_column, drag_row;
	float drag_x, drag_y;
	float drag_rect[4];

	// The popup: a filter's choices or the parts of a part cell.
	int popup_open;
	float popup_rect[4];
	std::vector<std::string> choices;
	int popup_scroll; // the first choice shown
	int popup_column, popup_row;

	// The edit.
	std::string edit_text;
	int edit_column, edit_row;
	int edit_started; // 0 when editing starts
	float edit_indent;
	int editing;
	int editor_press;     // the current press went to the editor
	float edit_scroll[2]; // visible minus logical, as the editor scrolled
	float edit_height;    // the height the edit text needs

	pnl_filter_func filter;
	pnl_accept_func accept;
	void* filter_ref;

	OGLE editor;
	gui_keyboard keyboard;

private:
	// The edited cell's text area: its cell from the content's indent.
	void edit_visible_bounds(float out[4]);
	void close_popup();
	void keep_popup_in_window();
	// The steps of click_down.
	bool popup_press(float x, float y);
	void edit_press(int column, int row, pnl_cell_content& cell, float x, float y, float content_left,
			const float r[4], bool on_edited_cell);
	void open_part_popup(int column, int row, const pnl_cell_content& cell, float content_left, const float r[4]);
	friend struct pnl_table_editor_host;
};

#endif
