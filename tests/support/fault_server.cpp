/*
 * Starts tests/support/fault_server.py as a child process and talks to it only through files in
 * this server's own temporary folder. The script writes its listening port to a port file, reads
 * the control file for a path prefix, and appends every request to a request log that requests()
 * parses. The constructor either returns with the child listening or stops the child and throws.
 * The destructor stops the child.
 */
#include "support/fault_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"

namespace test_support {

FaultServer::FaultServer(const std::string& root) : root_(root)
{
	if (root_.empty()) {
		// With no root given, the files live in a subfolder of this server's temporary folder,
		// named with a trailing '/' as root() promises.
		root_ = dir_ / "files/";
		std::filesystem::create_directories(root_);
	}
	const std::string python = python_path();
	const std::string port_file = dir_ / "port";
	pid_ = spawn_child({python, source_dir() + "/tests/support/fault_server.py", "--root", root_, "--log",
			    dir_ / "requests.log", "--port-file", port_file, "--control", dir_ / "control"},
			   dir_ / "output.log");
	// The script writes the port file (by rename) only once it listens; only
	// a fault keeps it a minute.
	std::string text;
	// The wait also ends when the child has ended, and then no port was ever written. The second
	// test tells that case apart from success.
	if (wait_until([&] { return !(text = read_file(port_file)).empty() || pid_ <= 0 || !child_running(pid_); }) &&
	    !text.empty()) {
		port_ = std::stoi(text);
		return;
	}
	const std::string output = read_file(dir_ / "output.log");
	if (pid_ > 0 && !child_running(pid_))
		pid_ = -1; // ended, and reaped: its number may be another's now
	stop_child(pid_);
	throw std::runtime_error("the fault server did not start: " + output);
}

FaultServer::~FaultServer()
{
	stop_child(pid_);
}

std::string FaultServer::base_url() const
{
	return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void FaultServer::set_control(const std::string& prefix)
{
	// Replaced by rename, so the server never reads half a text.
	write_file(dir_ / "control.tmp", prefix);
	std::rename((dir_ / "control.tmp").c_str(), (dir_ / "control").c_str());
}

std::vector<FaultServer::Request> FaultServer::requests() const
{
	std::vector<Request> out;
	std::istringstream in(read_file(dir_ / "requests.log"));
	Request* current = nullptr;
	for (std::string line; std::getline(in, line);) {
		if (line.rfind("REQUEST ", 0) == 0) {
			std::istringstream words(line.substr(8));
			out.emplace_back();
			current = &out.back();
			words >> current->method >> current->target;
		} else if (line.empty()) {
			current = nullptr;
		} else if (current) {
			const size_t colon = line.find(':');
			std::string name = line.substr(0, colon);
			std::transform(name.begin(), name.end(), name.begin(),
				       [](unsigned char c) { return char(tolower(c)); });
			// A line without a colon becomes a lower-cased name with an empty value. A repeated
			// name keeps its last value.
			std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
			value.erase(0, value.find_first_not_of(' '));
			current->headers[name] = value;
		}
	}
	if (current) // still being written
		out.pop_back();
	return out;
}

bool FaultServer::wait_for_requests(size_t n, int timeout_ms) const
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	// Rereads and reparses the whole log every 10 ms, so a request counts only once its closing
	// empty line is written.
	for (;;) {
		if (requests().size() >= n)
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
}

} // namespace test_support
