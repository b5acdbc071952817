// The update wizard walked in the real program by a playback file, started
// on a copy with "-path <copy>/" against a generated release served by two
// nginx on 127.0.0.1: from the welcome page to the result page, the
// keep-or-overwrite and stop-or-continue prompts answered by clicks where
// they are drawn, failures before any file and a quit mid-install. Every
// page is written to a screenshot; the copy is checked file by file and
// folder by folder against the release's tree.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "walk_fixture.h"

using namespace walk_test;

namespace {

const char* const k_release = "Aviorel_10_final";

// The update wizard's pages without a parent, by their place in its list:
// welcome, install information, scan, disk space, install run, result.
const int k_step_check_disk = 3, k_step_run = 4;

const char* const k_welcome_body =
	"I will guide you through the process of updating your copy of Aviorel 10 to the latest version.";
const char* const k_try_again = "There was a problem updating Aviorel.  Please try the updater again later or contact "
				"Merovan tech support for help.";
const char* const k_check_connection = "There was a problem updating Aviorel.  Please check your internet connection "
				       "and try again, or contact Merovan tech support for help.";
// The state line writes a line break as "\n".
const char* const k_technical = "\\n\\n(The technical problem was: ";

// A file of the release served alone in its zip, which the older release
// does not have.
const char* const k_failing_file = "Resources/data 1/file_00001.bin";

std::string on_copy(const Walk& w)
{
	return "-path " + shell_quote(w.copy);
}

// The welcome page's Next, then the disk-space page's Next, found by its
// place in the list (the install information and the scan before it go on
// by themselves, maybe before they are drawn twice).
std::string to_the_install()
{
	return page("99 0 18 1 advance( 120 )\n") + at_step(k_step_check_disk, "99 0 13 2 press( 2 120 )\n");
}

// The stop-or-continue prompt's buttons: Stop (Cancel in the error prompt)
// and Continue.
constexpr prompt_button_place k_upper = k_abort_first_at, k_lower = k_abort_second_at;

// The copy of the older release: the files the release changed with their
// older contents, and the ones it drops.
void lay_out_old_copy(const Walk& w)
{
	run_command("mkdir -p " + shell_quote(w.copy) + " && cp -a " + shell_quote(w.rel / "old/.") + " " +
		    shell_quote(w.copy));
}

// A request's URI as the server read it ("%20" a blank).
std::string uri_of(const std::string& line)
{
	const size_t from = line.find('"') + 1;
	const std::string sent = line.substr(from, line.find('"', from) - from);
	std::string out;
	for (size_t i = 0; i < sent.size(); ++i) {
		if (sent[i] == '%' && i + 2 < sent.size()) {
			out += char(std::strtol(sent.substr(i + 1, 2).c_str(), nullptr, 16));
			i += 2;
		} else {
			out += sent[i];
		}
	}
	return out;
}

// The release's files the servers serve, as asked for ("/<release>/...").
std::set<std::string> served_files(const Walk& w)
{
	std::set<std::string> out;
	const std::string root = w.rel / "www/";
	for (const auto& [path, md5] : items_below(root + k_release))
		if (path != "directory.txt.zip")
			out.insert("/" + std::string(k_release) + "/" + path);
	return out;
}

// The requests answered since `a_from`/`b_from` lines of the servers' logs.
std::vector<std::string> requests_since(const Walk& w, size_t a_from, size_t b_from)
{
	std::vector<std::string> out;
	const std::vector<std::string> a = w.a->settled_access_log(), b = w.b->settled_access_log();
	out.insert(out.end(), a.begin() + long(std::min(a_from, a.size())), a.end());
	out.insert(out.end(), b.begin() + long(std::min(b_from, b.size())), b.end());
	return out;
}

// The files the install asked for (200 answers), by URI.
std::multiset<std::string> files_fetched(const std::vector<std::string>& requests)
{
	std::multiset<std::string> out;
	const std::string prefix = "/" + std::string(k_release) + "/";
	for (const std::string& line : requests) {
		const std::string uri = uri_of(line);
		if (uri.rfind(prefix, 0) == 0 && uri != prefix + "directory.txt.zip" &&
		    line.find("\" 200 ") != std::string::npos)
			out.insert(uri);
	}
	return out;
}

bool ends_with(const std::string& s, const std::string& end)
{
	return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void expect_welcome(const std::string& state)
{
	EXPECT_EQ(field(state, "title"), "Aviorel 10 Web Updater") << state;
	EXPECT_EQ(field(state, "body"), k_welcome_body);
	EXPECT_EQ(field(state, "back"), "0");
	EXPECT_EQ(field(state, "next"), "1");
	EXPECT_EQ(field(state, "prefs"), "1");
}

void expect_disk_space(const Walk& w)
{
	const std::string disk = w.state_titled("Check Disk Space");
	ASSERT_FALSE(disk.empty()) << w.titles_text();
	const std::string body = field(disk, "body");
	EXPECT_EQ(body.rfind("You are about to download ", 0), 0u) << body;
	EXPECT_TRUE(ends_with(body, " of compressed data to update to " + std::string(k_release) + ".")) << body;
}

void expect_finished(const std::string& state, const std::string& body)
{
	EXPECT_EQ(field(state, "title"), "Finshed Web Update") << state;
	EXPECT_EQ(field(state, "body"), body);
	EXPECT_EQ(field(state, "choices"), "[Fly Aviorel Now]");
	EXPECT_EQ(field(state, "back"), "0");
	EXPECT_EQ(field(state, "next"), "quit");
}

// A failed update's result page: `wording`, the technical text, no choice.
void expect_failed(const std::string& state, const std::string& wording)
{
	EXPECT_EQ(field(state, "title"), "Finshed Web Update") << state;
	const std::string body = field(state, "body");
	EXPECT_EQ(body.rfind(wording + k_technical, 0), 0u) << body;
	EXPECT_GT(body.size(), wording.size() + strlen(k_technical) + 2) << "no technical text: " << body;
	EXPECT_TRUE(ends_with(body, ".)")) << body;
	EXPECT_EQ(field(state, "choices"), "[]");
	EXPECT_EQ(field(state, "back"), "0");
	EXPECT_EQ(field(state, "next"), "quit");
}

// ---------------------------------------------------------------------------
// An empty folder gets every file of the release; run again on the copy
// now up to date, the servers are asked for the list and the directory and
// no file.

TEST(UpdateProgramWalk, AnEmptyFolderGetsEveryFileThenTheUpToDateCopyFetchesNone)
{
	Walk w("");
	run_command("mkdir -p " + shell_quote(w.copy));
	// The list of copies links to a file of the user's: the registration
	// replaces the link, never writing through it.
	const std::string precious = w.r.home / "precious.txt",
			  list = w.r.home / ".config/Aviorel/aviorel_install_10.txt";
	write_file(precious, "the user's own\n");
	ASSERT_EQ(symlink(precious.c_str(), list.c_str()), 0);
	w.run(advance_to_the_end(), w.server_args(), on_copy(w), 140);
	ASSERT_EQ(w.r.status, 0) << w.report();
	EXPECT_EQ(read_file(precious), "the user's own\n");
	EXPECT_FALSE(fs::is_symlink(list));
	EXPECT_EQ(read_file(list), w.copy + "\n");
	w.keep_shots("update_walk_empty", 3);
	std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 3u) << w.titles_text();
	expect_welcome(states[0]);
	expect_disk_space(w);
	expect_finished(states.back(), "I have finished updating " + w.copy + ".");
	w.check_tree(w.copy);
	// Each of the release's files once, from either server.
	const std::multiset<std::string> fetched = files_fetched(w.requests());
	const std::set<std::string> served = served_files(w);
	EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()), served);
	EXPECT_EQ(fetched.size(), served.size());

	const size_t a_from = w.a->settled_access_log().size(), b_from = w.b->settled_access_log().size();
	w.clear_shots();
	w.run(advance_to_the_end(), w.server_args(), on_copy(w), 140);
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_current", 2);
	states = w.r.states();
	ASSERT_GE(states.size(), 2u) << w.titles_text();
	expect_welcome(states[0]);
	// Nothing to fetch: the disk-space page shows for its first frame only,
	// going on by itself to the result, and the install never runs.
	const std::vector<std::string> pages = w.r.pages();
	const size_t disk = w.shown_at("Check Disk Space");
	ASSERT_LT(disk + 1, pages.size()) << w.titles_text();
	EXPECT_EQ(field(pages[disk + 1], "title"), "Finshed Web Update") << w.titles_text();
	EXPECT_EQ(std::stoi(field(pages[disk + 1], "frame")), std::stoi(field(pages[disk], "frame")) + 1)
		<< w.titles_text();
	EXPECT_EQ(w.shown_at("Updating"), std::string::npos) << w.titles_text();
	expect_finished(states.back(), "This copy of Aviorel (" + w.copy + ") is already up to date.");
	const std::vector<std::string> again = requests_since(w, a_from, b_from);
	std::vector<std::string> uris;
	for (const std::string& line : again) {
		uris.push_back(uri_of(line));
		EXPECT_NE(line.find("-final-"), std::string::npos) << line; // the beta box left alone
	}
	EXPECT_EQ(uris, (std::vector<std::string>{"/_lookup_10_/server_list_10.txt",
						  "/" + std::string(k_release) + "/directory.txt.zip"}));
	w.check_tree(w.copy);
}

