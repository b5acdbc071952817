// The engine end to end, as a user meets it: a generated release served by
// real HTTP servers on 127.0.0.1 (or laid out on two fake discs), installed
// and updated by the engine driver, which runs the engine exactly as the
// update wizard does.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/utils/UTL_md5.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/system_sandbox.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// The bound of every wait on the driver: only a hang takes longer, however
// loaded the machine.
constexpr double k_hang_seconds = 300;

std::string driver_path()
{
	return std::string(AVIOREL_BINARY_DIR) + "/engine_driver";
}

struct manifest_file {
	std::string md5;     // "GONE" for a file the release removes
	std::string old_md5; // empty when there is no older version
	bool link = false;
};

// A release made by tools/make_release.py, with its manifest.
class Release {
public:
	explicit Release(const std::string& extra_args = "")
	{
		CommandResult r = run_command(shell_quote(python_path()) + " " +
						      shell_quote(source_dir() + "/tools/make_release.py") + " " +
						      shell_quote(dir.path()) + " " + extra_args,
					      true);
		if (r.status != 0)
			throw std::runtime_error("make_release failed: " + r.out);
		// path, md5, old md5 ("-" for none), link, disc
		std::istringstream lines(read_file(dir / "manifest.tsv"));
		std::string line;
		while (std::getline(lines, line)) {
			std::vector<std::string> field;
			std::istringstream cells(line);
			for (std::string cell; std::getline(cells, cell, '\t');)
				field.push_back(cell);
			if (field.size() != 5)
				throw std::runtime_error("bad manifest line: " + line);
			manifest_file f;
			f.md5 = field[1];
			f.old_md5 = field[2] == "-" ? "" : field[2];
			f.link = field[3] == "1";
			files[field[0]] = f;
		}
		if (files.empty())
			throw std::runtime_error("empty manifest");
	}

	std::string www() const { return dir / "www/"; }
	std::string tree() const { return dir / "tree/"; }
	std::string old() const { return dir / "old/"; }

	TempDir dir;
	std::map<std::string, manifest_file> files;
};

// The signature the engine gives an installed item: a link's target text, or
// the file's bytes.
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

// Every file and link below `root`, relative, with its signature.
std::map<std::string, std::string> items_below(const std::string& root)
{
	std::map<std::string, std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
	     it.increment(ec)) {
		if (it->is_symlink(ec) || it->is_regular_file(ec))
			out[fs::relative(it->path(), root).string()] = item_md5(it->path());
	}
	return out;
}

std::set<std::string> folders_below(const std::string& root)
{
	std::set<std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
	     it.increment(ec))
		if (it->is_directory(ec) && !it->is_symlink(ec))
			out.insert(fs::relative(it->path(), root).string());
	return out;
}

// The folder holds exactly the release: every file with its new content,
// nothing the release removed, no leftovers. `kept` files keep the content
// they have now.
void expect_exactly_the_release(const Release& rel, const std::string& dest,
				const std::map<std::string, std::string>& kept = {})
{
	std::map<std::string, std::string> want;
	for (const auto& [path, f] : rel.files)
		if (f.md5 != "GONE")
			want[path] = f.md5;
	for (const auto& [path, md5] : kept)
		want[path] = md5;
	EXPECT_EQ(items_below(dest), want);
	// Folders: those of the product, and the standard ones every install makes.
	std::set<std::string> allowed = folders_below(rel.tree());
	for (const char* f : {"Output", "Output/FMS plans", "Output/logbooks", "Output/replays", "Output/situations",
			      "Resources", "Output/preferences"})
		allowed.insert(f);
	for (const auto& [path, md5] : kept)
		for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path())
			allowed.insert(p.string());
	for (const std::string& f : folders_below(dest))
		EXPECT_TRUE(allowed.count(f)) << "unexpected folder " << f;
}

class EngineEndToEnd : public testing::Test {
protected:
	void SetUp() override
	{
		// The driver registers the copy in the user's preferences folder and
		// makes its temporary folder: keep both in the test's folder.
		for (const char* name : {"XDG_CONFIG_HOME", "TMPDIR", "HOME"}) {
			const char* v = getenv(name);
			saved_env.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
		}
		setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
		setenv("TMPDIR", home.path().c_str(), 1);
		setenv("HOME", home.path().c_str(), 1);
		dest = home / "copy/";
	}

