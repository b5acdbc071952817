// Launching applications and ejecting disks, with small scripts standing in
// for the application and for the system's disk tools.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/WIN_folders.h"
#include "platform/WIN_process.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// lstat makes a dangling symbolic link count as present too.
bool exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

std::string wait_for(const std::string& path)
{
	// `recorder` only renames the marker into place once it is complete, so the first time it
	// exists it is safe to read.
	wait_until([&] { return exists(path); });
	return read_file(path);
}

void write_script(const std::string& path, const std::string& body)
{
	write_file(path, "#!/bin/sh\n" + body);
	chmod(path.c_str(), 0755);
}

// --- Launching -------------------------------------------------------------------

class Launch : public testing::Test {
protected:
	// The script records its arguments, its process and session ids and
	// what its standard input holds, once it has written them all.
	std::string recorder() const
	{
		// Writes the arguments; then `$$` and field 6 of `/proc/$$/stat`, the session id; then one
		// line read from standard input. The data goes to a temporary name and is moved to the
		// marker only after all of it is written.
		return "{ echo \"$@\"; echo \"$$ $(cut -d' ' -f6 /proc/$$/stat)\"; read x; echo \"input:$x\"; } > " +
		       shell_quote(marker + ".tmp") + " && mv " + shell_quote(marker + ".tmp") + " " +
		       shell_quote(marker) + "\n";
	}

	TempDir t;
	std::string marker = t / "launched.txt";
};

TEST_F(Launch, StartsAnExecutableWithItsArgumentsInItsOwnSession)
{
	write_script(t / "app.sh", recorder());
	const char* args[] = {"-path", "/a folder/", nullptr};
	// The argument list ends with a null pointer; a result of 1 means the launch was started.
	ASSERT_EQ(WIN_launch_app(t / "app.sh", args), 1);
	const std::string seen = wait_for(marker);
	long pid = 0, sid = 0;
	ASSERT_EQ(sscanf(seen.c_str() + seen.find('\n') + 1, "%ld %ld", &pid, &sid), 2) << seen;
	EXPECT_EQ(seen.substr(0, seen.find('\n')), "-path /a folder/");
	// The session id equals the process id only when the script leads its own session.
	EXPECT_EQ(sid, pid);					       // the leader of a session of its own
	// An empty read after "input:" means standard input reached its end at once.
	EXPECT_NE(seen.find("\ninput:\n"), std::string::npos) << seen; // nothing to read
}

TEST_F(Launch, AProgramFolderStartsTheExecutableNamedLikeThisProgram)
{
	char self[4096];
	const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	ASSERT_GT(n, 0);
	// Takes the base name of this test executable from /proc/self/exe, so the script inside the
	// folder bears the name the launcher looks for.
	const std::string own = std::string(self, size_t(n)).substr(std::string(self, size_t(n)).rfind('/') + 1);
	mkdir((t / "Bundle").c_str(), 0755);
	write_script(t / "Bundle/" + own, recorder());
	ASSERT_EQ(WIN_launch_app(t / "Bundle", nullptr), 1);
	// With no arguments, the first line the script records is empty.
	EXPECT_EQ(wait_for(marker).substr(0, 1), "\n");
}

TEST_F(Launch, FailuresAreReportedOnStandardOutput)
{
	write_file(t / "not_executable", "#!/bin/sh\n");
	const std::string printed = t / "stdout.txt";
	// Runs in a child so the redirection of standard output does not touch the test process; the
	// exit status is 0 only when all three launches return 0.
	const int status = run_in_child([&] {
		freopen(printed.c_str(), "w", stdout);
		const int a = WIN_launch_app(t / "missing", nullptr);
		const int b = WIN_launch_app(t / "not_executable", nullptr);
		const int c = WIN_launch_app("", nullptr);
		_exit(a == 0 && b == 0 && c == 0 ? 0 : 1);
	});
	EXPECT_EQ(status, 0);
	const std::string text = read_file(printed);
	EXPECT_NE(text.find("Could not launch " + t / "missing"), std::string::npos) << text;
	// The non-executable file gives the system's permission error text.
	EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
}

// --- Ejecting ----------------------------------------------------------------------

struct EjectCase {
	const char* name;
	// A null here means no script is written, so the tool is absent from PATH.
	const char* udisksctl; // script body, or null for no udisksctl at all
	const char* eject;     // likewise
	int result;
	const char* printed;
	// The expected log of tool calls, one line per call in the order made.
	std::string calls;
	// The time the tools get in all: ample unless the case is about a tool
	// that hangs (and even then ample for a tool to start and record its
	// call on a loaded machine).
	int timeout_ms = 60000;
};

// Lets gtest show a case by its name instead of its bytes.
void PrintTo(const EjectCase& c, std::ostream* os)
{
	*os << c.name;
}

class Eject : public testing::TestWithParam<EjectCase> {};

