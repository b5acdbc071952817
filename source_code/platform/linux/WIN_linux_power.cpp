// Keeping the machine awake: a systemd-logind "sleep:idle" inhibitor.
//
// The lock is held by a child `systemd-inhibit ... cat` whose standard input
// is a pipe we keep open. Closing our end lets `cat` end, and systemd-inhibit
// then gives the lock back; if this process dies first the pipe closes all the
// same, so no inhibitor outlives us.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/WIN_api.h"

extern char** environ;

namespace {

// Where the system bus listens, when it is a plain socket file; empty for an
// address form we cannot check (then systemd-inhibit is left to try).
std::string system_bus_socket(bool& checkable)
{
	const char* address = getenv("DBUS_SYSTEM_BUS_ADDRESS");
	checkable = true;
	if (!address || !*address)
		return "/run/dbus/system_bus_socket";
	const std::string a = address;
	const std::string prefix = "unix:path=";
	if (a.rfind(prefix, 0) != 0) {
		checkable = false;
		return std::string();
	}
	const std::string rest = a.substr(prefix.size());
	return rest.substr(0, rest.find(','));
}

bool logind_reachable(std::string& why_not)
{
	bool checkable = false;
	const std::string bus = system_bus_socket(checkable);
	if (!checkable)
		return true;
	struct stat st;
	if (stat(bus.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
		why_not = "no system bus at " + bus;
		return false;
	}
	return true;
}

} // namespace

bool WIN_sleep_inhibit_begin(const std::string& who, const std::string& why, WIN_sleep_inhibitor* out,
			     std::string* why_not)
{
	*out = WIN_sleep_inhibitor{};
	std::string reason;
	if (!logind_reachable(reason)) {
		if (why_not)
			*why_not = reason;
		return false;
	}
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		if (why_not)
			*why_not = strerror(errno);
		return false;
	}
	std::string who_arg = "--who=" + who, why_arg = "--why=" + why;
	std::vector<char*> argv{const_cast<char*>("systemd-inhibit"), const_cast<char*>("--what=sleep:idle"),
				who_arg.data(), why_arg.data(), const_cast<char*>("--mode=block"),
				const_cast<char*>("cat"), nullptr};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawnattr_t attr;
	posix_spawnattr_init(&attr);
	sigset_t none, all;
	sigemptyset(&none);
	sigfillset(&all);
	posix_spawnattr_setsigmask(&attr, &none);
	posix_spawnattr_setsigdefault(&attr, &all);
	posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
	pid_t pid = 0;
	const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
	posix_spawnattr_destroy(&attr);
	posix_spawn_file_actions_destroy(&actions);
	close(fds[0]);
	if (rc != 0) {
		close(fds[1]);
		if (why_not)
			*why_not = std::string("cannot start systemd-inhibit: ") + strerror(rc);
		return false;
	}
	out->pid = pid;
	out->fd = fds[1];
	return true;
}

void WIN_sleep_inhibit_end(WIN_sleep_inhibitor* h)
{
	if (h->pid <= 0)
		return;
	close(h->fd);
	// The child ends as soon as its input closes; one that hangs (a bus that
	// does not answer) is killed after two seconds.
	for (int i = 0; i < 200; ++i) {
		if (waitpid(h->pid, nullptr, WNOHANG) != 0) {
			*h = WIN_sleep_inhibitor{};
			return;
		}
		usleep(10000);
	}
	kill(h->pid, SIGKILL);
	waitpid(h->pid, nullptr, 0);
	*h = WIN_sleep_inhibitor{};
}
