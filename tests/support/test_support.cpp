/*
 * Gives the tests real temporary folders, file reading and writing, shell commands, forked
 * children and bounded waits. TempDir and Deadline tie work to an object's life. A TempDir's
 * folder is removed when the object dies in the process that made it. A Deadline's watch thread
 * ends the process unless the object dies first. The path helpers return values the build bakes in
 * as macros.
 */
#include "support/test_support.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir()
{
	const char* base = getenv("AVIOREL_TEST_TMP");
	std::string root = base && *base ? base : fs::temp_directory_path().string();
	fs::create_directories(root);
	std::string templ = root + "/aviorel-test-XXXXXX";
	// mkdtemp replaces the trailing XXXXXX in the buffer itself, so templ holds the made folder's
	// name afterwards.
	if (!mkdtemp(templ.data()))
		throw std::runtime_error("mkdtemp failed");
	path_ = templ + "/";
	owner_pid_ = int(getpid());
}

TempDir::~TempDir()
{
	// A forked child holds a copy of the object, so only the creating process removes the folder
	// and a child's exit leaves it for the parent.
	if (int(getpid()) != owner_pid_)
		return;
	std::error_code ec;
	// Folders a test made unreadable must not stop the clean-up.
	for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
	     !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
		// Owner rights are added back to each real folder so remove_all can list and empty it.
		// Symlinked folders are skipped so nothing outside the tree is changed.
		if (it->is_directory(ec) && !it->is_symlink(ec))
			fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
	}
	fs::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& content)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f << content;
	// A failed open leaves the stream failed as well, so this one check covers both opening and
	// writing.
	if (!f)
		throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	// A file that cannot be opened inserts nothing, giving an empty text.
	s << f.rdbuf();
	return s.str();
}

std::vector<char> random_bytes(size_t n, unsigned seed)
{
	std::mt19937 gen(seed);
	std::vector<char> out(n);
	for (char& c : out)
		c = char(gen() & 0xFF);
	return out;
}

std::vector<std::string> open_descriptors_below(const std::string& folder)
{
	std::vector<std::string> out;
	std::error_code ec;
	for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
		const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
		// Adding '/' lets the folder itself match as well as what lies below it. With folder
		// "/t/a/", target "/t/a" matches but "/t/ab" does not.
		if (!ec && (target + "/").rfind(folder, 0) == 0)
			out.push_back(fd.path().filename().string() + " -> " + target);
	}
	return out;
}

std::string shell_quote(const std::string& s)
{
	std::string out = "'";
	for (char c : s) {
		// Each quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
		// 'it'\''s'.
		if (c == '\'')
			out += "'\\''";
		else
			out += c;
	}
	return out + "'";
}

bool wait_until(const std::function<bool()>& done, double seconds, const std::function<void()>& between)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
	while (!done()) {
		if (std::chrono::steady_clock::now() >= end)
			return false;
		if (between)
			between();
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

struct Deadline::State {
	std::mutex m;
	std::condition_variable cv;
	bool done = false;
	std::thread watch;
};

Deadline::Deadline(double seconds, std::string what) : state_(std::make_unique<State>())
{
	State* s = state_.get();
	// The thread keeps a pointer to the heap state. That pointer stays valid because a Deadline
	// cannot be copied or moved, and the state is freed only after the destructor's join.
	s->watch = std::thread([s, seconds, what = std::move(what)] {
		std::unique_lock<std::mutex> l(s->m);
		// The predicate covers a done set before the wait begins and spurious wakes. A true result
		// means the Deadline died in time.
		if (s->cv.wait_for(l, std::chrono::duration<double>(seconds), [s] { return s->done; }))
			return;
		fprintf(stderr, "Deadline of %g s passed: %s\n", seconds, what.c_str());
		fflush(stderr);
		// _exit ends the process at once, running no destructors or atexit handlers.
		_exit(1);
	});
}

Deadline::~Deadline()
{
	{
		// done is set under the mutex so the watch thread cannot test it and then begin waiting
		// after the notify.
		std::lock_guard<std::mutex> l(state_->m);
		state_->done = true;
	}
	state_->cv.notify_all();
	state_->watch.join();
}

CommandResult run_command(const std::string& command, bool merge_stderr)
{
	// The parentheses make 2>&1 cover the whole command line, pipes and ';' included.
	const std::string full = merge_stderr ? "(" + command + ") 2>&1" : command;
	FILE* p = popen(full.c_str(), "r");
	if (!p)
		return {-1, ""};
	std::string out;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	const int st = pclose(p);
	// Exit status as is, 128 plus the signal number when killed (signal 9 gives 137), -1
	// otherwise.
	const int status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
	return {status, out};
}

int run_in_child(const std::function<void()>& fn)
{
	// Flushing before the fork keeps buffered output from being written by both processes.
	fflush(stdout);
	fflush(stderr);
	const pid_t pid = fork();
	if (pid == 0) {
		fn();
		fflush(stdout);
		// _exit keeps the child from running the parent's atexit handlers and static destructors.
		_exit(0);
	}
	int st = 0;
	waitpid(pid, &st, 0);
	return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}

std::string program_path()
{
	return std::string(AVIOREL_BINARY_DIR_STR) + "/aviorel_installer";
}

std::string python_path()
{
	return AVIOREL_PYTHON_STR;
}

std::string source_dir()
{
	return AVIOREL_SOURCE_DIR_STR;
}

std::string binary_dir()
{
	return AVIOREL_BINARY_DIR_STR;
}

std::string resource_folder()
{
	return binary_dir() + "/Resources/";
}

std::string param_name(const std::string& text, size_t index)
{
	// A run of other characters only sets gap, so one '_' goes in before the next kept character
	// and a trailing run adds nothing. Index 3 with "FILE 1,2" gives "3_FILE_1_2". Taking stops
	// once the name has reached 48 characters.
	std::string name = std::to_string(index);
	bool gap = true;
	for (const char c : text) {
		if (name.size() >= 48)
			break;
		const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
		if (keep) {
			if (gap)
				name += '_';
			name += c;
		}
		gap = !keep;
	}
	return name;
}

} // namespace test_support
