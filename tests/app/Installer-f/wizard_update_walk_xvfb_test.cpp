// The update wizard walked from its welcome page to its result page in the
// program's window, against a generated release served by two nginx on
// 127.0.0.1: Next pressed where a user presses it, every page drawn and
// written to test_screens/, the copy checked file by file against the
// release's manifest.

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/drawn_fixture.h"
#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_run_sim.h"
#include "app/Installer-f/wizard_update.h"
#include "core/sockets/UTL_http.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_md5.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// A release made by tools/make_release.py: path -> md5 ("GONE" when the
// release removes the file) and the older md5 ("" for none).
struct Release {
	Release()
	{
		CommandResult r = run_command(shell_quote(python_path()) + " " +
						      shell_quote(source_dir() + "/tools/make_release.py") + " " +
						      shell_quote(dir.path()) + " --files 60 --total-mb 2",
					      true);
		if (r.status != 0)
			throw std::runtime_error("make_release failed: " + r.out);
		std::istringstream lines(read_file(dir / "manifest.tsv"));
		for (std::string line; std::getline(lines, line);) {
			std::vector<std::string> field;
			std::istringstream cells(line);
			for (std::string cell; std::getline(cells, cell, '\t');)
				field.push_back(cell);
			files[field.at(0)] = {field.at(1), field.at(2) == "-" ? "" : field.at(2)};
		}
	}
	std::string www() const { return dir / "www/"; }
	std::string release_name() const
	{
		const std::string list = read_file(dir / "www/_lookup_10_/server_list_10.txt");
		const size_t at = list.find("FINAL ") + 6;
		return list.substr(at, list.find('\n', at) - at);
	}

	TempDir dir;
	std::map<std::string, std::pair<std::string, std::string>> files;
};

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

// Every file and link below `root` but the preference folder, with its
// signature.
std::map<std::string, std::string> items_below(const std::string& root)
{
	std::map<std::string, std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
	     it.increment(ec)) {
		const std::string rel = fs::relative(it->path(), root).string();
		if (rel.rfind("Output/preferences/", 0) == 0)
			continue;
		if (it->is_symlink(ec) || it->is_regular_file(ec))
			out[rel] = item_md5(it->path());
	}
	return out;
}

// The release's files with their new contents, `kept` ones as they are.
std::map<std::string, std::string> wanted(const Release& rel, const std::map<std::string, std::string>& kept = {})
{
	std::map<std::string, std::string> want;
	for (const auto& [path, f] : rel.files)
		if (f.first != "GONE")
			want[path] = f.first;
	for (const auto& [path, md5] : kept)
		want[path] = md5;
	return want;
}

std::string strip_scheme(const std::string& url)
{
	return url.substr(url.find("://") + 3);
}

class UpdateWalk : public DrawnWizard {
protected:
	static void SetUpTestSuite()
	{
		curl_global_init(CURL_GLOBAL_ALL);
		UTL_http_init();
	}
	void SetUp() override
	{
		DrawnWizard::SetUp();
		temp_path = temp.path();
		setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
	}
	void TearDown() override
	{
		cmdline.clear();
		unsetenv("XDG_CONFIG_HOME");
		TearDownPrompts();
		DrawnWizard::TearDown();
	}

	// The lookup host is `lookup` ("127.0.0.1:PORT"), by default the first
	// server, which also serves the files.
	void use_servers(const std::vector<std::string>& bases, const std::string& lookup = "")
	{
		std::vector<std::string> args{"installer"};
		const std::string first = strip_scheme(bases.at(0));
		args.push_back("--lookup_host=" + (lookup.empty() ? first.substr(0, first.find('/')) : lookup));
		for (size_t i = 0; i < bases.size(); ++i)
			args.push_back((i == 0 ? "--server=" : "--add_server=") + strip_scheme(bases[i]));
		std::vector<const char*> argv;
		for (const std::string& a : args)
			argv.push_back(a.c_str());
		cmdline.clear();
		cmdline.parse(int(argv.size()), argv.data());
	}

	// The program's frame, with the bottom bar's buttons pressed by the test
	// and nothing launched or quit for real.
	struct walk_io : wizard_frame_io {
		int press = -1; // the button image to press in the next frame
		int quits = 0, launches = 0;
		void sleep_ms(int) override {}
		int button(float x, float y, interface_rect_t image, int align, int* out_width, int enabled,
			   interface_col_t col) override
		{
			wizard_frame_io::button(x, y, image, align, out_width, enabled, col);
			if (press != int(image))
				return 0;
			press = -1;
			return 1;
		}
		void prefs() override {}
		void quit() override { ++quits; }
		int launch(const std::string&) override { return ++launches, 0; }
	};

