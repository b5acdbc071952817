// The immediate-mode widget kit.
//
// Sections:
//   1. Frames, windows and labels: the bar and panel tables and their quads,
//      BTN_frame1/2, BTN_subwin, BTN_fillwin, close boxes, elements, labels
//   2. Buttons, check boxes and lists: BTN_action, BTN_bool, BTN_is_int,
//      BTN_textlist
//   3. Close boxes; the keyboard focus is in butn_text.cpp

#include "core/ui/butn.h"

#include <algorithm>
#include <cmath>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_text.h"
#include "core/TEX/tman.h"
#include "core/ui/help.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "core/ui/mbar.h"

// ===========================================================================
// 1. Frames, windows and labels

namespace {

// OGL_string's justification (not a label's).
constexpr int k_text_left = 0;

const BTN_bar_type k_bars[13] = {
	// slot, s0, t0, W, H, L, extra width, y shift
	{tman_slot_interface, 1, 487, 100, 26, 10, 0, -3},   // 1 menu bar (the cut ends at t 513, as given)
	{tman_slot_interface, 102, 487, 100, 26, 20, 0, -3}, // 2 title strip of a sub-window background
	{tman_slot_interface, 304, 486, 52, 26, 10, 0, 0},   // 3 push button
	{tman_slot_interface, 304, 459, 52, 26, 10, 0, 0},   // 4 pressed push button, over 3
	{tman_slot_interface, 112, 161, 28, 16, 10, 0, 0},   // 5 progress-bar track
	{tman_slot_interface, 83, 161, 28, 16, 10, 0, 0},    // 6 progress-bar fill
	{tman_slot_interface, 240, 242, 65, 24, 10, 0, 0},   // 7
	{tman_slot_interface, 289, 219, 16, 16, 7, 0, 0},    // 8
	{tman_slot_interface, 262, 133, 51, 26, 10, 4, 0},   // 9 text field
	{tman_slot_interface, 357, 488, 68, 24, 26, 4, 0},   // 10 drop-down list
	{tman_slot_label_art, 926, 96, 48, 31, 16, 0, 0},    // 11 bottom-bar button face
	{tman_slot_label_art, 975, 96, 48, 31, 16, 0, 0},    // 12 bottom-bar button face
	{tman_slot_label_art, 877, 96, 48, 31, 16, 0, 0},    // 13 bottom-bar button face
};

const BTN_panel_type k_panels[10] = {
	// slot, s0, t0, P, bottom, top, side corners, outsets side/bottom/top, title colour, below, at x + 10
	{tman_slot_interface, 1, 358, 100, 30, 30, 35, 9, 14, 4, 49, 13, false},	     // 14 titled sub-window
	{tman_slot_interface, 102, 358, 100, 30, 30, 35, 9, 14, 4, 52, 16, false},	     // 15 untitled sub-window
	{tman_slot_interface, 203, 358, 100, 30, 30, 35, 9, 14, 4, 52, 16, false},	     // 16 inset panel
	{tman_slot_interface, 304, 358, 100, 30, 30, 35, 9, 14, 4, 52, 16, false},	     // 17 help-tip box
	{tman_slot_interface, 405, 358, 100, 30, 30, 35, 9, 14, 4, 56, 16, false},	     // 18 start-up panel
	{tman_slot_interface, 1, 289, 68, 20.4f, 20.4f, 23.8f, 2, 2, 2, 52, 16, false},	     // 19
	{tman_slot_interface, 70, 315, 42, 26, 14, 20, 8, 13, 2, 52, 16, false},	     // 20 menu panel
	{tman_slot_interface, 113, 315, 42, 12.6f, 12.6f, 14.7f, 15, 15, 15, 52, 16, false}, // 21
	{tman_slot_interface, 440, 12, 44, 13.2f, 13.2f, 15.4f, 6, 9, 4, 52, 16, false},     // 22
	{tman_slot_label_art, 982, 2, 41, 12.3f, 12.3f, 14.35f, 1, 1, 1, 52, 16, true},	     // 23 wizard page frames
};

// Texture sizes of the two slots the frames cut from.
float tex_w(int slot)
{
	return slot == tman_slot_label_art ? 1024.0f : 512.0f;
}
float tex_h(int slot)
{
	return slot == tman_slot_label_art ? 128.0f : 512.0f;
}

// One run of a three-slice layout along an axis: a start piece of `a`, middle
// pieces of `k` repeated `count` times from `from + a` (the last cut at
// `to - b` at one texel per unit), an end piece of `b`. Texels from `s0`;
// the middle span is `s0 + a` to `s0 + a + k`.
struct span {
	float u0, u1, s0, s1;
};

span middle_piece(float from, float a, float k, float to, float b, int i, float s0)
{
	const float left = from + a + float(i) * k;
	float right = left + k, s_right = s0 + a + k;
	if (right > to - b) {
		right = to - b;
		s_right = s0 + a + (right - left);
	}
	return {left, right, s0 + a, s_right};
}

// The GL side of a frame: colour converted as OGL_2dquad converts it, the
// fixed-function state of one texture unit blended, the slot on unit 0.
void frame_state(int slot, int colour, float alpha)
{
	float c[4];
	OGL_palette_color(colour, alpha, c);
	OGL_Color4f(c[0], c[1], c[2], c[3]);
	OGL_setstate_AVIORELBAD(1, 1, 1, 1, 1, 1);
	tman.bind_ref(slot, 0, 0);
}

// Quads into the open GL_QUADS primitive, in window units. A bar of odd
// height has its edges on pixel centres, where the rasteriser may decide a
// row differently from one tile to the next: a 1/32-unit lift keeps every
// tile on the same rows.
void put_quads(const std::vector<BTN_quad>& quads, int slot)
{
	const float sw = tex_w(slot), th = tex_h(slot), ox = wins.win_x, oy = wins.win_y + 1.0f / 32.0f;
	for (const BTN_quad& q : quads) {
		OGL_TexCoord2f(q.s0 / sw, q.t0 / th);
		OGL_Vertex2f(q.x0 + ox, q.y0 + oy);
		OGL_TexCoord2f(q.s0 / sw, q.t1 / th);
		OGL_Vertex2f(q.x0 + ox, q.y1 + oy);
		OGL_TexCoord2f(q.s1 / sw, q.t1 / th);
		OGL_Vertex2f(q.x1 + ox, q.y1 + oy);
		OGL_TexCoord2f(q.s1 / sw, q.t0 / th);
		OGL_Vertex2f(q.x1 + ox, q.y0 + oy);
	}
}

// An interface-image quad through OGL_2dquad, texels in the 512 image.
void interface_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, int colour)
{
	const float k = 1.0f / 512.0f;
	OGL_2dquad(tman_slot_interface, colour, 1.0f, x0, y0, s0 * k, t0 * k, x0, y1, s0 * k, t1 * k, x1, y1, s1 * k,
		   t1 * k, x1, y0, s1 * k, t0 * k, 1, 1);
}

} // namespace

