#include "support/nginx_server.h"

#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "support/child_process.h"

namespace test_support {

namespace {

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
	return lines_of(read_file(dir_ / "access.log"));
}

std::string NginxServer::error_log() const
{
	return read_file(dir_ / "error.log") + read_file(dir_ / "output.log");
}

} // namespace test_support
