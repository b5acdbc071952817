#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

// Helpers shared by the tests: real temporary folders, files, and running
// commands and child processes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder, removed with everything in it when the object dies.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;
	// The folder's path, ending in '/'.
	const std::string& path() const { return path_; }
	std::string operator/(const std::string& name) const { return path_ + name; }

private:
	std::string path_;
	int owner_pid_; // a forked child that exits normally leaves the folder alone
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
std::vector<char> random_bytes(size_t n, unsigned seed);

struct CommandResult {
	int status; // exit status, or 128 + signal
	std::string out;
};
// Polls `done` until it holds or `seconds` pass, running `between` (a frame,
// an event-loop turn; by default a 5 ms nap) between polls; true when it held.
// What another process, a thread or the X server brings about takes its time
// on a loaded machine: wait on it this way, bounded only against a fault.
// `done` is asked at least once, so 0 seconds is a plain check.
bool wait_until(const std::function<bool()>& done, double seconds = 60, const std::function<void()>& between = {});

// A bound on a step that can only hang when the code is wrong (a thread
// that is never woken, a marker that is lost): when the object still lives
// `seconds` after it was made, `what` goes to standard error and the process
// ends with status 1, which the exit guard reports as a failure of the test
// that was running, at once rather than at CTest's timeout. Choose `seconds`
// far beyond what the step takes on any loaded machine.
class Deadline {
public:
	Deadline(double seconds, std::string what);
	~Deadline();
	Deadline(const Deadline&) = delete;
	Deadline& operator=(const Deadline&) = delete;

private:
	struct State;
	std::unique_ptr<State> state_;
};

// The descriptors this process holds open on `folder` (ending in '/') or
// below it, as "<number> -> <path>".
std::vector<std::string> open_descriptors_below(const std::string& folder);

// Runs a shell command line, capturing standard output (and standard error
// when `merge_stderr`).
CommandResult run_command(const std::string& command, bool merge_stderr = false);
// Quotes a text for the shell.
std::string shell_quote(const std::string& s);

// Runs `fn` in a forked child and returns its exit status (128 + signal when
// it was killed). The child ends with status 0 when `fn` returns.
int run_in_child(const std::function<void()>& fn);

// A parameterised case's name from its text: letters and digits kept, every
// other run of characters one '_', cut to 40 characters, after the case's
// index (which keeps names apart): "3_FILE_1_2".
std::string param_name(const std::string& text, size_t index);

// The built program and the source tree.
std::string program_path();
// The Python interpreter the build found (the servers, the release maker and
// the tests' scripts run on it), resolved to the interpreter itself.
std::string python_path();
std::string source_dir();
// The top of the build tree, and the bundle's Resources/ folder in it (ending
// in '/'): the program finds it beside itself, a test through this.
std::string binary_dir();
std::string resource_folder();

} // namespace test_support

#endif
