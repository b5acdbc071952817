// Application-wide services of the window layer: the native message box and
// the quit flag.

#include <atomic>
#include <cstdio>

#include "platform/WIN_app.h"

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
