/*
 * Starts, watches and stops the tests' helper processes, and finds ports on the loopback address.
 * spawn_child forks and execs a full path, such as one from find_executable. child_running and
 * stop_child poll the child with waitpid and reap it, and wait_for_port retries connects until the
 * child listens or ends. free_local_port leaves its socket bound for the rest of the process.
 */
#include "support/child_process.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support {

std::string find_executable(const std::string& name)
{
	const char* env = getenv("PATH");
	// /usr/sbin and /sbin are searched after PATH; an unset PATH yields a leading empty entry,
	// which the dir.empty() check skips.
	std::string dirs = std::string(env ? env : "") + ":/usr/sbin:/sbin";
	size_t start = 0;
	// `<=` lets the last entry be read; for "a:b", end is 1, then 3 (the size), and start becomes
	// 4, ending the loop.
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		const std::string dir = dirs.substr(start, end - start);
		if (!dir.empty()) {
			const std::string path = dir + "/" + name;
			struct stat st;
			if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0)
				return path;
		}
		start = end + 1;
	}
	return std::string();
}

pid_t spawn_child(const std::vector<std::string>& argv, const std::string& output)
{
	// Everything the child needs is made before fork: after it, only calls
	// that are safe in a copy of a threaded process.
	std::vector<char*> args;
	for (const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	const pid_t parent = getpid();
	const pid_t pid = fork();
	// The parent gets the child's pid, or -1 when fork fails.
	if (pid != 0)
		return pid;
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	// A parent that ended before prctl took effect left the child reparented, so the child quits
	// instead of running unwatched.
	if (getppid() != parent)
		_exit(127);
	const int in = open("/dev/null", O_RDONLY);
	const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
	if (in < 0 || out < 0)
		_exit(127);
	dup2(in, STDIN_FILENO);
	dup2(out, STDOUT_FILENO);
	dup2(out, STDERR_FILENO);
	// Only the three standard streams reach the server.
	close_range(3, ~0u, 0);
	execv(args[0], args.data());
	// Status 127 reports a failed open or exec.
	_exit(127);
}

bool child_running(pid_t pid)
{
	// 0 means the child is unchanged; a reaped pid or -1 both read as ended.
	return waitpid(pid, nullptr, WNOHANG) == 0;
}

void stop_child(pid_t pid, int timeout_ms)
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while (std::chrono::steady_clock::now() < deadline) {
		if (waitpid(pid, nullptr, WNOHANG) != 0)
			return;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	kill(pid, SIGKILL);
	// The blocking wait reaps the killed child so no zombie stays.
	waitpid(pid, nullptr, 0);
}

int free_local_port()
{
	const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	// Port 0 lets the kernel pick a free port; getsockname reads it back.
	a.sin_port = 0;
	socklen_t len = sizeof a;
	int port = -1;
	if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
	    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
		port = ntohs(a.sin_port);
	// Kept open (and so bound) until the process ends.
	if (s >= 0 && port < 0)
		close(s);
	return port;
}

bool wait_for_port(int port, pid_t pid, int timeout_ms)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while (std::chrono::steady_clock::now() < deadline) {
		const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		a.sin_port = htons(uint16_t(port));
		const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
		close(s);
		if (up)
			return true;
		// Checking the child here gives up early once the server has died, and reaps it.
		if (!child_running(pid))
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return false;
}

} // namespace test_support
