#ifndef WALK_FIXTURE_H
#define WALK_FIXTURE_H

// The wizard walked in the real program by a playback file (playback_fixture.h)
// against a release of tools/make_release.py served by two nginx on
// 127.0.0.1, with a sandbox home whose Desktop is where a new copy goes: the
// walk's pieces, the state line's fields, the trees to compare and the
// screenshots kept in <build>/test_screens/.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_map.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_prompts.h"
#include "core/ui/hl_init.h"
#include "core/utils/UTL_md5.h"
#include "playback_fixture.h"
#include "support/nginx_server.h"

namespace walk_test {

using namespace playback_test;
using namespace test_support;
namespace fs = std::filesystem;

inline std::string test_screens_folder()
{
	const std::string program = program_path();
	return program.substr(0, program.rfind('/') + 1) + "test_screens/";
}

// The state line's field `key`: "title" runs to " focus=", "choices" to its
// "]", "body" to the end of the line.
inline std::string field(const std::string& state, const std::string& key)
{
	const size_t at = state.find(" " + key + "=");
	if (at == std::string::npos)
		return "?";
	const size_t from = at + key.size() + 2;
	const size_t end = key == "title"     ? state.find(" focus=", from)
			   : key == "choices" ? state.find("] body=", from) + 1
			   : key == "body"    ? std::string::npos
					      : state.find(' ', from);
	return state.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

inline std::string item_md5(const fs::path& p)
{
	std::error_code ec;
	if (fs::is_symlink(fs::symlink_status(p, ec))) {
		const std::string target = fs::read_symlink(p, ec).string();
		return UTL_md5_hex(target.data(), target.size());
	}
	const std::string data = read_file(p.string());
	return UTL_md5_hex(data.data(), data.size());
}

// Every file and link below `root` with its signature, and every folder
// ("/" at its end, signature "folder").
inline std::map<std::string, std::string> items_below(const std::string& root, bool folders = false)
{
	std::map<std::string, std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
	     it.increment(ec)) {
		const std::string rel = fs::relative(it->path(), root).string();
		if (it->is_symlink(ec) || it->is_regular_file(ec))
			out[rel] = item_md5(it->path());
		else if (folders && it->is_directory(ec))
			out[rel + "/"] = "folder";
	}
	return out;
}

// A walk's piece kept as a file in tests/data/walks/ (the demo walks by the
// same files); a walk is its pieces one after another.
inline std::string walk_file(const std::string& name)
{
	const std::string path = source_dir() + "/tests/data/walks/" + name + ".playback";
	const std::string walk = read_file(path);
	if (walk.empty())
		throw std::runtime_error("no walk in " + path);
	return walk;
}

// Points of the pages, in units of sub-window 0, y up, as the playback's
// click record takes them.
inline std::string xy(int x, int y)
{
	return std::to_string(x) + " " + std::to_string(y);
}
// The centre of map tile (lon, lat).
inline std::string tile_point(int lon, int lat)
{
	return xy(k_map_left + k_map_tile * lon + k_map_tile / 2, k_map_bottom + k_map_tile * lat + k_map_tile / 2);
}
inline std::string click_tile(int lon, int lat)
{
	return "99 0 15 2 click( " + tile_point(lon, lat) + " )\n";
}
// Select None, under the map: a point inside its label, which ends at the
// bottom bar's right edge.
inline std::string click_select_none()
{
	return "99 0 15 2 click( " + xy(k_bar_right - 67, k_map_buttons_y + 11) + " )\n";
}
// The agreement page's "I agree" box.
inline std::string click_agree()
{
	return "99 0 15 2 click( " + xy(k_eula_agree_x, k_eula_agree_y) + " )\n";
}
// A prompt's sub-window `win` up (wizard_prompts.h): its state and shot,
// then a click on its button at `at`.
inline std::string prompt(int win, prompt_button_place at)
{
	return "99 0 10 3 wait( -1 " + std::to_string(win) + " 200 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n" +
	       "99 0 15 2 click( " + xy(at.x, at.y) + " )\n";
}
// The rectangle of map tile (lon, lat) in a screenshot of the main screen
// (pixels, y down): {left, top}.
inline std::pair<int, int> tile_in_shot(int lon, int lat)
{
	return {k_map_left + k_map_tile * lon, k_main_window_height - (k_map_bottom + k_map_tile * (lat + 1))};
}

// Pieces of a walk. A page that shows for two frames at least: wait for it
// (a page other than the one found last), print its state, shoot it, then
// `then`.
inline std::string page(const std::string& then)
{
	return "99 0 19 1 next_page( 120 )\n"
	       "99 0 1 0 state( )\n"
	       "99 0 0 0 shot( )\n" +
	       then;
}
// The `step`-th page of its wizard (from 0) once it is ready, its state and
// shot, then `then`. The walk goes on from it with press, choose or click
// records (advance goes by the page next_page found last).
inline std::string at_step(int step, const std::string& then)
{
	return "99 0 10 3 wait( " + std::to_string(step) +
	       " 0 120 )\n"
	       "99 0 12 1 ready( 120 )\n"
	       "99 0 1 0 state( )\n"
	       "99 0 0 0 shot( )\n" +
	       then;
}
// Next (or the Quit in its place) on every page from here until the
// program ends.
inline std::string advance_to_the_end()
{
	return walk_file("to_the_end");
}
// The new install's pages up to the scenery page's Next: the welcome page's
// Next (or, with copies, its fourth choice), the destination, the agreement
// with its box ticked, and `scenery` on the scenery page; four screenshots.
inline std::string new_install(bool second_copy, const std::string& scenery = "")
{
	return walk_file(second_copy ? "full_welcome_second_copy" : "full_welcome_next") +
	       walk_file("full_destination_agreement") +
	       page("99 0 12 1 ready( 120 )\n" + scenery + "99 0 18 1 advance( 120 )\n");
}

// A mountinfo line naming `point` on a device that does not exist, escaped
// as the kernel escapes it.
inline std::string mount_line(int id, const std::string& point)
{
	std::string escaped;
	for (char c : point) {
		if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
			char buf[8];
			snprintf(buf, sizeof buf, "\\%03o", unsigned(static_cast<unsigned char>(c)));
			escaped += buf;
		} else {
			escaped += c;
		}
	}
	return std::to_string(id) + " 1 11:" + std::to_string(id) + " / " + escaped +
	       " ro,relatime shared:7 - iso9660 /dev/aviorel-test-no-such-disc" + std::to_string(id) + " ro\n";
}

