// The install driver's own rules, run in this process against real servers on
// 127.0.0.1 (nginx, or the fault server) and real folders standing for a
// disc: grouping and naming of requests, finishing, the statuses it returns
// (working, done, next disc, failed, no server awake), the error it keeps,
// rates and progress, stopping, and what it clears before it writes.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <curl/curl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "core/files/UTL_file.h"
#include "core/sockets/UTL_http.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/log_capture.h"
#include "support/nginx_server.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

class InstallDriver : public EngineTest {
protected:
	static void SetUpTestSuite()
	{
		for (const char* v :
		     {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
			unsetenv(v);
		setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/aviorel-test-bus", 1);
		PCSBSocket::StartupNetworking();
		curl_global_init(CURL_GLOBAL_ALL);
		UTL_http_init();
	}

	void SetUp() override
	{
		EngineTest::SetUp();
		set_alert_hook([](const std::string&) {});
		sim_info.src = ins_src_servers;
		sim_info.release_folder = "rel";
		UTL_set_proxy_host("");
	}

	// A file of the release holding `content`, served (or on the disc) by its
	// packing: the file itself, or alone in a zip. Its index.
	int serve(const std::string& path, const std::string& content, int packing = k_pack_plain, bool chosen = true,
		  int disk = -1)
	{
		file_version_struct& v = add_file_holding(path, content);
		v.packing = packing;
		v.download = chosen ? 1 : 0;
		v.sig_have = "NONE";
		v.disk = disk;
		const std::string served = www / ("rel/" + suffix_for_file(path, last_file()));
		fs::create_directories(fs::path(served).parent_path());
		if (packing == k_pack_plain) {
			write_file(served, content);
		} else {
			const std::vector<char> zip = make_zip_bytes({{path.substr(path.rfind('/') + 1), content}});
			write_file(served, std::string(zip.begin(), zip.end()));
		}
		return last_file();
	}

	void add_server(const std::string& base_url, const std::string& name)
	{
		const std::string hostport = base_url.substr(7, base_url.find('/', 7) - 7);
		server_list.servers.push_back({hostport, "/", name});
	}

	// Calls install_files once a frame (5 ms here) until it returns
	// something other than 0, bounded by time (a loaded machine runs fewer
	// frames a second), not by a count of frames.
	int run(int& next, int disk, int& done)
	{
		const auto deadline = clock_type::now() + std::chrono::seconds(120);
		int r = 0;
		while ((r = install_files(next, disk, done)) == k_install_working && clock_type::now() < deadline)
			usleep(5000);
		return r;
	}

	// What the install bar shows: the downloaded amount and the total to
	// download, in KB.
	struct bar_kb {
		float done = -1, total = -1;
	};
	static bar_kb bar()
	{
		std::vector<std::pair<std::string, float>> rates;
		bar_kb b;
		install_get_download_rates(rates, b.done, b.total);
		return b;
	}

	TempDir www, work;
};

// ---------------------------------------------------------------------------
// Requests

TEST_F(InstallDriver, AFolderArchiveRequestSkipsAnUnchosenFileBetweenChosenOnes)
{
	add_file("A/x").packing = k_pack_folder;
	add_file("A/y").packing = k_pack_folder;
	add_file("A/z").packing = k_pack_folder;
	add_file("B/w").packing = k_pack_folder;
	add_file("A/q").packing = k_pack_zip;
	for (int i : {0, 2, 3, 4})
		current(size_t(i)).download = 1;
	std::vector<int> tickets;
	EXPECT_EQ(get_slot_set(0, tickets), 3);
	EXPECT_EQ(tickets, (std::vector<int>{0, 2}));
	EXPECT_EQ(get_slot_set(3, tickets), 4); // another folder
	EXPECT_EQ(tickets, std::vector<int>{3});
	EXPECT_EQ(get_slot_set(4, tickets), 5); // packed alone
	EXPECT_EQ(tickets, std::vector<int>{4});
}

TEST_F(InstallDriver, ArchiveNamesFollowThePacking)
{
	struct name_case {
		int packing;
		const char* path;
		const char* archive;
	};
	const name_case cases[] = {
		{k_pack_plain, "Resources/a b.txt", "Resources/a b.txt"},
		{k_pack_zip, "Resources/a b.txt", "Resources/a b.txt.zip"},
		{k_pack_7zip, "Resources/a.txt", "Resources/a.txt.7z"},
		{k_pack_folder, "Custom Scenery/set 1/a.dsf", "Custom Scenery/set 1.zip"},
	};
	for (const name_case& c : cases) {
		add_file(c.path).packing = c.packing;
		EXPECT_EQ(suffix_for_file(c.path, last_file()), c.archive) << c.path;
	}
}

// ---------------------------------------------------------------------------
// Finishing and statuses

TEST_F(InstallDriver, NoChosenFileFinishesOnTheFirstCall)
{
	serve("a.txt", "a", k_pack_plain, false);
	int next = 0, done = 0;
	LogCapture log;
	testing::internal::CaptureStdout();
	EXPECT_EQ(install_files(next, -1, done), k_install_done);
	const std::string printed = testing::internal::GetCapturedStdout();
	// The driver's debug lines go to standard output, not to the log.
	EXPECT_NE(printed.find("Start time: "), std::string::npos) << printed;
	EXPECT_NE(printed.find("end time: "), std::string::npos) << printed;
	EXPECT_FALSE(log.contains(" time: ")) << log.text();
	EXPECT_EQ(next, 1);
}

TEST_F(InstallDriver, AnEmptyServerListAnswersNothingAndKeepsWorking)
{
	serve("a.txt", "a");
	int next = 0, done = 0;
	// The first call queues the request; with no reader nothing can answer
	// it, so every later call finds the install still working.
	ASSERT_EQ(install_files(next, -1, done), k_install_working);
	ASSERT_EQ(next, 1);
	for (int call = 0; call < 3; ++call)
		ASSERT_EQ(install_files(next, -1, done), k_install_working);
	{
		// Requests no reader took would never come back: the stop answers
		// them itself rather than wait forever.
		Deadline bound(120, "install_files_kill waits for requests no reader took");
		EXPECT_EQ(install_files_kill(), 1);
	}
	EXPECT_FALSE(file_exists(dest / "a.txt"));
}

TEST_F(InstallDriver, InstallsFromTwoServersWithRatesAndProgress)
{
	for (int i = 0; i < 12; ++i)
		serve("Resources/f" + std::to_string(i) + ".txt", std::string(20000 + i, char('a' + i)),
		      i % 2 ? k_pack_zip : k_pack_plain);
	NginxServer a(www.path(), "limit_rate 1m;"), b(www.path(), "limit_rate 1m;");
	add_server(a.base_url(), "Server A");
	add_server(b.base_url(), "Server B");
	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0;
	std::vector<std::pair<std::string, float>> rates;
	float done_kb = -1, total_kb = -1;
	ASSERT_EQ(install_files(next, -1, done), k_install_working);
	install_get_download_rates(rates, done_kb, total_kb);
	ASSERT_EQ(rates.size(), 2u);
	EXPECT_EQ(rates[0].first, "Server A");
	EXPECT_EQ(rates[1].first, "Server B");
	float expected_total = 0;
	for (const file_history_struct& h : sim_info.files)
		expected_total += h.versions.back().download_kb;
	EXPECT_FLOAT_EQ(total_kb, expected_total);
	EXPECT_EQ(run(next, -1, done), k_install_done);
	for (int i = 0; i < 12; ++i)
		EXPECT_EQ(read_file(dest / ("Resources/f" + std::to_string(i) + ".txt")),
			  std::string(20000 + i, char('a' + i)));
	EXPECT_EQ(done, 12); // past the last file
	// After the chain: nothing more to show but the totals.
	rates.clear();
	install_get_download_rates(rates, done_kb, total_kb);
	EXPECT_TRUE(rates.empty());
}

// The bar counts what is downloaded, not what is installed: zipped files
// whose archives are far smaller than the files end the install with the
// downloaded amount at the total to download, not beyond it.
TEST_F(InstallDriver, TheBarEndsAtTheTotalToDownloadWhenArchivesAreSmallerThanTheirFiles)
{
	float archives_kb = 0, files_kb = 0;
	for (int i = 0; i < 6; ++i) {
		const std::string path = "Resources/z" + std::to_string(i) + ".txt";
		const int index = serve(path, std::string(30000, char('a' + i)), i % 3 ? k_pack_zip : k_pack_plain);
		// The directory gives the archive's size as the download.
		current(size_t(index)).download_kb =
			float(fs::file_size(www / ("rel/" + suffix_for_file(path, index)))) / 1000.0f;
		archives_kb += current(size_t(index)).download_kb;
		files_kb += current(size_t(index)).install_kb;
	}
	ASSERT_LT(archives_kb, files_kb / 2);
	NginxServer a(www.path());
	add_server(a.base_url(), "A");
	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0;
	ASSERT_EQ(run(next, -1, done), k_install_done);
	const bar_kb end = bar();
	EXPECT_NEAR(end.total, archives_kb, 0.001f);
	EXPECT_NEAR(end.done, end.total, 0.001f);
}

// A second install in the same run (a DVD install, then its update from the
// servers) starts its bar from nothing and ends it at its own total. The
// server holds the second install's requests until the test has seen its
// start, so nothing of it can have arrived by then.
TEST_F(InstallDriver, ASecondInstallStartsItsBarFromNothing)
{
	const int first = serve("first.txt", std::string(4000, 'f'));
	FaultServer server(www.path());
	server_list.servers.push_back({"127.0.0.1:" + std::to_string(server.port()), "/ok/", "one"});
	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0;
	ASSERT_EQ(run(next, -1, done), k_install_done);
	ASSERT_FLOAT_EQ(bar().done, 4.0f);

	current(size_t(first)).download = 0; // installed
	serve("second.txt", std::string(1000, 's'));
	server.set_control("hold");
	next = done = 0;
	ASSERT_EQ(install_files(next, -1, done), k_install_working);
	const bar_kb start = bar();
	EXPECT_FLOAT_EQ(start.done, 0.0f);
	EXPECT_FLOAT_EQ(start.total, 1.0f);
	ASSERT_TRUE(server.wait_for_requests(2, 120000));
	server.set_control("");
	EXPECT_EQ(run(next, -1, done), k_install_done);
	EXPECT_EQ(read_file(dest / "second.txt"), std::string(1000, 's'));
	const bar_kb end = bar();
	EXPECT_FLOAT_EQ(end.done, 1.0f);
	EXPECT_FLOAT_EQ(end.total, 1.0f);
}

TEST_F(InstallDriver, WithEveryReaderAsleepTheInstallSaysSoAndStopsAtOnce)
{
	serve("a.txt", "a");
	const std::string closed = "http://127.0.0.1:" + std::to_string(free_local_port()) + "/";
	add_server(closed, "Gone");
	int next = 0, done = 0;
	EXPECT_EQ(run(next, -1, done), k_install_no_server);
	std::string msg;
	EXPECT_EQ(install_files_get_error(msg, false), err_make(err_family_curl, 7));
	EXPECT_EQ(msg, "Download failed with error: " + error_str(err_make(err_family_curl, 7)) + " for URL " + closed +
			       "rel/a.txt");
	std::vector<std::pair<std::string, float>> rates;
	float done_kb = 0, total_kb = 0;
	install_get_download_rates(rates, done_kb, total_kb);
	ASSERT_EQ(rates.size(), 1u);
	EXPECT_EQ(rates[0].second, -1.0f); // backing off
	// Its reader pauses 10 s; the stop does not wait for it (half that is
	// hundreds of times what the stop takes, however loaded the machine).
	const auto t0 = clock_type::now();
	EXPECT_EQ(install_files_kill(), 1);
	EXPECT_LT(clock_type::now() - t0, std::chrono::seconds(5));
}

TEST_F(InstallDriver, AFailureIsKeptWithItsUrlUntilCleared)
{
	serve("a.txt", "a");
	serve("b.txt", "b");
	fs::remove(www / "rel/b.txt");
	NginxServer a(www.path());
	add_server(a.base_url(), "A");
	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0;
	EXPECT_EQ(run(next, -1, done), k_install_failed);
	std::string msg, again;
	const err_code_t e = install_files_get_error(msg, false);
	EXPECT_EQ(e, err_make(err_family_http, 404));
	EXPECT_EQ(msg, "Download failed with http error: 404 for URL " + a.base_url() + "rel/b.txt");
	EXPECT_EQ(install_files_get_error(again, false), e);
	EXPECT_EQ(again, msg);
	EXPECT_EQ(install_files_get_error(again, true), e);
	EXPECT_EQ(install_files_get_error(again, false), k_no_err);
	EXPECT_EQ(again, "");
	// Polled on, the install ends with the other file in place.
	EXPECT_EQ(run(next, -1, done), k_install_done);
	EXPECT_EQ(read_file(dest / "a.txt"), "a");
}

// The install's front is the first chosen file not yet written: it stays on
// the first file while every request waits on a stalled server (the done
// index has run ahead to the files requested), passes a file that failed for
// good, and ends past the last file.
TEST_F(InstallDriver, TheFrontFollowsTheFilesWrittenNotTheFilesRequested)
{
	serve("unchosen.txt", "u", k_pack_plain, false);
	for (int i = 0; i < 6; ++i)
		serve("s" + std::to_string(i), "x" + std::to_string(i));
	{
		FaultServer stalling(www.path());
		stalling.set_control("stall");
		add_server(stalling.base_url(), "one");
		ASSERT_EQ(make_dirs(), k_no_err);
		int next = 0, done = 0;
		ASSERT_EQ(install_files(next, -1, done), k_install_working);
		ASSERT_TRUE(stalling.wait_for_requests(1, 20000));
		for (int i = 0; i < 5; ++i)
			ASSERT_EQ(install_files(next, -1, done), k_install_working);
		EXPECT_EQ(next, 7);
		EXPECT_EQ(done, 7);
		EXPECT_EQ(install_files_front(), 1);
		EXPECT_EQ(install_files_kill(), 1);
	}

	// The second file missing on the server: the install stops on it, goes
	// on past it to the end, and so does the front.
	fs::remove(www / "rel/s1");
	NginxServer a(www.path());
	server_list.servers.clear();
	add_server(a.base_url(), "A");
	int next = 0, done = 0;
	EXPECT_EQ(run(next, -1, done), k_install_failed);
	EXPECT_EQ(run(next, -1, done), k_install_done);
	EXPECT_EQ(install_files_front(), 7);
	EXPECT_EQ(read_file(dest / "s5"), "x5");
}

// Files 0-3 on the first disc, an unchosen file of the second between them,
// then the second disc's files: requests stop at each disc boundary, the next
// disc is asked for once every request of this one is answered.
TEST_F(InstallDriver, RequestsStopAtTheDiscBoundary)
{
	sim_info.src = ins_src_dvd;
	sim_info.dvd_path = www.path();
	for (int i = 0; i < 2; ++i)
		serve("d0/a" + std::to_string(i), "disc one " + std::to_string(i), k_pack_zip, true, 0);
	serve("d1/unchosen", "not wanted", k_pack_zip, false, 1);
	for (int i = 2; i < 4; ++i)
		serve("d0/a" + std::to_string(i), "disc one " + std::to_string(i), k_pack_zip, true, 0);
	for (int i = 0; i < 3; ++i)
		serve("d1/b" + std::to_string(i), "disc two " + std::to_string(i), k_pack_zip, true, 1);
	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0;
	EXPECT_EQ(run(next, 0, done), k_install_next_disc);
	EXPECT_EQ(next, 5);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(read_file(dest / ("d0/a" + std::to_string(i))), "disc one " + std::to_string(i));
	EXPECT_FALSE(file_exists(dest / "d1/b0"));
	EXPECT_EQ(run(next, 1, done), k_install_done);
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(read_file(dest / ("d1/b" + std::to_string(i))), "disc two " + std::to_string(i));
	EXPECT_FALSE(file_exists(dest / "d1/unchosen"));
}

// ---------------------------------------------------------------------------
// Stopping

// A stop ends the chain at once, whatever its readers are doing: here every
// transfer waits for data that never comes, which only the stall watch
// would end, after a minute.
TEST_F(InstallDriver, AStopDuringStalledTransfersDoesNotWaitForThem)
{
	for (int i = 0; i < 6; ++i)
		serve("s" + std::to_string(i), "x");
	FaultServer stalling(www.path());
	stalling.set_control("stall");
	add_server(stalling.base_url(), "one");
	add_server(stalling.base_url(), "two");
	int next = 0, done = 0;
	ASSERT_EQ(install_files(next, -1, done), k_install_working);
	ASSERT_TRUE(stalling.wait_for_requests(2, 120000));
	const auto t0 = clock_type::now();
	EXPECT_EQ(install_files_kill(), 1);
	EXPECT_LT(clock_type::now() - t0, std::chrono::seconds(30));
}

// ---------------------------------------------------------------------------
// What is cleared before the writer starts

// A killed run leaves its temporary files beside the files it was writing.
// The next install removes those of processes that are gone, and only those:
// not a file of the user's, nor one of an install still running.
TEST_F(InstallDriver, OnlyTheTemporaryFilesOfAGoneRunAreCleared)
{
	serve("Resources/a.txt", "a");
	NginxServer a(www.path());
	add_server(a.base_url(), "A");
	ASSERT_EQ(make_dirs(), k_no_err);
	// A process that has ended: its id is free.
	const pid_t gone = fork();
	if (gone == 0)
		_exit(0);
	waitpid(gone, nullptr, 0);
	const std::string leftover = dest / ("Resources/.aviorel-partial-" + std::to_string(gone) + "-0123456789");
	const std::string running = dest / ("Resources/.aviorel-partial-" + std::to_string(getppid()) + "-0123456789");
	const std::string users = dest / "Resources/.aviorel-0123456789";
	for (const std::string& f : {leftover, running, users})
		write_file(f, "x");
	int next = 0, done = 0;
	EXPECT_EQ(run(next, -1, done), k_install_done);
	EXPECT_FALSE(file_exists(leftover));
	EXPECT_TRUE(file_exists(running));
	EXPECT_TRUE(file_exists(users));
}

// The installer started twice on one copy: the second install is refused,
// with a message that says why, until the first is over.
TEST_F(InstallDriver, ASecondInstallerIntoTheSameCopyIsRefused)
{
	serve("a.txt", "a");
	NginxServer a(www.path());
	add_server(a.base_url(), "A");
	ASSERT_EQ(make_dirs(), k_no_err); // holds the copy from here on
	const int second = run_in_child([&] {
		// A process of its own: what it inherited of this one is not its.
		ins_release_destination();
		static std::string alerted;
		set_alert_hook([](const std::string& text) { alerted += text; });
		if (make_dirs() != k_err_ins_busy ||
		    alerted.find("Another installer is already installing") == std::string::npos)
			_exit(10);
		int next = 0, done = 0;
		if (install_files(next, -1, done) != k_install_failed)
			_exit(11);
		std::string msg;
		if (install_files_get_error(msg, true) != k_err_ins_busy ||
		    msg.find(dest_dir_path) == std::string::npos)
			_exit(12);
		_exit(0);
	});
	EXPECT_EQ(second, 0);
	int next = 0, done = 0;
	EXPECT_EQ(run(next, -1, done), k_install_done);
	EXPECT_EQ(read_file(dest / "a.txt"), "a");
	// Once the first is over, the copy is free again.
	EXPECT_EQ(run_in_child([&] {
			  ins_release_destination();
			  _exit(ins_lock_destination() == k_no_err ? 0 : 1);
		  }),
		  0);
}

} // namespace
