// The HTTP client.
//
// Sections:
//   1. Proxy host, start-up hooks and error sorting
//   2. URLs and the user agent
//   3. Options shared by every libcurl handle
//   4. UTL_http_get_file: construction, polling, destruction
//   5. UTL_http_get_file: the worker and libcurl's callbacks

#include "core/sockets/UTL_http.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <new>

#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/files/UTL_zip.h"
#include "core/sockets/UTL_http_curl.h"
#include "core/thread/UTL_thread.h"
#include "core/thread/UTL_time.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"

namespace {

// A transfer that has seen neither new data nor a larger count for this long
// is given up.
constexpr uint64_t k_http_stall_us = 30000000;
// The most a transfer reserves from the length a server announces; beyond it
// the body grows as data really arrives.
constexpr curl_off_t k_http_reserve_cap = curl_off_t(64) << 20;
constexpr long k_http_max_redirects = 20;
// Bodies are held in memory, and the files fetched this way (the server list,
// the zipped file directory) are a few MB at most: a larger body is refused,
// announced or not, before it can take the machine's memory.
std::atomic<uint64_t> s_body_cap{k_http_default_body_cap};

std::string s_proxy_host;
int s_proxy_host_lock = 0;

} // namespace

// ---------------------------------------------------------------------------
// 1. Proxy host, start-up hooks and error sorting

void UTL_http_init()
{
	UTL_critical_section_create(&s_proxy_host_lock);
}

void UTL_http_set_body_cap(uint64_t bytes)
{
	s_body_cap = bytes;
}

uint64_t UTL_http_body_cap()
{
	return s_body_cap.load();
}

void UTL_set_proxy_host(const std::string& host)
{
	UTL_critical_section_guard guard(&s_proxy_host_lock);
	s_proxy_host = host;
}

void UTL_get_proxy_host(std::string& out)
{
	UTL_critical_section_guard guard(&s_proxy_host_lock);
	out = s_proxy_host;
}

bool UTL_http_is_error_bad_net(err_code_t code)
{
	if (err_family_of(code) != err_family_curl)
		return false;
	switch (err_value_of(code)) {
	case CURLE_COULDNT_RESOLVE_PROXY:
	case CURLE_COULDNT_RESOLVE_HOST:
	case CURLE_COULDNT_CONNECT:
	case CURLE_PARTIAL_FILE:
	case CURLE_OPERATION_TIMEDOUT:
	case CURLE_GOT_NOTHING:
	case CURLE_SEND_ERROR:
	case CURLE_RECV_ERROR:
		return true;
	default:
		return false;
	}
}

bool PCSBSocket::StartupNetworking()
{
	signal(SIGPIPE, SIG_IGN);
	return true;
}

void PCSBSocket::ShutdownNetworking() {}

// ---------------------------------------------------------------------------
// 2. URLs and the user agent

namespace {

bool is_unreserved(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
	       c == '_' || c == '~';
}

bool is_hex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void append_escaped(std::string& out, unsigned char c)
{
	static const char k_hex[] = "0123456789ABCDEF";
	out += '%';
	out += k_hex[c >> 4];
	out += k_hex[c & 15];
}

} // namespace

std::string UTL_url_encode_path(const std::string& path)
{
	std::string out;
	out.reserve(path.size());
	for (const char ch : path) {
		const unsigned char c = static_cast<unsigned char>(ch);
		if (is_unreserved(c) || c == '/')
			out += ch;
		else
			append_escaped(out, c);
	}
	return out;
}

std::string UTL_url_escape(const std::string& url)
{
	std::string out;
	out.reserve(url.size());
	for (size_t i = 0; i < url.size(); ++i) {
		const unsigned char c = static_cast<unsigned char>(url[i]);
		const bool escaped_already = c == '%' && i + 2 < url.size() && is_hex(url[i + 1]) && is_hex(url[i + 2]);
		if (c <= 0x20 || c >= 0x7F || strchr("\"<>\\^`{|}", c) || (c == '%' && !escaped_already))
			append_escaped(out, c);
		else
			out += char(c);
	}
	return out;
}

std::string UTL_http_user_agent()
{
	return std::string(k_installer_version) + (stg.get_beta ? "-beta-" : "-final-") + mnw.platform;
}

// ---------------------------------------------------------------------------
// 3. Options shared by every libcurl handle

void UTL_http_set_common_options(CURL* c)
{
	curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(c, CURLOPT_MAXREDIRS, k_http_max_redirects);
	// Nothing but http and https, not even through a redirect: a server's
	// answer must not lead a transfer to files, ftp or other schemes.
	curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
	curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 60L);
	curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
	// Set (or cleared) on every transfer, so a reused handle follows the
	// current setting. libcurl copies the text.
	std::string proxy;
	UTL_get_proxy_host(proxy);
	curl_easy_setopt(c, CURLOPT_PROXY, proxy.empty() ? nullptr : proxy.c_str());
}