// A release, two nginx serving it (`server_extra` in both), a sandbox home
// with an empty Desktop and, when asked, a copy of the older release listed
// as installed.
struct Walk {
	explicit Walk(const std::string& release_options, bool listed_copy = false,
		      const std::string& server_extra = "")
	{
		const CommandResult made = run_command(
			shell_quote(python_path()) + " " + shell_quote(source_dir() + "/tools/make_release.py") + " " +
				shell_quote(rel.path()) + " --files 40 --total-mb 2 " + release_options,
			true);
		if (made.status != 0)
			throw std::runtime_error("make_release failed: " + made.out);
		a = std::make_unique<NginxServer>(rel / "www/", server_extra);
		b = std::make_unique<NginxServer>(rel / "www/", server_extra);
		run_command("mkdir -p " + shell_quote(r.home / "Desktop") + " " +
			    shell_quote(r.home / ".config/Aviorel"));
		write_file(r.home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (r.home / "Desktop") + "\"\n");
		if (listed_copy) {
			run_command("mkdir -p " + shell_quote(copy) + " && cp -a " + shell_quote(rel / "old/.") + " " +
				    shell_quote(copy));
			write_file(copy + "Aviorel", "#!/bin/sh\nexit 0\n");
			run_command("chmod 755 " + shell_quote(copy + "Aviorel"));
			write_file(copies, copy + "\n");
		}
	}

	// The lookup host and the first server are server a, the second server b.
	std::string server_args() const
	{
		return "--lookup_host=127.0.0.1:" + std::to_string(a->port()) +
		       " --server=127.0.0.1:" + std::to_string(a->port()) + "/" +
		       " --add_server=127.0.0.1:" + std::to_string(b->port()) + "/";
	}
	// Plays `walk`; the run ends before the test's own time runs out (a
	// test of two runs gives each less). Its end is checked as run_playback
	// checks it: set r.expect_status and r.expect_alerts first when the walk
	// ends otherwise than with status 0 and no alert.
	void run(const std::string& walk, const std::string& args, const std::string& first_args = "",
		 int seconds = 270)
	{
		run_playback(r, walk, args, seconds, first_args);
	}
	// The last run's screenshots go, so that the next run's are numbered
	// from 1 (keep them first).
	void clear_shots() { run_command("rm -f " + shell_quote(r.work.path()) + "/Aerocase_[0-9]*.png"); }
	std::string report() const { return r.out + r.err + "\nlog:\n" + read_file(r.log_path()); }

	std::vector<std::string> titles() const
	{
		std::vector<std::string> out;
		for (const std::string& s : r.states())
			out.push_back(field(s, "title"));
		return out;
	}
	// The state lines' titles, then the record of the pages shown.
	std::string titles_text() const
	{
		std::string out = "state lines:\n";
		for (const std::string& t : titles())
			out += t + "\n";
		out += "pages shown:\n";
		for (const std::string& t : shown())
			out += t + "\n";
		return out;
	}
	// The titles of the pages the wizard showed, in order, from the run's
	// record: a page that went on by itself before a walk's hold could see
	// it is there too.
	std::vector<std::string> shown() const
	{
		std::vector<std::string> out;
		for (const std::string& p : r.pages())
			out.push_back(field(p, "title"));
		return out;
	}
	// The place of the first page shown with the title at or after `from`;
	// npos when none.
	size_t shown_at(const std::string& title, size_t from = 0) const
	{
		const std::vector<std::string> s = shown();
		for (size_t i = from; i < s.size(); ++i)
			if (s[i] == title)
				return i;
		return std::string::npos;
	}
	// The first state line at or after `from` with the title; empty when none.
	std::string state_titled(const std::string& title, size_t from = 0, size_t* index = nullptr) const
	{
		const std::vector<std::string> s = r.states();
		for (size_t i = from; i < s.size(); ++i)
			if (field(s[i], "title") == title) {
				if (index)
					*index = i;
				return s[i];
			}
		return "";
	}

