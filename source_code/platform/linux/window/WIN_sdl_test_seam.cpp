// Real SDL events for tests, put into SDL's queue as the window system would.

#include <cstring>

#include "platform/window/WIN_test_seam.h"
#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

// A null window gives id 0, which WIN_sdl_window_for (with or_first set) resolves to the first
// window.
Uint32 id_of(WIN_ogl_window* w)
{
	return w ? w->id : 0;
}

void push(SDL_Event& ev)
{
	// Stamps the event with the current tick count before it joins SDL's queue, where the event
	// loop takes it like any other.
	ev.common.timestamp = SDL_GetTicks();
	SDL_PushEvent(&ev);
}

} // namespace

void WIN_test_push_mouse_move(WIN_ogl_window* w, int x, int y)
{
	SDL_Event ev{};
	ev.type = SDL_MOUSEMOTION;
	ev.motion.windowID = id_of(w);
	ev.motion.x = x;
	ev.motion.y = y;
	push(ev);
}

void WIN_test_push_mouse_button(WIN_ogl_window* w, int x, int y, int button, int down)
{
	SDL_Event ev{};
	ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	ev.button.windowID = id_of(w);
	// Button 0 is left, 1 is right, and any other value is middle.
	ev.button.button = button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
	ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	ev.button.clicks = 1;
	ev.button.x = x;
	ev.button.y = y;
	push(ev);
}

void WIN_test_push_wheel(WIN_ogl_window* w, int x, int y, float lines)
{
	SDL_Event ev{};
	ev.type = SDL_MOUSEWHEEL;
	ev.wheel.windowID = id_of(w);
	// The integer y is truncated toward zero while preciseY keeps the fraction; for example, 2.7
	// lines gives y 2 and preciseY 2.7, and -0.5 gives y 0.
	ev.wheel.y = int(lines);
	ev.wheel.preciseY = lines;
	ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
	ev.wheel.mouseX = x;
	ev.wheel.mouseY = y;
	push(ev);
}

void WIN_test_push_key(WIN_ogl_window* w, int scancode, int keycode, int mods, int down, int repeat)
{
	SDL_Event ev{};
	ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	ev.key.windowID = id_of(w);
	ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	ev.key.repeat = Uint8(repeat ? 1 : 0);
	ev.key.keysym.scancode = SDL_Scancode(scancode);
	ev.key.keysym.sym = SDL_Keycode(keycode);
	// Each test modifier bit maps to the left-hand SDL modifier; for example, shift|ctrl gives
	// KMOD_LSHIFT|KMOD_LCTRL.
	ev.key.keysym.mod = Uint16(((mods & WIN_test_shift) ? KMOD_LSHIFT : 0) | ((mods & WIN_test_alt) ? KMOD_LALT : 0) |
				   ((mods & WIN_test_ctrl) ? KMOD_LCTRL : 0) | ((mods & WIN_test_gui) ? KMOD_LGUI : 0) |
				   ((mods & WIN_test_caps) ? KMOD_CAPS : 0));
	push(ev);
}

void WIN_test_push_text(WIN_ogl_window* w, const char* text)
{
	SDL_Event ev{};
	ev.type = SDL_TEXTINPUT;
	ev.text.windowID = id_of(w);
	// Copies at most one byte less than the buffer; because ev starts zeroed, the last byte stays
	// NUL, so a long text is cut short rather than left unterminated, and a null text gives an
	// empty event.
	strncpy(ev.text.text, text ? text : "", sizeof ev.text.text - 1);
	push(ev);
}

void WIN_test_push_resize(WIN_ogl_window* w, int width, int height)
{
	SDL_Event ev{};
	ev.type = SDL_WINDOWEVENT;
	ev.window.windowID = id_of(w);
	// data1 and data2 carry the new width and height that WIN_sdl_window_event hands to the
	// delegate's resized callback.
	ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
	ev.window.data1 = width;
	ev.window.data2 = height;
	push(ev);
}

void WIN_test_push_close(WIN_ogl_window* w)
{
	SDL_Event ev{};
	ev.type = SDL_WINDOWEVENT;
	ev.window.windowID = id_of(w);
	// WIN_sdl_window_event turns this into WIN_sdl_close_request, as a press of the close button
	// would.
	ev.window.event = SDL_WINDOWEVENT_CLOSE;
	push(ev);
}

int WIN_test_scancode(const char* name)
{
	return SDL_GetScancodeFromName(name);
}

int WIN_test_keycode(int scancode)
{
	return SDL_GetKeyFromScancode(SDL_Scancode(scancode));
}

void WIN_test_window_rect(WIN_ogl_window* w, int rect[4])
{
	int x = 0, y = 0, width = 0, height = 0;
	// Pumping first takes in what the window system has sent, so the position and size read below
	// are current.
	SDL_PumpEvents();
	SDL_GetWindowPosition(w->window, &x, &y);
	SDL_GetWindowSize(w->window, &width, &height);
	rect[0] = x;
	rect[1] = y;
	// The rectangle is left, top, right, bottom; a window at 100,50 sized 640x480 gives {100, 50,
	// 740, 530}.
	rect[2] = x + width;
	rect[3] = y + height;
}

int WIN_test_pending_events()
{
	SDL_PumpEvents();
	// Peeking with a null array counts the queued events of every type without removing them.
	return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int WIN_test_attach_input_device()
{
	if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
		return -1;
	// Attaches a virtual game controller with 2 axes, 4 buttons and 0 hats; the returned index is
	// what WIN_test_detach_input_device takes.
	return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
}

void WIN_test_detach_input_device(int device_index)
{
	SDL_JoystickDetachVirtual(device_index);
}
