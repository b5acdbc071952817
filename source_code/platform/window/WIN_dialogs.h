#ifndef WIN_DIALOGS_H
#define WIN_DIALOGS_H

// The window layer's modal dialogs: the native message box and the folder
// chooser. Main thread.

#include <string>

// The platform's own message box, for alerts raised before the window can
// draw (over the first window when there is one). Blocks until dismissed;
// where no box can be shown (no display) it writes the text to standard error
// instead. The backend in use shows it (platform/window/WIN_backend.h).
void WIN_standard_alert(const std::string& text);

// The folder chooser: a modal dialog for one existing folder, by the
// desktop's portal (org.freedesktop.portal.FileChooser on the session bus),
// else `zenity`, else `kdialog`. The message joins the title (none of them has
// a line for it); the portal's dialog takes `prompt` as its confirm button.
// While it is up the program's own events are taken and dropped. Returns the
// chosen folder's absolute path without a trailing '/' ("/" itself stays), in
// storage from malloc that the caller frees; null when the user cancels, when
// the answer is not an existing absolute folder, or when no chooser can be
// started, and then, when `why_not` is given, it gets each chooser's reason
// (it is left alone otherwise). `initial` (may be null) is the folder the
// dialog starts in.
char* WIN_pick_folder(const char* title, const char* message, const char* prompt, const char* initial,
		      std::string* why_not = nullptr);

#endif