const BTN_bar_type* BTN_bar_row(int type)
{
	return type >= 1 && type <= 13 ? &k_bars[type - 1] : nullptr;
}

const BTN_panel_type* BTN_panel_row(int type)
{
	return type >= 14 && type <= 23 ? &k_panels[type - 14] : nullptr;
}

std::vector<BTN_quad> BTN_bar_pieces(int type, float centre_x, float y, float width)
{
	std::vector<BTN_quad> out;
	const BTN_bar_type* r = BTN_bar_row(type);
	if (!r)
		return out;
	const float L = r->cap, M = r->w - r->cap, K = M - L;
	// std::round rounds halves away from zero.
	const float xc = std::round(centre_x), hw = std::round(width / 2.0f);
	const float E = 2.0f * hw + r->extra_width;
	const float left = xc - E / 2.0f;
	const float yc = y + r->y_shift, bottom = yc - r->h / 2.0f, top = yc + r->h / 2.0f;
	const float t0 = r->t0, t1 = r->t0 + r->h;
	const int n = int(std::trunc((E - 2.0f * L) / K));
	for (int i = -1; i <= n + 1; ++i) {
		if (i == n + 1)
			out.push_back({left + E - L, bottom, left + E, top, r->s0 + M, t0, r->s0 + r->w, t1});
		else if (i == -1)
			out.push_back({left, bottom, left + L, top, r->s0, t0, r->s0 + L, t1});
		else {
			const span p = middle_piece(0.0f, L, K, E, L, i, r->s0);
			out.push_back({left + p.u0, bottom, left + p.u1, top, p.s0, t0, p.s1, t1});
		}
	}
	return out;
}

