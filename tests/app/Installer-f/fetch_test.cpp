// The install chain's readers against real servers on 127.0.0.1: network
// readers sharing one request queue over two nginx instances, errors and the
// back-off (driven by the frame clock), stalls (driven microsecond clock),
// cancel, the URL rules, the byte budget and the sleep inhibitor; and the DVD
// reader over real files.
//
// Sections: helpers; sharing; errors; back-off; stalls and cancel; URLs and
// budget; sleep inhibitor; DVD reader.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <curl/curl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/sockets/UTL_http.h"
#include "core/thread/UTL_time.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/log_capture.h"
#include "support/nginx_server.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Helpers

constexpr int k_wait_ms = 20000; // longer than this is a hang
using ms = std::chrono::milliseconds;
const std::string k_no_bus = "unix:path=/nonexistent/aviorel-test-bus";

uint32_t bits(err_code_t e)
{
	return err_bits(e);
}

class FetchTest : public EngineTest {
protected:
	static void SetUpTestSuite()
	{
		for (const char* v :
		     {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
			unsetenv(v);
		// No test takes a real sleep inhibitor.
		setenv("DBUS_SYSTEM_BUS_ADDRESS", k_no_bus.c_str(), 1);
		PCSBSocket::StartupNetworking();
		curl_global_init(CURL_GLOBAL_ALL);
		UTL_http_init();
	}

	void SetUp() override
	{
		EngineTest::SetUp();
		UTL_set_proxy_host("");
	}

	void TearDown() override
	{
		ins_encoded_file* left = nullptr;
		while (out.read(left, 0))
			delete left;
		EngineTest::TearDown();
	}

	// A file of the directory whose download is `bytes` long; its ticket.
	static int add_sized(const std::string& path, size_t bytes)
	{
		file_version_struct& v = add_file(path);
		v.download_kb = v.install_kb = float(bytes) / 1000.0f;
		return last_file();
	}

	void request(const std::string& path, std::vector<int> tickets)
	{
		ins_req_file* r = new ins_req_file;
		r->path = path;
		r->tickets = std::move(tickets);
		ASSERT_TRUE(in.write(r, 0));
	}

	// The next blob, with its bytes given back to the budget as the writer
	// would; null after `timeout_ms`.
	std::unique_ptr<ins_encoded_file> next_blob(int timeout_ms = k_wait_ms)
	{
		ins_encoded_file* b = nullptr;
		if (!out.read(b, timeout_ms))
			return nullptr;
		budget.release(b->budget_bytes);
		return std::unique_ptr<ins_encoded_file>(b);
	}

	static uint64_t expected_budget(const std::vector<int>& tickets)
	{
		return ins_expected_download_bytes(tickets) + ins_expected_install_bytes(tickets);
	}

	static bool wait_until(const std::function<bool()>& done, int timeout_ms = k_wait_ms)
	{
		return test_support::wait_until(done, timeout_ms / 1000.0);
	}

	LogCapture log;
	UTL_atomic_fifo<ins_req_file*> in{400};
	UTL_atomic_fifo<ins_encoded_file*> out{400};
	UTL_byte_budget budget{k_install_budget_bytes};
};

// Readers sharing one request queue. One reader's end marker may be taken
// by another's worker, so every marker goes in first and only then do the
// readers go, as the install driver tears its chain down.
struct shared_readers {
	std::vector<std::unique_ptr<ins_url_reader>> readers;
	ins_url_reader& add(UTL_atomic_fifo<ins_req_file*>* in, UTL_atomic_fifo<ins_encoded_file*>* out,
			    const std::string& server, UTL_byte_budget* budget)
	{
		readers.push_back(std::make_unique<ins_url_reader>(in, out, server, budget));
		return *readers.back();
	}
	void send_all_markers()
	{
		for (auto& r : readers)
			if (r && !r->markers_sent)
				r->send_end_markers();
	}
	~shared_readers()
	{
		send_all_markers();
		readers.clear();
	}
};

std::string closed_port_base()
{
	return "http://127.0.0.1:" + std::to_string(free_local_port()) + "/";
}

// ---------------------------------------------------------------------------
// Sharing the queue

TEST_F(FetchTest, TwoServersShareOneRequestQueue)
{
	TempDir files;
	// Names with blanks and non-ASCII letters, as product paths have them.
	const std::string folder = "Aviorel 10/Aircraft/Fr\xC3\xA9"
				   "d\xC3\xA9ric Jet/";
	fs::create_directories(files / folder);
	std::vector<std::vector<char>> data;
	for (int i = 0; i < 12; ++i) {
		data.push_back(random_bytes(100000, unsigned(i)));
		write_file(files / (folder + "part " + std::to_string(i) + ".bin"),
			   std::string(data.back().begin(), data.back().end()));
		add_sized("Aircraft/part " + std::to_string(i) + ".bin", data.back().size());
	}
	// Both servers hold every request until each reader has taken one from
	// the queue: each then has work, however the threads are scheduled.
	FaultServer a(files.path()), b(files.path());
	a.set_control("hold");
	b.set_control("hold");
	const std::string base_a = a.base_url() + "ok/", base_b = b.base_url() + "ok/";
	shared_readers readers;
	ins_url_reader& ra = readers.add(&in, &out, base_a, &budget);
	ins_url_reader& rb = readers.add(&in, &out, base_b, &budget);
	EXPECT_EQ(ra.get_dl_rate(), 0.0f);

	for (int i = 0; i < 12; ++i)
		request(folder + "part " + std::to_string(i) + ".bin", {i});
	ASSERT_TRUE(a.wait_for_requests(1, k_wait_ms));
	ASSERT_TRUE(b.wait_for_requests(1, k_wait_ms));
	a.set_control("");
	b.set_control("");
	int from_a = 0, from_b = 0;
	uint64_t held = 0;
	std::vector<std::unique_ptr<ins_encoded_file>> blobs;
	for (int i = 0; i < 12; ++i) {
		ins_encoded_file* blob = nullptr;
		ASSERT_TRUE(out.read(blob, k_wait_ms));
		blobs.emplace_back(blob);
		held += blob->budget_bytes;
		ASSERT_EQ(blob->tickets.size(), 1u);
		const int t = blob->tickets[0];
		EXPECT_EQ(bits(blob->err.code), 0u) << blob->err.name;
		EXPECT_EQ(blob->data, data[size_t(t)]);
		EXPECT_EQ(blob->budget_bytes, expected_budget({t}));
		const std::string rel = UTL_url_encode_path(folder + "part " + std::to_string(t) + ".bin");
		from_a += blob->source == base_a + rel;
		from_b += blob->source == base_b + rel;
	}
	// The chain holds the bytes until the writer gives them back.
	EXPECT_EQ(budget.in_flight(), held);
	for (auto& blob : blobs)
		budget.release(blob->budget_bytes);
	EXPECT_EQ(from_a + from_b, 12);
	EXPECT_GT(from_a, 0);
	EXPECT_GT(from_b, 0);
	EXPECT_EQ(a.requests().size() + b.requests().size(), 12u);
	EXPECT_GT(ra.get_dl_rate(), 0.0f);
	EXPECT_GT(rb.get_dl_rate(), 0.0f);
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(FetchTest, EachOutcomeGivesTheBlobItsErrorAndPause)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	const int small = add_sized("a.bin", 10);
	// The directory says 10 bytes; the server's file is more than the slack
	// beyond that allows.
	const int tight = add_sized("big.bin", 10);
	write_file(server.root() + "big.bin", std::string(ins_expected_download_bytes({tight}) + 1000, 'x'));

	struct outcome {
		std::string base, path;
		int ticket;
		uint32_t error; // the blob's code
		bool has_data, paused;
	};
	const outcome cases[] = {
		{server.base_url(), "ok/a.bin", small, 0, true, false},
		{server.base_url(), "status/404/a.bin", small, 0x20000194, false, false},
		{closed_port_base(), "a.bin", small, 0x10000007, false, true},
		{server.base_url(), "reset/a.bin", small, 0x10000038, false, true},
		// A cut body comes with no error and no data: the unpack stage finds
		// it corrupt and the driver asks again.
		{server.base_url(), "truncate/a.bin", small, 0, false, false},
		// Larger than the directory says, announced or not: refused.
		{server.base_url(), "ok/big.bin", tight, 0x1000003F, false, false},
		{server.base_url(), "nolength/big.bin", tight, 0x1000003F, false, false},
	};
	for (const outcome& c : cases) {
		SCOPED_TRACE(c.path);
		auto reader = std::make_unique<ins_url_reader>(&in, &out, c.base, &budget);
		LogCapture log;
		testing::internal::CaptureStdout();
		request(c.path, {c.ticket});
		auto blob = next_blob();
		const std::string printed = testing::internal::GetCapturedStdout();
		ASSERT_TRUE(blob);
		EXPECT_EQ(bits(blob->err.code), c.error);
		EXPECT_EQ(blob->tickets, std::vector<int>{c.ticket});
		EXPECT_EQ(!blob->data.empty(), c.has_data);
		EXPECT_EQ(blob->source.empty(), !c.has_data);
		if (c.error) {
			EXPECT_EQ(blob->err.name, c.base + c.path);
			EXPECT_EQ(blob->err.kind, 1);
		}
		// A debug line for the terminal, not the log.
		EXPECT_EQ(printed.find("  (will retry, tries = 0\n") != std::string::npos, c.path == "truncate/a.bin")
			<< printed;
		EXPECT_FALSE(log.contains("will retry")) << log.text();
		if (c.paused)
			EXPECT_TRUE(wait_until([&] { return reader->is_sleeping(); }));
		else
			EXPECT_FALSE(reader->is_sleeping());
	}
	EXPECT_EQ(budget.in_flight(), 0u);
}

TEST_F(FetchTest, ARequestThatFailedAlreadyPassesUntouched)
{
	FaultServer server;
	ins_url_reader reader(&in, &out, server.base_url(), &budget);
	ins_req_file* r = new ins_req_file;
	r->path = "ok/a.bin";
	r->tickets = {3, 4, 7};
	INS_SET_ERR(r->err, err_make(err_family_curl, 6), "earlier", 1);
	ASSERT_TRUE(in.write(r, 0));
	auto blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(bits(blob->err.code), 0x10000006u);
	EXPECT_EQ(blob->err.name, "earlier");
	EXPECT_EQ(blob->tickets, (std::vector<int>{3, 4, 7}));
	EXPECT_EQ(blob->budget_bytes, 0u);
	EXPECT_TRUE(server.requests().empty());
}

// ---------------------------------------------------------------------------
// Back-off

// One failure of `reader` at frame-clock time `now`; then the pause it asked
// for is ended early, as if it had run its course.
void fail_at(ins_url_reader& reader, float now, int ticket, UTL_atomic_fifo<ins_req_file*>& in,
	     UTL_atomic_fifo<ins_encoded_file*>& out, UTL_byte_budget& budget)
{
	xtim.elapsed = now;
	ins_req_file* r = new ins_req_file;
	r->path = "a.bin";
	r->tickets = {ticket};
	ASSERT_TRUE(in.write(r, 0));
	ins_encoded_file* blob = nullptr;
	ASSERT_TRUE(out.read(blob, k_wait_ms));
	EXPECT_EQ(bits(blob->err.code), 0x10000007u);
	budget.release(blob->budget_bytes);
	delete blob;
	ASSERT_TRUE(test_support::wait_until([&] { return reader.is_sleeping(); }, k_wait_ms / 1000.0));
	reader.wake_sleeper();
}

TEST_F(FetchTest, BackOffGrowsThenStartsAgainAfterFiveQuietMinutes)
{
	const int ticket = add_sized("a.bin", 10);
	const std::string base = closed_port_base();
	ins_url_reader reader(&in, &out, base, &budget);
	const std::string text = error_str(err_make(err_family_curl, 7));
	const auto line = [&](float pause, int count) {
		return "Server " + base + " hit error " + text + " and will time out for " + std::to_string(pause) +
		       " seconds.  Error count is now " + std::to_string(count) + ".";
	};

	// Each failure right after the previous pause ended.
	struct step {
		float now, pause;
		int count;
	};
	const step steps[] = {
		{100, 10, 1},  {110, 70, 2},   {180, 130, 3},  {310, 190, 4}, {500, 250, 5},
		{750, 310, 6}, {1060, 310, 7}, {1670, 310, 8}, // exactly 300 s after the pause: the count goes on
		{2281, 10, 1}};				       // 301 s after it: the count starts again
	std::string expected;
	for (const step& s : steps) {
		SCOPED_TRACE(s.now);
		fail_at(reader, s.now, ticket, in, out, budget);
		expected += line(s.pause, s.count) + "\n";
	}
	std::string logged;
	std::istringstream lines(log.text());
	for (std::string l; std::getline(lines, l);)
		if (l.find(" hit error ") != std::string::npos)
			logged += l.substr(l.find("Server ")) + "\n";
	EXPECT_EQ(logged, expected);
	EXPECT_EQ(log.count("Server " + base + " had its last error 301.000000 seconds ago; resetting error counter."),
		  1u)
		<< log.text();
	EXPECT_EQ(log.count("resetting error counter"), 1u);
}

TEST_F(FetchTest, AFailingServerPausesWhileTheOtherGoesOn)
{
	TempDir files;
	for (int i = 0; i < 6; ++i) {
		write_file(files / ("f" + std::to_string(i)), std::string(100, char('a' + i)));
		add_sized("f" + std::to_string(i), 100);
	}
	FaultServer failing(files.path());
	failing.set_control("reset"); // every request
	NginxServer good(files.path());
	shared_readers readers;
	ins_url_reader& bad = readers.add(&in, &out, failing.base_url(), &budget);

	// Five failures first, each pause ended early: the next pause is the
	// longest (310 s), far beyond what the other reader's work takes on any
	// machine, so that the failing reader cannot wake and take a request
	// while the test runs.
	for (int i = 0; i < 5; ++i) {
		request("f0", {0});
		auto failed = next_blob();
		ASSERT_TRUE(failed);
		EXPECT_EQ(bits(failed->err.code), 0x10000038u);
		ASSERT_TRUE(wait_until([&] { return bad.is_sleeping(); }));
		bad.wake_sleeper();
	}
	// The failing server's reader takes the first request and pauses; the
	// other reader, which joins then, does all the work meanwhile. Like the
	// driver, the test asks again for a request that failed on the network.
	for (int i = 0; i < 6; ++i)
		request("f" + std::to_string(i), {i});
	auto failed = next_blob();
	ASSERT_TRUE(failed);
	EXPECT_EQ(bits(failed->err.code), 0x10000038u);
	ASSERT_TRUE(wait_until([&] { return bad.is_sleeping(); }));
	ins_url_reader& ok = readers.add(&in, &out, good.base_url(), &budget);
	request(failed->err.name.substr(failing.base_url().size()), failed->tickets);
	for (int done = 0; done < 6; ++done) {
		auto blob = next_blob();
		ASSERT_TRUE(blob);
		ASSERT_EQ(bits(blob->err.code), 0u) << blob->err.name;
		EXPECT_EQ(blob->data, std::vector<char>(100, char('a' + blob->tickets[0])));
		EXPECT_EQ(blob->source.rfind(good.base_url(), 0), 0u);
	}
	EXPECT_EQ(failing.requests().size(), 6u);
	EXPECT_TRUE(bad.is_sleeping());
	EXPECT_FALSE(ok.is_sleeping());
	EXPECT_EQ(log.count("will time out for 310.000000 seconds.  Error count is now 6."), 1u);
	// Tearing down ends the pause at once.
	const auto t0 = std::chrono::steady_clock::now();
	readers.send_all_markers();
	readers.readers.front().reset();
	EXPECT_LT(std::chrono::steady_clock::now() - t0, ms(5000));
}

// ---------------------------------------------------------------------------
// Stalls and cancel

TEST_F(FetchTest, AStalledTransferIsGivenUpAfterAMinute)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	const int ticket = add_sized("a.bin", 10);
	ins_url_reader reader(&in, &out, server.base_url(), &budget);
	request("stall-headers/a.bin", {ticket});
	ASSERT_TRUE(server.wait_for_requests(1, k_wait_ms));

	// Some 56 s without data is not yet a stall; some 66 s is. The reader
	// looks at the clock again (its progress call) before it is asked.
	const uint64_t reads = UTL_microseconds_reads();
	UTL_microseconds_advance(55000000);
	ASSERT_TRUE(wait_until([&] { return UTL_microseconds_reads() >= reads + 2; }));
	EXPECT_FALSE(next_blob(0));
	UTL_microseconds_advance(10000000);
	auto blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(bits(blob->err.code), 0x1000001Cu);
	EXPECT_TRUE(blob->data.empty());
	EXPECT_EQ(blob->tickets, std::vector<int>{ticket});
	EXPECT_TRUE(wait_until([&] { return reader.is_sleeping(); }));
	EXPECT_EQ(log.count("will time out for 10.000000 seconds.  Error count is now 1."), 1u);
}

TEST_F(FetchTest, CancelEndsALongPauseAndAnswersQueuedRequestsAtOnce)
{
	const int ticket = add_sized("a.bin", 10);
	ins_url_reader reader(&in, &out, closed_port_base(), &budget);
	for (float now : {100.0f, 110.0f, 180.0f, 310.0f, 500.0f})
		fail_at(reader, now, ticket, in, out, budget);
	// The sixth failure asks for 310 s.
	xtim.elapsed = 750;
	request("a.bin", {ticket});
	ASSERT_TRUE(next_blob());
	ASSERT_TRUE(wait_until([&] { return reader.is_sleeping(); }));
	EXPECT_EQ(log.count("will time out for 310.000000 seconds."), 1u);
	for (int i = 0; i < 3; ++i)
		request("a.bin", {ticket});

	const auto t0 = std::chrono::steady_clock::now();
	reader.cancel();
	for (int i = 0; i < 3; ++i) {
		auto blob = next_blob(k_wait_ms);
		ASSERT_TRUE(blob);
		EXPECT_EQ(blob->err.code, k_err_cancelled);
		EXPECT_EQ(bits(blob->err.code), 0x40000000u | ECANCELED);
		EXPECT_TRUE(blob->tickets.empty());
		EXPECT_EQ(blob->budget_bytes, 0u); // a cancelled reader takes nothing
	}
	// Far sooner than the 310 s pause would have ended, however loaded the
	// machine.
	EXPECT_LT(std::chrono::steady_clock::now() - t0, ms(60000));
	EXPECT_FALSE(reader.is_sleeping());
	EXPECT_EQ(budget.in_flight(), 0u);
}

TEST_F(FetchTest, CancelAbortsATransferInProgress)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	const int ticket = add_sized("a.bin", 10);
	ins_url_reader reader(&in, &out, server.base_url(), &budget);
	// A byte a minute: the transfer would take ten minutes to its end.
	request("trickle/1/60000/a.bin", {ticket});
	ASSERT_TRUE(server.wait_for_requests(1, k_wait_ms));
	// The transfer is aborted (the reader wakes its transfer rather than
	// wait for its next look at the flag), long before it could end.
	const auto t0 = std::chrono::steady_clock::now();
	reader.cancel();
	auto blob = next_blob(k_wait_ms);
	ASSERT_TRUE(blob);
	EXPECT_LT(std::chrono::steady_clock::now() - t0, ms(60000));
	EXPECT_EQ(blob->err.code, k_err_cancelled);
	EXPECT_TRUE(blob->data.empty());
	EXPECT_EQ(blob->tickets, std::vector<int>{ticket});
	EXPECT_FALSE(reader.is_sleeping());
}

