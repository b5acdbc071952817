// Mounted volumes: the mount points a mountinfo file lists, and whether the
// mount table changed. The file is "/proc/self/mountinfo" unless a test names
// another one. Main thread only.
//
// A mountinfo line is
//   36 35 98:0 /root /mnt/point rw,noatime master:1 - ext3 /dev/sr0 rw
// with the mount point as its fifth field; the kernel writes a blank, a tab, a
// line feed and a backslash inside a field as "\040", "\011", "\012", "\134".

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <unistd.h>

#include "platform/WIN_folders.h"
#include "platform/linux/WIN_linux_internal.h"

namespace {

const char* const k_system_mountinfo = "/proc/self/mountinfo";

std::string s_mountinfo = k_system_mountinfo;
// Open on the mountinfo file while WIN_mounts_changed watches it.
int s_watch_fd = -1;

// The fifth field of a line: fields are separated by single blanks.
bool mount_point_field(const std::string& line, std::string& out)
{
	size_t start = 0;
	for (int field = 0; field < 4; ++field) {
		start = line.find(' ', start);
		if (start == std::string::npos)
			return false;
		++start;
	}
	const size_t end = line.find(' ', start);
	out = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
	return !out.empty();
}

void stop_watching()
{
	if (s_watch_fd >= 0)
		close(s_watch_fd);
	s_watch_fd = -1;
}

} // namespace

void WIN_set_mountinfo_path(const std::string& path)
{
	s_mountinfo = path.empty() ? k_system_mountinfo : path;
	stop_watching();
}

std::string WIN_mountinfo_path()
{
	return s_mountinfo;
}

std::vector<std::string> WIN_mounted_volumes()
{
	std::vector<std::string> out;
	std::ifstream f(s_mountinfo);
	std::string line, field;
	while (std::getline(f, line)) {
		if (!mount_point_field(line, field))
			continue;
		const std::string point = WIN_mountinfo_decode(field);
		// Only absolute paths that the file system can be asked about.
		if (point[0] != '/' || point.find('\0') != std::string::npos)
			continue;
		out.push_back(point);
	}
	return out;
}

bool WIN_mounts_changed()
{
	if (s_watch_fd < 0) {
		// The kernel compares against the table as it was at open time.
		s_watch_fd = open(s_mountinfo.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
		return false;
	}
	// A mount or unmount since the last poll shows as a priority event; the
	// poll itself takes the event, so each change is reported once.
	pollfd p{s_watch_fd, POLLPRI, 0};
	int n;
	do {
		n = poll(&p, 1, 0);
	} while (n < 0 && errno == EINTR);
	return n > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
}