std::vector<std::vector<BTN_quad>> BTN_panel_cells(int type, float x, float y, float w, float h)
{
	std::vector<std::vector<BTN_quad>> rows;
	const BTN_panel_type* r = BTN_panel_row(type);
	if (!r)
		return rows;
	const float X0 = x - r->out_side, X1 = x + w + r->out_side;
	const float Y0 = y - r->out_bottom, Y1 = y + h + r->out_top;
	const float S = r->side, B = r->bottom, T = r->top, P = r->p;

	std::vector<span> cols;
	cols.push_back({X0, X0 + S, r->s0, r->s0 + S});
	const float kc = P - 2.0f * S;
	const int ncols = int(std::trunc((X1 - X0 - 2.0f * S) / kc)) + 1;
	for (int j = 0; j < ncols; ++j)
		cols.push_back(middle_piece(X0, S, kc, X1, S, j, r->s0));
	cols.push_back({X1 - S, X1, r->s0 + P - S, r->s0 + P});

	std::vector<span> lines;
	lines.push_back({Y0, Y0 + B, r->t0, r->t0 + B});
	const float kr = P - B - T;
	const int nrows = std::max(0, int(std::trunc((Y1 - Y0 - T - B) / kr))) + 1;
	for (int j = 0; j < nrows; ++j) {
		const float bottom = Y0 + B + float(j) * kr;
		float top = bottom + kr, t_top = r->t0 + B + kr;
		if (top > Y1 - T) {
			top = Y1 - T;
			t_top = r->t0 + B + (top - bottom);
		}
		lines.push_back({bottom, top, r->t0 + B, t_top});
	}
	lines.push_back({Y1 - T, Y1, r->t0 + P - T, r->t0 + P});

	for (const span& row : lines) {
		std::vector<BTN_quad> cells;
		for (const span& col : cols)
			cells.push_back({col.u0, row.u0, col.u1, row.u1, col.s0, row.s0, col.s1, row.s1});
		rows.push_back(cells);
	}
	return rows;
}

void BTN_frame1(int type, float centre_x, float y, float width, int colour, float alpha)
{
	const BTN_bar_type* r = BTN_bar_row(type);
	if (!r) {
		MACIBM_alert("Bad BTN_frame1 call!", "", "", "", 3);
		return;
	}
	frame_state(r->slot, colour, alpha);
	OGL_glBegin(GL_QUADS);
	put_quads(BTN_bar_pieces(type, centre_x, y, width), r->slot);
	OGL_glEnd();
}

void BTN_frame2(int type, float x, float y, float w, float h, std::string title, float alpha)
{
	const BTN_panel_type* r = BTN_panel_row(type);
	if (!r) {
		MACIBM_alert("Bad BTN_frame2 call!", "", "", title, 3);
		return;
	}
	for (const std::vector<BTN_quad>& row : BTN_panel_cells(type, x, y, w, h)) {
		frame_state(r->slot, 61, alpha);
		OGL_glBegin(GL_QUADS);
		put_quads(row, r->slot);
		OGL_glEnd();
	}
	const float tx = r->title_left ? x + 10.0f : x + w / 2.0f - OGL_measure_string(title) / 2.0f;
	OGL_string(r->title_colour, tx, y + h - r->title_below, title, 9999.0f, 0, k_text_left, 1.0f);
	if (type == 14 && BTN_titled_close_boxes())
		BTN_zap_boxes(0);
}

void BTN_subwin_rect(float top_space, float* x, float* y, float* w, float* h)
{
	if (*x < 0.0f)
		*x = 10.0f;
	if (*y < 0.0f)
		*y = 10.0f;
	if (*w < 0.0f)
		*w = wins.win_w - 10.0f - *x;
	if (*h < 0.0f)
		*h = wins.win_h - 28.0f - *y - top_space;
}

void BTN_subwin(float top_space, int type, float x, float y, float w, float h, std::string title, float* right,
		float* top)
{
	BTN_subwin_rect(top_space, &x, &y, &w, &h);
	BTN_frame2(type, x, y, w, h, title, 1.0f);
	if (right)
		*right = x + w + 10.0f;
	if (top)
		*top = y + h + 10.0f;
}