CURL* UTL_curl_transfer::easy()
{
	if (!easy_)
		easy_ = curl_easy_init();
	return easy_;
}

CURLcode UTL_curl_transfer::perform(const std::atomic<int>& cancelled)
{
	if (!easy_)
		return CURLE_FAILED_INIT;
	{
		std::lock_guard<std::mutex> guard(lock_);
		if (!multi_)
			multi_ = curl_multi_init();
	}
	if (!multi_)
		return CURLE_OUT_OF_MEMORY;
	if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
		return CURLE_FAILED_INIT;
	CURLcode result = CURLE_OK;
	for (;;) {
		int running = 0;
		if (curl_multi_perform(multi_, &running) != CURLM_OK) {
			result = CURLE_OUT_OF_MEMORY;
			break;
		}
		bool done = false;
		int queued = 0;
		while (CURLMsg* m = curl_multi_info_read(multi_, &queued))
			if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) {
				result = m->data.result;
				done = true;
			}
		if (done || running == 0)
			break;
		if (cancelled.load()) {
			result = CURLE_ABORTED_BY_CALLBACK;
			break;
		}
		// Woken early by data, by wake(), or after a second at most so the
		// progress callback keeps its stall watch.
		curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
	}
	curl_multi_remove_handle(multi_, easy_);
	return result;
}

void UTL_curl_transfer::wake()
{
	std::lock_guard<std::mutex> guard(lock_);
	if (multi_)
		curl_multi_wakeup(multi_);
}

void UTL_curl_transfer::cleanup()
{
	CURLM* multi = nullptr;
	{
		std::lock_guard<std::mutex> guard(lock_);
		multi = multi_;
		multi_ = nullptr;
	}
	if (multi)
		curl_multi_cleanup(multi);
	if (easy_)
		curl_easy_cleanup(easy_);
	easy_ = nullptr;
}

// ---------------------------------------------------------------------------
// 4. UTL_http_get_file: construction, polling, destruction

UTL_http_get_file::UTL_http_get_file(const std::string& url, const std::string& dest_path, bool unzip,
				     const std::string& ca_file, UTL_http_subscriber* subscriber)
    : dest_path(dest_path), url(UTL_url_escape(url)), ca_file(ca_file), unzip(unzip), subscriber(subscriber)
{
	set_path_to_full(this->dest_path);
	start();
}

UTL_http_get_file::UTL_http_get_file(const std::string& url, const std::string* post_body, const std::string& ca_file,
				     UTL_http_subscriber* subscriber)
    : url(UTL_url_escape(url)), ca_file(ca_file), post_body(post_body ? *post_body : std::string()),
      subscriber(subscriber)
{
	start();
}

void UTL_http_get_file::start()
{
	transfer = new UTL_curl_transfer;
	UTL_semaphore_create(&done, 0);
	UTL_thread_create(thread_proc, this, &thread.first, &thread.second, nullptr);
}

UTL_http_get_file::~UTL_http_get_file()
{
	int zero = 0;
	cancelled.compare_exchange_strong(zero, 1);
	transfer->wake();
	UTL_thread_join(&thread.first, &thread.second);
	UTL_semaphore_destroy(done);
	delete transfer;
}

float UTL_http_get_file::get_progress()
{
	return float(progress.load(std::memory_order_relaxed));
}

err_code_t UTL_http_get_file::get_error()
{
	return is_done() ? error : k_no_err;
}

float UTL_http_get_file::get_dl_rate()
{
	return is_done() ? dl_rate : 0.0f;
}

bool UTL_http_get_file::is_done()
{
	return state.load() != 0;
}

bool UTL_http_get_file::is_ok()
{
	return state.load() == 1;
}

void UTL_http_get_file::swap_data(std::vector<char>& v)
{
	body.swap(v);
}

bool UTL_http_get_file::block_until_done(int timeout_ms)
{
	if (!UTL_semaphore_dec(done, timeout_ms))
		return false;
	UTL_semaphore_inc(done);
	return true;
}

// ---------------------------------------------------------------------------
// 5. UTL_http_get_file: the worker and libcurl's callbacks

struct UTL_http_callbacks {
	static size_t write_cb(char* buffer, size_t size, size_t nmemb, void* transfer)
	{
		UTL_http_get_file* t = static_cast<UTL_http_get_file*>(transfer);
		const size_t n = size * nmemb;
		if (t->body.size() + n > t->body_cap) {
			t->too_big = true;
			return 0;
		}
		try {
			// Grown by doubling as a vector would, but never past the cap.
			if (t->body.size() + n > t->body.capacity())
				t->body.reserve(std::min<uint64_t>(
					std::max<uint64_t>(2 * t->body.capacity(), t->body.size() + n), t->body_cap));
			t->body.insert(t->body.end(), buffer, buffer + n);
		} catch (const std::bad_alloc&) {
			return 0; // no memory for it: the transfer fails with a write error
		}
		t->last_progress_us = UTL_microseconds();
		return n;
	}