	void enter(wizard_func* page)
	{
		wizard_open_chain(page);
		cur = g_wizard;
		g_wizard = nullptr; // between frames no wizard is current: a test's wizard may go
	}
	// One frame of the driver: the screen the page asked for.
	wizard_screen frame(const std::string& shot = "")
	{
		g_wizard = cur;
		OGL_plot_back_col();
		wizard_frame(io);
		const wizard_screen s = wizard_last_screen();
		if (!shot.empty())
			snap(shot);
		turn();
		cur = wizard_is_page(g_wizard) ? g_wizard : nullptr;
		g_wizard = nullptr;
		return s;
	}
	// Presses Next (or another bar button) in a frame; the screen of the
	// frame after it.
	wizard_screen press(const wizard_screen& s, interface_rect_t button = k_rect_next)
	{
		if (button == k_rect_next) {
			EXPECT_TRUE(wizard_is_page(s.next));
		}
		io.press = button;
		frame();
		return cur ? frame() : wizard_screen();
	}
	wizard_screen press_next(const wizard_screen& s) { return press(s); }
	// Frames until `page` is current (bounded only against a hang).
	wizard_screen until(wizard_func* page, const std::string& shot_on_the_way = "")
	{
		wizard_screen s;
		bool shot = shot_on_the_way.empty();
		wait_until([&] {
			if (!cur || cur == page)
				return true;
			s = frame(shot ? "" : shot_on_the_way);
			shot = true;
			return !cur || cur == page;
		});
		EXPECT_EQ(cur, page);
		return s;
	}
	template <class Page>
	static Page* page_of(net_update_wizard& w)
	{
		for (wizard_func* p : w.pages)
			if (auto* q = dynamic_cast<Page*>(p))
				return q;
		return nullptr;
	}
	// A wizard without parent from its welcome page to its install page:
	// Next on the welcome page and on the disk-space page. The install
	// page's first screen.
	wizard_screen to_the_install(net_update_wizard& w)
	{
		enter(w.pages[0]);
		press_next(frame());
		until(page_of<net_check_disk>(w));
		return press_next(frame());
	}
	// Leaves the current page before its wizard goes.
	void finish()
	{
		if (cur)
			cur->close();
		cur = nullptr;
	}
	// Walks a wizard without parent over `folder` to its result page.
	wizard_screen walk(net_update_wizard& w, const std::string& prefix)
	{
		enter(w.pages[0]);
		wizard_screen s = frame(prefix + "_welcome");
		EXPECT_EQ(s.title, "Aviorel 10 Web Updater");
		EXPECT_EQ(s.body,
			  "I will guide you through the process of updating your copy of Aviorel 10 to the latest "
			  "version.");
		EXPECT_EQ(s.back, nullptr);
		s = press_next(s);
		EXPECT_EQ(s.title, "Search for Updates");
		EXPECT_EQ(s.body, "I am contacting www.aviorel.invalid to find an update server.");
		snap(prefix + "_info");
		s = until(page_of<net_check_disk>(w));
		s = frame(prefix + "_disk");
		if (cur == w.pages.back())
			return frame(prefix + "_done");
		EXPECT_EQ(s.title, "Check Disk Space");
		s = press_next(s);
		s = until(w.pages.back(), prefix + "_install");
		return frame(prefix + "_done");
	}

