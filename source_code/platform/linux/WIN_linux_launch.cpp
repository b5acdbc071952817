// Starting other programs: an application (posix_spawn of the executable with
// an explicit argument list, in a session of its own) and the web browser
// (xdg-open); no shell is involved.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/WIN_process.h"
#include "platform/linux/WIN_linux_internal.h"

namespace {

// The pages not opened and not yet taken. Never destroyed: a detached
// thread may report one while the process exits.
struct failed_pages {
	std::mutex lock;
	std::vector<std::string> urls;
};
failed_pages& failed()
{
	static failed_pages* pages = new failed_pages;
	return *pages;
}

// A page no handler could open is reported, as the desktop's own open call
// would, and kept for the program to tell the user (WIN_take_failed_url).
void report_open_failure(const std::string& url)
{
	{
		const std::lock_guard<std::mutex> guard(failed().lock);
		failed().urls.push_back(url);
	}
	printf("URL-Open '%s' failed.\n", url.c_str());
	fflush(stdout);
}

std::string own_executable_name()
{
	char buf[PATH_MAX];
	const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
	if (n <= 0)
		return std::string();
	const std::string exe(buf, size_t(n));
	return exe.substr(exe.rfind('/') + 1);
}

// A program folder is started through the executable inside it that bears
// this program's name (the installer's copy of itself is such a folder).
std::string executable_for(const std::string& path)
{
	struct stat st;
	if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
		return path + (path.back() == '/' ? "" : "/") + own_executable_name();
	return path;
}

} // namespace

int WIN_launch_app(const std::string& path, const char* const* args, int* error)
{
	if (path.empty()) {
		printf("Could not launch an application without a path.\n");
		if (error)
			*error = EINVAL;
		return 0;
	}
	const std::string exe = executable_for(path);
	std::vector<std::string> argv{exe};
	for (const char* const* a = args; a && *a; ++a)
		argv.push_back(*a);

	// The new program gets no standard input and none of our other files,
	// and runs in its own session.
	WIN_spawn_options options;
	options.new_session = true;
	pid_t pid = 0;
	const int rc = WIN_spawn(argv, options, &pid);
	if (rc != 0) {
		printf("Could not launch %s: %s\n", exe.c_str(), strerror(rc));
		fflush(stdout);
		if (error)
			*error = rc;
		return 0;
	}
	// Collect the child's exit status whenever it comes, so a caller that
	// carries on leaves no zombie behind.
	std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
	return 1;
}

// ---------------------------------------------------------------------------
// Web pages

void WIN_open_url(const char* url)
{
	if (!url || !*url)
		return;
	// Only the URL goes to xdg-open, as its one argument; a text that could
	// pass for an option is not a web page.
	const std::string page = url;
	pid_t pid = 0;
	if (page[0] == '-' || WIN_spawn({"xdg-open", page}, WIN_spawn_options(), &pid) != 0) {
		report_open_failure(page);
		return;
	}
	// xdg-open may wait for the browser: its status is collected on a thread
	// of its own, which reports a failure, and no zombie is left behind.
	std::thread([pid, page] {
		int st = 0;
		while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
		}
		if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
			report_open_failure(page);
	}).detach();
}

bool WIN_take_failed_url(std::string* url)
{
	const std::lock_guard<std::mutex> guard(failed().lock);
	std::vector<std::string>& urls = failed().urls;
	if (urls.empty())
		return false;
	*url = urls.front();
	urls.erase(urls.begin());
	return true;
}