// ---------------------------------------------------------------------------
// URLs and the budget

TEST_F(FetchTest, RequestPathsBecomeUrlsByTheRules)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	const int ticket = add_sized("a.bin", 10);
	ins_url_reader reader(&in, &out, server.base_url() + "ok/", &budget);
	struct url_case {
		std::string path, target;
	};
	const url_case cases[] = {
		{"HTTP://127.0.0.1:" + std::to_string(server.port()) + "/ok/a.bin", "/ok/a.bin"}, // a whole URL
		{"htt", "/ok/htt"},								  // too short to be one
		{"Custom Scenery/a b.bin", "/ok/Custom%20Scenery/a%20b.bin"},
	};
	for (const url_case& c : cases) {
		request(c.path, {ticket});
		ASSERT_TRUE(next_blob());
	}
	const auto seen = server.requests();
	ASSERT_EQ(seen.size(), 3u);
	for (size_t i = 0; i < seen.size(); ++i) {
		EXPECT_EQ(seen[i].target, cases[i].target);
		EXPECT_EQ(seen[i].headers.count("user-agent"), 0u); // the readers send none
	}
}

TEST_F(FetchTest, ReadersFollowTheProxySetting)
{
	FaultServer proxy;
	write_file(proxy.root() + "a.bin", "0123456789");
	const int ticket = add_sized("a.bin", 10);
	ins_url_reader reader(&in, &out, "http://files.aviorel.invalid/", &budget);

	UTL_set_proxy_host("aviorel:s3cr3t-pw@127.0.0.1:" + std::to_string(proxy.port()));
	request("ok/a.bin", {ticket});
	auto blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(bits(blob->err.code), 0u);
	EXPECT_EQ(blob->data, std::vector<char>({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

	// Cleared, the same reader's next transfer goes direct.
	UTL_set_proxy_host("");
	request(proxy.base_url() + "ok/a.bin", {ticket});
	ASSERT_TRUE(next_blob());
	const auto seen = proxy.requests();
	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[0].target, "http://files.aviorel.invalid/ok/a.bin");
	EXPECT_EQ(seen[0].headers.count("proxy-authorization"), 1u);
	EXPECT_EQ(seen[1].target, "/ok/a.bin");
	EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST_F(FetchTest, BytesAreTakenFromTheBudgetBeforeTheTransfer)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	const int ticket = add_sized("a.bin", 10);
	UTL_byte_budget tight(expected_budget({ticket}));
	ins_url_reader reader(&in, &out, server.base_url() + "ok/", &tight);
	const uint64_t held = tight.acquire(1); // the chain is full
	request("a.bin", {ticket});
	ASSERT_TRUE(wait_until([&] { return tight.waiting() == 1; })); // the reader waits for room
	EXPECT_TRUE(server.requests().empty());
	tight.release(held);
	ins_encoded_file* blob = nullptr;
	ASSERT_TRUE(out.read(blob, k_wait_ms));
	EXPECT_EQ(blob->budget_bytes, expected_budget({ticket}));
	EXPECT_EQ(tight.in_flight(), blob->budget_bytes);
	tight.release(blob->budget_bytes);
	delete blob;
}

// A folder archive holds the whole folder, whichever of its files are
// wanted: its download is bounded by the folder's packed size, so an update
// that needs one big file of the folder gets it.
TEST_F(FetchTest, AFolderArchiveIsBoundedByTheWholeFolder)
{
	TempDir files;
	fs::create_directories(files / "packed");
	std::vector<int> tickets;
	std::string script = "import zipfile, os\nz = zipfile.ZipFile('" + files / "packed.zip" + "', 'w')\n";
	for (int i = 0; i < 5; ++i)
		script += "z.writestr('f" + std::to_string(i) + ".bin', os.urandom(3 << 20))\n";
	script += "z.close()\n";
	write_file(files / "make.py", script);
	ASSERT_EQ(run_command(shell_quote(python_path()) + " " + shell_quote(files / "make.py")).status, 0);
	const double packed_kb = double(fs::file_size(files / "packed.zip")) / 1000.0;
	add_sized("other/before.bin", 10);
	for (int i = 0; i < 5; ++i) {
		file_version_struct& v = add_file("packed/f" + std::to_string(i) + ".bin");
		v.packing = k_pack_folder;
		v.download_kb = float(packed_kb / 5); // the archive's size, shared out
		v.install_kb = float(3 << 20) / 1000.0f;
	}
	add_sized("other/after.bin", 10);
	NginxServer server(files.path());
	ins_url_reader reader(&in, &out, server.base_url(), &budget);
	request("packed.zip", {3}); // only the third file of the folder is wanted
	auto blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(bits(blob->err.code), 0u) << error_str(blob->err.code);
	EXPECT_EQ(blob->data.size(), fs::file_size(files / "packed.zip"));
	EXPECT_EQ(ins_expected_download_bytes({3}), ins_expected_download_bytes({1, 2, 3, 4, 5}));
	EXPECT_LT(ins_expected_download_bytes({3}), uint64_t(packed_kb * 1000) + (2u << 20));
}

// Sizes as large as a directory may give (nearly the largest file there can
// be) add up without wrapping or overflowing: a request never counts fewer
// bytes than one of its files.
TEST_F(FetchTest, TheLargestSizesAddUpWithoutWrapping)
{
	for (int i = 0; i < 3; ++i) {
		file_version_struct& v = add_file("huge/f" + std::to_string(i) + ".bin");
		v.packing = k_pack_folder;
		v.download_kb = v.install_kb = 9e15f;
	}
	const uint64_t one = ins_expected_install_bytes({0});
	EXPECT_GT(one, uint64_t(1) << 62);
	EXPECT_GE(ins_expected_install_bytes({0, 1, 2}), one);
	EXPECT_GE(ins_expected_download_bytes({0}), one); // the whole folder's archive
	EXPECT_GE(ins_expected_download_bytes({0, 1, 2}) + ins_expected_install_bytes({0, 1, 2}), one);
}

// ---------------------------------------------------------------------------
// Sleep inhibitor

// A socket file standing for the system bus.
class bus_socket {
public:
	explicit bus_socket(const std::string& path)
	{
		fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un a{};
		a.sun_family = AF_UNIX;
		snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
		bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
	}
	~bus_socket() { close(fd_); }

private:
	int fd_;
};

TEST_F(FetchTest, SleepInhibitorIsHeldWhileReadersExist)
{
	// Without a bus: nothing is taken, one log line, and readers work.
	{
		shared_readers readers;
		readers.add(&in, &out, "http://127.0.0.1:9/", &budget);
		readers.add(&in, &out, "http://127.0.0.1:9/", &budget);
	}
	EXPECT_EQ(log.count("The machine may go to sleep while downloading: no system bus at /nonexistent/"), 1u)
		<< log.text();

	// With a bus: a stand-in systemd-inhibit records how it was called and
	// holds its lock (runs `cat`) until its input closes.
	TempDir t;
	bus_socket bus(t / "bus");
	fs::create_directories(t / "bin");
	write_file(t / "bin/systemd-inhibit", "#!/bin/sh\n"
					      "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../calls\"\n"
					      "shift 4\n"
					      "\"$@\"\n"
					      "echo released >> \"$(dirname \"$0\")/../calls\"\n");
	fs::permissions(t / "bin/systemd-inhibit", fs::perms::owner_all);
	const std::string old_path = getenv("PATH");
	setenv("PATH", ((t / "bin:") + old_path).c_str(), 1);
	setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + t / "bus").c_str(), 1);
	// Each on a queue of its own, so each can go alone.
	UTL_atomic_fifo<ins_req_file*> in_b{4};
	auto a = std::make_unique<ins_url_reader>(&in, &out, "http://127.0.0.1:9/", &budget);
	auto b = std::make_unique<ins_url_reader>(&in_b, &out, "http://127.0.0.1:9/", &budget);
	EXPECT_TRUE(wait_until([&] { return !read_file(t / "calls").empty(); }));
	a.reset(); // a reader's end gives the lock back, if at all, before it returns (see b below)
	EXPECT_EQ(
		read_file(t / "calls"),
		"--what=sleep:idle --who=Aviorel 10 Installer --why=Downloading the simulator's files --mode=block cat\n");
	b.reset(); // the last reader: the lock is given back before this returns
	EXPECT_EQ(
		read_file(t / "calls"),
		"--what=sleep:idle --who=Aviorel 10 Installer --why=Downloading the simulator's files --mode=block cat\n"
		"released\n");
	setenv("PATH", old_path.c_str(), 1);
	setenv("DBUS_SYSTEM_BUS_ADDRESS", k_no_bus.c_str(), 1);
}

