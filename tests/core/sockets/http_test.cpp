// The HTTP client against real servers on 127.0.0.1: nginx for the plain
// path (memory, file and unzipped forms, URL encoding, TLS, redirects) and the
// fault server for what goes wrong (stalls, resets, cut bodies, error
// statuses, bodies without a length), plus the proxy and the user agent.
//
// Sections: helpers; forms; faults; cancel; user agent; URLs; proxy; TLS and
// redirects; error sorting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <thread>

#include "core/sockets/UTL_http.h"
#include "core/thread/UTL_thread.h"
#include "core/thread/UTL_time.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_base64.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/WIN_system.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/log_capture.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Helpers

constexpr int k_wait_ms = 60000; // a transfer that takes longer has hung

class HttpTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The tests' servers are reached directly, whatever the environment says.
		for (const char* v :
		     {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
			unsetenv(v);
		PCSBSocket::StartupNetworking();
		curl_global_init(CURL_GLOBAL_ALL);
		UTL_http_init();
		snprintf(mnw.platform, sizeof mnw.platform, "%s", WIN_platform_tag().c_str());
	}
	void SetUp() override
	{
		UTL_set_proxy_host("");
		stg.get_beta = 0;
	}

	TempDir dir;
	LogCapture log;
};

uint32_t bits(err_code_t e)
{
	return err_bits(e);
}

std::vector<char> bytes_of(const std::string& s)
{
	return std::vector<char>(s.begin(), s.end());
}

std::string body_of(UTL_http_get_file& t)
{
	std::vector<char> v;
	t.swap_data(v);
	return std::string(v.begin(), v.end());
}

using ms = std::chrono::milliseconds;

// ---------------------------------------------------------------------------
// Forms

struct counting_subscriber : UTL_http_subscriber {
	std::atomic<int> calls{0};
	std::atomic<bool> on_worker{false};
	pthread_t main = pthread_self();
	void http_transfer_done() override
	{
		on_worker = !pthread_equal(pthread_self(), main);
		++calls;
	}
};

TEST_F(HttpTest, MemoryFileAndUnzippedForms)
{
	TempDir files;
	const std::vector<char> data = random_bytes(300000, 7);
	write_file(files / "data.bin", std::string(data.begin(), data.end()));
	fs::create_directories(files / "pack/sub");
	write_file(files / "pack/directory.txt", "I\n1000 Version\n");
	write_file(files / "pack/sub/readme.txt", "inside a folder\n");
	ASSERT_EQ(
		run_command("cd " + shell_quote(files / "pack") + " && zip -qr ../directory.txt.zip directory.txt sub")
			.status,
		0);
	NginxServer server(files.path());

	UTL_http_get_file mem(server.base_url() + "data.bin", nullptr, "", nullptr);
	ASSERT_TRUE(mem.block_until_done(k_wait_ms));
	EXPECT_TRUE(mem.is_ok());
	EXPECT_EQ(bits(mem.get_error()), 0u);
	EXPECT_EQ(mem.get_progress(), 100.0f);
	EXPECT_GT(mem.get_dl_rate(), 0.0f);
	std::vector<char> got;
	mem.swap_data(got);
	EXPECT_EQ(got, data);

	UTL_http_get_file file(server.base_url() + "data.bin", dir / "data.bin", false, "", nullptr);
	ASSERT_TRUE(file.block_until_done(k_wait_ms));
	EXPECT_TRUE(file.is_ok());
	EXPECT_EQ(bytes_of(read_file(dir / "data.bin")), data);

	// A destination that cannot be written fails the transfer.
	UTL_http_get_file nowhere(server.base_url() + "data.bin", dir / "missing/data.bin", false, "", nullptr);
	ASSERT_TRUE(nowhere.block_until_done(k_wait_ms));
	EXPECT_FALSE(nowhere.is_ok());
	EXPECT_EQ(err_family_of(nowhere.get_error()), err_family_errno);
	EXPECT_TRUE(log.contains("Disk error: " + error_str(nowhere.get_error()) + " for URL " + server.base_url() +
				 "data.bin"))
		<< log.text();

	// Unpacked beside the destination; the destination itself is not written.
	fs::create_directories(dir / "unz");
	counting_subscriber told;
	UTL_http_get_file unz(server.base_url() + "directory.txt.zip", dir / "unz/directory.txt.zip", true, "", &told);
	ASSERT_TRUE(unz.block_until_done(k_wait_ms));
	EXPECT_TRUE(unz.is_ok()) << bits(unz.get_error());
	EXPECT_EQ(read_file(dir / "unz/directory.txt"), "I\n1000 Version\n");
	EXPECT_EQ(read_file(dir / "unz/sub/readme.txt"), "inside a folder\n");
	EXPECT_FALSE(fs::exists(dir / "unz/directory.txt.zip"));
	// The subscriber hears of the end on the transfer's thread, once.
	wait_until([&] { return told.calls != 0; });
	EXPECT_EQ(told.calls, 1);
	EXPECT_TRUE(told.on_worker);
}

