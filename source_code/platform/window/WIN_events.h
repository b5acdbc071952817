#ifndef WIN_EVENTS_H
#define WIN_EVENTS_H

// The window layer's application half: start-up, the application's callback
// record, the event pump with its per-turn hooks, the modifier state and the
// double-click interval. Main thread only. The quit flag the loop tests
// (WIN_quit_app, WIN_is_app_done) is the platform layer's: WIN_app.h,
// included here.

#include "platform/WIN_app.h"

// The application's callback record. The caller owns it and keeps it alive for
// the life of the process; the layer keeps only its address. Every callback
// gets `refcon` first.
struct WIN_app_delegate {
	void* refcon;
	void (*got_new_dvd)(void* ref);			  // a volume was mounted (once per new mount point)
	void (*got_new_joy)(void* ref);			  // an input device (joystick, game controller) came or went
	int (*log_func)(void* ref, const char* fmt, ...); // a sink for the layer's messages (not called)
};

// Starts the layer: stores the anti-aliasing level asked for (0 none, n > 0
// asks for 2^(n-1) samples when the first window is made) and brings up the
// video system. Call once before any window exists. A video system that cannot
// start is logged; the first window creation then fails (null).
void WIN_initialize(int fsaa_req);

// Stores the application's record (spelled thus). The first call also starts
// watching the mount table and the input devices, so only volumes mounted and
// devices plugged in or removed from then on are reported.
void WIN_set_app_deleate(WIN_app_delegate* delegate);

// A volume-mounted handler of the program's own, beside the application's
// record: the mount watch calls it first, with `user`, once per new mount
// point; unless it answers WIN_event_not_handled the event stops there and
// the record's got_new_dvd does not see it. Installing it starts watching the
// mount table, as the first WIN_set_app_deleate does. Null removes it.
enum { WIN_event_not_handled = -9874 };
typedef int (*WIN_volume_mounted_handler)(void* user);
void WIN_install_volume_mounted_handler(WIN_volume_mounted_handler handler, void* user);

// Shuts the layer down once its windows are gone: SDL's subsystems end. The
// GL library stays mapped for the life of the process (its allocations live
// as long). A later WIN_initialize starts the layer again.
void WIN_terminate();

// The application's event loop: one WIN_event_loop_once(pre, post) per turn
// while the quit flag is 0, the flag tested before each turn.
void WIN_run_app(void (*pre)(), void (*post)());

// One turn: pre (when given), at most one pending event handed to the windows'
// delegates, a look at the mount table, post (when given). Never waits. May be
// called from inside a callback (modal loops do).
//
// One event is one SDL event, except that motion events of one window that
// follow each other are taken together (the last position counts), and a
// key-down takes the text event right behind it (its typed character).
void WIN_event_loop_once(void (*pre)(), void (*post)());

// Shift state of the last event taken from the queue.
int WIN_has_shiftkey();

// The window's close button asks the program to close. With no handler (null,
// the default) the application quits; otherwise the handler is called with
// `ref` on the main thread, inside the turn.
void WIN_set_close_handler(void (*handler)(void* ref), void* ref);
// How many times the close button was pressed since start (handler or not):
// a modal loop that does not own the handler learns of a press by it.
int WIN_close_requests();

// The user's double-click interval in seconds.
float WIN_get_double_click_time();

#endif
