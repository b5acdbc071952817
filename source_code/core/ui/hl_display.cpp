// Display modes, over the window layer's display functions.

#include "core/ui/hl_display.h"

#include <map>
#include <vector>

#include "core/utils/UTL_log.h"
#include "platform/WIN_display.h"

namespace {

// The mode each display had before this program first changed it.
std::map<unsigned, WIN_display_mode> s_orig_modes;

} // namespace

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
	if (!s_orig_modes.count(unsigned(display))) {
		WIN_display_mode now;
		if (WIN_display_current_mode(display, &now))
			s_orig_modes[unsigned(display)] = now;
	}
	std::vector<WIN_display_mode> modes;
	if (!WIN_display_modes(display, modes))
		return false;
	const int pick = WIN_display_pick_mode(modes, w, h, depth, hz);
	if (pick < 0)
		return false;
	const int code = WIN_display_set_mode(display, modes[size_t(pick)]);
	if (code != 0)
		aviorel_log_write(3, "OGL", "Could not set display mode: %d", code);
	return code == 0;
}

void UTL_restore_monitor_res(int display)
{
	auto it = s_orig_modes.find(unsigned(display));
	if (it != s_orig_modes.end())
		WIN_display_set_mode(display, it->second);
}

void MACIBM_get_res_now(int& w, int& h, int& depth, int& hz)
{
	UTL_get_monitor_res(0, nullptr, nullptr, &w, &h, &depth, &hz);
}