// ---------------------------------------------------------------------------
// Faults

struct fault_case {
	const char* path; // on the fault server; null: a closed port
	uint32_t error;
	bool bad_net;
	bool stalls; // ends only after 30 s without progress (driven clock)
};

const fault_case k_faults[] = {
	{"status/404/x", 0x20000194, false, false},
	{"status/503/x", 0x200001F7, false, false},
	{"truncate/a.bin", 0x10000012, true, false},	 // CURLE_PARTIAL_FILE
	{"reset/x", 0x10000038, true, false},		 // CURLE_RECV_ERROR
	{"stall/x", 0x1000001C, true, true},		 // nothing at all: CURLE_OPERATION_TIMEDOUT
	{"stall-headers/a.bin", 0x1000001C, true, true}, // headers, then nothing
	{nullptr, 0x10000007, true, false},		 // CURLE_COULDNT_CONNECT
	// A redirect may lead to http and https only.
	{"redirect/ftp%3A%2F%2F127.0.0.1%3A9%2Fx", 0x10000001, false, false}, // CURLE_UNSUPPORTED_PROTOCOL
};

TEST_F(HttpTest, EachFaultEndsWithItsCodeAndLogLine)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	size_t requests = 0;
	for (const fault_case& c : k_faults) {
		SCOPED_TRACE(c.path ? c.path : "closed port");
		const std::string url = c.path ? server.base_url() + c.path
					       : "http://127.0.0.1:" + std::to_string(free_local_port()) + "/x";
		UTL_http_get_file t(url, nullptr, "", nullptr);
		if (c.path) {
			ASSERT_TRUE(server.wait_for_requests(++requests, k_wait_ms));
		}
		if (c.stalls) {
			// Some 26 s without progress is not yet a stall; some 36 s is.
			// The transfer looks at the clock again (its progress call)
			// before it is asked whether it ended.
			const uint64_t reads = UTL_microseconds_reads();
			UTL_microseconds_advance(25000000);
			EXPECT_TRUE(wait_until([&] { return UTL_microseconds_reads() >= reads + 2; }));
			EXPECT_FALSE(t.block_until_done(0));
			EXPECT_FALSE(t.is_done());
			UTL_microseconds_advance(10000000);
		}
		ASSERT_TRUE(t.block_until_done(k_wait_ms));
		EXPECT_TRUE(t.block_until_done(0)); // and again: the end stays signalled
		EXPECT_TRUE(t.is_done());
		EXPECT_FALSE(t.is_ok());
		EXPECT_EQ(bits(t.get_error()), c.error);
		EXPECT_EQ(UTL_http_is_error_bad_net(t.get_error()), c.bad_net);
		const std::string line =
			err_family_of(t.get_error()) == err_family_http
				? "Download failed with http error: " + std::to_string(err_value_of(t.get_error()))
				: "Download failed with error: " + std::to_string(err_value_of(t.get_error()));
		EXPECT_TRUE(log.contains(line + " for URL " + url)) << log.text();
	}
}

