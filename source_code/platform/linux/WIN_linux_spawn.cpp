// Starting helper processes (launched applications, udisksctl, the sleep
// inhibitor, the web browser) the one way: no shell, a clean set of files and
// signals.

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/linux/WIN_linux_internal.h"

extern char** environ;

int WIN_spawn(const std::vector<std::string>& args, const WIN_spawn_options& options, pid_t* pid)
{
	if (args.empty())
		return EINVAL;
	// The pointers point into the strings of args, which stays alive and unchanged for the whole
	// call; the const_cast only matches posix_spawnp's signature.
	std::vector<char*> argv;
	for (const std::string& a : args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (options.stdin_fd >= 0)
		posix_spawn_file_actions_adddup2(&actions, options.stdin_fd, STDIN_FILENO);
	else
		posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	// File actions run in order, so an explicit stdout_fd added below replaces the /dev/null
	// opened here for standard output.
	if (options.quiet) {
		posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	}
	if (options.stdout_fd >= 0)
		posix_spawn_file_actions_adddup2(&actions, options.stdout_fd, STDOUT_FILENO);
	// This comes after the dup2 actions, so descriptors above 2 can be closed once they have been
	// copied onto 0 and 1.
	posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

	posix_spawnattr_t attr;
	posix_spawnattr_init(&attr);
	sigset_t none, all;
	sigemptyset(&none);
	sigfillset(&all);
	posix_spawnattr_setsigmask(&attr, &none);
	posix_spawnattr_setsigdefault(&attr, &all);
	// The mask and default-signal attributes only take effect with their flags set.
	posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
						(options.new_session ? POSIX_SPAWN_SETSID : 0));

	// posix_spawnp returns an error number instead of setting errno, and searches PATH only when
	// argv[0] has no '/'.
	const int rc = posix_spawnp(pid, argv[0], &actions, &attr, argv.data(), environ);
	posix_spawnattr_destroy(&attr);
	posix_spawn_file_actions_destroy(&actions);
	return rc;
}

std::string WIN_mountinfo_decode(const std::string& s)
{
	auto octal = [](char c) { return c >= '0' && c <= '7'; };
	std::string out;
	out.reserve(s.size());
	for (size_t i = 0; i < s.size(); ++i) {
		// The first digit is limited to 0 to 3 so the value fits in one byte, and i + 3 < size
		// makes sure all three digits are there. For example, "a\040b" has its backslash at 1,
		// giving 0*64 + 4*8 + 0 = 32, a blank; i += 3 then skips the digits.
		if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && octal(s[i + 2]) &&
		    octal(s[i + 3])) {
			out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
			i += 3;
		} else {
			out += s[i];
		}
	}
	return out;
}
