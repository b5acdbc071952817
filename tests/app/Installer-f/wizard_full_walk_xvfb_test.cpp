// The full-install wizard walked in the real program by a playback file,
// against a generated release served by two nginx on 127.0.0.1: with a copy
// already listed, the welcome page's new-install choice installs a second
// copy on the Desktop; every page is written to a screenshot, the new copy is
// checked file by file against the release's tree and the copies list names it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/utils/UTL_md5.h"
#include "playback_fixture.h"
#include "support/nginx_server.h"

using namespace playback_test;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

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
	// "body" runs to the end of the line.
	const size_t end = key == "title" ? state.find(" focus=", from)
			   : key == "body"  ? std::string::npos
					    : state.find(' ', from);
	return state.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string item_md5(const fs::path& p)
{
	std::error_code ec;
	if (fs::is_symlink(fs::symlink_status(p, ec))) {
		const std::string target = fs::read_symlink(p, ec).string();
		return UTL_md5_hex(target.data(), target.size());
	}
	const std::string data = read_file(p.string());
	return UTL_md5_hex(data.data(), data.size());
}

// Every file and link below `root`, with its signature.
std::map<std::string, std::string> items_below(const std::string& root)
{
	std::map<std::string, std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
	     it.increment(ec))
		if (it->is_symlink(ec) || it->is_regular_file(ec))
			out[fs::relative(it->path(), root).string()] = item_md5(it->path());
	return out;
}

// One page of the walk: wait for a new page, print its state, shoot it, then
// do `then`.
std::string page(const std::string& then)
{
	return "99 0 19 1 next_page( 120 )\n"
	       "99 0 1 0 state( )\n"
	       "99 0 0 0 shot( )\n" +
	       then;
}

// A release, two nginx serving it, a copy of its older release listed and an
// empty Desktop for the new copy.
struct FullInstall {
	explicit FullInstall(const std::string& release_options)
	{
		const CommandResult made =
			run_command("python3 " + shell_quote(source_dir() + "/tools/make_release.py") + " " +
					    shell_quote(rel.path()) + " --files 40 --total-mb 2 " + release_options,
				    true);
		if (made.status != 0)
			throw std::runtime_error("make_release failed: " + made.out);
		a = std::make_unique<NginxServer>(rel / "www/");
		b = std::make_unique<NginxServer>(rel / "www/");
		run_command("mkdir -p " + shell_quote(copy) + " " + shell_quote(r.home / "Desktop") + " " +
			    shell_quote(r.home / ".config/Aviorel") + " && cp -a " + shell_quote(rel / "old/.") + " " +
			    shell_quote(copy));
		write_file(copy + "Aviorel", "#!/bin/sh\nexit 0\n");
		run_command("chmod 755 " + shell_quote(copy + "Aviorel"));
		write_file(r.home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (r.home / "Desktop") + "\"\n");
		write_file(copies, copy + "\n");
	}
	// Welcome: the fourth choice installs another copy; the agreement wants
	// its box ticked; `scenery` on the scenery page; then Next on every page
	// until the last page's Quit.
	void walk(const std::string& scenery)
	{
		std::string walk = page("99 0 14 2 choose( 3 120 )\n");
		walk += page("99 0 18 1 advance( 120 )\n"); // servers
		walk += page("99 0 18 1 advance( 120 )\n"); // destination
		walk += page("99 0 15 2 click( 250 325 )\n99 0 18 1 advance( 120 )\n"); // agreement
		walk += page("99 0 12 1 ready( 120 )\n" + scenery + "99 0 18 1 advance( 120 )\n");
		for (int i = 0; i < 12; ++i)
			walk += page("99 0 18 1 advance( 300 )\n");
		walk += "99 0 2 0 quit( )\n";
		const std::string args = "--lookup_host=127.0.0.1:" + std::to_string(a->port()) +
					 " --server=127.0.0.1:" + std::to_string(a->port()) + "/" +
					 " --add_server=127.0.0.1:" + std::to_string(b->port()) + "/";
		run_playback(r, walk, args, 600);
	}
	// The screenshots, kept with the test screens as <name>_N.png.
	void keep_shots(const std::string& name)
	{
		run_command("mkdir -p " + shell_quote(test_screens_folder()));
		for (int i = 1;; ++i) {
			const std::string shot = r.work / ("Aerocase_" + std::to_string(i) + ".png");
			if (!file_exists_at(shot)) {
				EXPECT_GE(i, 8) << "too few screenshots";
				break;
			}
			EXPECT_EQ(read_png(shot).width, 800) << shot;
			run_command("cp " + shell_quote(shot) + " " +
				    shell_quote(test_screens_folder() + name + "_" + std::to_string(i) + ".png"));
		}
	}
	// The new copy holds the release's tree but the scenery `left_out`, and
	// the usage-data file.
	void check_copy(const std::set<std::string>& left_out = {})
	{
		const std::map<std::string, std::string> got = items_below(fresh);
		std::map<std::string, std::string> want = items_below(rel / "tree");
		ASSERT_FALSE(want.empty());
		for (const std::string& path : left_out)
			ASSERT_EQ(want.erase(path), 1u) << path;
		for (const auto& [path, md5] : want) {
			const auto it = got.find(path);
			if (it == got.end())
				ADD_FAILURE() << "missing " << path;
			else
				EXPECT_EQ(it->second, md5) << path;
		}
		EXPECT_TRUE(got.count(k_usage_data));
		for (const auto& [path, md5] : got)
			if (!want.count(path) && path != k_usage_data)
				ADD_FAILURE() << "not wanted: " << path;
		// The copies list names both copies.
		const std::string listed = read_file(copies);
		EXPECT_NE(listed.find(copy + "\n"), std::string::npos) << listed;
		EXPECT_NE(listed.find(fresh + "\n"), std::string::npos) << listed;
	}
	std::string titles() const
	{
		std::string out;
		for (const std::string& s : r.states())
			out += field(s, "title") + "\n";
		return out;
	}