TEST_F(HttpTest, WrongBytesPassButFailToUnpack)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	ASSERT_EQ(run_command("cd " + shell_quote(server.root()) + " && zip -q d.zip a.bin").status, 0);

	// The transfer itself cannot know the bytes are wrong.
	UTL_http_get_file mem(server.base_url() + "wrong/a.bin", nullptr, "", nullptr);
	ASSERT_TRUE(mem.block_until_done(k_wait_ms));
	EXPECT_TRUE(mem.is_ok());
	std::string expected = "0123456789";
	for (char& c : expected)
		c = char(c ^ 0xFF);
	EXPECT_EQ(body_of(mem), expected);

	// An archive with wrong bytes does not unpack, and nothing is written.
	UTL_http_get_file unz(server.base_url() + "wrong/d.zip", dir / "d.zip", true, "", nullptr);
	ASSERT_TRUE(unz.block_until_done(k_wait_ms));
	EXPECT_FALSE(unz.is_ok());
	EXPECT_EQ(err_family_of(unz.get_error()), err_family_zip);
	EXPECT_FALSE(fs::exists(dir / "a.bin"));
	EXPECT_TRUE(log.contains("Decompression error: ")) << log.text();
}

TEST_F(HttpTest, ProgressWithAndWithoutALength)
{
	FaultServer server;
	const std::vector<char> data = random_bytes(20000, 3);
	write_file(server.root() + "t.bin", std::string(data.begin(), data.end()));

	// With a length, the percentage climbs to 100: the server sends half the
	// file, then the rest once the test has seen the half.
	UTL_http_get_file t(server.base_url() + "half/t.bin", nullptr, "", nullptr);
	std::vector<float> seen;
	const auto sample = [&] {
		seen.push_back(t.get_progress());
		return true;
	};
	ASSERT_TRUE(wait_until([&] { return sample() && seen.back() > 0; }));
	EXPECT_EQ(seen.back(), 50.0f);
	server.set_control("go");
	ASSERT_TRUE(wait_until([&] { return sample() && t.is_done(); }));
	server.set_control("");
	EXPECT_TRUE(t.is_ok());
	EXPECT_EQ(t.get_progress(), 100.0f);
	EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
	EXPECT_EQ(bytes_of(body_of(t)), data);

	// Without a length the progress stays unknown.
	UTL_http_get_file n(server.base_url() + "nolength/t.bin", nullptr, "", nullptr);
	ASSERT_TRUE(n.block_until_done(k_wait_ms));
	EXPECT_TRUE(n.is_ok());
	EXPECT_EQ(n.get_progress(), -1.0f);
	EXPECT_EQ(bytes_of(body_of(n)), data);
}

// Bodies stay in memory: one larger than any file fetched this way (128 MiB)
// is refused, announced or not, and takes no more memory than that.
TEST_F(HttpTest, ABodyBeyondTheCapIsRefused)
{
	EXPECT_EQ(UTL_http_body_cap(), uint64_t(128) << 20);
	// A small cap, so that the endless body is refused after megabytes.
	const uint64_t cap = uint64_t(2) << 20;
	UTL_http_set_body_cap(cap);
	struct Restore {
		~Restore() { UTL_http_set_body_cap(k_http_default_body_cap); }
	} restore;
	FaultServer server;
	write_file(server.root() + "cap.bin", std::string(size_t(cap), 'c'));
	write_file(server.root() + "over.bin", std::string(size_t(cap) + 1, 'o'));
	for (const char* path : {"huge-length/cap.bin", "endless/x", "ok/over.bin"}) {
		SCOPED_TRACE(path);
		UTL_http_get_file h(server.base_url() + path, nullptr, "", nullptr);
		ASSERT_TRUE(h.block_until_done(k_wait_ms));
		EXPECT_EQ(bits(h.get_error()), 0x1000003Fu); // CURLE_FILESIZE_EXCEEDED
		EXPECT_EQ(error_str(h.get_error()), "Maximum file size exceeded");
		std::vector<char> v;
		h.swap_data(v);
		EXPECT_LE(v.capacity(), size_t(cap));
		EXPECT_TRUE(log.contains("Download failed with error: 63 for URL " + server.base_url() + path))
			<< log.text();
	}
	// A body of the cap itself is kept whole.
	UTL_http_get_file whole(server.base_url() + "ok/cap.bin", nullptr, "", nullptr);
	ASSERT_TRUE(whole.block_until_done(k_wait_ms));
	EXPECT_TRUE(err_is_ok(whole.get_error())) << error_str(whole.get_error());
	std::vector<char> v;
	whole.swap_data(v);
	EXPECT_EQ(v.size(), size_t(cap));
}