// ---------------------------------------------------------------------------
// DVD reader

TEST_F(FetchTest, DvdReaderReadsWholeFilesAndStopsWhenCancelled)
{
	TempDir dvd;
	const std::vector<char> data = random_bytes(50000, 9);
	write_file(dvd / "Aircraft.zip", std::string(data.begin(), data.end()));
	const int ticket = add_sized("Aircraft.zip", data.size());
	ins_dvd_reader reader(&in, &out, &budget);

	request(dvd / "Aircraft.zip", {ticket});
	auto blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(bits(blob->err.code), 0u);
	EXPECT_EQ(blob->data, data);
	EXPECT_EQ(blob->source, dvd / "Aircraft.zip");
	EXPECT_EQ(blob->tickets, std::vector<int>{ticket});
	EXPECT_EQ(blob->budget_bytes, expected_budget({ticket}));

	request(dvd / "missing.zip", {ticket});
	blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(blob->err.code, err_from_errno(ENOENT));
	EXPECT_EQ(blob->err.name, dvd / "missing.zip");
	EXPECT_EQ(blob->err.kind, 0);
	EXPECT_TRUE(blob->data.empty());
	EXPECT_TRUE(blob->source.empty());
	EXPECT_EQ(blob->tickets, std::vector<int>{ticket});

	reader.cancel();
	request(dvd / "Aircraft.zip", {ticket});
	blob = next_blob();
	ASSERT_TRUE(blob);
	EXPECT_EQ(blob->err.code, k_err_cancelled);
	EXPECT_EQ(blob->err.kind, 0);
	EXPECT_TRUE(blob->tickets.empty());
	EXPECT_TRUE(blob->data.empty());
	EXPECT_EQ(blob->budget_bytes, 0u);
	EXPECT_EQ(budget.in_flight(), 0u);
}

} // namespace