	static int progress_cb(void* transfer, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
	{
		UTL_http_get_file* t = static_cast<UTL_http_get_file*>(transfer);
		if (t->cancelled.load())
			return 1;
		const uint64_t now = UTL_microseconds();
		if (double(dlnow) > t->last_dlnow) {
			t->last_dlnow = double(dlnow);
			t->last_progress_us = now;
		} else if (now - t->last_progress_us > k_http_stall_us) {
			return 1;
		}
		if (dltotal > 0) {
			// The announced length is only a hint: reserve at most the cap.
			const size_t want = size_t(std::min({dltotal, k_http_reserve_cap, curl_off_t(t->body_cap)}));
			if (t->body.capacity() < want) {
				try {
					t->body.reserve(want);
				} catch (const std::bad_alloc&) {
				}
			}
			t->progress.store(int(double(dlnow) * 100.0 / double(dltotal)), std::memory_order_relaxed);
		}
		return 0;
	}
};

void* UTL_http_get_file::thread_proc(void* arg)
{
	static_cast<UTL_http_get_file*>(arg)->run();
	return nullptr;
}

void UTL_http_get_file::finish(int new_state)
{
	int zero = 0;
	state.compare_exchange_strong(zero, new_state);
}

void UTL_http_get_file::run()
{
	last_progress_us = UTL_microseconds();
	const std::string agent = UTL_http_user_agent();
	CURL* c = transfer->easy();
	CURLcode r = CURLE_FAILED_INIT;
	long status = 0;
	if (url.size() > k_http_max_url) {
		r = CURLE_URL_MALFORMAT;
	} else if (c) {
		curl_easy_setopt(c, CURLOPT_URL, url.c_str());
		UTL_http_set_common_options(c);
		curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, UTL_http_callbacks::write_cb);
		curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
		curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, UTL_http_callbacks::progress_cb);
		curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
		curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
		curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
		// An announced length beyond the cap is refused before any data.
		body_cap = s_body_cap.load();
		curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(body_cap));
		if (!ca_file.empty())
			curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
		if (!post_body.empty()) {
			curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post_body.size()));
			curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body.data());
		}
		const auto t0 = std::chrono::steady_clock::now();
		r = transfer->perform(cancelled);
		const auto us =
			std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
				.count();
		if (us > 0)
			dl_rate = float(double(body.size()) * 1000000.0 / double(us));
		if (r == CURLE_OK)
			curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
	}
	transfer->cleanup();
	// A stall and a cancel both abort in the progress callback.
	if (r == CURLE_ABORTED_BY_CALLBACK)
		r = CURLE_OPERATION_TIMEDOUT;
	if (r == CURLE_WRITE_ERROR && too_big)
		r = CURLE_FILESIZE_EXCEEDED;

	if (r != CURLE_OK) {
		aviorel_log_write(3, "NET", "Download failed with error: %d for URL %s", int(r), url.c_str());
		error = err_make(err_family_curl, int(r));
		finish(2);
	} else if (status != 200) {
		aviorel_log_write(3, "NET", "Download failed with http error: %ld for URL %s", status, url.c_str());
		error = status != 0 ? err_make(err_family_http, int(status)) : k_no_err;
		finish(2);
	} else if (dest_path.empty()) {
		finish(1);
	} else if (!unzip) {
		error = FILE_buffer_to_disk_uncached(dest_path, body);
		if (!err_is_ok(error))
			aviorel_log_write(3, "NET", "Disk error: %s for URL %s", error_str(error).c_str(), url.c_str());
		finish(err_is_ok(error) ? 1 : 2);
	} else {
		// The archive's entries go beside the destination, into its folder.
		// A file left there by an earlier transfer goes first, so that what
		// is read afterwards is what this archive held, or nothing.
		const std::string folder = UTL_path_parent(dest_path);
		delete_file(dest_path);
		error = zip_to_file_common(nullptr, body.data(), static_cast<unsigned long>(body.size()), folder,
					   nullptr, 0, k_zip_directory_max);
		if (!err_is_ok(error))
			aviorel_log_write(3, "NET", "Decompression error: %s for URL %s", error_str(error).c_str(),
					  url.c_str());
		finish(err_is_ok(error) ? 1 : 2);
	}

	UTL_semaphore_inc(done);
	if (subscriber)
		subscriber->http_transfer_done();
}