	// The screenshots, kept with the test screens as <name>_N.png (an
	// earlier run's go first).
	void keep_shots(const std::string& name, int at_least)
	{
		run_command("mkdir -p " + shell_quote(test_screens_folder()) + " && rm -f " +
			    shell_quote(test_screens_folder() + name + "_") + "[0-9]*.png");
		for (int i = 1;; ++i) {
			const std::string shot = shot_path(i);
			if (!file_exists_at(shot)) {
				EXPECT_GT(i, at_least) << "too few screenshots";
				break;
			}
			EXPECT_EQ(read_png(shot).width, 800) << shot;
			run_command("cp " + shell_quote(shot) + " " +
				    shell_quote(test_screens_folder() + name + "_" + std::to_string(i) + ".png"));
		}
	}
	std::string shot_path(int i) const { return r.work / ("Aerocase_" + std::to_string(i) + ".png"); }

	// The release's scenery files by tile.
	std::map<std::pair<int, int>, std::vector<std::string>> scenery() const
	{
		std::map<std::pair<int, int>, std::vector<std::string>> out;
		std::istringstream lines(read_file(rel / "scenery.tsv"));
		for (std::string line; std::getline(lines, line);) {
			std::vector<std::string> cell;
			std::istringstream cells(line);
			for (std::string c; std::getline(cells, c, '\t');)
				cell.push_back(c);
			out[{std::stoi(cell.at(1)), std::stoi(cell.at(2))}].push_back(cell.at(0));
		}
		return out;
	}
	// The scenery files of every tile but `kept`.
	std::set<std::string> scenery_but(const std::set<std::pair<int, int>>& kept) const
	{
		std::set<std::string> out;
		for (const auto& [tile, paths] : scenery())
			if (!kept.count(tile))
				out.insert(paths.begin(), paths.end());
		return out;
	}

	// Both servers' requests, in order per server: every request answered
	// so far (nginx logs a request after its answer, which the program may
	// have read and ended before).
	std::vector<std::string> requests() const
	{
		std::vector<std::string> out = a->settled_access_log();
		for (const std::string& line : b->settled_access_log())
			out.push_back(line);
		return out;
	}

	// The release's files from its manifest: path -> (md5, older md5), the
	// md5 "GONE" for a file the release drops, the older one empty when the
	// older release had the file as it is now (or not at all).
	std::map<std::string, std::pair<std::string, std::string>> manifest() const
	{
		std::map<std::string, std::pair<std::string, std::string>> out;
		std::istringstream lines(read_file(rel / "manifest.tsv"));
		for (std::string line; std::getline(lines, line);) {
			std::vector<std::string> cell;
			std::istringstream cells(line);
			for (std::string c; std::getline(cells, c, '\t');)
				cell.push_back(c);
			out[cell.at(0)] = {cell.at(1), cell.at(2) == "-" ? "" : cell.at(2)};
		}
		return out;
	}

	// `folder` holds the release's tree, file by file and folder by folder,
	// and the folders every install makes, but where `differs` says
	// otherwise (path -> signature; "" for a file it must not hold).
	void check_tree(const std::string& folder, const std::map<std::string, std::string>& differs = {})
	{
		const std::map<std::string, std::string> got = items_below(folder, true);
		std::map<std::string, std::string> want = items_below(rel / "tree", true);
		ASSERT_FALSE(want.empty());
		for (const char* made : k_made_folders)
			want[made] = "folder";
		for (const auto& [path, md5] : differs) {
			if (md5.empty())
				ASSERT_EQ(want.erase(path), 1u) << path;
			else
				want[path] = md5;
		}
		for (const auto& [path, md5] : want) {
			const auto it = got.find(path);
			if (it == got.end())
				ADD_FAILURE() << "missing " << path;
			else
				EXPECT_EQ(it->second, md5) << path;
		}
		for (const auto& [path, md5] : got)
			if (!want.count(path))
				ADD_FAILURE() << "not wanted: " << path;
	}

	// The new copy holds the release's tree but the files `left_out`, and
	// the usage-data file; the copies list names it.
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
		EXPECT_NE(read_file(copies).find(fresh + "\n"), std::string::npos) << read_file(copies);
	}

	static constexpr const char* k_usage_data = "Output/preferences/Aviorel Analytics.prf";
	// The folders every install makes in the copy.
	static constexpr const char* k_made_folders[] = {"Output/",	     "Output/FMS plans/",
							 "Output/logbooks/", "Output/preferences/",
							 "Output/replays/",  "Output/situations/"};
	TempDir rel;
	std::unique_ptr<NginxServer> a, b;
	ProgramRun r;
	const std::string copy = r.home / "Old Copy/";
	const std::string fresh = r.home / "Desktop/Aviorel 10/";
	const std::string copies = r.home / ".config/Aviorel/aviorel_install_10.txt";
};

} // namespace walk_test

#endif
