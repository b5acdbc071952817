// The real program driven by playback files in a window under Xvfb.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "playback_fixture.h"

using namespace playback_test;
using namespace test_support;

namespace {

TEST(ProgramE2E, ShootsPrintsStateAndQuitsInOrder)
{
	ProgramRun r;
	run_playback(r, "# a screenshot, the state, quit\n"
			"99 0.1 0 0 shot( )\n"
			"99 0.3 1 0 state( )\n"
			"99 0.5 2 0 quit( )\n");
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	EXPECT_NE(r.out.find("Log path changed to: " + r.log_path() + "\n"), std::string::npos) << r.out;

	const std::vector<std::string> states = r.states();
	ASSERT_EQ(states.size(), 1u) << r.out;
	EXPECT_NE(states[0].find(" win=0 title="), std::string::npos) << states[0];
	EXPECT_NE(states[0].find(" focus="), std::string::npos) << states[0];

	// The frame as drawn: the background image, one texel a pixel, its
	// bottom-left 800 by 600, where no panel or button covers it (a flipped
	// or shifted read differs at these).
	const Image shot = read_png(r.work / "Aerocase_1.png");
	ASSERT_EQ(shot.width, 800);
	ASSERT_EQ(shot.height, 600);
	ASSERT_EQ(shot.channels, 3);
	const Image back = read_png(resource_folder() + "background.png");
	ASSERT_GE(back.height, 600);
	const int probes[][2] = {{0, 0}, {799, 0}, {400, 20}, {3, 300}, {796, 300}, {205, 300}, {700, 40}};
	for (const auto& p : probes) {
		const unsigned char* s = shot.at(p[0], p[1]);
		const unsigned char* b = back.at(p[0], back.height - 600 + p[1]);
		for (int c = 0; c < 3; ++c)
			EXPECT_NEAR(int(s[c]), int(b[c]), 1) << p[0] << "," << p[1] << " channel " << c;
	}
	EXPECT_FALSE(file_exists_at(r.work / "Aerocase_2.png"));

	const std::string log = read_file(r.log_path());
	EXPECT_EQ(log.rfind("Installer log.txt for Aviorel Installer 3.30r2 compiled on ", 0), 0u);
	EXPECT_NE(log.find("This log file is generated automatically by Merovan applications"), std::string::npos);
	EXPECT_NE(log.find("\nAerocase folder:'', case sensitive="), std::string::npos);
	EXPECT_NE(log.find("Application was launched with the following command line options...\n"
			   "\t'--lang'='en'\n\t'--log_path'='" +
			   r.log_path() + "'\n\t'--playback'='"),
		  std::string::npos)
		<< log.substr(0, 1500);
	EXPECT_NE(log.find("Clean exit from threads."), std::string::npos);

	EXPECT_EQ(read_file(r.prefs_path()), "I\n10 version\n_get_beta 0\n");
	struct stat st {};
	ASSERT_EQ(stat(r.prefs_path().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProgramE2E, KeysAndClicksReachTheProgramWhileItRuns)
{
	// Window input of every kind through the delegates, then the state:
	// the program keeps turning and quits in order.
	ProgramRun r;
	run_playback(r, "3 0.1 2 2 move( 400 300 )\n"
			"3 0.2 0 3 down( 400 300 0 )\n"
			"3 0.3 1 3 up( 400 300 0 )\n"
			"3 0.4 4 3 key( 9 48 8 )\n"
			"3 0.5 5 3 key( 9 48 16 )\n"
			"3 0.6 3 4 wheel( 400 300 0 1 )\n"
			"99 0.8 1 0 state( )\n"
			"99 0.9 2 0 quit( )\n");
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	const std::vector<std::string> states = r.states();
	ASSERT_EQ(states.size(), 1u) << r.out;
	EXPECT_NE(states[0].find(" win=0 "), std::string::npos);
	EXPECT_EQ(r.out.find("Skipped interaction"), std::string::npos) << r.out;
}

TEST(ProgramE2E, AnUnattendedRunSavesNoPreferencesAndStillClosesItsLog)
{
	ProgramRun r;
	run_playback(r, "99 0.1 2 0 quit( )\n", "--script=none");
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	EXPECT_FALSE(file_exists_at(r.prefs_path()));
	EXPECT_NE(read_file(r.log_path()).find("Clean exit from threads."), std::string::npos);
}

TEST(ProgramE2E, AMalformedPlaybackFileEndsTheRunNamingItsLine)
{
	ProgramRun r;
	r.expect_status = 1;
	run_playback(r, "# fine\n99 0.1 1 0 state( )\n99 0.2 2 0 quit\n");
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("walk.playback: line 3: no '('"), std::string::npos) << r.err;
	EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
	// The short shut-down: no preference file, the log still closed.
	EXPECT_FALSE(file_exists_at(r.prefs_path()));
	EXPECT_NE(read_file(r.log_path()).find("CPU count"), std::string::npos);
}

TEST(ProgramE2E, AnUnreadablePlaybackFileEndsTheRun)
{
	ProgramRun r;
	const std::string cmd = "cd " + shell_quote(r.work.path()) + " && HOME=" + shell_quote(r.home.path()) +
				" XDG_CONFIG_HOME=" + shell_quote(r.home / ".config") + " timeout -s KILL 120 " +
				shell_quote(program_path()) + " --lang=en --log_path=" + shell_quote(r.log_path()) +
				" --playback=" + shell_quote(r.work / "none.playback");
	const CommandResult c = run_command(cmd, true);
	EXPECT_EQ(c.status, 1);
	EXPECT_NE(
		c.out.find("Cannot read the playback file " + r.work.path() + "none.playback: there is no such file\n"),
		std::string::npos)
		<< c.out;
}

} // namespace

namespace {

// The end of every run is checked: a status or an alert box the test did not
// expect fails it. Checked on a made-up run, so that no program has to fail.
TEST(ProgramE2E, ARunEndingOtherwiseThanExpectedFailsTheTest)
{
	ProgramRun r;
	r.status = 0;
	const std::string rule = "0:00:01.000 SYS: +" + std::string(79, '-') + "\n";
	write_file(r.log_path(), "0:00:00.500 INS: before\n" + rule + "0:00:01.000 SYS: | I cannot open the file!\n" +
					 "0:00:01.000 SYS: | \n0:00:01.000 SYS: | \n0:00:01.000 SYS: | \n" +
					 "0:00:01.000 SYS: | (x.cpp:12)\n" + rule);
	EXPECT_EQ(alert_boxes(read_file(r.log_path())),
		  std::vector<std::string>{"I cannot open the file!\n\n\n\n(x.cpp:12)\n"});
	EXPECT_NONFATAL_FAILURE(check_end(r), "an alert the test did not expect");
	r.expect_alerts = {"cannot open the file"};
	check_end(r);
	r.status = 1;
	EXPECT_NONFATAL_FAILURE(check_end(r), "a status the test did not expect");
	r.expect_status = 1;
	check_end(r);
}

} // namespace
