#include "support/nginx_server.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child_process.h"

namespace test_support {

namespace {

// The path of settled_access_log()'s own requests, followed by a number.
const char* const k_settle_path = "/aviorel-test-settled/";

std::vector<std::string> lines_of(const std::string& text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

} // namespace

NginxServer::NginxServer(const std::string& root, const std::string& server_extra, bool tls) : tls_(tls)
{
	// The free port may be taken by someone else before nginx binds it: then
	// nginx ends at once and another port is tried.
	for (int attempt = 0; attempt < 5; ++attempt)
		if (try_start(root, server_extra))
			return;
	throw std::runtime_error("nginx did not start: " + error_log());
}

bool NginxServer::try_start(const std::string& root, const std::string& server_extra)
{
	const std::string python = python_path();
	const std::string launcher = source_dir() + "/tools/nginx_serve.py";
	for (const char* name : {"error.log", "port"})
		unlink((dir_ / name).c_str());
	std::vector<std::string> argv{python, launcher, "run", dir_.path(), root, "--extra", server_extra};
	if (tls_)
		argv.push_back("--tls");
	// The launcher becomes nginx: the child is nginx itself.
	pid_ = spawn_child(argv, dir_ / "output.log");
	if (pid_ > 0) {
		// It says at once when it could not start; only a fault keeps it
		// from listening within a minute.
		const CommandResult r = run_command(shell_quote(python) + " " + shell_quote(launcher) + " ready " +
						    shell_quote(dir_.path()) + " --timeout 60 2>/dev/null");
		if (r.status == 0 && child_running(pid_)) {
			port_ = std::stoi(r.out);
			return true;
		}
	}
	if (pid_ > 0 && child_running(pid_))
		stop_child(pid_);
	pid_ = -1;
	return false;
}

NginxServer::~NginxServer()
{
	stop_child(pid_);
}

std::string NginxServer::base_url() const
{
	return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + "/";
}

std::vector<std::string> NginxServer::access_log() const
{
	std::vector<std::string> out;
	for (std::string& line : lines_of(read_file(dir_ / "access.log")))
		if (line.find(k_settle_path) == std::string::npos)
			out.push_back(std::move(line));
	return out;
}

std::vector<std::string> NginxServer::settled_access_log() const
{
	static std::atomic<unsigned> next{0};
	const std::string uri = k_settle_path + std::to_string(next++);
	// Plain HTTP, also to a server that speaks https: nginx answers it 400
	// and logs it all the same.
	const std::string request = "GET " + uri + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
	const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in addr{};
	addr.sin_family = AF_INET;
	addr.sin_port = htons(uint16_t(port_));
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	const bool sent = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
			  send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
	// The connection stays open until the line is there, so that nginx
	// answers and logs the request rather than see it go.
	const bool logged = sent && wait_until([&] {
				    return read_file(dir_ / "access.log").find('"' + uri + '"') != std::string::npos;
			    });
	if (fd >= 0)
		close(fd);
	if (!logged)
		throw std::runtime_error("nginx did not log the request " + uri + ": " + error_log());
	return access_log();
}

std::string NginxServer::error_log() const
{
	return read_file(dir_ / "error.log") + read_file(dir_ / "output.log");
}

} // namespace test_support
