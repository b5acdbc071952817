// Displays and their modes on SDL. SDL changes a display's mode only for a
// full-screen window, so a mode is set through the layer's first window on
// that display: it covers the display in that mode, and going back to the
// desktop mode gives the window back its windowed place.

#include "platform/window/WIN_display.h"
#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

WIN_display_mode from_sdl(const SDL_DisplayMode& m, int index)
{
	WIN_display_mode out;
	out.w = m.w;
	out.h = m.h;
	out.depth = WIN_display_format_depth(m.format);
	out.hz = m.refresh_rate;
	out.index = index;
	out.format = m.format;
	return out;
}

bool valid(int display)
{
	return SDL_WasInit(SDL_INIT_VIDEO) && display >= 0 && display < SDL_GetNumVideoDisplays();
}

} // namespace

int WIN_display_format_depth(unsigned format)
{
	if (format == SDL_PIXELFORMAT_ARGB2101010)
		return 30;
	if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_FOURCC(format))
		return 0;
	// RGB888 calls itself 24 bits but takes 4 bytes, as the Mac's 32.
	return SDL_BYTESPERPIXEL(format) * 8;
}

int WIN_display_count()
{
	return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
}

bool WIN_display_bounds(int display, int* x, int* y, int* w, int* h)
{
	SDL_Rect r;
	if (!valid(display) || SDL_GetDisplayBounds(display, &r) != 0)
		return false;
	if (x)
		*x = r.x;
	if (y)
		*y = r.y;
	if (w)
		*w = r.w;
	if (h)
		*h = r.h;
	return true;
}

bool WIN_display_current_mode(int display, WIN_display_mode* out)
{
	SDL_DisplayMode m;
	if (!valid(display) || SDL_GetCurrentDisplayMode(display, &m) != 0)
		return false;
	SDL_DisplayMode desktop;
	const bool is_desktop = SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w == m.w &&
				desktop.h == m.h && desktop.format == m.format &&
				desktop.refresh_rate == m.refresh_rate;
	int index = -1;
	if (!is_desktop) {
		std::vector<WIN_display_mode> all;
		WIN_display_modes(display, all);
		for (const WIN_display_mode& c : all)
			if (c.w == m.w && c.h == m.h && c.format == m.format && c.hz == m.refresh_rate)
				index = c.index;
	}
	*out = from_sdl(m, index);
	return true;
}

bool WIN_display_modes(int display, std::vector<WIN_display_mode>& out)
{
	out.clear();
	const int n = valid(display) ? SDL_GetNumDisplayModes(display) : -1;
	if (n < 0)
		return false;
	for (int i = 0; i < n; ++i) {
		SDL_DisplayMode m;
		if (SDL_GetDisplayMode(display, i, &m) == 0)
			out.push_back(from_sdl(m, i));
	}
	return true;
}

int WIN_display_pick_mode(const std::vector<WIN_display_mode>& modes, int w, int h, int depth, int hz)
{
	int pick = -1;
	for (size_t i = 0; i < modes.size(); ++i)
		if (modes[i].w == w && modes[i].h == h && modes[i].depth == depth && modes[i].hz == hz)
			pick = int(i);
	return pick;
}

int WIN_display_set_mode(int display, const WIN_display_mode& mode)
{
	if (!valid(display))
		return -1;
	WIN_ogl_window* carrier = WIN_sdl_first_window();
	if (!carrier || SDL_GetWindowDisplayIndex(carrier->window) != display)
		return -1;
	if (mode.index < 0)
		return SDL_SetWindowFullscreen(carrier->window, 0);
	SDL_DisplayMode m;
	if (SDL_GetDisplayMode(display, mode.index, &m) != 0)
		return -1;
	if (SDL_SetWindowDisplayMode(carrier->window, &m) != 0)
		return -1;
	return SDL_SetWindowFullscreen(carrier->window, SDL_WINDOW_FULLSCREEN);
}
