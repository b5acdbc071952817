// Opening web pages: `xdg-open` started without a shell, its exit status
// checked (a page no handler could open is reported, as the desktop's own
// open call would).

#include <cerrno>
#include <cstdio>
#include <thread>

#include <sys/wait.h>

#include "platform/WIN_api.h"
#include "platform/linux/WIN_linux_internal.h"

namespace {

void report_failure(const std::string& url)
{
	printf("URL-Open '%s' failed.\n", url.c_str());
	fflush(stdout);
}

} // namespace

void WIN_open_url(const char* url)
{
	if (!url || !*url)
		return;
	// Only the URL goes to xdg-open, as its one argument; a text that could
	// pass for an option is not a web page.
	const std::string page = url;
	pid_t pid = 0;
	if (page[0] == '-' || WIN_spawn({"xdg-open", page}, WIN_spawn_options(), &pid) != 0) {
		report_failure(page);
		return;
	}
	// xdg-open may wait for the browser: its status is collected on a thread
	// of its own, which reports a failure, and no zombie is left behind.
	std::thread([pid, page] {
		int st = 0;
		while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
		}
		if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
			report_failure(page);
	}).detach();
}