// A URL no server takes (a megabyte long) fails at once, saying so, rather
// than with libcurl's "Out of memory".
TEST_F(HttpTest, AnAbsurdlyLongUrlFailsAsABadUrl)
{
	FaultServer server;
	const std::string url = server.base_url() + "ok/" + std::string(1 << 20, 'a');
	UTL_http_get_file t(url, nullptr, "", nullptr);
	ASSERT_TRUE(t.block_until_done(k_wait_ms));
	EXPECT_EQ(bits(t.get_error()), 0x10000003u); // CURLE_URL_MALFORMAT
	EXPECT_NE(error_str(t.get_error()), "Out of memory");
}

// An archive unpacked into a folder: what an earlier transfer left under the
// destination's name goes first, and an archive that would fill the disk
// (more than 256 MiB unpacked) is refused before anything is written.
TEST_F(HttpTest, UnpackingLeavesNoStaleFileAndIsBounded)
{
	TempDir files;
	write_file(files / "other.txt", "not the directory");
	ASSERT_EQ(run_command("cd " + shell_quote(files.path()) + " && zip -q wrong.zip other.txt").status, 0);
	const std::string bomb =
		"import zipfile\nz = zipfile.ZipFile('" + files / "bomb.zip" +
		"', 'w', zipfile.ZIP_DEFLATED)\nz.writestr('directory.txt', bytes(300 << 20))\nz.close()\n";
	write_file(files / "bomb.py", bomb);
	ASSERT_EQ(run_command(shell_quote(python_path()) + " " + shell_quote(files / "bomb.py")).status, 0);
	NginxServer server(files.path());

	fs::create_directories(dir / "tmp");
	write_file(dir / "tmp/directory.txt", "stale, from an earlier run");
	UTL_http_get_file wrong(server.base_url() + "wrong.zip", dir / "tmp/directory.txt", true, "", nullptr);
	ASSERT_TRUE(wrong.block_until_done(k_wait_ms));
	EXPECT_TRUE(wrong.is_ok());
	EXPECT_FALSE(fs::exists(dir / "tmp/directory.txt"));
	EXPECT_EQ(read_file(dir / "tmp/other.txt"), "not the directory");

	UTL_http_get_file big(server.base_url() + "bomb.zip", dir / "tmp/directory.txt", true, "", nullptr);
	ASSERT_TRUE(big.block_until_done(k_wait_ms));
	EXPECT_FALSE(big.is_ok());
	EXPECT_EQ(big.get_error(), err_from_errno(EFBIG));
	EXPECT_FALSE(fs::exists(dir / "tmp/directory.txt"));
	EXPECT_TRUE(log.contains("Decompression error: File too large for URL")) << log.text();
}

// ---------------------------------------------------------------------------
// Cancel

TEST_F(HttpTest, DeletingARunningTransferCancelsAndJoinsIt)
{
	FaultServer server;
	write_file(server.root() + "a.bin", "0123456789");
	// A stalled transfer waits in its poll between progress calls, a second
	// at a time once libcurl's timers of the connection's first moments have
	// gone off; a trickle (a byte a second) is woken by its data each
	// second. Each is deleted just after a progress call that ended such a
	// second, so that without its wake the deletion would wait out most of
	// the next one: the deletions together take far less than that many
	// seconds, however loaded the machine.
	const char* const paths[] = {"stall/x", "stall/x", "stall/x", "trickle/1/1000/a.bin"};
	double deleting = 0;
	for (const char* path : paths) {
		SCOPED_TRACE(path);
		const size_t before = server.requests().size();
		auto* t = new UTL_http_get_file(server.base_url() + path, nullptr, "", nullptr);
		ASSERT_TRUE(server.wait_for_requests(before + 1, k_wait_ms));
		uint64_t reads = UTL_microseconds_reads();
		auto read_at = std::chrono::steady_clock::now();
		ASSERT_TRUE(wait_until(
			[&] {
				if (UTL_microseconds_reads() == reads)
					return false;
				const auto now = std::chrono::steady_clock::now();
				const bool after_a_second = now - read_at >= ms(900);
				reads = UTL_microseconds_reads();
				read_at = now;
				return after_a_second;
			},
			60, [] { std::this_thread::sleep_for(ms(1)); }));
		EXPECT_FALSE(t->is_done());
		const auto t0 = std::chrono::steady_clock::now();
		delete t;
		deleting += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	}
	EXPECT_LT(deleting, 0.7 * double(std::size(paths)));
}