	static constexpr const char* k_usage_data = "Output/preferences/Aviorel Analytics.prf";
	TempDir rel;
	std::unique_ptr<NginxServer> a, b;
	ProgramRun r;
	const std::string copy = r.home / "Old Copy/";
	const std::string fresh = r.home / "Desktop/Aviorel 10/";
	const std::string copies = r.home / ".config/Aviorel/aviorel_install_10.txt";
};

TEST(FullWalk, NetInstallOfASecondCopyFromTwoServers)
{
	FullInstall w("");
	w.walk("");
	ASSERT_EQ(w.r.status, 0) << w.r.out << w.r.err << "\nlog:\n" << read_file(w.r.log_path());
	const std::vector<std::string> states = w.r.states();
	ASSERT_FALSE(states.empty());
	EXPECT_EQ(field(states.back(), "title"), "Finished Installing Aviorel") << w.titles();
	w.keep_shots("full_walk");
	w.check_copy();
	// Both servers were asked for files.
	EXPECT_FALSE(w.a->access_log().empty());
	EXPECT_FALSE(w.b->access_log().empty());
}

// On the map, Select None and then a click on the offered tile over central
// Africa (not one of the default regions): the scenery installed is that
// tile's files, no other tile's.
TEST(FullWalk, TheTilesPickedOnTheMapAreTheSceneryInstalled)
{
	FullInstall w("--scenery");
	// The map's 10-degree tiles are 14 units square, tile (0, 0) at (248, 150)
	// (y up); Select None is at (703, 133).
	const int lon = 20, lat = 9;
	w.walk("99 0 15 2 click( 703 133 )\n99 0 1 0 state( )\n"
	       "99 0 15 2 click( " +
	       std::to_string(248 + 14 * lon + 7) + " " + std::to_string(150 + 14 * lat + 7) +
	       " )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n");
	ASSERT_EQ(w.r.status, 0) << w.r.out << w.r.err << "\nlog:\n" << read_file(w.r.log_path());
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 7u) << w.titles();
	EXPECT_EQ(field(states.back(), "title"), "Finished Installing Aviorel") << w.titles();
	EXPECT_EQ(field(states[4], "title"), "Select Scenery");
	EXPECT_EQ(field(states[6], "title"), "Select Scenery");
	// The tile is drawn wanted now: the page as it came (shot 5) against the
	// page with the one tile (shot 6), inside the tile's square (y down).
	const Image before = read_png(w.r.work / "Aerocase_5.png"), after = read_png(w.r.work / "Aerocase_6.png");
	ASSERT_EQ(before.width, 800);
	ASSERT_EQ(after.width, 800);
	int changed = 0;
	const int left = 248 + 14 * lon, top = 600 - (150 + 14 * (lat + 1));
	for (int y = top + 2; y < top + 12; ++y)
		for (int x = left + 2; x < left + 12; ++x)
			changed += memcmp(before.at(x, y), after.at(x, y), size_t(before.channels)) != 0;
	EXPECT_GT(changed, 50);
	w.keep_shots("full_walk_scenery");

	std::set<std::string> left_out;
	int kept = 0;
	std::istringstream lines(read_file(w.rel / "scenery.tsv"));
	for (std::string line; std::getline(lines, line);) {
		std::vector<std::string> cell;
		std::istringstream cells(line);
		for (std::string c; std::getline(cells, c, '\t');)
			cell.push_back(c);
		if (cell.at(1) == std::to_string(lon) && cell.at(2) == std::to_string(lat))
			++kept;
		else
			left_out.insert(cell.at(0));
	}
	ASSERT_GT(kept, 0);
	ASSERT_FALSE(left_out.empty());
	w.check_copy(left_out);
}

} // namespace
