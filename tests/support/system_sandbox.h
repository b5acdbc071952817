#ifndef TEST_SUPPORT_SYSTEM_SANDBOX_H
#define TEST_SUPPORT_SYSTEM_SANDBOX_H

// A private mount namespace in which empty folders of its own (tmpfs) stand
// over some of the system's trees (/usr/include, /usr/sbin, ...): a test runs
// the installer there to see what it does when pointed at a system folder,
// and the machine's own trees are never touched. Disks of its own (tmpfs
// too) can be mounted inside the trees, as removable disks are below
// /run/media/<user>/. The namespace lasts as long as the command; what the
// trees held when it ended is kept. Only root can make one (the tests run as
// root in CI). Header-only.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace test_support {

class SystemSandbox {
public:
	// The exit status of a command whose sandbox could not be made: the
	// command did not run.
	static constexpr int k_not_made = 97;

	// `trees`: absolute folders, each covered by an empty folder of the
	// sandbox's own. `disks`: absolute folders inside the trees, each made
	// and given a file system of its own once the trees are seeded; seed
	// them as the trees after them in the list (seed(trees.size() + i, ...)).
	explicit SystemSandbox(std::vector<std::string> trees, const std::vector<std::string>& disks = {})
	    : trees_(std::move(trees))
	{
		std::string script = "#!/bin/sh\n"
				     "# In a private mount namespace: cover the trees, mount the disks,\n"
				     "# run the command, note what the trees hold.\n";
		const std::string fail = " || exit " + std::to_string(k_not_made) + "\n";
		const auto cover = [&](const std::string& folder, size_t i) {
			const std::string seed = dir_ / ("seed/" + std::to_string(i));
			run_command("mkdir -p " + shell_quote(seed));
			script += "mount -t tmpfs -o mode=0755 aviorel-test-sandbox " + shell_quote(folder) + fail +
				  "cp -a " + shell_quote(seed + "/.") + " " + shell_quote(folder) + fail;
		};
		for (size_t i = 0; i < trees_.size(); ++i)
			cover(trees_[i], i);
		// A disk's mount point is made in its tree, never on the machine.
		for (size_t i = 0; i < disks.size(); ++i) {
			script += "mkdir -p " + shell_quote(disks[i]) + fail;
			cover(disks[i], trees_.size() + i);
		}
		script += "echo $$ > " + shell_quote(dir_ / "pid") + "\n\"$@\"\nstatus=$?\n";
		for (const std::string& tree : trees_)
			script += "find " + shell_quote(tree) + " -printf '%p %y %s\\n' | LC_ALL=C sort >> " +
				  shell_quote(dir_ / "after.txt") + "\n";
		script += "exit $status\n";
		write_file(dir_ / "sandbox.sh", script);
	}

	// Whether this machine can make a sandbox over `trees` (all of which
	// must exist).
	static bool available(const std::vector<std::string>& trees)
	{
		if (geteuid() != 0 || run_command("unshare -m --propagation private true 2>&1").status != 0)
			return false;
		struct stat st;
		for (const std::string& tree : trees)
			if (stat(tree.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
				return false;
		return true;
	}

	// A file put into tree number `tree` before the command runs.
	void seed(size_t tree, const std::string& rel, const std::string& content) const
	{
		const std::string path = dir_ / ("seed/" + std::to_string(tree) + "/" + rel);
		run_command("mkdir -p " + shell_quote(path.substr(0, path.rfind('/'))));
		write_file(path, content);
	}

	// The folder whose items are put into tree (or disk) number `tree`
	// before the command runs, to fill as a test likes.
	std::string seed_folder(size_t tree) const { return dir_ / ("seed/" + std::to_string(tree) + "/"); }

	// A link put into tree number `tree` before the command runs.
	void seed_link(size_t tree, const std::string& rel, const std::string& target) const
	{
		const std::string path = dir_ / ("seed/" + std::to_string(tree) + "/" + rel);
		run_command("mkdir -p " + shell_quote(path.substr(0, path.rfind('/'))) + " && ln -s " +
			    shell_quote(target) + " " + shell_quote(path));
	}

	// What a command's arguments follow to run in the sandbox ("<runner>
	// prog args").
	std::string runner() const { return "unshare -m --propagation private sh " + shell_quote(dir_ / "sandbox.sh"); }
	// A shell command line run in the sandbox.
	std::string wrap(const std::string& command) const { return runner() + " sh -c " + shell_quote(command); }

	// What the trees held when the command ended, item by item ("<path>
	// <type> <size>"), or empty when it never ran.
	std::string after() const { return read_file(dir_ / "after.txt"); }

	// A process of the namespace while the command runs (0 before): a
	// command run as "nsenter -t <pid> -m ..." sees the sandbox's mounts.
	pid_t pid() const { return pid_t(std::atol(read_file(dir_ / "pid").c_str())); }

private:
	std::vector<std::string> trees_;
	TempDir dir_;
};

} // namespace test_support

#endif