	void TearDown() override
	{
		for (const auto& [name, value] : saved_env) {
			if (value)
				setenv(name.c_str(), value->c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}

	std::string server_args(const std::vector<std::string>& bases)
	{
		std::string args = "--lookup_host=" + host_of(bases[0]);
		for (size_t i = 0; i < bases.size(); ++i)
			args += (i == 0 ? " --server=" : " --add_server=") + shell_quote(strip_scheme(bases[i]));
		return args;
	}

	CommandResult drive(const std::string& args)
	{
		return run_command(shell_quote(driver_path()) + " --dest=" + shell_quote(dest) +
					   " --log_path=" + shell_quote(home / "log.txt") + " " + args,
				   true);
	}

	// Starts the driver without waiting; its output goes to home/driver.out.
	pid_t start_driver(const std::vector<std::string>& args)
	{
		std::vector<std::string> argv{driver_path(), "--dest=" + dest, "--log_path=" + home / "log.txt"};
		argv.insert(argv.end(), args.begin(), args.end());
		return spawn_child(argv, home / "driver.out");
	}

	static std::string strip_scheme(const std::string& url) { return url.substr(url.find("://") + 3); }
	static std::string host_of(const std::string& url)
	{
		const std::string s = strip_scheme(url);
		return s.substr(0, s.find('/'));
	}

	TempDir home;
	std::string dest;
	std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

TEST_F(EngineEndToEnd, FreshInstallFromTwoServers)
{
	Release rel("--files 160 --total-mb 6");
	// The list comes from a third server; the directory and the files from
	// servers a and b, which take turns. a answers its first 20 requests
	// (the directory and 19 files), then holds what it is asked; b holds
	// its first request until then, and, let go, answers 20 while a holds;
	// then both serve the rest. So each does part of the work, however this
	// machine shares its time between them. (A server's reader asks for one
	// file at a time: a request that arrives says the one before it was
	// answered.)
	NginxServer lookup(rel.www());
	FaultServer a(rel.www()), b(rel.www());
	a.set_control("first/20");
	b.set_control("hold");
	const pid_t pid = start_driver({"--lookup_host=" + host_of(lookup.base_url()),
					"--server=" + strip_scheme(a.base_url()) + "ok/",
					"--add_server=" + strip_scheme(b.base_url()) + "ok/"});
	ASSERT_GT(pid, 0);
	const bool a_served = a.wait_for_requests(21, 120000);
	const bool b_asked = b.wait_for_requests(1, 120000);
	b.set_control("");
	const bool b_served = b_asked && b.wait_for_requests(21, 120000);
	a.set_control("");
	EXPECT_TRUE(a_served) << "server a was asked " << a.requests().size() << " times";
	EXPECT_TRUE(b_served) << "server b was asked " << b.requests().size() << " times";
	EXPECT_TRUE(wait_until([&] { return !child_running(pid); }, k_hang_seconds)) << "the driver hangs";
	stop_child(pid, 1000);
	const std::string out = read_file(home / "driver.out");
	EXPECT_NE(out.find("result=OK"), std::string::npos) << out;
	expect_exactly_the_release(rel, dest);
}

TEST_F(EngineEndToEnd, UpdateReplacesChangedFetchesMissingDeletesObsoleteAndAsksAboutModified)
{
	Release rel("--files 120 --total-mb 3");
	// An installed copy of the previous release (older contents of some files,
	// files the new release removes), some files already current, some missing,
	// and files the user changed.
	run_command("mkdir -p " + shell_quote(dest) + " && cp -a " + shell_quote(rel.old()) + ". " + shell_quote(dest));
	int current = 0;
	std::map<std::string, std::string> modified;
	for (const auto& [path, f] : rel.files) {
		if (f.md5 == "GONE" || !f.old_md5.empty())
			continue;
		if (++current % 3 == 0) {
			run_command("mkdir -p " + shell_quote(fs::path(dest + path).parent_path().string()) +
				    " && cp -a " + shell_quote(rel.tree() + path) + " " + shell_quote(dest + path));
		} else if (current % 7 == 1 && !f.link && modified.size() < 3) {
			run_command("mkdir -p " + shell_quote(fs::path(dest + path).parent_path().string()));
			const std::string mine = "the user's own version of " + path;
			write_file(dest + path, mine);
			modified[path] = UTL_md5_hex(mine.data(), mine.size());
		}
	}
	// A file the release removes, changed by the user: kept when the answer is keep.
	std::string gone_modified;
	for (const auto& [path, f] : rel.files)
		if (f.md5 == "GONE" && gone_modified.empty()) {
			gone_modified = path;
			write_file(dest + path, "changed by the user");
			modified[path] = UTL_md5_hex("changed by the user", 19);
		}
	ASSERT_EQ(modified.size(), 4u);

	NginxServer a(rel.www());
	CommandResult r = drive(server_args({a.base_url()}) + " --answer=keep");
	ASSERT_EQ(r.status, 0) << r.out;
	expect_exactly_the_release(rel, dest, modified);

	// Asked again, the user overwrites: now the folder is exactly the release.
	r = drive(server_args({a.base_url()}) + " --answer=overwrite");
	ASSERT_EQ(r.status, 0) << r.out;
	expect_exactly_the_release(rel, dest);
}

TEST_F(EngineEndToEnd, CancelInTheModifiedFileQuestionChangesNothing)
{
	Release rel("--files 40 --total-mb 1");
	run_command("mkdir -p " + shell_quote(dest) + " && cp -a " + shell_quote(rel.tree()) + ". " +
		    shell_quote(dest));
	const std::string victim = rel.files.begin()->first;
	fs::remove(dest + victim);
	write_file(dest + victim, "mine");
	const auto before = items_below(dest);
	NginxServer a(rel.www());
	CommandResult r = drive(server_args({a.base_url()}) + " --answer=cancel");
	EXPECT_EQ(r.status, 2) << r.out;
	EXPECT_EQ(items_below(dest), before);
}

TEST_F(EngineEndToEnd, WrongBytesAreRequestedAgainThenTheInstallHalts)
{
	Release rel("--files 30 --total-mb 1");
	FaultServer liar(rel.www());
	// The server list and the directory are sound; every product file comes
	// back with the right length and the wrong bytes.
	const std::string base = strip_scheme(liar.base_url()) + "wrong-products/";
	CommandResult r = drive("--lookup_host=" + shell_quote(base.substr(0, base.size() - 1)) +
				" --server=" + shell_quote(base));
	EXPECT_EQ(r.status, 1) << r.out;
	// A damaged file fails its MD5 check; a damaged archive cannot be opened.
	// Either way the message names what failed.
	EXPECT_TRUE(r.out.find("error=The downloaded file has corrupt contents. (") != std::string::npos ||
		    r.out.find("error=We were unable to open a zip file. It may be missing or damaged (http://") !=
			    std::string::npos)
		<< r.out;
	const std::string log = read_file(home / "log.txt");
	EXPECT_NE(log.find("We will retry the file to see if we can get a clean download."), std::string::npos);
	EXPECT_NE(log.find("Halting on our 5 bad DL of 6 tickets."), std::string::npos) << log;
	// Nothing corrupt was written.
	for (const auto& [path, md5] : items_below(dest))
		ADD_FAILURE() << "written although corrupt: " << path;
}

TEST_F(EngineEndToEnd, AServerGoingDownMidwayLeavesTheOtherToFinish)
{
	Release rel("--files 120 --total-mb 12");
	// The list and the directory come from a third server. Server a serves
	// its first five files, then holds what it is asked; server b holds
	// everything until the test lets it go. So a goes down with requests in
	// its hands, and the install cannot end before, however fast or slow
	// this machine.
	NginxServer lookup(rel.www());
	auto a = std::make_unique<FaultServer>(rel.www());
	FaultServer b(rel.www());
	a->set_control("first/5");
	b.set_control("hold");
	const std::string a_url = a->base_url() + "ok/";
	const pid_t pid =
		start_driver({"--lookup_host=" + host_of(lookup.base_url()), "--server=" + strip_scheme(a_url),
			      "--add_server=" + strip_scheme(b.base_url()) + "ok/"});
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(a->wait_for_requests(6, 120000));
	ASSERT_TRUE(b.wait_for_requests(1, 120000));
	ASSERT_TRUE(child_running(pid));
	a.reset(); // server a goes down
	b.set_control("");
	EXPECT_TRUE(wait_until([&] { return !child_running(pid); }, k_hang_seconds)) << "the driver hangs";
	stop_child(pid, 1000);
	const std::string out = read_file(home / "driver.out");
	ASSERT_NE(out.find("result=OK"), std::string::npos) << out;
	EXPECT_NE(read_file(home / "log.txt").find("Server " + a_url + " hit error"), std::string::npos);
	expect_exactly_the_release(rel, dest);
}

TEST_F(EngineEndToEnd, KilledAtAnyPointTheNextUpdateEndsExactlyRight)
{
	Release rel("--files 120 --total-mb 10");
	NginxServer a(rel.www(), "limit_rate 2m;");
	run_command("mkdir -p " + shell_quote(dest) + " && cp -a " + shell_quote(rel.old()) + ". " + shell_quote(dest));
	// Killed before any file came, a third of the way and two thirds of the
	// way through the files it fetches (counted in requests the server
	// answered since the run started: the server list and the directory,
	// then one per archive).
	for (size_t kill_after : {2u, 40u, 80u}) {
		const size_t before = a.settled_access_log().size();
		const pid_t pid = start_driver({"--lookup_host=" + host_of(a.base_url()),
						"--server=" + strip_scheme(a.base_url()), "--answer=overwrite"});
		ASSERT_GT(pid, 0);
		EXPECT_TRUE(
			wait_until([&] { return !child_running(pid) || a.access_log().size() >= before + kill_after; },
				   k_hang_seconds, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }))
			<< "the driver hangs";
		kill(pid, SIGKILL);
		stop_child(pid, 1000);
		// Every file holds its old content, its new content, or is absent;
		// a write in progress is only ever a temporary file beside it.
		for (const auto& [path, md5] : items_below(dest)) {
			const std::string leaf = fs::path(path).filename().string();
			if (leaf.rfind(".aviorel-partial-", 0) == 0)
				continue;
			auto f = rel.files.find(path);
			ASSERT_NE(f, rel.files.end()) << "stray file " << path;
			EXPECT_TRUE(md5 == f->second.md5 || md5 == f->second.old_md5)
				<< path << " holds neither its old nor its new content (killed after " << kill_after
				<< " requests)";
		}
	}
	CommandResult r = drive(server_args({a.base_url()}) + " --answer=overwrite");
	ASSERT_EQ(r.status, 0) << r.out;
	expect_exactly_the_release(rel, dest);
}

TEST_F(EngineEndToEnd, TwoDiscSetAsksForTheSecondDisc)
{
	Release rel("--files 60 --total-mb 2 --dvd");
	// Two discs in a mount table, one of them under a folder with a blank.
	const std::string disc2 = home / "media 2";
	fs::create_directories(disc2);
	fs::rename(rel.dir / "dvd2/AVIOREL10", disc2 + "/AVIOREL10");
	auto escaped = [](const std::string& s) {
		std::string out;
		for (char c : s)
			out += c == ' ' ? std::string("\\040") : std::string(1, c);
		return out;
	};
	const std::string mounts = home / "mountinfo";
	write_file(mounts, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
			   "40 22 11:0 / " +
				   escaped(rel.dir / "dvd1/AVIOREL10") +
				   " ro - iso9660 /dev/sr0 ro\n"
				   "41 22 11:1 / " +
				   escaped(disc2 + "/AVIOREL10") + " ro - iso9660 /dev/sr1 ro\n");
	CommandResult r = drive("--dvd --mountinfo=" + shell_quote(mounts));
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_NE(r.out.find("Insert disc 2"), std::string::npos) << r.out;
	expect_exactly_the_release(rel, dest);
}

// An update that needs one file of a folder archive: the archive holds the
// whole folder (five files of 3 MiB), far more than the one file needed.
TEST_F(EngineEndToEnd, AnUpdateNeedingOneFileOfABigFolderArchive)
{
	Release rel("--files 20 --total-mb 1 --big-folder 5:3");
	run_command("mkdir -p " + shell_quote(dest) + " && cp -a " + shell_quote(rel.tree()) + ". " +
		    shell_quote(dest));
	fs::remove(dest + "packed/big/big_4.bin");
	NginxServer a(rel.www());
	CommandResult r = drive(server_args({a.base_url()}));
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_NE(r.out.find("result=OK files=1 bytes=3145728 "), std::string::npos) << r.out;
	expect_exactly_the_release(rel, dest);
}

// A current copy whose launcher lost its execute permission (carried on a
// FAT stick): the update downloads nothing, makes the launcher executable
// again, says so in the log, and the copy starts.
TEST_F(EngineEndToEnd, AnUpdateRestoresTheLaunchersExecutePermission)
{
	Release rel("--files 20 --total-mb 1 --launcher");
	run_command("mkdir -p " + shell_quote(dest) + " && cp -a " + shell_quote(rel.tree()) + ". " +
		    shell_quote(dest));
	const std::string launcher = dest + "Aviorel";
	ASSERT_EQ(chmod(launcher.c_str(), 0644), 0);
	NginxServer a(rel.www());
	CommandResult r = drive(server_args({a.base_url()}));
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_NE(r.out.find("result=OK files=0 bytes=0 "), std::string::npos) << r.out;
	EXPECT_EQ(fs::status(launcher).permissions(), fs::perms(0755));
	EXPECT_NE(read_file(home / "log.txt")
			  .find("I/INS: Restored the execute permission of " + launcher + " (mode 0644 to 0755)"),
		  std::string::npos)
		<< read_file(home / "log.txt");
	EXPECT_EQ(run_command(shell_quote(launcher)).out, "Aviorel started from " + launcher + "\n");
	expect_exactly_the_release(rel, dest);
}

// A folder of the copy the user moved to another disk, with a link in its
// place: the update works through the link, and the link stays.
TEST_F(EngineEndToEnd, AnUpdateWorksThroughTheUsersLinkedFolder)
{
	Release rel("--files 60 --total-mb 2");
	run_command("mkdir -p " + shell_quote(dest) + " && cp -a " + shell_quote(rel.old()) + ". " + shell_quote(dest));
	const std::string moved = home / "other disk/data 3";
	fs::create_directories(home / "other disk");
	fs::create_directories(dest + "Resources/data 3");
	fs::rename(dest + "Resources/data 3", moved);
	fs::create_directory_symlink(moved, dest + "Resources/data 3");
	NginxServer a(rel.www());
	CommandResult r = drive(server_args({a.base_url()}) + " --answer=overwrite");
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_TRUE(fs::is_symlink(dest + "Resources/data 3"));
	// Seen through the link, the copy is exactly the release.
	std::map<std::string, std::string> through;
	for (const auto& [path, md5] : items_below(dest))
		if (path.rfind("../", 0) != 0) // the link itself, named by where it leads
			through[path] = md5;
	for (const auto& [path, md5] : items_below(moved))
		through["Resources/data 3/" + path] = md5;
	std::map<std::string, std::string> want;
	for (const auto& [path, f] : rel.files)
		if (f.md5 != "GONE")
			want[path] = f.md5;
	EXPECT_EQ(through, want);
}

// Pointed at the root of a system tree, or through a link into one at a
// folder not made yet, the engine makes nothing there, deletes nothing and
// does not register it, answering "overwrite" to every question as a careless
// user would. Run in a private mount namespace in which empty folders of its
// own stand over /usr/include and /usr/sbin, a file of the system's at a path
// the release deletes: afterwards the trees are as they were.
TEST_F(EngineEndToEnd, NothingIsMadeOrDeletedInASystemTree)
{
	const std::vector<std::string> trees = {"/usr/include", "/usr/sbin"};
	if (!SystemSandbox::available(trees))
		GTEST_SKIP() << "needs root and a private mount namespace (unshare -m)";
	Release rel("--files 20 --total-mb 1");
	std::string gone;
	for (const auto& [path, f] : rel.files)
		if (f.md5 == "GONE" && gone.empty())
			gone = path;
	ASSERT_FALSE(gone.empty());
	NginxServer a(rel.www());
	fs::create_directory_symlink("/usr/include", home / "lnk_include");
	const auto sandbox = [&] {
		auto box = std::make_unique<SystemSandbox>(trees);
		box->seed(0, gone, "the system's");
		return box;
	};
	const auto untouched = sandbox();
	ASSERT_EQ(run_command(untouched->wrap("true")).status, 0);
	ASSERT_NE(untouched->after().find(" f "), std::string::npos) << untouched->after();

	for (const std::string& folder : {std::string("/usr/include/"), std::string("/usr/sbin/./"),
					  std::string("/usr/include/../include/"), home / "lnk_include/newcopy/"}) {
		SCOPED_TRACE(folder);
		const auto box = sandbox();
		const CommandResult r =
			run_command(box->wrap(shell_quote(driver_path()) + " --dest=" + shell_quote(folder) +
					      " --log_path=" + shell_quote(home / "log.txt") + " --answer=overwrite " +
					      server_args({a.base_url()})),
				    true);
		ASSERT_NE(r.status, SystemSandbox::k_not_made) << r.out;
		EXPECT_EQ(r.status, 1) << r.out;
		EXPECT_NE(r.out.find("result=ERROR files=0 bytes=0 "), std::string::npos) << r.out;
		EXPECT_NE(r.out.find(" error=making the folders: Install Location: " + folder), std::string::npos)
			<< r.out;
		EXPECT_EQ(box->after(), untouched->after());
		EXPECT_EQ(read_file(home / "config/Aviorel/aviorel_install_10.txt"), "");
	}
}

// Pointed at a folder of the user's that holds no copy (notes, and a file
// at a path the release deletes), the update installs the release beside
// them and deletes nothing: whether the folder holds a copy is asked before
// the copy's folders are made in it.
TEST_F(EngineEndToEnd, AFolderThatHoldsNoCopyLosesNoFile)
{
	Release rel("--files 30 --total-mb 1");
	dest = home / "Documents/";
	std::vector<std::string> gone;
	for (const auto& [path, f] : rel.files)
		if (f.md5 == "GONE") {
			gone.push_back(path);
			fs::create_directories(fs::path(dest + path).parent_path());
			write_file(dest + path, "the user's " + path);
		}
	ASSERT_FALSE(gone.empty());
	write_file(dest + "notes.txt", "the user's notes");
	NginxServer a(rel.www());
	const CommandResult r = drive(server_args({a.base_url()}) + " --answer=overwrite");
	ASSERT_EQ(r.status, 0) << r.out;
	for (const std::string& path : gone)
		EXPECT_EQ(read_file(dest + path), "the user's " + path);
	EXPECT_EQ(read_file(dest + "notes.txt"), "the user's notes");
	EXPECT_NE(read_file(home / "log.txt").find("does not hold a copy of Aviorel"), std::string::npos);
}

// The installer started twice on one copy: the second is refused with a
// message that says why, and the first ends with the exact release.
TEST_F(EngineEndToEnd, ASecondInstallerIntoTheSameCopyIsRefused)
{
	Release rel("--files 60 --total-mb 6");
	NginxServer a(rel.www());
	// The first install's second server holds the request it takes: that
	// install cannot end before the test lets it, however slow this machine.
	FaultServer held(rel.www());
	held.set_control("hold");
	const pid_t first =
		start_driver({"--lookup_host=" + host_of(a.base_url()), "--server=" + strip_scheme(a.base_url()),
			      "--add_server=" + strip_scheme(held.base_url()) + "ok/"});
	ASSERT_GT(first, 0);
	// Fetching product files: past making the folders, holding the copy.
	ASSERT_TRUE(held.wait_for_requests(1, 120000));
	ASSERT_TRUE(child_running(first));
	CommandResult second = drive(server_args({a.base_url()}));
	EXPECT_EQ(second.status, 1) << second.out;
	EXPECT_NE(second.out.find(
			  "error=making the folders: Error: Another installer is already installing or updating this "
			  "copy of Aviorel"),
		  std::string::npos)
		<< second.out;
	held.set_control("");
	EXPECT_TRUE(wait_until([&] { return !child_running(first); }, k_hang_seconds)) << "the driver hangs";
	stop_child(first, 1000);
	EXPECT_NE(read_file(home / "driver.out").find("result=OK"), std::string::npos)
		<< read_file(home / "driver.out");
	expect_exactly_the_release(rel, dest);
}

// The driver as a user meets it: its help, a bad argument, and a failure
// that names the URL it concerns.
TEST_F(EngineEndToEnd, TheDriverExplainsItself)
{
	CommandResult r = run_command(shell_quote(driver_path()) + " --help", true);
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("usage: engine_driver --dest=DIR"), std::string::npos) << r.out;
	r = drive("--fps=fast");
	EXPECT_EQ(r.status, 3) << r.out;
	EXPECT_NE(r.out.find("--fps takes a whole number"), std::string::npos) << r.out;
	r = drive("--fps=0");
	EXPECT_EQ(r.status, 3) << r.out;
	// A mistyped option is refused, not ignored for its default.
	for (const char* bad : {"--lookup-host=127.0.0.1:1", "--dest", "extra", "--answer"}) {
		r = drive(bad);
		EXPECT_EQ(r.status, 3) << bad << "\n" << r.out;
		EXPECT_NE(r.out.find(std::string("engine_driver: unknown option \"") + bad + "\" (see --help)"),
			  std::string::npos)
			<< r.out;
	}
	const std::string lookup = "127.0.0.1:" + std::to_string(free_local_port());
	r = drive("--lookup_host=" + lookup);
	EXPECT_EQ(r.status, 1) << r.out;
	EXPECT_NE(
		r.out.find("error=server list: Download failed with error: Couldn't connect to server for URL http://" +
			   lookup + "/_lookup_10_/server_list_10.txt"),
		std::string::npos)
		<< r.out;
	EXPECT_NE(r.out.find("result=ERROR files=0 bytes=0 "), std::string::npos) << r.out;
}

// Durability: every file is renamed into place only after its data reached
// the disk (fdatasync of the temporary file), so a power cut leaves each file
// old or new, never empty. Seen in the system calls the driver makes.
TEST_F(EngineEndToEnd, EveryFileReachesTheDiskBeforeItIsRenamedIn)
{
	Release rel("--files 40 --total-mb 2");
	NginxServer a(rel.www());
	ASSERT_EQ(run_command("command -v strace").status, 0) << "strace is needed (the CI installs it)";
	const std::string trace = home / "trace.txt";
	// (Leak checking cannot run under a tracer.)
	CommandResult r =
		run_command("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -o " + shell_quote(trace) +
				    " -e trace=fdatasync,rename,renameat,renameat2 " + shell_quote(driver_path()) +
				    " --dest=" + shell_quote(dest) + " --log_path=" + shell_quote(home / "log.txt") +
				    " " + server_args({a.base_url()}),
			    true);
	ASSERT_EQ(r.status, 0) << r.out;
	std::set<std::string> synced;
	size_t renamed = 0;
	std::istringstream lines(read_file(trace));
	for (std::string line; std::getline(lines, line);) {
		const size_t sync = line.find("fdatasync(");
		if (sync != std::string::npos) {
			const size_t open = line.find('<', sync), close = line.find(">)", sync);
			if (open != std::string::npos && close != std::string::npos)
				synced.insert(line.substr(open + 1, close - open - 1));
			continue;
		}
		const size_t from = line.find("rename(\"");
		if (from == std::string::npos || line.find(" = 0") == std::string::npos)
			continue;
		const size_t from_end = line.find('"', from + 8);
		const std::string tmp = line.substr(from + 8, from_end - from - 8);
		const size_t to = line.find('"', from_end + 1);
		const std::string dst = line.substr(to + 1, line.find('"', to + 1) - to - 1);
		if (dst.rfind(dest, 0) != 0)
			continue; // the installer's own files in its temporary folder
		const auto f = rel.files.find(dst.substr(dest.size()));
		if (f == rel.files.end() || f->second.link)
			continue; // a link has no data to flush
		++renamed;
		EXPECT_TRUE(synced.count(tmp)) << dst << " was renamed in before its data was flushed";
	}
	EXPECT_GT(renamed, 30u);
	expect_exactly_the_release(rel, dest);
}

} // namespace