	// The drawn prompts answered by clicks, once for each time one is shown:
	// `select_answer` (1 overwrite, 2 keep, 3 cancel) by the file's path,
	// `abort_answer` (1 the upper button, 0 the lower) by the question.
	static inline std::function<int(const std::string&)> select_answer, abort_answer;
	static inline std::vector<std::string> asked_select, asked_abort;
	static inline bool answered = false;
	static int recorded_select(const std::string& path, int is_delete)
	{
		asked_select.push_back(path);
		answered = false;
		return wizard_select_alert(path, is_delete);
	}
	static int recorded_abort(const std::string& title, const std::string& l1, const std::string& t1,
				  const std::string& l2, const std::string& t2)
	{
		asked_abort.push_back(title);
		answered = false;
		return wizard_abort_alert(title, l1, t1, l2, t2);
	}
	void answer_prompts()
	{
		asked_select.clear();
		asked_abort.clear();
		ins_prompt_handlers h;
		h.select = recorded_select;
		h.abort = recorded_abort;
		ins_set_prompt_handlers(h);
		g_on_swap = [] {
			if (answered)
				return;
			if (wins.cur_win == 996 && select_answer) {
				const int a = select_answer(asked_select.back());
				if (asked_select.size() == 1)
					snap("walk_prompt_select");
				push_click(a == 3 ? 590 : 90, a == 1 ? 40 : 20);
				answered = true;
			} else if (wins.cur_win == 997 && abort_answer) {
				const int a = abort_answer(asked_abort.back());
				snap("walk_prompt_abort");
				push_click(96, a == 1 ? 56 : 31);
				answered = true;
			}
		};
	}
	void TearDownPrompts()
	{
		select_answer = nullptr;
		abort_answer = nullptr;
	}

	TempDir temp, config;
	walk_io io;
	wizard_func* cur = nullptr;
};

TEST_F(UpdateWalk, EmptyFolderGetsEveryFileThenUpToDateFetchesNone)
{
	Release rel;
	NginxServer a(rel.www()), b(rel.www());
	use_servers({a.base_url(), b.base_url()});

	{
		net_update_wizard w(dest.path(), nullptr);
		const wizard_screen s = walk(w, "walk_update_empty");
		EXPECT_EQ(s.title, "Finshed Web Update");
		EXPECT_EQ(s.body, "I have finished updating " + dest.path() + ".");
		ASSERT_EQ(s.choice_labels.size(), 1u);
		EXPECT_EQ(s.choice_labels[0], "Fly Aviorel Now");
		EXPECT_EQ(s.next, k_wizard_quit);
		EXPECT_TRUE(err_is_ok(w.error)) << w.error_text;
		EXPECT_EQ(items_below(dest.path()), wanted(rel));
		finish();
	}

	const size_t before = a.settled_access_log().size() + b.settled_access_log().size();
	net_update_wizard again(dest.path(), nullptr);
	const wizard_screen s = walk(again, "walk_update_current");
	EXPECT_EQ(s.body, "This copy of Aviorel (" + dest.path() + ") is already up to date.");
	// The server list and the directory, nothing else.
	EXPECT_EQ(a.settled_access_log().size() + b.settled_access_log().size(), before + 2);
	EXPECT_EQ(items_below(dest.path()), wanted(rel));
	finish();
}

// A copy that is the release but for the files the release no longer has:
// nothing to download, something to delete. The update goes through the
// install page, which deletes them, and says the copy was updated.
TEST_F(UpdateWalk, OnlyObsoleteFilesToDeleteIsAnUpdate)
{
	Release rel;
	NginxServer a(rel.www());
	use_servers({a.base_url()});
	run_command("cp -a " + shell_quote(rel.dir / "tree/.") + " " + shell_quote(dest.path()));
	// And the folders every install makes (Output/ is one of the four
	// folders of a copy).
	for (const char* f : {"FMS plans", "logbooks", "preferences", "replays", "situations"})
		fs::create_directories(dest / ("Output/" + std::string(f)));
	size_t obsolete = 0;
	for (const auto& [path, f] : rel.files) {
		if (f.first != "GONE")
			continue;
		fs::create_directories(fs::path(dest / path).parent_path());
		fs::copy_file(rel.dir / ("old/" + path), dest / path);
		++obsolete;
	}
	ASSERT_GT(obsolete, 0u);
	const size_t lists = 2; // the server list and the directory

	net_update_wizard w(dest.path(), nullptr);
	const wizard_screen s = walk(w, "walk_update_obsolete_only");
	EXPECT_EQ(s.body, "I have finished updating " + dest.path() + ".");
	EXPECT_TRUE(err_is_ok(w.error)) << w.error_text;
	EXPECT_EQ(stg.files_to_get, 0);
	EXPECT_EQ(stg.files_to_delete, int(obsolete));
	EXPECT_EQ(items_below(dest.path()), wanted(rel));
	for (int k = 0; k < 3; ++k)
		EXPECT_FALSE(fs::exists(dest / ("Resources/obsolete " + std::to_string(k)))) << k;
	EXPECT_EQ(a.settled_access_log().size(), lists) << "nothing is downloaded";
	finish();
}

