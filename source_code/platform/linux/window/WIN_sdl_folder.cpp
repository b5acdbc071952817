// The folder chooser: `zenity`, else `kdialog`, started without a shell. The
// tool prints the chosen folder on its standard output and ends with status 0;
// any other status is a cancel. While it is up the program's own events are
// taken and dropped, so the window system does not think the program hung and
// no click meant for the dialog reaches the program afterwards.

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

#include "platform/WIN_dialogs.h"
#include "platform/linux/WIN_linux_internal.h"
#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

std::vector<std::vector<std::string>> chooser_commands(const char* title, const char* initial)
{
	const std::string t = title ? title : "";
	// Only an absolute folder goes on the command line, so it cannot pass
	// for an option.
	const bool start = initial && initial[0] == '/';
	std::vector<std::string> zenity{"zenity", "--file-selection", "--directory", "--title=" + t};
	if (start)
		zenity.push_back(std::string("--filename=") + initial + (initial[strlen(initial) - 1] == '/' ? "" : "/"));
	std::vector<std::string> kdialog{"kdialog", "--title=" + t, "--getexistingdirectory"};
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

// Runs the first tool that exists; its exit status and what it printed.
// False when none exists.
bool run_chooser(const std::vector<std::vector<std::string>>& commands, int& status, std::string& out)
{
	for (const std::vector<std::string>& argv : commands) {
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0)
			return false;
		WIN_spawn_options options;
		options.quiet = true;
		options.stdout_fd = fds[1];
		pid_t pid = 0;
		const int rc = WIN_spawn(argv, options, &pid);
		close(fds[1]);
		if (rc != 0) {
			close(fds[0]);
			continue;
		}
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
		drop_events();
		status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
		return true;
	}
	return false;
}

} // namespace

char* WIN_pick_folder(const char* title, const char* message, const char* prompt, const char* initial)
{
	(void)message;
	(void)prompt;
	int status = 0;
	std::string out;
	if (!run_chooser(chooser_commands(title, initial), status, out) || status != 0)
		return nullptr;

	std::string path = out.substr(0, out.find('\n'));
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	struct stat st;
	if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || stat(path.c_str(), &st) != 0 ||
	    !S_ISDIR(st.st_mode))
		return nullptr;
	return strdup(path.c_str());
}
