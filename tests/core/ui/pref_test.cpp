// Preference files: the installer preference file read into its variables
// (a table of file texts), the exact bytes written, a write that fails keeping
// the old file, values that hold a line break, and when shut-down writes it;
// the screen-resolution file whole, and the other types' folders.
// Real files in a preferences folder of the test (XDG_CONFIG_HOME).

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/OGL/OGL_reno.h"
#include "core/files/UTL_paths.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/ui/pref.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_cmdline.h"
#include "support/alert_hook.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

int g_alerts = 0;
std::string g_last_alert;

void count_alert(const std::string& text)
{
	++g_alerts;
	g_last_alert = text;
}

std::string proxy_host()
{
	std::string p;
	UTL_get_proxy_host(p);
	return p;
}

// The variables of the installer preference file.
struct installer_values {
	std::string message[4];
	int get_beta = 0;
	std::string proxy;

	static installer_values now()
	{
		installer_values v;
		for (int i = 0; i < 4; ++i)
			v.message[i] = stls.message[i];
		v.get_beta = stg.get_beta;
		v.proxy = proxy_host();
		return v;
	}
	void set() const
	{
		for (int i = 0; i < 4; ++i)
			stls.message[i] = message[i];
		stg.get_beta = get_beta;
		UTL_set_proxy_host(proxy);
	}
	bool operator==(const installer_values& o) const
	{
		for (int i = 0; i < 4; ++i)
			if (message[i] != o.message[i])
				return false;
		return get_beta == o.get_beta && proxy == o.proxy;
	}
};

std::ostream& operator<<(std::ostream& os, const installer_values& v)
{
	os << "{";
	for (const std::string& m : v.message)
		os << "'" << m << "' ";
	return os << v.get_beta << " '" << v.proxy << "'}";
}

void parse_command_line(std::vector<const char*> args)
{
	args.insert(args.begin(), "Aviorel");
	cmdline.clear();
	cmdline.parse(int(args.size()), args.data());
}

class Prefs : public ::testing::Test {
protected:
	void SetUp() override
	{
		UTL_http_init();
		old_config_ = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
		had_config_ = getenv("XDG_CONFIG_HOME") != nullptr;
		setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
		folder_ = dir_ / "config/Aviorel/";
		file_ = folder_ + "Aviorel Installer.prf";
		installer_values().set();
		cmdline.clear();
		g_alerts = 0;
		set_alert_hook(count_alert);
	}
	void TearDown() override
	{
		set_alert_hook(nullptr);
		installer_values().set();
		cmdline.clear();
		if (had_config_)
			setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
		else
			unsetenv("XDG_CONFIG_HOME");
	}

	void write_prefs(const std::string& text)
	{
		run_command("mkdir -p " + shell_quote(folder_));
		write_file(file_, text);
	}

	// The names in the preferences folder, one a line.
	std::string listing() { return run_command("ls -A " + shell_quote(folder_)).out; }

