#ifndef KEYS_H
#define KEYS_H

// Keys: every key event of the GL window ends in keys_class::handle_key. The
// widget holding the keyboard focus gets the first offer; what it does not
// take becomes the frame's key flags and typed character, closes the
// sub-window on Return or Escape where the sub-window table says so, and
// presses and releases the key bindings. Main thread only.

#include <vector>

// Raised on the key-down of Return (13), Escape (27), and Backspace (8) or
// Forward Delete (46); each lives one frame (the start-of-frame hook clears
// them). Keypad Enter (188) is not Return.
extern int return_hit;
extern int escape_hit;
extern int delete_hit;

struct key_binding {
	int key;       // virtual key
	int modifiers; // held when the key goes down: 1 Shift, 2 Option, 4 Control or Command
	int command;   // command number in `cmnd`
	int held;      // the key is down after a press through this binding
};

class keys_class {
public:
	// 0: the bindings from the built-in command table, in its order, rows
	// without a key left out; 1: nothing (nothing is saved).
	void keys_io(int write);
	// One key event: the window layer's character, virtual key and flags
	// (1 Shift, 2 Option, 4 Control or Command, 8 fresh key-down, 16 key-up).
	// 1 when the focused widget took it.
	int handle_key(int ch, int vkey, int flags);
	// Once a frame from the end-of-frame hook: repeats the commands of held
	// bindings.
	void run_repeat_keys();

	std::vector<key_binding> bindings;
};
extern keys_class keys;

#endif
