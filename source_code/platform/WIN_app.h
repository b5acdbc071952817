#ifndef WIN_APP_H
#define WIN_APP_H

// The application: the platform's own message box and the quit flag. One of
// the window layer's headers by concern; the Linux implementation is in
// platform/linux/, one file per concern.

#include <string>

// The platform's own message box, for alerts raised before the window can
// draw. Blocks until dismissed; unattended or without a display it writes the
// text to standard error instead.
void WIN_standard_alert(const std::string& text);
// Replaces the message box (tests); null restores it.
void WIN_set_standard_alert_hook(void (*hook)(const std::string& text));

// Marks the application as done; the event loop ends after the current turn.
void WIN_quit_app();
int WIN_app_is_quitting();

#endif
