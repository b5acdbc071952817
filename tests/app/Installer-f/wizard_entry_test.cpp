// The installer's entry: the command-line readers as one table of cases, and
// the self-copy off the product DVD with the real program, a disc laid out in
// a temporary folder and a mount table file that names it.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/Installer-f/wizard_entry.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The readers

struct path_case {
	std::vector<const char*> args; // after the program's name
	int beta_before;	       // the preference file's opt-in
	const char* folder;
	const char* launch_name;
	int scenery;
	int beta_after;
	entry_wizard_kind wizard;
};

const path_case k_path_cases[] = {
	// No arguments: the full install, the preference's opt-in kept.
	{{}, 1, "", "Aviorel", 0, 1, entry_full_install},
	// A folder: the update wizard, the opt-in reset.
	{{"-path", "/home/u/Aviorel 10/"}, 1, "/home/u/Aviorel 10/", "Aviorel", 0, 0, entry_update},
	// A folder without its last '/': the last component is the application.
	{{"-path", "/home/u/Aviorel 10"}, 1, "/home/u/", "Aviorel 10", 0, 0, entry_update},
	// A folder and the simulator's application.
	{{"-path", "/home/u/X/Aviorel-beta"}, 0, "/home/u/X/", "Aviorel-beta", 0, 0, entry_update},
	// An application name alone: no folder, so the full install.
	{{"-path", "MyAviorel"}, 1, "", "MyAviorel", 0, 0, entry_full_install},
	// The scenery mark.
	{{"-path", "SCN/home/u/X/"}, 0, "/home/u/X/", "Aviorel", 1, 0, entry_scenery},
	// "SCN" alone is no mark: it names an application, the folder is empty.
	{{"-path", "SCN"}, 1, "", "SCN", 0, 0, entry_full_install},
	// Exactly four characters: the mark goes, the root folder stays.
	{{"-path", "SCN/"}, 1, "/", "Aviorel", 1, 0, entry_scenery},
	// Scenery, then beta, then the folder.
	{{"-path", "SCNBTA/home/u/X/"}, 0, "/home/u/X/", "Aviorel", 1, 1, entry_scenery},
	// Beta, then a folder that begins with SCN: the update wizard.
	{{"-path", "BTASCN/home/u/X/"}, 0, "SCN/home/u/X/", "Aviorel", 0, 1, entry_update},
	{{"-path", "BTA/home/u/X/"}, 0, "/home/u/X/", "Aviorel", 0, 1, entry_update},
	// "SCNBTA" leaves "BTA", too short for a mark: an application name.
	{{"-path", "SCNBTA"}, 1, "", "BTA", 1, 0, entry_full_install},
	// Marks are upper case.
	{{"-path", "scn/home/u/X/"}, 1, "scn/home/u/X/", "Aviorel", 0, 0, entry_update},
	// "-path" as the only argument (argc 2): ignored.
	{{"-path"}, 1, "", "Aviorel", 0, 1, entry_full_install},
	// An empty value: nothing given.
	{{"-path", ""}, 1, "", "Aviorel", 0, 1, entry_full_install},
	// Only as the first argument pair, spelt exactly.
	{{"--lang=en", "-path", "/home/u/X/"}, 1, "", "Aviorel", 0, 1, entry_full_install},
	{{"--path", "/home/u/X/"}, 1, "", "Aviorel", 0, 1, entry_full_install},
	{{"-Path", "/home/u/X/"}, 1, "", "Aviorel", 0, 1, entry_full_install},
	// Later arguments do not matter.
	{{"-path", "/x/", "--lang=en"}, 1, "/x/", "Aviorel", 0, 0, entry_update},
};

