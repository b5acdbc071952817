// The full-install wizard walked in the real program by a playback file,
// against a generated release served by two nginx on 127.0.0.1 (and its two
// discs, named by a mount table of devices that do not exist): new copies
// from the servers and from the discs, the tiles picked on the map, failures
// and the update of the new copy. Every page is written to a screenshot; the
// new copy is checked file by file against the release's tree.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_server.h"
#include "walk_fixture.h"

using namespace walk_test;

namespace {

// The tiles of make_release's scenery inside the default regions, which
// the destination page wants for a new copy.
const std::set<std::pair<int, int>> k_default_tiles{{10, 13}, {18, 14}, {31, 6}};

// The rows (y down) of the disk-space report's lines of the size needed and
// the download.
const int k_needed_top = 484, k_needed_bottom = 508;

// Pixels that differ between two screenshots inside a rectangle (y down).
int changed_pixels(const Image& a, const Image& b, int left, int top, int right, int bottom)
{
	int changed = 0;
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
			changed += memcmp(a.at(x, y), b.at(x, y), size_t(a.channels)) != 0;
	return changed;
}
// Inside tile (lon, lat) of the map, its border left out.
int changed_in_tile(const Image& a, const Image& b, int lon, int lat)
{
	const auto [left, top] = tile_in_shot(lon, lat);
	return changed_pixels(a, b, left + 2, top + 2, left + k_map_tile - 2, top + k_map_tile - 2);
}

// The walks kept as files click where the pages draw: the "I agree" box and
// the tile over central Africa.
TEST(FullWalk, TheWalkFilesClickWhereThePagesDraw)
{
	const std::string agreement = walk_file("full_destination_agreement");
	EXPECT_NE(agreement.find(click_agree()), std::string::npos) << agreement;
	const std::string map = walk_file("full_map_central_africa");
	EXPECT_NE(map.find(click_tile(20, 9)), std::string::npos) << map;
}

// The demo names each screenshot after the state line before it: in the
// walk files every state record is followed by a shot record.
TEST(FullWalk, EveryStateOfTheWalkFilesHasItsScreenshot)
{
	int files = 0;
	for (const auto& entry : fs::directory_iterator(source_dir() + "/tests/data/walks")) {
		++files;
		std::istringstream lines(read_file(entry.path().string()));
		std::vector<std::string> records;
		for (std::string line; std::getline(lines, line);)
			if (!line.empty() && line[0] != '#')
				records.push_back(line);
		for (size_t i = 0; i < records.size(); ++i) {
			if (records[i].find(" state( )") == std::string::npos)
				continue;
			EXPECT_TRUE(i + 1 < records.size() && records[i + 1].find(" shot( )") != std::string::npos)
				<< entry.path() << ", record " << i + 1;
		}
	}
	EXPECT_GT(files, 0);
}

// The first server (nginx) gives the list, the directory and files; the
// second, a fault server, holds the first file it is asked for until the
// first has answered a file. So both serve files, however this machine
// shares its time between them.
TEST(FullWalk, NetInstallOfASecondCopyFromTwoServers)
{
	Walk w("", true);
	FaultServer held(w.rel / "www/");
	held.set_control("hold");
	const std::string product = " \"/Aviorel_10_final/", directory = product + "directory.txt.zip\"";
	const auto a_served_a_file = [&] {
		for (const std::string& line : w.a->access_log())
			if (line.find(product) != std::string::npos && line.find(directory) == std::string::npos &&
			    line.find("\" 200 ") != std::string::npos)
				return true;
		return false;
	};
	bool both_asked = false;
	std::jthread gate([&](std::stop_token ended) {
		wait_until(
			[&] {
				return (both_asked = !held.requests().empty() && a_served_a_file()) ||
				       ended.stop_requested();
			},
			300);
		held.set_control("");
	});
	w.run(new_install(true) + advance_to_the_end(), "--lookup_host=127.0.0.1:" + std::to_string(w.a->port()) +
								" --server=127.0.0.1:" + std::to_string(w.a->port()) +
								"/ --add_server=" + held.base_url().substr(7) + "ok/");
	gate.request_stop();
	gate.join();
	EXPECT_TRUE(both_asked) << held.requests().size() << " requests to the second server";
	ASSERT_EQ(w.r.status, 0) << w.report();
	const std::vector<std::string> titles = w.titles();
	ASSERT_FALSE(titles.empty());
	EXPECT_EQ(titles.back(), "Finished Installing Aviorel") << w.titles_text();
	w.keep_shots("full_walk", 5);
	w.check_copy();
	EXPECT_NE(read_file(w.copies).find(w.copy + "\n"), std::string::npos) << read_file(w.copies);
	// The second server was asked for files only.
	for (const FaultServer::Request& request : held.requests())
		EXPECT_EQ(request.target.rfind("/ok/Aviorel_10_final/", 0), 0u) << request.target;
}

// A release with its launcher: "Run Aviorel Now" on the last page starts the
// new copy's launcher (a stub that says where it runs from), and the
// installer ends.
TEST(FullWalk, RunAviorelNowStartsTheNewCopy)
{
	Walk w("--launcher");
	w.run(new_install(false) + walk_file("full_run_now"), w.server_args());
	ASSERT_EQ(w.r.status, 0) << w.report();
	const std::string done = w.r.states().back();
	EXPECT_EQ(field(done, "title"), "Finished Installing Aviorel") << w.titles_text();
	EXPECT_EQ(field(done, "choices"), "[Run Aviorel Now]");
	w.check_copy();
	// The launcher writes on the installer's standard output, which the run
	// reads to its end.
	EXPECT_NE(w.r.out.find("Aviorel started from " + w.fresh + "Aviorel\n"), std::string::npos) << w.r.out;
}

// On the map, Select None and then a click on the offered tile over central
// Africa (not one of the default regions): the scenery installed is that
// tile's files, no other tile's.
TEST(FullWalk, TheTilesPickedOnTheMapAreTheSceneryInstalled)
{
	Walk w("--scenery", true);
	const int lon = 20, lat = 9;
	w.run(new_install(true, click_select_none() + "99 0 1 0 state( )\n" + click_tile(lon, lat) +
					"99 0 1 0 state( )\n99 0 0 0 shot( )\n") +
		      advance_to_the_end(),
	      w.server_args());
	ASSERT_EQ(w.r.status, 0) << w.report();
	const std::vector<std::string> titles = w.titles();
	ASSERT_GE(titles.size(), 6u) << w.titles_text();
	EXPECT_EQ(titles.back(), "Finished Installing Aviorel") << w.titles_text();
	EXPECT_EQ(titles[3], "Select Scenery");
	EXPECT_EQ(titles[5], "Select Scenery");
	// The tile is drawn wanted now: the page as it came (shot 4) against the
	// page with the one tile (shot 5).
	const Image before = read_png(w.shot_path(4)), after = read_png(w.shot_path(5));
	ASSERT_EQ(before.width, 800);
	ASSERT_EQ(after.width, 800);
	EXPECT_GT(changed_in_tile(before, after, lon, lat), 50);
	w.keep_shots("full_walk_scenery", 6);
	w.check_copy(w.scenery_but({{lon, lat}}));
}

// A new copy from the servers (no copy installed): on the map, Select None,
// then a drag from the tile over Mexico to the tile over western Siberia,
// whose rectangle covers four of the six offered tiles (Mexico, the eastern
// United States, Europe, India). The sizes the page shows change with it
// (the report writes whole megabytes: the needed size goes from 2 MB to
// 3 MB), and the scenery installed is those four tiles' files.
TEST(FullWalk, ADragOnTheMapIsTheSceneryInstalled)
{
	Walk w("--scenery");
	const std::set<std::pair<int, int>> dragged{{7, 11}, {10, 13}, {18, 14}, {25, 11}};
	w.run(new_install(false, click_select_none() + "99 0 1 0 state( )\n99 0 0 0 shot( )\n" + "99 0 20 4 drag( " +
					 tile_point(7, 11) + " " + tile_point(25, 14) +
					 " )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n") +
		      advance_to_the_end(),
	      w.server_args());
	ASSERT_EQ(w.r.status, 0) << w.report();
	const std::vector<std::string> titles = w.titles();
	ASSERT_GE(titles.size(), 7u) << w.titles_text();
	for (size_t i : {3, 4, 5})
		EXPECT_EQ(titles[i], "Select Scenery") << i;
	const std::string done = w.r.states().back();
	EXPECT_EQ(field(done, "title"), "Finished Installing Aviorel") << w.titles_text();
	EXPECT_EQ(field(done, "body"), "Installation was successful.");
	EXPECT_EQ(field(done, "choices"), "[Run Aviorel Now]");

	// No tile (shot 5), then the dragged ones (shot 6): their overlays
	// switch, the other offered tiles' do not.
	const Image none = read_png(w.shot_path(5)), picked = read_png(w.shot_path(6));
	ASSERT_EQ(none.width, 800);
	ASSERT_EQ(picked.width, 800);
	for (const auto& [tile, paths] : w.scenery()) {
		if (dragged.count(tile))
			EXPECT_GT(changed_in_tile(none, picked, tile.first, tile.second), 50)
				<< tile.first << "," << tile.second;
		else
			EXPECT_EQ(changed_in_tile(none, picked, tile.first, tile.second), 0)
				<< tile.first << "," << tile.second;
	}
	// The disk-space report's lines of the size needed and the download
	// (the free space above them may change with other programs' files).
	EXPECT_GT(changed_pixels(none, picked, 220, k_needed_top, 780, k_needed_bottom), 20);
	w.keep_shots("full_walk_drag", 7);
	w.check_copy(w.scenery_but(dragged));
}

// "Run Aviorel Now" with two copies installed: the run-simulator page the
// full-install wizard builds, in its wording (copies of the demo), Next off
// until a copy is picked; then Next launches the simulator of the copy
// picked, and the installer ends.
TEST(FullWalk, RunAviorelNowWithTwoCopiesAsksWhichToRun)
{
	Walk w("", true);
	const std::string second = w.r.home / "Second Copy/";
	const std::string launched = w.r.home / "launched.txt";
	run_command("mkdir -p " + shell_quote(second) + " && cp -a " + shell_quote(w.rel / "old/.") + " " +
		    shell_quote(second));
	write_file(second + "Aviorel", "#!/bin/sh\necho \"$0\" > " + shell_quote(launched) + "\n");
	run_command("chmod 755 " + shell_quote(second + "Aviorel"));
	write_file(w.copies, w.copy + "\n" + second + "\n");

	// The second copy's radio button is the list's second row.
	w.run(page("99 0 14 2 choose( 0 120 )\n") +
		      page("99 0 15 2 click( 250 379 )\n99 0 12 1 ready( 120 )\n99 0 1 0 state( )\n"
			   "99 0 0 0 shot( )\n99 0 18 1 advance( 120 )\n"),
	      w.server_args());
	ASSERT_EQ(w.r.status, 0) << w.report();
	const std::vector<std::string> states = w.r.states();
	ASSERT_EQ(states.size(), 3u) << w.titles_text();
	EXPECT_EQ(field(states[1], "title"), "Run Aviorel");
	EXPECT_EQ(field(states[1], "body"),
		  "You have more than one copy of the Aviorel 10 demo installed on this "
		  "computer.  Please pick which copy of the Aviorel 10 demo you would like to "
		  "run.");
	EXPECT_EQ(field(states[1], "next"), "0");
	EXPECT_EQ(field(states[1], "back"), "1");
	EXPECT_EQ(field(states[2], "next"), "run");
	EXPECT_TRUE(wait_until([&] { return file_exists_at(launched); }, 60));
	EXPECT_EQ(read_file(launched), second + "Aviorel\n");
	w.keep_shots("full_walk_run_sim", 3);
}

// ---------------------------------------------------------------------------
// A disc of global scenery alone (make_release --scenery-disc): with no copy
// installed the welcome page says the simulator comes first and offers
// nothing; with a copy it offers running it and adding or removing scenery,
// no update and no second copy, and the scenery wizard reads the disc.

struct SceneryDisc {
	const char* name;
	bool copy;
	const char* body;
	const char* choices;
};

class FullWalkSceneryDisc : public testing::TestWithParam<SceneryDisc> {};

TEST_P(FullWalkSceneryDisc, TheWelcomePageOffersWhatTheDiscCanDo)
{
	const SceneryDisc& c = GetParam();
	Walk w("--scenery --dvd --scenery-disc", c.copy);
	const std::string mounts = w.rel / "mountinfo";
	write_file(mounts, "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/aviorel-test-no-such-root rw\n" +
				   mount_line(601, w.rel / "dvd1/AVIOREL10"));
	// With a copy: Add Or Remove Scenery, Next on the copy picker, on to the
	// map of the disc's tiles.
	const std::string walk = c.copy ? page("99 0 14 2 choose( 1 120 )\n") + page("99 0 18 1 advance( 120 )\n") +
						  at_step(3, "99 0 2 0 quit( )\n")
					: page("99 0 2 0 quit( )\n");
	w.run(walk, w.server_args() + " --mountinfo=" + shell_quote(mounts));
	ASSERT_EQ(w.r.status, 0) << w.report();
	const std::vector<std::string> states = w.r.states();
	ASSERT_FALSE(states.empty());
	EXPECT_EQ(field(states[0], "title"), "Aviorel 10 Installer / Updater");
	EXPECT_EQ(field(states[0], "body"), c.body);
	EXPECT_EQ(field(states[0], "choices"), c.choices);
	EXPECT_EQ(field(states[0], "next"), "0");
	EXPECT_EQ(field(states[0], "prefs"), "1");
	if (c.copy) {
		ASSERT_EQ(states.size(), 3u) << w.titles_text();
		EXPECT_EQ(field(states[2], "title"), "Select Scenery") << w.titles_text();
	}
	// Everything came from the disc.
	EXPECT_TRUE(w.requests().empty());
	w.keep_shots(std::string("full_walk_scenery_disc_") + c.name, c.copy ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(
	Walks, FullWalkSceneryDisc,
	testing::Values(
		SceneryDisc{"no_copy", false,
			    "Welcome to the Aviorel 10 Installer.  This disc carries global scenery for Aviorel "
			    "10, and Aviorel 10 itself must be installed first.  Please install Aviorel 10, then "
			    "start this installer again to add the scenery from this disc.",
			    "[]"},
		SceneryDisc{"a_copy", true,
			    "You already have Aviorel 10 installed on this computer.  What would you like to do?",
			    "[Run Aviorel Now|Add Or Remove Scenery]"}),
	[](const testing::TestParamInfo<SceneryDisc>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// A new copy that fails: the result page's wording, and the Desktop (where
// the new copy goes, with the user's own things) as it was.

struct FailedInstall {
	const char* name;
	// Both servers answer 500 for one file of the release, and the walk
	// stops the install in the error prompt; else nothing listens on the
	// lookup host's port.
	bool file_fails;
	const char* body; // the result page's, up to the technical text
};

class FullWalkFails : public testing::TestWithParam<FailedInstall> {};

const char* const k_failing_file = "Aviorel_10_final/Resources/data 1/file_00001.bin.zip";

TEST_P(FullWalkFails, TheResultPageSaysWhyAndOnlyWhatTheInstallMadeIsGone)
{
	const FailedInstall& c = GetParam();
	Walk w("", false,
	       c.file_fails ? std::string("location = \"/") + k_failing_file + "\" { return 500; }" : std::string());
	ASSERT_TRUE(file_exists_at(w.rel / "www/" + k_failing_file));
	const std::string desktop = w.r.home / "Desktop";
	write_file(desktop + "/notes.txt", "the user's own");
	run_command("mkdir -p " + shell_quote(desktop + "/Photos") + " " + shell_quote(desktop + "/Empty"));
	write_file(desktop + "/Photos/a.txt", "a photo");
	const std::map<std::string, std::string> before = items_below(desktop, true);

	if (c.file_fails)
		w.run(new_install(false) + prompt(k_abort_win, k_abort_first_at) + // Cancel
			      advance_to_the_end(),
		      w.server_args());
	else
		w.run(page("99 0 18 1 advance( 120 )\n") + advance_to_the_end(), "--lookup_host=127.0.0.1:1");
	ASSERT_EQ(w.r.status, 0) << w.report();

	const std::vector<std::string> states = w.r.states();
	ASSERT_FALSE(states.empty());
	const std::string done = states.back();
	EXPECT_EQ(field(done, "title"), "Finished Installing Aviorel") << w.titles_text();
	const std::string body = field(done, "body");
	EXPECT_EQ(body.rfind(std::string(c.body) + "\\n\\n(The technical problem was: ", 0), 0u) << body;
	EXPECT_EQ(body.substr(body.size() - 2), ".)") << body;
	EXPECT_EQ(field(done, "choices"), "[]");
	EXPECT_EQ(field(done, "back"), "1");
	EXPECT_EQ(field(done, "next"), "quit");
	if (c.file_fails) {
		// The error prompt was up over the install page.
		const size_t prompt = states.size() - 2;
		EXPECT_EQ(field(states[prompt], "win"), "997") << states[prompt];
		EXPECT_EQ(field(states[prompt], "title"), "Installing Aviorel") << states[prompt];
		bool asked = false;
		for (const std::string& line : w.requests())
			asked = asked || line.find("file_00001.bin.zip\" 500 ") != std::string::npos;
		EXPECT_TRUE(asked);
	}
	EXPECT_EQ(items_below(desktop, true), before);
	w.keep_shots(std::string("full_walk_fails_") + c.name, c.file_fails ? 5 : 1);
}

INSTANTIATE_TEST_SUITE_P(
	Walks, FullWalkFails,
	testing::Values(
		FailedInstall{"file_stopped", true,
			      "There was a problem installing Aviorel 10.  Please try the installer again later or "
			      "contact Merovan tech support for help."},
		FailedInstall{"lookup_down", false,
			      "There was a problem installing Aviorel 10.  Please check your internet connection and "
			      "try again, or contact Merovan tech support for help."}),
	[](const testing::TestParamInfo<FailedInstall>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// A new copy from the discs: disc 1 mounted (a mount table naming a device
// that does not exist), disc 2 switched in when the install asks for it. The
// discs hold an older version of three files than the servers, so the
// update after it has those to fetch: from the result page's Check For
// Updates (with the beta box ticked), or from the welcome page's Update
// Aviorel after Back. The servers hear nothing before that update, and the
// program's working folder (an older copy laid out in it) stays as it was.

struct DvdInstall {
	const char* name;
	bool check_for_updates; // else Back, then Update Aviorel
};

class FullWalkDvd : public testing::TestWithParam<DvdInstall> {};

TEST_P(FullWalkDvd, DiscsThenTheUpdateOfTheNewCopy)
{
	const DvdInstall& c = GetParam();
	Walk w("--scenery --dvd --dvd-older 3");
	const std::string root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/aviorel-test-no-such-root rw\n";
	const std::string mounts = w.rel / "mountinfo";
	write_file(mounts, root + mount_line(601, w.rel / "dvd1/AVIOREL10"));
	write_file(mounts + "1", root + mount_line(602, w.rel / "dvd2/AVIOREL10"));
	run_command("cp -a " + shell_quote(w.rel / "old/.") + " " + shell_quote(w.r.work.path()));
	const std::map<std::string, std::string> work_before = items_below(w.r.work.path(), true);

	std::string walk = page("99 0 18 1 advance( 120 )\n"); // welcome
	walk += page("99 0 18 1 advance( 120 )\n");	       // destination
	walk += page(click_agree() + "99 0 18 1 advance( 120 )\n");
	walk += page("99 0 12 1 ready( 120 )\n99 0 18 1 advance( 120 )\n"); // scenery
	walk += at_step(5, "99 0 11 1 disc( 1 )\n");			    // the second disc asked for
	if (c.check_for_updates)
		walk += at_step(6, "99 0 15 2 click( 250 104 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n"
				   "99 0 14 2 choose( 0 120 )\n");
	else
		walk += at_step(6, "99 0 13 2 press( 1 120 )\n") + at_step(0, "99 0 14 2 choose( 2 120 )\n");
	w.run(walk + advance_to_the_end(), w.server_args() + " --mountinfo=" + shell_quote(mounts));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots(std::string("full_walk_dvd_") + c.name, 8);

	const std::vector<std::string> states = w.r.states();
	ASSERT_FALSE(states.empty());
	EXPECT_EQ(field(states[0], "title"), "Aviorel 10 Installer / Updater");
	EXPECT_EQ(field(states[0], "body"),
		  "Welcome to the Aviorel 10 Installer.  I will guide you through the process of "
		  "installing Aviorel_10_final.");
	size_t disc = 0, done = 0;
	const std::string asked = w.state_titled("Installing Scenery - Please change DVDs", 0, &disc);
	EXPECT_EQ(field(asked, "body"),
		  "Please insert DVD number 2, then wait a few moments for the DVD to be recognized "
		  "by your computer.")
		<< w.titles_text();
	const std::string result = w.state_titled("Finished Installing Aviorel", disc, &done);
	EXPECT_EQ(field(result, "body"), "Installation was successful.") << w.titles_text();
	EXPECT_EQ(field(result, "choices"), "[Check For Updates|Run Aviorel Now]");
	EXPECT_EQ(field(result, "back"), "1");
	EXPECT_EQ(field(result, "next"), "quit");
	// The install-information page never showed before the update, and the
	// update's pages came after the install's result, each in its turn (the
	// search and the checksums go on by themselves, so only the record of
	// the pages shown is sure to hold them).
	const size_t installed = w.shown_at("Finished Installing Aviorel");
	ASSERT_NE(installed, std::string::npos) << w.titles_text();
	EXPECT_EQ(w.shown_at("Search for Updates"), w.shown_at("Search for Updates", installed)) << w.titles_text();
	size_t at = installed;
	for (const char* title :
	     {"Search for Updates", "Checking Installed Files", "Check Disk Space", "Updating", "Finshed Web Update"}) {
		at = w.shown_at(title, at);
		ASSERT_NE(at, std::string::npos) << title << "\n" << w.titles_text();
	}
	if (!c.check_for_updates) {
		const std::string welcome = w.state_titled("Aviorel 10 Installer / Updater", done);
		EXPECT_EQ(field(welcome, "choices"),
			  "[Run Aviorel Now|Add Or Remove Scenery|Update Aviorel|Install A Second Copy of Aviorel]");
	}
	const std::string updated = states.back();
	EXPECT_EQ(field(updated, "title"), "Finshed Web Update") << w.titles_text();
	EXPECT_EQ(field(updated, "body"), "I have finished updating " + w.fresh + ".");

	// The servers' list and directory once, and the three files the discs
	// hold older: all of them the update's. The list and the directory say
	// in their user agent whether the beta box was ticked (the files' readers
	// send none).
	int lists = 0, directories = 0, files = 0;
	const std::string agent = c.check_for_updates ? "-beta-" : "-final-";
	for (const std::string& line : w.requests()) {
		if (line.find(" \"/_lookup_10_/") != std::string::npos) {
			++lists;
			EXPECT_NE(line.find(agent), std::string::npos) << line;
		} else if (line.find(" \"/Aviorel_10_final/directory.txt.zip\"") != std::string::npos) {
			++directories;
			EXPECT_NE(line.find(agent), std::string::npos) << line;
		} else if (line.find(" \"/Aviorel_10_final/") != std::string::npos) {
			++files;
		} else {
			ADD_FAILURE() << line;
		}
	}
	EXPECT_EQ(lists, 1);
	EXPECT_EQ(directories, 1);
	EXPECT_EQ(files, 3);
	w.check_copy(w.scenery_but(k_default_tiles));
	if (c.check_for_updates) {
		EXPECT_NE(read_file(w.r.prefs_path()).find("_get_beta 1\n"), std::string::npos)
			<< read_file(w.r.prefs_path());
	}

	std::map<std::string, std::string> work_after = items_below(w.r.work.path(), true);
	for (auto it = work_after.begin(); it != work_after.end();)
		it = it->first.rfind("Aerocase_", 0) == 0 || it->first == "walk.playback" ? work_after.erase(it)
											  : std::next(it);
	EXPECT_EQ(work_after, work_before);
}

INSTANTIATE_TEST_SUITE_P(Walks, FullWalkDvd,
			 testing::Values(DvdInstall{"check_for_updates", true}, DvdInstall{"back_then_update", false}),
			 [](const testing::TestParamInfo<DvdInstall>& i) { return std::string(i.param.name); });

} // namespace