// ---------------------------------------------------------------------------
// A copy of the older release holding two scenery tiles, one with a file
// the release changed: the update keeps both tiles, brings that file up to
// date, and neither adds nor takes away a tile.

TEST(UpdateProgramWalk, TheInstalledSceneryIsKeptAndItsChangedFileUpdated)
{
	Walk w("--scenery --scenery-older 1");
	const std::pair<int, int> changed{10, 13}, other{20, 9};
	const auto scenery = w.scenery();
	const auto manifest = w.manifest();
	lay_out_old_copy(w);
	std::string older;
	for (const auto& tile : {changed, other})
		for (const std::string& path : scenery.at(tile)) {
			if (!manifest.at(path).second.empty()) {
				older = path; // the older release's, in the copy already
				continue;
			}
			const std::string to = w.copy + path;
			run_command("mkdir -p " + shell_quote(fs::path(to).parent_path().string()) + " && cp -a " +
				    shell_quote(w.rel / ("tree/" + path)) + " " + shell_quote(to));
		}
	ASSERT_NE(older, "");
	ASSERT_EQ(item_md5(w.copy + older), manifest.at(older).second);

	w.run(advance_to_the_end(), w.server_args(), on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_scenery", 3);
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 3u) << w.titles_text();
	expect_finished(states.back(), "I have finished updating " + w.copy + ".");

	// The release's tree but the tiles the copy did not hold, their folders
	// too.
	std::map<std::string, std::string> not_installed;
	for (const std::string& path : w.scenery_but({changed, other})) {
		not_installed[path] = "";
		not_installed[fs::path(path).parent_path().string() + "/"] = "";
	}
	w.check_tree(w.copy, not_installed);
	// Of the scenery, only the changed file came from the servers.
	std::vector<std::string> scenery_fetched;
	for (const std::string& uri : files_fetched(w.requests()))
		if (uri.find("/Global Scenery/") != std::string::npos)
			scenery_fetched.push_back(uri);
	EXPECT_EQ(scenery_fetched, std::vector<std::string>{"/" + std::string(k_release) + "/" + older + ".zip"});
}

