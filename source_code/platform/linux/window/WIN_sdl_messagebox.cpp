// The native message box, for alerts raised before the OpenGL window can draw
// them (or inside another alert): SDL's simple message box over the first
// window when one exists; where no box can be shown (no display), standard
// error.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/WIN_dialogs.h"
#include "platform/linux/window/WIN_sdl_internal.h"
#include "platform/window/WIN_backend.h"

void WIN_standard_alert(const std::string& text)
{
	WIN_backend_in_use().message_box(text);
}

void WIN_sdl_message_box(const std::string& text)
{
	// Without a display no box can be seen. SDL would then start zenity
	// where it is installed, which fails to open a window and yet is taken
	// for a shown box: the text would be lost.
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	const bool display = (x11 && *x11) || (wayland && *wayland);
	WIN_ogl_window* parent = WIN_sdl_first_window();
	if (display && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, program_invocation_short_name, text.c_str(),
						parent ? parent->window : nullptr) == 0)
		return;
	fprintf(stderr, "%s\n", text.c_str());
	fflush(stderr);
}
