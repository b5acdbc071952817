#ifndef WIN_BACKEND_H
#define WIN_BACKEND_H

// The window layer's backend: the services of the window system that the
// program reaches through one record of entry points, as a video driver
// fills its device record. SDL's backend is the default (the program never
// installs another); tests install a headless one (tests/support) in which
// nothing is presented or shown and the clock is theirs.
//
// The public functions of the layer call through the record in use:
// WIN_ogl_window_swap its swap, WIN_standard_alert its message box,
// WIN_set_cursor_to_arrow its cursor; the frame clock, the presentation
// timing and the texture manager's progress text read its clock; the
// "--playback" harness posts its input through it.

#include <cstdint>
#include <string>

struct WIN_ogl_window;

// One input event as the user makes it, posted into the window system's
// queue; the event loop takes it as any other. Window pixels from the
// content's top-left corner, y down.
enum class WIN_input_kind { mouse_move, mouse_button, wheel, key, text, resize, close };
struct WIN_input {
	WIN_input_kind kind = WIN_input_kind::mouse_move;
	int x = 0, y = 0;	    // the pointer; resize: the new width and height
	int button = 0;		    // mouse_button: 0 left, 1 right, 2 middle
	int down = 0;		    // mouse_button and key: pressed, else released
	float lines = 0;	    // wheel: lines away from the user
	int scancode = 0;	    // key: the physical key (WIN_backend::scancode)
	int keycode = 0;	    // key: what the current layout gives it
	int mods = 0;		    // key: WIN_input_shift... held
	int repeat = 0;		    // key: an auto-repeat
	const char* text = nullptr; // text: UTF-8, as typed behind a key-down or alone
};

// Modifier bits of a key input.
enum { WIN_input_shift = 1, WIN_input_alt = 2, WIN_input_ctrl = 4, WIN_input_gui = 32, WIN_input_caps = 64 };

struct WIN_backend {
	const char* name = nullptr;

	// Window: the content's rectangle {left, top, right, bottom} in screen
	// pixels, as the window system last reported it.
	void (*window_rect)(WIN_ogl_window* window, int rect[4]) = nullptr;
	// Makes the window's GL context current, then presents its back buffer.
	void (*swap)(WIN_ogl_window* window) = nullptr;
	// A monotonic clock in microseconds (its origin is the backend's).
	uint64_t (*clock_us)() = nullptr;
	// The message box for alerts the window cannot draw (WIN_dialogs.h);
	// returns once dismissed.
	void (*message_box)(const std::string& text) = nullptr;
	// Makes the system arrow the cursor's shape.
	void (*cursor_to_arrow)() = nullptr;

	// Poll: posts input for `window` (null: the first window).
	void (*post_input)(WIN_ogl_window* window, const WIN_input& input) = nullptr;
	// Events waiting in the queue, after taking in what the window system
	// sent.
	int (*pending_events)() = nullptr;
	// The physical key of a key's name ("A", "Left", "Keypad 5", "Return"),
	// and the code the current layout gives a physical key (a character
	// below 128 for keys that type one).
	int (*scancode)(const char* name) = nullptr;
	int (*keycode)(int scancode) = nullptr;
};

// The SDL backend.
const WIN_backend& WIN_sdl_backend();

// The backend in use: SDL's until another is installed. Any thread.
const WIN_backend& WIN_backend_in_use();

// Installs `backend` (null: SDL's again). The record is not copied: it stays
// alive, unchanged, while installed. Every entry is set. Main thread, while
// no other thread calls through the record.
void WIN_use_backend(const WIN_backend* backend);

#endif