// ---------------------------------------------------------------------------
// The welcome page's beta box ticked, over an empty folder, with a beta
// release on the servers (the final one's files in a folder of its own):
// the files come from the beta folder, the list and the directory say
// "-beta-" in their user agent, and the choice is kept in the preferences.

TEST(UpdateProgramWalk, TheBetaBoxTakesTheBetaFolder)
{
	Walk w("");
	const std::string beta = std::string(k_release) + "_beta";
	run_command("cp -a " + shell_quote(w.rel / "www/" + k_release) + " " + shell_quote(w.rel / "www/" + beta));
	for (const char* list : {"server_list_10.txt", "server_list_cdn.txt"}) {
		const std::string path = w.rel / "www/_lookup_10_/" + list;
		std::string text = read_file(path);
		const std::string line = "BETA " + std::string(k_release) + "\n";
		ASSERT_NE(text.find(line), std::string::npos) << text;
		text.replace(text.find(line), line.size(), "BETA " + beta + "\n");
		write_file(path, text);
	}
	run_command("mkdir -p " + shell_quote(w.copy));
	// The box is at (250, 400).
	w.run(page("99 0 15 2 click( 250 403 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n99 0 18 1 advance( 120 )\n") +
		      advance_to_the_end(),
	      w.server_args(), on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_beta", 4);
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 3u) << w.titles_text();
	expect_welcome(states[0]);
	const std::string disk = field(w.state_titled("Check Disk Space"), "body");
	EXPECT_TRUE(ends_with(disk, " of compressed data to update to " + beta + ".")) << disk;
	expect_finished(states.back(), "I have finished updating " + w.copy + ".");
	w.check_tree(w.copy);

	int lists = 0, directories = 0, files = 0;
	for (const std::string& line : w.requests()) {
		const std::string uri = uri_of(line);
		if (uri == "/_lookup_10_/server_list_10.txt") {
			++lists;
			EXPECT_NE(line.find("-beta-"), std::string::npos) << line;
		} else if (uri == "/" + beta + "/directory.txt.zip") {
			++directories;
			EXPECT_NE(line.find("-beta-"), std::string::npos) << line;
		} else {
			EXPECT_EQ(uri.rfind("/" + beta + "/", 0), 0u) << line;
			++files;
		}
	}
	EXPECT_EQ(lists, 1);
	EXPECT_EQ(directories, 1);
	EXPECT_EQ(size_t(files), served_files(w).size());
	EXPECT_NE(read_file(w.r.prefs_path()).find("_get_beta 1\n"), std::string::npos) << read_file(w.r.prefs_path());
}

