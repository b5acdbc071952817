// OpenGL windows on SDL: each window has its own compatibility-profile context
// (shared with another window's on request), placed in screen pixels from the
// top-left of the first screen. Points are pixels: no high-DPI scaling.

#include <algorithm>
#include <vector>

#include "core/files/UTL_paths.h"
#include "core/utils/UTL_log.h"
#include "platform/window/WIN_window.h"
#include "platform/linux/window/WIN_sdl_internal.h"
#include "platform/window/WIN_backend.h"

namespace {

std::vector<WIN_ogl_window*> windows;

// What the window manager shows for the program's windows: its name.
std::string window_title()
{
	return app_name + " Installer";
}

// The depth buffer the first window got; later windows and contexts ask for
// the same (the one pixel format of the program).
int depth_bits = 0;

// A resize reported while a resize callback runs is not reported again.
int depth = 0;

// The calling thread's current context, to put back.
struct current_context {
	SDL_Window* window = SDL_GL_GetCurrentWindow();
	SDL_GLContext context = SDL_GL_GetCurrentContext();
	void restore() const { SDL_GL_MakeCurrent(context ? window : nullptr, context); }
};

void set_pixel_format(int depth_size)
{
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_size);
	// A compatibility context of at least 2.0, the least the program runs on:
	// SDL would ask for 2.1, which a 2.0 driver refuses outright, and capability
	// detection could then not tell the user why.
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	const int fsaa = WIN_sdl_fsaa_req();
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, fsaa > 0 ? 1 : 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, fsaa > 0 ? 1 << (fsaa - 1) : 0);
}

// The stand-in for vertical sync presents at most 60 frames a second.
const Uint64 k_stand_in_period_ns = 1000000000ull / 60;

Uint64 now_ns()
{
	return Uint64(double(SDL_GetPerformanceCounter()) * 1e9 / double(SDL_GetPerformanceFrequency()));
}

Uint32 style_flags(int style)
{
	return style == WIN_style_titled      ? 0
	       : style == WIN_style_resizable ? SDL_WINDOW_RESIZABLE
					      : SDL_WINDOW_BORDERLESS;
}

} // namespace

WIN_ogl_window* WIN_sdl_window_for(Uint32 id, bool or_first)
{
	for (WIN_ogl_window* w : windows)
		if (w->id == id)
			return w;
	return id == 0 && or_first ? WIN_sdl_first_window() : nullptr;
}

WIN_ogl_window* WIN_sdl_first_window()
{
	return windows.empty() ? nullptr : windows.front();
}

WIN_ogl_window* WIN_ogl_window_create(int x, int y, int width, int height, int min_width, int min_height, int style,
				      WIN_ogl_window* share)
{
	if (!WIN_sdl_video_up())
		return nullptr;

	const current_context before;
	if (share)
		SDL_GL_MakeCurrent(share->window, share->context);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);

	const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | style_flags(style);
	SDL_Window* window = nullptr;
	SDL_GLContext context = nullptr;
	// A 32-bit depth buffer, else 24, else 16 bits.
	for (int bits : {32, 24, 16}) {
		if (depth_bits && bits != depth_bits)
			continue;
		set_pixel_format(bits);
		window = SDL_CreateWindow(window_title().c_str(), x, y, width, height, flags);
		if (window && (context = SDL_GL_CreateContext(window)) != nullptr) {
			depth_bits = bits;
			break;
		}
		aviorel_log_write(3, "WIN", "No OpenGL window with a %d-bit depth buffer: %s", bits, SDL_GetError());
		if (window)
			SDL_DestroyWindow(window);
		window = nullptr;
	}
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	if (!window) {
		before.restore();
		return nullptr;
	}

	auto* w = new WIN_ogl_window;
	w->style = style;
	w->window = window;
	w->context = context;
	w->id = SDL_GetWindowID(window);
	windows.push_back(w);

	SDL_SetWindowMinimumSize(window, std::max(min_width, 1), std::max(min_height, 1));
	SDL_GL_MakeCurrent(window, context);
	SDL_RaiseWindow(window);
	return w;
}

void WIN_ogl_window_destroy(WIN_ogl_window* w)
{
	if (!w)
		return;
	windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
	if (SDL_GL_GetCurrentContext() == w->context)
		SDL_GL_MakeCurrent(nullptr, nullptr);
	SDL_GL_DeleteContext(w->context);
	SDL_DestroyWindow(w->window);
	delete w;
}

