#ifndef HL_WINS_H
#define HL_WINS_H

// Sub-windows: the one table of what each sub-window id means to the parts of
// the shell that ask, and the switch between sub-windows
// (wins_class::start_win, declared with `wins` in
// core/utils/UTL_shell_globals.h).
//
// Each column keeps the list its reader was given, as given; the lists differ
// (1004 takes Return and Escape but has no close boxes), so no column stands
// in for another. Ids without a row of their own (any id but -1, 0 and 991 to
// 1006) share the last row.
//
//   id         title                   size       modal close  ret/esc arrow focus bind menus
//   -1         (unchanged)             1024x768     .     x       x      .     x     x    x
//   0          (unchanged)             window       .     .       .      .     x     x    .
//   991, 992   (unchanged)             window       x     x       x      x     x     x    x
//   993        "Version and Updates"   600x400      x     x       x      x     x     x    x
//   994        "BE ADVISED"            420x260      x     .       .      x     .     x    x
//   995        "SAY INTENTIONS"        300x166      x     .       .      x     x     x    x
//   996        "SAY INTENTIONS"        750x146      x     .       .      x     x     x    x
//   997        "SAY INTENTIONS"        700x206      x     .       .      x     x     x    x
//   998        "Prefs"                 700x380      x     x       x      x     x     x    x
//   999        "Open"                  561x474      x     .       .      x     x     x    x
//   1000       "Save"                  330x474      x     .       .      x     x     .    x
//   1001       "Crash Reporter"        550x300      x     .       .      x     x     x    x
//   1002       "Update Available"      550x300      x     .       .      x     x     x    x
//   1003       "Joystick Quick-Config" 500x150      x     .       .      x     x     x    x
//   1004       (unchanged)             window       x     .       x      x     x     x    x
//   1005       "Send Feedback"         550x170      x     .       .      x     x     x    x
//   1006       (unchanged)             window       x     x       x      x     x     x    x
//   any other  (unchanged)             window       .     x       x      .     x     x    x

// The sub-windows this program opens: the alert, the engine's two prompts
// (keep or overwrite a changed file; stop or continue) and General
// Preferences.
enum { k_alert_win = 994, k_select_win = 996, k_abort_win = 997, k_prefs_win = 998 };

struct subwin_props {
	int id;		    // the row's id (for the last row: 0x7fffffff)
	const char* title;  // untranslated; null leaves the title as it was
	int w, h;	    // size in interface units; 0 the window's pixel size
	bool modal;	    // the end-of-frame hook skips the wizard, the help tips and the bar
	bool close_boxes;   // a press in a top corner closes it
	bool return_closes; // Return and Escape close it (the key handler)
	bool cursor_arrow;  // the help tips force the arrow when it starts
	bool focus_keys;    // keys reach the widget with the keyboard focus
	bool bindings;	    // keys reach the key bindings
	bool menu_modal;    // the menu bar considers no titles
};

// The row of `id`.
const subwin_props& MACIBM_subwin(int id);

#endif
