// The table widget.
//
//   1. The model's notification
//   2. The cell editor's host (the text-editing engine's callbacks)
//   3. Construction and geometry
//   4. Shown texts
//   5. Filter popup, editing, committing
//   6. Presses
//
// The press rules (step 6 of click_down), for a press in a cell that is not
// on its disclosure triangle:
//
//   selectable  edit_selectable  editable  draggable  action
//   yes         no               -         -          select
//   yes         yes              no        no         select
//   yes         yes              no        yes        drag
//   yes         yes              yes       yes        drag
//   yes         yes              yes       no         edit
//   no          -                -         yes        drag
//   no          -                -         no         edit
//
// A drag with a click count above 1, or on the cell being edited, edits
// instead; the edit action does nothing on a cell that is not editable.

#include "core/GUI/GUI_table.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/GUI/GUI_utils.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_font.h"
#include "core/OGL/OGL_text.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"
#include "platform/window/WIN_events.h"

namespace {

// The popup's margin around its rows and the least width of its widest text.
const float k_popup_margin = 12.0f;
const float k_popup_min_text = 10.0f;
// A cell's edit is one line wide enough never to break.
const float k_edit_logical_width = 100000.0f;
// The editor's colours: white text and caret on an orange selection.
enum { k_edit_text_colour = 0, k_edit_select_colour = 66 };

template <class T>
T clamp_to(T v, T lo, T hi)
{
	return v < lo ? lo : (v > hi ? hi : v);
}

// A double truncated toward zero and kept within [lo, hi] before it becomes
// an int (NaN gives lo).
int trunc_within(double v, int lo, int hi)
{
	if (!(v >= double(lo)))
		return lo;
	if (v >= double(hi))
		return hi;
	return int(v);
}

// The parts of a '-'-separated text (a text without '-' is one part).
std::vector<std::string> split_parts(const std::string& text)
{
	std::vector<std::string> parts;
	size_t from = 0;
	for (;;) {
		const size_t dash = text.find('-', from);
		if (dash == std::string::npos) {
			parts.push_back(text.substr(from));
			return parts;
		}
		parts.push_back(text.substr(from, dash - from));
		from = dash + 1;
	}
}

float widest_of(const std::vector<std::string>& texts)
{
	float w = k_popup_min_text;
	for (const std::string& t : texts)
		w = std::max(w, OGL_measure_string(t));
	return w;
}

// Like atoi, clamped to the int range on overflow.
int parse_int(const std::string& s)
{
	errno = 0;
	const long long v = std::strtoll(s.c_str(), nullptr, 10);
	return int(clamp_to<long long>(v, INT_MIN, INT_MAX));
}

// Like atof stored as a float, clamped to the float range on overflow.
float parse_float(const std::string& s)
{
	const double v = std::strtod(s.c_str(), nullptr);
	if (std::isfinite(v))
		return float(clamp_to<double>(v, -double(FLT_MAX), double(FLT_MAX)));
	return float(v);
}

bool blank(char c)
{
	return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

} // namespace

// ---------------------------------------------------------------------------
// 1. The model's notification

void pnl_table_content::notify_row_col_count_changed()
{
	for (size_t i = 0; i < tables.size(); ++i)
		tables[i]->inval_repack(gui_repack_min_width | gui_repack_min_height);
	for (size_t i = 0; i < followers.size(); ++i)
		followers[i]->inval_repack(gui_repack_min_width | gui_repack_min_height);
}

// ---------------------------------------------------------------------------
// 2. The cell editor's host: the edit text, the edited cell's area from the
// content's indent, one line as high as a row, the standard font.

struct pnl_table_editor_host {
	static pnl_table* table(OGLE_Rec* rec) { return static_cast<pnl_table*>(rec->user_data); }
	static float line_height(pnl_table* t) { return t->row_height > 1.0f ? t->row_height : 1.0f; }

