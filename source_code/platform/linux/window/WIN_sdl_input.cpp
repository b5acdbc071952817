// The SDL backend's posted input: real SDL events put into SDL's queue as the
// window system would send them, so the event pump takes them as the user's
// (the "--playback" harness's input); and the window's rectangle and key
// names behind them.

#include <cstring>

#include "platform/linux/window/WIN_sdl_internal.h"
#include "platform/window/WIN_backend.h"

namespace {

void push(SDL_Event& ev)
{
	// Stamps the event with SDL's own tick count, as events from the window system carry, before
	// queueing it.
	ev.common.timestamp = SDL_GetTicks();
	SDL_PushEvent(&ev);
}

Uint16 key_mods(int mods)
{
	// Maps the layer's modifier bits to SDL's left-hand modifiers, with caps lock as KMOD_CAPS;
	// for example shift plus ctrl gives KMOD_LSHIFT | KMOD_LCTRL.
	return Uint16(((mods & WIN_input_shift) ? KMOD_LSHIFT : 0) | ((mods & WIN_input_alt) ? KMOD_LALT : 0) |
		      ((mods & WIN_input_ctrl) ? KMOD_LCTRL : 0) | ((mods & WIN_input_gui) ? KMOD_LGUI : 0) |
		      ((mods & WIN_input_caps) ? KMOD_CAPS : 0));
}

} // namespace

void WIN_sdl_post_input(WIN_ogl_window* w, const WIN_input& in)
{
	// A null window posts with id 0, which the event side resolves to the first window.
	const Uint32 id = w ? w->id : 0;
	SDL_Event ev{};
	switch (in.kind) {
	case WIN_input_kind::mouse_move:
		ev.type = SDL_MOUSEMOTION;
		ev.motion.windowID = id;
		ev.motion.x = in.x;
		ev.motion.y = in.y;
		break;
	case WIN_input_kind::mouse_button:
		ev.type = in.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		ev.button.windowID = id;
		// Button 0 is left, 1 is right, and any other value is middle.
		ev.button.button = in.button == 0   ? SDL_BUTTON_LEFT
				   : in.button == 1 ? SDL_BUTTON_RIGHT
						    : SDL_BUTTON_MIDDLE;
		ev.button.state = in.down ? SDL_PRESSED : SDL_RELEASED;
		ev.button.clicks = 1;
		ev.button.x = in.x;
		ev.button.y = in.y;
		break;
	case WIN_input_kind::wheel:
		ev.type = SDL_MOUSEWHEEL;
		ev.wheel.windowID = id;
		// The integer field drops the fraction: 2.5 lines gives 2 here while preciseY keeps 2.5.
		ev.wheel.y = int(in.lines);
		ev.wheel.preciseY = in.lines;
		ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
		ev.wheel.mouseX = in.x;
		ev.wheel.mouseY = in.y;
		break;
	case WIN_input_kind::key:
		ev.type = in.down ? SDL_KEYDOWN : SDL_KEYUP;
		ev.key.windowID = id;
		ev.key.state = in.down ? SDL_PRESSED : SDL_RELEASED;
		ev.key.repeat = Uint8(in.repeat ? 1 : 0);
		ev.key.keysym.scancode = SDL_Scancode(in.scancode);
		ev.key.keysym.sym = SDL_Keycode(in.keycode);
		ev.key.keysym.mod = key_mods(in.mods);
		break;
	case WIN_input_kind::text:
		ev.type = SDL_TEXTINPUT;
		ev.text.windowID = id;
		// Copies one byte less than the buffer holds; the zero-initialised event leaves the last
		// byte as the terminator, so longer text is cut.
		strncpy(ev.text.text, in.text ? in.text : "", sizeof ev.text.text - 1);
		break;
	case WIN_input_kind::resize:
		ev.type = SDL_WINDOWEVENT;
		ev.window.windowID = id;
		ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
		// For a resize, x and y carry the new width and height.
		ev.window.data1 = in.x;
		ev.window.data2 = in.y;
		break;
	case WIN_input_kind::close:
		ev.type = SDL_WINDOWEVENT;
		ev.window.windowID = id;
		ev.window.event = SDL_WINDOWEVENT_CLOSE;
		break;
	}
	push(ev);
}

int WIN_sdl_pending_events()
{
	SDL_PumpEvents();
	// Pumping first brings waiting events from the window system into the queue; peeking with a
	// null array only counts them and removes none.
	return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int WIN_sdl_scancode(const char* name)
{
	return SDL_GetScancodeFromName(name);
}

int WIN_sdl_keycode(int scancode)
{
	return SDL_GetKeyFromScancode(SDL_Scancode(scancode));
}

void WIN_sdl_window_rect(WIN_ogl_window* w, int rect[4])
{
	int x = 0, y = 0, width = 0, height = 0;
	SDL_PumpEvents();
	SDL_GetWindowPosition(w->window, &x, &y);
	SDL_GetWindowSize(w->window, &width, &height);
	// The result is left, top, right, bottom: a 640x480 window at (10,20) gives {10, 20, 650,
	// 500}.
	rect[0] = x;
	rect[1] = y;
	rect[2] = x + width;
	rect[3] = y + height;
}
