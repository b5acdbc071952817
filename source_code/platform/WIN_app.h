#ifndef WIN_APP_H
#define WIN_APP_H

// The application's quit flag. It lives in the platform layer because layers
// below the window (the install engine's prompts) end the program too; the
// window layer's event loop (WIN_run_app, WIN_events.h) reads it. The native
// message box is the window layer's (WIN_dialogs.h).

// Marks the application as done; the event loop ends after the current turn.
void WIN_quit_app();
// The quit flag: 0 at start, 1 once WIN_quit_app ran (or a quit signal
// came); never cleared.
int WIN_is_app_done();

// How many times the application was asked to quit: a modal loop raised
// while it is already quitting (a warning during the shut-down) still ends
// at a later request.
int WIN_quit_requests();

// SIGTERM and SIGINT raise the quit flag, so that the program ends in order
// (the handler only records the signal); a second one ends the process at
// once, as the signal does by default. SDL's own handlers stay off.
void WIN_install_quit_signals();
// The signal that asked the program to end, 0 when none did.
int WIN_quit_signal();

#endif