void BTN_fillwin(int titled, int inner)
{
	BTN_frame2(titled ? 14 : 15, 0.0f, 0.0f, wins.win_w, wins.win_h, stls.win_title, 1.0f);
	if (inner == 2)
		BTN_frame1(2, wins.win_w / 2.0f, wins.win_h - 50.0f, wins.win_w, 61, 1.0f);
	else if (inner != 24)
		BTN_frame2(inner, 10.0f, 10.0f, wins.win_w - 20.0f, wins.win_h - 40.0f, "", 1.0f);
}

int BTN_titled_close_boxes()
{
	return MACIBM_subwin(wins.cur_win).close_boxes ? 1 : 0;
}

void BTN_close_box_rect(int right, float rect[4])
{
	rect[0] = right ? wins.win_w - 25.0f : 7.0f;
	rect[1] = wins.win_h - 19.0f;
	rect[2] = right ? wins.win_w - 7.0f : 25.0f;
	rect[3] = wins.win_h - 1.0f;
}

int BTN_close_box_hit(int right)
{
	float r[4];
	BTN_close_box_rect(right, r);
	return mnw.btn_down[0] && mnw.mouse_x >= r[0] && mnw.mouse_x <= r[2] && mnw.mouse_y >= r[1] &&
			       mnw.mouse_y <= r[3]
		       ? 1
		       : 0;
}

namespace {

void draw_close_box(int right, int pressed)
{
	float r[4];
	BTN_close_box_rect(right, r);
	const float t0 = pressed ? 197.0f : 178.0f;
	interface_quad(r[0], r[1], r[2], r[3], 120.0f, t0, 138.0f, t0 + 18.0f, 61);
}

} // namespace

void BTN_util_element(float x, float y, float s, float t, float hx, float hy, int colour)
{
	interface_quad(x - hx, y - hy, x + hx, y + hy, s - hx, t - hy, s + hx, t + hy, colour);
}

int BTN_label_just_to_text(int label_just)
{
	switch (label_just) {
	case btn_just_right:
		return 2;
	case btn_just_centred:
		return 1;
	case btn_just_left:
		return 0;
	default:
		return -1;
	}
}

BTN_label_lines BTN_label_split_lines(int label_just, const std::string& text)
{
	BTN_label_lines out{"", "", 0.0f, false};
	if (text.empty() || BTN_label_just_to_text(label_just) < 0)
		return out;
	out.drawn = true;
	const bool unbreakable = text[0] == '-';
	out.line1 = unbreakable ? text.substr(1) : text;
	const int len = int(text.size());
	if (label_just == btn_just_centred || unbreakable || len <= 12)
		return out;

	// The break nearest the middle; the first of two equally near ones stays.
	const int half = len / 2;
	int at = -1, after = 0;
	for (int i = 0; i < len; ++i) {
		const char c = text[size_t(i)];
		if ((c == ' ' || c == '-' || c == '/') && std::abs(i - half) < std::abs(after - half)) {
			at = i;
			after = i + 1;
		}
	}
	if (at < 0)
		return out;
	// A blank is dropped; "-" and "/" stay at the end of line 1.
	const int end1 = text[size_t(at)] == ' ' ? at : at + 1, start2 = at + 1;
	if (end1 > 0 && end1 < len - 1 && start2 > 0 && start2 < len - 1) {
		out.line1 = text.substr(0, size_t(end1));
		out.line2 = text.substr(size_t(start2));
		out.rise = 5.0f;
	}
	return out;
}

void BTN_util_draw_label(float x, float y, int label_just, const std::string& text, int pressed, float alpha)
{
	const BTN_label_lines l = BTN_label_split_lines(label_just, text);
	if (!l.drawn)
		return;
	const int colour = pressed ? 94 : 52, just = BTN_label_just_to_text(label_just);
	y += l.rise;
	if (!l.line1.empty())
		OGL_string(colour, x, y - 1.0f, l.line1, 9999.0f, 0, just, alpha);
	if (!l.line2.empty())
		OGL_string(colour, x, y - 11.0f, l.line2, 9999.0f, 0, just, alpha);
}

// ===========================================================================
// 2. Buttons, check boxes and lists

int btn_being_clicked = 0;
float btn_x_center = -1.0f;
float btn_y_center = -1.0f;