// A copy of the older release: every file as the new release has it but
// the changed ones (older contents) and the obsolete ones; one file missing
// and two files changed by the user.
struct OldCopy {
	std::string missing, kept, overwritten;
	std::string kept_content = "changed by the user, kept\n";
};
OldCopy lay_out_old_copy(const Release& rel, const std::string& dest)
{
	run_command("cp -a " + shell_quote(rel.dir / "tree/.") + " " + shell_quote(dest));
	run_command("cp -a " + shell_quote(rel.dir / "old/.") + " " + shell_quote(dest));
	OldCopy c;
	for (const auto& [path, f] : rel.files) {
		if (f.first == "GONE" || !f.second.empty() || fs::is_symlink(fs::symlink_status(dest + path)))
			continue;
		if (c.missing.empty())
			c.missing = path;
		else if (c.kept.empty())
			c.kept = path;
		else if (c.overwritten.empty())
			c.overwritten = path;
	}
	fs::remove(dest + c.missing);
	write_file(dest + c.kept, c.kept_content);
	write_file(dest + c.overwritten, "changed by the user, overwritten\n");
	return c;
}

// The first file of the release that comes in its own zip, as its server
// path below the release folder.
std::string a_zipped_file(const Release& rel)
{
	// One the older copy lacks, so that the update asks for it.
	for (const auto& [path, f] : rel.files)
		if (f.first != "GONE" && fs::exists(rel.www() + rel.release_name() + "/" + path + ".zip") &&
		    f.first != "d41d8cd98f00b204e9800998ecf8427e" && !fs::exists(rel.dir / "old/" + path))
			return path;
	return "";
}

TEST_F(UpdateWalk, ChangedMissingObsoleteAndUserModifiedFiles)
{
	Release rel;
	NginxServer a(rel.www()), b(rel.www());
	use_servers({a.base_url(), b.base_url()});
	const OldCopy c = lay_out_old_copy(rel, dest.path());
	const std::string kept = c.kept, overwritten = c.overwritten;
	select_answer = [kept](const std::string& path) {
		return path == kept || path.find(kept) != std::string::npos ? 2 : 1;
	};
	answer_prompts();

	net_update_wizard w(dest.path(), nullptr);
	const wizard_screen s = walk(w, "walk_update_changes");
	EXPECT_EQ(s.body, "I have finished updating " + dest.path() + ".");
	EXPECT_TRUE(err_is_ok(w.error)) << w.error_text;
	EXPECT_EQ(asked_select.size(), 2u);
	const std::string kept_md5 = UTL_md5_hex(c.kept_content.data(), c.kept_content.size());
	EXPECT_EQ(items_below(dest.path()), wanted(rel, {{c.kept, kept_md5}}));
	// The obsolete files' folders went with them.
	for (int k = 0; k < 3; ++k)
		EXPECT_FALSE(fs::exists(dest / ("Resources/obsolete " + std::to_string(k)))) << k;
	finish();
}

TEST_F(UpdateWalk, CancelInTheKeepOrOverwritePromptReturnsToCheckDiskSpace)
{
	Release rel;
	NginxServer a(rel.www());
	use_servers({a.base_url()});
	const OldCopy c = lay_out_old_copy(rel, dest.path());
	const std::map<std::string, std::string> before = items_below(dest.path());
	select_answer = [](const std::string&) { return 3; };
	answer_prompts();

	net_update_wizard w(dest.path(), nullptr);
	enter(w.pages[0]);
	wizard_screen s = press_next(frame());
	s = until(page_of<net_check_disk>(w));
	s = frame();
	s = press_next(s);
	EXPECT_EQ(cur, page_of<net_check_disk>(w));
	EXPECT_EQ(s.title, "Check Disk Space");
	EXPECT_EQ(asked_select.size(), 1u);
	EXPECT_EQ(items_below(dest.path()), before);
	finish();
}

