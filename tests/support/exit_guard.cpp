// A test program that ends in the middle of its tests fails, whatever the
// status it ends with. A fatal alert ends the process (a mode-2 alert with
// status 0), and so does code that calls exit() or _exit(); CTest would count
// a status-0 end as a pass although the test never finished. Linked into
// every test program (tests/CMakeLists.txt): a listener marks the span from
// the first test's start to the last one's end, and an end inside it prints
// which test was running and makes the status 1.
//
// The ends are caught where the process ends: exit() and _exit() called from
// the program's own code are wrapped by the linker (--wrap), and an atexit
// handler catches exit() called from a shared library. A test that expects
// the process to end says so with a death test (EXPECT_EXIT, EXPECT_DEATH):
// the death test's child is another process, or is marked as one, and ends
// as it likes; so does any child a test forks.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" {
[[noreturn]] void __real_exit(int status);
[[noreturn]] void __real__exit(int status);
[[noreturn]] void __wrap_exit(int status);
[[noreturn]] void __wrap__exit(int status);
}

namespace {

// The test program's own process while its tests run, 0 otherwise.
std::atomic<pid_t> g_guarded_pid{0};
// The running test's name ("Suite.Name"), empty between tests. Written on
// the main thread; an end on another thread reads what is there.
char g_running[512];

bool guarded()
{
	return g_guarded_pid.load() == getpid() && !testing::internal::InDeathTestChild();
}

// Says which test the process ended in (async-signal-safe: the end may come
// from anywhere).
void report(const char* how, int status)
{
	char line[1024];
	const char* where = g_running[0] ? g_running : "(outside any test: a suite's set-up or tear-down)";
	const int n =
		snprintf(line, sizeof line,
			 "\n[  FAILED  ] %s: the process ended in the middle of the tests through %s (status %d), "
			 "a fatal alert or an exit the test did not expect; a test that expects the process to "
			 "end says so with EXPECT_EXIT or EXPECT_DEATH\n",
			 where, how, status);
	if (n > 0)
		(void)!write(2, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

int failing(int status)
{
	return status == 0 ? 1 : status;
}

// exit() from a shared library: the status is not known here.
void at_exit()
{
	if (!guarded())
		return;
	g_guarded_pid = 0;
	report("exit() in a library", -1);
	__real__exit(1);
}

class ExitGuard : public testing::EmptyTestEventListener {
	void OnTestProgramStart(const testing::UnitTest&) override { g_guarded_pid = getpid(); }
	void OnTestStart(const testing::TestInfo& test) override
	{
		snprintf(g_running, sizeof g_running, "%s.%s", test.test_suite_name(), test.name());
	}
	void OnTestEnd(const testing::TestInfo&) override { g_running[0] = '\0'; }
	void OnTestProgramEnd(const testing::UnitTest&) override { g_guarded_pid = 0; }
};

[[maybe_unused]] const bool g_installed = [] {
	testing::UnitTest::GetInstance()->listeners().Append(new ExitGuard);
	atexit(at_exit);
	return true;
}();

} // namespace

extern "C" void __wrap_exit(int status)
{
	if (guarded()) {
		g_guarded_pid = 0;
		report("exit()", status);
		__real_exit(failing(status));
	}
	__real_exit(status);
}

extern "C" void __wrap__exit(int status)
{
	if (guarded()) {
		g_guarded_pid = 0;
		report("_exit()", status);
		__real__exit(failing(status));
	}
	__real__exit(status);
}