// ---------------------------------------------------------------------------
// A copy of the older release with one file missing and two changed by the
// user, which the keep-or-overwrite prompt asks about.

struct UserChanges {
	std::string missing;
	std::set<std::string> modified;
	std::string content = "changed by the user\n";
};

// The release's tree with the older release laid over it (older contents of
// the changed files, the dropped files in folders of their own), then the
// changes: files the older release had as they are now, each alone on the
// servers.
UserChanges lay_out_changed_copy(const Walk& w)
{
	run_command("mkdir -p " + shell_quote(w.copy) + " && cp -a " + shell_quote(w.rel / "tree/.") + " " +
		    shell_quote(w.copy));
	lay_out_old_copy(w);
	std::vector<std::string> plain;
	for (const auto& [path, md5s] : w.manifest())
		if (md5s.first != "GONE" && md5s.second.empty() && path.rfind("Resources/data ", 0) == 0)
			plain.push_back(path);
	UserChanges c;
	if (plain.size() < 3)
		return c;
	c.missing = plain[0];
	c.modified = {plain[1], plain[2]};
	fs::remove(w.copy + c.missing);
	for (const std::string& path : c.modified)
		write_file(w.copy + path, c.content);
	return c;
}

// The files the prompt asked about, in order, below the copy (the log names
// each before the prompt shows).
std::vector<std::string> asked_about(const Walk& w)
{
	std::vector<std::string> asked;
	const std::string log = read_file(w.r.log_path());
	for (size_t at = 0; (at = log.find("File: ", at)) != std::string::npos;) {
		at += 6;
		std::string path = log.substr(at, log.find("  sig_want=", at) - at);
		EXPECT_EQ(path.rfind(w.copy, 0), 0u) << path;
		asked.push_back(path.substr(std::min(path.size(), w.copy.size())));
	}
	return asked;
}

int prompts_shown(const Walk& w, int win)
{
	int n = 0;
	for (const std::string& s : w.r.states())
		n += field(s, "win") == std::to_string(win);
	return n;
}

// The first file asked about kept, the second overwritten: the kept file is
// as the user left it, everything else as the release has it; the dropped
// files are gone with the folders they emptied.
TEST(UpdateProgramWalk, ChangedMissingObsoleteAndUserModifiedFilesOneKeptOneOverwritten)
{
	Walk w("");
	const UserChanges c = lay_out_changed_copy(w);
	ASSERT_EQ(c.modified.size(), 2u);
	for (int k = 0; k < 3; ++k)
		ASSERT_TRUE(fs::is_directory(w.copy + "Resources/obsolete " + std::to_string(k)));

	w.run(to_the_install() + prompt(k_select_win, k_select_keep_at) + prompt(k_select_win, k_select_replace_at) +
		      advance_to_the_end(),
	      w.server_args(), on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_changes", 5);
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 4u) << w.titles_text();
	expect_welcome(states[0]);
	expect_disk_space(w);
	EXPECT_EQ(prompts_shown(w, k_select_win), 2) << w.titles_text();
	expect_finished(states.back(), "I have finished updating " + w.copy + ".");

	const std::vector<std::string> asked = asked_about(w);
	ASSERT_EQ(asked.size(), 2u) << read_file(w.r.log_path());
	EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), c.modified);
	const std::string kept = asked[0], overwritten = asked[1];

	w.check_tree(w.copy, {{kept, UTL_md5_hex(c.content.data(), c.content.size())}});
	for (int k = 0; k < 3; ++k)
		EXPECT_FALSE(fs::exists(w.copy + "Resources/obsolete " + std::to_string(k))) << k;
	// The changed files, the missing one and the overwritten one came from
	// the servers; the kept one did not.
	const std::multiset<std::string> fetched = files_fetched(w.requests());
	auto asked_for = [&](const std::string& path) {
		const std::string uri = "/" + std::string(k_release) + "/" + path;
		return fetched.count(uri) + fetched.count(uri + ".zip");
	};
	EXPECT_EQ(asked_for(c.missing), 1u);
	EXPECT_EQ(asked_for(overwritten), 1u);
	EXPECT_EQ(asked_for(kept), 0u);
	for (const auto& [path, md5s] : w.manifest())
		if (md5s.first != "GONE" && !md5s.second.empty() && path.rfind("packed/", 0) != 0) {
			EXPECT_EQ(asked_for(path), 1u) << path;
		}
}

