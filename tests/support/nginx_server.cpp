#include "support/nginx_server.h"

#include <sstream>
#include <stdexcept>

#include "support/child_process.h"

namespace test_support {

namespace {

std::string nginx_conf(const std::string& dir, int port, bool tls, const std::string& root,
		       const std::string& server_extra)
{
	std::ostringstream c;
	const auto q = [](const std::string& path) { return "\"" + path + "\""; };
	c << "pid " << q(dir + "nginx.pid") << ";\n"
	  << "error_log " << q(dir + "error.log") << " warn;\n"
	  << "events { worker_connections 256; }\n"
	  << "http {\n"
	  << "  default_type application/octet-stream;\n"
	  << "  log_format aviorel '$request_method \"$request_uri\" $status $body_bytes_sent \"$http_user_agent\"';\n"
	  << "  access_log " << q(dir + "access.log") << " aviorel;\n"
	  << "  client_body_temp_path " << q(dir + "client_body_temp") << ";\n"
	  << "  proxy_temp_path " << q(dir + "proxy_temp") << ";\n"
	  << "  fastcgi_temp_path " << q(dir + "fastcgi_temp") << ";\n"
	  << "  uwsgi_temp_path " << q(dir + "uwsgi_temp") << ";\n"
	  << "  scgi_temp_path " << q(dir + "scgi_temp") << ";\n"
	  << "  server {\n"
	  << "    listen 127.0.0.1:" << port << (tls ? " ssl" : "") << ";\n"
	  << "    server_name localhost;\n"
	  << "    root " << q(root) << ";\n"
	  << "    " << server_extra << "\n"
	  << "  }\n"
	  << "}\n";
	return c.str();
}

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
	const std::string nginx = find_executable("nginx");
	if (nginx.empty())
		throw std::runtime_error("nginx is not installed");
	port_ = free_local_port();
	write_file(dir_ / "nginx.conf", nginx_conf(dir_.path(), port_, tls_, root, server_extra));
	pid_ = spawn_child({nginx, "-p", dir_.path(), "-e", dir_ / "error.log", "-c", dir_ / "nginx.conf", "-g",
			    "daemon off; master_process off;"},
			   dir_ / "output.log");
	if (pid_ > 0 && wait_for_port(port_, pid_, 10000))
		return true;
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
