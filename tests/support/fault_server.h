#ifndef TEST_SUPPORT_FAULT_SERVER_H
#define TEST_SUPPORT_FAULT_SERVER_H

// Our own fault-injecting HTTP server (tests/support/fault_server.py, Python's
// standard library) for what nginx will not do: stall, reset, truncate, send
// wrong bytes, answer with an error status, send a body without a length,
// trickle, redirect. The request path picks the fault; fault_server.py lists
// them:
//
//   test_support::TempDir files;
//   write_file(files / "a.bin", "0123456789");
//   test_support::FaultServer server(files.path());
//   server.base_url() + "truncate/a.bin"   // announces 10 bytes, sends 5, closes
//   server.base_url() + "status/503/x"     // answers 503
//
// set_control("status/503") puts a prefix in front of every later request's
// path, so one server can fail for a while and then serve again;
// set_control("first/N") answers the server's first N requests and holds the
// later ones until the control changes.
//
// It listens on 127.0.0.1 only, on a port the system chose, and is listening
// when the constructor returns (which throws when it cannot start it); the
// destructor stops it and waits for it. Create it on the test's main thread:
// the process is killed if the thread that started it ends. Every request is
// recorded with its headers (requests()), also when the server acts as an
// HTTP proxy (the request target is then a whole URL).

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/test_support.h"

namespace test_support {

class FaultServer {
public:
	// `root` holds the files the faults name; empty: a folder of its own.
	explicit FaultServer(const std::string& root = "");
	~FaultServer();
	FaultServer(const FaultServer&) = delete;
	FaultServer& operator=(const FaultServer&) = delete;

	int port() const { return port_; }
	// "http://127.0.0.1:PORT/"
	std::string base_url() const;
	// Where the files come from, ending in '/'.
	const std::string& root() const { return root_; }

	// A path prefix for every later request ("" restores the plain paths).
	void set_control(const std::string& prefix);

	struct Request {
		std::string method;
		std::string target;			    // as sent: a path, or a whole URL through a proxy
		std::map<std::string, std::string> headers; // names in lower case
	};
	std::vector<Request> requests() const;
	// Waits until `n` requests have arrived; false after `timeout_ms`.
	bool wait_for_requests(size_t n, int timeout_ms) const;

private:
	TempDir dir_;
	std::string root_;
	int port_ = -1;
	pid_t pid_ = -1;
};

} // namespace test_support

#endif
