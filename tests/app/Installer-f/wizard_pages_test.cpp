// The shared wizard pages without a window: what they decide and write, with
// a small test wizard standing in where a page belongs to another wizard.
// What they draw is tested in a real window (wizard_pages_xvfb_test.cpp).

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_prompts.h"
#include "app/Installer-f/wizard_dvd.h"
#include "app/Installer-f/wizard_update.h"
#include "core/files/UTL_file.h"
#include "core/sockets/UTL_http.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_app.h"
#include "platform/WIN_folders.h"
#include "support/fault_server.h"
#include "support/log_capture.h"
#include "support/nginx_server.h"

using namespace test_support;

namespace {

// Exercises the shared installer wizard pages with no window: each test builds a test_wizard that
// holds one page followed by an end_page, opens the page, and calls go() with a fresh
// wizard_screen until the page returns something other than itself. It then checks which page came
// next, the wizard's error and error_text, and what ended up on disk. Pure helpers are checked
// against tables of rows under SCOPED_TRACE: progress percentages, the release folder choice, the
// install-progress view, location texts and alert texts. Tests that download start a local
// NginxServer or FaultServer and parse a command line pointing at it. The WizardPages fixture's
// TearDown puts the global seams, lists and settings the tests touch back to their defaults.
int thread_count()
{
	// Linux's per-process status file has a "Threads:" line with this process's thread count; the
	// checksum test compares it before and after a page runs its worker.
	std::ifstream f("/proc/self/status");
	std::string line;
	while (std::getline(f, line))
		if (line.rfind("Threads:", 0) == 0)
			return std::stoi(line.substr(8));
	// -1 when the file cannot be read or has no such line.
	return -1;
}

// The wizard's last page: stays where it is.
class end_page : public wizard_func {
public:
	// Tests compare the page that go() returns against w.pages.back(), which is this page.
	explicit end_page(wizard_collection* owner) : wizard_func(owner, "End") {}
	// Returning itself keeps a walk here, so a loop waiting for "next != page" stops once the page
	// under test hands over.
	wizard_func* go(wizard_screen&) override { return this; }
};

// A wizard of `page` followed by an end page.
struct test_wizard : wizard_collection {
	test_wizard() : wizard_collection(nullptr) {}
	template <class Page>
	Page* with(Page* page)
	{
		// Appends the page and then a fresh end page, so after one call pages[0] is the page and
		// pages[1] is also pages.back(); tests use that pair to tell "moved on" from "stayed".
		pages.push_back(page);
		pages.push_back(new end_page(this));
		return page;
	}
};

class WizardPages : public EngineTest {
protected:
	void SetUp() override
	{
		EngineTest::SetUp();
		// Pages look their texts up through the installed dictionaries; the strings expected below
		// are the English ones.
		UTL_translate_install(UTL_translation_dicts(), 1, false);
		// Points the user's config folder at a per-test temporary folder, so registering a copy
		// writes its install list there; the find-copy test reads it back.
		setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
	}
	void TearDown() override
	{
		// An empty seam puts the real file-system calls back after tests that installed fake_fs.
		any_pick_install::set_location_fs({});
		all_aerocases.clear();
		// The proxy host is global and would otherwise change the usage-data file written by a
		// later test.
		UTL_set_proxy_host("");
		cmdline.clear();
		unsetenv("XDG_CONFIG_HOME");
		EngineTest::TearDown();
	}
	TempDir config;
};

// ---------------------------------------------------------------------------
// Install information

TEST_F(WizardPages, InformationProgressRunsFromListToDirectory)
{
	struct row {
		bool started;
		float p;
		float list;
		float dir;
	} rows[] = {
		{false, 50, 0, 62.5f}, {true, -1, 0, 25},    {true, 0, 0, 25},
		{true, 40, 10, 55},    {true, 100, 25, 100}, {true, 101, 25, 100},
	};
	// The rows show list progress as a quarter of p, clamped to 0..25 and 0 before the list has
	// started (40 gives 10), and directory progress as 25 plus three quarters of p, clamped to
	// 25..100 (40 gives 25 + 30 = 55, -1 gives 25, 101 gives 100).
	for (const row& r : rows) {
		SCOPED_TRACE(r.p);
		EXPECT_FLOAT_EQ(UTIL_list_percent(r.started, r.p), r.list);
		EXPECT_FLOAT_EQ(UTIL_directory_percent(r.p), r.dir);
	}
}

TEST_F(WizardPages, ReleaseFolderBetaWinsOverDemo)
{
	UTL_server_info_list list;
	list.final_folder = "final";
	list.demo_folder = "demo";
	list.beta_folder = "beta";
	// The first flag picks beta and the second picks demo; with both set, the beta folder is
	// chosen.
	EXPECT_EQ(UTIL_release_folder(list, false, false), "final");
	EXPECT_EQ(UTIL_release_folder(list, false, true), "demo");
	EXPECT_EQ(UTIL_release_folder(list, true, false), "beta");
	EXPECT_EQ(UTIL_release_folder(list, true, true), "beta");
}

// A list that arrives whole but is refused by its reader ends the page with
// the family-8 code of the reader's result, and the text the result page
// shows says what was wrong with it.
TEST_F(WizardPages, RefusedListsSayWhatWasWrong)
{
	// curl and the HTTP layer must be set up before the page starts its first download.
	curl_global_init(CURL_GLOBAL_ALL);
	UTL_http_init();
	TempDir www, tmp;
	ASSERT_TRUE(err_is_ok(make_folder(www / "_lookup_10_/")));
	ASSERT_TRUE(err_is_ok(make_folder(www / "rel/")));
	// A lookup list whose version the page accepts, naming "rel" as the final folder, so the page
	// goes on to fetch rel/directory.txt.zip.
	write_file(www / "_lookup_10_/server_list_10.txt", "I\n1000 version\nSERVERS\nFINAL rel\nENDOFLIST\n");
	NginxServer server(www.path());
	const std::string host = "127.0.0.1:" + std::to_string(server.port());
	// Both the lookup host and the server point at the local nginx, so no request leaves the
	// machine.
	const std::string args[] = {"installer", "--lookup_host=" + host, "--server=" + host + "/"};
	std::vector<const char*> argv;
	for (const std::string& a : args)
		argv.push_back(a.c_str());
	cmdline.parse(int(argv.size()), argv.data());
	temp_path = tmp.path();

	// One valid FILE entry under INSTALLER, so each row's refusal comes from the line that row
	// appends.
	const std::string head = "I\n1004 version\nINSTALLER\nFILE 0 0 0 0 0 0 1 1 x fine/file\n";
	// The third row's size is "1" followed by thirty zeros, a size no file can have.
	const struct {
		const char* what;
		const char* entry; // the archive's one file
		std::string text;
		int result;
		const char* says;
	} rows[] = {
		{"path outside", "directory.txt", head + "FILE 0 0 0 0 0 0 1 1 x ../../.bashrc\n", k_read_path_outside,
		 "The server's file list holds a path that leads outside the copy of Aviorel"},
		{"no file name", "directory.txt", head + "FILE 0 0 0 0 0 0 1 1 x a//b\n", k_read_bad_path,
		 "The server's file list holds a path that is not a valid file name"},
		{"size beyond any file", "directory.txt",
		 head + "FILE 0 0 0 0 0 0 1" + std::string(30, '0') + " 1 x a\n", k_read_bad_entry,
		 "The server's file list is malformed"},
		{"negative size", "directory.txt", head + "FILE 0 0 0 0 0 0 1 -1000000 x a\n", k_read_bad_entry,
		 "The server's file list is malformed"},
		{"no directory in the archive", "other.txt", head, k_read_cannot_open,
		 "We could not open the list we downloaded from the server"},
	};
	// Each row rewrites the archive on the server and builds a new wizard, so nothing carries over
	// from the previous row.
	for (const auto& r : rows) {
		SCOPED_TRACE(r.what);
		ASSERT_TRUE(write_zip(www / "rel/directory.txt.zip", {{r.entry, r.text}}));
		test_wizard w;
		auto* page = w.with(new any_get_install_info_net(&w, false, false, true, {}));
		wizard_func* next = page;
		// go() is called with a fresh screen until the page hands over, or until wait_until gives
		// up.
		EXPECT_TRUE(wait_until([&] {
			wizard_screen screen;
			next = page->go(screen);
			return next != page;
		}));
		// A refused list ends on the result page (the end page here), not on a following step.
		EXPECT_EQ(next, w.pages.back());
		// The error combines the reader family with the row's reader result, e.g. k_read_bad_entry
		// for the negative size.
		EXPECT_EQ(w.error, err_make(err_family_reader, r.result));
		EXPECT_EQ(w.error_text, r.says);
		// A refused list leaves sim_info with no files.
		EXPECT_TRUE(sim_info.files.empty());
	}
}

TEST_F(WizardPages, InformationPagePassesOverItselfForADvd)
{
	test_wizard w;
	any_get_install_info_net* page = w.with(new any_get_install_info_net(&w, false, false, true, {}));
	sim_info.src = ins_src_dvd;
	// From a DVD the page passes over itself: open() returns the next page, pages[1]; from the
	// servers it stays and does its work.
	EXPECT_EQ(page->open(), w.pages[1]);
	sim_info.src = ins_src_servers;
	EXPECT_EQ(page->open(), page);
	EXPECT_EQ(page->skip_back(), 1);
}

// ---------------------------------------------------------------------------
// Install body

TEST_F(WizardPages, InstallBodyTable)
{
	// One file whose progress_start is 0.25; the DVD rows take the bar from it (0.25 at index 0),
	// 0 before the first file and 1 past the end of the list.
	add_file("Resources/a.txt").progress_start = 0.25f;
	using rates_t = std::vector<std::pair<std::string, float>>;
	struct row {
		const char* what;
		int done_index;
		rates_t rates;
		float done_kb, total_kb;
		float bar;
		const char* caption;
		const char* body;
	} rows[] = {
		{"a DVD install", 0, {}, 0, 0, 0.25f, "Installing: Resources/a.txt", "Installing files from DVD."},
		{"before the first file", -1, {}, 0, 0, 0, "Finishing up...", "Installing files from DVD."},
		{"past the list", 5, {}, 0, 0, 1, "Finishing up...", "Installing files from DVD."},
		{"every server failing", 0, rates_t{{"One", -1}, {"Two", -1}}, 0, 100, 0, "Installing: Resources/a.txt",
		 "Unable to download. Please check your internet connection.\nThe installer will try to download again "
		 "shortly.\nPress the Back button to cancel installation.\n\n\nUnable to download from server One.\n\n"
		 "Unable to download from server Two."},
		{"one server at 1 kilobyte/second", 0, rates_t{{"One", 1}}, 10, 40, 0.25f,
		 "Installing: Resources/a.txt",
		 "About 30 seconds left in the install, downloading at 1 kilobyte/second from 1 download server.\n\n"
		 "Downloading at 1 kilobyte/second from One."},
		{"one failing, one starting, one fast", 0, rates_t{{"One", -1}, {"Two", 0}, {"Three", 150.7f}}, 0,
		 45210, 0, "Installing: Resources/a.txt",
		 "About 5 minutes left in the install, downloading at 150 kilobytes/second from 3 download servers.\n\n"
		 "Unable to download from server One.\n\nContacting Two.\n\nDownloading at 150 kilobytes/second from "
		 "Three."},
		{"no data yet: time left 0", 0, rates_t{{"One", 0}}, 0, 100, 0, "Installing: Resources/a.txt",
		 "About 0 seconds left in the install, downloading at 0 kilobytes/second from 1 download server.\n\n"
		 "Contacting One."},
		{"no data yet from two", 0, rates_t{{"One", 0}, {"Two", 0}}, 0, 100, 0, "Installing: Resources/a.txt",
		 "About 0 seconds left in the install, downloading at 0 kilobytes/second from 2 download servers.\n\n"
		 "Contacting One.\n\nContacting Two."},
		{"one failing, one not yet started", 0, rates_t{{"One", -1}, {"Two", 0}}, 0, 100, 0,
		 "Installing: Resources/a.txt",
		 "About 0 seconds left in the install, downloading at 0 kilobytes/second from 2 download servers.\n\n"
		 "Unable to download from server One.\n\nContacting Two."},
		{"a fast server, less than a second left: 0", 0, rates_t{{"One", 20800}}, 0, 3000, 0,
		 "Installing: Resources/a.txt",
		 "About 0 seconds left in the install, downloading at 20800 kilobytes/second from 1 download server.\n\n"
		 "Downloading at 20800 kilobytes/second from One."},
		{"more than the total downloaded: time left 0", 0, rates_t{{"One", 50}}, 120, 100, 1.2f,
		 "Installing: Resources/a.txt",
		 "About 0 seconds left in the install, downloading at 50 kilobytes/second from 1 download server.\n\n"
		 "Downloading at 50 kilobytes/second from One."},
		{"all downloaded: time left 0", 0, rates_t{{"One", 50}}, 100, 100, 1, "Installing: Resources/a.txt",
		 "About 0 seconds left in the install, downloading at 50 kilobytes/second from 1 download server.\n\n"
		 "Downloading at 50 kilobytes/second from One."},
	};
	// Worked rows: 40 - 10 = 30 kB left at 1 kB/s gives "About 30 seconds"; 45210 kB at 150.7 kB/s
	// gives 300 s, "About 5 minutes", with the rate printed as 150; 3000 kB at 20800 kB/s is under
	// a second and prints 0. With servers, the bar is done_kb / total_kb and is not clamped (120 /
	// 100 gives 1.2).
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		const install_progress_view v = UTIL_install_progress(r.done_index, r.rates, r.done_kb, r.total_kb);
		EXPECT_FLOAT_EQ(v.bar, r.bar);
		EXPECT_EQ(v.caption, r.caption);
		EXPECT_EQ(v.body, r.body);
	}
}