TEST_P(Eject, RunsTheDiskToolsInOrder)
{
	const EjectCase& c = GetParam();
	TempDir t;
	const std::string bin = t / "bin/";
	mkdir(bin.c_str(), 0755);
	const std::string log = t / "calls.txt";
	// Each script first appends its own base name and its arguments to the shared log.
	const std::string record = "echo \"${0##*/} $*\" >> " + shell_quote(log) + "\n";
	if (c.udisksctl)
		write_script(bin + "udisksctl", record + c.udisksctl + "\n");
	if (c.eject)
		write_script(bin + "eject", record + c.eject + "\n");
	const std::string printed = t / "stdout.txt";
	const auto start = std::chrono::steady_clock::now();
	const int status = run_in_child([&] {
		// PATH holds only the folder of scripts, so a tool without a script is not found at all.
		setenv("PATH", bin.c_str(), 1);
		freopen(printed.c_str(), "w", stdout);
		// The child's exit status carries `WIN_eject_device`'s result.
		_exit(WIN_eject_device("/dev/aviorel-test", c.timeout_ms));
	});
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	EXPECT_EQ(status, c.result);
	EXPECT_EQ(read_file(printed), c.printed);
	EXPECT_EQ(read_file(log), c.calls);
	// A hanging tool is stopped: the run ends far before the tool would (five
	// minutes), and far after a loaded machine's pauses.
	if (c.timeout_ms < 60000) {
		// With a 5000 ms limit the run must end well before the tool's 300 s sleep would.
		EXPECT_LT(seconds, 60.0);
	}
}

const char* const k_unmount = "udisksctl unmount --no-user-interaction -b /dev/aviorel-test\n";
const char* const k_power_off = "udisksctl power-off --no-user-interaction -b /dev/aviorel-test\n";
const char* const k_eject = "eject /dev/aviorel-test\n";

// Each case is traced through the tools in order. In EjectRefused, unmount exits 0 and power-off
// exits 1, so eject runs, exits 1, and the result is 2 with "Eject failed.". In the hanging case
// only the unmount call is logged, and the result is 1.
INSTANTIATE_TEST_SUITE_P(Tools, Eject,
			 testing::Values(EjectCase{"UdisksUnmountsAndPowersOff", "exit 0", nullptr, 0, "",
						   (std::string(k_unmount) + k_power_off)},
					 EjectCase{"EjectWhereUdisksRefuses", "exit 1", "exit 0", 0, "",
						   (std::string(k_unmount) + k_eject)},
					 EjectCase{"EjectWhereUdisksIsMissing", nullptr, "exit 0", 0, "", k_eject},
					 EjectCase{"UnmountRefused", "exit 1", "exit 1", 1, "Unmount failed.\n",
						   (std::string(k_unmount) + k_eject)},
					 EjectCase{"NoToolsAtAll", nullptr, nullptr, 1, "Unmount failed.\n", ""},
					 EjectCase{"EjectRefused", "case $1 in unmount) exit 0;; *) exit 1;; esac",
						   "exit 1", 2, "Eject failed.\n",
						   (std::string(k_unmount) + k_power_off + k_eject)},
					 EjectCase{"HangingToolIsStoppedInTime", "exec /bin/sleep 300", "exit 0", 1,
						   "Unmount failed.\n", k_unmount, 5000}),
			 [](const testing::TestParamInfo<EjectCase>& i) { return std::string(i.param.name); });

TEST(MountSource, LongestMountPointOverThePathOnItsDevice)
{
	TempDir t;
	mkdir((t / "with space").c_str(), 0755);
	mkdir((t / "with space/x").c_str(), 0755);
	char real[4096];
	// The resolved path is used because the mount table lists resolved mount points.
	ASSERT_TRUE(realpath((t / "with space").c_str(), real));
	std::string escaped;
	for (const char* p = real; *p; ++p)
		escaped += *p == ' ' ? std::string("\\040") : std::string(1, *p);
	struct stat st;
	ASSERT_EQ(stat(t.path().c_str(), &st), 0);
	const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
	// A device number that differs from the test folder's, for an entry that must be skipped
	// although its mount point matches.
	const std::string other = std::to_string(major(st.st_dev) + 1) + ":7";
	const std::string info = t / "mountinfo";
	// Entry 23 mounts "with space" over entry 22 on the same device, and its source "/dev/sr\0400"
	// decodes to "/dev/sr 0".
	write_file(info, "21 1 " + other + " / " + escaped + " rw - iso9660 /dev/wrong ro\n" + "22 1 " + dev +
				 " / / rw,relatime shared:1 - ext4 /dev/root rw\n" + "23 22 " + dev + " / " + escaped +
				 " ro master:2 - udf /dev/sr\\0400 ro\n");
	// A path below a mount point takes the longest matching mount point on its own device.
	EXPECT_EQ(WIN_mount_source_of(t / "with space/x", info), "/dev/sr 0");
	EXPECT_EQ(WIN_mount_source_of(t / "with space", info), "/dev/sr 0");
	EXPECT_EQ(WIN_mount_source_of(t.path(), info), "/dev/root");
	// A path that does not exist gives an empty source, and ejecting its volume returns 1.
	EXPECT_EQ(WIN_mount_source_of(t / "missing", info), "");
	EXPECT_EQ(WIN_eject_volume(t / "missing", 100), 1);
}

} // namespace