// Cancel in the prompt: back on the disk-space page, nothing in the copy
// changed, no file asked for; Quit there ends the program.
TEST(UpdateProgramWalk, CancelInTheKeepOrOverwritePromptReturnsToCheckDiskSpace)
{
	Walk w("");
	const UserChanges c = lay_out_changed_copy(w);
	ASSERT_EQ(c.modified.size(), 2u);
	const std::map<std::string, std::string> before = items_below(w.copy, true);

	w.run(to_the_install() + prompt(k_select_win, k_select_cancel_at) +
		      at_step(k_step_check_disk, "99 0 13 2 press( 0 120 )\n"),
	      w.server_args(), on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_cancel", 4);
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 4u) << w.titles_text();
	EXPECT_EQ(prompts_shown(w, k_select_win), 1) << w.titles_text();
	EXPECT_EQ(field(states[states.size() - 2], "win"), "996") << w.titles_text();
	EXPECT_EQ(field(states.back(), "win"), "0");
	EXPECT_EQ(field(states.back(), "title"), "Check Disk Space") << w.titles_text();
	EXPECT_EQ(field(states.back(), "next"), "1");
	EXPECT_EQ(asked_about(w).size(), 1u);
	EXPECT_EQ(items_below(w.copy, true), before);
	EXPECT_TRUE(files_fetched(w.requests()).empty());
}

// Too little free space: the copy lies on a volume of 1 MB (a tmpfs mounted
// in a mount namespace of the program's own, holding the older release) and
// the update needs 2 MB. The disk-space page says so, keeps Next
// off and the user there; no file is asked for.
TEST(UpdateProgramWalk, TooLittleFreeSpaceKeepsTheUserOnTheDiskSpacePage)
{
	if (run_command("unshare -m true", true).status != 0)
		GTEST_SKIP() << "no mount namespace here (unshare needs CAP_SYS_ADMIN): not tested";
	Walk w("");
	// The free space is that of the volume holding the copy's folder.
	const std::string volume = w.r.home / "Small Disk/", copy = volume + "Old Copy/";
	run_command("mkdir -p " + shell_quote(volume));
	w.r.env = "unshare -m sh -c " +
		  shell_quote("mount -t tmpfs -o size=1m,mode=0755 none " + shell_quote(volume) + " && mkdir " +
			      shell_quote(copy) + " && cp -a " + shell_quote(w.rel / "old/.") + " " +
			      shell_quote(copy) + " && exec \"$0\" \"$@\"");
	w.run(page("99 0 18 1 advance( 120 )\n") + "99 0 10 3 wait( " + std::to_string(k_step_check_disk) +
		      " 0 120 )\n" + page("99 0 2 0 quit( )\n"),
	      w.server_args(), "-path " + shell_quote(copy));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_no_space", 2);
	const std::vector<std::string> states = w.r.states();
	ASSERT_EQ(states.size(), 2u) << w.titles_text();
	expect_welcome(states[0]);
	EXPECT_EQ(field(states[1], "title"), "Check Disk Space") << w.titles_text();
	EXPECT_EQ(field(states[1], "body"),
		  "There is a newer version of Aviorel 10 available, but you do not have enough "
		  "free disk space to download and install the update.\\n\\nPlease free some "
		  "space on your hard drive.");
	EXPECT_EQ(field(states[1], "next"), "0");
	EXPECT_EQ(field(states[1], "back"), "1");
	EXPECT_TRUE(files_fetched(w.requests()).empty());
}