// ---------------------------------------------------------------------------
// Install location

struct fake_fs {
	// Counts every call, so a test can prove that a check touched no disk; make_result is the
	// result make_folder gives for the current row.
	static inline int calls = 0;
	static inline err_code_t make_result = k_no_err;
	// Always reports that the folder is absent, so the check goes on to make it.
	static bool dir_exists(const std::string&)
	{
		++calls;
		return false;
	}
	static err_code_t make_folder(const std::string&)
	{
		++calls;
		return make_result;
	}
	static err_code_t delete_file(const std::string&)
	{
		++calls;
		return k_no_err;
	}
};

TEST_F(WizardPages, AnalyzeInstallLocation)
{
	// A bad name is refused before any disk access.
	fake_fs::calls = 0;
	// From here on the location check uses the fake calls.
	any_pick_install::set_location_fs({fake_fs::dir_exists, fake_fs::make_folder, fake_fs::delete_file});
	// Slash, backslash and colon are refused as bad names, and the call count staying 0 shows that
	// this happens before any disk access.
	for (const char* name : {"a/b", "a\\b", "a:b"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(any_pick_install::analyze_install_location(name, dest / name + "/"), k_location_bad_name);
	}
	EXPECT_EQ(fake_fs::calls, 0);

	// Permission and read-only volume through the seam: the tests may run as
	// root, where no folder refuses.
	struct row {
		err_code_t made;
		int result;
	} rows[] = {{err_from_errno(EACCES), k_location_no_access},
		    {err_from_errno(EROFS), k_location_read_only},
		    {err_from_errno(EIO), k_location_other}};
	// Rows map make_folder's errno: EACCES to no access, EROFS to read-only, EIO to other; only
	// the "other" result logs the line naming the path.
	for (const row& r : rows) {
		LogCapture log;
		fake_fs::make_result = r.made;
		EXPECT_EQ(any_pick_install::analyze_install_location("X", dest / "X/"), r.result);
		const bool logged =
			log.text().find("Attempting to validate the install path " + dest / "X/") != std::string::npos;
		EXPECT_EQ(logged, r.result == k_location_other);
	}

	// The real disk: an existing folder, and one that can be made and is
	// gone again afterwards.
	any_pick_install::set_location_fs({});
	ASSERT_TRUE(err_is_ok(make_folder(dest / "There/")));
	EXPECT_EQ(any_pick_install::analyze_install_location("There", dest / "There/"), k_location_exists);
	// A location that can be made is reported ok, and the stat below shows that the folder made
	// for the check has been removed again.
	EXPECT_EQ(any_pick_install::analyze_install_location("New", dest / "New/"), k_location_ok);
	struct stat st;
	EXPECT_NE(stat((dest / "New").c_str(), &st), 0);
}

TEST_F(WizardPages, LocationParentAndBody)
{
	// The root is kept as "/", and any other folder gets a trailing slash.
	EXPECT_EQ(any_pick_install::parent_from_chooser("/"), "/");
	EXPECT_EQ(any_pick_install::parent_from_chooser("/home/pat"), "/home/pat/");

	test_wizard w;
	any_pick_install_msgs msgs;
	msgs.install_name = "Aviorel 10";
	msgs.name_prompt = "Please type a name.";
	any_pick_install* page = w.with(new any_pick_install(&w, 0, 0, msgs));
	EXPECT_EQ(page->install_name, "Aviorel 10");
	// Before any check the page holds k_location_other.
	EXPECT_EQ(page->location_result, k_location_other);
	ASSERT_FALSE(page->default_folder.empty());
	EXPECT_EQ(page->default_folder.back(), '/');

	// The desktop sentence is there with the default folder and not once the parent is "/".
	EXPECT_EQ(page->location_body(k_location_ok),
		  "I will create the folder 'Aviorel 10' inside the folder '" + page->default_folder +
			  "'.\n\n(The folder Aviorel 10 will appear on your desktop.)");
	page->parent_folder = "/";
	EXPECT_EQ(page->location_body(k_location_ok), "I will create the folder 'Aviorel 10' inside the folder '/'.");
	EXPECT_EQ(page->location_body(k_location_exists),
		  "The folder 'Aviorel 10' already exists inside the folder '/'.\n\nPlease change the install name or "
		  "destination.");
	EXPECT_EQ(page->location_body(k_location_read_only),
		  "The location '/' is on a read-only DVD-ROM or drive.\n\nPlease pick a new installation location.");
	page->install_name.clear();
	// With no name typed, the body is the name prompt from the messages.
	EXPECT_EQ(page->location_body(k_location_ok), "Please type a name.");
}

// A folder holding the four folders of a copy.
void make_copy(const std::string& root)
{
	// An ASSERT inside a void helper returns from the helper only, so the calling test goes on
	// after a failure.
	for (const char* f : {"Airfoils/", "Instructions/", "Output/", "Resources/"})
		ASSERT_TRUE(err_is_ok(make_folder(root + f)));
}

TEST_F(WizardPages, PathIsToASim)
{
	struct row {
		const char* what;
		std::vector<std::string> folders;
		std::vector<std::string> files;
		int result;
	} rows[] = {
		{"the four folders", {"Airfoils", "Instructions", "Output", "Resources"}, {}, 1},
		{"names holding the words", {"MyAirfoils", "Instructions2", "xOutputx", "MyResourcesX"}, {}, 1},
		{"Resources a file", {"Airfoils", "Instructions", "Output"}, {"Resources"}, 0},
		{"one missing", {"Airfoils", "Instructions", "Output"}, {}, 0},
		{"case differs", {"airfoils", "Instructions", "Output", "Resources"}, {}, 0},
		{"empty", {}, {}, 0},
	};
	// The rows show that each of the four folders must exist as a folder whose name contains the
	// word, with case kept; a file called Resources does not count.
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		TempDir d;
		for (const std::string& f : r.folders)
			ASSERT_TRUE(err_is_ok(make_folder(d / f + "/")));
		for (const std::string& f : r.files)
			write_file(d / f, "x");
		dest_dir_path = d.path();
		EXPECT_EQ(path_is_to_a_sim(), r.result);
	}
	// An empty destination is never a copy.
	dest_dir_path.clear();
	EXPECT_EQ(path_is_to_a_sim(), 0);
}

