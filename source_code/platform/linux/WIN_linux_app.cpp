// Application-wide services of the window layer: the native message box, the
// quit flag and opening web pages.

#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/wait.h>

#include "platform/WIN_api.h"
#include "platform/linux/WIN_linux_internal.h"

namespace {

std::atomic<void (*)(const std::string&)> s_alert_hook{nullptr};
std::atomic<int> s_quitting{0};

} // namespace

void WIN_set_standard_alert_hook(void (*hook)(const std::string& text))
{
	s_alert_hook.store(hook);
}

void WIN_standard_alert(const std::string& text)
{
	if (auto hook = s_alert_hook.load()) {
		hook(text);
		return;
	}
	fprintf(stderr, "%s\n", text.c_str());
	fflush(stderr);
}

void WIN_quit_app()
{
	s_quitting.store(1);
}

int WIN_app_is_quitting()
{
	return s_quitting.load();
}

// ---------------------------------------------------------------------------
// Web pages

void WIN_open_url(const char* url)
{
	if (!url || !*url)
		return;
	// xdg-open returns once the browser has been asked; reap it on a thread
	// of its own so no zombie is left behind.
	pid_t pid = 0;
	if (WIN_spawn({"xdg-open", url}, WIN_spawn_options(), &pid) != 0) {
		fprintf(stderr, "Could not open %s\n", url);
		return;
	}
	std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
