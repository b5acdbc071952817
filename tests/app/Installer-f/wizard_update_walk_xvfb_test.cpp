// The update wizard walked from its welcome page to its result page in the
// program's window, against a generated release served by two nginx on
// 127.0.0.1: Next pressed where a user presses it, every page drawn and
// written to test_screens/, the copy checked file by file against the
// release's manifest.

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

#include "app/Installer-f/drawn_fixture.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_update.h"
#include "core/sockets/UTL_http.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_md5.h"
#include "support/nginx_server.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// A release made by tools/make_release.py: path -> md5 ("GONE" when the
// release removes the file) and the older md5 ("" for none).
struct Release {
	Release()
	{
		CommandResult r = run_command("python3 " + shell_quote(source_dir() + "/tools/make_release.py") + " " +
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
		DrawnWizard::SetUpTestSuite();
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
		DrawnWizard::TearDown();
	}

	// The lookup host is the first server, which also serves the files.
	void use_servers(const std::vector<std::string>& bases)
	{
		std::vector<std::string> args{"installer"};
		const std::string first = strip_scheme(bases.at(0));
		args.push_back("--lookup_host=" + first.substr(0, first.find('/')));
		for (size_t i = 0; i < bases.size(); ++i)
			args.push_back((i == 0 ? "--server=" : "--add_server=") + strip_scheme(bases[i]));
		std::vector<const char*> argv;
		for (const std::string& a : args)
			argv.push_back(a.c_str());
		cmdline.clear();
		cmdline.parse(int(argv.size()), argv.data());
	}

	// The page changes as the per-frame driver makes them.
	void enter(wizard_func* page)
	{
		cur = page;
		for (wizard_func* n; (n = cur->open()) != cur;)
			cur = n;
	}
	wizard_screen frame(const std::string& shot = "")
	{
		wizard_screen s;
		OGL_plot_back_col();
		wizard_func* to = cur->go(s);
		if (!shot.empty())
			snap(shot);
		turn();
		if (to != cur) {
			cur->close();
			if (wizard_is_page(to))
				enter(to);
			else
				cur = nullptr, ended = to;
		}
		return s;
	}
	wizard_screen press_next(const wizard_screen& s)
	{
		EXPECT_TRUE(wizard_is_page(s.next));
		if (!wizard_is_page(s.next))
			return s;
		cur->close();
		enter(s.next);
		return frame();
	}
	// Frames until `page` is current (bounded: about a minute).
	wizard_screen until(wizard_func* page, const std::string& shot_on_the_way = "")
	{
		wizard_screen s;
		bool shot = shot_on_the_way.empty();
		for (int i = 0; i < 30000 && cur && cur != page; ++i) {
			wizard_func* was = cur;
			s = frame(shot ? "" : shot_on_the_way);
			shot = true;
			if (cur == was)
				usleep(2000);
		}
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
		EXPECT_EQ(s.body, "I will guide you through the process of updating your copy of Aviorel 10 to the latest "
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

	TempDir temp, config;
	wizard_func* cur = nullptr;
	wizard_func* ended = nullptr;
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

	const size_t before = a.access_log().size() + b.access_log().size();
	net_update_wizard again(dest.path(), nullptr);
	const wizard_screen s = walk(again, "walk_update_current");
	EXPECT_EQ(s.body, "This copy of Aviorel (" + dest.path() + ") is already up to date.");
	// The server list and the directory, nothing else.
	EXPECT_EQ(a.access_log().size() + b.access_log().size(), before + 2);
	EXPECT_EQ(items_below(dest.path()), wanted(rel));
	finish();
}

} // namespace