// Collects alert texts once catch_alert is set as the alert hook.
std::vector<std::string> s_alerts;
void catch_alert(const std::string& text)
{
	s_alerts.push_back(text);
}

TEST_F(WizardPages, FindItOnASubFolderRegistersTheCopyElsewhereAlertsAndRestores)
{
	make_copy(dest.path());
	ASSERT_TRUE(err_is_ok(make_folder(dest / "Resources/plugins/")));
	// A sentinel value shows whether the search replaced the destination or put it back.
	dest_dir_path = "/earlier/";

	// Started from Resources/plugins, the search finds the copy above it, makes it the
	// destination, adds it to all_aerocases and writes it to the install list under the config
	// folder.
	ASSERT_EQ(UTIL_find_copy(dest / "Resources/plugins"), 1);
	EXPECT_EQ(dest_dir_path, dest.path());
	ASSERT_EQ(all_aerocases.size(), 1u);
	EXPECT_EQ(all_aerocases[0], dest.path());
	EXPECT_NE(read_file(config / "Aviorel/aviorel_install_10.txt").find(dest.path()), std::string::npos);

	TempDir other;
	s_alerts.clear();
	set_alert_hook(catch_alert);
	dest_dir_path = "/earlier/";
	// A folder that is not a copy restores the earlier destination, raises one alert and leaves
	// the copy list unchanged.
	EXPECT_EQ(UTIL_find_copy(other / "sub"), 0);
	EXPECT_EQ(dest_dir_path, "/earlier/");
	ASSERT_EQ(s_alerts.size(), 1u);
	EXPECT_EQ(s_alerts[0],
		  "You selected the folder path:\n" + other / "sub" +
			  "\nBut it does not appear to be an installed copy of Aviorel 10.\nPlease be sure "
			  "to select the folder that contains the Aviorel application.");
	EXPECT_EQ(all_aerocases.size(), 1u);
}

