// The first stage of the install chain: the readers that turn each request
// into a blob of bytes, from a download server or from the product DVD.
//
// Sections:
//   1. The sleep inhibitor held while network readers exist
//   2. Network reader: construction, cancel, rate
//   3. Network reader: libcurl's callbacks, the URL, the back-off
//   4. Network reader: one download
//   5. DVD reader

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <strings.h>

#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"
#include "core/sockets/UTL_http.h"
#include "core/sockets/UTL_http_curl.h"
#include "core/thread/UTL_time.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/WIN_power.h"

namespace {

// A transfer that has received nothing for longer than this is given up.
constexpr uint64_t k_stall_us = 60000000;

// ---------------------------------------------------------------------------
// 1. The sleep inhibitor held while network readers exist (main thread only)

int s_count_disable_sleep_network = 0;
int s_sleep_is_disabled = 0;
WIN_sleep_inhibitor s_assertion_no_sleep;
const char* const k_net_name = "Aviorel 10 Installer";

void take_sleep_inhibitor()
{
	if (s_count_disable_sleep_network++ != 0)
		return;
	std::string why_not;
	s_sleep_is_disabled = WIN_sleep_inhibit_begin(k_net_name, "Downloading the simulator's files",
						      &s_assertion_no_sleep, &why_not)
				      ? 1
				      : 0;
	if (!s_sleep_is_disabled)
		aviorel_log_write(1, "INS", "The machine may go to sleep while downloading: %s.", why_not.c_str());
}

void release_sleep_inhibitor()
{
	if (--s_count_disable_sleep_network == 0 && s_sleep_is_disabled) {
		WIN_sleep_inhibit_end(&s_assertion_no_sleep);
		s_sleep_is_disabled = 0;
	}
}

float seconds_since(std::chrono::steady_clock::time_point t0)
{
	const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
	return float(double(us.count()) / 1000000.0);
}

} // namespace

// ---------------------------------------------------------------------------
// 2. Network reader: construction, cancel, rate

struct ins_url_reader::impl {
	std::atomic<int> cancelled{0};
	std::string server; // "http://" + host + base path
	UTL_byte_budget* budget = nullptr;
	// The handle, made by the first transfer, reused, freed by cleanup();
	// cancel() wakes it from the main thread.
	UTL_curl_transfer transfer;
	// Written by the worker, read by the main thread for display only.
	std::atomic<float> kb_total{0};
	std::atomic<float> sec_total{0};

	// The transfer in progress (worker thread only).
	std::vector<char>* dest = nullptr;
	uint64_t dest_limit = 0; // the most bytes the requested files can take
	uint64_t last_data_us = 0;
	int stalled = 0;
	bool too_big = false;
	bool out_of_memory = false;

	// Back-off, in frame-clock seconds.
	int err_count = 0;
	float err_until = -1.0f;

	static size_t write_cb(char* buffer, size_t size, size_t nmemb, void* reader);
	static int progress_cb(void* reader, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
			       curl_off_t ulnow);
	std::string url_for(const std::string& path) const;
	float back_off(err_code_t code);
	err_code_t download(const std::string& url, std::vector<char>& data, bool& complete);
};

ins_url_reader::ins_url_reader(UTL_atomic_fifo<ins_req_file*>* in, UTL_atomic_fifo<ins_encoded_file*>* out,
			       const std::string& server, UTL_byte_budget* budget)
    : UTL_fifo_processor(1, in, out, nullptr, "Net Read"), d_(new impl)
{
	d_->server = server;
	d_->budget = budget;
	take_sleep_inhibitor();
	start();
}

ins_url_reader::~ins_url_reader()
{
	// Whatever is still queued ahead of the end markers comes back cancelled.
	int zero = 0;
	d_->cancelled.compare_exchange_strong(zero, 1);
	d_->transfer.wake();
	stop();
	release_sleep_inhibitor();
	delete d_;
}

void ins_url_reader::cancel()
{
	int zero = 0;
	d_->cancelled.compare_exchange_strong(zero, 1);
	d_->transfer.wake();
	// A cancelled reader never pauses again, even after a transfer that
	// was failing on the network when the cancel came.
	end_pauses();
}

