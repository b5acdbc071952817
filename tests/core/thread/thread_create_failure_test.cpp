// A thread that cannot be started ends the program through the fatal alert.
// The child's address space is capped so that the new thread's stack cannot be
// mapped, which needs a build without sanitizers.

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>

#include "core/thread/UTL_thread.h"

namespace {

void* nothing(void*)
{
	return nullptr;
}

// Leaves 1 MiB of address space: far less than a thread's stack.
void start_thread_without_room()
{
	size_t pages = 0;
	std::ifstream("/proc/self/statm") >> pages;
	rlimit lim;
	lim.rlim_cur = lim.rlim_max = pages * 4096 + (size_t(1) << 20);
	setrlimit(RLIMIT_AS, &lim);
	pthread_t t, t2, t3;
	UTL_thread_create(nothing, nullptr, &t, &t2, &t3);
	exit(10);
}

TEST(ThreadCreateFailureDeathTest, FailedStartIsAFatalAlertWithTheErrorNumber)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	GTEST_SKIP() << "a sanitizer's shadow memory defeats an address-space cap";
#endif
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(start_thread_without_room(), testing::ExitedWithCode(1),
		    "\"pthread_create\" OS error\nerr=11.000000\n");
}

} // namespace