// ---------------------------------------------------------------------------
// Checksum

TEST_F(WizardPages, ChecksumFifoGivesItsPathAsTheErrorText)
{
	// Reading a FIFO blocks or fails, so the checksum pass cannot finish on it; the test expects
	// its path as the error text.
	ASSERT_EQ(mkfifo((dest / "fifo").c_str(), 0644), 0);
	write_file(dest / "plain", "x");
	add_file("plain");
	add_file("fifo");
	test_wizard w;
	// The fourth flag is 0 here and 1 in the exists-only test, which is the only difference in how
	// those two tests build the page.
	any_checksum* page = w.with(new any_checksum(&w, {1, 1, 1, 0}, {"Checking", "Scanning %1:folder path%."}));
	ASSERT_EQ(page->open(), page);
	wizard_func* to = page;
	wait_until([&] {
		wizard_screen s;
		to = page->go(s);
		// Every frame of the scan shows the folder, put in for %1 in the body, and offers no Next.
		EXPECT_EQ(s.body, "Scanning " + dest.path() + ".");
		EXPECT_EQ(s.next, nullptr);
		return to != page;
	});
	EXPECT_EQ(to, w.pages.back());
	EXPECT_FALSE(err_is_ok(w.error));
	EXPECT_EQ(w.error_text, dest / "fifo");
	// After a failure the page is no longer running.
	EXPECT_EQ(page->running, 0);
}

TEST_F(WizardPages, ChecksumBackMidPassLeavesNoWorkerThread)
{
	// 400 files of 0 to 39,900 bytes, so the scan is still going after the first frame.
	for (int i = 0; i < 400; ++i) {
		write_file(dest / std::to_string(i), std::string(size_t(i) * 100, 'q'));
		add_file(std::to_string(i));
	}
	// One thread is started and joined before the baseline count is taken.
	std::thread([] {}).join();
	const int threads = thread_count();
	test_wizard w;
	any_checksum* page = w.with(new any_checksum(&w, {1, 1, 1, 0}, {"Checking", "%1"}));
	page->open();
	wizard_screen s;
	// The first go() starts the worker and stays on the page.
	ASSERT_EQ(page->go(s), page);
	EXPECT_EQ(page->running, 1);
	EXPECT_EQ(s.progress_text.rfind("Scanning ", 0), 0u);
	EXPECT_NE(s.progress_text.find(" of 400 files."), std::string::npos);
	EXPECT_GT(thread_count(), threads);
	// Closing mid-pass stops the worker: running goes back to 0 and the thread count back to the
	// baseline.
	page->close();
	EXPECT_EQ(page->running, 0);
	EXPECT_EQ(thread_count(), threads);
}

