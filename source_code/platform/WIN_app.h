#ifndef WIN_APP_H
#define WIN_APP_H

// The application's quit flag. It lives in the platform layer because layers
// below the window (the install engine's prompts) end the program too; the
// window layer's event loop (WIN_run_app, WIN_events.h) reads it. The native
// message box is the window layer's (WIN_dialogs.h).

// Marks the application as done; the event loop ends after the current turn.
void WIN_quit_app();
// The quit flag: 0 at start, 1 once WIN_quit_app ran; never cleared.
int WIN_is_app_done();

#endif
