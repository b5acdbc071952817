// The window layer's services that need no display: the turn and its hooks,
// the quit flag, volume mounts, input devices, the folder chooser and web pages (with stub
// tools on PATH), the native box's fallback and the choice of display mode.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_display.h"
#include "platform/window/WIN_events.h"
#include "platform/WIN_folders.h"
#include "platform/WIN_process.h"
#include "support/desktop_env.h"
#include "support/test_support.h"
#include "support/window_input.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

std::string g_trace;
void pre_hook()
{
	g_trace += "pre ";
}
void post_hook()
{
	g_trace += "post ";
}

TEST(Turn, WithNoEventBothHooksRunInOrderAndNullHooksAreSkipped)
{
	g_trace.clear();
	WIN_event_loop_once(pre_hook, post_hook);
	EXPECT_EQ(g_trace, "pre post ");
	WIN_event_loop_once(nullptr, post_hook);
	WIN_event_loop_once(pre_hook, nullptr);
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(g_trace, "pre post post pre ");
}

// The quit flag is never cleared: each case runs in a process of its own.
int g_turns = 0;
void count_turn()
{
	++g_turns;
}
void quit_on_third()
{
	if (++g_turns == 3)
		WIN_quit_app();
}

TEST(Turn, QuitInThePostHookEndsTheLoopAfterThatTurn)
{
	EXPECT_EQ(run_in_child([] {
			  if (WIN_is_app_done())
				  _exit(1);
			  WIN_run_app(nullptr, quit_on_third);
			  _exit(g_turns == 3 && WIN_is_app_done() ? 0 : 2);
		  }),
		  0);
}

TEST(Turn, QuitBeforeTheLoopRunsNoTurnButSingleTurnsStillRun)
{
	EXPECT_EQ(run_in_child([] {
			  WIN_quit_app();
			  WIN_run_app(count_turn, count_turn);
			  if (g_turns != 0)
				  _exit(1);
			  WIN_event_loop_once(count_turn, nullptr); // modal loops turn on after a quit
			  _exit(g_turns == 1 ? 0 : 2);
		  }),
		  0);
}

// ---------------------------------------------------------------------------
// Volumes

int g_new_dvds = 0;
void got_new_dvd(void*)
{
	++g_new_dvds;
}

