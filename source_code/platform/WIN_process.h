#ifndef WIN_PROCESS_H
#define WIN_PROCESS_H

// Starting other programs: applications and the user's web browser. Both are
// started without a shell, with an explicit argument list.

#include <string>

// Starts an application, detached, without a shell: `path` is an executable
// file, or a program folder ("bundle") holding an executable named like this
// program's own. `args` is a null-terminated list or null. Prints the reason to
// standard output and returns 0 when it cannot be started (and puts the
// reason's errno value in *error unless `error` is null); 1 once started.
int WIN_launch_app(const std::string& path, const char* const* args, int* error = nullptr);

// Opens a web page with the user's default handler (xdg-open, of Debian's
// xdg-utils), without waiting for it; when that fails (no xdg-open, or it
// found no browser), prints "URL-Open '<url>' failed." on standard output and
// keeps the URL for WIN_take_failed_url. The failure may come later, from
// another thread.
void WIN_open_url(const char* url);

// The oldest page WIN_open_url could not open, taken from those kept; false
// when there is none. Any thread: the program asks once a frame, so that the
// user can be told where to go by hand.
bool WIN_take_failed_url(std::string* url);

#endif
