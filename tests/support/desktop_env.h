#ifndef TEST_SUPPORT_DESKTOP_ENV_H
#define TEST_SUPPORT_DESKTOP_ENV_H

// What the tests of the desktop's services (folder choosers, web pages) set
// up around the code: environment variables put back as they were when the
// test ends, and a session bus of the test's own. Header-only.

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/test_support.h"

namespace test_support {

// Variables changed for one test: each named one is saved when first set or
// unset here, and put back (or unset again) when the object goes.
class ScopedEnv {
public:
	ScopedEnv() = default;
	ScopedEnv(const ScopedEnv&) = delete;
	ScopedEnv& operator=(const ScopedEnv&) = delete;
	~ScopedEnv()
	{
		for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
	}
	void set(const std::string& name, const std::string& value)
	{
		save(name);
		setenv(name.c_str(), value.c_str(), 1);
	}
	void unset(const std::string& name)
	{
		save(name);
		unsetenv(name.c_str());
	}
	// No session bus for the code under test: the desktop's portal is not
	// asked (unless the test starts a bus of its own).
	void no_session_bus()
	{
		unset("DBUS_SESSION_BUS_ADDRESS");
		unset("XDG_RUNTIME_DIR");
	}

private:
	void save(const std::string& name)
	{
		for (const auto& s : saved_)
			if (s.first == name)
				return;
		const char* v = getenv(name.c_str());
		saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
	}
	std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A dbus-daemon of the test's own, stopped when the object goes. `config` is
// "--session" (the system's session bus, which starts the services installed
// for it on demand, such as the desktop portal, with this process's
// environment) or "--config-file=FILE". The address is empty when it did not
// start.
class TestBus {
public:
	explicit TestBus(const std::string& config)
	{
		// Where Debian puts it, also for a test whose PATH holds stubs only.
		std::string daemon = find_executable("dbus-daemon");
		if (daemon.empty() && access("/usr/bin/dbus-daemon", X_OK) == 0)
			daemon = "/usr/bin/dbus-daemon";
		if (daemon.empty())
			return;
		const std::string out = dir_ / "bus.out";
		pid_ = spawn_child({daemon, config, "--nofork", "--print-address=1"}, out);
		if (pid_ <= 0)
			return;
		// The address is the line it prints; its complaints share the file.
		wait_until([&] {
			const std::string text = "\n" + read_file(out);
			const size_t at = text.find("\nunix:");
			const size_t end = at == std::string::npos ? at : text.find('\n', at + 1);
			if (end == std::string::npos)
				return !child_running(pid_);
			address_ = text.substr(at + 1, end - at - 1);
			return true;
		});
	}
	~TestBus()
	{
		if (pid_ > 0)
			stop_child(pid_);
	}
	TestBus(const TestBus&) = delete;
	TestBus& operator=(const TestBus&) = delete;

	const std::string& address() const { return address_; }

private:
	TempDir dir_;
	pid_t pid_ = -1;
	std::string address_;
};

} // namespace test_support

#endif