TEST(Volumes, EachNewMountPointGivesOneNewDiscCall)
{
	TempDir dir;
	const std::string a = dir / "disc a", b = dir / "disc b";
	fs::create_directories(a);
	fs::create_directories(b);
	enum { k_no_namespace = 77 };
	const int status = run_in_child([&] {
		// A private mount namespace: nothing done here reaches the machine.
		if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			_exit(k_no_namespace);
		WIN_set_mountinfo_path("");
		static WIN_app_delegate d{nullptr, got_new_dvd, nullptr, nullptr};
		WIN_set_app_deleate(&d);
		// Settles within a turn or two; no call for what was mounted before.
		for (int i = 0; i < 5; ++i)
			WIN_event_loop_once(nullptr, nullptr);
		if (g_new_dvds != 0)
			_exit(1);
		auto turns_until = [](int n) {
			for (int i = 0; i < 2000 && g_new_dvds < n; ++i)
				WIN_event_loop_once(nullptr, nullptr);
			for (int i = 0; i < 5; ++i) // and no more than that
				WIN_event_loop_once(nullptr, nullptr);
			return g_new_dvds == n;
		};
		if (mount("none", a.c_str(), "tmpfs", 0, "size=64k") != 0)
			_exit(k_no_namespace);
		if (!turns_until(1))
			_exit(2);
		if (umount(a.c_str()) != 0 || !turns_until(1)) // an unmount is no new disc
			_exit(3);
		if (mount("none", a.c_str(), "tmpfs", 0, "size=64k") != 0 ||
		    mount("none", b.c_str(), "tmpfs", 0, "size=64k") != 0 || !turns_until(3))
			_exit(4);
		_exit(0);
	});
	if (status == k_no_namespace)
		GTEST_SKIP() << "no mount namespace here (unshare needs CAP_SYS_ADMIN): mount reports not tested";
	EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------
// Input devices

int g_new_joys = 0;
void got_new_joy(void*)
{
	++g_new_joys;
}

// A game pad present before the layer starts gives no call; each one plugged
// in or out afterwards gives one.
TEST(InputDevices, EachArrivalAndRemovalGivesOneCall)
{
	const int status = run_in_child([] {
		const int present = WIN_test_attach_input_device();
		if (present < 0)
			_exit(10);
		static WIN_app_delegate d{nullptr, nullptr, got_new_joy, nullptr};
		WIN_set_app_deleate(&d);
		auto turns_until = [](int n) {
			for (int i = 0; i < 200 && g_new_joys < n; ++i)
				WIN_event_loop_once(nullptr, nullptr);
			for (int i = 0; i < 5; ++i) // and no more than that
				WIN_event_loop_once(nullptr, nullptr);
			return g_new_joys == n;
		};
		if (!turns_until(0))
			_exit(1);
		const int pad = WIN_test_attach_input_device();
		if (pad < 0 || !turns_until(1))
			_exit(2);
		WIN_test_detach_input_device(pad);
		if (!turns_until(2))
			_exit(3);
		WIN_test_detach_input_device(present);
		if (!turns_until(3))
			_exit(4);
		// A second record replaces the first; the watch is not set up again.
		static WIN_app_delegate other{nullptr, nullptr, got_new_joy, nullptr};
		WIN_set_app_deleate(&other);
		if (WIN_test_attach_input_device() < 0 || !turns_until(4))
			_exit(5);
		_exit(0);
	});
	EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------
// Stub tools on PATH

class StubTools : public testing::Test {
protected:
	void SetUp() override
	{
		fs::create_directories(bin);
		const char* path = getenv("PATH");
		old_path = path ? path : "";
		setenv("PATH", bin.c_str(), 1);
		env.no_session_bus();
	}
	void TearDown() override { setenv("PATH", old_path.c_str(), 1); }

	// A tool that writes its arguments, one a line, to <name>.args, prints
	// `answer` and ends with `status`.
	void stub(const std::string& name, const std::string& answer, int status)
	{
		const std::string script = "#!/bin/sh\n"
					   ": > '" +
					   dir.path() + name +
					   ".args'\n"
					   "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
					   dir.path() + name +
					   ".args'; done\n"
					   "printf '%s' '" +
					   answer +
					   "'\n"
					   "echo $$ > '" +
					   dir.path() + name +
					   ".pid'\n"
					   "exit " +
					   std::to_string(status) + "\n";
		write_file(bin + "/" + name, script);
		chmod((bin + "/" + name).c_str(), 0755);
	}
	std::string args_of(const std::string& name) { return read_file(dir / (name + ".args")); }

	TempDir dir;
	const std::string bin = dir / "bin";
	std::string old_path;
	ScopedEnv env;
};

struct ChooserCase {
	const char* name;
	const char* tool;   // the one stub present, or null
	const char* answer; // what it prints; "@" stands for the test's folder
	int status;
	const char* expected; // the result, "@" the test's folder; null for none
};

class Chooser : public StubTools, public testing::WithParamInterface<ChooserCase> {};

TEST_P(Chooser, OnlyAnExistingAbsoluteFolderCounts)
{
	const ChooserCase& c = GetParam();
	const std::string chosen = dir / "My Folder";
	fs::create_directories(chosen);
	write_file(dir / "a file", "x");
	auto fill = [&](std::string s) {
		for (size_t at; (at = s.find('@')) != std::string::npos;)
			s.replace(at, 1, dir.path());
		return s;
	};
	if (c.tool)
		stub(c.tool, fill(c.answer), c.status);

	std::string why_not = "untouched";
	char* got = WIN_pick_folder("Select Destination", "Pick one.", "Select", chosen.c_str(), &why_not);
	if (c.expected) {
		ASSERT_NE(got, nullptr);
		EXPECT_EQ(std::string(got), fill(c.expected));
	} else {
		EXPECT_EQ(got, nullptr) << got;
	}
	free(got);
	// Only when no chooser could be started is the caller told why: each
	// chooser's reason.
	EXPECT_EQ(why_not, c.tool ? "untouched" : "no session bus; zenity: not installed; kdialog: not installed");

	// The message joins the title: neither tool has a line for it.
	if (c.tool && std::string(c.tool) == "zenity") {
		EXPECT_EQ(args_of("zenity"), "--file-selection\n--directory\n--title=Select Destination - Pick one.\n"
					     "--filename=" +
						     chosen + "/\n");
	}
	if (c.tool && std::string(c.tool) == "kdialog") {
		EXPECT_EQ(args_of("kdialog"),
			  "--title=Select Destination - Pick one.\n--getexistingdirectory\n" + chosen + "\n");
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, Chooser,
			 testing::Values(ChooserCase{"zenity_picks", "zenity", "@My Folder\n", 0, "@My Folder"},
					 ChooserCase{"slash_cut", "zenity", "@My Folder//\n", 0, "@My Folder"},
					 ChooserCase{"root_stays", "zenity", "/\n", 0, "/"},
					 ChooserCase{"cancel", "zenity", "", 1, nullptr},
					 ChooserCase{"cancel_with_text", "zenity", "@My Folder\n", 1, nullptr},
					 ChooserCase{"a_file", "zenity", "@a file\n", 0, nullptr},
					 ChooserCase{"missing", "zenity", "@gone\n", 0, nullptr},
					 ChooserCase{"relative", "zenity", "My Folder\n", 0, nullptr},
					 ChooserCase{"kdialog_when_no_zenity", "kdialog", "@My Folder/\n", 0,
						     "@My Folder"},
					 ChooserCase{"no_tool", nullptr, "", 0, nullptr}),
			 [](const testing::TestParamInfo<ChooserCase>& info) { return std::string(info.param.name); });

// A session bus on which no portal lives (its own configuration names no
// services to start): the bus's answer is taken as "no portal", and the tool
// shows the chooser.
TEST_F(StubTools, ABusWithoutAPortalLeavesTheChooserToTheTools)
{
	write_file(dir / "bus.conf",
		   "<busconfig><type>session</type><listen>unix:dir=" + dir.path() +
			   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
			   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
			   "<allow own=\"*\"/></policy></busconfig>\n");
	TestBus bus("--config-file=" + dir / "bus.conf");
	ASSERT_FALSE(bus.address().empty()) << "no dbus-daemon";
	env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
	fs::create_directories(dir / "Picked");
	stub("zenity", dir / "Picked\n", 0);
	std::string why_not = "untouched";
	char* got =
		WIN_pick_folder("Select Aviorel 10", "Select Your Copy of Aviorel 10.", "Select", nullptr, &why_not);
	ASSERT_NE(got, nullptr);
	EXPECT_EQ(std::string(got), dir / "Picked");
	free(got);
	EXPECT_EQ(why_not, "untouched");
	EXPECT_EQ(args_of("zenity"),
		  "--file-selection\n--directory\n--title=Select Aviorel 10 - Select Your Copy of Aviorel 10.\n");

	// Without the tools too, the reason names the portal's absence.
	fs::remove(bin + "/zenity");
	EXPECT_EQ(WIN_pick_folder("Select Aviorel 10", "", "Select", nullptr, &why_not), nullptr);
	EXPECT_EQ(why_not.rfind("desktop portal: org.freedesktop.DBus.Error.ServiceUnknown: ", 0), 0u) << why_not;
	EXPECT_NE(why_not.find("; zenity: not installed; kdialog: not installed"), std::string::npos) << why_not;
}

class OpenUrl : public StubTools {
protected:
	// Opens the URL in a child whose standard output goes to a file; waits
	// until the stub tool (if any) has ended and been collected, and until
	// a failure is reported. The pages kept as not opened go to "taken".
	std::string open_and_capture(const std::string& url, bool tool_present)
	{
		const std::string out = dir / "stdout";
		const int status = run_in_child([&] {
			const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(fd, STDOUT_FILENO);
			close(fd);
			WIN_open_url(url.c_str());
			if (tool_present) {
				const std::string pid_file = dir / "xdg-open.pid";
				if (!wait_until([&] { return fs::exists(pid_file) && !read_file(pid_file).empty(); }))
					_exit(2);
				const pid_t pid = pid_t(std::stol(read_file(pid_file)));
				// Gone once the layer has collected its status.
				if (!wait_until([&] { return kill(pid, 0) != 0; }))
					_exit(3);
				if (!wait_until([&] { return !read_file(out).empty() || !expect_failure; }))
					_exit(4);
			}
			std::string taken, one;
			while (WIN_take_failed_url(&one))
				taken += one + "\n";
			write_file(dir / "taken", taken);
			_exit(0);
		});
		EXPECT_EQ(status, 0);
		return read_file(out);
	}
	std::string taken() { return read_file(dir / "taken"); }
	bool expect_failure = false;
};

TEST_F(OpenUrl, TheUrlIsTheOneArgumentAndNothingIsPrintedOnSuccess)
{
	stub("xdg-open", "", 0);
	EXPECT_EQ(open_and_capture("http://127.0.0.1/_lookup_10_/a page.html?x=1&y=2", true), "");
	EXPECT_EQ(args_of("xdg-open"), "http://127.0.0.1/_lookup_10_/a page.html?x=1&y=2\n");
	EXPECT_EQ(taken(), "");
}

// A failure is printed, and the page is kept for the program to tell the
// user, once.
TEST_F(OpenUrl, AFailingHandlerPrintsTheFailureLineAndKeepsThePage)
{
	stub("xdg-open", "", 3);
	expect_failure = true;
	EXPECT_EQ(open_and_capture("http://example.invalid/x", true), "URL-Open 'http://example.invalid/x' failed.\n");
	EXPECT_EQ(taken(), "http://example.invalid/x\n");
}

TEST_F(OpenUrl, NoHandlerPrintsTheFailureLineAndKeepsThePage)
{
	EXPECT_EQ(open_and_capture("http://example.invalid/y", false), "URL-Open 'http://example.invalid/y' failed.\n");
	EXPECT_EQ(taken(), "http://example.invalid/y\n");
}

// ---------------------------------------------------------------------------
// Native box and display modes

TEST(NativeBox, WithoutADisplayTheTextGoesToStandardError)
{
	TempDir dir;
	const std::string err = dir / "stderr";
	EXPECT_EQ(run_in_child([&] {
			  unsetenv("DISPLAY");
			  unsetenv("WAYLAND_DISPLAY");
			  const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			  dup2(fd, STDERR_FILENO);
			  close(fd);
			  WIN_standard_alert("Something went wrong.\nDetails\n\n");
		  }),
		  0);
	EXPECT_NE(read_file(err).find("Something went wrong.\nDetails\n\n\n"), std::string::npos) << read_file(err);
}

TEST(DisplayModes, TheLastQualifyingModeIsPicked)
{
	auto mode = [](int w, int h, int depth, int hz) {
		WIN_display_mode m;
		m.w = w, m.h = h, m.depth = depth, m.hz = hz;
		return m;
	};
	const std::vector<WIN_display_mode> modes{mode(1280, 1024, 32, 60), mode(1280, 1024, 32, 75),
						  mode(1280, 1024, 16, 60), mode(1280, 1024, 32, 60),
						  mode(1024, 768, 32, 60),  mode(1280, 1024, 30, 60)};
	EXPECT_EQ(WIN_display_pick_mode(modes, 1280, 1024, 32, 60), 3);
	EXPECT_EQ(WIN_display_pick_mode(modes, 1280, 1024, 32, 75), 1);
	EXPECT_EQ(WIN_display_pick_mode(modes, 1280, 1024, 30, 60), 5);
	EXPECT_EQ(WIN_display_pick_mode(modes, 1280, 1024, 24, 60), -1);
	EXPECT_EQ(WIN_display_pick_mode({}, 1280, 1024, 32, 60), -1);
}

TEST(DisplayModes, WithoutAVideoSystemNothingCanBeRead)
{
	int w = 7;
	WIN_display_mode m;
	std::vector<WIN_display_mode> modes;
	EXPECT_EQ(WIN_display_count(), 0);
	EXPECT_FALSE(WIN_display_bounds(0, nullptr, nullptr, &w, nullptr));
	EXPECT_EQ(w, 7);
	EXPECT_FALSE(WIN_display_current_mode(0, &m));
	EXPECT_FALSE(WIN_display_modes(0, modes));
	EXPECT_NE(WIN_display_set_mode(0, m), 0);
}

} // namespace
