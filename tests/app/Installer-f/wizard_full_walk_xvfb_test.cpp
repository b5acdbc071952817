// The full-install wizard walked in the real program by a playback file,
// against a generated release served by two nginx on 127.0.0.1: with a copy
// already listed, the welcome page's new-install choice installs a second
// copy on the Desktop; every page is written to a screenshot, the new copy is
// checked file by file against the release's tree and the copies list names it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
	const size_t end = key == "title" ? state.find(" focus=", from) : state.find(' ', from);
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

TEST(FullWalk, NetInstallOfASecondCopyFromTwoServers)
{
	TempDir rel;
	const CommandResult made = run_command("python3 " + shell_quote(source_dir() + "/tools/make_release.py") +
						       " " + shell_quote(rel.path()) + " --files 40 --total-mb 2",
					       true);
	ASSERT_EQ(made.status, 0) << made.out;
	NginxServer a(rel / "www/"), b(rel / "www/");

	ProgramRun r;
	// A copy of the older release, listed; the Desktop (empty) takes the new one.
	const std::string copy = r.home / "Old Copy/";
	const std::string desktop = r.home / "Desktop/";
	run_command("mkdir -p " + shell_quote(copy) + " " + shell_quote(desktop) + " " +
		    shell_quote(r.home / ".config/Aviorel") + " && cp -a " + shell_quote(rel / "old/.") + " " +
		    shell_quote(copy));
	write_file(copy + "Aviorel", "#!/bin/sh\nexit 0\n");
	run_command("chmod 755 " + shell_quote(copy + "Aviorel"));
	write_file(r.home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (r.home / "Desktop") + "\"\n");
	const std::string copies = r.home / ".config/Aviorel/aviorel_install_10.txt";
	write_file(copies, copy + "\n");

	// Welcome: the fourth choice installs another copy; the agreement wants
	// its box ticked; then Next on every page until the last page's Quit.
	std::string walk = page("99 0 14 2 choose( 3 120 )\n");
	walk += page("99 0 18 1 advance( 120 )\n"); // servers
	walk += page("99 0 18 1 advance( 120 )\n"); // destination
	walk += page("99 0 15 2 click( 250 325 )\n99 0 18 1 advance( 120 )\n"); // agreement
	for (int i = 0; i < 12; ++i)
		walk += page("99 0 18 1 advance( 300 )\n");
	walk += "99 0 2 0 quit( )\n";

	const std::string args = "--lookup_host=127.0.0.1:" + std::to_string(a.port()) +
				 " --server=127.0.0.1:" + std::to_string(a.port()) + "/" +
				 " --add_server=127.0.0.1:" + std::to_string(b.port()) + "/";
	run_playback(r, walk, args, 600);
	const std::vector<std::string> states = r.states();
	std::string titles;
	for (const std::string& s : states)
		titles += field(s, "title") + "\n";
	ASSERT_EQ(r.status, 0) << r.out << r.err << "\nlog:\n" << read_file(r.log_path());
	ASSERT_FALSE(states.empty());
	EXPECT_EQ(field(states.back(), "title"), "Finished Installing Aviorel") << titles;

	// Every page shot, and kept with the test screens.
	run_command("mkdir -p " + shell_quote(test_screens_folder()));
	for (size_t i = 1; i <= states.size(); ++i) {
		const std::string shot = r.work / ("Aerocase_" + std::to_string(i) + ".png");
		const Image img = read_png(shot);
		EXPECT_EQ(img.width, 800) << shot;
		run_command("cp " + shell_quote(shot) + " " +
			    shell_quote(test_screens_folder() + "full_walk_" + std::to_string(i) + ".png"));
	}

	// The new copy holds the release's tree.
	const std::string fresh = desktop + "Aviorel 10/";
	const std::map<std::string, std::string> got = items_below(fresh), want = items_below(rel / "tree");
	ASSERT_FALSE(want.empty());
	for (const auto& [path, md5] : want) {
		const auto it = got.find(path);
		if (it == got.end())
			ADD_FAILURE() << "missing " << path;
		else
			EXPECT_EQ(it->second, md5) << path;
	}
	// and the usage-data file, nothing else.
	EXPECT_TRUE(got.count("Output/preferences/Aviorel Analytics.prf"));
	for (const auto& [path, md5] : got)
		if (!want.count(path) && path != "Output/preferences/Aviorel Analytics.prf")
			ADD_FAILURE() << "not in the release: " << path;

	// The copies list names both copies.
	const std::string listed = read_file(copies);
	EXPECT_NE(listed.find(copy + "\n"), std::string::npos) << listed;
	EXPECT_NE(listed.find(fresh + "\n"), std::string::npos) << listed;

	// Both servers were asked for files.
	EXPECT_FALSE(a.access_log().empty());
	EXPECT_FALSE(b.access_log().empty());
}

} // namespace
