// The folder chooser. The first of these that can be started shows it:
//   1. the desktop's portal (WIN_portal_chooser.cpp), the desktop's own
//      dialog, which takes the title and the confirm button's text;
//   2. `zenity`, 3. `kdialog`, started without a shell: the tool prints the
//      chosen folder on its standard output and ends with status 0; any other
//      status is a cancel. They take the title only.
// None of them has a line for a message: it joins the title. While a chooser
// is up the program's own events are taken and dropped, so the window system
// does not think the program hung and no click meant for the dialog reaches
// the program afterwards.

#include <SDL_syswm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/window/WIN_dialogs.h"
#include "platform/linux/WIN_linux_internal.h"
#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

std::string dialog_title(const char* title, const char* message)
{
	const std::string t = title ? title : "";
	const std::string m = message ? message : "";
	if (t.empty() || m.empty())
		return t + m;
	return t + " - " + m;
}

// The X11 id of the program's window, which the dialog is kept above; 0 when
// there is none (no window yet, or another video driver).
unsigned long parent_x11_window()
{
	const WIN_ogl_window* w = WIN_sdl_first_window();
	if (!w)
		return 0;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(w->window, &info) || info.subsystem != SDL_SYSWM_X11)
		return 0;
	return static_cast<unsigned long>(info.info.x11.window);
}

std::vector<std::vector<std::string>> tool_commands(const std::string& title, const char* initial, unsigned long parent)
{
	// Only an absolute folder goes on the command line, so it cannot pass
	// for an option.
	const bool start = initial && initial[0] == '/';
	std::vector<std::string> zenity{"zenity", "--file-selection", "--directory", "--title=" + title};
	if (parent) {
		zenity.push_back("--modal");
		zenity.push_back("--attach=" + std::to_string(parent));
	}
	if (start)
		zenity.push_back(std::string("--filename=") + initial +
				 (initial[strlen(initial) - 1] == '/' ? "" : "/"));
	std::vector<std::string> kdialog{"kdialog", "--title=" + title, "--getexistingdirectory"};
	if (start)
		kdialog.push_back(initial);
	return {zenity, kdialog};
}

void drop_events()
{
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return;
	SDL_PumpEvents();
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Runs the first tool that can be started and takes the first line it
// printed; unavailable (each tool's reason added to `why_not`) when none can.
WIN_chooser_outcome run_tool(const std::vector<std::vector<std::string>>& commands, std::string& picked,
			     std::string& why_not)
{
	for (const std::vector<std::string>& argv : commands) {
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0) {
			why_not += "; " + argv[0] + ": " + strerror(errno);
			continue;
		}
		WIN_spawn_options options;
		options.quiet = true;
		options.stdout_fd = fds[1];
		pid_t pid = 0;
		const int rc = WIN_spawn(argv, options, &pid);
		close(fds[1]);
		if (rc != 0) {
			close(fds[0]);
			why_not += "; " + argv[0] + ": " + (rc == ENOENT ? std::string("not installed") : strerror(rc));
			continue;
		}
		std::string out;
		for (;;) {
			drop_events();
			pollfd p{fds[0], POLLIN, 0};
			if (poll(&p, 1, 20) <= 0)
				continue;
			char buf[4096];
			const ssize_t n = read(fds[0], buf, sizeof buf);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				break;
			out.append(buf, size_t(n));
		}
		close(fds[0]);
		int st = 0;
		while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
		}
		if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
			return WIN_chooser_outcome::cancelled;
		picked = out.substr(0, out.find('\n'));
		return WIN_chooser_outcome::picked;
	}
	return WIN_chooser_outcome::unavailable;
}

} // namespace

char* WIN_pick_folder(const char* title, const char* message, const char* prompt, const char* initial,
		      std::string* why_not)
{
	const std::string t = dialog_title(title, message);
	const unsigned long parent = parent_x11_window();
	char parent_name[32] = "";
	if (parent)
		snprintf(parent_name, sizeof parent_name, "x11:%lx", parent);
	std::string path, reasons;
	WIN_chooser_outcome outcome =
		WIN_portal_pick_folder(parent_name, t, prompt ? prompt : "", initial, drop_events, path, reasons);
	if (outcome == WIN_chooser_outcome::unavailable)
		outcome = run_tool(tool_commands(t, initial, parent), path, reasons);
	drop_events();
	if (outcome == WIN_chooser_outcome::unavailable && why_not)
		*why_not = reasons;
	if (outcome != WIN_chooser_outcome::picked)
		return nullptr;

	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	struct stat st;
	if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || stat(path.c_str(), &st) != 0 ||
	    !S_ISDIR(st.st_mode))
		return nullptr;
	return strdup(path.c_str());
}