	static void GetVisibleBounds(OGLE_Rec* rec, float r[4]) { table(rec)->edit_visible_bounds(r); }
	static void GetLogicalBounds(OGLE_Rec* rec, float r[4])
	{
		pnl_table* t = table(rec);
		float v[4];
		t->edit_visible_bounds(v);
		r[0] = v[0] - t->edit_scroll[0];
		r[1] = v[1] - t->edit_scroll[1];
		r[2] = r[0] + k_edit_logical_width;
		r[3] = r[1] + t->edit_height;
	}
	static void SetLogicalHeight(OGLE_Rec* rec, float h) { table(rec)->edit_height = h; }
	static void ScrollTo(OGLE_Rec* rec, float offset[2])
	{
		table(rec)->edit_scroll[0] = offset[0];
		table(rec)->edit_scroll[1] = offset[1];
	}
	static void GetText(OGLE_Rec* rec, const char** b, const char** e)
	{
		const std::string& s = table(rec)->edit_text;
		*b = s.data();
		*e = s.data() + s.size();
	}
	static void ReplaceText(OGLE_Rec* rec, int start, int end, const char* b, const char* e)
	{
		std::string& s = table(rec)->edit_text;
		const size_t from = size_t(clamp_to<int>(start, 0, int(s.size())));
		const size_t to = size_t(clamp_to<int>(end, int(from), int(s.size())));
		s.replace(from, to - from, b && e > b ? std::string(b, e) : std::string());
	}
	static float GetLineHeight(OGLE_Rec* rec) { return line_height(table(rec)); }
	static const unsigned char* u(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
	static float MeasureString(OGLE_Rec*, const char* b, const char* e) { return OGL_measure_range(u(b), u(e)); }
	static int FitStringFwd(OGLE_Rec*, const char* b, const char* e, float w)
	{
		return int(OGL_fit_forward(u(b), u(e), w) - u(b));
	}
	static int FitStringRev(OGLE_Rec*, const char* b, const char* e, float w)
	{
		return int(u(e) - OGL_fit_reverse(u(b), u(e), w));
	}
	static void DrawString(OGLE_Rec* rec, const char* b, const char* e, float x, float y)
	{
		// The baseline a little above the line's bottom, clear of descenders.
		OGL_string(k_edit_text_colour, x, y + 0.3f * line_height(table(rec)), std::string(b, e), 9999, 0, 0,
			   1.0f);
	}
	static void DrawSelection(OGLE_Rec*, float r[4])
	{
		if (r[2] > r[0])
			OGL_fillrect(k_edit_select_colour, 0.5f, r[0], r[1], r[2] - r[0], r[3] - r[1]);
		else
			OGL_fillrect(k_edit_text_colour, 1.0f, r[0], r[1], 1.0f, r[3] - r[1]);
	}
	static const char* WordBreak(OGLE_Rec*, const char* b, const char* e)
	{
		while (b < e && blank(*b))
			++b;
		while (b < e && !blank(*b) && *b != '\n' && *b != '\r')
			++b;
		return b;
	}
	static const char* MBCS_Next(OGLE_Rec* rec, const char* p)
	{
		const std::string& s = table(rec)->edit_text;
		const char* end = s.data() + s.size();
		if (p >= end)
			return p + 1;
		return reinterpret_cast<const char*>(OGL_utf8_next(u(p), u(end)));
	}
	static int MBCS_NextPos(OGLE_Rec* rec, int offset)
	{
		const std::string& s = table(rec)->edit_text;
		if (offset < 0)
			return 0;
		if (size_t(offset) >= s.size())
			return offset + 1;
		return int(OGL_utf8_next(u(s.data() + offset), u(s.data() + s.size())) - u(s.data()));
	}
	static int MBCS_PrevPos(OGLE_Rec* rec, int offset)
	{
		const std::string& s = table(rec)->edit_text;
		if (offset <= 0)
			return -1;
		const int o = std::min(offset, int(s.size()));
		return int(OGL_utf8_prev(u(s.data() + o), u(s.data())) - u(s.data()));
	}

	static const OGLE_Callbacks* callbacks()
	{
		static const OGLE_Callbacks c = {GetVisibleBounds, GetLogicalBounds, SetLogicalHeight, ScrollTo,
						 GetText,	   ReplaceText,	     GetLineHeight,    MeasureString,
						 FitStringFwd,	   FitStringRev,     DrawString,       DrawSelection,
						 WordBreak,	   MBCS_Next,	     MBCS_NextPos,     MBCS_PrevPos};
		return &c;
	}
};

// ---------------------------------------------------------------------------
// 3. Construction and geometry

pnl_table::pnl_table(pnl_table_content* content_, float row_height_, gui_widget* parent_)
    : gui_widget(parent_), handled(0), row_height(row_height_), content(content_), drag_column(0), drag_row(0),
      drag_x(0), drag_y(0), drag_rect{0, 0, 0, 0}, popup_open(0), popup_rect{0, 0, 0, 0}, popup_scroll(0),
      popup_column(0), popup_row(0), edit_column(0), edit_row(0), edit_started(0), edit_indent(0), editing(0),
      editor_press(0), edit_scroll{0, 0}, edit_height(0), filter(nullptr), accept(nullptr), filter_ref(nullptr),
      editor(pnl_table_editor_host::callbacks(), this)
{
	if (content)
		content->tables.push_back(this);
}

pnl_table::~pnl_table()
{
	if (content) {
		auto& t = content->tables;
		t.erase(std::remove(t.begin(), t.end(), static_cast<gui_widget*>(this)), t.end());
	}
}

float pnl_table::get_column_right(int c) const
{
	const size_t n = column_rights.size();
	if (n == 0)
		return float(double(c) * 10.0);
	if (unsigned(c) < n)
		return column_rights[size_t(c)];
	const float last = column_rights[n - 1];
	const float width = last - (n > 1 ? column_rights[n - 2] : 0.0f);
	return float(double(last) + (double(c) - double(n) + 1.0) * double(width));
}

int pnl_table::find_column(float x)
{
	const int m = content ? content->get_column_count() : 0;
	double answer;
	const size_t n = column_rights.size();
	if (n == 0) {
		answer = std::trunc(double(x) / 10.0); // columns every 10 units, as get_column_right places them
	} else {
		const auto at = std::lower_bound(column_rights.begin(), column_rights.end(), x);
		if (at != column_rights.end()) {
			const size_t i = size_t(at - column_rights.begin());
			answer = double(*at == x ? i + 1 : i);
		} else {
			// Beyond the last edge the last column's width repeats; a width
			// below 1 counts as 1.
			const float last = column_rights[n - 1];
			int w = trunc_within(double(last) - (n > 1 ? double(column_rights[n - 2]) : 0.0), INT_MIN,
					     INT_MAX);
			if (w < 1)
				w = 1;
			answer = double(n) + std::trunc((double(x) - double(last)) / double(w));
		}
	}
	if (!(answer > 0.0))
		return 0;
	return answer > double(m) ? m : int(answer);
}

float pnl_table::spare_height()
{
	const int rows = content ? content->get_row_count() : 0;
	return std::max(0.0f, float(bounds[3] - bounds[1]) - float(rows) * row_height);
}

void pnl_table::cell_rect(int column, int row, float out[4])
{
	out[0] = float(bounds[0]) + (column == 0 ? 0.0f : get_column_right(column - 1));
	out[2] = float(bounds[0]) + get_column_right(column);
	out[1] = float(bounds[1]) + spare_height() + float(row) * row_height;
	out[3] = out[1] + row_height;
}

void pnl_table::edit_visible_bounds(float out[4])
{
	cell_rect(edit_column, edit_row, out);
	out[0] += edit_indent;
}

// ---------------------------------------------------------------------------
// 4. Shown texts

std::string pnl_table::format_content(const pnl_cell_content& cell)
{
	switch (cell.kind) {
	case pnl_cell_text:
	case pnl_cell_filtered:
		return cell.text;
	case pnl_cell_int:
		return stl_printf("%d", cell.value);
	case pnl_cell_real: {
		const int decimals = clamp_to(cell.decimals, 0, 17);
		const std::string format = stl_printf("%%.%df", decimals);
		return stl_printf(format.c_str(), double(cell.real_value));
	}
	case pnl_cell_part: {
		// Part `value` (a negative value shows part 0, one past the last
		// shows the last).
		std::string rest = cell.text;
		for (int i = 0; i < cell.value; ++i) {
			const size_t dash = rest.find('-');
			if (dash == std::string::npos)
				break;
			rest.erase(0, dash + 1);
		}
		const size_t dash = rest.find('-');
		if (dash != std::string::npos)
			rest.resize(dash);
		return rest;
	}
	default:
		return std::string();
	}
}

// ---------------------------------------------------------------------------
// 5. Filter popup, editing, committing

void pnl_table::close_popup()
{
	// Only the table's own popup focus: giving up another widget's would
	// close that widget's popup.
	if (gui_get_popup_focus() == this)
		gui_lose_popup_focus(this);
	popup_open = 0;
}

void pnl_table::keep_popup_in_window()
{
	const float w = float(wins.pix_w), h = float(wins.pix_h);
	float* r = popup_rect;
	if (r[2] > w) {
		r[0] -= r[2] - w;
		r[2] = w;
	}
	if (r[0] < 0) {
		r[2] -= r[0];
		r[0] = 0;
	}
	if (r[3] > h) {
		r[1] -= r[3] - h;
		r[3] = h;
	}
	if (r[1] < 0) {
		r[3] -= r[1];
		r[1] = 0;
	}
}

void pnl_table::change_filter_to(pnl_filter_func new_filter, pnl_accept_func new_accept, void* ref, float x, float y)
{
	if (!filter && new_filter) {
		gui_take_popup_focus(this);
		popup_open = 1;
		popup_scroll = 0;
	} else if (filter && !new_filter) {
		close_popup();
		choices.clear();
	}
	filter = new_filter;
	accept = new_accept;
	filter_ref = ref;
	if (!filter)
		return;

	const int before = int(choices.size());
	filter(edit_text, choices, ref);
	const int count = int(choices.size());
	popup_scroll += count - before;

	popup_rect[0] = x;
	popup_rect[3] = y;
	popup_rect[2] = x + 2 * k_popup_margin + widest_of(choices);
	const int fit = row_height > 0 ? trunc_within((double(y) - 2 * k_popup_margin) / double(row_height),
						      INT_MIN / 2, INT_MAX / 2)
				       : 0;
	if (count > fit) {
		popup_rect[1] = y - float(fit) * row_height - 2 * k_popup_margin;
		popup_scroll = clamp_to(popup_scroll, 0, std::max(0, count - fit));
	} else {
		popup_rect[1] = y - float(count) * row_height - 2 * k_popup_margin;
		popup_scroll = 0;
	}
	keep_popup_in_window();
}

void pnl_table::start_edit(int column, int row, const pnl_cell_content& cell, float x, float y)
{
	edit_text = format_content(cell);
	editor.Repaginate();
	editor.SetSelection(0, int(edit_text.size()));

	edit_started = 0;
	edit_indent = 10.0f * float(cell.indent);
	if (cell.disclosure)
		edit_indent += 0.5f * float(gui_resource_x("disclose.png"));

	edit_column = column;
	edit_row = row;
	// The text's first line at the top of the cell, its start at the left.
	float v[4];
	edit_visible_bounds(v);
	edit_scroll[0] = 0;
	edit_scroll[1] = edit_height - (v[3] - v[1]);
	keyboard.take_focus();
	editing = 1;
	editor.RevealSelection();

	if (cell.kind == pnl_cell_filtered)
		change_filter_to(cell.filter, cell.accept, cell.ref, x, y);
	else
		change_filter_to(nullptr, nullptr, nullptr, x, y);
}

void pnl_table::commit_changes(int apply)
{
	if (!editing)
		return;
	if (apply && content) {
		pnl_cell_content cell;
		content->get_cell(edit_column, edit_row, &cell);
		if (cell.editable) {
			switch (cell.kind) {
			case pnl_cell_int:
				cell.value = parse_int(edit_text);
				break;
			case pnl_cell_real:
				cell.real_value = parse_float(edit_text);
				break;
			case pnl_cell_text:
			case pnl_cell_filtered:
				cell.text = edit_text;
				break;
			default:
				break;
			}
		}
		content->set_cell(edit_column, edit_row, &cell);
	}
	editing = 0;
	change_filter_to(nullptr, nullptr, nullptr, 0, 0);
}

// ---------------------------------------------------------------------------
// 6. Presses

// An open popup sees the press first: a press on one of its lines picks it
// (true: the press is eaten); elsewhere the popup closes, except a filter's
// while the press is in the table.
bool pnl_table::popup_press(float x, float y)
{
	const float* p = popup_rect;
	if (p[0] <= x && x <= p[2] && p[1] + k_popup_margin <= y && y <= p[3] - k_popup_margin) {
		const int row =
			row_height > 0
				? trunc_within((double(y) - (double(p[1]) + k_popup_margin)) / double(row_height), 0,
					       INT_MAX / 2)
				: 0;
		const int pick = popup_scroll + row;
		if (filter) {
			if (!choices.empty()) {
				edit_text = choices[size_t(clamp_to(pick, 0, int(choices.size()) - 1))];
				commit_changes(1);
			}
		} else {
			close_popup();
			if (content) {
				pnl_cell_content cell;
				content->get_cell(popup_column, popup_row, &cell);
				cell.value = clamp_to(pick, 0, std::max(0, int(choices.size()) - 1));
				content->set_cell(popup_column, popup_row, &cell);
			}
		}
		return true;
	}
	const bool in_table =
		x >= float(bounds[0]) && x <= float(bounds[2]) && y >= float(bounds[1]) && y <= float(bounds[3]);
	if (!(filter && in_table))
		close_popup();
	return false;
}

// The parts of a part cell in a popup list whose current part lies level
// with the cell.
void pnl_table::open_part_popup(int column, int row, const pnl_cell_content& cell, float content_left, const float r[4])
{
	popup_open = 1;
	popup_scroll = 0;
	popup_column = column;
	popup_row = row;
	choices = split_parts(cell.text);
	const int shown = clamp_to(cell.value, 0, int(choices.size()) - 1);
	popup_rect[0] = content_left - k_popup_margin + 3.0f;
	popup_rect[1] = r[1] - float(shown) * row_height - k_popup_margin + 4.0f;
	popup_rect[2] = popup_rect[0] + 2 * k_popup_margin + widest_of(choices);
	popup_rect[3] = popup_rect[1] + 2 * k_popup_margin + float(choices.size()) * row_height;
	keep_popup_in_window();
	gui_take_popup_focus(this);
}

// The edit action on an editable cell, by its kind: text starts or goes on
// editing, a part opens its popup, a button or check box is set.
void pnl_table::edit_press(int column, int row, pnl_cell_content& cell, float x, float y, float content_left,
			   const float r[4], bool on_edited_cell)
{
	switch (cell.kind) {
	case pnl_cell_text:
	case pnl_cell_int:
	case pnl_cell_real:
	case pnl_cell_filtered:
		if (on_edited_cell) {
			editor_press = 1;
			editor.Click(x, y, WIN_has_shiftkey());
			keyboard.take_focus();
		} else {
			commit_changes(1);
			start_edit(column, row, cell, content_left - 9.0f, r[1] + 10.0f);
		}
		break;
	case pnl_cell_part:
		open_part_popup(column, row, cell, content_left, r);
		break;
	case pnl_cell_button:
		if (x >= content_left)
			content->set_cell(column, row, &cell);
		break;
	default:
		if (cell.kind >= pnl_cell_check_first && cell.kind <= pnl_cell_check_last) {
			cell.value = cell.value == 0 ? 1 : 0;
			if (x >= content_left && x < content_left + row_height)
				content->set_cell(column, row, &cell);
		}
		break;
	}
}

gui_event_result pnl_table::click_down(float x, float y, int button, int click_count)
{
	if (popup_open && popup_press(x, y))
		return gui_ate_it;

	// An empty model, or rows of no height, pass the press on.
	editor_press = 0;
	const int columns = content ? content->get_column_count() : 0;
	const int rows = content ? content->get_row_count() : 0;
	if (columns <= 0 || rows <= 0 || !(row_height > 0))
		return gui_pass_it_up;

	// The cell under the press.
	const int column = clamp_to(find_column(x - float(bounds[0])), 0, columns - 1);
	const int row = trunc_within((double(y) - double(bounds[1]) - double(spare_height())) / double(row_height), 0,
				     rows - 1);
	float r[4];
	cell_rect(column, row, r);
	if (x < r[0] || x > r[2] || y < r[1] || y > r[3])
		return gui_pass_it_up;

	// The cell and its content's left edge.
	pnl_cell_content cell;
	content->get_cell(column, row, &cell);
	float content_left = r[0] + 10.0f * float(cell.indent);

	// The disclosure triangle.
	if (cell.disclosure) {
		content_left += 0.5f * float(gui_resource_x("disclose.png"));
		if (x < content_left) {
			if (cell.expandable) {
				commit_changes(1);
				change_filter_to(nullptr, nullptr, nullptr, 0, 0);
				content->toggle_disclosure(column, row);
			}
			return gui_ate_it;
		}
	}

	// Select, drag or edit (the table at the top of this file).
	enum { act_select, act_drag, act_edit } action;
	if (cell.selectable && !cell.edit_selectable)
		action = act_select;
	else if (cell.selectable && !cell.editable)
		action = cell.draggable ? act_drag : act_select;
	else
		action = cell.draggable ? act_drag : act_edit;

	const bool on_edited_cell = editing && column == edit_column && row == edit_row;
	if (action == act_drag && (click_count > 1 || on_edited_cell))
		action = act_edit;

	if (action == act_select) {
		content->select_cell(column, row);
		handled = 1;
		return gui_ate_it;
	}

	// A drag of the cell, with the table as its descriptor.
	if (action == act_drag) {
		drag_column = column;
		drag_row = row;
		drag_x = x;
		drag_y = y;
		drag_rect[0] = content_left - x;
		drag_rect[1] = r[1] - y;
		drag_rect[2] = r[2] - x;
		drag_rect[3] = r[3] - y;
		float rect[4] = {content_left, r[1], r[2], r[3]};
		if (content->start_cell_drag(column, row, x, y, rect, button) == 0)
			gui_event_dispatcher::gui_do_drag(this, button);
		return gui_pass_it_up;
	}

	if (cell.editable)
		edit_press(column, row, cell, x, y, content_left, r, on_edited_cell);
	handled = 1;
	return gui_ate_it;
}
