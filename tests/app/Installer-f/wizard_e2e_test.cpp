// The installer's wizard in the real program, driven by playback files under
// Xvfb: each way of starting shows its wizard's first page, and the General
// Preferences window over it. The walks use the wizard's record types
// (app/Installer-f/wizard_playback.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback_fixture.h"

using namespace playback_test;
using namespace test_support;

namespace {

// Where the GL tests' screenshots go: <build>/test_screens/.
std::string test_screens_folder()
{
	const std::string program = program_path();
	return program.substr(0, program.rfind('/') + 1) + "test_screens/";
}

// The state line's field `key` ("title" runs to " focus=").
std::string field(const std::string& state, const std::string& key)
{
	const size_t at = state.find(" " + key + "=");
	if (at == std::string::npos)
		return "?";
	const size_t from = at + key.size() + 2;
	const size_t end = key == "title" ? state.find(" focus=", from) : state.find(' ', from);
	return state.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

void write_prefs(ProgramRun& r, const std::string& text)
{
	run_command("mkdir -p " + shell_quote(r.home / ".config/Aviorel"));
	write_file(r.prefs_path(), text);
}

const char* const k_first_page = "99 0 10 3 wait( 0 0 60 )\n"
				 "99 0 12 1 ready( 60 )\n"
				 "99 0 1 0 state( )\n"
				 "99 0 0 0 shot( )\n"
				 "99 0 2 0 quit( )\n";

TEST(WizardE2E, EachStartShowsItsWizardsFirstPage)
{
	TempDir copy;
	const struct {
		const char* name;
		std::string first_args; // before the harness's options
		const char* title;
		const char* beta_after; // the preference file says 1 before
	} cases[] = {
		{"no arguments", "", "Aviorel 10 Installer / Updater", "1"},
		{"a folder", "-path " + shell_quote(copy.path()), "Aviorel 10 Web Updater", "0"},
		{"the scenery mark", "-path " + shell_quote("SCN" + copy.path()), "Aviorel 10 Installer", "0"},
		{"the beta mark", "-path " + shell_quote("BTA" + copy.path()), "Aviorel 10 Web Updater", "1"},
	};
	for (const auto& c : cases) {
		ProgramRun r;
		write_prefs(r, "I\n10 version\n_get_beta 1\n");
		run_playback(r, k_first_page, "", 120, c.first_args);
		ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out << r.err;
		const std::vector<std::string> states = r.states();
		ASSERT_EQ(states.size(), 1u) << c.name << "\n" << r.out;
		EXPECT_EQ(field(states[0], "title"), c.title) << states[0];
		EXPECT_EQ(field(states[0], "win"), "0") << states[0];
		// A wizard the entry builds has no parent: Back is disabled.
		EXPECT_EQ(field(states[0], "back"), "0") << states[0];
		EXPECT_EQ(field(states[0], "prefs"), "1") << states[0];
		EXPECT_NE(read_file(r.prefs_path()).find(std::string("_get_beta ") + c.beta_after + "\n"),
			  std::string::npos)
			<< c.name << ": " << read_file(r.prefs_path());
		const Image shot = read_png(r.work / "Aerocase_1.png");
		EXPECT_EQ(shot.width, 800) << c.name;
		const std::string kept = "wizard_first_page_" + std::to_string(&c - cases) + ".png";
		run_command("mkdir -p " + shell_quote(test_screens_folder()) + " && cp " +
			    shell_quote(r.work / "Aerocase_1.png") + " " + shell_quote(test_screens_folder() + kept));
	}
}

// Keeps a run's first `count` screenshots as <name>_<n>.png among the tests'
// screenshots.
void keep_shots(const ProgramRun& r, const std::string& name, int count)
{
	for (int i = 1; i <= count; ++i)
		run_command("cp " + shell_quote(r.work / ("Aerocase_" + std::to_string(i) + ".png")) + " " +
			    shell_quote(test_screens_folder() + name + "_" + std::to_string(i) + ".png"));
}

// The first page ready, its state, then Preferences and the window up; and
// Escape, the page ready again, its state.
const char* const k_open_prefs = "99 0 10 3 wait( 0 0 60 )\n"
				 "99 0 12 1 ready( 60 )\n"
				 "99 0 1 0 state( )\n"
				 "99 0 13 2 press( 6 30 )\n"
				 "99 0 10 3 wait( -1 998 30 )\n";
const char* const k_close_prefs = "99 0 17 1 key( 27 )\n"
				  "99 0 10 3 wait( 0 0 30 )\n"
				  "99 0 12 1 ready( 30 )\n"
				  "99 0 1 0 state( )\n";

TEST(WizardE2E, GeneralPreferences)
{
	// The update wizard's first page offers Preferences.
	TempDir copy;
	ProgramRun r;
	// "--os=ALL": the window shows Macintosh and the setting becomes 1. A
	// language is clicked (French, the second radio button), a proxy host
	// typed into the focused field; Escape closes the window.
	run_playback(r,
		     std::string(k_open_prefs) +
			     "99 0 1 0 state( )\n"
			     "99 0 0 0 shot( )\n"
			     "99 0 15 2 click( 50 230 )\n"
			     "99 0 16 12 text( 112 114 111 120 121 46 116 101 115 116 58 49 )\n"
			     "99 0 1 0 state( )\n"
			     "99 0 0 0 shot( )\n" +
			     k_close_prefs +
			     "99 0 0 0 shot( )\n"
			     "99 0 2 0 quit( )\n",
		     "--os=ALL", 120, "-path " + shell_quote(copy.path()));
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::vector<std::string> s = r.states();
	ASSERT_EQ(s.size(), 4u) << r.out;
	EXPECT_EQ(field(s[0], "os"), "0") << s[0];
	EXPECT_EQ(field(s[1], "win"), "998") << s[1];
	EXPECT_EQ(field(s[1], "os"), "1") << s[1];
	EXPECT_EQ(field(s[2], "lang"), "1") << s[2];
	// The page draws again, in French from the frame the language changed.
	EXPECT_EQ(field(s[3], "win"), "0") << s[3];
	EXPECT_EQ(field(s[0], "title"), "Aviorel 10 Web Updater") << s[0];
	EXPECT_EQ(field(s[3], "title"), "Mise \u00e0 jour d'Aviorel 10 par Internet") << s[3];
	EXPECT_EQ(field(s[3], "os"), "1") << s[3];
	EXPECT_NE(read_file(r.prefs_path()).find("_proxy_host proxy.test:1\n"), std::string::npos)
		<< read_file(r.prefs_path());
	keep_shots(r, "wizard_prefs", 3);
}

// The operating system picked in General Preferences: a click on the list
// opens its popup, a click on a row picks it (Windows, the list's second
// item, is 2), and the choice holds when the window is closed.
TEST(WizardE2E, GeneralPreferencesPicksTheOperatingSystem)
{
	TempDir copy;
	ProgramRun r;
	// The list stands at (250, 300); its popup's rows are 12 high with the
	// current one (Linux) level with the list: Windows spans 309 to 321.
	run_playback(r,
		     std::string(k_open_prefs) +
			     "99 0 15 2 click( 250 303 )\n"
			     "99 0 1 0 state( )\n"
			     "99 0 0 0 shot( )\n"
			     "99 0 15 2 click( 250 315 )\n"
			     "99 0 1 0 state( )\n"
			     "99 0 0 0 shot( )\n" +
			     k_close_prefs + "99 0 2 0 quit( )\n",
		     "", 120, "-path " + shell_quote(copy.path()));
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::vector<std::string> s = r.states();
	ASSERT_EQ(s.size(), 4u) << r.out;
	EXPECT_EQ(field(s[0], "os"), "3") << s[0]; // Linux unless "--os" says otherwise
	EXPECT_EQ(field(s[1], "win"), "998") << s[1];
	EXPECT_EQ(field(s[1], "os"), "3") << s[1]; // the popup open, nothing picked yet
	EXPECT_EQ(field(s[2], "os"), "2") << s[2];
	EXPECT_EQ(field(s[3], "win"), "0") << s[3];
	EXPECT_EQ(field(s[3], "os"), "2") << s[3];
	keep_shots(r, "wizard_prefs_os", 2);
}

// The support page of the result page cannot be opened: xdg-open finds no
// browser (none is configured, and the one named fails). An alert gives the
// page's address to open by hand, and the log says so; the page stays.
TEST(WizardE2E, APageNoBrowserCanOpenIsNamedInAnAlert)
{
	TempDir nothing;
	ProgramRun r;
	r.env = "XDG_CURRENT_DESKTOP= DESKTOP_SESSION= BROWSER=false XDG_DATA_DIRS=" + shell_quote(nothing.path()) +
		" XDG_CONFIG_DIRS=" + shell_quote(nothing.path());
	r.expect_alerts = {"Aviorel Installer could not open this page in your web browser:"};
	// Nothing listens at the lookup host: the new install fails at once and
	// the result page (the wizard's seventh) offers Contact Support.
	// The alert is expected: any other would end the walk.
	run_playback(r,
		     "99 0 3 1 alert( 1 )\n"
		     "99 0 10 3 wait( 0 0 60 )\n"
		     "99 0 12 1 ready( 60 )\n"
		     "99 0 13 2 press( 2 60 )\n"
		     "99 0 10 3 wait( 6 0 60 )\n"
		     "99 0 12 1 ready( 60 )\n"
		     "99 0 1 0 state( )\n"
		     "99 0 15 2 click( 500 300 )\n"
		     "99 0 10 3 wait( -1 994 60 )\n"
		     "99 0 1 0 state( )\n"
		     "99 0 0 0 shot( )\n"
		     "99 0 17 1 key( 13 )\n"
		     "99 0 10 3 wait( 6 0 60 )\n"
		     "99 0 1 0 state( )\n"
		     "99 0 2 0 quit( )\n",
		     "--lookup_host=127.0.0.1:1");
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::string url = "http://127.0.0.1:1/_lookup_10_/installer_support_330.html";
	EXPECT_NE(r.out.find("URL-Open '" + url + "' failed.\n"), std::string::npos) << r.out;
	const std::vector<std::string> s = r.states();
	ASSERT_EQ(s.size(), 3u) << r.out;
	EXPECT_EQ(field(s[0], "title"), "Finished Installing Aviorel") << s[0];
	EXPECT_EQ(field(s[1], "win"), "994") << s[1];
	EXPECT_EQ(field(s[2], "win"), "0") << s[2];
	EXPECT_EQ(field(s[2], "title"), "Finished Installing Aviorel") << s[2];
	const std::string log = read_file(r.log_path());
	for (const std::string& line :
	     std::vector<std::string>{"| Aviorel Installer could not open this page in your web browser:\n",
				      "| " + url + "\n", "| Please open it in your web browser by hand.\n",
				      "Could not open the web page " + url + " in a browser.\n"})
		EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
	run_command("cp " + shell_quote(r.work / "Aerocase_1.png") + " " +
		    shell_quote(test_screens_folder() + "wizard_page_not_opened.png"));
}

TEST(WizardE2E, AHoldThatRunsOutOfTimeEndsTheRunFailing)
{
	ProgramRun r;
	r.expect_status = 1;
	run_playback(r, "99 0 10 3 wait( 5 0 1 )\n99 0 2 0 quit( )\n");
	EXPECT_EQ(r.status, 1) << r.out << r.err;
	EXPECT_NE(r.out.find("AVIOREL_TIMEOUT 10 5 0 1\n"), std::string::npos) << r.out;
	EXPECT_EQ(r.states().size(), 1u) << r.out;
}

// A disc comes while the welcome page waits: the harness switches the mount
// table and raises new_disc, and the page reads the disc.
TEST(WizardE2E, ADiscArrivesWhileTheWelcomePageWaits)
{
	TempDir rel;
	const CommandResult made =
		run_command(shell_quote(python_path()) + " " + shell_quote(source_dir() + "/tools/make_release.py") +
				    " " + shell_quote(rel / "r") + " --files 8 --total-mb 1 --dvd",
			    true);
	ASSERT_EQ(made.status, 0) << made.out;
	const std::string none = rel / "mountinfo";
	const std::string line = "501 1 11:0 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
	write_file(none, line);
	write_file(none + "1",
		   line + "502 1 11:1 / " + rel / "r/dvd1/AVIOREL10" + " ro,relatime shared:7 - iso9660 /dev/sr0 ro\n");
	ProgramRun r;
	run_playback(r,
		     "99 0 10 3 wait( 0 0 60 )\n"
		     "99 0 12 1 ready( 60 )\n"
		     "99 0 1 0 state( )\n"
		     "99 0.1 11 1 disc( 1 )\n"
		     "99 1.0 1 0 state( )\n"
		     "99 1.1 0 0 shot( )\n"
		     "99 1.2 2 0 quit( )\n",
		     "--mountinfo=" + shell_quote(none));
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::vector<std::string> s = r.states();
	ASSERT_EQ(s.size(), 2u) << r.out;
	EXPECT_NE(s[0].find("process of installing Aviorel 10."), std::string::npos) << s[0];
	EXPECT_NE(s[1].find("process of installing Aviorel_10_final."), std::string::npos) << s[1];
	run_command("cp " + shell_quote(r.work / "Aerocase_1.png") + " " +
		    shell_quote(test_screens_folder() + "wizard_disc_arrived.png"));
}

} // namespace
