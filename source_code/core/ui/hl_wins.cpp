// Sub-windows: the table of sub-window ids and starting one.

#include "core/ui/hl_wins.h"

#include <algorithm>
#include <cmath>

#include "core/OGL/OGL_camera.h"
#include "core/ui/butn.h"
#include "core/ui/help.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_translate.h"

namespace {

// Columns: modal, close boxes, Return/Escape close, arrow, keys to the focus,
// key bindings, menus consider no titles.
const subwin_props k_rows[] = {
	{-1, nullptr, 1024, 768, false, true, true, false, true, true, true},
	{0, nullptr, 0, 0, false, false, false, false, true, true, false},
	{991, nullptr, 0, 0, true, true, true, true, true, true, true},
	{992, nullptr, 0, 0, true, true, true, true, true, true, true},
	{993, "Version and Updates", 600, 400, true, true, true, true, true, true, true},
	{k_alert_win, "BE ADVISED", 420, 260, true, false, false, true, false, true, true},
	{995, "SAY INTENTIONS", 300, 166, true, false, false, true, true, true, true},
	{k_select_win, "SAY INTENTIONS", 750, 146, true, false, false, true, true, true, true},
	{k_abort_win, "SAY INTENTIONS", 700, 206, true, false, false, true, true, true, true},
	{k_prefs_win, "Prefs", 700, 380, true, true, true, true, true, true, true},
	{999, "Open", 561, 474, true, false, false, true, true, true, true},
	{1000, "Save", 330, 474, true, false, false, true, true, false, true},
	{1001, "Crash Reporter", 550, 300, true, false, false, true, true, true, true},
	{1002, "Update Available", 550, 300, true, false, false, true, true, true, true},
	{1003, "Joystick Quick-Config", 500, 150, true, false, false, true, true, true, true},
	{1004, nullptr, 0, 0, true, false, true, true, true, true, true},
	{1005, "Send Feedback", 550, 170, true, false, false, true, true, true, true},
	{1006, nullptr, 0, 0, true, true, true, true, true, true, true},
};
const subwin_props k_other = {0x7fffffff, nullptr, 0, 0, false, true, true, false, true, true, true};

// The nearest whole number, halves away from zero.
float round_half_away(float v)
{
	return std::round(v);
}

// Origin of a sub-window of `size` units centred in `space` pixels at scale s,
// never negative: pixels first, then units.
float centred(float space, float s, float size)
{
	return std::max(0.0f, std::trunc(round_half_away((space - s * size) / 2.0f) / s));
}

} // namespace

const subwin_props& MACIBM_subwin(int id)
{
	for (const subwin_props& row : k_rows)
		if (row.id == id)
			return row;
	return k_other;
}

int wins_class::start_win(int id)
{
	BTN_begin_focus_ring();
	plot_init_lights = 1;
	help.mouse_help_per_wind(id);
	OGL_viewport(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0, 1);

	win_w = float(pix_w);
	win_h = float(pix_h);
	const subwin_props& row = MACIBM_subwin(id);
	if (row.w > 0) {
		if (row.title)
			stls.win_title = UTL_translate_string(row.title, 0);
		win_w = float(row.w);
		win_h = float(row.h);
	}

	BTN_unfocus_any();
	mbar.open_menu = -1;
	cur_win = start_win_id = id;

	float W = float(pix_w);
	const float H = float(pix_h), s = ui_scale > 0.0f ? ui_scale : 1.0f;
	if (2.0f * H < W && W < 3.0f * H)
		W = W / 2.0f; // two screens side by side: centred on the left one
	win_x = centred(W, s, win_w);
	win_y = centred(H, s, win_h);

	mnw.btn_held[0] = mnw.btn_held[1] = 0;
	mnw.btn_down[0] = mnw.btn_down[1] = 0;
	mnw.wheel_steps = 0;

	const int result = mbar.mbar_init_popup();
	win_y = std::max(win_y, 0.0f);
	return result;
}