TEST_F(UpdateWalk, AFileAnswering500StopOrContinue)
{
	Release rel;
	const std::string bad = a_zipped_file(rel);
	ASSERT_FALSE(bad.empty());
	NginxServer a(rel.www(), "location = \"/" + rel.release_name() + "/" + bad + ".zip\" { return 500; }");
	use_servers({a.base_url()});

	for (int stop : {1, 0}) {
		SCOPED_TRACE(stop ? "stop" : "continue");
		TempDir copy;
		run_command("cp -a " + shell_quote(rel.dir / "old/.") + " " + shell_quote(copy.path()));
		const std::map<std::string, std::string> before = items_below(copy.path());
		abort_answer = [stop](const std::string& question) {
			EXPECT_EQ(question.rfind("An error occurred during update:\n\n", 0), 0u) << question;
			EXPECT_NE(
				question.find(
					"You can continue with the update and attempt to repair the damaged files later"),
				std::string::npos);
			return stop;
		};
		answer_prompts();
		net_update_wizard w(copy.path(), nullptr);
		const wizard_screen s = walk(w, stop ? "walk_update_500_stop" : "walk_update_500_continue");
		EXPECT_EQ(asked_abort.size(), 1u);
		EXPECT_FALSE(err_is_ok(w.error));
		EXPECT_EQ(s.title, "Finshed Web Update");
		EXPECT_EQ(
			s.body.rfind(
				"There was a problem updating Aviorel.  Please try the updater again later or contact "
				"Merovan tech support for help.\n\n(The technical problem was: ",
				0),
			0u)
			<< s.body;
		EXPECT_TRUE(s.choice_labels.empty());
		const std::map<std::string, std::string> after = items_below(copy.path());
		if (stop) {
			// Nothing the copy held is gone but what the release dropped,
			// which goes before the first download.
			for (const auto& [path, md5] : before) {
				if (rel.files.at(path).first != "GONE") {
					EXPECT_EQ(after.count(path), 1u) << path;
				}
			}
		} else {
			std::map<std::string, std::string> want = wanted(rel);
			want.erase(bad);
			std::map<std::string, std::string> got = after;
			got.erase(bad);
			EXPECT_EQ(got, want);
		}
		finish();
	}
}

TEST_F(UpdateWalk, QuitMidInstallContinueStaysStopDeletesNothing)
{
	Release rel;
	// The lists come from nginx; the files from a server that holds every
	// request while the test quits: the install cannot end before it,
	// however slow this machine.
	NginxServer a(rel.www());
	FaultServer held(rel.www());
	std::vector<const char*> argv{"installer"};
	const std::string args[] = {"--lookup_host=127.0.0.1:" + std::to_string(a.port()),
				    "--server=" + strip_scheme(held.base_url()) + "ok/"};
	for (const std::string& arg : args)
		argv.push_back(arg.c_str());
	cmdline.clear();
	cmdline.parse(int(argv.size()), argv.data());
	int answer = 0;
	abort_answer = [&answer](const std::string& question) {
		EXPECT_EQ(question, "Are you sure you want to stop the update? Aviorel 10 will not be usable until the "
				    "update is finished.  You can resume the update later.");
		return answer;
	};
	answer_prompts();
	run_command("cp -a " + shell_quote(rel.dir / "old/.") + " " + shell_quote(dest.path()));
	const std::map<std::string, std::string> before = items_below(dest.path());

	net_update_wizard w(dest.path(), nullptr);
	enter(w.pages[0]);
	wizard_screen s = press_next(frame());
	s = until(page_of<net_check_disk>(w));
	s = frame();
	// Every file request is held from here on, so the install cannot end
	// before the test quits.
	held.set_control("hold");
	s = press_next(s);
	wizard_func* run = cur;
	ASSERT_NE(run, w.pages.back());
	s = frame("walk_update_installing");
	// Quit, then Continue in the question: the install goes on.
	answer = 0;
	s = press(s, k_rect_quit);
	EXPECT_EQ(cur, run);
	EXPECT_EQ(io.quits, 0);
	// Quit, then Stop: the program ends.
	answer = 1;
	io.press = k_rect_quit;
	frame();
	EXPECT_EQ(io.quits, 1);
	cur = nullptr;
	held.set_control("");
	EXPECT_EQ(asked_abort.size(), 2u);
	const std::map<std::string, std::string> after = items_below(dest.path());
	for (const auto& [path, md5] : before) {
		if (rel.files.at(path).first != "GONE") {
			EXPECT_EQ(after.count(path), 1u) << path;
		}
	}
}