TEST_F(WizardPages, ChecksumExistsOnlyReadsNothing)
{
	// A FIFO blocks or fails any read: existence alone passes it.
	ASSERT_EQ(mkfifo((dest / "fifo").c_str(), 0644), 0);
	add_file("fifo", "abc");
	add_file("absent", "def");
	test_wizard w;
	any_checksum* page = w.with(new any_checksum(&w, {1, 1, 1, 1}, {"Checking", "%1"}));
	page->open();
	wizard_func* to = page;
	wait_until([&] {
		wizard_screen s;
		to = page->go(s);
		return to != page;
	});
	// Both files are judged by existence alone, so the pass moves on to pages[1] with no error.
	EXPECT_EQ(to, w.pages[1]);
	EXPECT_TRUE(err_is_ok(w.error));
	// The FIFO exists and takes "abc" as the signature it has; the absent file takes "NONE".
	EXPECT_EQ(current(0).sig_have, "abc");
	EXPECT_EQ(current(1).sig_have, "NONE");
}

TEST_F(WizardPages, NoPageWorksOnAnEmptyFolder)
{
	// With no destination, the checksum page goes straight to the end with an error, and the
	// install page does the same as it opens.
	dest_dir_path.clear();
	test_wizard w;
	any_checksum* page = w.with(new any_checksum(&w, {1, 1, 1, 0}, {"Checking", "%1"}));
	page->open();
	wizard_screen s;
	EXPECT_EQ(page->go(s), w.pages.back());
	EXPECT_FALSE(err_is_ok(w.error));

	test_wizard w2;
	any_run_install* run = w2.with(new any_run_install(&w2, 0, {}));
	EXPECT_EQ(run->open(), w2.pages.back());
	EXPECT_FALSE(err_is_ok(w2.error));
}