// A folder of the user's on an overlay, its files in the lower layer (as in
// a live session or a container's home): notes, and a file at a path the
// release drops, as the older release had it. The update installs the
// release into it and deletes none of the user's files, although the overlay
// copies the folder up, born anew, when the install first makes a folder in
// it. The lower layer on this disk (which keeps birth times) or on a ramfs
// (which keeps none); the program runs in a mount namespace of its own, and
// the folder is copied out of the overlay when it ends.
TEST(UpdateProgramWalk, AUsersFolderOnAnOverlayKeepsItsFiles)
{
	if (run_command("unshare -m true", true).status != 0)
		GTEST_SKIP() << "no mount namespace here (unshare needs CAP_SYS_ADMIN): not tested";
	Walk w("");
	const std::string gone = "Resources/obsolete 0/old_0.txt", notes = "the user's notes\n";
	ASSERT_EQ(w.manifest().at(gone).first, "GONE");
	const std::string old_content = read_file(w.rel / ("old/" + gone));
	ASSERT_FALSE(old_content.empty());
	for (const bool ramfs : {false, true}) {
		SCOPED_TRACE(ramfs ? "the lower layer on a ramfs" : "the lower layer on this disk");
		TempDir layers;
		const std::string lower = layers / "lower", merged = layers / "merged", result = layers / "result/";
		const std::string docs = merged + "/Docs/";
		run_command("mkdir -p " + shell_quote(lower + "/Docs/Resources/obsolete 0") + " " +
			    shell_quote(layers / "upper") + " " + shell_quote(layers / "work") + " " +
			    shell_quote(merged) + " " + shell_quote(result));
		write_file(lower + "/Docs/notes.txt", notes);
		write_file(lower + "/Docs/" + gone, old_content);
		// On a ramfs the lower layer is the seed copied onto it.
		const std::string ram = layers / "ram";
		const std::string mount_lower =
			ramfs ? "mkdir " + shell_quote(ram) + " && mount -t ramfs none " + shell_quote(ram) +
					" && cp -a " + shell_quote(lower + "/.") + " " + shell_quote(ram) + " && "
			      : "";
		const std::string layers_option = "lowerdir=" + (ramfs ? ram : lower) +
						  ",upperdir=" + (layers / "upper") + ",workdir=" + (layers / "work");
		const std::string script = mount_lower + "mount -t overlay none -o " + shell_quote(layers_option) +
					   " " + shell_quote(merged) + " || exit 97\n" + "\"$0\" \"$@\"\nstatus=$?\n" +
					   "cp -a " + shell_quote(docs + ".") + " " + shell_quote(result) +
					   "\nexit $status\n";
		w.r.env = "unshare -m --propagation private sh -c " + shell_quote(script);
		w.clear_shots();
		w.run(advance_to_the_end(), w.server_args(), "-path " + shell_quote(docs), 140);
		ASSERT_EQ(w.r.status, 0) << w.report();
		w.keep_shots(ramfs ? "update_walk_overlay_ramfs" : "update_walk_overlay", 3);
		const std::vector<std::string> states = w.r.states();
		ASSERT_GE(states.size(), 3u) << w.titles_text();
		expect_finished(states.back(), "I have finished updating " + docs + ".");
		EXPECT_NE(read_file(w.r.log_path()).find("Not deleting the files Aviorel no longer uses: " + docs),
			  std::string::npos)
			<< w.report();
		w.check_tree(result, {{"notes.txt", UTL_md5_hex(notes.data(), notes.size())},
				      {gone, UTL_md5_hex(old_content.data(), old_content.size())},
				      {"Resources/obsolete 0/", "folder"}});
	}
}

// ---------------------------------------------------------------------------
// One file answers 500 on both servers, over a copy of the older release
// (the file is not in it).
// Cancel in the error prompt: the result page with the error, and of what
// the copy held only the files the release drops are gone. Continue: the
// rest installed, and the result page still reports the error.

struct FailingFile {
	const char* name;
	bool stop;
};

class UpdateProgramWalkFails : public testing::TestWithParam<FailingFile> {};

TEST_P(UpdateProgramWalkFails, TheResultPageReportsTheFile)
{
	const FailingFile& c = GetParam();
	const std::string uri = "/" + std::string(k_release) + "/" + k_failing_file + ".zip";
	Walk w("", false, "location = \"" + uri + "\" { return 500; }");
	ASSERT_TRUE(file_exists_at(w.rel / "www" + uri));
	lay_out_old_copy(w);
	ASSERT_FALSE(file_exists_at(w.copy + k_failing_file));
	const std::map<std::string, std::string> before = items_below(w.copy);

	w.run(to_the_install() + prompt(k_abort_win, c.stop ? k_upper : k_lower) + advance_to_the_end(),
	      w.server_args(), on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots(std::string("update_walk_500_") + c.name, 4);
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 4u) << w.titles_text();
	expect_welcome(states[0]);
	int prompts = 0;
	for (const std::string& s : states)
		if (field(s, "win") == "997") {
			++prompts;
			EXPECT_EQ(field(s, "title"), "Updating") << s;
		}
	EXPECT_EQ(prompts, 1) << w.titles_text();
	expect_failed(states.back(), k_try_again);
	const std::string body = field(states.back(), "body");
	EXPECT_NE(
		body.find("(The technical problem was: Download failed with http error: 500 for URL http://127.0.0.1:"),
		std::string::npos)
		<< body;
	EXPECT_TRUE(ends_with(body, "/Aviorel_10_final/Resources/data%201/file_00001.bin.zip.)")) << body;
	// The file was asked for (of either server: an HTTP status is not
	// retried) and never delivered.
	int failed = 0;
	for (const std::string& line : w.requests())
		if (uri_of(line) == uri) {
			EXPECT_NE(line.find("\" 500 "), std::string::npos) << line;
			++failed;
		}
	EXPECT_GE(failed, 1);

	if (c.stop) {
		const std::map<std::string, std::string> after = items_below(w.copy);
		const auto manifest = w.manifest();
		for (const auto& [path, md5] : before)
			if (manifest.at(path).first != "GONE") {
				EXPECT_TRUE(after.count(path)) << path;
			}
	} else {
		w.check_tree(w.copy, {{k_failing_file, ""}});
	}
}