TEST_F(UpdateWalk, ListFailuresReachTheResultPage)
{
	Release rel;
	NginxServer a(rel.www());
	const char* const try_later = "There was a problem updating Aviorel.  Please try the updater again later or "
				      "contact Merovan tech support for help.";
	struct row {
		const char* what;
		std::string lookup;
		const char* body_start;
		const char* shot;
		const char* problem; // the technical text, when the test knows it
	} rows[] = {
		{"lookup host down", "127.0.0.1:1",
		 "There was a problem updating Aviorel.  Please check your internet "
		 "connection and try again, or contact Merovan tech support for help.",
		 "walk_update_lookup_down", nullptr},
		// The directory arrives, but names a file outside the copy.
		{"directory refused", "", try_later, "walk_update_directory_refused",
		 "The server's file list holds a path that leads outside the copy of Aviorel"},
		{"server list 404", "", try_later, "walk_update_list_404", nullptr},
	};
	const std::string directory_zip = rel.www() + rel.release_name() + "/directory.txt.zip";
	const std::string good_directory = read_file(directory_zip);
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		if (r.problem) {
			ASSERT_TRUE(write_zip(directory_zip,
					      {{"directory.txt", "I\n1004 version\nINSTALLER\nFILE 0 0 0 0 0 0 1 1 x "
								 "../Desktop/outside.txt\n"}}));
			use_servers({a.base_url()});
		} else if (r.lookup.empty()) {
			write_file(directory_zip, good_directory);
			fs::rename(rel.www() + "_lookup_10_", rel.www() + "_gone_");
			use_servers({a.base_url()});
		} else {
			std::vector<const char*> argv{"installer"};
			const std::string arg = "--lookup_host=" + r.lookup;
			argv.push_back(arg.c_str());
			cmdline.clear();
			cmdline.parse(int(argv.size()), argv.data());
		}
		net_update_wizard w(dest.path(), nullptr);
		enter(w.pages[0]);
		wizard_screen s = press_next(frame());
		s = until(w.pages.back());
		s = frame(r.shot);
		EXPECT_EQ(s.body.rfind(r.body_start, 0), 0u) << s.body;
		EXPECT_NE(s.body.find("\n\n(The technical problem was: "), std::string::npos) << s.body;
		EXPECT_EQ(s.body.back(), ')');
		if (r.problem) {
			EXPECT_EQ(s.body,
				  std::string(r.body_start) + "\n\n(The technical problem was: " + r.problem + ".)");
		}
		if (!r.lookup.empty()) {
			// Contact Support opens the support page (a browser stub logs it).
			TempDir bin;
			write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + bin / "opened" + "'\n");
			chmod((bin / "xdg-open").c_str(), 0755);
			const std::string old_path = getenv("PATH");
			setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
			WIN_test_push_mouse_move(window(), px(500), py(300));
			WIN_test_push_mouse_button(window(), px(500), py(300), 0, 1);
			WIN_test_push_mouse_button(window(), px(500), py(300), 0, 0);
			wait_until([&] { return fs::exists(bin / "opened"); }, 60,
				   [&] {
					   frame();
					   usleep(10000);
				   });
			setenv("PATH", old_path.c_str(), 1);
			EXPECT_EQ(read_file(bin / "opened"),
				  "http://" + r.lookup + "/_lookup_10_/installer_support_330.html\n");
		}
		finish();
	}
}

TEST_F(UpdateWalk, BetaOptInTakesTheBetaFolderAndSaysSoInTheUserAgent)
{
	Release rel;
	const std::string final_name = rel.release_name(), beta_name = final_name + "_beta";
	run_command("cp -a " + shell_quote(rel.www() + final_name) + " " + shell_quote(rel.www() + beta_name));
	for (const char* list : {"server_list_10.txt", "server_list_cdn.txt"}) {
		std::string text = read_file(rel.www() + "_lookup_10_/" + list);
		text.replace(text.find("BETA " + final_name), 5 + final_name.size(), "BETA " + beta_name);
		write_file(rel.www() + "_lookup_10_/" + list, text);
	}
	NginxServer a(rel.www());
	use_servers({a.base_url()});

	net_update_wizard w(dest.path(), nullptr);
	enter(w.pages[0]);
	stg.get_beta = 1; // the welcome page's box
	wizard_screen s = press_next(frame());
	s = until(page_of<net_check_disk>(w));
	s = frame("walk_update_beta_disk");
	EXPECT_EQ(s.body.rfind("You are about to download ", 0), 0u) << s.body;
	EXPECT_NE(s.body.find(" of compressed data to update to " + beta_name + "."), std::string::npos) << s.body;
	bool beta_directory = false;
	for (const std::string& line : a.settled_access_log()) {
		EXPECT_NE(line.find("-beta-"), std::string::npos) << line;
		beta_directory =
			beta_directory || line.find("/" + beta_name + "/directory.txt.zip") != std::string::npos;
	}
	EXPECT_TRUE(beta_directory);
	finish();
}

