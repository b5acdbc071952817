// Path handling: case repair, the system's path form and the system folders.

#include <gtest/gtest.h>

#include <sstream>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/files/UTL_paths.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Uses stat, which follows links, so a link to a folder counts as a folder; a missing path gives
// false.
bool is_folder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Keeps only the permission, setuid, setgid and sticky bits, so a folder made 0700 reads back as
// 0700; a failed stat gives mode_t(-1), which matches no expected mode.
mode_t mode_of(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// --- Case repair ---------------------------------------------------------

class CaseRepair : public testing::Test {
protected:
	// Builds the mixed-case tree that each test misspells and runs the fixture with
	// g_case_sensitive at 1; TearDown puts it back to 0 for later suites in the process.
	void SetUp() override
	{
		mkdir((t / "Alpha").c_str(), 0755);
		mkdir((t / "Alpha/Beta").c_str(), 0755);
		write_file(t / "Alpha/Beta/gamma.txt", "g");
		g_case_sensitive = 1;
	}
	void TearDown() override { g_case_sensitive = 0; }

	std::string repaired(const std::string& path)
	{
		std::string p = path;
		set_path_to_full(p);
		return p;
	}

	TempDir t;
};

TEST_F(CaseRepair, TakesTheSpellingOnDisk)
{
	// Each component is matched against the names on disk regardless of case and takes the disk's
	// spelling; a final '/' is kept.
	EXPECT_EQ(repaired(t / "alpha/BETA/GAMMA.TXT"), t / "Alpha/Beta/gamma.txt");
	EXPECT_EQ(repaired(t / "ALPHA/beta/"), t / "Alpha/Beta/");
}

TEST_F(CaseRepair, StopsAtTheFirstComponentWithoutMatch)
{
	// 'nothere' matches nothing, so it and everything after it, GAMMA.TXT included, stay as
	// written while the components before it are repaired.
	EXPECT_EQ(repaired(t / "alpha/nothere/GAMMA.TXT"), t / "Alpha/nothere/GAMMA.TXT");
	EXPECT_EQ(repaired(t / "alpha/BETA/gamma.txt.old"), t / "Alpha/Beta/gamma.txt.old");
}

TEST_F(CaseRepair, ExistingPathIsNeverAlteredAndFirstListedFormWins)
{
	write_file(t / "dup", "1");
	write_file(t / "Dup", "2");
	EXPECT_EQ(repaired(t / "dup"), t / "dup");
	EXPECT_EQ(repaired(t / "Dup"), t / "Dup");
	// A third spelling takes whichever of the two the folder lists first.
	const std::string listing = run_command("ls -f " + shell_quote(t.path())).out;
	// ls -f lists entries unsorted, in the folder's own order, so the winner is read from it; with
	// 'Dup' listed before 'dup', DUP becomes Dup.
	const std::string first = listing.find("Dup\n") < listing.find("dup\n") ? "Dup" : "dup";
	EXPECT_EQ(repaired(t / "DUP"), t / first);
}

TEST_F(CaseRepair, RelativePathsStartFromTheWorkingDirectory)
{
	char cwd[PATH_MAX];
	ASSERT_TRUE(getcwd(cwd, sizeof cwd));
	// The working folder is restored before the result is checked, so a failed comparison leaves
	// later tests in their own folder.
	ASSERT_EQ(chdir(t.path().c_str()), 0);
	const std::string p = repaired("alpha/beta/Gamma.txt");
	ASSERT_EQ(chdir(cwd), 0);
	EXPECT_EQ(p, "Alpha/Beta/gamma.txt");
}

TEST_F(CaseRepair, PathsTooLongForTheRepairAreLeftAlone)
{
	// With a 520-character leaf the path comes back untouched, so even 'alpha', which would
	// otherwise become 'Alpha', keeps its spelling.
	const std::string long_path = t / "alpha/" + std::string(520, 'x');
	EXPECT_EQ(repaired(long_path), long_path);
}

TEST(SetPathToFull, RelativePathsStayRelativeWhileTheBaseIsEmpty)
{
	// Depends on app_path never having been set in this process; with it empty, relative and empty
	// paths are left as they are.
	ASSERT_TRUE(app_path.empty());
	std::string p = "Resources/x.txt";
	set_path_to_full(p);
	EXPECT_EQ(p, "Resources/x.txt");
	std::string empty;
	set_path_to_full(empty);
	EXPECT_EQ(empty, "");
	EXPECT_TRUE(is_path_full("/a"));
	EXPECT_FALSE(is_path_full("a/"));
	EXPECT_FALSE(is_path_full(""));
}

// --- The system's path form -------------------------------------------------

struct DircharCase {
	const char* name;
	std::string in;
	std::string out;
};

class RightDirchars : public testing::TestWithParam<DircharCase> {};

TEST_P(RightDirchars, Converts)
{
	std::string p = GetParam().in;
	set_path_to_right_dirchars(p);
	EXPECT_EQ(p, GetParam().out);
}

// Both ':' and '\\' become '/', so 'C:\\Aviorel' turns into 'C//Aviorel'. Apart from separators,
// valid UTF-8, zero bytes included, is kept. Input that is not valid UTF-8, even by one truncated
// sequence at its end, is rewritten byte by byte as Mac Roman into UTF-8. That rewriting grows the
// string and stops at the first zero byte, dropping the 'y' in MacRomanEndsAtZero.
INSTANTIATE_TEST_SUITE_P(
	Paths, RightDirchars,
	testing::Values(DircharCase{"Empty", "", ""}, DircharCase{"Plain", "/home/a b/c.txt", "/home/a b/c.txt"},
			DircharCase{"WindowsDrive", "C:\\Aviorel\\Output\\", "C//Aviorel/Output/"},
			DircharCase{"OldMacSeparators", "Disk:Folder:File", "Disk/Folder/File"},
			DircharCase{"Utf8Kept", "/caf\xC3\xA9/\xE2\x80\xA2", "/caf\xC3\xA9/\xE2\x80\xA2"},
			DircharCase{"MacRomanBullet", "\xA5", "\xE2\x80\xA2"},
			DircharCase{"MacRomanWords", "/Caf\x8E:\xDB 5", "/Caf\xC3\xA9/\xE2\x82\xAC 5"},
			DircharCase{"LoneContinuationByte", "a\x80", "a\xC3\x84"},
			DircharCase{"TruncatedSequence", "ab\xE2\x80", "ab\xE2\x80\x9A\xC3\x84"},
			DircharCase{"MacRomanEndsAtZero", std::string("\x80x\0y", 4), "\xC3\x84x"},
			DircharCase{"ZeroAloneStaysUtf8", std::string("a\0b", 3), std::string("a\0b", 3)}),
	[](const testing::TestParamInfo<DircharCase>& i) { return std::string(i.param.name); });

// --- Reading a path -----------------------------------------------------------

// The edges every reader of paths meets: the root, doubled and final '/', "."
// and "..", as the folder part, the leaf, absolute or not, and the normal form.
TEST(ReadingAPath, TheEdges)
{
	// Both parts of the split keep their '/': 'a/b/' splits into 'a/' and 'b/', and the root '/'
	// is all leaf with an empty parent.
	const struct {
		std::string path, parent, leaf;
		bool full;
		std::string normal;
	} cases[] = {
		{"", "", "", false, "."},
		{"/", "", "/", true, "/"},
		{"//", "/", "/", true, "/"},
		{"a", "", "a", false, "a"},
		{"a/", "", "a/", false, "a"},
		{"/x", "/", "x", true, "/x"},
		{"a/b/c.txt", "a/b/", "c.txt", false, "a/b/c.txt"},
		{"a/b/", "a/", "b/", false, "a/b"},
		{"/usr/lib/", "/usr/", "lib/", true, "/usr/lib"},
		{"a//b", "a//", "b", false, "a/b"},
		{"./", "", "./", false, "."},
		{"../", "", "../", false, ".."},
		{"../home/", "../", "home/", false, "../home"},
		{"a/../../b", "a/../../", "b", false, "../b"},
		{"a/.", "a/", ".", false, "a"},
		{"/usr/lib/./", "/usr/lib/", "./", true, "/usr/lib"},
		{"/usr/..", "/usr/", "..", true, "/"},
		{"/../etc/", "/../", "etc/", true, "/etc"},
		{"/./etc//x/../", "/./etc//x/", "../", true, "/etc"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE("\"" + c.path + "\"");
		EXPECT_EQ(UTL_path_parent(c.path), c.parent);
		EXPECT_EQ(UTL_path_leaf(c.path), c.leaf);
		// The split never loses or adds a character: 'a//b' gives 'a//' and 'b', which join back
		// to the path.
		EXPECT_EQ(UTL_path_parent(c.path) + UTL_path_leaf(c.path), c.path);
		EXPECT_EQ(is_path_full(c.path), c.full);
		// The normal form drops '.' and extra '/' and resolves '..' by text alone. '/./etc//x/../'
		// gives '/etc', and at the root '/../etc/' gives '/etc'. A relative path keeps the '..' it
		// cannot cancel, so 'a/../../b' gives '../b'; the empty path gives '.'.
		EXPECT_EQ(UTL_path_normal(c.path), c.normal);
	}
}

// Where a path leads: its links followed as far as it exists, the rest as
// written, also through a link whose target is not there yet.
TEST(ReadingAPath, WhereItLeadsOnDisk)
{
	TempDir t;
	char buf[PATH_MAX];
	// The resolver also follows links in the temp folder's own path, so the expected results are
	// built on its realpath.
	ASSERT_NE(realpath(t.path().c_str(), buf), nullptr);
	const std::string real = std::string(buf) + "/";
	mkdir((t / "real").c_str(), 0755);
	mkdir((t / "real/sub").c_str(), 0755);
	// Four kinds of link: absolute, relative to its own folder, dangling, and one pointing at
	// itself.
	ASSERT_EQ(symlink((t / "real").c_str(), (t / "lnk").c_str()), 0);
	ASSERT_EQ(symlink("real/sub", (t / "rel").c_str()), 0);
	ASSERT_EQ(symlink((t / "real/not yet").c_str(), (t / "dangling").c_str()), 0);
	ASSERT_EQ(symlink("loop", (t / "loop").c_str()), 0);
	const struct {
		std::string path, leads_to;
	} cases[] = {
		{"/", "/"},
		{"//", "/"},
		{t / "lnk", real + "real"},
		{t / "lnk/", real + "real"},
		{t / "lnk/.", real + "real"},
		{t / "lnk/sub/..", real + "real"},
		{t / "rel/", real + "real/sub"},
		{t / "lnk/new/deeper/", real + "real/new/deeper"},
		{t / "lnk/new/../sub/x", real + "real/sub/x"},
		// Past a folder not made yet, a link is still followed.
		{t / "missing/../lnk/new/", real + "real/new"},
		{t / "dangling/new/", real + "real/not yet/new"},
		{t / "loop/x", real + "loop/x"},
		{t / "real/sub/../../lnk/..", real.substr(0, real.size() - 1)},
	};
	// A '..' after a missing folder is applied by text, so 'missing/../lnk' still reaches the
	// link. 'loop/x' is kept as written. Results carry no final '/' except the root.
	for (const auto& c : cases)
		EXPECT_EQ(UTL_path_resolve(c.path), c.leads_to) << c.path;

	// A relative path starts at the working folder.
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	// './' resolves to the temp folder itself, with no final '/'.
	ASSERT_EQ(chdir(t.path().c_str()), 0);
	const std::string from_here = UTL_path_resolve("lnk/new/"), here = UTL_path_resolve("./");
	ASSERT_EQ(chdir(cwd), 0);
	EXPECT_EQ(from_here, real + "real/new");
	EXPECT_EQ(here, real.substr(0, real.size() - 1));
}

// Only an exact upper-case 'RESOURCE:' at the start counts; it is cut off in place, and any other
// string stays unchanged.
TEST(ResourcePrefix, OnlyTheExactWordIsTaken)
{
	std::string p = "RESOURCE:";
	EXPECT_TRUE(UTL_path_is_resource(p));
	EXPECT_EQ(p, "");
	for (const char* other : {"resource:x.png", "RESOURCES:x.png", "RESOURCE", "x/RESOURCE:y"}) {
		std::string q = other;
		EXPECT_FALSE(UTL_path_is_resource(q)) << other;
		EXPECT_EQ(q, other);
	}
}

// --- System folders -----------------------------------------------------------

// Runs `fn` in a child process with the environment changed as given (a null
// value unsets), and returns the lines `fn` produced. The child ends through
// exit(), so its at-exit clean-up runs.
std::vector<std::string> in_child(const TempDir& t, const std::vector<std::pair<const char*, const char*>>& env,
				  const std::function<std::vector<std::string>()>& fn)
{
	// The child shares no memory with this process, so its lines come back through a file, each
	// ending in '\n'.
	const std::string results = t / "child-results.txt";
	const int status = run_in_child([&] {
		for (const auto& [name, value] : env)
			value ? setenv(name, value, 1) : unsetenv(name);
		std::string text;
		for (const std::string& line : fn())
			text += line + "\n";
		write_file(results, text);
		// exit() rather than a return, so the at-exit handlers, the temporary folder's removal
		// among them, run before the parent looks.
		exit(0);
	});
	EXPECT_EQ(status, 0);
	std::vector<std::string> lines;
	const std::string text = read_file(results);
	for (size_t start = 0; start < text.size();) {
		const size_t end = text.find('\n', start);
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

std::string os_path(os_dir_type which)
{
	// Starts as 'junk' so a call that leaves the string untouched shows up.
	std::string out = "junk";
	get_OS_abs_path(which, out);
	return out;
}

TEST(SystemFolders, DesktopFromUserDirsThenDesktopThenHome)
{
	TempDir t;
	const std::string home = t / "home/";
	mkdir(home.c_str(), 0755);
	const std::string cfg = t / "cfg/";
	const std::vector<std::pair<const char*, const char*>> env = {{"HOME", home.c_str()},
								      {"XDG_CONFIG_HOME", cfg.c_str()}};
	// The default applications folder is expected to follow the desktop in every step.
	auto desktop_and_apps = [] {
		return std::vector<std::string>{os_path(os_dir_desktop), os_path(os_dir_default_apps)};
	};

	auto r = in_child(t, env, desktop_and_apps);
	EXPECT_EQ(r, (std::vector<std::string>{home, home}));

	mkdir((home + "Desktop").c_str(), 0755);
	r = in_child(t, env, desktop_and_apps);
	EXPECT_EQ(r, (std::vector<std::string>{home + "Desktop/", home + "Desktop/"}));

	mkdir(cfg.c_str(), 0755);
	mkdir((home + "Schreibtisch").c_str(), 0755);
	// XDG_DESKTOP_DIR in user-dirs.dirs under XDG_CONFIG_HOME wins over Desktop, with $HOME in it
	// expanded.
	write_file(cfg + "user-dirs.dirs",
		   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
	r = in_child(t, env, desktop_and_apps);
	EXPECT_EQ(r, (std::vector<std::string>{home + "Schreibtisch/", home + "Schreibtisch/"}));
}

TEST(SystemFolders, PreferencesFolderIsMadePrivateOnFirstUse)
{
	TempDir t;
	const std::string home = t / "home/";
	mkdir(home.c_str(), 0755);
	// cfg is not made here: the first request makes both it and Aviorel inside it, owner-only.
	const std::string cfg = t / "cfg/";

	auto r = in_child(t, {{"HOME", home.c_str()}, {"XDG_CONFIG_HOME", cfg.c_str()}},
			  [] { return std::vector<std::string>{os_path(os_dir_prefs)}; });
	EXPECT_EQ(r, std::vector<std::string>{cfg + "Aviorel/"});
	EXPECT_TRUE(is_folder(cfg + "Aviorel"));
	EXPECT_EQ(mode_of(cfg + "Aviorel"), 0700u);

	r = in_child(t, {{"HOME", home.c_str()}, {"XDG_CONFIG_HOME", nullptr}},
		     [] { return std::vector<std::string>{os_path(os_dir_prefs)}; });
	// Without XDG_CONFIG_HOME the folder goes under HOME/.config.
	EXPECT_EQ(r, std::vector<std::string>{home + ".config/Aviorel/"});
	EXPECT_TRUE(is_folder(home + ".config/Aviorel"));
}

TEST(SystemFolders, TemporaryFolderIsPrivateToTheRunAndRemovedAtExit)
{
	TempDir t;
	const std::string tmp = t / "tmp/";
	mkdir(tmp.c_str(), 0755);
	auto r = in_child(t, {{"TMPDIR", tmp.c_str()}}, [] {
		// Content is put into the folder before the fork, so the removal check below covers files
		// and subfolders too.
		const std::string first = os_path(os_dir_temp);
		write_file(first + "inside.txt", "x");
		mkdir((first + "sub").c_str(), 0755);
		// A forked child that exits must not take the folder with it.
		const pid_t pid = fork();
		// The grandchild exits at once, yet the folder and its 'sub' must still be there
		// afterwards, reported as '1'.
		if (pid == 0)
			exit(0);
		waitpid(pid, nullptr, 0);
		return std::vector<std::string>{first, os_path(os_dir_temp), std::to_string(mode_of(first)),
						std::to_string(is_folder(first + "sub"))};
	});
	ASSERT_EQ(r.size(), 4u);
	// Named for the process that made it: its id and start time.
	EXPECT_EQ(r[0].compare(0, tmp.size() + 18, tmp + "aviorel-installer-"), 0) << r[0];
	long pid = 0;
	unsigned long long start = 0;
	char rest[16] = {};
	EXPECT_EQ(sscanf(r[0].c_str() + tmp.size() + 18, "%ld-%llu-%15s", &pid, &start, rest), 3) << r[0];
	EXPECT_GT(pid, 0);
	EXPECT_GT(start, 0u);
	EXPECT_EQ(strlen(rest), 7u) << r[0]; // six random characters and the final '/'
	EXPECT_EQ(r[0].back(), '/');
	// A second request in the same run gives the same folder.
	EXPECT_EQ(r[1], r[0]);
	EXPECT_EQ(r[2], std::to_string(0700));
	EXPECT_EQ(r[3], "1");
	// The child has exited, so its at-exit removal has taken the folder with its content, leaving
	// TMPDIR empty.
	EXPECT_FALSE(is_folder(r[0])); // removed with its content at exit
	EXPECT_EQ(run_command("ls -A " + shell_quote(tmp)).out, "");

	r = in_child(t, {{"TMPDIR", nullptr}}, [] { return std::vector<std::string>{os_path(os_dir_temp)}; });
	ASSERT_EQ(r.size(), 1u);
	// With TMPDIR unset the folder is made under /tmp; 23 is the length of
	// '/tmp/aviorel-installer-'.
	EXPECT_EQ(r[0].compare(0, 23, "/tmp/aviorel-installer-"), 0) << r[0];
}

// When the process's clock ticks after boot (the 22nd field of its stat file).
unsigned long long start_of(pid_t pid)
{
	// The process name in parentheses may hold spaces or ')', so counting starts after the last
	// ')', where field 3 begins. A file with fewer fields gives 0.
	const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
	std::istringstream fields(text.substr(text.rfind(')') + 1));
	std::string field;
	for (int i = 3; i <= 22 && fields >> field; ++i)
		if (i == 22)
			return std::stoull(field);
	return 0;
}

// A killed run leaves its temporary folder behind: the next run's removes
// those of runs whose process is gone, and nothing else.
TEST(SystemFolders, TemporaryFoldersOfRunsThatAreGoneAreRemoved)
{
	TempDir t;
	const std::string tmp = t / "tmp/";
	mkdir(tmp.c_str(), 0755);
	// alive matches this process and its real start time; reused has this pid with a start of 1;
	// gone names a process that is not running.
	const std::string alive =
		"aviorel-installer-" + std::to_string(getpid()) + "-" + std::to_string(start_of(getpid())) + "-AbC123";
	const std::string reused =
		"aviorel-installer-" + std::to_string(getpid()) + "-1-AbC123"; // an earlier process of this id
	const std::string gone = "aviorel-installer-999999999-77-xYz789";
	for (const std::string& name :
	     {alive, reused, gone, std::string("aviorel-installer-Q1w2E3"), std::string("aviorel-installer-notes")}) {
		mkdir((tmp + name).c_str(), 0700);
		write_file(tmp + name + "/inside.txt", "x");
	}
	// A plain file in the run form is not a folder and stays with its content.
	write_file(tmp + "aviorel-installer-999999998-5-fIlE00", "a file, not a run's folder");
	auto r = in_child(t, {{"TMPDIR", tmp.c_str()}}, [] { return std::vector<std::string>{os_path(os_dir_temp)}; });
	ASSERT_EQ(r.size(), 1u);
	EXPECT_FALSE(is_folder(tmp + gone));
	// Same pid with another start time counts as gone, so a reused process id does not keep an old
	// folder.
	EXPECT_FALSE(is_folder(tmp + reused));
	EXPECT_TRUE(is_folder(tmp + alive));
	EXPECT_TRUE(is_folder(tmp + "aviorel-installer-Q1w2E3"));
	EXPECT_TRUE(is_folder(tmp + "aviorel-installer-notes"));
	EXPECT_EQ(read_file(tmp + "aviorel-installer-999999998-5-fIlE00"), "a file, not a run's folder");
}

TEST(SystemFolders, ApplicationFolderHoldsTheRunningProgram)
{
	char real[PATH_MAX];
	// realpath resolves any links in the build folder's path so it compares with the running
	// program's resolved location.
	ASSERT_TRUE(realpath((std::string(AVIOREL_BINARY_DIR) + "/tests/core/files").c_str(), real));
	// The application folder has a final '/'; the bundle form is the same path without it.
	EXPECT_EQ(os_path(os_dir_this_app), std::string(real) + "/");
	EXPECT_EQ(os_path(os_dir_this_app_bundle), std::string(real));
}

TEST(SystemFolders, UnknownKindGivesAnEmptyPath)
{
	// Unknown kinds, above the known ones or negative, replace 'junk' with the empty string.
	EXPECT_EQ(os_path(os_dir_type(6)), "");
	EXPECT_EQ(os_path(os_dir_type(-1)), "");
}

} // namespace
