// The list of installed copies in the preferences folder, with
// XDG_CONFIG_HOME pointed at a temporary folder.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/mount_namespace.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

class InstalledCopies : public testing::Test {
protected:
	static void SetUpTestSuite() { aviorel_log_start(); }
	void SetUp() override
	{
		xer.open(dir / "log.txt");
		const char* old = getenv("XDG_CONFIG_HOME");
		had_config = old != nullptr;
		old_config = old ? old : "";
		setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
		for (const char* name : {"copy a", "copy b"})
			fs::create_directories(dir / name);
	}
	void TearDown() override
	{
		if (had_config)
			setenv("XDG_CONFIG_HOME", old_config.c_str(), 1);
		else
			unsetenv("XDG_CONFIG_HOME");
		xer.close();
	}

	std::string list_path() { return dir / "config/Aviorel/aviorel_install_10.txt"; }
	void write_list(const std::string& text)
	{
		fs::create_directories(dir / "config/Aviorel");
		write_file(list_path(), text);
	}
	std::vector<std::string> locate()
	{
		std::vector<std::string> out{"left over"};
		UTL_locate_all_aviorels(out);
		return out;
	}
	std::string log()
	{
		xer.flush();
		return read_file(dir / "log.txt");
	}

	TempDir dir;
	bool had_config = false;
	std::string old_config;
};

