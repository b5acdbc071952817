// The real program under hostile input, in a window under Xvfb: links
// planted in its sandbox home, "-path" naming the root, the home or a system
// folder, playback files that cannot be read, are malformed or never end,
// values beyond any window, alerts nobody answers, and the close button,
// quit records, timeouts and signals while an alert shows. Every run must end
// by itself, with a status and a line that say why.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "playback_fixture.h"
#include "support/system_sandbox.h"

using namespace playback_test;
using namespace test_support;

namespace {

// The program's bound in these runs: each ends well within it, or fails.
constexpr int k_seconds = 120;

std::string env_of(const ProgramRun& r)
{
	return "HOME=" + shell_quote(r.home.path()) + " XDG_CONFIG_HOME=" + shell_quote(r.home / ".config") + " " +
	       r.env;
}

// The lines of the program's output that begin with `prefix`.
std::vector<std::string> lines_with(const std::string& out, const std::string& prefix)
{
	std::vector<std::string> lines;
	size_t at = 0;
	while ((at = out.find(prefix, at)) != std::string::npos) {
		const size_t end = out.find('\n', at);
		lines.push_back(out.substr(at, end - at));
		at = end;
	}
	return lines;
}

// The program's status once sent `sig` when its output holds `marker`.
int run_and_signal(ProgramRun& r, const std::string& playback, const std::string& marker, int sig)
{
	EXPECT_TRUE(run_playback_signalled(r, playback, marker, sig, "", k_seconds)) << r.out << r.err;
	return r.status;
}

// The preference folder made a file: saving the preference file at quit
// fails, and the program says so in a warning alert at its shut-down.
void make_preferences_unsavable(const ProgramRun& r)
{
	run_command("mkdir -p " + shell_quote(r.home / ".config"));
	write_file(r.home / ".config/Aviorel", "not a folder");
}

const char* const k_not_saved = "I could not save the file!";
const char* const k_system_folder = "This folder is the root folder, your home folder or a folder of the system.";

// ---------------------------------------------------------------------------
// Links planted in the sandbox home

struct PlantedLog {
	const char* name;
	const char* kind; // "link", "hard link", "dangling link"
};

void PrintTo(const PlantedLog& c, std::ostream* os)
{
	*os << c.name;
}

class DesktopLog : public testing::TestWithParam<PlantedLog> {};

TEST_P(DesktopLog, IsNeverWrittenThroughALinkInItsPlace)
{
	ProgramRun r;
	run_command("mkdir -p " + shell_quote(r.home / "Desktop"));
	const std::string precious = r.home / "precious.txt", log = r.home / "Desktop/Aviorel Installer Log.txt";
	write_file(precious, "the user's own\n");
	const std::string kind = GetParam().kind;
	if (kind == "link")
		ASSERT_EQ(symlink(precious.c_str(), log.c_str()), 0);
	else if (kind == "hard link")
		ASSERT_EQ(link(precious.c_str(), log.c_str()), 0);
	else
		ASSERT_EQ(symlink((r.home / "nowhere.txt").c_str(), log.c_str()), 0);
	write_file(r.work / "walk.playback", "99 0.2 2 0 quit( )\n");
	const CommandResult c = run_command("cd " + shell_quote(r.work.path()) + " && " + env_of(r) +
						    " timeout -s KILL " + std::to_string(k_seconds) + " " +
						    shell_quote(program_path()) + " --lang=en --playback=walk.playback",
					    true);
	ASSERT_EQ(c.status, 0) << c.out;
	EXPECT_EQ(read_file(precious), "the user's own\n");
	EXPECT_FALSE(file_exists_at(r.home / "nowhere.txt"));
	struct stat st {};
	ASSERT_EQ(lstat(log.c_str(), &st), 0);
	EXPECT_TRUE(S_ISREG(st.st_mode));
	EXPECT_EQ(st.st_nlink, 1u);
	EXPECT_EQ(read_file(log).rfind("Installer log.txt for Aviorel Installer", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Planted, DesktopLog,
			 testing::Values(PlantedLog{"link", "link"}, PlantedLog{"hard_link", "hard link"},
					 PlantedLog{"dangling_link", "dangling link"}),
			 [](const testing::TestParamInfo<PlantedLog>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Resources that are there but unusable

// The alert keeps its words ("missing", "moved"), the log says what is
// wrong with the file. The program runs from a bundle of its own: the
// program (a hard link, or a copy) beside a copy of its resources.
struct BadResource {
	const char* name;
	const char* file;   // in Resources/
	const char* kind;   // "folder", "empty", "garbage"
	const char* alert;  // the alert's own first text
	const char* logged; // in the log
};

void PrintTo(const BadResource& c, std::ostream* os)
{
	*os << c.name;
}

class UnusableResource : public testing::TestWithParam<BadResource> {};

TEST_P(UnusableResource, KeepsItsAlertAndTheLogSaysWhy)
{
	const BadResource& c = GetParam();
	TempDir bundle;
	const std::string program = bundle / "aviorel_installer";
	if (link(program_path().c_str(), program.c_str()) != 0)
		run_command("cp " + shell_quote(program_path()) + " " + shell_quote(program));
	run_command("cp -r " + shell_quote(resource_folder()) + " " + shell_quote(bundle / "Resources"));
	const std::string bad = bundle / "Resources/" + c.file;
	run_command("rm -rf " + shell_quote(bad));
	const std::string kind = c.kind;
	if (kind == "folder")
		run_command("mkdir -p " + shell_quote(bad));
	else
		write_file(bad, kind == "empty" ? std::string() : std::string(5000, '\x5a'));
	ProgramRun r;
	write_file(r.work / "walk.playback", "99 0.2 2 0 quit( )\n");
	const CommandResult run =
		run_command("cd " + shell_quote(r.work.path()) + " && " + env_of(r) + " timeout -s KILL " +
				    std::to_string(k_seconds) + " " + shell_quote(program) +
				    " --lang=en --log_path=" + shell_quote(r.log_path()) + " --playback=walk.playback",
			    true);
	EXPECT_EQ(run.status, 1) << run.out;
	EXPECT_EQ(lines_with(run.out, std::string("AVIOREL_ALERT mode=2 ") + c.alert).size(), 1u) << run.out;
	EXPECT_NE(read_file(r.log_path()).find(c.logged), std::string::npos) << read_file(r.log_path());
}

INSTANTIATE_TEST_SUITE_P(
	Resources, UnusableResource,
	testing::Values(BadResource{"map_folder", "map.png", "folder", "Trying to load a texture that you do not have!",
				    "The texture file cannot be read: it is a folder File: RESOURCE:map.png"},
			BadResource{"map_empty", "map.png", "empty", "Trying to load a texture that you do not have!",
				    "The texture file is too short to be an image. File: RESOURCE:map.png"},
			BadResource{"interface_folder", "interface.png", "folder",
				    "I cannot open the graphics interface file!",
				    "The interface image RESOURCE:interface.png cannot be read: it is a folder"},
			BadResource{"font_garbage", "DejaVuSans.ttf", "garbage", "Error: unable to make font from file",
				    "is no font FreeType reads"},
			BadResource{"font_folder", "DejaVuSans.ttf", "folder", "Error: unable to make font from file",
				    "cannot be read: it is a folder"}),
	[](const testing::TestParamInfo<BadResource>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Alerts in a walk

// The walk did not expect the alert: the run ends at once, status 1, with one
// line naming it, and nothing is saved.
TEST(UnexpectedAlert, EndsTheWalkAtOnceNamingIt)
{
	ProgramRun r;
	r.expect_status = 1;
	r.expect_alerts = {k_not_saved};
	make_preferences_unsavable(r);
	run_playback(r, "99 0.2 1 0 state( )\n99 0.3 2 0 quit( )\n", "", k_seconds);
	EXPECT_EQ(r.status, 1) << r.out << r.err;
	const std::vector<std::string> alerts = lines_with(r.out, "AVIOREL_ALERT ");
	ASSERT_EQ(alerts.size(), 1u) << r.out;
	EXPECT_EQ(alerts[0].rfind(std::string("AVIOREL_ALERT mode=1 ") + k_not_saved, 0), 0u) << alerts[0];
	EXPECT_NE(read_file(r.log_path()).find(std::string("| ") + k_not_saved), std::string::npos);
}

// An alert before the window can only be the native box, which no walk can
// answer (it held the run until it was killed): the run ends at once, naming
// it. Here no display can make the window.
TEST(UnexpectedAlert, TheNativeBoxBeforeTheWindowEndsTheWalk)
{
	ProgramRun r;
	r.env = "SDL_VIDEODRIVER=dummy";
	r.expect_status = 1;
	r.expect_alerts = {"I could not set up the graphics for Aviorel!"};
	run_playback(r, "99 0.2 2 0 quit( )\n", "", k_seconds);
	EXPECT_EQ(r.status, 1) << r.out << r.err;
	EXPECT_EQ(lines_with(r.out, "AVIOREL_ALERT mode=2 I could not set up the graphics for Aviorel!").size(), 1u)
		<< r.out;
}

// What ends an expected alert that nobody answers: each run ends by itself
// with the status that says why.
struct AlertEnd {
	const char* name;
	std::string after_quit; // records once the quit has played and the alert shows
	int sig;		// sent once the alert shows; 0: none
	int status;
	const char* line; // printed on standard output; "": none needed
};

void PrintTo(const AlertEnd& c, std::ostream* os)
{
	*os << c.name;
}

class ExpectedAlert : public testing::TestWithParam<AlertEnd> {};

TEST_P(ExpectedAlert, EndsWithTheRun)
{
	const AlertEnd& c = GetParam();
	ProgramRun r;
	r.expect_status = c.status;
	r.expect_alerts = {k_not_saved};
	make_preferences_unsavable(r);
	const std::string walk = "99 0 3 1 alert( 1 )\n99 0.2 2 0 quit( )\n99 0.3 10 3 wait( -1 994 60 )\n"
				 "99 0.4 1 0 state( )\n" +
				 c.after_quit;
	int status = 0;
	if (c.sig) {
		status = run_and_signal(r, walk, " win=994 ", c.sig);
	} else {
		run_playback(r, walk, "", k_seconds);
		status = r.status;
	}
	EXPECT_EQ(status, c.status) << r.out << r.err;
	const std::vector<std::string> states = r.states();
	ASSERT_FALSE(states.empty()) << r.out;
	EXPECT_NE(states[0].find(" win=994 "), std::string::npos) << states[0];
	if (*c.line) {
		EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
	}
	EXPECT_TRUE(lines_with(r.out, "AVIOREL_ALERT ").empty()) << r.out;
	// Ended in order: the log was written out and closed.
	EXPECT_NE(read_file(r.log_path()).find("Clean exit from threads."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
	Ends, ExpectedAlert,
	testing::Values(AlertEnd{"answered", "99 0.5 17 1 key( 13 )\n99 0.6 2 0 quit( )\n", 0, 0, ""},
			AlertEnd{"close_button", "99 0.5 4 0 close( )\n99 0.6 2 0 quit( )\n", 0, 0, ""},
			AlertEnd{"timeout", "99 0.5 10 3 wait( -1 0 1 )\n", 0, 1, "\nAVIOREL_TIMEOUT 10 -1 0 1\n"},
			AlertEnd{"playback_end", "", 0, 1, "\nAVIOREL_PLAYBACK_END "},
			AlertEnd{"sigterm", "99 0.5 10 3 wait( -1 0 100 )\n", SIGTERM, 128 + SIGTERM, ""},
			AlertEnd{"sigint", "99 0.5 10 3 wait( -1 0 100 )\n", SIGINT, 128 + SIGINT, ""}),
	[](const testing::TestParamInfo<AlertEnd>& i) { return std::string(i.param.name); });

// A signal ends a run that waits on a page in order, as Quit does: the
// preference file saved, the log closed, the status 128 + the signal.
TEST(Signals, EndTheRunInOrder)
{
	for (int sig : {SIGTERM, SIGINT}) {
		SCOPED_TRACE(sig);
		ProgramRun r;
		const int status =
			run_and_signal(r, "99 0.2 1 0 state( )\n99 0.3 10 3 wait( -1 0 100 )\n", "AVIOREL_STATE ", sig);
		EXPECT_EQ(status, 128 + sig) << r.out << r.err;
		EXPECT_EQ(read_file(r.prefs_path()), "I\n10 version\n_get_beta 0\n");
		EXPECT_NE(read_file(r.log_path()).find("Clean exit from threads."), std::string::npos);
	}
}

// ---------------------------------------------------------------------------
// "-path" naming the root, the home or a system folder

struct SystemPath {
	const char* name;
	std::string path; // "~" stands for the sandbox home
	// The pages the wizard shows first, with no folder, each by the titles it
	// may have: the user picks the copy (the update's welcome page, then its
	// picker; the scenery wizard's first page is the server search before its
	// picker, which, with no server here, goes on to the result at once).
	std::vector<std::vector<std::string>> titles;
	// Not empty: "~/lnk" is made a link to this folder first.
	std::string link = "";
	// The run names the machine's system trees: it runs in a sandbox in
	// which empty folders of its own stand over them (k_covered), and they
	// must be as they were afterwards.
	bool sandboxed = false;
	// Not empty (sandboxed runs): "/usr/sbin/aviorel-out" is a link there
	// to this folder, out of the system's trees.
	std::string sbin_link = "";
};

const std::vector<std::string> k_covered = {"/usr/include", "/usr/sbin"};

void PrintTo(const SystemPath& c, std::ostream* os)
{
	*os << c.name;
}

class SystemFolderPath : public testing::TestWithParam<SystemPath> {};

std::string expand_home(const std::string& path, const ProgramRun& r)
{
	return path[0] == '~' ? r.home.path() + path.substr(1) : path;
}

TEST_P(SystemFolderPath, IsRefusedWithAnAlertAndTheUserPicksTheCopy)
{
	const SystemPath& c = GetParam();
	if (c.sandboxed && !SystemSandbox::available(k_covered))
		GTEST_SKIP() << "needs root and a private mount namespace (unshare -m)";
	std::vector<std::unique_ptr<SystemSandbox>> boxes;
	const auto sandbox = [&](const ProgramRun& run) {
		auto box = std::make_unique<SystemSandbox>(k_covered);
		if (!c.sbin_link.empty())
			box->seed_link(1, "aviorel-out", expand_home(c.sbin_link, run));
		return box;
	};
	const auto prepare = [&](ProgramRun& run) {
		if (!c.link.empty()) {
			ASSERT_EQ(symlink(c.link.c_str(), (run.home / "lnk").c_str()), 0);
		}
		if (c.sandboxed) {
			boxes.push_back(sandbox(run));
			run.runner = boxes.back()->runner();
		}
	};
	// Expected: the alert shows, the walk answers it, the wizard lets the
	// user pick a copy.
	std::string walk = "99 0 3 1 alert( 1 )\n99 0 17 1 key( 13 )\n";
	for (size_t i = 0; i < c.titles.size(); ++i)
		walk += std::string(i ? "99 0 18 1 advance( 60 )\n" : "") +
			"99 0 19 1 next_page( 60 )\n99 0 1 0 state( )\n";
	ProgramRun r;
	r.expect_alerts = {k_system_folder};
	prepare(r);
	run_playback(r, walk + "99 0 2 0 quit( )\n", "", k_seconds, "-path " + shell_quote(expand_home(c.path, r)));
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::vector<std::string> states = r.states();
	ASSERT_EQ(states.size(), c.titles.size()) << r.out;
	for (size_t i = 0; i < states.size(); ++i) {
		bool one_of = false;
		for (const std::string& title : c.titles[i])
			one_of = one_of || states[i].find(" title=" + title + " focus=") != std::string::npos;
		EXPECT_TRUE(one_of) << states[i];
	}
	EXPECT_NE(read_file(r.log_path()).find(std::string("| ") + k_system_folder), std::string::npos);

	// Unexpected: the run ends at once, naming the alert.
	ProgramRun u;
	u.expect_status = 1;
	u.expect_alerts = {k_system_folder};
	prepare(u);
	run_playback(u, "99 0 2 0 quit( )\n", "", k_seconds, "-path " + shell_quote(expand_home(c.path, u)));
	EXPECT_EQ(u.status, 1) << u.out << u.err;
	EXPECT_EQ(lines_with(u.out, "AVIOREL_ALERT mode=1 This folder is the root folder").size(), 1u) << u.out;

	// Nothing was made in the system's trees, nor is any of them a copy now.
	for (const auto& box : boxes) {
		const std::unique_ptr<SystemSandbox> untouched = sandbox(r);
		ASSERT_EQ(run_command(untouched->wrap("true")).status, 0);
		ASSERT_FALSE(untouched->after().empty());
		EXPECT_EQ(box->after(), untouched->after());
	}
	for (const ProgramRun* run : {&r, &u})
		EXPECT_EQ(read_file(run->home / ".config/Aviorel/aviorel_install_10.txt"), "");
}

const std::vector<std::vector<std::string>> k_update_picker = {{"Aviorel 10 Web Updater"}, {"Pick Destination"}};

INSTANTIATE_TEST_SUITE_P(
	Paths, SystemFolderPath,
	testing::Values(
		SystemPath{"root", "/", k_update_picker}, SystemPath{"beta_root", "BTA/", k_update_picker},
		SystemPath{"scenery_root", "SCN/", {{"Search for Updates", "Finished With Add/Remove Scenery"}}},
		SystemPath{"etc", "/etc/", k_update_picker}, SystemPath{"home", "~", k_update_picker},
		SystemPath{"home_climbed_to", "~/Desktop/../", k_update_picker},
		// The roots of the system's trees, and a link into one followed
		// by a folder not made yet.
		SystemPath{"usr_include", "/usr/include/", k_update_picker, "", true},
		SystemPath{"usr_sbin_dot", "/usr/sbin/./", k_update_picker, "", true},
		SystemPath{"link_into_usr_include", "~/lnk/newcopy/", k_update_picker, "/usr/include", true},
		// Judged as written too: a system tree's folder that links out of
		// the system's trees.
		SystemPath{"usr_sbin_link_out", "/usr/sbin/aviorel-out/", k_update_picker, "", true, "~/Desktop"}),
	[](const testing::TestParamInfo<SystemPath>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// A copy on a disk mounted below /run/media/<user>/

// Removable and second disks are mounted there (udisks, on many systems): a
// copy on one is the user's, and "-path" naming it opens the update wizard
// on it, with no alert. A copy in a folder there on which no disk is
// mounted lies in /run's own memory: refused, as any system folder. Run in
// a sandbox in which a folder of its own stands over /run, with a disk of
// its own mounted at /run/media/pat/disk and a plain folder beside it.
TEST(RemovableDisk, ACopyOnAMountedDiskIsTheCopyToUpdateOneBesideItIsRefused)
{
	const std::vector<std::string> run = {"/run"};
	if (!SystemSandbox::available(run))
		GTEST_SKIP() << "needs root and a private mount namespace (unshare -m)";
	SystemSandbox box(run, {"/run/media/pat/disk"});
	const std::string on_disk = "media/pat/disk/Aviorel 10/", on_run = "media/pat/plain/Aviorel 10/";
	for (const char* f : {"Airfoils", "Instructions", "Output", "Resources"}) {
		box.seed(1, std::string("Aviorel 10/") + f + "/keep.txt", "kept\n");
		box.seed(0, on_run + f + "/keep.txt", "kept\n");
	}
	const std::string walk =
		"99 0 10 3 wait( 0 0 60 )\n99 0 12 1 ready( 60 )\n99 0 1 0 state( )\n99 0 2 0 quit( )\n";
	ProgramRun r;
	r.runner = box.runner();
	run_playback(r, walk, "", k_seconds, "-path " + shell_quote("/run/" + on_disk));
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	std::vector<std::string> states = r.states();
	ASSERT_EQ(states.size(), 1u) << r.out;
	EXPECT_NE(states[0].find(" title=Aviorel 10 Web Updater focus="), std::string::npos) << states[0];
	EXPECT_EQ(read_file(r.log_path()).find(k_system_folder), std::string::npos);
	EXPECT_NE(box.after().find("/run/" + on_disk + "Resources/keep.txt f 5\n"), std::string::npos) << box.after();

	ProgramRun refused;
	refused.runner = box.runner();
	refused.expect_alerts = {k_system_folder};
	run_playback(refused, "99 0 3 1 alert( 1 )\n99 0 17 1 key( 13 )\n" + walk, "", k_seconds,
		     "-path " + shell_quote("/run/" + on_run));
	ASSERT_EQ(refused.status, 0) << refused.out << refused.err;
	states = refused.states();
	ASSERT_EQ(states.size(), 1u) << refused.out;
	EXPECT_NE(states[0].find(" title=Aviorel 10 Web Updater focus="), std::string::npos) << states[0];
	EXPECT_NE(read_file(refused.log_path()).find(std::string("| ") + k_system_folder), std::string::npos);
	EXPECT_EQ(read_file(refused.home / ".config/Aviorel/aviorel_install_10.txt"), "");
}

// Lines of the list of installed copies that are not absolute name folders
// of whatever folder the program runs in: no copy. Started where "./" and
// "../<working folder>/" exist and even look like a copy, the welcome page
// offers none, so none can be run, updated or given scenery.
TEST(ListOfCopies, LinesThatAreNotAbsoluteAreNoCopies)
{
	ProgramRun r;
	std::string work = r.work.path();
	work.pop_back();
	for (const char* f : {"Airfoils", "Instructions", "Output", "Resources"})
		run_command("mkdir -p " + shell_quote(r.work / f));
	run_command("mkdir -p " + shell_quote(r.home / ".config/Aviorel"));
	write_file(r.home / ".config/Aviorel/aviorel_install_10.txt",
		   "./\n../" + work.substr(work.rfind('/') + 1) + "/\nResources/\n");
	run_playback(r, "99 0.2 1 0 state( )\n99 0.3 2 0 quit( )\n", "", k_seconds);
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::vector<std::string> states = r.states();
	ASSERT_EQ(states.size(), 1u) << r.out;
	EXPECT_NE(states[0].find(" title=Aviorel 10 Installer / Updater focus="), std::string::npos) << states[0];
	const std::string welcome = " choices=[] body=Welcome to the Aviorel 10 Installer.  I will guide you "
				    "through the process of installing Aviorel 10.";
	EXPECT_EQ(states[0].substr(states[0].size() - std::min(states[0].size(), welcome.size())), welcome)
		<< states[0];
}

// A folder of 5000 characters in the alert stays inside its panel: shortened
// in its middle, nothing drawn between the panel and the window's edge.
TEST(LongPathAlert, StaysInsideThePanel)
{
	ProgramRun r;
	r.expect_alerts = {k_system_folder};
	run_playback(r, "99 0 3 1 alert( 1 )\n99 0.5 0 0 shot( )\n99 0.6 17 1 key( 13 )\n99 0.7 2 0 quit( )\n", "",
		     k_seconds, "-path " + shell_quote("/etc/" + std::string(5000, 'x') + "/"));
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const Image shot = read_png(r.work / "Aerocase_1.png");
	ASSERT_EQ(shot.width, 800);
	ASSERT_EQ(shot.height, 600);
	// The alert (420 by 260) is centred: rows 170 to 429, its panel ends at
	// row 395, its button stands at x 400 below it. Between the panel and
	// the alert's bottom edge, beside the button, only the window's colour.
	const unsigned char* plain = shot.at(200, 425);
	int differ = 0;
	for (int y = 398; y < 428; ++y)
		for (int x = 200; x < 600; ++x) {
			if (x > 340 && x < 460)
				continue; // the button
			const unsigned char* p = shot.at(x, y);
			differ += p[0] != plain[0] || p[1] != plain[1] || p[2] != plain[2];
		}
	EXPECT_EQ(differ, 0);
	// And nothing of it below the alert.
	const unsigned char* back = shot.at(400, 590);
	int below = 0;
	for (int y = 440; y < 600; ++y)
		for (int x = 200; x < 600; x += 3) {
			const unsigned char* p = shot.at(x, y);
			below += std::abs(int(p[0]) - int(back[0])) > 40;
		}
	EXPECT_EQ(below, 0);
}

// ---------------------------------------------------------------------------
// Playback files

struct Unreadable {
	const char* name;
	const char* reason;
};

void PrintTo(const Unreadable& c, std::ostream* os)
{
	*os << c.name;
}

class UnreadablePlayback : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadablePlayback, EndsTheRunSayingWhy)
{
	ProgramRun r;
	const std::string name = GetParam().name, file = r.work / "bad.playback";
	if (name == "folder") {
		run_command("mkdir -p " + shell_quote(file));
	} else if (name == "fifo") {
		ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
	}
	const CommandResult c = run_command(
		"cd " + shell_quote(r.work.path()) + " && " + env_of(r) + " timeout -s KILL " +
			std::to_string(k_seconds) + " " + shell_quote(program_path()) +
			" --lang=en --log_path=" + shell_quote(r.log_path()) + " --playback=" + shell_quote(file),
		true);
	EXPECT_EQ(c.status, 1);
	EXPECT_NE(c.out.find("Cannot read the playback file " + file + ": " + GetParam().reason + "\n"),
		  std::string::npos)
		<< c.out;
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadablePlayback,
			 testing::Values(Unreadable{"missing", "there is no such file"},
					 Unreadable{"folder", "it is a folder"},
					 Unreadable{"fifo", "it is not a plain file"}),
			 [](const testing::TestParamInfo<Unreadable>& i) { return std::string(i.param.name); });

// A relative path is the file it names in the working folder, whatever
// characters it holds.
TEST(RelativePlayback, IsReadAsTheFileItNames)
{
	for (const char* name : {"a:b.playback", "a\\b.playback", "walks/one:two.playback"}) {
		SCOPED_TRACE(name);
		ProgramRun r;
		run_command("mkdir -p " + shell_quote(r.work / "walks"));
		write_file(r.work / name, "99 0.1 1 0 state( )\n99 0.2 2 0 quit( )\n");
		const CommandResult c =
			run_command("cd " + shell_quote(r.work.path()) + " && " + env_of(r) + " timeout -s KILL " +
					    std::to_string(k_seconds) + " " + shell_quote(program_path()) +
					    " --lang=en --log_path=" + shell_quote(r.log_path()) +
					    " --playback=" + shell_quote(name),
				    true);
		EXPECT_EQ(c.status, 0) << c.out;
		EXPECT_EQ(lines_with(c.out, "AVIOREL_STATE ").size(), 1u) << c.out;
	}
}

// Files that would never end: refused, or ended with a line saying so.
struct Endless {
	const char* name;
	std::string text;
	const char* said; // on standard output ("out") or error
};

void PrintTo(const Endless& c, std::ostream* os)
{
	*os << c.name;
}

class EndlessPlayback : public testing::TestWithParam<Endless> {};

TEST_P(EndlessPlayback, EndsTheRunWithALine)
{
	ProgramRun r;
	r.expect_status = 1;
	run_playback(r, GetParam().text, "", k_seconds);
	EXPECT_EQ(r.status, 1) << r.out << r.err;
	EXPECT_NE((r.out + r.err).find(GetParam().said), std::string::npos) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, EndlessPlayback,
			 testing::Values(Endless{"time_of_400_digits", "99 " + std::string(400, '9') + " 2 0 quit( )\n",
						 "walk.playback: line 1: a number too large\n"},
					 Endless{"hold_of_400_digits",
						 "99 0 12 1 ready( " + std::string(400, '9') + " )\n99 0 2 0 quit( )\n",
						 "walk.playback: line 1: a number too large\n"},
					 Endless{"empty", "", "\nAVIOREL_PLAYBACK_END "},
					 Endless{"comments_only", "# nothing but this\n\n", "\nAVIOREL_PLAYBACK_END "},
					 Endless{"no_quit", "99 0.1 1 0 state( )\n", "\nAVIOREL_PLAYBACK_END "}),
			 [](const testing::TestParamInfo<Endless>& i) { return std::string(i.param.name); });

// Values far beyond any window, at an int's edge, and sums beyond it: played,
// clamped to what their use can take, with no sanitizer report. The last
// record, a choice that cannot be, times out and ends the run.
TEST(PlaybackValues, BeyondAnyWindowArePlayedWithoutOverflow)
{
	ProgramRun r;
	r.expect_status = 1;
	run_playback(r,
		     "3 0.1 2 2 move( 400 -2147483648 )\n"
		     "3 0.2 2 2 move( 9223372036854775808 9223372036854775808 )\n"
		     "3 0.3 3 4 wheel( 400 300 0 2147483520 )\n"
		     "3 0.3 3 4 wheel( 400 300 0 2147483520 )\n"
		     "3 0.4 4 3 key( 9223372036854775808 -9223372036854775808 2147483648 )\n"
		     "99 0.5 15 2 click( 9223372036854775808 -9223372036854775808 )\n"
		     "99 0.6 20 4 drag( 0 0 9223372036854775808 9223372036854775808 )\n"
		     "99 0.7 16 2 text( 9223372036854775808 -5 )\n"
		     "99 0.8 14 2 choose( 9223372036854775808 1 )\n",
		     "", k_seconds);
	EXPECT_EQ(r.status, 1) << r.out << r.err;
	EXPECT_NE(r.out.find("\nAVIOREL_TIMEOUT 14 "), std::string::npos) << r.out;
	EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
	EXPECT_NE(read_file(r.log_path()).find("Clean exit from threads."), std::string::npos);
}

// An unknown record type is said on a line of its own: the state line after
// it starts its line.
TEST(PlaybackValues, UnknownTypesAreSaidOnALineOfTheirOwn)
{
	ProgramRun r;
	run_playback(r, "3 0.1 9 0 odd( )\n99 0.1 7 0 odd( )\n99 0.2 1 0 state( )\n99 0.3 2 0 quit( )\n", "",
		     k_seconds);
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	EXPECT_NE(r.out.find("\nUnknown interaction type: 9\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("\nUnknown interaction type: 7\nAVIOREL_STATE "), std::string::npos) << r.out;
}

} // namespace
