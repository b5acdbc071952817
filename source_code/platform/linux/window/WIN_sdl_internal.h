#ifndef WIN_SDL_INTERNAL_H
#define WIN_SDL_INTERNAL_H

// What the SDL files of the window layer share; no file outside this folder
// sees it.

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/window/WIN_window.h"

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

// SDL's entries of the backend record (platform/window/WIN_backend.h).
struct WIN_input;
void WIN_sdl_window_rect(WIN_ogl_window* window, int rect[4]);
void WIN_sdl_swap(WIN_ogl_window* window);
void WIN_sdl_message_box(const std::string& text);
void WIN_sdl_post_input(WIN_ogl_window* window, const WIN_input& input);
int WIN_sdl_pending_events();
int WIN_sdl_scancode(const char* name);
int WIN_sdl_keycode(int scancode);

// Hands one window event (size, close) to the window's delegate.
void WIN_sdl_window_event(WIN_ogl_window* window, const SDL_WindowEvent& event);
// The close button was pressed.
void WIN_sdl_close_request();

// One key event, with the text typed by it (UTF-8, may be null), to the
// window's delegate.
void WIN_sdl_key_event(WIN_ogl_window* window, const SDL_KeyboardEvent& key, const char* text);
// Text that came without a key-down (dead keys, input methods).
void WIN_sdl_text_event(WIN_ogl_window* window, const char* text);
// Forgets the spare codes handed to unknown keys and the last key-down (the
// layer's own tests start each case of them from none).
void WIN_sdl_forget_keys();

// How a folder chooser ended: a folder picked (its path may still be empty
// when the answer was not a local folder), cancelled, or none could be shown.
enum class WIN_chooser_outcome { picked, cancelled, unavailable };

// The desktop portal's folder chooser (WIN_portal_chooser.cpp): title and
// prompt (the confirm button), the folder to start in (may be null), the
// parent window as the portal names it ("x11:<hex id>", or empty).
// `while_waiting` runs about every 20 ms until the answer comes. Unavailable,
// with the reason in `why_not`, when there is no session bus or no portal
// with a file chooser on it.
WIN_chooser_outcome WIN_portal_pick_folder(const std::string& parent_window, const std::string& title,
					   const std::string& prompt, const char* initial,
					   const std::function<void()>& while_waiting, std::string& picked,
					   std::string& why_not);

#endif