TEST(EntryReaders, PathTable)
{
	for (const path_case& c : k_path_cases) {
		std::vector<const char*> argv{"/opt/aviorel/aviorel_installer"};
		argv.insert(argv.end(), c.args.begin(), c.args.end());
		argv.push_back(nullptr);
		std::string label;
		for (const char* a : c.args)
			label += std::string("[") + a + "]";
		const entry_path_choice r =
			entry_read_path(int(argv.size() - 1), argv.data(), c.beta_before, "Aviorel");
		EXPECT_EQ(r.folder, c.folder) << label;
		EXPECT_EQ(r.launch_name, c.launch_name) << label;
		EXPECT_EQ(r.scenery, c.scenery) << label;
		EXPECT_EQ(r.get_beta, c.beta_after) << label;
		EXPECT_EQ(entry_choose_wizard(r.folder, r.scenery), c.wizard) << label;
	}
}

TEST(EntryReaders, OsTable)
{
	const struct {
		const char* value;
		int os;
	} cases[] = {
		{"ALL", 0},
		{"APL", 1},
		{"IBM", 2},
		{"LIN", 3},
		// Anything else keeps the value given in (13 here).
		{"lin", 13},
		{"", 13},
		{"LINUX", 13},
		{" LIN", 13},
		{"all", 13},
	};
	for (const auto& c : cases)
		EXPECT_EQ(entry_os_from_option(c.value, 13), c.os) << c.value;
}

TEST(EntryReaders, RelativeFoldersBecomeAbsoluteBeforeUse)
{
	const struct {
		const char* folder;
		const char* working;
		const char* want;
	} cases[] = {
		{"rel/copy/", "/home/pat", "/home/pat/rel/copy/"},
		{"rel/copy/", "/home/pat/", "/home/pat/rel/copy/"},
		{"a:b/", "/w", "/w/a:b/"},
		{"./x//y/./", "/w", "/w/x/y/"},
		{"../copy/", "/w/sub", "/w/sub/../copy/"},
		{"/abs/copy/", "/w", "/abs/copy/"},
		{"", "/w", ""},
		{"rel/", "", "rel/"}, // no working folder to take it from
	};
	for (const auto& c : cases)
		EXPECT_EQ(entry_absolute_folder(c.folder, c.working), c.want) << c.folder << " in " << c.working;
}

TEST(EntryReaders, MountinfoAndLastComponent)
{
	const char* argv[] = {"prog", "--mountinfo", "--mountinfo=/tmp/a b", "--mountinfo=/second", nullptr};
	EXPECT_EQ(entry_mountinfo_option(4, argv), "/tmp/a b");
	const char* none[] = {"prog", "-path", "/x/", nullptr};
	EXPECT_EQ(entry_mountinfo_option(3, none), "");

	EXPECT_EQ(entry_last_component("/media/AVIOREL10/installer"), "installer");
	EXPECT_EQ(entry_last_component("/media/AVIOREL10/installer/"), "installer/");
	EXPECT_EQ(entry_last_component("installer"), "installer");
	EXPECT_EQ(entry_last_component("/installer"), "installer");
	EXPECT_EQ(entry_last_component("/"), "/");
}

// ---------------------------------------------------------------------------
// The self-copy off the product DVD

// A mountinfo line for `point` (no blanks in the test's paths).
std::string mount_line(const std::string& point)
{
	return "501 1 11:0 / " + point + " ro,nosuid,relatime shared:7 - iso9660 /dev/sr9 ro\n";
}

// The program and its resources laid out in `folder` (the bundle).
void lay_out_program(const std::string& folder)
{
	fs::create_directories(folder);
	fs::copy_file(program_path(), folder + "/aviorel_installer");
	fs::copy(resource_folder(), folder + "/Resources", fs::copy_options::recursive);
}

// Processes whose executable lies under `prefix`.
std::vector<pid_t> processes_under(const std::string& prefix)
{
	std::vector<pid_t> out;
	DIR* d = opendir("/proc");
	if (!d)
		return out;
	while (const dirent* e = readdir(d)) {
		const pid_t pid = pid_t(atoi(e->d_name));
		if (pid <= 0)
			continue;
		char buf[PATH_MAX];
		const ssize_t n = readlink(("/proc/" + std::string(e->d_name) + "/exe").c_str(), buf, sizeof buf - 1);
		if (n > 0 && std::string(buf, size_t(n)).rfind(prefix, 0) == 0)
			out.push_back(pid);
	}
	closedir(d);
	return out;
}

