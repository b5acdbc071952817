// Hover help: the tip decided per rest and its box; the cursor code, the
// system cursor's visibility and the program's own cursor images.

#include "core/ui/help.h"

#include <algorithm>

#include "core/GUI/GUI_dispatcher.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_text.h"
#include "core/TEX/tman.h"
#include "core/ui/butn.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "core/ui/mbar.h"
#include "platform/window/WIN_clipboard.h"

help_class help;

const std::string k_undef_msg(9, '\n');

// The height grows 10 units per whole 50 bytes from a base of 20, then is clamped. For example,
// 500 bytes gives 120, and 100 bytes gives 40, which is raised to 60. Each edge starts 10 units
// inside the window. When the mouse is too far right or up for that, the box moves left of the
// mouse by 415, or up above it by 15, but no further than keeps the 400-wide box, or its height,
// inside the opposite edge.
help_tip_box help_tip_layout(size_t bytes)
{
	help_tip_box box;
	box.h = std::clamp(float(bytes / 50 * 10 + 20), 60.0f, 300.0f);
	box.left = 10.0f - wins.win_x;
	if (!(box.left > mnw.mouse_x - 415.0f))
		box.left = std::min(mnw.mouse_x - 415.0f, float(wins.pix_w) - 10.0f - wins.win_x - 400.0f);
	box.bottom = 10.0f - wins.win_y;
	if (!(box.bottom > mnw.mouse_y + 15.0f))
		box.bottom = std::min(mnw.mouse_y + 15.0f, float(wins.pix_h) - 20.0f - wins.win_y - box.h);
	return box;
}

// The search goes through every row, so the last row with a matching code wins. Any code without a
// row, including 0 to 2, gets the fallback image. Texel values are in a 512-texel image;
// draw_cursor scales them.
help_cursor_image help_cursor_of(int code, int held)
{
	struct row {
		int code;
		float tex[4];
		float quad[4];
	};
	static const row rows[] = {
		{3, {199, 328, 261, 357}, {-31, -14, 31, 15}},	{4, {199, 328, 230, 357}, {-21, -15, 10, 14}},
		{5, {230, 328, 261, 357}, {-11, -15, 20, 14}},	{6, {199, 291, 261, 327}, {-31, -18, 31, 18}},
		{7, {199, 291, 230, 327}, {-16, -19, 15, 17}},	{8, {230, 291, 261, 327}, {-15, -19, 16, 17}},
		{9, {262, 310, 326, 357}, {-32, -23, 32, 24}},	{10, {262, 310, 294, 357}, {-13, -24, 19, 23}},
		{11, {294, 310, 326, 357}, {-21, -24, 11, 23}}, {12, {487, 309, 506, 357}, {-9, -24, 10, 24}},
		{13, {487, 309, 506, 333}, {-10, -7, 9, 17}},	{14, {487, 333, 506, 357}, {-10, -17, 9, 7}},
		{15, {262, 291, 326, 309}, {-32, -9, 32, 9}},	{16, {262, 291, 294, 309}, {-16, -9, 16, 9}},
		{17, {294, 291, 326, 309}, {-16, -9, 16, 9}},	{18, {328, 325, 358, 355}, {-15, -15, 15, 15}},
		{19, {328, 293, 358, 323}, {-15, -15, 15, 15}}, {20, {168, 325, 198, 355}, {-15, -15, 15, 15}},
		{21, {168, 293, 198, 323}, {-15, -15, 15, 15}}, {22, {199, 250, 239, 290}, {-20, -20, 20, 20}},
		{23, {456, 325, 486, 355}, {-15, -15, 15, 15}}, {24, {424, 325, 454, 355}, {-15, -15, 15, 15}},
	};
	static const row others = {25, {200, 293, 230, 323}, {-15, -15, 15, 15}};
	const row* r = &others;
	for (const row& candidate : rows)
		if (candidate.code == code)
			r = &candidate;
	help_cursor_image out;
	std::copy(r->tex, r->tex + 4, out.tex);
	std::copy(r->quad, r->quad + 4, out.quad);
	// The held look of 18 and 19 lies 32 texels to the right.
	if (held && (code == 18 || code == 19)) {
		out.tex[0] += 32.0f;
		out.tex[2] += 32.0f;
	}
	return out;
}

