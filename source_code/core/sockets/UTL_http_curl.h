#ifndef UTL_HTTP_CURL_H
#define UTL_HTTP_CURL_H

// What every libcurl handle of the system is given, whoever runs it (the HTTP
// transfer here, the install chain's network readers): redirects followed
// (http and https only, at most 20 of them), TLS certificate checks on, no
// signals, a 60 s connect time-out and the current proxy host, or none.
//
// And the way they run: one easy handle inside a multi handle of its own, so
// that another thread can end a transfer at once, whatever it is doing
// (resolving, connecting, waiting for data), rather than at the next
// progress callback, which libcurl makes as rarely as once a second.

#include <atomic>
#include <curl/curl.h>
#include <mutex>

void UTL_http_set_common_options(CURL* c);

// The longest URL a transfer sends. Servers refuse far shorter ones, and
// libcurl fails a longer request with a misleading "Out of memory": such a
// URL (from a hostile server list, say) fails at once with 1:3, "URL using
// bad/illegal format or missing URL".
constexpr size_t k_http_max_url = 8192;

class UTL_curl_transfer {
public:
	UTL_curl_transfer() = default;
	~UTL_curl_transfer() { cleanup(); }
	UTL_curl_transfer(const UTL_curl_transfer&) = delete;
	UTL_curl_transfer& operator=(const UTL_curl_transfer&) = delete;

	// The easy handle, made on first use and kept (with its connections)
	// for every later transfer; null when libcurl cannot make one.
	CURL* easy();
	// Runs the transfer set up on easy() to its end, as curl_easy_perform
	// does, on the calling thread. Once `cancelled` reads non-zero (and
	// wake() was called) it ends within moments with
	// CURLE_ABORTED_BY_CALLBACK.
	CURLcode perform(const std::atomic<int>& cancelled);
	// From any thread: a perform() waiting for the network looks at its
	// cancel flag at once.
	void wake();
	// Frees both handles (on the thread that ran the transfers).
	void cleanup();

private:
	std::mutex lock_; // guards multi_ against wake() from another thread
	CURLM* multi_ = nullptr;
	CURL* easy_ = nullptr;
};

#endif