void WIN_ogl_window_set_delegate(WIN_ogl_window* w, WIN_ogl_window_delegate* delegate)
{
	w->delegate = delegate;
}

void WIN_ogl_window_set_style(WIN_ogl_window* w, int style)
{
	if (style == w->style)
		return;
	SDL_SetWindowBordered(w->window, style_flags(style) & SDL_WINDOW_BORDERLESS ? SDL_FALSE : SDL_TRUE);
	SDL_SetWindowResizable(w->window, style == WIN_style_resizable ? SDL_TRUE : SDL_FALSE);
	w->style = style;
}

void WIN_ogl_window_set_size(WIN_ogl_window* w, int width, int height)
{
	// SDL keeps the top-left corner of the content where it is.
	SDL_SetWindowSize(w->window, width, height);
}

void WIN_ogl_window_set_position(WIN_ogl_window* w, const int rect[4])
{
	SDL_SetWindowPosition(w->window, rect[0], rect[1]);
	SDL_SetWindowSize(w->window, rect[2] - rect[0], rect[3] - rect[1]);
}

void WIN_ogl_window_set_vsync(WIN_ogl_window* w, int on)
{
	const current_context before;
	SDL_GL_MakeCurrent(w->window, w->context);
	const bool set = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
	// Where the interval cannot be set (Xvfb, some drivers) the swap never
	// waits, and a loop that only draws and swaps (a modal window) would spin
	// a core: the swap then stands in for vertical sync itself.
	w->swap_stand_in = on && !set;
	before.restore();
}

void WIN_ogl_window_set_current(WIN_ogl_window* w)
{
	if (w)
		SDL_GL_MakeCurrent(w->window, w->context);
	else
		SDL_GL_MakeCurrent(nullptr, nullptr);
}

void WIN_ogl_window_swap(WIN_ogl_window* w)
{
	WIN_backend_in_use().swap(w);
}

void WIN_sdl_swap(WIN_ogl_window* w)
{
	SDL_GL_MakeCurrent(w->window, w->context);
	if (w->swap_stand_in && w->last_swap_ns) {
		const Uint64 due = w->last_swap_ns + k_stand_in_period_ns;
		for (Uint64 now = now_ns(); now < due; now = now_ns())
			SDL_Delay(Uint32((due - now + 999999) / 1000000));
	}
	SDL_GL_SwapWindow(w->window);
	w->last_swap_ns = now_ns();
}

WIN_ogl_context WIN_ogl_context_create_with_window(WIN_ogl_window* w)
{
	const current_context before;
	SDL_GL_MakeCurrent(w->window, w->context);
	set_pixel_format(depth_bits ? depth_bits : 24);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
	SDL_GLContext context = SDL_GL_CreateContext(w->window);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	before.restore();
	if (!context) {
		aviorel_log_write(3, "WIN", "No shared OpenGL context: %s", SDL_GetError());
		return nullptr;
	}
	auto* rec = new WIN_ogl_context_rec;
	rec->window = w->window;
	rec->context = context;
	return rec;
}

int WIN_ogl_context_attach_to_thread(WIN_ogl_context c)
{
	return c && SDL_GL_MakeCurrent(c->window, c->context) == 0 ? 1 : 0;
}

void WIN_ogl_thread_done()
{
	SDL_GL_MakeCurrent(nullptr, nullptr);
	SDL_TLSCleanup();
}

void WIN_ogl_context_destroy(WIN_ogl_context c)
{
	if (!c)
		return;
	if (SDL_GL_GetCurrentContext() == c->context)
		SDL_GL_MakeCurrent(nullptr, nullptr);
	SDL_GL_DeleteContext(c->context);
	delete c;
}

void WIN_sdl_window_event(WIN_ogl_window* w, const SDL_WindowEvent& event)
{
	switch (event.event) {
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		if (w->delegate && w->delegate->resized && depth == 0) {
			depth = 1;
			w->delegate->resized(w->delegate->refcon, event.data1, event.data2);
			depth = 0;
		}
		break;
	case SDL_WINDOWEVENT_CLOSE:
		WIN_sdl_close_request();
		break;
	default:
		break;
	}
}