// The install page takes the destination's lock as it opens (an open
// descriptor of the folder); left before its first frame (Back, or the
// window closed, at once), it keeps nothing open there: a disk holding the
// folder can be unmounted.
TEST_F(WizardPages, AnInstallPageClosedBeforeItsFirstFrameKeepsNothingOpen)
{
	lay_out_copy_folders(dest.path());
	add_file("Resources/new.txt", "aaaa", "NONE");
	test_wizard w;
	any_run_install* page = w.with(new any_run_install(&w, 0, {}));
	ASSERT_EQ(page->open(), page);
	// The open descriptor under the destination is the lock the page took as it opened.
	EXPECT_FALSE(open_descriptors_below(dest.path()).empty()) << "the lock holds the folder";
	page->close();
	// Closing before the first frame must release the lock as well.
	EXPECT_EQ(open_descriptors_below(dest.path()), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Stopping an update

// Every file and folder below `root`, relative, with a file's content.
std::map<std::string, std::string> tree_below(const std::string& root)
{
	std::map<std::string, std::string> out;
	for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
		const std::string rel = std::filesystem::relative(e.path(), root).string();
		// Folders map to "(folder)" and files to their content, so two snapshots can be compared
		// entry by entry.
		out[rel] = e.is_directory() ? "(folder)" : read_file(e.path().string());
	}
	return out;
}

// An update stopped midway, by leaving the page or by Stop after a file that
// failed for good, keeps the files it has written, the new ones too, and
// loses nothing the copy held: only a stopped fresh install takes away what
// it made. The server answers the first two requests (the two new files),
// then holds the rest until the test has seen both files on disk.
TEST_F(WizardPages, AStoppedUpdateKeepsTheFilesItWroteAndLosesNothingOfTheCopy)
{
	curl_global_init(CURL_GLOBAL_ALL);
	UTL_http_init();
	// Alerts are silenced; the prompt hook answers every abort prompt with Stop and counts how
	// often it was asked.
	set_alert_hook([](const std::string&) {});
	int asked = 0;
	ins_set_prompt_answers(nullptr, [&asked](const std::string&) {
		++asked;
		return int(k_abort_first); // Stop
	});
	// Makes the files come from the servers (current_disk -1) for the test and restores the
	// earlier disk when the test ends, even after a failed ASSERT.
	struct from_the_servers {
		int saved = current_disk;
		from_the_servers() { current_disk = -1; }
		~from_the_servers() { current_disk = saved; }
	} servers_disk;
	// Two passes: the page closed while downloads wait, and Stop answered after a file that cannot
	// be fetched.
	for (const bool by_failure : {false, true}) {
		SCOPED_TRACE(by_failure ? "Stop after a file that failed" : "the page left");
		TempDir copy, www;
		dest_dir_path = copy.path();
		sim_info = sim_info_struct();
		sim_info.src = ins_src_servers;
		sim_info.release_folder = "rel";
		lay_out_copy_folders(copy.path());
		write_file(copy / "Resources/same.txt", "same");
		write_file(copy / "Resources/changed.txt", "old");
		run_command("mkdir -p " + shell_quote(www / "rel/Resources/new"));
		// Requested in this order: two new files in a folder the copy lacks,
		// one the server does not have, then the changed file.
		const std::vector<std::string> added = {"Resources/new/n0.txt", "Resources/new/n1.txt",
							"Resources/new/missing.txt"};
		// n0 and n1 are on the server; missing.txt never is, so requesting it fails with 404.
		for (const std::string& path : added) {
			file_version_struct& v = add_file_holding(path, "new " + path);
			v.sig_have = "NONE";
			if (path != added.back())
				write_file(www / ("rel/" + path), "new " + path);
		}
		const std::string old_sig = UTL_md5_hex("old", 3);
		// The changed file's wanted signature is that of "new"; it holds "old", whose signature is
		// also listed as a known earlier version.
		add_file("Resources/changed.txt", UTL_md5_hex("new", 3), old_sig, {old_sig.c_str()});
		write_file(www / "rel/Resources/changed.txt", "new");
		file_version_struct& same = add_file_holding("Resources/same.txt", "same");
		same.sig_have = same.sig_want;
		for (file_history_struct& h : sim_info.files)
			h.versions.back().disk = -1; // from the servers
		FaultServer server(www.path());
		// Per the comment above the test, the server answers the first two requests, n0 and n1,
		// and holds the rest.
		server.set_control("first/2");
		server_list.servers = {{"127.0.0.1:" + std::to_string(server.port()), "/ok/", "local"}};
		asked = 0;

		test_wizard w;
		any_run_install* page = w.with(new any_run_install(&w, 0, {}));
		ASSERT_EQ(page->open(), page);
		// Indexes follow the order of add_file calls: 0 to 2 are the new files, 3 is changed.txt,
		// which must be downloaded, and 4 is same.txt, which must not.
		ASSERT_EQ(current(3).download, 1);
		ASSERT_EQ(current(4).download, 0);
		wizard_func* to = page;
		ASSERT_TRUE(wait_until(
			[&] {
				wizard_screen s;
				to = page->go(s);
				return to != page || (file_exists(copy / added[0]) && file_exists(copy / added[1]));
			},
			120));
		// The page must still be running when both new files are on disk; otherwise the error text
		// says why it stopped.
		ASSERT_EQ(to, page) << w.error_text;
		const std::map<std::string, std::string> written = tree_below(copy.path());

		if (by_failure) {
			// Releasing the held requests lets missing.txt fail; the single Stop answer ends the
			// page on the result page with HTTP 404.
			server.set_control("");
			EXPECT_TRUE(wait_until(
				[&] {
					wizard_screen s;
					to = page->go(s);
					return to != page;
				},
				120));
			EXPECT_EQ(to, w.pages.back());
			EXPECT_EQ(asked, 1);
			EXPECT_EQ(w.error, err_make(err_family_http, 404));
		}
		// In both passes, closing the page is the point at which a fresh install would take away
		// what it made.
		page->close();

		const std::map<std::string, std::string> after = tree_below(copy.path());
		// Every path written before close is still there with its content; changed.txt alone may
		// hold either the old or the new text.
		for (const auto& [path, content] : written) {
			const auto now = after.find(path);
			if (now == after.end()) {
				ADD_FAILURE() << path << " is gone";
			} else if (path != "Resources/changed.txt") {
				EXPECT_EQ(now->second, content) << path;
			}
		}
		EXPECT_EQ(read_file(copy / added[0]), "new " + added[0]);
		EXPECT_EQ(read_file(copy / "Resources/same.txt"), "same");
		const std::string changed = read_file(copy / "Resources/changed.txt");
		EXPECT_TRUE(changed == "old" || changed == "new") << changed;
	}
}

// ---------------------------------------------------------------------------
// The usage-data file

TEST_F(WizardPages, UsageDataFileByteForByte)
{
	struct row {
		int send;
		const char* proxy;
		const char* bytes;
	} rows[] = {
		{1, "", "I\n10 version\n_send_analytics 2\n"},
		{0, "", "I\n10 version\n_send_analytics 1\n"},
		{1, "proxy.example:3128", "I\n10 version\n_send_analytics 2\n_proxy_host proxy.example:3128\n"},
	};
	// Every copy has its Output folder; the writer makes the last folder.
	ASSERT_TRUE(err_is_ok(make_folder(dest / "Output/")));
	// Per the rows, send 1 writes "_send_analytics 2" and send 0 writes 1; the proxy line appears
	// only when a proxy host is set.
	for (const row& r : rows) {
		SCOPED_TRACE(r.bytes);
		stg.send_analytics = r.send;
		UTL_set_proxy_host(r.proxy);
		ASSERT_TRUE(UTIL_write_usage_data_file());
		const std::string path = dest / "Output/preferences/Aviorel Analytics.prf";
		EXPECT_EQ(read_file(path), r.bytes);
		struct stat st;
		ASSERT_EQ(stat(path.c_str(), &st), 0);
		// Only the owner may read or write the file (0600).
		EXPECT_EQ(st.st_mode & 0777, 0600u);
	}
}

// ---------------------------------------------------------------------------
// The update wizard

TEST_F(WizardPages, UpdateWizardPagesByParentAndFolder)
{
	end_page parent(nullptr);
	struct row {
		wizard_func* parent;
		const char* folder;
		size_t pages;
		bool has_start, has_pick;
	} rows[] = {
		{nullptr, "/copy/", 6, true, false},
		{&parent, "", 6, false, true},
		{&parent, "/copy/", 5, false, false},
		{nullptr, "", 7, true, true},
	};
	// The rows show a start page only when there is no parent, and a destination-picking page only
	// when the folder is empty; the last page is always the done page, titled "Finish".
	for (const row& r : rows) {
		SCOPED_TRACE(testing::Message() << r.pages);
		net_update_wizard w(r.folder, r.parent);
		ASSERT_EQ(w.pages.size(), r.pages);
		EXPECT_EQ(dynamic_cast<net_start*>(w.pages[0]) != nullptr, r.has_start);
		const size_t pick = r.has_start ? 1 : 0;
		EXPECT_EQ(dynamic_cast<net_pick_dest*>(w.pages[pick]) != nullptr, r.has_pick);
		EXPECT_NE(dynamic_cast<net_done*>(w.pages.back()), nullptr);
		EXPECT_EQ(w.pages.back()->step_title, "Finish");
	}
}

TEST_F(WizardPages, UpdateWizardWithParentEnteredWithEmptyFolderWorksOnItsFolder)
{
	end_page parent(nullptr);
	net_update_wizard w(dest.path(), &parent);
	dest_dir_path.clear();
	sim_info.src = ins_src_dvd;
	// The first page is the install-information page.
	EXPECT_EQ(w.pages[0]->open(), w.pages[0]);
	EXPECT_EQ(dest_dir_path, dest.path());
	EXPECT_EQ(sim_info.src, ins_src_none);

	// A copy just worked on stays.
	dest_dir_path = "/other/";
	// A destination set by other work stays when the next page opens.
	w.pages[1]->open();
	EXPECT_EQ(dest_dir_path, "/other/");
}

TEST_F(WizardPages, UpToDateCopyGoesFromDiskSpaceToResult)
{
	add_file_holding("Resources/a.txt", "same");
	ASSERT_TRUE(err_is_ok(make_folder(dest / "Resources/")));
	write_file(dest / "Resources/a.txt", "same");
	// The file already holds what is wanted, so nothing needs getting and the disk-space page goes
	// straight to the result.
	current(0).sig_have = current(0).sig_want;
	end_page parent(nullptr);
	net_update_wizard w(dest.path(), &parent);
	net_check_disk* disk = nullptr;
	for (wizard_func* p : w.pages)
		if (auto* d = dynamic_cast<net_check_disk*>(p))
			disk = d;
	ASSERT_NE(disk, nullptr);
	EXPECT_EQ(disk->open(), disk);
	EXPECT_EQ(stg.files_to_get, 0);
	wizard_screen s;
	EXPECT_EQ(disk->go(s), w.pages.back());
	EXPECT_EQ(s.title, "Check Disk Space");

	wizard_screen done;
	EXPECT_EQ(w.pages.back()->go(done), w.pages.back());
	EXPECT_EQ(done.title, "Finshed Web Update");
	EXPECT_EQ(done.body, "This copy of Aviorel (" + dest.path() + ") is already up to date.");
	// The result page's Back returns to the parent wizard and Next quits; the one choice runs the
	// program.
	EXPECT_EQ(done.back, &parent);
	EXPECT_EQ(done.next, k_wizard_quit);
	ASSERT_EQ(done.choice_labels.size(), 1u);
	EXPECT_EQ(done.choice_labels[0], "Fly Aviorel Now");
	EXPECT_EQ(done.choice_targets[0], k_wizard_run_sim);

	// Closing the result page clears the wizard's error and its text.
	w.error = err_from_errno(EIO);
	w.error_text = "x";
	w.pages.back()->close();
	EXPECT_TRUE(err_is_ok(w.error));
	EXPECT_TRUE(w.error_text.empty());
}

// ---------------------------------------------------------------------------
// Prompts

TEST_F(WizardPages, PromptsWithoutAWindowAnswerThree)
{
	wizard_install_prompts();
	// With no window and no answers set, the select prompt answers cancel and the abort prompt
	// answers unanswered.
	EXPECT_EQ(select_alert("/a/b", 0), k_select_cancel);
	EXPECT_EQ(abort_alert("t", "a", "b", "c", "d"), k_abort_unanswered);
	// Answers set for unattended runs come first.
	ins_set_prompt_answers([](const std::string&, int) { return 2; }, [](const std::string&) { return 0; });
	EXPECT_EQ(select_alert("/a/b", 0), 2);
	EXPECT_EQ(abort_alert("t", "a", "b", "c", "d"), 0);
	// Empty handlers stop the answers from reaching later tests.
	ins_set_prompt_handlers({});
}

TEST_F(WizardPages, SelectAlertTextsOfBothVariants)
{
	// Variant 0 is the overwrite prompt and variant 1 the delete prompt; the keep and cancel texts
	// are shared.
	const select_alert_texts o = UTIL_select_alert_texts(0);
	EXPECT_EQ(o.first, "I am about to install:");
	EXPECT_EQ(o.second, "but it appears you have modified this file. What to do?");
	EXPECT_EQ(o.replace, "OVERWRITE THE OLD FILE");
	EXPECT_EQ(o.replace_every, "OVERWRITE EVERY OLD FILE IN THIS DIRECTORY");
	const select_alert_texts d = UTIL_select_alert_texts(1);
	EXPECT_EQ(d.first, "I am about to DELETE:");
	EXPECT_EQ(d.second, "because we no longer use this file, but it appears you have modified it. What to do?");
	EXPECT_EQ(d.replace, "DELETE THE OLD FILE");
	EXPECT_EQ(d.replace_every, "DELETE EVERY OLD FILE IN THIS DIRECTORY");
	for (const select_alert_texts& t : {o, d}) {
		EXPECT_EQ(t.keep, "KEEP THE OLD FILE");
		EXPECT_EQ(t.keep_every, "KEEP EVERY OLD FILE IN THIS DIRECTORY");
		EXPECT_EQ(t.cancel, "CANCEL THE WHOLE INSTALLATION!");
	}
}

// ---------------------------------------------------------------------------
// The next disc

TEST_F(WizardPages, NextDiscAskedForAndTakenOnlyOnceMounted)
{
	TempDir rel;
	// make_release.py builds a 40-file, 1 MB release split into DVD folders, dvd1 and dvd2 among
	// them.
	ASSERT_EQ(run_command(shell_quote(python_path()) + " " + shell_quote(source_dir() + "/tools/make_release.py") +
				      " " + shell_quote(rel.path()) + " --files 40 --total-mb 1 --dvd",
			      true)
			  .status,
		  0);
	TempDir tmp;
	temp_path = tmp.path();
	// A mountinfo with the root file system, plus the given folder mounted read-only as an iso9660
	// disc.
	const std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
	auto mount = [&](const std::string& root) {
		write_file(tmp / "mountinfo",
			   table + "101 1 11:0 / " + root + " ro,relatime shared:7 - iso9660 /dev/sr0 ro\n");
		WIN_set_mountinfo_path(tmp / "mountinfo");
	};
	mount(rel / "dvd1/AVIOREL10");
	// Scanning finds the first disc: disk 0, with the DVD as the source.
	UTIL_scan_dvd();
	ASSERT_EQ(current_disk, 0);
	ASSERT_EQ(sim_info.src, ins_src_dvd);
	set_install_filter(1, 1, 1);
	int index = 0;
	float progress = 0;
	// The checksum pass is run to its end before the install page opens.
	while (checksum_directory(index, 0, progress) == k_checksum_working)
		;

	test_wizard w;
	any_run_install_msgs msgs;
	msgs.title = "Installing";
	msgs.disc_title = "Insert the Next Disc";
	any_run_install* page = w.with(new any_run_install(&w, 1, msgs));
	ASSERT_EQ(page->open(), page);
	wizard_screen s;
	wizard_func* to = page;
	// The install runs until it wants the second disc.
	wait_until([&] {
		s = wizard_screen();
		to = page->go(s);
		return to != page || page->waiting_for_disc;
	});
	ASSERT_EQ(page->waiting_for_disc, 1);
	s = wizard_screen();
	EXPECT_EQ(page->go(s), page);
	EXPECT_EQ(s.title, "Insert the Next Disc");
	EXPECT_EQ(s.body, "Please insert DVD number 2, then wait a few moments for the DVD to be recognized by your "
			  "computer.");

	// A mount that still shows the first disc: the page keeps asking.
	mnw.new_disc = 1;
	s = wizard_screen();
	page->go(s);
	EXPECT_EQ(mnw.new_disc, 0);
	EXPECT_EQ(page->waiting_for_disc, 1);

	// With the second disc mounted, the page takes it as disk 1 and carries on to the end.
	mount(rel / "dvd2/AVIOREL10");
	mnw.new_disc = 1;
	s = wizard_screen();
	page->go(s);
	EXPECT_EQ(page->waiting_for_disc, 0);
	EXPECT_EQ(current_disk, 1);
	wait_until([&] {
		s = wizard_screen();
		to = page->go(s);
		return to != page;
	});
	EXPECT_EQ(to, w.pages[1]);
	EXPECT_TRUE(err_is_ok(w.error)) << w.error_text;
	// The installed copy must match the release tree, leaving out the folders the install writes
	// itself.
	EXPECT_EQ(run_command("diff -r --no-dereference " + shell_quote(rel / "tree") + " " + shell_quote(dest.path()) +
			      " -x preferences -x Output")
			  .status,
		  0);
	WIN_set_mountinfo_path("");
	temp_path.clear();
}

// ---------------------------------------------------------------------------
// A server list of a newer kind

std::string s_alert_file;
// Alerts are written to a file because they are raised inside a child process, and the parent
// reads them after it ends.
void alert_to_file(const std::string& text)
{
	write_file(s_alert_file, text);
}

TEST_F(WizardPages, UnknownListVersionOpensTheNewerInstallersPageAndQuits)
{
	TempDir www, bin;
	ASSERT_TRUE(err_is_ok(make_folder(www / "_lookup_10_/")));
	// A list version the installer does not know, so the page sends the user to the newer
	// installer.
	write_file(www / "_lookup_10_/server_list_10.txt", "I\n2000 version\nSERVERS\nFINAL x\nENDOFLIST\n");
	NginxServer server(www.path());
	// The browser: a stub that logs the page it was asked to open.
	write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + bin / "opened" + "'\n");
	chmod((bin / "xdg-open").c_str(), 0755);
	s_alert_file = bin / "alert";

	const std::string host = "127.0.0.1:" + std::to_string(server.port());
	// Runs in a child because the page ends the app; exit 3 means the page handed over instead,
	// and 4 that the app did not end.
	const int status = run_in_child([&] {
		setenv("PATH", (bin.path() + ":" + getenv("PATH")).c_str(), 1);
		std::vector<const char*> argv{"installer"};
		const std::string arg = "--lookup_host=" + host;
		argv.push_back(arg.c_str());
		cmdline.parse(int(argv.size()), argv.data());
		curl_global_init(CURL_GLOBAL_ALL);
		UTL_http_init();
		TempDir tmp;
		temp_path = tmp.path();
		set_alert_hook(alert_to_file);
		test_wizard w;
		auto* page = w.with(new any_get_install_info_net(&w, false, false, true, {}));
		wait_until([&] {
			wizard_screen screen;
			if (page->go(screen) != page)
				_exit(3);
			return WIN_is_app_done() != 0;
		});
		_exit(WIN_is_app_done() ? 0 : 4);
	});
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(bin / "alert"), "This installer is too old; a newer one is available for download from "
					    "www.aviorel.invalid.\n\nClick the button below to get the newest "
					    "installer.\n[ Download Now ]");
	// The stub's shell makes the file before it writes the line: wait for
	// the line's end.
	EXPECT_TRUE(wait_until([&] { return read_file(bin / "opened").find('\n') != std::string::npos; }));
	EXPECT_EQ(read_file(bin / "opened"), "http://" + host + "/_lookup_10_/new_full_installer_330.html\n");
}

