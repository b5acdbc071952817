#ifndef TEST_SUPPORT_WINDOW_INPUT_H
#define TEST_SUPPORT_WINDOW_INPUT_H

// For tests: real events put into the window system's queue as the user would
// make them, through the window layer's backend in use (its post_input;
// platform/window/WIN_backend.h), so tests drive the event pump without the
// platform's headers. Main thread, after WIN_initialize. Link
// aviorel_test_headless (LIBS of aviorel_test).

#include "platform/window/WIN_backend.h"

// Modifier bits of WIN_test_push_key.
enum {
	WIN_test_shift = WIN_input_shift,
	WIN_test_alt = WIN_input_alt,
	WIN_test_ctrl = WIN_input_ctrl,
	WIN_test_gui = WIN_input_gui,
	WIN_test_caps = WIN_input_caps
};

void WIN_test_push_mouse_move(WIN_ogl_window* window, int x, int y);
// button: 0 left, 1 right, 2 middle.
void WIN_test_push_mouse_button(WIN_ogl_window* window, int x, int y, int button, int down);
void WIN_test_push_wheel(WIN_ogl_window* window, int x, int y, float lines);
// A key event of the physical key `scancode` giving `keycode` on the current
// layout (a character below 128 for keys that type one).
void WIN_test_push_key(WIN_ogl_window* window, int scancode, int keycode, int mods, int down, int repeat);
// Text typed (UTF-8), as the window system sends it behind a key-down or alone.
void WIN_test_push_text(WIN_ogl_window* window, const char* text);
void WIN_test_push_resize(WIN_ogl_window* window, int width, int height);
void WIN_test_push_close(WIN_ogl_window* window);

// An input device plugged in (a virtual game pad of SDL's): its device
// index, -1 when none could be made; and unplugged again.
int WIN_test_attach_input_device();
void WIN_test_detach_input_device(int device_index);

// The scancode of a key by its name ("A", "Left", "Keypad 5", "Return"), and
// the keycode the current layout gives a scancode.
int WIN_test_scancode(const char* name);
int WIN_test_keycode(int scancode);
// The content's rectangle {left, top, right, bottom} in screen pixels, as the
// window system last reported it.
void WIN_test_window_rect(WIN_ogl_window* window, int rect[4]);
// Events waiting in the queue (after taking in what the window system sent).
int WIN_test_pending_events();

#endif
