// Display modes, over the window layer's display functions.

#include "core/ui/hl_display.h"

#include <map>
#include <vector>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_extensions.h"
#include "core/ui/hl_globals.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_log.h"
#include "platform/WIN_app.h"
#include "platform/window/WIN_display.h"
#include "platform/window/WIN_window.h"

namespace {

// The mode each display had before this program first changed it.
std::map<unsigned, WIN_display_mode> s_orig_modes;

} // namespace

// Null outputs are skipped. When either the bounds or the current mode cannot be read, depth and
// rate come from a default-constructed mode, while the bounds keep whatever the bounds query left
// in them, zero if it wrote nothing.
void UTL_get_monitor_res(int display, int* x, int* y, int* w, int* h, int* depth, int* hz)
{
	int bx = 0, by = 0, bw = 0, bh = 0;
	WIN_display_mode mode;
	if (!WIN_display_bounds(display, &bx, &by, &bw, &bh) || !WIN_display_current_mode(display, &mode))
		mode = WIN_display_mode();
	if (x)
		*x = bx;
	if (y)
		*y = by;
	if (w)
		*w = bw;
	if (h)
		*h = bh;
	if (depth)
		*depth = mode.depth;
	if (hz)
		*hz = mode.hz;
}

bool UTL_set_monitor_res(int display, int w, int h, int depth, int hz)
{
	// Only a display's first change records its mode, so a restore goes back to the mode it had
	// before this program touched it; an unreadable mode records nothing.
	if (!s_orig_modes.count(unsigned(display))) {
		WIN_display_mode now;
		if (WIN_display_current_mode(display, &now))
			s_orig_modes[unsigned(display)] = now;
	}
	std::vector<WIN_display_mode> modes;
	if (!WIN_display_modes(display, modes))
		return false;
	const int pick = WIN_display_pick_mode(modes, w, h, depth, hz);
	// A negative pick means no listed mode suits the request: the display stays as it is and false
	// is returned.
	if (pick < 0)
		return false;
	const int code = WIN_display_set_mode(display, modes[size_t(pick)]);
	if (code != 0)
		aviorel_log_write(3, "OGL", "Could not set display mode: %d", code);
	return code == 0;
}

void UTL_restore_monitor_res(int display)
{
	// A display never changed through UTL_set_monitor_res is left alone.
	auto it = s_orig_modes.find(unsigned(display));
	if (it != s_orig_modes.end())
		WIN_display_set_mode(display, it->second);
}

void MACIBM_get_res_now(int& w, int& h, int& depth, int& hz)
{
	UTL_get_monitor_res(0, nullptr, nullptr, &w, &h, &depth, &hz);
}

// ---------------------------------------------------------------------------
// Windowed and full screen

namespace {

// Each existing window, window 0 first, in `style`, its drawing finished.
void restyle(int style)
{
	for (WIN_ogl_window* w : cons.con_window)
		if (w) {
			if (glExt.glFlush)
				glExt.glFlush();
			WIN_ogl_window_set_style(w, style);
		}
}

void place(int index, const int rect[4])
{
	if (cons.con_window[index])
		WIN_ogl_window_set_position(cons.con_window[index], rect);
}

} // namespace

void MACIBM_go_full_screen(int mode)
{
	// Mode 2 is stored as 1, so while is_full is 1 a call with 2 still passes this test and
	// applies full screen again, as MACIBM_setres relies on.
	if (mode == wins.is_full)
		return;
	bool full = true;
	if (mode == 2) {
		wins.is_full = 1;
	} else {
		wins.is_full = mode;
		full = mode != 0;
	}

	int dw = 0, dh = 0;
	if (!full) {
		if (wins.x_res_full || wins.y_res_full)
			UTL_restore_monitor_res(0);
		UTL_get_monitor_res(0, nullptr, nullptr, &dw, &dh, nullptr, nullptr);
		int rect[4];
		// Window 0 is centred: a 1920 by 1080 display and a 1280 by 720 window give {320, 180,
		// 1600, 900}.
		rect[0] = (dw - wins.x_res_wind) / 2;
		rect[1] = (dh - wins.y_res_wind) / 2;
		rect[2] = rect[0] + wins.x_res_wind;
		rect[3] = rect[1] + wins.y_res_wind;
		// A window as tall as the display, or taller, loses its title bar.
		restyle(dh <= wins.y_res_wind ? WIN_style_borderless : WIN_style_titled);
		if (!WIN_is_app_done())
			place(0, rect);
		// Window 1 keeps the same size just to the right: {1600, 180, 2880, 900} in that example.
		const int width = rect[2] - rect[0];
		rect[0] = rect[2];
		rect[2] = rect[0] + width;
		if (!WIN_is_app_done())
			place(1, rect);
		return;
	}

	restyle(WIN_style_borderless);
	UTL_get_monitor_res(0, nullptr, nullptr, &dw, &dh, nullptr, nullptr);
	// Without a chosen full-screen size the display returns to its original mode, and its size is
	// read again after that.
	if (wins.x_res_full || wins.y_res_full) {
		UTL_set_monitor_res(0, wins.x_res_full, wins.y_res_full, 32, wins.hz_full);
	} else {
		UTL_restore_monitor_res(0);
		UTL_get_monitor_res(0, nullptr, nullptr, &dw, &dh, nullptr, nullptr);
	}
	const int right = wins.x_res_full ? wins.x_res_full : dw;
	const int bottom = wins.y_res_full ? wins.y_res_full : dh;
	// Window 0 fills the display; window 1 starts one display width to its right.
	const int first[4] = {0, 0, right, bottom};
	place(0, first);
	const int second[4] = {right, 0, 2 * right, bottom};
	place(1, second);
}

void MACIBM_setres(int full)
{
	if (full == 0)
		MACIBM_go_full_screen(0);
	else if (wins.is_full)
		MACIBM_go_full_screen(2);
}

void MACIBM_live_resize(int w, int h)
{
	// A zero size is ignored, so pix_w and pix_h never become zero.
	if (w == 0 || h == 0)
		return;
	// The shift uses the old pix_h, so it must come before pix_h is overwritten.
	mbar.mbar_shift_menu_bar(float(h - wins.pix_h));
	wins.pix_w = w;
	wins.pix_h = h;
	// Only a windowed resize becomes the remembered window size.
	if (!wins.is_full) {
		wins.x_res_wind = w;
		wins.y_res_wind = h;
	}
	OGL_pix_specs(0);
	wins.start_win(wins.cur_win);
}