float ins_url_reader::get_dl_rate()
{
	const float sec = d_->sec_total.load(std::memory_order_relaxed);
	return sec > 0 ? d_->kb_total.load(std::memory_order_relaxed) / sec : 0.0f;
}

void ins_url_reader::cleanup()
{
	d_->transfer.cleanup();
}

// ---------------------------------------------------------------------------
// 3. Network reader: libcurl's callbacks, the URL, the back-off

size_t ins_url_reader::impl::write_cb(char* buffer, size_t size, size_t nmemb, void* reader)
{
	impl* d = static_cast<impl*>(reader);
	const size_t n = size * nmemb;
	// More than the directory announces cannot be the file it names.
	if (d->dest->size() + n > d->dest_limit) {
		d->too_big = true;
		return 0;
	}
	try {
		d->dest->insert(d->dest->end(), buffer, buffer + n);
	} catch (const std::bad_alloc&) {
		d->out_of_memory = true;
		return 0;
	}
	d->last_data_us = UTL_microseconds();
	return n;
}

int ins_url_reader::impl::progress_cb(void* reader, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
	impl* d = static_cast<impl*>(reader);
	if (UTL_microseconds() - d->last_data_us > k_stall_us) {
		d->stalled = 1;
		return 1;
	}
	return d->cancelled.load();
}

// A path that starts with "http" (any case) is a whole URL; any other goes
// behind the server's base. Product paths hold blanks and non-ASCII letters,
// so each of their segments is percent-encoded.
std::string ins_url_reader::impl::url_for(const std::string& path) const
{
	if (path.size() >= 4 && strncasecmp(path.c_str(), "http", 4) == 0)
		return UTL_url_escape(path);
	return UTL_url_escape(server) + UTL_url_encode_path(path);
}

// The pause after a network error: 10 s, then 60 s more after each further
// error, at most 310 s; the count starts again once a server has gone more
// than 300 s (frame clock) past its last pause.
float ins_url_reader::impl::back_off(err_code_t code)
{
	const float now = xtim.elapsed.load(std::memory_order_relaxed);
	int n = err_count;
	if (n > 0 && now - err_until > 300.0f) {
		aviorel_log_write(1, "INS", "Server %s had its last error %f seconds ago; resetting error counter.\n",
				  server.c_str(), double(now - err_until));
		n = 0;
	}
	const float pause = n < 5 ? 10.0f + 60.0f * float(n) : 310.0f;
	err_count = n + 1;
	err_until = now + pause;
	aviorel_log_write(3, "INS",
			  "Server %s hit error %s and will time out for %f seconds.  Error count is now %d.\n",
			  server.c_str(), error_str(code).c_str(), double(pause), n + 1);
	return pause;
}

// ---------------------------------------------------------------------------
// 4. Network reader: one download

// One GET into `data` on the reused handle; `complete` tells a whole body
// with status 200. Otherwise the data is emptied and the failure returned,
// except that a partial body counts as no error with no data: the unpack
// stage then finds it corrupt and the driver asks for it again.
err_code_t ins_url_reader::impl::download(const std::string& url, std::vector<char>& data, bool& complete)
{
	const auto t0 = std::chrono::steady_clock::now();
	data.clear();
	CURL* curl = transfer.easy();
	CURLcode r = CURLE_FAILED_INIT;
	long status = 0;
	if (url.size() > k_http_max_url) {
		r = CURLE_URL_MALFORMAT;
	} else if (curl) {
		curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
		UTL_http_set_common_options(curl);
		curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_cb);
		curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
		curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress_cb);
		curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
		curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
		// An announced length beyond the limit is refused before any data.
		curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(dest_limit));
		stalled = 0;
		too_big = out_of_memory = false;
		dest = &data;
		last_data_us = UTL_microseconds();
		r = transfer.perform(cancelled);
		if (r == CURLE_OK)
			curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
	}
	if (r == CURLE_ABORTED_BY_CALLBACK && stalled)
		r = CURLE_OPERATION_TIMEDOUT;
	if (r == CURLE_WRITE_ERROR && too_big)
		r = CURLE_FILESIZE_EXCEEDED;
	dest = nullptr;
	sec_total.store(sec_total.load() + seconds_since(t0), std::memory_order_relaxed);
	kb_total.store(kb_total.load() + float(data.size()) / 1000.0f, std::memory_order_relaxed);

	err_code_t e = k_no_err;
	if (r == CURLE_WRITE_ERROR && out_of_memory)
		e = err_from_errno(ENOMEM);
	else if (r == CURLE_ABORTED_BY_CALLBACK || (r != CURLE_OK && cancelled.load()))
		e = k_err_cancelled;
	else if (r == CURLE_PARTIAL_FILE)
		printf("  (will retry, tries = %d\n", 0);
	else if (r != CURLE_OK)
		e = err_make(err_family_curl, int(r));
	else if (status != 200)
		e = status != 0 ? err_make(err_family_http, int(status)) : k_no_err;
	complete = r == CURLE_OK && status == 200;
	if (!complete)
		data.clear();
	return e;
}

