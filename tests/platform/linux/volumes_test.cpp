// Mounted volumes from a mountinfo file, and changes of the real mount table
// seen in a mount namespace of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "platform/WIN_folders.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

class Volumes : public testing::Test {
protected:
	void TearDown() override { WIN_set_mountinfo_path(""); }
	TempDir dir;
};

TEST_F(Volumes, MountPointsAreReadAndDecoded)
{
	// From the expected list: a line too short for a mount point and a relative point are dropped,
	// and so is a point whose escape decodes to NUL. A backslash not followed by three octal
	// digits stays as written. A last line with no newline or later fields still gives its point.
	const std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
				  "23 22 11:0 / /media/AVIOREL10 ro shared:2 - iso9660 /dev/sr0 ro\n"
				  "24 22 0:5 /sub /media/my\\040disc\\011tab\\134back\\012line rw - tmpfs none rw\n"
				  "25 22 0:6 / /odd\\9\\04 rw - tmpfs none rw\n" // not escapes: kept as they are
				  "26 22 0:7\n"					 // too short
				  "27 22 0:8 / relative rw - tmpfs none rw\n"
				  "28 22 0:9 / /nul\\000 rw - tmpfs none rw\n"
				  "29 22 0:10 / /last";
	write_file(dir / "mountinfo", table);
	WIN_set_mountinfo_path(dir / "mountinfo");
	EXPECT_EQ(WIN_mountinfo_path(), dir / "mountinfo");
	// The octal escapes for blank, tab, backslash and newline come back as those characters.
	EXPECT_EQ(WIN_mounted_volumes(),
		  (std::vector<std::string>{"/", "/media/AVIOREL10", "/media/my disc\ttab\\back\nline", "/odd\\9\\04",
					    "/last"}));

	// A file that cannot be read gives an empty list, not an error.
	WIN_set_mountinfo_path(dir / "missing");
	EXPECT_TRUE(WIN_mounted_volumes().empty());
	// An empty path restores the default, the process's own mountinfo.
	WIN_set_mountinfo_path("");
	EXPECT_EQ(WIN_mountinfo_path(), "/proc/self/mountinfo");
}

TEST_F(Volumes, APlainFileNeverReportsAChange)
{
	write_file(dir / "mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
	WIN_set_mountinfo_path(dir / "mountinfo");
	// With a plain file set as the path, no change is reported, even after the file is rewritten.
	EXPECT_FALSE(WIN_mounts_changed());
	write_file(dir / "mountinfo", "22 1 8:1 / /other rw - ext4 /dev/sda1 rw\n");
	EXPECT_FALSE(WIN_mounts_changed());
}

TEST_F(Volumes, MountingAndUnmountingAreEachSeenOnce)
{
	const std::string point = dir / "my disc/AVIOREL10";
	fs::create_directories(point);
	// The child exits with this code when the namespace or the mount is not allowed; the parent
	// turns that into a skip, not a failure.
	enum { k_no_namespace = 77 };
	const int status = run_in_child([&] {
		// A private mount namespace: nothing done here reaches the machine.
		if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			_exit(k_no_namespace);
		WIN_set_mountinfo_path("");
		// The first call only starts watching and reports nothing; the second shows no change is
		// left pending.
		if (WIN_mounts_changed()) // starts watching
			_exit(1);
		if (WIN_mounts_changed())
			_exit(2);
		if (mount("none", point.c_str(), "tmpfs", 0, "size=64k") != 0)
			_exit(k_no_namespace);
		// A new mount is reported on the next call, and only on that one.
		if (!WIN_mounts_changed())
			_exit(3);
		if (WIN_mounts_changed()) // reported once
			_exit(4);
		// The kernel's own escaping of the blank, decoded.
		const std::vector<std::string> volumes = WIN_mounted_volumes();
		// The point has a blank, which the kernel escapes in its table; the list must give it back
		// decoded.
		if (std::find(volumes.begin(), volumes.end(), point) == volumes.end())
			_exit(5);
		if (umount(point.c_str()) != 0)
			_exit(6);
		// An unmount counts as a change too.
		if (!WIN_mounts_changed())
			_exit(7);
		_exit(0);
	});
	if (status == k_no_namespace)
		GTEST_SKIP() << "no mount namespace here (needs CAP_SYS_ADMIN)";
	EXPECT_EQ(status, 0);
}

} // namespace