INSTANTIATE_TEST_SUITE_P(Walks, UpdateProgramWalkFails,
			 testing::Values(FailingFile{"cancel", true}, FailingFile{"continue", false}),
			 [](const testing::TestParamInfo<FailingFile>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Failures before any file: the lookup host down, the server list missing
// (404), a server list of a newer kind than this installer reads. The first
// two end on the result page with their wording and the technical text; the
// third tells the user in the alert to get the newer installer, opens its
// page in the browser (a stub that logs it) and quits. Each exits 0 with
// the copy untouched.

enum start_failure { k_lookup_down, k_list_404, k_list_newer };

struct StartFailure {
	const char* name;
	start_failure what;
	const char* wording;   // the result page's, up to the technical text
	const char* technical; // the technical text
};

class UpdateProgramWalkStart : public testing::TestWithParam<StartFailure> {};

TEST_P(UpdateProgramWalkStart, TheUserIsToldAndTheCopyIsUntouched)
{
	const StartFailure& c = GetParam();
	Walk w("");
	lay_out_old_copy(w);
	const std::map<std::string, std::string> before = items_below(w.copy, true);
	const std::string lists = w.rel / "www/_lookup_10_";
	std::string args = w.server_args();
	if (c.what == k_lookup_down)
		args = "--lookup_host=127.0.0.1:1";
	else if (c.what == k_list_404)
		fs::rename(lists, w.rel / "www/_gone_");
	else
		write_file(lists + "/server_list_10.txt", "I\n2000 version\nSERVERS\nFINAL x\nENDOFLIST\n");
	TempDir bin;
	write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + shell_quote(bin / "opened") + "\n");
	run_command("chmod 755 " + shell_quote(bin / "xdg-open"));
	w.r.env = "PATH=" + shell_quote(bin.path()) + ":\"$PATH\"";

	// The newer list's alert is expected; any other would end the walk.
	std::string walk = (c.what == k_list_newer ? "99 0 3 1 alert( 1 )\n" : "") + page("99 0 18 1 advance( 120 )\n");
	if (c.what == k_list_newer) {
		walk += "99 0 10 3 wait( -1 994 120 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n99 0 17 1 key( 13 )\n";
		w.r.expect_alerts = {"This installer is too old"};
	} else {
		walk += advance_to_the_end();
	}
	w.run(walk, args, on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots(std::string("update_walk_start_") + c.name, 2);
	const std::vector<std::string> states = w.r.states();
	ASSERT_GE(states.size(), 2u) << w.titles_text();
	expect_welcome(states[0]);
	if (c.what == k_list_newer) {
		// The alert over the install-information page, which had asked for
		// the list.
		EXPECT_EQ(field(states.back(), "win"), "994") << states.back();
		EXPECT_EQ(field(states.back(), "title"), "Search for Updates");
		EXPECT_EQ(field(states.back(), "body"),
			  "I am contacting www.aviorel.invalid to find an update server.");
		EXPECT_NE(read_file(w.r.log_path())
				  .find("This installer is too old; a newer one is available for download from "
					"www.aviorel.invalid."),
			  std::string::npos)
			<< read_file(w.r.log_path());
		EXPECT_EQ(read_file(bin / "opened"), "http://127.0.0.1:" + std::to_string(w.a->port()) +
							     "/_lookup_10_/new_full_installer_330.html\n");
		for (const std::string& title : w.shown()) {
			EXPECT_NE(title, "Finshed Web Update");
		}
	} else {
		expect_failed(states.back(), c.wording);
		const std::string body = field(states.back(), "body");
		EXPECT_TRUE(ends_with(body, std::string(c.technical) + ".)")) << body;
		EXPECT_FALSE(file_exists_at(bin / "opened"));
	}
	// Nothing but the server list was asked for.
	for (const std::string& line : w.requests())
		EXPECT_EQ(uri_of(line), "/_lookup_10_/server_list_10.txt") << line;
	EXPECT_EQ(items_below(w.copy, true), before);
}

INSTANTIATE_TEST_SUITE_P(
	Walks, UpdateProgramWalkStart,
	testing::Values(StartFailure{"lookup_down", k_lookup_down, k_check_connection, "Couldn't connect to server"},
			StartFailure{"list_404", k_list_404, k_try_again, "Download failed with http error: 404"},
			StartFailure{"list_newer", k_list_newer, "", ""}),
	[](const testing::TestParamInfo<StartFailure>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// The servers send the release's files below Resources/ a byte a second a
// connection (the list and the directory at full speed): an install that
// cannot end while a walk runs, however fast this machine.
const char* const k_crawling_files = "location ^~ /Aviorel_10_final/Resources/ { limit_rate 1; }";

// Quit while the files come in (crawling), over a copy of the older release:
// Continue in the question goes on with the install; Quit again and Stop
// ends the program, status 0, with every file the copy held that the release
// keeps still there.

TEST(UpdateProgramWalk, QuitMidInstallContinueStaysStopExitsDeletingNothing)
{
	Walk w("", false, k_crawling_files);
	lay_out_old_copy(w);
	const std::map<std::string, std::string> before = items_below(w.copy);
	const std::string running = "99 0 10 3 wait( " + std::to_string(k_step_run) +
				    " 0 120 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n99 0 13 2 press( 0 120 )\n";
	w.run(to_the_install() + running + prompt(k_abort_win, k_lower) + running + prompt(k_abort_win, k_upper),
	      w.server_args(), on_copy(w));
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("update_walk_quit", 5);
	const std::vector<std::string> states = w.r.states();
	std::vector<std::string> seen;
	for (const std::string& s : states)
		seen.push_back(field(s, "win") + " " + field(s, "title"));
	// The welcome page and the disk space, then the install twice, each
	// time with the question over it.
	ASSERT_GE(seen.size(), 6u) << w.titles_text();
	EXPECT_EQ(std::vector<std::string>(seen.end() - 4, seen.end()),
		  (std::vector<std::string>{"0 Updating", "997 Updating", "0 Updating", "997 Updating"}))
		<< w.titles_text();
	for (const std::string& s : states)
		EXPECT_EQ(field(s, "title") == "Updating" ? field(s, "next") : "0", "0") << s;
	for (const std::string& title : w.shown())
		EXPECT_NE(title, "Finshed Web Update");

	const std::map<std::string, std::string> after = items_below(w.copy);
	const auto manifest = w.manifest();
	for (const auto& [path, md5] : before)
		if (manifest.at(path).first != "GONE") {
			EXPECT_TRUE(after.count(path)) << path;
		}
	// The program ended before the install did.
	size_t have = 0;
	for (const auto& [path, md5] : manifest)
		have += md5.first != "GONE" && after.count(path);
	EXPECT_LT(have, items_below(w.rel / "tree").size());
}

// SIGTERM while the install runs ends the program in order, as Stop would:
// the install's work stops, the log is closed, status 128 + SIGTERM; every
// file the copy held that the release keeps is still there, and no
// half-written file is left behind.
TEST(UpdateProgramWalk, SigtermMidInstallEndsInOrderDeletingNothing)
{
	Walk w("", false, k_crawling_files);
	lay_out_old_copy(w);
	const std::map<std::string, std::string> before = items_below(w.copy);
	const std::string walk = to_the_install() + "99 0 10 3 wait( " + std::to_string(k_step_run) +
				 " 0 120 )\n99 0 1 0 state( )\n99 0 10 3 wait( -1 " + std::to_string(k_select_win) +
				 " 250 )\n";
	ASSERT_TRUE(run_playback_signalled(w.r, walk, " title=Updating ", SIGTERM, w.server_args(), 270, on_copy(w)))
		<< w.report();
	EXPECT_EQ(w.r.status, 128 + SIGTERM) << w.report();
	EXPECT_NE(read_file(w.r.log_path()).find("Clean exit from threads."), std::string::npos) << w.report();
	const std::map<std::string, std::string> after = items_below(w.copy);
	const auto manifest = w.manifest();
	for (const auto& [path, md5] : before)
		if (manifest.at(path).first != "GONE") {
			EXPECT_TRUE(after.count(path)) << path;
		}
	for (const auto& [path, md5] : after)
		EXPECT_EQ(path.find(".aviorel-partial-"), std::string::npos) << path;
}

} // namespace