// ---------------------------------------------------------------------------
// User agent

TEST_F(HttpTest, UserAgentNamesTheReleaseKindAndPlatform)
{
	const std::string version =
		run_command("sh -c '. /etc/os-release 2>/dev/null || . /usr/lib/os-release; printf %s \"$VERSION_ID\"'")
			.out;
	std::string kernel = run_command("uname -r").out;
	kernel.erase(kernel.find_last_not_of("\n ") + 1);
	const std::string tag = "LIN" + version + "(" + kernel + ")_" + std::to_string(sizeof(void*) * 8) + "bit";
	EXPECT_EQ(WIN_platform_tag(), tag);
	EXPECT_EQ(WIN_platform_tag_from("12", "6.1.0 18 amd64", 64), "LIN12(6.1.018amd64)_64bit");

	FaultServer server;
	write_file(server.root() + "a.bin", "x");
	for (int beta : {0, 1}) {
		stg.get_beta = beta;
		UTL_http_get_file t(server.base_url() + "ok/a.bin", nullptr, "", nullptr);
		ASSERT_TRUE(t.block_until_done(k_wait_ms));
		EXPECT_TRUE(t.is_ok());
	}
	const auto requests = server.requests();
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(requests[0].headers.at("user-agent"), "Aviorel Installer 3.30r2-final-" + tag);
	EXPECT_EQ(requests[1].headers.at("user-agent"), "Aviorel Installer 3.30r2-beta-" + tag);
}

// ---------------------------------------------------------------------------
// URLs

TEST(HttpUrls, EncodingOfPathsAndWholeUrls)
{
	struct url_case {
		std::string in, path_form, url_form;
	};
	const url_case cases[] = {
		{"a/b c.txt", "a/b%20c.txt", "a/b%20c.txt"},
		{"Fr\xC3\xA9"
		 "d\xC3\xA9ric/x",
		 "Fr%C3%A9d%C3%A9ric/x", "Fr%C3%A9d%C3%A9ric/x"},
		{"100% #1?a=b&c", "100%25%20%231%3Fa%3Db%26c", "100%25%20#1?a=b&c"},
		{"http://h/%41 x", "http%3A//h/%2541%20x", "http://h/%41%20x"},
		{"a-b_c.d~e/", "a-b_c.d~e/", "a-b_c.d~e/"},
	};
	for (const url_case& c : cases) {
		EXPECT_EQ(UTL_url_encode_path(c.in), c.path_form) << c.in;
		EXPECT_EQ(UTL_url_escape(c.in), c.url_form) << c.in;
	}
}

TEST_F(HttpTest, ProductPathsReachNginxAsTheSameNames)
{
	TempDir files;
	// Blanks and non-ASCII letters, as product paths hold them; and a name
	// with URL punctuation, which only the path encoding carries intact.
	const std::string plain = "Aircraft/Cessna 172SP/\xC3\x9Cn\xC3\xAF"
				  "c\xC3\xB6"
				  "d\xC3\xA9 \xC3\xB1"
				  "ame.txt";
	const std::string punct = "Resources/100% #1 (a+b)&c;=?.txt";
	fs::create_directories(files / "Aircraft/Cessna 172SP");
	fs::create_directories(files / "Resources");
	write_file(files / plain, "plain");
	write_file(files / punct, "punct");
	NginxServer server(files.path());

	UTL_http_get_file a(server.base_url() + plain, nullptr, "", nullptr);
	UTL_http_get_file b(server.base_url() + UTL_url_encode_path(punct), nullptr, "", nullptr);
	ASSERT_TRUE(a.block_until_done(k_wait_ms));
	ASSERT_TRUE(b.block_until_done(k_wait_ms));
	EXPECT_TRUE(a.is_ok()) << bits(a.get_error());
	EXPECT_TRUE(b.is_ok()) << bits(b.get_error());
	EXPECT_EQ(body_of(a), "plain");
	EXPECT_EQ(body_of(b), "punct");
	bool encoded_on_the_wire = false;
	for (const std::string& line : server.settled_access_log())
		encoded_on_the_wire |= line.find("/Aircraft/Cessna%20172SP/%C3%9Cn") != std::string::npos;
	EXPECT_TRUE(encoded_on_the_wire);
}

// ---------------------------------------------------------------------------
// Proxy