namespace {

// The frame reaches 10 units beyond the text on each side of a 394-unit wrap. The first baseline
// sits 11 units below the box's top.
void draw_tip(const std::string& tip)
{
	const help_tip_box box = help_tip_layout(tip.size());
	BTN_frame2(17, box.left - 10.0f, box.bottom - 10.0f, 420.0f, box.h + 20.0f, "", 1.0f);
	OGL_string(56, box.left + 3.0f, box.bottom + box.h - 11.0f, tip, 394.0f, 0, 0, 1.0f);
}

void draw_cursor(int code)
{
	const help_cursor_image c = help_cursor_of(code, mnw.btn_held[0]);
	const float x = mnw.mouse_x, y = mnw.mouse_y, k = 1.0f / 512.0f;
	const float l = x + c.quad[0], b = y + c.quad[1], r = x + c.quad[2], t = y + c.quad[3];
	const float s0 = c.tex[0] * k, t0 = c.tex[1] * k, s1 = c.tex[2] * k, t1 = c.tex[3] * k;
	// The corners go bottom-left, top-left, top-right, bottom-right, each with its texture point.
	OGL_2dquad(tman_slot_interface, 61, 1.0f, l, b, s0, t0, l, t, s0, t1, r, t, s1, t1, r, b, s1, t0, 1, 1);
}

} // namespace

std::string help_class::decide_tip()
{
	// Any input within the last second resets the decision, so the next rest decides afresh.
	if (!(double(xtim.elapsed.load()) - double(mnw.last_input_time) > 1.0)) {
		tip_shown = k_undef_msg;
		return "";
	}
	if (tip_shown == k_undef_msg)
		gui_event_dispatcher::event_help_tip(mnw.mouse_x, mnw.mouse_y, &tip_shown);
	// When the dispatcher leaves the sentinel, the frame's text is taken even if it is empty. That
	// ends the asking until the mouse moves again.
	if (tip_shown == k_undef_msg)
		tip_shown = tip_this_frame;
	return tip_shown;
}

int help_class::decide_cursor(int sub_window)
{
	// The arrow in modal sub-windows, under an open menu or in the menu
	// bar's strip along the top, and over the window's resize corner.
	if (MACIBM_subwin(sub_window).cursor_arrow)
		mnw.cursor = 0;
	if (mbar.showing_any_menus())
		mnw.cursor = 0;
	else
		gui_event_dispatcher::event_cursor_adjust(mnw.mouse_x, mnw.mouse_y, &mnw.cursor);
	// The resize corner is the 15-unit square at the right of the bottom edge, since y grows
	// upwards.
	if (wins.win_w - 15.0f <= mnw.mouse_x && mnw.mouse_x <= wins.win_w && 0.0f <= mnw.mouse_y &&
	    mnw.mouse_y <= 15.0f)
		mnw.cursor = 0;

	// The system cursor shows for codes 0 and 1 and is hidden from 2 upwards. So code 2 leaves no
	// pointer at all.
	if (mnw.cursor <= 1 && !os_mouse_showing_) {
		WIN_show_cursor();
		os_mouse_showing_ = 1;
	} else if (mnw.cursor > 1 && os_mouse_showing_) {
		WIN_hide_cursor();
		os_mouse_showing_ = 0;
	}

	// A shape someone else set is left alone while the code stays 1.
	if (mouse_was_plugin_) {
		if (mnw.cursor == 1)
			return 0;
		mouse_was_plugin_ = 0;
		WIN_set_cursor_to_arrow();
	} else if (mnw.cursor == 1) {
		mouse_was_plugin_ = 1;
		return 0;
	}
	return mnw.cursor > 2 ? mnw.cursor : 0;
}

void help_class::mouse_help_per_wind(int sub_window)
{
	const std::string tip = decide_tip();
	if (!tip.empty())
		draw_tip(tip);
	// This is cleared only after the decision, so widgets fill it anew each frame. The tip is
	// drawn before the cursor, so the cursor lies over it.
	tip_this_frame.clear();
	if (const int code = decide_cursor(sub_window))
		draw_cursor(code);
}
