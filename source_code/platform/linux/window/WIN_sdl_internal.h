#ifndef WIN_SDL_INTERNAL_H
#define WIN_SDL_INTERNAL_H

// What the SDL files of the window layer share; no file outside this folder
// sees it.

#include <SDL.h>

#include "platform/WIN_window.h"

struct WIN_ogl_window {
	WIN_ogl_window_delegate* delegate = nullptr;
	int style = 0;
	SDL_Window* window = nullptr;
	SDL_GLContext context = nullptr;
	Uint32 id = 0;
	// Vertical sync asked for where the swap interval cannot be set: the
	// swap then waits until 1/60 s after the previous one.
	bool swap_stand_in = false;
	Uint64 last_swap_ns = 0; // when the previous swap returned
};

struct WIN_ogl_context_rec {
	SDL_Window* window = nullptr; // the drawable it is made current with
	SDL_GLContext context = nullptr;
};

// Brings SDL's video system up once (signal handlers off, no quit on the last
// window's close); false, logged, when it cannot start.
bool WIN_sdl_video_up();
// The anti-aliasing level asked for by WIN_initialize.
int WIN_sdl_fsaa_req();

// The layer's window with that SDL id; the first window for id 0 (events the
// window system sends without a window, such as keys before any focus).
WIN_ogl_window* WIN_sdl_window_for(Uint32 id, bool or_first);
// The first window still open; null when none.
WIN_ogl_window* WIN_sdl_first_window();

// Hands one window event (size, close) to the window's delegate.
void WIN_sdl_window_event(WIN_ogl_window* window, const SDL_WindowEvent& event);
// The close button was pressed.
void WIN_sdl_close_request();

// One key event, with the text typed by it (UTF-8, may be null), to the
// window's delegate.
void WIN_sdl_key_event(WIN_ogl_window* window, const SDL_KeyboardEvent& key, const char* text);
// Text that came without a key-down (dead keys, input methods).
void WIN_sdl_text_event(WIN_ogl_window* window, const char* text);

#endif