TEST_F(HttpTest, ProxyIsUsedWithItsCredentialsWhichNeverReachTheLog)
{
	FaultServer proxy;
	TempDir files;
	write_file(files / "a.txt", "direct");
	NginxServer direct(files.path());

	UTL_set_proxy_host("aviorel:s3cr3t-pw@127.0.0.1:" + std::to_string(proxy.port()));
	std::string back;
	UTL_get_proxy_host(back);
	EXPECT_EQ(back, "aviorel:s3cr3t-pw@127.0.0.1:" + std::to_string(proxy.port()));
	{
		UTL_http_get_file t("http://downloads.aviorel.invalid/status/404/x", nullptr, "", nullptr);
		ASSERT_TRUE(t.block_until_done(k_wait_ms));
		EXPECT_EQ(bits(t.get_error()), 0x20000194u);
	}
	const auto seen = proxy.requests();
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].target, "http://downloads.aviorel.invalid/status/404/x");
	EXPECT_EQ(seen[0].headers.at("proxy-authorization"),
		  "Basic " + base64_encode(reinterpret_cast<const unsigned char*>("aviorel:s3cr3t-pw"), 17));
	EXPECT_TRUE(log.contains("Download failed with http error: 404")) << log.text();
	EXPECT_FALSE(log.contains("s3cr3t")) << log.text();

	// An empty host means a direct connection again.
	UTL_set_proxy_host("");
	UTL_http_get_file t(direct.base_url() + "a.txt", nullptr, "", nullptr);
	ASSERT_TRUE(t.block_until_done(k_wait_ms));
	EXPECT_EQ(body_of(t), "direct");
	EXPECT_EQ(proxy.requests().size(), 1u);
}

// ---------------------------------------------------------------------------
// TLS and redirects

TEST_F(HttpTest, CertificatesAreCheckedAlsoAfterARedirect)
{
	TempDir files;
	write_file(files / "a.bin", "secret-free");
	const std::string cert = dir / "cert.pem", key = dir / "key.pem";
	ASSERT_EQ(run_command("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
			      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
			      shell_quote(key) + " -out " + shell_quote(cert) + " 2>/dev/null")
			  .status,
		  0);
	NginxServer tls(files.path(), "ssl_certificate " + cert + "; ssl_certificate_key " + key + ";", true);
	NginxServer plain(files.path(), "location = /moved { return 302 /a.bin; }\n"
					"location = /secure { return 302 " +
						tls.base_url() + "a.bin; }");

	struct tls_case {
		std::string url, ca_file;
		uint32_t error;
	};
	const tls_case cases[] = {
		{tls.base_url() + "a.bin", "", 0x1000003C},    // CURLE_PEER_FAILED_VERIFICATION
		{plain.base_url() + "secure", "", 0x1000003C}, // the same through a redirect
		{tls.base_url() + "a.bin", cert, 0},	       // trusted when its certificate is given
		{plain.base_url() + "moved", "", 0},	       // a plain redirect is followed
	};
	for (const tls_case& c : cases) {
		SCOPED_TRACE(c.url);
		UTL_http_get_file t(c.url, nullptr, c.ca_file, nullptr);
		ASSERT_TRUE(t.block_until_done(k_wait_ms));
		EXPECT_EQ(bits(t.get_error()), c.error);
		EXPECT_EQ(body_of(t), c.error ? "" : "secret-free");
	}
}

// ---------------------------------------------------------------------------
// Error sorting

TEST(HttpErrors, BadNetIsExactlyTheNetworkFailures)
{
	const std::vector<int> network = {5, 6, 7, 18, 28, 52, 55, 56};
	for (int code = 0; code < 100; ++code) {
		const bool expected = std::find(network.begin(), network.end(), code) != network.end();
		EXPECT_EQ(UTL_http_is_error_bad_net(err_make(err_family_curl, code)), expected) << code;
	}
	EXPECT_FALSE(UTL_http_is_error_bad_net(k_no_err));
	EXPECT_FALSE(UTL_http_is_error_bad_net(err_make(err_family_http, 503)));
	EXPECT_FALSE(UTL_http_is_error_bad_net(err_make(err_family_http, 6)));
	EXPECT_FALSE(UTL_http_is_error_bad_net(err_from_errno(ECONNRESET)));
}

} // namespace