TEST_F(InstalledCopies, NoListReadsEmptyAndTheFirstRegistrationCreatesIt)
{
	EXPECT_TRUE(locate().empty());
	EXPECT_FALSE(fs::exists(list_path()));

	const std::string a = dir / "copy a/";
	UTL_register_aviorel(a);
	EXPECT_EQ(read_file(list_path()), a + "\n");
	struct stat st;
	ASSERT_EQ(stat(list_path().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_EQ(locate(), std::vector<std::string>{a});
}

TEST_F(InstalledCopies, LinesAreReadAsWrittenAndOnlyExistingFoldersListed)
{
	const std::string a = dir / "copy a/";
	const std::string b = dir / "copy b"; // no trailing '/': still a folder
	const std::string gone = dir / "deleted copy/";
	// A line longer than 2047 bytes is read in pieces: its second piece
	// here names a folder on its own.
	const std::string long_line = "/" + std::string(2046, 'x') + a;
	const std::string text = a + "\r\n" + gone + "\n" + b + "\r\n\n" + a + "\n" + long_line + "\n" + b;
	write_list(text);

	EXPECT_EQ(locate(), (std::vector<std::string>{a, b, a, a, b}));
	EXPECT_EQ(read_file(list_path()), text); // gone folders stay in the file
}

TEST_F(InstalledCopies, RegisteringComparesWholeLinesExactly)
{
	const std::string a = dir / "copy a/";
	const std::string a_without_slash = dir / "copy a";
	write_list(a + "\r\n" + "/elsewhere/");

	UTL_register_aviorel(a); // listed, CR LF and all
	EXPECT_EQ(read_file(list_path()), a + "\r\n" + "/elsewhere/");

	// A new folder: the last line keeps its own line.
	UTL_register_aviorel(a_without_slash);
	UTL_register_aviorel(a_without_slash);
	EXPECT_EQ(read_file(list_path()), a + "\r\n" + "/elsewhere/\n" + a_without_slash + "\n");
	EXPECT_EQ(locate(), (std::vector<std::string>{a, a_without_slash}));

	// Folders that cannot come back as the same one line are not written.
	for (const std::string& bad : {std::string(), a + "\n/etc/", std::string(2048, 'y')})
		UTL_register_aviorel(bad);
	EXPECT_EQ(read_file(list_path()), a + "\r\n" + "/elsewhere/\n" + a_without_slash + "\n");
	EXPECT_NE(log().find("WARNING: I cannot register this copy of Aviorel"), std::string::npos);

	// Of two folders whose names begin alike, neither stands for the other,
	// whichever is registered first.
	const struct {
		std::string first, second;
	} alike[] = {
		{dir / "Aviorel 10/", dir / "Aviorel 10 beta/"},
		{dir / "Aviorel 10 beta/", dir / "Aviorel 10/"},
		{dir / "Aviorel 10", dir / "Aviorel 10 beta"},
		{dir / "Aviorel 10 beta", dir / "Aviorel 10"},
		{a_without_slash, a},
	};
	for (const auto& r : alike) {
		SCOPED_TRACE(r.second + " after " + r.first);
		fs::remove(list_path());
		UTL_register_aviorel(r.first);
		UTL_register_aviorel(r.second);
		EXPECT_EQ(read_file(list_path()), r.first + "\n" + r.second + "\n");
	}
}

TEST_F(InstalledCopies, ALinkInThePlaceOfTheListIsReplacedNeverWrittenThrough)
{
	// The list's name links to a file elsewhere (a run as root with a
	// user's config folder would otherwise append to any file).
	const std::string target = dir / "elsewhere.txt";
	const std::string a = dir / "copy a/";
	for (const std::string& before : {std::string(), std::string("precious\n"), a + "\n"}) {
		SCOPED_TRACE(before);
		write_file(target, before);
		fs::create_directories(dir / "config/Aviorel");
		fs::remove(list_path());
		fs::create_symlink(target, list_path());
		EXPECT_TRUE(locate().empty()); // what a link points to is no list

		UTL_register_aviorel(a);
		EXPECT_EQ(read_file(target), before);
		EXPECT_FALSE(fs::is_symlink(list_path()));
		EXPECT_EQ(read_file(list_path()), a + "\n");
		struct stat st;
		ASSERT_EQ(stat(list_path().c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0600u);
	}
}

TEST_F(InstalledCopies, RegisteringWritesTheWholeListAnewLeavingNoTemporaryFile)
{
	// A second name of the list (a hard link) keeps the old list: the new one
	// is a new file renamed into place.
	const std::string a = dir / "copy a/";
	write_list("/first/\n/second");
	const std::string other_name = dir / "other name.txt";
	fs::create_hard_link(list_path(), other_name);
	UTL_register_aviorel(a);
	EXPECT_EQ(read_file(list_path()), "/first/\n/second\n" + a + "\n");
	EXPECT_EQ(read_file(other_name), "/first/\n/second");
	const fs::directory_iterator items(dir / "config/Aviorel");
	EXPECT_EQ(std::distance(fs::begin(items), fs::end(items)), 1);
}

// The root, the home and the system's folders: never a copy, never a
// destination, however they are written.
TEST_F(InstalledCopies, SystemFoldersAreToldHoweverWritten)
{
	const char* old_home = getenv("HOME");
	const std::string saved_home = old_home ? old_home : "";
	const std::string home = dir / "home";
	fs::create_directories(home + "/copy");
	setenv("HOME", home.c_str(), 1);
	fs::create_directory_symlink("/", dir / "to root");
	fs::create_directory_symlink(home, dir / "to home");
	fs::create_directory_symlink("/usr/lib", dir / "to usr lib");
	fs::create_directory_symlink("/etc", dir / "to etc");
	const struct {
		std::string folder;
		bool system;
	} cases[] = {
		{"/", true},
		{"/etc/", true},
		{"/etc", true},
		{"/etc/aviorel/", true},
		{"/usr/", true},
		{"/usr/lib/x86_64-linux-gnu/", true},
		{"/var/", true},
		{"/tmp/", true},
		{"/home/", true},
		{"/proc/self/", true},
		{"/usr/../", true},
		{"/./etc//", true},
		{home + "/", true},
		{home, true},
		{home + "/copy/../", true},
		{dir / "to root/", true},
		{dir / "to home/", true},
		{dir / "to root/etc/", true},
		// The roots of the system's trees, however written.
		{"/usr/include/", true},
		{"/usr/bin/", true},
		{"/usr/sbin/", true},
		{"/usr/lib/", true},
		{"/usr/lib64/", true},
		{"/usr/libexec/", true},
		{"/usr/lib/./", true},
		{"/usr/lib32", true},
		{"/usr/local/../include/", true},
		// A link into a system tree, and folders not made yet behind it.
		{dir / "to usr lib/newcopy/", true},
		{dir / "to etc/new/deeper/", true},
		{dir / "nothing yet/../to usr lib/newcopy/", true},
		{home + "/copy/", false},
		{"/usr/libraries/", false},
		{"/usr/include-not/x/", false},
		{dir / "copy a/", false},
		{"/opt/aviorel/", false},
		{"/usr/local/games/Aviorel 10/", false},
		{"/tmp/aviorel/", false},
		{"", false},
		// Judged as written too, whatever it leads to: "/bin/.." is "/" as
		// written, "/usr" where /bin links to /usr/bin; /proc/self/cwd leads
		// to the working folder (a folder of the test's below).
		{"/bin/../home/", true},
		{"/proc/self/cwd/", true},
		{"/proc/self/cwd/newcopy/", true},
		// Below /run/media/<user>/ only a mounted disk's folders are no
		// system's (OnlyAMountedDiskBelowRunMediaIsNoSystemFolder); with no
		// disk mounted there, all of /run stays the system's.
		{"/run/media/pat/disk/", true},
		{"/run/media/pat/disk/Aviorel 10/", true},
		{"/run/media/", true},
		{"/run/user/1000/aviorel/", true},
		{"/var/run/user/1000/aviorel/", true},
	};
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	ASSERT_EQ(chdir((dir / "copy a").c_str()), 0);
	for (const auto& c : cases)
		EXPECT_EQ(UTL_is_system_folder(c.folder), c.system) << c.folder;
	// Every one of the system's trees, below its root.
	for (const char* tree :
	     {"/bin",	  "/boot",	"/dev",	      "/etc",	     "/lib",	     "/lib32",	    "/lib64",
	      "/libx32",  "/proc",	"/run",	      "/sbin",	     "/sys",	     "/usr/bin",    "/usr/sbin",
	      "/usr/lib", "/usr/lib32", "/usr/lib64", "/usr/libx32", "/usr/libexec", "/usr/include"})
		EXPECT_TRUE(UTL_is_system_folder(std::string(tree) + "/aviorel/")) << tree;
	ASSERT_EQ(chdir(cwd), 0);

	// A list naming them gives none of them.
	write_list("/\n/etc/\n" + home + "/\n" + dir / "copy a/" + "\n" + dir / "to root/\n");
	EXPECT_EQ(locate(), std::vector<std::string>{dir / "copy a/"});
	if (old_home)
		setenv("HOME", saved_home.c_str(), 1);
	else
		unsetenv("HOME");
}

// Removable and second disks are mounted below /run/media/<user>/: a disk's
// folders are no system's, however written. /run/media and the user's
// folder in it hold only the mount points, on /run's memory, and so does a
// folder made there on which no disk is mounted; the rest of /run stays the
// system's. Seen in a mount namespace of the test's own: /run a file system
// of its own, a disk mounted at /run/media/pat/disk, a plain folder beside it.
TEST_F(InstalledCopies, OnlyAMountedDiskBelowRunMediaIsNoSystemFolder)
{
	if (!mount_namespaces_available())
		GTEST_SKIP() << "needs root and a private mount namespace";
	const struct {
		const char* folder;
		bool system;
	} cases[] = {
		{"/run/media/pat/disk/", false},
		{"/run/media/pat/disk/Aviorel 10/", false},
		{"/run/media/pat/disk/new/deeper/", false},
		{"/run/media//pat/./disk", false},
		{"/var/run/media/pat/disk/", false},
		{"/run/media/pat/to disk/Aviorel 10/", false},
		{"/run/media/pat/NEW/", true},
		{"/run/media/pat/plain/", true},
		{"/run/media/pat/plain/Aviorel/", true},
		{"/run/media/pat/a file/Aviorel/", true},
		{"/run/media/pat/to run/Aviorel/", true},
		{"/run/media/", true},
		{"/run/media", true},
		{"/run/media/pat/", true},
		{"/run/media/pat/disk/../", true},
		{"/run/media/pat/disk/../../../user/1000/", true},
		{"/run/mediax/pat/disk/", true},
		{"/run/user/1000/aviorel/", true},
	};
	const std::string report = dir / "report.txt";
	const int status = run_in_child([&] {
		if (!enter_own_mount_namespace() || !mount_run_with_a_disk())
			_exit(97);
		fs::create_directories("/run/user/1000");
		write_file("/run/media/pat/a file", "");
		fs::create_directory_symlink("/run/media/pat/disk", "/run/media/pat/to disk");
		fs::create_directory_symlink("/run/user", "/run/media/pat/to run");
		std::string wrong;
		for (const auto& c : cases)
			if (UTL_is_system_folder(c.folder) != c.system)
				wrong += std::string(c.folder) + (c.system ? " taken for a disk's\n" : " refused\n");
		write_file(report, wrong);
	});
	ASSERT_EQ(status, 0) << "97: the test's mounts could not be made";
	EXPECT_EQ(read_file(report), "");
}

// A line that is not absolute names no copy: read from another working
// folder it would name another folder, or the working folder itself.
TEST_F(InstalledCopies, RelativeLinesAreNoCopies)
{
	const std::string a = dir / "copy a/";
	write_list("./\n../home/\ncopy a/\n" + a + "\n.\n");
	fs::create_directories(dir / "home");
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	ASSERT_EQ(chdir((dir / "copy b").c_str()), 0);
	fs::create_directories("copy a");
	const std::vector<std::string> found = locate();
	ASSERT_EQ(chdir(cwd), 0);
	EXPECT_EQ(found, std::vector<std::string>{a});
}

TEST_F(InstalledCopies, AFolderHoldsACopyWithTheFourFoldersOfOne)
{
	const std::string copy = dir / "copy a/";
	EXPECT_FALSE(UTL_holds_copy(copy));
	for (const char* f : {"My Airfoils", "Instructions", "Output", "Resources"})
		fs::create_directories(copy + f);
	EXPECT_TRUE(UTL_holds_copy(copy));
	EXPECT_FALSE(UTL_holds_copy(dir / "copy a")); // a folder path ends in '/'
	// A relative folder holds no copy, whatever the working folder holds.
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	ASSERT_EQ(chdir(copy.c_str()), 0);
	const bool here = UTL_holds_copy("./"), up = UTL_holds_copy("../copy a/");
	ASSERT_EQ(chdir(cwd), 0);
	EXPECT_FALSE(here);
	EXPECT_FALSE(up);
	fs::remove(copy + "Instructions");
	write_file(copy + "Instructions", "a file");
	EXPECT_FALSE(UTL_holds_copy(copy));

	// Any three of the four are no copy.
	const char* const four[] = {"Airfoils", "Instructions", "Output", "Resources"};
	for (const char* missing : four) {
		const std::string three = dir / ("without " + std::string(missing) + "/");
		for (const char* f : four)
			if (f != missing)
				fs::create_directories(three + f);
		EXPECT_FALSE(UTL_holds_copy(three)) << missing;
	}
}

TEST_F(InstalledCopies, AListThatCannotBeWrittenIsAWarning)
{
	// A folder where the list should be: nothing to read, nothing written.
	fs::create_directories(list_path());
	EXPECT_TRUE(locate().empty());
	UTL_register_aviorel(dir / "copy a/");
	EXPECT_NE(log().find("WARNING: I could not write to the file " + list_path() +
			     " to register this copy of Aviorel for the Aviorel updater.\n"),
		  std::string::npos);
	EXPECT_TRUE(fs::is_directory(list_path()));

	// A preferences folder that cannot be made is the same warning.
	write_file(dir / "not a folder", "");
	setenv("XDG_CONFIG_HOME", (dir / "not a folder").c_str(), 1);
	UTL_register_aviorel(dir / "copy a/");
	EXPECT_NE(log().find("WARNING: I could not write to the file " + dir / "not a folder/Aviorel/"),
		  std::string::npos);
}

} // namespace
