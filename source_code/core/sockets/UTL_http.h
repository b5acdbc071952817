#ifndef UTL_HTTP_H
#define UTL_HTTP_H

// The HTTP client.
//
//   UTL_http_get_file      one GET on a thread of its own, polled once per
//                          frame; the body stays in memory, goes to a file, or
//                          (a zip archive) is unpacked into the file's folder.
//                          Deleting the object cancels the transfer.
//   proxy host             one process-wide setting, under a lock, used by
//                          every transfer (this one and the install readers').
//   UTL_http_is_error_bad_net   network failures worth another try.
//   PCSBSocket             networking start-up and shut-down hooks.
//   URL helpers            percent-encoding of product paths and URLs.
//
// Transfers speak http and https only (redirects included), keep TLS
// certificate checks on, and never log the proxy host. A body larger than
// the cap (128 MiB unless set) is refused (1:63, "Maximum file size
// exceeded"), and an archive
// unpacked into a folder may put at most 256 MiB there (k_zip_directory_max,
// 4:EFBIG beyond): nothing fetched this way comes near either, and memory and
// disk stay bounded whatever a server sends.

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/UTL_errors.h"

struct UTL_semaphore;
class UTL_curl_transfer;

// Told when a transfer has finished; called on the transfer's own thread.
class UTL_http_subscriber {
public:
	virtual void http_transfer_done() = 0;

protected:
	~UTL_http_subscriber() = default;
};

class UTL_http_get_file {
public:
	// File form: the body goes to `dest_path`, or with `unzip` it is unpacked
	// as a zip archive into the folder of `dest_path` (which is not written;
	// a file of that name left by an earlier transfer is removed first).
	UTL_http_get_file(const std::string& url, const std::string& dest_path, bool unzip, const std::string& ca_file,
			  UTL_http_subscriber* subscriber);
	// Memory form: the body stays in memory for swap_data. A non-empty
	// `post_body` makes the request a POST of it.
	UTL_http_get_file(const std::string& url, const std::string* post_body, const std::string& ca_file,
			  UTL_http_subscriber* subscriber);
	// Cancels a running transfer and returns once its thread has ended.
	~UTL_http_get_file();

	UTL_http_get_file(const UTL_http_get_file&) = delete;
	UTL_http_get_file& operator=(const UTL_http_get_file&) = delete;

	// Percent of the body received; -1 while the length is unknown.
	float get_progress();
	// Why the transfer failed (0 while running or on success).
	err_code_t get_error();
	// Average bytes per second of the finished transfer; 0 before.
	float get_dl_rate();
	bool is_done();
	bool is_ok();
	// Exchanges the body with `v`; only once is_done() is true.
	void swap_data(std::vector<char>& v);
	// Waits for the end (0 polls, -1 without limit); true once it has ended,
	// on every later call too.
	bool block_until_done(int timeout_ms);

private:
	friend struct UTL_http_callbacks;

	void start();
	static void* thread_proc(void* arg);
	void run();
	void finish(int new_state);

	std::atomic<int> progress{-1};
	std::atomic<int> state{0}; // 0 running, 1 succeeded, 2 failed
	std::atomic<int> cancelled{0};
	err_code_t error = k_no_err;
	std::pair<pthread_t, pthread_t> thread{};
	UTL_curl_transfer* transfer = nullptr; // the worker's handles; woken by the destructor
	UTL_semaphore* done = nullptr;
	std::vector<char> body;
	std::string dest_path; // absolute; empty in the memory form
	std::string url;
	std::string ca_file;
	bool unzip = false;
	std::string post_body;
	double last_dlnow = 0;
	uint64_t last_progress_us = 0;
	float dl_rate = 0;
	uint64_t body_cap = 0; // the cap when the transfer began
	bool too_big = false;  // the body passed the cap
	UTL_http_subscriber* subscriber = nullptr;
};

// Creates the proxy lock. Called once at start-up, after libcurl's global
// initialisation and before any transfer.
void UTL_http_init();

// The largest body a transfer keeps, for every later transfer: 128 MiB
// unless set. Tests set a small one to see a large body refused.
enum : uint64_t { k_http_default_body_cap = uint64_t(128) << 20 };
void UTL_http_set_body_cap(uint64_t bytes);
uint64_t UTL_http_body_cap();

// The proxy host for every later transfer; empty means a direct connection.
// It may hold credentials ("user:password@host:port"), so it is never logged.
void UTL_set_proxy_host(const std::string& host);
void UTL_get_proxy_host(std::string& out);

// True for the libcurl codes of a network failure (5, 6, 7, 18, 28, 52, 55 and
// 56, family 1); false for everything else, HTTP statuses included.
bool UTL_http_is_error_bad_net(err_code_t code);

// "Aviorel Installer 3.30r2", "-beta-" or "-final-" by the beta opt-in, and the
// platform tag of `mnw`.
std::string UTL_http_user_agent();

// Percent-encodes every byte of a relative path except letters, digits, "-._~"
// and '/', so each segment reaches the server as the same bytes, whatever
// blanks, non-ASCII letters or URL punctuation the name holds.
std::string UTL_url_encode_path(const std::string& path);
// Makes a whole URL acceptable to libcurl without changing its meaning:
// blanks, control bytes, non-ASCII bytes and the characters a URL may not hold
// are percent-encoded; '%' stays as it is unless no two hex digits follow it.
std::string UTL_url_escape(const std::string& url);

class PCSBSocket {
public:
	// Makes the process ignore SIGPIPE; true.
	static bool StartupNetworking();
	static void ShutdownNetworking();
};

#endif