// The environment of a run: a sandboxed home, folders and temporary folder,
// English, SDL's offscreen display (the copy starts without arguments and
// runs until the test ends it).
struct dvd_world {
	TempDir t;
	std::string disc, tmp, home, mountinfo;

	dvd_world()
	{
		const std::string root = fs::canonical(t.path()).string() + "/";
		disc = root + "media/AVIOREL10/";
		tmp = root + "tmp";
		home = root + "home/";
		mountinfo = root + "mountinfo";
		fs::create_directories(disc);
		fs::create_directories(tmp);
		fs::create_directories(home);
		write_file(disc + "dvd_version.txt", "I\n1000 version\nDVD\n");
		write_file(mountinfo, mount_line("/") + mount_line(root + "media/AVIOREL10"));
	}

	// The output goes to a file: a copy that was started keeps the
	// descriptors it inherited open after the first process ended.
	CommandResult run(const std::string& program, const std::string& args)
	{
		const std::string out = t / "run_output.txt";
		CommandResult r = run_command(
			"cd / && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen LANG=en_US.UTF-8 "
			"LANGUAGE=en HOME=" +
			shell_quote(home) + " XDG_CONFIG_HOME=" + shell_quote(home + "config") +
			" TMPDIR=" + shell_quote(tmp) + " " + shell_quote(program) +
			" --mountinfo=" + shell_quote(mountinfo) + " " + args + " >" + shell_quote(out) + " 2>&1");
		r.out = read_file(out);
		return r;
	}
};

TEST(EntryDvd, StartedFromTheDiscTheCopyRunsFromThePrivateTemporaryFolder)
{
	dvd_world w;
	lay_out_program(w.disc + "installer");
	const CommandResult r = w.run(w.disc + "installer/aviorel_installer", "");
	EXPECT_EQ(r.status, 1) << r.out;

	// The copy's log names the folder it runs from.
	const std::string log = w.home + "Aviorel Installer Log.txt";
	std::string text;
	wait_until([&] {
		text = read_file(log);
		return text.find("os_dir_prefs") != std::string::npos;
	});
	const std::vector<pid_t> copies = processes_under(w.tmp + "/");
	for (pid_t pid : copies)
		kill(pid, SIGKILL);
	ASSERT_EQ(copies.size(), 1u) << text;

	const size_t at = text.find("os_dir_this_app\t\t=");
	ASSERT_NE(at, std::string::npos) << text;
	const std::string folder = text.substr(at + 18, text.find('\n', at) - at - 18);
	// TMPDIR/aviorel-installer-XXXXXX/installer/, the private folder 0700.
	const std::string prefix = w.tmp + "/aviorel-installer-";
	ASSERT_EQ(folder.rfind(prefix, 0), 0u) << folder;
	const std::string private_folder = folder.substr(0, folder.find('/', prefix.size()) + 1);
	EXPECT_EQ(folder, private_folder + "installer/");
	struct stat st;
	ASSERT_EQ(stat(private_folder.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_TRUE(fs::exists(folder + "Resources/interface.png"));
}

TEST(EntryDvd, StartedElsewhereNoCopy)
{
	dvd_world w;
	// The folder that holds the disc's mount point: a shorter path that the
	// disc's path begins with, yet not on the disc.
	const std::string above = fs::path(w.disc).parent_path().parent_path().string();
	lay_out_program(above);
	// Beside the disc, under a name the disc's name begins.
	lay_out_program(w.disc.substr(0, w.disc.size() - 1) + "x/installer");
	for (const std::string& program :
	     {above + "/aviorel_installer", w.disc.substr(0, w.disc.size() - 1) + "x/installer/aviorel_installer",
	      program_path()}) {
		const CommandResult r = w.run(program, "--version");
		EXPECT_EQ(r.status, 0) << program << "\n" << r.out;
		EXPECT_EQ(r.out, "Aviorel Installer 3.30r2\n") << program;
	}
	EXPECT_TRUE(processes_under(w.tmp + "/").empty());
	// Nothing was copied: the runs' own temporary folders went with them.
	EXPECT_TRUE(fs::is_empty(w.tmp));
}

} // namespace