TEST_F(UpdateWalk, OneServerStoppedMidwayTheOtherCompletes)
{
	Release rel;
	// The list and the directory come from a third server. Server a
	// delivers its first files, then holds what it is asked; server b holds
	// everything until the test lets it go. So a stops with requests in its
	// hands, and the install cannot end before the page has said so,
	// however fast or slow this machine.
	NginxServer lookup(rel.www());
	auto a = std::make_unique<FaultServer>(rel.www());
	FaultServer b(rel.www());
	a->set_control("first/8");
	b.set_control("hold");
	use_servers({a->base_url() + "ok/", b.base_url() + "ok/"}, "127.0.0.1:" + std::to_string(lookup.port()));

	net_update_wizard w(dest.path(), nullptr);
	wizard_screen s = to_the_install(w);
	wizard_func* run = cur;
	ASSERT_TRUE(wait_until([&] {
		s = frame();
		return s.body.find("\n\nDownloading at ") != std::string::npos && a->requests().size() > 8 &&
		       !b.requests().empty();
	})) << s.body;
	ASSERT_EQ(cur, run);
	a.reset();
	EXPECT_TRUE(wait_until([&] {
		s = frame();
		return s.body.find("\n\nUnable to download from server ") != std::string::npos;
	})) << s.body;
	snap("walk_update_server_stopped");
	ASSERT_EQ(cur, run);
	b.set_control("");
	until(w.pages.back());
	ASSERT_EQ(cur, w.pages.back());
	s = frame("walk_update_server_stopped_done");
	EXPECT_EQ(s.body, "I have finished updating " + dest.path() + ".");
	EXPECT_EQ(items_below(dest.path()), wanted(rel));
	finish();
}

// The install page's caption names the file the install is at: while the
// bar is short of the end it never says the install is finishing (the
// requests take every file at once), and it names files of the release, one
// after another (it waits on a large file as long as that file takes).
TEST_F(UpdateWalk, TheCaptionFollowsTheFilesWritten)
{
	Release rel;
	NginxServer a(rel.www(), "limit_rate 512k;");
	use_servers({a.base_url()});
	net_update_wizard w(dest.path(), nullptr);
	wizard_screen s = to_the_install(w);
	wizard_func* run = cur;
	std::set<std::string> named;
	int finishing_early = 0;
	bool shot = false;
	// Frames until the install ends, bounded by time, not by their count.
	wait_until([&] {
		if (s.progress >= 0 && s.progress < 0.9f && s.progress_text == "Finishing up...")
			++finishing_early;
		if (s.progress_text.rfind("Installing: ", 0) == 0)
			named.insert(s.progress_text.substr(12));
		const bool under_way = !shot && s.progress > 0.1f;
		s = frame(under_way ? "walk_update_caption" : "");
		shot = shot || under_way;
		return cur != run;
	});
	ASSERT_EQ(cur, w.pages.back());
	EXPECT_EQ(finishing_early, 0);
	EXPECT_GE(named.size(), 2u);
	for (const std::string& path : named)
		EXPECT_TRUE(rel.files.count(path)) << path;
	EXPECT_EQ(items_below(dest.path()), wanted(rel));
	finish();
}

// A new copy's run, in a small wizard standing in for the full install:
// install information, checksum, install run (fresh) and an end page.
struct fresh_wizard : wizard_collection {
	fresh_wizard() : wizard_collection(nullptr)
	{
		any_get_install_info_net_msgs info{"Info", "Contacting", "From %1:server name%", "%1:progress%%"};
		pages.push_back(new any_get_install_info_net(this, false, false, false, info));
		pages.push_back(new any_checksum(this, {1, 1, 1, 0}, {"Scan", "%1"}));
		any_run_install_msgs run;
		run.title = "Installing";
		run.error_intro = "An error occurred during installation:";
		run.error_options = "Stop or go on.";
		run.error_stop_button = "Stop";
		run.error_continue_button = "Continue";
		pages.push_back(new any_run_install(this, 1, run));
		pages.push_back(new end_page(this));
	}
};

