// The scenery wizard walked in the real program by a playback file, started
// on a copy with "-path SCN<copy>/" against a generated release served by
// two nginx on 127.0.0.1: one tile added on the map and one taken away; every
// page is written to a screenshot and the copy is compared, file by file and
// folder by folder, with what it held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "walk_fixture.h"

using namespace walk_test;

namespace {

// The copy holds the tiles of the default regions (North America, Europe,
// Australia); the walk adds the one over central Africa and takes Europe's
// away.
TEST(SceneryWalk, OneTileAddedOneRemoved)
{
	Walk w("--scenery");
	const std::pair<int, int> added{20, 9}, removed{18, 14};
	const std::set<std::pair<int, int>> installed{{10, 13}, {18, 14}, {31, 6}};
	const auto scenery = w.scenery();
	ASSERT_TRUE(scenery.count(added));
	ASSERT_TRUE(scenery.count(removed));
	run_command("mkdir -p " + shell_quote(w.copy) + " && cp -a " + shell_quote(w.rel / "tree/.") + " " +
		    shell_quote(w.copy));
	// The tiles not installed: neither their files nor their folders. The
	// folders every install makes are there.
	for (const std::string& path : w.scenery_but(installed))
		run_command("rm -rf " + shell_quote(fs::path(w.copy + path).parent_path().string()));
	for (const char* folder : {"FMS plans", "logbooks", "preferences", "replays", "situations"})
		run_command("mkdir -p " + shell_quote(w.copy + "Output/" + folder));
	const std::map<std::string, std::string> before = items_below(w.copy, true);

	// The welcome page, then on the map a click on each of the two tiles
	// (the demo's scenery walk too).
	const std::string walk = walk_file("scenery_two_tiles");
	ASSERT_NE(walk.find(click_tile(added.first, added.second)), std::string::npos) << walk;
	ASSERT_NE(walk.find(click_tile(removed.first, removed.second)), std::string::npos) << walk;
	w.run(walk + advance_to_the_end(), w.server_args(), "-path " + shell_quote("SCN" + w.copy));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("scenery_walk", 3);

	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 4u) << w.titles_text();
	EXPECT_EQ(field(states[0], "title"), "Aviorel 10 Installer");
	size_t map = 0;
	EXPECT_FALSE(w.state_titled("Select Scenery", 0, &map).empty()) << w.titles_text();
	for (size_t i = map; i < map + 3 && i < states.size(); ++i) {
		EXPECT_EQ(field(states[i], "title"), "Select Scenery") << i;
		// Back passes over the copy picker, the scan and the servers.
		EXPECT_EQ(field(states[i], "back"), "1");
	}
	const std::string done = states.back();
	EXPECT_EQ(field(done, "title"), "Finished With Add/Remove Scenery") << w.titles_text();
	EXPECT_EQ(field(done, "body"),
		  "I have successfully added and removed scenery to match your choices on the map.");
	EXPECT_EQ(field(done, "choices"), "[Check For Updates|Run Aviorel Now]");
	EXPECT_EQ(field(done, "back"), "0");
	EXPECT_EQ(field(done, "next"), "quit");

	// The copy: the added tile's files as the release has them, with their
	// folders; the removed tile's files gone with the folders they emptied;
	// nothing else changed.
	std::map<std::string, std::string> want = before;
	const std::map<std::string, std::string> tree = items_below(w.rel / "tree");
	for (const std::string& path : scenery.at(added)) {
		want[path] = tree.at(path);
		for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path())
			want[p.string() + "/"] = "folder";
	}
	for (const std::string& path : scenery.at(removed)) {
		ASSERT_EQ(want.erase(path), 1u) << path;
		const std::string folder = fs::path(path).parent_path().string() + "/";
		ASSERT_TRUE(before.count(folder)) << folder;
		want.erase(folder);
	}
	EXPECT_EQ(items_below(w.copy, true), want);

	// The servers were asked for the added tile's files, no other scenery.
	int fetched = 0;
	std::string tile = "/" + fs::path(scenery.at(added).front()).parent_path().filename().string() + "/";
	for (size_t at; (at = tile.find('+')) != std::string::npos;)
		tile.replace(at, 1, "%2B"); // as sent
	for (const std::string& line : w.requests())
		if (line.find("Global%20Scenery") != std::string::npos) {
			++fetched;
			EXPECT_NE(line.find(tile), std::string::npos) << line;
		}
	EXPECT_EQ(fetched, 3);
}

} // namespace