float ins_url_reader::process(ins_req_file* const& in, ins_encoded_file*& out)
{
	ins_encoded_file* blob = new ins_encoded_file;
	out = blob;
	// A request that already failed is passed on untouched.
	if (in->err.is_set()) {
		blob->err = in->err;
		blob->tickets = std::move(in->tickets);
		delete in;
		return 0;
	}
	const std::string url = d_->url_for(in->path);
	if (d_->cancelled.load()) {
		INS_SET_ERR(blob->err, k_err_cancelled, url, 1);
		delete in;
		return 0;
	}
	// The bytes this request may bring into the chain, downloaded and
	// unpacked; the writer gives them back.
	d_->dest_limit = ins_expected_download_bytes(in->tickets);
	if (d_->budget) {
		const uint64_t got = d_->budget->acquire(d_->dest_limit + ins_expected_install_bytes(in->tickets));
		if (d_->cancelled.load()) {
			d_->budget->release(got);
			INS_SET_ERR(blob->err, k_err_cancelled, url, 1);
			delete in;
			return 0;
		}
		blob->budget_bytes = got;
	}

	bool complete = false;
	const err_code_t e = d_->download(url, blob->data, complete);
	if (!err_is_ok(e))
		INS_SET_ERR(blob->err, e, url, 1);
	else if (complete)
		blob->source = url;
	blob->tickets = std::move(in->tickets);
	delete in;
	if (d_->cancelled.load() || !UTL_http_is_error_bad_net(blob->err.code))
		return 0.0f;
	return d_->back_off(blob->err.code);
}

// ---------------------------------------------------------------------------
// 5. DVD reader

ins_dvd_reader::ins_dvd_reader(UTL_atomic_fifo<ins_req_file*>* in, UTL_atomic_fifo<ins_encoded_file*>* out,
			       UTL_byte_budget* budget)
    : UTL_fifo_processor(1, in, out, nullptr, "DVD Read"), budget_(budget)
{
	start();
}

ins_dvd_reader::~ins_dvd_reader()
{
	stop();
}

void ins_dvd_reader::cancel()
{
	int zero = 0;
	cancelled_.compare_exchange_strong(zero, 1);
}

float ins_dvd_reader::process(ins_req_file* const& in, ins_encoded_file*& out)
{
	ins_encoded_file* blob = new ins_encoded_file;
	out = blob;
	if (cancelled_.load()) {
		INS_SET_ERR(blob->err, k_err_cancelled, in->path, 0);
		delete in;
		return 0;
	}
	if (budget_) {
		const uint64_t got = budget_->acquire(ins_expected_download_bytes(in->tickets) +
						      ins_expected_install_bytes(in->tickets));
		if (cancelled_.load()) {
			budget_->release(got);
			INS_SET_ERR(blob->err, k_err_cancelled, in->path, 0);
			delete in;
			return 0;
		}
		blob->budget_bytes = got;
	}
	const err_code_t e = FILE_disk_to_buffer_uncached(in->path, blob->data);
	if (err_is_ok(e)) {
		blob->source = in->path;
	} else {
		INS_SET_ERR(blob->err, e, in->path, 0);
		blob->data.clear();
	}
	blob->tickets = std::move(in->tickets);
	delete in;
	return 0;
}