namespace {

bool menu_open()
{
	return mbar.open_menu != -1;
}

bool mouse_in(float l, float b, float r, float t)
{
	return mnw.mouse_x >= l && mnw.mouse_x <= r && mnw.mouse_y >= b && mnw.mouse_y <= t;
}

void drop_press()
{
	btn_being_clicked = 0;
	btn_x_center = btn_y_center = -1.0f;
}

} // namespace

BTN_action_state BTN_action_decide(float x, float y, float width, int highlight, int mode, const std::string& main,
				   const std::string& help_text)
{
	BTN_action_state st{width, 0, 0, 0};
	if (st.width <= 0.0f)
		st.width = OGL_measure_string(main) + 21.0f;
	st.hover = mouse_in(x - st.width / 2.0f, y - 10.0f, x + st.width / 2.0f, y + 10.0f);
	const bool self = x == btn_x_center && y == btn_y_center;
	const bool strict = mode != 0 && mode != 2;

	if (mnw.btn_up[0]) {
		if (!menu_open() && self && st.hover) {
			st.result = !strict || btn_being_clicked ? 1 : 0;
			drop_press();
		} else if (self) {
			drop_press();
		}
	}

	const int held = btn_being_clicked && self && st.hover ? 1 : 0;
	if (strict) {
		st.pressed = held;
	} else {
		st.pressed = held || st.result ? 1 : 0;
		if (highlight)
			st.pressed = !st.pressed;
	}

	if (!menu_open() && st.hover) {
		help.tip_this_frame = help_text;
		if (mnw.btn_down[0]) {
			btn_being_clicked = 1;
			btn_x_center = x;
			btn_y_center = y;
		}
	}
	return st;
}

int BTN_action(float x, float y, float width, int highlight, int mode, std::string label, std::string note)
{
	std::string main, help_text;
	BTN_expand_label(label, &main, nullptr, &help_text);
	const BTN_action_state st = BTN_action_decide(x, y, width, highlight, mode, main, help_text);
	BTN_frame1(3, x, y, st.width, 61, 1.0f);
	if (st.pressed)
		BTN_frame1(4, x, y, st.width, 61, 1.0f);
	BTN_util_draw_label(x, y - 3.0f, btn_just_centred, main, mode == 2 ? st.pressed : 0, 1.0f);
	if (note != "-")
		OGL_string(54, x + st.width / 2.0f + 10.0f, y + 7.0f, note, 500.0f, 0, k_text_left, 1.0f);
	return st.result;
}

void BTN_bool_hit_rect(float x, float y, float rect[4])
{
	rect[0] = x - 8.0f;
	rect[1] = y - 4.0f;
	rect[2] = x + 8.0f;
	rect[3] = y + 12.0f;
}

int BTN_bool_decide(float x, float y, int* value, const std::string& help_text)
{
	float r[4];
	BTN_bool_hit_rect(x, y, r);
	if (menu_open() || !mouse_in(r[0], r[1], r[2], r[3]))
		return 0;
	help.tip_this_frame = help_text;
	if (!mnw.btn_down[0])
		return 0;
	*value = *value == 0 ? 1 : 0;
	return 1;
}

int BTN_bool(float x, float y, int* value, std::string label, int round)
{
	std::string main, second, help_text;
	BTN_expand_label(label, &main, &second, &help_text);
	// Drawn as the value stood when the frame began; the press toggles after.
	const float s0 = round ? 83.0f : 139.0f, t0 = round ? 123.0f : 178.0f, mark = round ? 151.0f : 206.0f;
	interface_quad(x - 9.0f, y - 6.0f, x + 9.0f, y + 12.0f, s0, t0, s0 + 18.0f, t0 + 18.0f, 61);
	if (*value)
		interface_quad(x - 9.0f, y - 6.0f, x + 9.0f, y + 12.0f, s0, mark - 9.0f, s0 + 18.0f, mark + 9.0f, 61);
	BTN_util_draw_label(x - 12.0f, y, btn_just_right, main, 0, 1.0f);
	BTN_util_draw_label(x + 12.0f, y, btn_just_left, second, 0, 1.0f);
	return BTN_bool_decide(x, y, value, help_text);
}

