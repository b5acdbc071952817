#ifndef TEST_SUPPORT_NGINX_SERVER_H
#define TEST_SUPPORT_NGINX_SERVER_H

// A real nginx (Debian's) serving a folder of the test on 127.0.0.1.
//
//   test_support::TempDir files;
//   write_file(files / "a.txt", "hello");
//   test_support::NginxServer server(files.path());
//   ... fetch server.base_url() + "a.txt" ...
//
// Started by tools/nginx_serve.py, as the benchmarks and the demo start it:
// in a folder of its own (configuration, pid, logs and the five temp paths),
// in the foreground without a master process, on a free port of 127.0.0.1
// only. It is running and accepting when the constructor returns (which
// throws when it cannot start it), and is stopped and waited for by the
// destructor. Create it on the test's main thread: the process is killed if
// the thread that started it ends.
//
// The access log has one line per request:
//   METHOD "URI as sent" STATUS BYTES "User-Agent"
// nginx writes it once it has sent the whole answer, so a client (a program
// that has ended, too) can hold the answer before the line is there: after a
// transfer, read settled_access_log().

#include <string>
#include <sys/types.h>
#include <vector>

#include "support/test_support.h"

namespace test_support {

class NginxServer {
public:
	// Serves `root` (a folder, ending in '/'). `server_extra` is put inside the
	// server block as it stands, for tests that need a location, a redirect,
	// a rate limit ("location = /old { return 302 /new; }") or, with `tls`,
	// the certificate ("ssl_certificate ...; ssl_certificate_key ...;"). With
	// `tls` the server speaks https.
	explicit NginxServer(const std::string& root, const std::string& server_extra = "", bool tls = false);
	~NginxServer();
	NginxServer(const NginxServer&) = delete;
	NginxServer& operator=(const NginxServer&) = delete;

	int port() const { return port_; }
	// "http://127.0.0.1:PORT/" (https with tls)
	std::string base_url() const;
	// The access log's lines so far (but those of settled_access_log()'s own
	// requests).
	std::vector<std::string> access_log() const;
	// The access log once it holds the line of every request answered so
	// far. nginx runs here as one process of one thread, which writes a
	// request's line in the same turn of its event loop as it sends the last
	// of the answer: so once a request of our own, sent now, has its line,
	// so has every request whose answer was sent before. Ours is left out.
	// Throws when that line is not there within a minute (only a fault takes
	// as long).
	std::vector<std::string> settled_access_log() const;
	// The nginx error log so far (for failure messages).
	std::string error_log() const;

private:
	bool try_start(const std::string& root, const std::string& server_extra);

	TempDir dir_;
	bool tls_ = false;
	int port_ = -1;
	pid_t pid_ = -1;
};

} // namespace test_support

#endif
