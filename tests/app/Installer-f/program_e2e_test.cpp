// The real program driven by playback files in a window under Xvfb.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <sstream>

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

// Every statistic the system declares is registered in the running program,
// with its kind and start value, also those of files it calls nothing in
// (display lists, the spherical-harmonics sampling).
TEST(ProgramE2E, TheProgramRegistersEveryStatistic)
{
	ProgramRun r;
	run_playback(r, "99 0.1 5 0 stats( )\n"
			"99 0.2 2 0 quit( )\n");
	ASSERT_EQ(r.status, 0) << r.out << r.err;
	std::vector<std::string> got;
	std::istringstream lines(r.out);
	for (std::string line; std::getline(lines, line);)
		if (line.rfind("AVIOREL_STAT ", 0) == 0)
			got.push_back(line.substr(13));

	// Kind, name and start value (-1: the value is the program's own, such
	// as a rendering option reno_init sets or a count of what start-up made).
	struct stat_row {
		int kind;
		const char* name;
		float value;
	};
	const stat_row declared[] = {
		{0, "font/tex_mem", -1},
		{0, "memory/chunky_buffers", 0},
		{0, "shader/total_shaders", -1},
		{0, "xdl/num_xdl", 0},
		{0, "xdl/num_xdl_group", 0},
		{0, "xdl/num_xdl_group_map", 0},
		{2, "fbo/flush_per_frame", -1},
		{2, "xdl/num_xdl_draw", 0},
		{2, "xdl/num_xdl_inst", 0},
		{2, "xdl/num_xdl_vert", 0},
		{4, "time/thread_sync_wait", 0},
		{4, "xdl/geo_bytes_agp", 0},
		{4, "xdl/geo_bytes_sys", 0},
		{4, "xdl/geo_bytes_vram", 0},
		{4, "xdl/idx_bytes_agp", 0},
		{4, "xdl/idx_bytes_sys", 0},
		{4, "xdl/idx_bytes_vram", 0},
		{5, "perf/kill_clip", 0},
		{5, "perf/kill_counters", 0},
		{5, "perf/kill_cull", 0},
		{5, "perf/kill_tex", 0},
		{5, "sh/debug", 0},
		{5, "sh/kill_below_horizon", 0},
		{5, "sh/sample_count", 100},
		{5, "shadow/csm/pad_near_const", 5},
		{5, "shadow/csm/pad_near_ratio", 1},
		{5, "time/wait_workers", 0},
		{5, "translate/debug_hard_coded_strings", 0},
		{5, "vbo_stream/use_mbr", -1},
		{5, "xdl/always_use_vram", 0},
	};
	std::vector<std::string> want;
	for (const stat_row& d : declared) {
		std::ostringstream line;
		line << "kind=" << d.kind << " name=" << d.name << " value=";
		if (d.value >= 0)
			line << d.value;
		want.push_back(line.str());
	}
	// The 22 rendering options, of kind 5, named "reno/" and the option:
	// their values are reno_init's.
	std::vector<std::string> reno;
	for (const std::string& g : got)
		if (g.rfind("kind=5 name=reno/", 0) == 0)
			reno.push_back(g);
	EXPECT_EQ(reno.size(), 22u);
	EXPECT_EQ(std::count_if(reno.begin(), reno.end(),
				[](const std::string& g) { return g.rfind("kind=5 name=reno/LOD_bias_rat ", 0) == 0; }),
		  1);
	std::vector<std::string> others;
	for (const std::string& g : got) {
		if (g.rfind("kind=5 name=reno/", 0) == 0)
			continue;
		// The program's own values are left out of the comparison.
		const bool own = std::any_of(std::begin(declared), std::end(declared), [&g](const stat_row& d) {
			return d.value < 0 && g.find(std::string(" name=") + d.name + " ") != std::string::npos;
		});
		others.push_back(own ? g.substr(0, g.find(" value=") + 7) : g);
	}
	EXPECT_EQ(others, want) << r.out;
	EXPECT_EQ(got.size(), 52u);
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