	TempDir dir_;
	std::string folder_, file_;
	std::string old_config_;
	bool had_config_ = false;
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(Prefs, FileTextsToVariables)
{
	const char* const none = nullptr; // no file at all
	struct {
		const char* name;
		const char* text;
		std::vector<const char*> args;
		installer_values start, want;
	} cases[] = {
		{"no file: start values", none, {}, {}, {}},
		{"no file: others untouched",
		 none,
		 {},
		 {{"a", "b", "c", "d"}, 3, "p:1"},
		 {{"a", "b", "c", "d"}, 3, "p:1"}},
		{"every key",
		 "I\n10 version\n_message_1 one\n_message_2 two words\n_message_3 3\n_message_4 four\n_get_beta 1\n"
		 "_proxy_host user:pw@proxy.example:3128\n",
		 {},
		 {},
		 {{"one", "two words", "3", "four"}, 1, "user:pw@proxy.example:3128"}},
		{"keys absent keep their values",
		 "I\n10 version\n_message_3 new\n",
		 {},
		 {{"a", "b", "c", "d"}, 1, "p"},
		 {{"a", "b", "new", "d"}, 1, "p"}},
		{"command line wins", "I\n10 version\n_get_beta 0\n", {"--pref:_get_beta=1"}, {}, {{}, 1, ""}},
		{"command line without a file",
		 none,
		 {"--pref:_message_1=from the command line"},
		 {},
		 {{"from the command line", "", "", ""}, 0, ""}},
		{"command line without '=' empties",
		 "I\n10 version\n_proxy_host proxy.example\n",
		 {"--pref:_proxy_host"},
		 {{}, 0, "old"},
		 {{}, 0, ""}},
		{"blanks around a value", "I\n10 version\n_proxy_host   a b  \n", {}, {}, {{}, 0, "a b  "}},
		{"tab after the key", "I\n10 version\n_proxy_host\t\thost:8080\n", {}, {}, {{}, 0, "host:8080"}},
		{"key alone: empty text",
		 "I\n10 version\n_message_2\n_message_3 x\n",
		 {},
		 {{"a", "b", "c", "d"}, 0, ""},
		 {{"a", "", "x", "d"}, 0, ""}},
		{"key alone: int 0", "I\n10 version\n_get_beta\n", {}, {{}, 5, ""}, {}},
		{"word for an int: 0", "I\n10 version\n_get_beta yes\n", {}, {{}, 5, ""}, {}},
		{"int with sign and tail", "I\n10 version\n_get_beta -12abc\n", {}, {}, {{}, -12, ""}},
		{"int with plus", "I\n10 version\n_get_beta +7\n", {}, {}, {{}, 7, ""}},
		{"int too large stops at the limit",
		 "I\n10 version\n_get_beta 99999999999999999999\n",
		 {},
		 {},
		 {{}, INT_MAX, ""}},
		{"later line counts", "I\n10 version\n_get_beta 1\n_get_beta 0\n_get_beta 4\n", {}, {}, {{}, 4, ""}},
		{"keys are case-sensitive", "I\n10 version\n_GET_BETA 1\n_Proxy_Host x\n", {}, {}, {}},
		{"CR LF and blank lines",
		 "I\r\n10 version\r\n\r\n_message_1 crlf\r\n\r\n\r\n_get_beta 1\r\n",
		 {},
		 {},
		 {{"crlf", "", "", ""}, 1, ""}},
		{"indented keys",
		 "I\n10 version\n   _get_beta 2\n\t_message_4 m\n",
		 {},
		 {},
		 {{"", "", "", "m"}, 2, ""}},
		{"no line feed at the end", "I\n10 version\n_proxy_host last", {}, {}, {{}, 0, "last"}},
		{"UNSAFE and AUTO_UPDATE lines dropped whole",
		 "I\n10 version\nUNSAFE _get_beta 7\nAUTO_UPDATE 1 _proxy_host x\n_message_1 kept\n",
		 {},
		 {},
		 {{"kept", "", "", ""}, 0, ""}},
		{"first line A", "A\n10 version\n_get_beta 1\n", {}, {}, {{}, 1, ""}},
		{"byte-order mark", "\xEF\xBB\xBFI\n10 version\n_get_beta 1\n", {}, {}, {{}, 1, ""}},
		{"version 9 ignored whole", "I\n9 version\n_get_beta 1\n", {}, {}, {}},
		{"version 11 ignored whole", "I\n11 version\n_get_beta 1\n", {}, {}, {}},
		{"other first line ignored", "X\n10 version\n_get_beta 1\n", {}, {}, {}},
		{"empty file", "", {}, {{"a", "", "", ""}, 2, "p"}, {{"a", "", "", ""}, 2, "p"}},
		{"header only", "I\n10 version\n", {}, {{}, 2, ""}, {{}, 2, ""}},
	};
	for (const auto& c : cases) {
		if (c.text)
			write_prefs(c.text);
		else
			unlink(file_.c_str());
		parse_command_line(c.args);
		c.start.set();
		pref.IO_set(11, 0, false, false);
		EXPECT_EQ(installer_values::now(), c.want) << c.name;
	}
	EXPECT_EQ(g_alerts, 0);
}

TEST_F(Prefs, SomethingOtherThanAFileReadsAsNone)
{
	// A FIFO in the file's place must not hang the start; a folder there reads
	// as no file.
	run_command("mkdir -p " + shell_quote(folder_));
	ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
	const installer_values start{{"a", "", "", ""}, 1, "p"};
	start.set();
	pref.IO_set(11, 0, false, false);
	EXPECT_EQ(installer_values::now(), start);
	unlink(file_.c_str());
	ASSERT_EQ(mkdir(file_.c_str(), 0700), 0);
	pref.IO_set(11, 0, false, false);
	EXPECT_EQ(installer_values::now(), start);
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(Prefs, FirstRunWritesTheThreeLinesPrivately)
{
	// No file and no folder yet: start-up reads nothing, shut-down writes.
	pref.IO_set(11, 0, false, false);
	EXPECT_EQ(installer_values::now(), installer_values());
	pref.IO_set(11, 1, false, false);
	EXPECT_EQ(read_file(file_), "I\n10 version\n_get_beta 0\n");
	struct stat st;
	ASSERT_EQ(stat(file_.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	ASSERT_EQ(stat(folder_.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_EQ(listing(), "Aviorel Installer.prf\n");
	EXPECT_EQ(g_alerts, 0);
}

TEST_F(Prefs, ExactBytesWritten)
{
	struct {
		installer_values values;
		bool unsafe;
		const char* text;
	} cases[] = {
		{{}, false, "I\n10 version\n_get_beta 0\n"},
		{{}, true, "I\n10 version\n_get_beta 0\n"}, // never "UNSAFE" here
		{{{"one", "two words", "3", "four "}, 1, "user:pw@proxy.example:3128"},
		 false,
		 "I\n10 version\n_message_1 one\n_message_2 two words\n_message_3 3\n_message_4 four \n_get_beta 1\n"
		 "_proxy_host user:pw@proxy.example:3128\n"},
		{{{"", "b", "", "d"}, -3, ""}, false, "I\n10 version\n_message_2 b\n_message_4 d\n_get_beta -3\n"},
		{{{}, INT_MIN, "h"}, false, "I\n10 version\n_get_beta -2147483648\n_proxy_host h\n"},
	};
	for (const auto& c : cases) {
		write_prefs("I\n10 version\n_message_1 stale\n_proxy_host stale\n");
		c.values.set();
		pref.IO_set(11, 1, c.unsafe, false);
		EXPECT_EQ(read_file(file_), c.text) << c.values;
		// Writing hands the proxy host back unchanged and touches nothing.
		EXPECT_EQ(installer_values::now(), c.values);

		installer_values().set();
		pref.IO_set(11, 0, false, false);
		EXPECT_EQ(installer_values::now(), c.values) << "read back";
	}
	EXPECT_EQ(listing(), "Aviorel Installer.prf\n");
	EXPECT_EQ(g_alerts, 0);
}

TEST_F(Prefs, CommandLineDoesNotChangeWhatIsWritten)
{
	parse_command_line({"--pref:_get_beta=1", "--pref:_proxy_host=cmd"});
	pref.IO_set(11, 1, false, false);
	EXPECT_EQ(read_file(file_), "I\n10 version\n_get_beta 0\n");
}

TEST_F(Prefs, LineBreaksNeverAddAKey)
{
	// A value is stored up to its first CR, LF or NUL: what follows cannot
	// come back as a key of its own.
	const installer_values values{{"hello\rworld", std::string("nul\0_get_beta 3", 15), "", "\n_get_beta 9"},
				      0,
				      "proxy.example:8080\n_get_beta 1\r\n_message_1 evil"};
	values.set();
	pref.IO_set(11, 1, false, false);
	EXPECT_EQ(read_file(file_), "I\n10 version\n_message_1 hello\n_message_2 nul\n_message_4 \n_get_beta 0\n"
				    "_proxy_host proxy.example:8080\n");
	EXPECT_EQ(proxy_host(), values.proxy); // the running value is left alone

	installer_values().set();
	pref.IO_set(11, 0, false, false);
	EXPECT_EQ(installer_values::now(), (installer_values{{"hello", "nul", "", ""}, 0, "proxy.example:8080"}));
}

// Drops the process's effective capabilities, so that the permission bits
// hold even for root (as the tests run in CI).
bool drop_effective_capabilities()
{
	__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[2] = {};
	if (syscall(SYS_capget, &header, data) != 0)
		return false;
	data[0].effective = data[1].effective = 0;
	return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(Prefs, RefusedWriteKeepsTheOldFile)
{
	const std::string old = "I\n10 version\n_message_1 keep me\n_get_beta 1\n_proxy_host p:1\n";
	write_prefs(old);
	// In a child: without capabilities and with the folder read-only, no new
	// file can be made beside the old one.
	const int status = run_in_child([&] {
		if (!drop_effective_capabilities() || chmod(folder_.c_str(), 0500) != 0)
			_exit(10);
		installer_values{{"new", "", "", ""}, 0, ""}.set();
		pref.IO_set(11, 1, false, false);
		if (g_alerts != 1 || g_last_alert.find("I could not save the file!") == std::string::npos)
			_exit(11);
		// The program goes on: the variables are as they were.
		if (!(installer_values::now() == installer_values{{"new", "", "", ""}, 0, ""}))
			_exit(12);
		_exit(0);
	});
	chmod(folder_.c_str(), 0700);
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(file_), old);
	EXPECT_EQ(listing(), "Aviorel Installer.prf\n");
}

TEST_F(Prefs, WriteFailingHalfwayKeepsTheOldFile)
{
	const std::string old = "I\n10 version\n_message_1 keep me\n_get_beta 1\n";
	write_prefs(old);
	// The file system refuses more than 40 bytes a file: the header goes in,
	// the long message does not.
	const int status = run_in_child([&] {
		signal(SIGXFSZ, SIG_IGN);
		const rlimit limit{40, 40};
		if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
			_exit(10);
		installer_values{{std::string(100000, 'm'), "", "", ""}, 0, ""}.set();
		pref.IO_set(11, 1, false, false);
		_exit(g_alerts == 0 ? 0 : 11); // nothing more is reported
	});
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(file_), old);
	EXPECT_EQ(listing(), "Aviorel Installer.prf\n");
}

// ---------------------------------------------------------------------------
// The other types

TEST_F(Prefs, OtherTypesNameTheirFilesInTheWorkingFolder)
{
	// Relative to the working folder, as the product's own preferences are.
	char here[4096];
	ASSERT_NE(getcwd(here, sizeof here), nullptr);
	ASSERT_EQ(chdir(dir_.path().c_str()), 0);
	ASSERT_EQ(mkdir("Output", 0700), 0); // the writer makes the last folder itself

	// Calibration: no keys, the header alone.
	pref.IO_set(13, 1, false, false);
	EXPECT_EQ(read_file(dir_ / "Output/preferences/Aviorel Calibration.prf"), "I\n10 version\n");
	// Type 12 names the folder itself: reading finds nothing and sets nothing.
	stg.get_beta = 3;
	pref.IO_set(12, 0, false, false);
	EXPECT_EQ(stg.get_beta, 3);
	// The screen resolution's file is there too.
	pref.IO_set(10, 1, false, false);
	EXPECT_EQ(run_command("ls -A " + shell_quote(dir_ / "Output/preferences")).out,
		  "Aviorel Calibration.prf\nAviorel Screen Res.prf\n");
	EXPECT_EQ(listing(), ""); // nothing in the user's preferences folder

	stg.get_beta = 0;
	ASSERT_EQ(chdir(here), 0);
	EXPECT_EQ(g_alerts, 0);
}

// ---------------------------------------------------------------------------
// The screen-resolution file

// The records it carries, saved and put back around each test; the file is
// relative to the working folder, the test's own here.
class ScreenResPrefs : public Prefs {
protected:
	void SetUp() override
	{
		Prefs::SetUp();
		saved_wins_ = wins;
		saved_reno_ = reno;
		saved_mnw_ = mnw;
		saved_sec_mon_ = cons.sec_mon_inuse;
		ASSERT_NE(getcwd(saved_cwd_, sizeof saved_cwd_), nullptr);
		ASSERT_EQ(chdir(dir_.path().c_str()), 0);
		screen_folder_ = dir_ / "Output/preferences/";
		screen_file_ = screen_folder_ + "Aviorel Screen Res.prf";
		run_command("mkdir -p " + shell_quote(screen_folder_));
	}
	void TearDown() override
	{
		ASSERT_EQ(chdir(saved_cwd_), 0);
		wins = saved_wins_;
		reno = saved_reno_;
		mnw = saved_mnw_;
		cons.sec_mon_inuse = saved_sec_mon_;
		Prefs::TearDown();
	}
	char saved_cwd_[4096];
	std::string screen_folder_, screen_file_;
	wins_class saved_wins_;
	reno_class saved_reno_;
	mnw_class saved_mnw_;
	int saved_sec_mon_ = 0;
};

// Every key in its order, the "PLN" and "WRL" sizes as read, the "ALL" ones
// from the window's record; the second-monitor flag in the file has no
// lasting effect, and no GL window is open here, so 0 is written back.
const char* const k_screen_res_file =
	"I\n10 version\n"
	"_x_res_wind_PLN 801\n_y_res_wind_PLN 602\n_x_res_full_PLN 1281\n_y_res_full_PLN 1025\n"
	"_x_res_wind_WRL 803\n_y_res_wind_WRL 604\n_x_res_full_WRL 1283\n_y_res_full_WRL 1027\n"
	"_x_res_wind_ALL 1100\n_y_res_wind_ALL 700\n_x_res_full_ALL 1920\n_y_res_full_ALL 1080\n"
	"_is_full_PLN 1\n_hz_full_PLN 75\n_is_full_WRL 1\n_hz_full_WRL 85\n"
	"_is_full_ALL 1\n_hz_full_ALL 60\n"
	"_use_vsync1 1\n_alias_req 2\n_lang 7\n_keylist_up 0\n_prefs_found 1\n"
	"_dump_untran_strings 0\n_sec_mon_inuse 0\n";

TEST_F(ScreenResPrefs, ReadIntoItsRecordsAndWrittenBackWhole)
{
	std::string with_two_windows = k_screen_res_file;
	with_two_windows.replace(with_two_windows.find("_sec_mon_inuse 0"), 16, "_sec_mon_inuse 1");
	write_file(screen_file_, with_two_windows);
	cons.sec_mon_inuse = 0;
	wins.is_full = 0;
	pref.IO_set(10, 0, false, false);
	EXPECT_EQ(wins.x_res_wind, 1100);
	EXPECT_EQ(wins.y_res_wind, 700);
	EXPECT_EQ(wins.x_res_full, 1920);
	EXPECT_EQ(wins.y_res_full, 1080);
	EXPECT_EQ(wins.hz_full, 60);
	EXPECT_EQ(wins.is_full, 1);
	EXPECT_EQ(reno.use_vsync, 1);
	EXPECT_EQ(reno.alias_req, 2);
	EXPECT_EQ(mnw.lang, 7);
	EXPECT_EQ(mnw.keylist_up, 0);
	EXPECT_EQ(cons.sec_mon_inuse, 0);

	// The window's record changed since: its sizes are what is written.
	unlink(screen_file_.c_str());
	wins.x_res_wind = 1200;
	pref.IO_set(10, 1, false, false);
	std::string want = k_screen_res_file;
	want.replace(want.find("_x_res_wind_ALL 1100"), 20, "_x_res_wind_ALL 1200");
	EXPECT_EQ(read_file(screen_file_), want);
	EXPECT_EQ(mnw.prefs_found, 1);
	struct stat st;
	ASSERT_EQ(stat(screen_file_.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_EQ(g_alerts, 0);
}

TEST_F(ScreenResPrefs, AWindowedSizeOutside600To9999BecomesTheDefault)
{
	struct Row {
		int w, h, want_w, want_h;
	} rows[] = {{600, 600, 600, 600},   {9999, 9999, 9999, 9999}, {599, 700, 1024, 700},
		    {800, 10000, 800, 768}, {0, 0, 1024, 768},	      {-5, 599, 1024, 768}};
	for (const Row& r : rows) {
		SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
		// Read,
		write_file(screen_file_, "I\n10 version\n_x_res_wind_ALL " + std::to_string(r.w) +
						 "\n_y_res_wind_ALL " + std::to_string(r.h) + "\n");
		pref.IO_set(10, 0, false, false);
		EXPECT_EQ(wins.x_res_wind, r.want_w);
		EXPECT_EQ(wins.y_res_wind, r.want_h);
		// and written: the file holds the size as it was.
		wins.x_res_wind = r.w;
		wins.y_res_wind = r.h;
		pref.IO_set(10, 1, false, false);
		EXPECT_EQ(wins.x_res_wind, r.want_w);
		EXPECT_EQ(wins.y_res_wind, r.want_h);
		EXPECT_NE(read_file(screen_file_).find("\n_x_res_wind_ALL " + std::to_string(r.w) + "\n"),
			  std::string::npos);
	}
}

TEST_F(ScreenResPrefs, UnsafeOnRequestInAnAttendedRunOnly)
{
	pref.IO_set(10, 1, true, false);
	EXPECT_EQ(read_file(screen_file_).rfind("I\n10 version\nUNSAFE\n_x_res_wind_PLN ", 0), 0u)
		<< read_file(screen_file_);
	mnw.lang = -1;
	pref.IO_set(10, 0, false, false); // the "UNSAFE" line is skipped
	EXPECT_EQ(mnw.lang, saved_mnw_.lang);
	pref.IO_set(10, 1, false, false);
	EXPECT_EQ(read_file(screen_file_).find("UNSAFE"), std::string::npos);
	parse_command_line({"--script"});
	pref.IO_set(10, 1, true, false);
	EXPECT_EQ(read_file(screen_file_).find("UNSAFE"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Shut-down

TEST_F(Prefs, OnlyTheOrderlyAttendedShutDownSaves)
{
	struct {
		const char* name;
		std::vector<const char*> args;
		int full;
		bool saves;
	} cases[] = {
		{"orderly", {}, 1, true},
		{"unattended (--script)", {"--script"}, 1, false},
		{"unattended (--qa_script)", {"--qa_script=x"}, 1, false},
		{"unattended (--fps_test)", {"--fps_test"}, 1, false},
		{"short", {}, 0, false},
	};
	for (const auto& c : cases) {
		unlink(file_.c_str());
		const std::string log = dir_ / "log.txt";
		const int status = run_in_child([&] {
			parse_command_line(c.args);
			MACIBM_install_handlers();
			xer.open(log, std::ios::out | std::ios::trunc);
			THREAD_init();
			stg.get_beta = 1;
			MACIBM_finishup(c.full);
			_exit(xer.is_open() ? 1 : 0);
		});
		EXPECT_EQ(status, 0) << c.name;
		if (c.saves) {
			EXPECT_EQ(read_file(file_), "I\n10 version\n_get_beta 1\n") << c.name;
		} else {
			EXPECT_NE(access(file_.c_str(), F_OK), 0) << c.name;
		}
		// The log is written out and closed either way.
		if (c.full) {
			EXPECT_NE(read_file(log).find("Clean exit from threads."), std::string::npos) << c.name;
		}
	}
}

} // namespace
