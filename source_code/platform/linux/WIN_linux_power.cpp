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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/WIN_power.h"
#include "platform/linux/WIN_linux_internal.h"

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
	WIN_spawn_options options;
	options.stdin_fd = fds[0];
	options.quiet = true;
	pid_t pid = 0;
	const int rc = WIN_spawn(
		{"systemd-inhibit", "--what=sleep:idle", "--who=" + who, "--why=" + why, "--mode=block", "cat"},
		options, &pid);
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
