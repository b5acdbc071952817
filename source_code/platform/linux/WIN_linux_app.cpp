// The application's quit flag, and the signals that raise it.

#include <atomic>
#include <csignal>

#include "platform/WIN_app.h"

namespace {

// Written by the signal handler: lock-free atomics are async-signal-safe.
std::atomic<int> s_quitting{0};
std::atomic<int> s_quit_requests{0};
std::atomic<int> s_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first SIGTERM or SIGINT asks the program to end in order; a second one
// (a shut-down that does not end) ends it at once, as the signal would.
extern "C" void on_quit_signal(int sig)
{
	int none = 0;
	if (!s_signal.compare_exchange_strong(none, sig)) {
		struct sigaction plain = {};
		plain.sa_handler = SIG_DFL;
		sigemptyset(&plain.sa_mask);
		sigaction(sig, &plain, nullptr);
		raise(sig);
		return;
	}
	s_quitting.store(1);
	s_quit_requests.fetch_add(1);
}

} // namespace

void WIN_quit_app()
{
	s_quitting.store(1);
	s_quit_requests.fetch_add(1);
}

int WIN_quit_requests()
{
	return s_quit_requests.load();
}

int WIN_is_app_done()
{
	return s_quitting.load();
}

void WIN_install_quit_signals()
{
	struct sigaction sa = {};
	sa.sa_handler = on_quit_signal;
	sigemptyset(&sa.sa_mask);
	sa.sa_flags = SA_RESTART;
	sigaction(SIGTERM, &sa, nullptr);
	sigaction(SIGINT, &sa, nullptr);
}

int WIN_quit_signal()
{
	return s_signal.load();
}