int BTN_is_int(float x, float y, int* variable, int value, std::string label)
{
	int flag = *variable == value ? 1 : 0;
	const int result = BTN_bool(x, y, &flag, label, 1);
	if (flag)
		*variable = value;
	return result;
}

std::vector<std::string> BTN_textlist_items(const std::string& items, char separator, const std::string& label)
{
	std::vector<std::string> out(1);
	for (const char c : items) {
		if (c == '|') {
			MACIBM_alert("Found | char in text string!", items, "", label, 3);
			break;
		}
		if (c == separator)
			out.emplace_back();
		else
			out.back() += c;
	}
	return out;
}

namespace {

// The popup's scroll, handed to mbar_fill_popup while a list's popup is open;
// only one list has its popup open at a time.
int s_textlist_scroll = 0;

} // namespace

BTN_textlist_state BTN_textlist_decide(float x, float y, int* index, const std::string& items, const std::string& label,
				       char separator)
{
	BTN_textlist_state st;
	st.items = BTN_textlist_items(items, separator, label);
	const int last = int(st.items.size()) - 1;
	*index = std::clamp(*index, 0, last);

	st.widest = 20.0f;
	for (const std::string& item : st.items)
		st.widest = std::max(st.widest, std::trunc(OGL_measure_string(item)));
	float scale = 1.0f;
	switch (mnw.lang) {
	case 1: // French
	case 4: // Italian
	case 5: // Spanish
		scale = 0.95f;
		break;
	case 2: // German
	case 3: // Russian
		scale = 0.9f;
		break;
	default:
		break;
	}
	st.width = std::max(20.0f, st.widest * scale);

	st.id = int(y * 1024.0f + x);
	st.hit[0] = x + 10.0f - st.widest / 2.0f - 15.0f;
	st.hit[1] = y - 2.0f;
	st.hit[2] = x + 10.0f + st.widest / 2.0f + 15.0f;
	st.hit[3] = y + 8.0f;

	// Opening takes the press from everything drawn after the list; it does
	// not look at open_menu (another list's popup may be open).
	if (mnw.btn_down[0] && mbar.popup_owner != st.id && mouse_in(st.hit[0], st.hit[1], st.hit[2], st.hit[3])) {
		mnw.btn_press_time[0] = xtim.elapsed.load();
		mnw.press_x = mnw.mouse_x;
		mnw.press_y = mnw.mouse_y;
		mnw.btn_down[0] = 0;
		mbar.popup_owner = st.id;
		s_textlist_scroll = 0;
	}

	st.result = 0;
	if (mbar.chosen_owner == st.id) {
		*index = mbar.chosen_item;
		mbar.chosen_owner = 0;
		st.result = 1;
	}
	st.index = std::clamp(*index, 0, last);
	st.popup_shown = mbar.popup_owner == st.id ? 1 : 0;
	return st;
}

int BTN_textlist(float x, float y, int* index, std::string items, std::string label, char separator)
{
	std::string main, second, help_text;
	BTN_expand_label(label, &main, &second, &help_text);
	BTN_textlist_state st = BTN_textlist_decide(x, y, index, items, label, separator);

	BTN_frame1(10, x + 10.0f, y + 5.0f, st.width + 28.0f, 61, 1.0f);
	BTN_util_draw_label(x - st.width / 2.0f - 5.0f, y, btn_just_right, main, 0, 1.0f);
	BTN_util_draw_label(x + st.width / 2.0f + 30.0f, y, btn_just_left, second, 0, 1.0f);

	if (st.popup_shown) {
		mbar.mbar_fill_popup(x, y, st.widest, st.items, index, &s_textlist_scroll);
	} else {
		OGL_string(47, x, y, st.items[size_t(st.index)], 9999.0f, 0, BTN_label_just_to_text(btn_just_centred),
			   1.0f);
		if (mouse_in(st.hit[0], st.hit[1], st.hit[2], st.hit[3]))
			help.tip_this_frame = help_text;
	}
	return st.result;
}

// ===========================================================================
// 3. Close boxes (the keyboard focus, the text fields and the clipboard are in
// butn_text.cpp)

int BTN_zap_boxes(int pressed)
{
	draw_close_box(0, pressed);
	if (BTN_close_box_hit(0))
		return 1;
	draw_close_box(1, pressed);
	return BTN_close_box_hit(1);
}