// ---------------------------------------------------------------------------
// The install-location page and the system's folders

// A new folder that would be the root, the home or a system folder is
// refused on the page itself, before anything on disk is tried, with the
// text the install would refuse it with (the page with Next off:
// wizard_pages_xvfb_test.cpp).
TEST_F(WizardPages, LocationPageRefusesASystemFolderAtOnce)
{
	const char* old_home = getenv("HOME");
	const std::string saved_home = old_home ? old_home : "";
	// HOME is moved under dest so that the row for dest/home is refused as the home folder; the
	// old value is restored after the rows.
	setenv("HOME", (dest / "home").c_str(), 1);
	fake_fs::calls = 0;
	fake_fs::make_result = k_no_err;
	any_pick_install::set_location_fs({fake_fs::dir_exists, fake_fs::make_folder, fake_fs::delete_file});
	const struct {
		std::string parent, name;
		int result;
	} rows[] = {
		{"/usr/lib/", "Aviorel 10", k_location_system},
		{"/etc/", "Aviorel 10", k_location_system},
		{"/usr/local/../lib/", "Aviorel 10", k_location_system},
		{"/", "usr", k_location_system},
		{dest.path(), "home", k_location_system},
		{"/opt/", "Aviorel 10", k_location_ok},
	};
	for (const auto& r : rows) {
		fake_fs::calls = 0;
		EXPECT_EQ(any_pick_install::analyze_install_location(r.name, r.parent + r.name + "/"), r.result)
			<< r.parent << r.name;
		// A system folder is refused with no call through the seam; a folder that is allowed goes
		// on to the fake disk.
		EXPECT_EQ(fake_fs::calls == 0, r.result == k_location_system) << r.parent << r.name;
	}
	if (old_home)
		setenv("HOME", saved_home.c_str(), 1);
	else
		unsetenv("HOME");

	test_wizard w;
	any_pick_install_msgs msgs;
	msgs.install_name = "Aviorel 10";
	any_pick_install* page = w.with(new any_pick_install(&w, 0, 0, msgs));
	page->parent_folder = "/usr/lib/";
	// The refusal names the full location: the parent followed by the install name and a slash.
	EXPECT_EQ(page->location_body(k_location_system),
		  "I will not install or update Aviorel in this folder: it is the root folder, your home folder or a "
		  "folder of the system. Please pick a folder of its own for Aviorel.\n\nInstall Location: "
		  "/usr/lib/Aviorel 10/");
}

} // namespace
