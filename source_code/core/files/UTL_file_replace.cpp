/*
 * Builds temporary names from a fixed prefix, the process id and ten base-36 characters, which
 * FILE_temp_name_owner parses back. FILE_replacement takes a file through create (an exclusive
 * open of such a name beside the destination), write, optionally start_writeback then sync_data,
 * and commit (close, then rename over the destination); its destructor unlinks a temporary that
 * was never committed. FILE_open_fresh uses the same naming to put a new file in place of an
 * existing file or link. The umask read at static initialisation is FILE_umask's fallback when
 * /proc cannot be read.
 */
#include "core/files/UTL_file_replace.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Largest single transfer: Linux moves at most 0x7ffff000 bytes per call.
constexpr size_t k_max_io = size_t(1) << 30;

std::string random_suffix()
{
	// The counter makes two calls within one clock tick differ.
	static std::atomic<uint64_t> counter{0};
	uint64_t v = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
	v ^= (uint64_t(getpid()) << 40) ^ (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
	static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
	std::string s;
	for (int i = 0; i < 10; ++i) {
		s += digits[v % 36];
		// Each step takes one base-36 digit and folds high bits back in from the shift, always
		// giving exactly the ten characters FILE_temp_name_owner requires.
		v = v / 36 ^ (v << 59);
	}
	return s;
}

// Set and set back during static initialisation, before any thread of ours
// can be making files.
mode_t umask_by_setting()
{
	// umask can only be read by setting it, so 022 is set briefly and the old mask restored.
	const mode_t mask = umask(022);
	umask(mask);
	return mask;
}

const mode_t s_umask_at_start = umask_by_setting();

} // namespace

mode_t FILE_umask()
{
	FILE* status = fopen("/proc/self/status", "re");
	if (!status)
		return s_umask_at_start;
	char line[256];
	mode_t mask = s_umask_at_start;
	while (fgets(line, sizeof line, status))
		if (strncmp(line, "Umask:", 6) == 0) {
			// The value is octal text, e.g. "Umask:\t0027" gives 027; only permission bits are
			// kept.
			mask = mode_t(strtoul(line + 6, nullptr, 8)) & 0777;
			break;
		}
	fclose(status);
	return mask;
}

namespace {
const char k_temp_prefix[] = ".aviorel-partial-";
}

std::string FILE_temp_name_beside(const std::string& dst)
{
	return dst.substr(0, dst.rfind('/') + 1) + k_temp_prefix + std::to_string(getpid()) + "-" + random_suffix();
}

int FILE_temp_name_owner(const std::string& name)
{
	// sizeof counts the terminating NUL.
	const size_t prefix = sizeof k_temp_prefix - 1;
	if (name.compare(0, prefix, k_temp_prefix) != 0)
		return -1;
	size_t i = prefix;
	long pid = 0;
	// The cap keeps pid within long, stopping after at most nine digits.
	while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000)
		pid = pid * 10 + (name[i++] - '0');
	// E.g. ".aviorel-partial-123-abc0def1gh": digits end at '-', ten characters follow, pid 123;
	// no digits, no '-', another length or pid 0 give -1.
	if (i == prefix || i >= name.size() || name[i] != '-' || name.size() - i - 1 != 10 || pid <= 0)
		return -1;
	for (size_t k = i + 1; k < name.size(); ++k)
		if (!((name[k] >= '0' && name[k] <= '9') || (name[k] >= 'a' && name[k] <= 'z')))
			return -1;
	return int(pid);
}

err_code_t FILE_write_all(int fd, const void* data, size_t size)
{
	const char* p = static_cast<const char*>(data);
	while (size > 0) {
		const ssize_t n = ::write(fd, p, size < k_max_io ? size : k_max_io);
		if (n < 0 && errno == EINTR)
			continue;
		// A zero-byte transfer would otherwise loop forever; it passes errno 0.
		if (n <= 0)
			return err_from_errno(n < 0 ? errno : 0);
		p += n;
		size -= size_t(n);
	}
	return k_no_err;
}

err_code_t FILE_read_all(int fd, void* data, size_t size)
{
	char* p = static_cast<char*>(data);
	while (size > 0) {
		const ssize_t n = ::read(fd, p, size < k_max_io ? size : k_max_io);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return err_from_errno(n < 0 ? errno : 0);
		p += n;
		size -= size_t(n);
	}
	return k_no_err;
}

int FILE_open_fresh(const std::string& path, mode_t mode)
{
	const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
	// Only EEXIST goes on to the cases below.
	int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
	if (fd >= 0 || errno != EEXIST)
		return fd;
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return -1;
	if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
		// A device ("/dev/null") or a FIFO with a reader is written as it
		// is, never emptied; a FIFO without one does not hang the open.
		fd = open(path.c_str(), flags | O_NONBLOCK);
		if (fd >= 0)
			fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
		return fd;
	}
	// A file or a link: a new file goes in its place.
	for (int attempt = 0; attempt < 100; ++attempt) {
		const std::string tmp = FILE_temp_name_beside(path);
		fd = open(tmp.c_str(), flags | O_CREAT | O_EXCL, mode);
		if (fd < 0 && errno == EEXIST)
			continue;
		if (fd < 0)
			break;
		if (rename(tmp.c_str(), path.c_str()) == 0)
			return fd;
		const int e = errno;
		close(fd);
		unlink(tmp.c_str());
		// The caller sees the rename's errno, not that of the cleanup calls.
		errno = e;
		return -1;
	}
	// A folder that takes no new file: only a plain file of this user's own
	// with no other name is emptied in place.
	fd = open(path.c_str(), flags | O_NONBLOCK);
	if (fd < 0)
		return -1;
	// Refuses files with other hard links or another owner, which emptying would change for them
	// too.
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
	    ftruncate(fd, 0) != 0) {
		close(fd);
		errno = EPERM;
		return -1;
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	return fd;
}

FILE_replacement::~FILE_replacement()
{
	if (fd_ >= 0)
		close(fd_);
	if (!tmp_.empty())
		unlink(tmp_.c_str());
}

err_code_t FILE_replacement::create(const std::string& dst, mode_t mode)
{
	dst_ = dst;
	for (int attempt = 0; attempt < 100; ++attempt) {
		const std::string tmp = FILE_temp_name_beside(dst);
		fd_ = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
		if (fd_ >= 0) {
			tmp_ = tmp;
			return k_no_err;
		}
		if (errno != EEXIST)
			break;
	}
	return err_last_errno();
}

err_code_t FILE_replacement::write(const void* data, size_t size)
{
	return FILE_write_all(fd_, data, size);
}

void FILE_replacement::start_writeback()
{
	// Offset 0 with length 0 covers the whole file; this starts writeback without waiting.
	sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

err_code_t FILE_replacement::sync_data()
{
	while (fdatasync(fd_) != 0)
		if (errno != EINTR)
			return err_last_errno();
	return k_no_err;
}

err_code_t FILE_replacement::commit()
{
	const int fd = fd_;
	// Cleared first so the destructor never closes it twice; tmp_ stays set until the rename
	// succeeds, so a failed commit still removes the temporary.
	fd_ = -1;
	if (close(fd) != 0)
		return err_last_errno();
	if (rename(tmp_.c_str(), dst_.c_str()) != 0)
		return err_last_errno();
	tmp_.clear();
	return k_no_err;
}