TEST_F(UpdateWalk, FreshInstallWritesTheUsageDataFileAndAStopLeavesWhatWasThere)
{
	Release rel;
	const std::string bad = a_zipped_file(rel);
	NginxServer good(rel.www());
	NginxServer faulty(rel.www(), "location = \"/" + rel.release_name() + "/" + bad + ".zip\" { return 500; }");

	// A whole run: the release and the usage-data file.
	use_servers({good.base_url()});
	stg.send_analytics = 0;
	{
		fresh_wizard w;
		enter(w.pages[0]);
		until(w.pages.back());
		EXPECT_TRUE(err_is_ok(w.error)) << w.error_text;
		EXPECT_EQ(items_below(dest.path()), wanted(rel));
		EXPECT_EQ(read_file(dest / "Output/preferences/Aviorel Analytics.prf"),
			  "I\n10 version\n_send_analytics 1\n");
		finish();
	}

	// Stopped after a failing file: only what the run made goes.
	TempDir fresh;
	write_file(fresh / "mine.txt", "the user's own");
	dest_dir_path = fresh.path();
	use_servers({faulty.base_url()});
	abort_answer = [](const std::string&) { return 1; };
	answer_prompts();
	fresh_wizard w;
	enter(w.pages[0]);
	until(w.pages.back());
	EXPECT_EQ(asked_abort.size(), 1u);
	EXPECT_FALSE(err_is_ok(w.error));
	EXPECT_EQ(items_below(fresh.path()),
		  (std::map<std::string, std::string>{{"mine.txt", item_md5(fresh / "mine.txt")}}));
	EXPECT_FALSE(fs::exists(fresh / "Output/preferences/Aviorel Analytics.prf"));
	finish();
}

TEST_F(UpdateWalk, BothServersDownTheConnectionMessageThenCompletionWhenOneReturns)
{
	Release rel;
	NginxServer lookup(rel.www());
	FaultServer a(rel.www()), b(rel.www());
	std::vector<const char*> argv{"installer"};
	const std::string args[] = {"--lookup_host=127.0.0.1:" + std::to_string(lookup.port()),
				    "--server=" + strip_scheme(a.base_url()) + "ok/",
				    "--add_server=" + strip_scheme(b.base_url()) + "ok/"};
	for (const std::string& arg : args)
		argv.push_back(arg.c_str());
	cmdline.clear();
	cmdline.parse(int(argv.size()), argv.data());

	net_update_wizard w(dest.path(), nullptr);
	enter(w.pages[0]);
	wizard_screen s = press_next(frame());
	s = until(page_of<net_check_disk>(w));
	s = frame();
	// Both go down before the first file is asked for.
	a.set_control("reset/");
	b.set_control("reset/");
	s = press_next(s);
	wizard_func* run = cur;
	const std::string down =
		"Unable to download. Please check your internet connection.\nThe installer will try to "
		"download again shortly.\nPress the Back button to cancel installation.\n";
	wait_until([&] {
		s = frame();
		return cur != run || s.body.rfind(down, 0) == 0;
	});
	ASSERT_EQ(cur, run);
	EXPECT_EQ(s.body.rfind(down, 0), 0u) << s.body;
	snap("walk_update_servers_down");
	// One returns; its pause after the errors passes.
	b.set_control("");
	g_now_us += 400000000;
	s = until(w.pages.back());
	s = frame();
	EXPECT_EQ(s.body, "I have finished updating " + dest.path() + ".");
	EXPECT_TRUE(err_is_ok(w.error)) << w.error_text;
	EXPECT_EQ(items_below(dest.path()), wanted(rel));
	finish();
}

TEST_F(UpdateWalk, AServerIndexPastTheListFailsWithAnError)
{
	Release rel;
	NginxServer a(rel.www());
	use_servers({a.base_url()});
	stg.server_idx = 5;
	net_update_wizard w(dest.path(), nullptr);
	enter(w.pages[0]);
	wizard_screen s = press_next(frame());
	s = until(w.pages.back());
	s = frame();
	EXPECT_FALSE(err_is_ok(w.error));
	EXPECT_EQ(s.body.rfind("There was a problem updating Aviorel.  Please try the updater again later", 0), 0u)
		<< s.body;
	finish();
}

TEST_F(UpdateWalk, RunSimulatorWithOneCopyLaunchesItUnseen)
{
	run_sim_wizard w(nullptr, 0);
	all_aerocases = {dest.path()};
	enter(w.pages[0]);
	frame();
	EXPECT_EQ(io.launches, 1);
	EXPECT_EQ(dest_dir_path, dest.path());
	EXPECT_EQ(cur, nullptr);
	all_aerocases.clear();
}

} // namespace
