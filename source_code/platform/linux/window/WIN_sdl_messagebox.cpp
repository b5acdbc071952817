// The native message box, for alerts raised before the OpenGL window can draw
// them (or inside another alert): SDL's simple message box over the first
// window when one exists; where no box can be shown (no display), standard
// error.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/WIN_dialogs.h"
#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

std::atomic<void (*)(const std::string&)> alert_hook{nullptr};

} // namespace

void WIN_set_standard_alert_hook(void (*hook)(const std::string& text))
{
	alert_hook.store(hook);
}

void WIN_standard_alert(const std::string& text)
{
	if (auto hook = alert_hook.load()) {
		hook(text);
		return;
	}
	// Without a display no box can be seen. SDL would then start zenity
	// where it is installed, which fails to open a window and yet is taken
	// for a shown box: the text would be lost.
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	const bool display = (x11 && *x11) || (wayland && *wayland);
	WIN_ogl_window* parent = WIN_sdl_first_window();
	if (display && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, program_invocation_short_name,
						text.c_str(), parent ? parent->window : nullptr) == 0)
		return;
	fprintf(stderr, "%s\n", text.c_str());
	fflush(stderr);
}
