// Unmounting and ejecting a disk: the mount is found in mountinfo, then
// `udisksctl` (or `eject`) does the work, started with posix_spawnp and given
// a bounded time in all.

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/WIN_folders.h"
#include "platform/linux/WIN_linux_internal.h"

namespace {

using clock_type = std::chrono::steady_clock;

enum { k_not_started = -1, k_timed_out = -2 };

// Runs a tool found on PATH and waits for it until `deadline`; a tool still
// running then is killed. Its exit status, or k_not_started / k_timed_out.
int run_until(const std::vector<std::string>& args, clock_type::time_point deadline)
{
	pid_t pid = 0;
	if (WIN_spawn(args, WIN_spawn_options(), &pid) != 0)
		return k_not_started;
	for (;;) {
		int st = 0;
		const pid_t r = waitpid(pid, &st, WNOHANG);
		if (r == pid)
			return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
		if (r < 0 && errno != EINTR)
			return k_not_started;
		if (clock_type::now() >= deadline) {
			kill(pid, SIGKILL);
			waitpid(pid, &st, 0);
			return k_timed_out;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
}

struct mount_entry {
	std::string point;
	std::string source;
};

// The mount of the file system that holds `path`: among the mounts of its
// device, the one whose mount point is the longest beginning of its real path.
bool find_mount(const std::string& path, const std::string& mountinfo, mount_entry& found)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return false;
	char real[PATH_MAX];
	const std::string real_path = realpath(path.c_str(), real) ? real : path;
	const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));

	std::ifstream f(mountinfo);
	std::string line;
	bool have = false;
	size_t best = 0;
	while (std::getline(f, line)) {
		std::istringstream in(line);
		std::vector<std::string> fields;
		for (std::string w; in >> w;)
			fields.push_back(w);
		size_t dash = 6;
		while (dash < fields.size() && fields[dash] != "-")
			++dash;
		if (fields.size() < 5 || dash + 2 >= fields.size() || fields[2] != dev)
			continue;
		mount_entry e{WIN_mountinfo_decode(fields[4]), WIN_mountinfo_decode(fields[dash + 2])};
		const bool covers =
			real_path.compare(0, e.point.size(), e.point) == 0 &&
			(e.point == "/" || real_path.size() == e.point.size() || real_path[e.point.size()] == '/');
		const size_t score = covers ? e.point.size() + 1 : 0;
		if (!have || score > best) {
			found = e;
			best = score;
			have = true;
		}
	}
	return have;
}

} // namespace

std::string WIN_mount_source_of(const std::string& path, const std::string& mountinfo)
{
	mount_entry e;
	return find_mount(path, mountinfo, e) ? e.source : std::string();
}

int WIN_eject_device(const std::string& device, int timeout_ms)
{
	const clock_type::time_point deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
	const int unmounted = run_until({"udisksctl", "unmount", "--no-user-interaction", "-b", device}, deadline);
	if (unmounted != 0) {
		// No udisks (or it refused): `eject` unmounts and ejects in one go.
		if (unmounted == k_timed_out || run_until({"eject", device}, deadline) != 0) {
			printf("Unmount failed.\n");
			fflush(stdout);
			return 1;
		}
		return 0;
	}
	if (run_until({"udisksctl", "power-off", "--no-user-interaction", "-b", device}, deadline) != 0 &&
	    run_until({"eject", device}, deadline) != 0) {
		printf("Eject failed.\n");
		fflush(stdout);
		return 2;
	}
	return 0;
}

int WIN_eject_volume(const std::string& path, int timeout_ms)
{
	mount_entry e;
	// Only a disk mounted from a device, and never the system's root.
	if (!find_mount(path, "/proc/self/mountinfo", e) || e.source.compare(0, 5, "/dev/") != 0 || e.point == "/") {
		printf("Unmount failed.\n");
		fflush(stdout);
		return 1;
	}
	return WIN_eject_device(e.source, timeout_ms);
}
