/*
 * Turns each test request into a WIN_input of the matching kind and hands it to the window backend
 * in use, which queues it as a real event. Key names, keycodes, the window's rectangle and the
 * queue's length are asked of that backend too. Game pads come straight from SDL's virtual
 * joysticks.
 */
#include "support/window_input.h"

#include <SDL.h>

namespace {

void post(WIN_ogl_window* window, const WIN_input& input)
{
	WIN_backend_in_use().post_input(window, input);
}

} // namespace

void WIN_test_push_mouse_move(WIN_ogl_window* w, int x, int y)
{
	post(w, {.kind = WIN_input_kind::mouse_move, .x = x, .y = y});
}

void WIN_test_push_mouse_button(WIN_ogl_window* w, int x, int y, int button, int down)
{
	post(w, {.kind = WIN_input_kind::mouse_button, .x = x, .y = y, .button = button, .down = down});
}

void WIN_test_push_wheel(WIN_ogl_window* w, int x, int y, float lines)
{
	post(w, {.kind = WIN_input_kind::wheel, .x = x, .y = y, .lines = lines});
}

void WIN_test_push_key(WIN_ogl_window* w, int scancode, int keycode, int mods, int down, int repeat)
{
	// C++ designated initializers must follow WIN_input's member order, so reordering these fields
	// stops the build.
	post(w, {.kind = WIN_input_kind::key,
		 .down = down,
		 .scancode = scancode,
		 .keycode = keycode,
		 .mods = mods,
		 .repeat = repeat});
}

void WIN_test_push_text(WIN_ogl_window* w, const char* text)
{
	post(w, {.kind = WIN_input_kind::text, .text = text});
}

void WIN_test_push_resize(WIN_ogl_window* w, int width, int height)
{
	// A resize carries its width and height in x and y.
	post(w, {.kind = WIN_input_kind::resize, .x = width, .y = height});
}

void WIN_test_push_close(WIN_ogl_window* w)
{
	post(w, {.kind = WIN_input_kind::close});
}

int WIN_test_scancode(const char* name)
{
	return WIN_backend_in_use().scancode(name);
}

int WIN_test_keycode(int scancode)
{
	return WIN_backend_in_use().keycode(scancode);
}

void WIN_test_window_rect(WIN_ogl_window* w, int rect[4])
{
	WIN_backend_in_use().window_rect(w, rect);
}

int WIN_test_pending_events()
{
	return WIN_backend_in_use().pending_events();
}

int WIN_test_attach_input_device()
{
	// The joystick subsystem is started only when it is not already running, and -1 is returned
	// when starting fails.
	if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
		return -1;
	// A virtual game controller with 2 axes, 4 buttons and no hats. SDL returns its device index,
	// or -1.
	return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
}

void WIN_test_detach_input_device(int device_index)
{
	SDL_JoystickDetachVirtual(device_index);
}
