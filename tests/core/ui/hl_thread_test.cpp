// The shell's thread bootstrap: starting threads, the worker pool, and alerts
// raised on worker threads, which reach the main thread. The fatal paths end
// the process, so they run as death tests; cases that leave process-wide state
// behind run in a forked child and report through a real log file.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sched.h>

#include "core/OGL/OGL_extensions.h"
#include "core/thread/UTL_message_queue.h"
#include "core/thread/UTL_thread.h"
#include "core/thread/UTL_threadpool.h"
#include "core/ui/hl_alert.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_exce.h"
#include "core/utils/UTL_log.h"
#include "platform/window/WIN_dialogs.h"
#include "support/headless_backend.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Every test here runs with the shell's handlers in place, as the program
// does from its first step.
[[maybe_unused]] const bool k_shell_handlers = (MACIBM_install_handlers(), true);

typedef UTL_message_queue<void*> result_queue;

int g_reached = 0; // the worker's result item

// ---------------------------------------------------------------------------
// Worker functions; each gets a result queue and posts to it only if it goes
// on past its alert.

void* alerts_fatal_2(void* q)
{
	MACIBM_alert("Mirror is gone", "The download cannot go on.", "", "", 2);
	UTL_message_queue_write(static_cast<result_queue*>(q), static_cast<void*>(&g_reached));
	return nullptr;
}

void* alerts_fatal_3(void* q)
{
	MACIBM_alert("Disk went away", "while writing", "", "", 3);
	UTL_message_queue_write(static_cast<result_queue*>(q), static_cast<void*>(&g_reached));
	return nullptr;
}

void* throws_payload(void*)
{
	throw exce_class("Payload thrown", "by a worker", "", "", __FILE__, __LINE__, 1);
}

void* throws_standard(void*)
{
	throw std::runtime_error("boom in worker");
}

void* throws_int(void*)
{
	throw 42;
}

void* throws_bad_alloc(void*)
{
	throw std::bad_alloc();
}

// A fatal path inside a catch-all that does its duty: the thread still ends.
void* alerts_inside_catch_all(void* q)
{
	try {
		MACIBM_alert("Caught but fatal", "", "", "", 3);
	} catch (...) {
		UTL_thread_rethrow_exit();
	}
	UTL_message_queue_write(static_cast<result_queue*>(q), static_cast<void*>(&g_reached));
	return nullptr;
}

// Starts `fn` on a worker and waits for its result as main-thread code must:
// in slices, checking for deferred alerts in between (once the worker is gone
// and joined, so no finished thread is left behind at exit). A worker that
// ended on a fatal alert never posts, so the check ends the process; a result
// is status 20, and nothing for a minute (only a fault takes that long) is
// status 21.
void run_worker_and_wait(void* (*fn)(void*), bool guarded)
{
	THREAD_init();
	result_queue* q = UTL_message_queue_create<void*>();
	pthread_t t, t2, t3;
	if (guarded)
		THREAD_create(fn, q, &t, &t2, &t3, 0);
	else
		UTL_thread_create(fn, q, &t, &t2, &t3);
	bool joined = false;
	wait_until(
		[&] {
			if (UTL_message_queue_read(q, 100))
				exit(20);
			joined = joined || pthread_tryjoin_np(t, nullptr) == 0;
			if (joined)
				THREAD_check_deferred_alerts();
			return false;
		},
		60, [] {});
	exit(21);
}

class ThreadDeathTest : public testing::Test {
protected:
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

struct fatal_case {
	const char* name;
	void* (*fn)(void*);
	bool guarded; // started with THREAD_create, else as a plain thread
	int status;
	const char* shown;
};

TEST_F(ThreadDeathTest, WorkerFatalAlertEndsTheWorkerAndIsShownOnTheMainThread)
{
	const fatal_case cases[] = {
		{"alert mode 2", alerts_fatal_2, false, 0, "Mirror is gone\nThe download cannot go on.\n"},
		{"alert mode 3", alerts_fatal_3, false, 1, "Disk went away\nwhile writing\n"},
		{"alert in a catch-all", alerts_inside_catch_all, true, 1, "Caught but fatal\n"},
		{"thrown payload made fatal", throws_payload, true, 1, "Payload thrown\nby a worker\n"},
		{"standard exception", throws_standard, true, 1,
		 "Caught an unhandled C\\+\\+ exception\nboom in worker\n"},
		{"unknown exception", throws_int, true, 1, "Caught an unhandled unknown exception\n"},
		{"allocation failure", throws_bad_alloc, true, 0, "Aviorel is totally out of memory.\n"},
	};
	for (const fatal_case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EXIT(run_worker_and_wait(c.fn, c.guarded), testing::ExitedWithCode(c.status), c.shown);
	}
}

TEST_F(ThreadDeathTest, FatalAlertStillQueuedAtShutdownIsRaised)
{
	EXPECT_EXIT(
		{
			THREAD_init();
			// Sent on the main thread it only queues and returns.
			THREAD_send_exception(exce_class("Raised late", "", "", "", __FILE__, __LINE__, 3));
			fprintf(stderr, "returned\n");
			THREAD_shutdown();
			exit(20);
		},
		testing::ExitedWithCode(1), "returned\n(.|\n)*Raised late\n");
}

// ---------------------------------------------------------------------------
// Cases in a forked child, checked through the log file

int in_child(const std::string& log, const std::function<int()>& body)
{
	return run_in_child([&] {
		aviorel_log_start();
		xer.open(log, std::ios::out | std::ios::trunc);
		const int status = body();
		aviorel_dump_log_to_disk();
		xer.close();
		_exit(status);
	});
}

std::atomic<int> g_shown{0};
std::atomic<int> g_worker_check{-1};

void count_shown(const std::string&)
{
	g_shown.fetch_add(1);
}
const WIN_backend g_counting_box = test_support::headless_backend({.message_box = count_shown});

void* warns_and_goes_on(void* q)
{
	MACIBM_alert("Slow mirror", "switching", "", "", 1);
	g_worker_check = THREAD_check_deferred_alerts(); // not the main thread: nothing
	UTL_message_queue_write(static_cast<result_queue*>(q), static_cast<void*>(&g_reached));
	return nullptr;
}

TEST(ThreadBootstrap, WorkerWarningIsLoggedNotShownAndTheWorkerGoesOn)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	const int status = in_child(log, [] {
		WIN_use_backend(&g_counting_box);
		THREAD_init();
		result_queue* q = UTL_message_queue_create<void*>();
		pthread_t t, t2, t3;
		UTL_thread_create(warns_and_goes_on, q, &t, &t2, &t3);
		if (UTL_message_queue_read(q, -1) != &g_reached)
			return 10;
		UTL_thread_join(&t, &t2);
		if (g_worker_check != 0 || g_shown != 0)
			return 11;
		if (THREAD_check_deferred_alerts() != 1 || THREAD_check_deferred_alerts() != 0)
			return 12;
		UTL_message_queue_destroy(q);
		THREAD_shutdown();
		return g_shown.load() == 0 ? 0 : 13;
	});
	ASSERT_EQ(status, 0);
	const std::string text = read_file(log);
	const std::string rule = "E/SYS: +" + std::string(79, '-') + "\n";
	const size_t box = text.find(rule);
	ASSERT_NE(box, std::string::npos) << text;
	EXPECT_NE(text.find("E/SYS: | Slow mirror\n", box), std::string::npos);
	EXPECT_NE(text.find("E/SYS: | switching\n", box), std::string::npos);
	EXPECT_NE(text.find("E/SYS: | (hl_thread_test.cpp:", box), std::string::npos);
	EXPECT_NE(text.find(rule, box + rule.size()), std::string::npos);
}

// The start-up guard's alerts for what escapes a worker name the guard
// itself: this source file and the line of the catch that raised them.
TEST(ThreadBootstrap, UnhandledExceptionAlertNamesTheGuardsFileAndLine)
{
	struct guard_case {
		void* (*fn)(void*);
		const char* text;
	};
	const guard_case cases[] = {
		{throws_standard, "Caught an unhandled C++ exception"},
		{throws_int, "Caught an unhandled unknown exception"},
	};
	std::vector<std::string> source;
	{
		std::istringstream lines(read_file(source_dir() + "/source_code/core/ui/hl_thread.cpp"));
		for (std::string line; std::getline(lines, line);)
			source.push_back(line);
	}
	ASSERT_FALSE(source.empty());
	for (const guard_case& c : cases) {
		SCOPED_TRACE(c.text);
		TempDir dir;
		const std::string log = dir / "log.txt";
		const int status = in_child(log, [&c] {
			WIN_use_backend(&g_counting_box);
			THREAD_init();
			pthread_t t, t2, t3;
			THREAD_create(c.fn, nullptr, &t, &t2, &t3, 0);
			UTL_thread_join(&t, &t2);
			THREAD_check_deferred_alerts(); // a fatal alert: does not return
			return 10;
		});
		EXPECT_EQ(status, 1);
		const std::string text = read_file(log);
		const std::string prefix = "E/SYS: | (hl_thread.cpp:";
		const size_t at = text.find(prefix);
		ASSERT_NE(at, std::string::npos) << text;
		const size_t line = std::strtoul(text.c_str() + at + prefix.size(), nullptr, 10);
		ASSERT_TRUE(line >= 1 && line <= source.size()) << text;
		EXPECT_NE(source[line - 1].find(std::string("\"") + c.text + "\""), std::string::npos)
			<< "line " << line << ": " << source[line - 1];
	}
}

// The pool has workers only where worker threads may load GL (the capability
// flag): the processor count less one, 1 to 32. "--num_workers=K" counts as
// K + 1 processors; the log shows the real count. Without a window the
// workers' loader contexts cannot be made: one warning, and they run without
// GL. (The orderly start-up and shut-down, which need a display, are tested
// with the GL windows.)
struct pool_case {
	const char* name;
	int threaded;	     // the capability flag
	bool one_cpu;	     // run on one processor
	const char* workers; // "--num_workers=" value, or null
	size_t size;
};

TEST(ThreadBootstrap, PoolSizeFollowsTheThreadedGLFlagAndTheProcessorCount)
{
	const pool_case cases[] = {
		{"no threaded GL", 0, false, "63", 0}, {"one processor", 1, true, nullptr, 1},
		{"8 processors", 1, false, "7", 7},    {"64 processors", 1, false, "63", 32},
		{"--num_workers=3", 1, false, "3", 3},
	};
	const std::string cpus = run_command("nproc").out;
	for (const pool_case& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		const std::string log = dir / "log.txt";
		const int status = in_child(log, [&c] {
			if (c.one_cpu) {
				cpu_set_t one;
				CPU_ZERO(&one);
				CPU_SET(sched_getcpu(), &one);
				if (sched_setaffinity(0, sizeof one, &one) != 0)
					return 9;
			}
			const std::string option = std::string("--num_workers=") + (c.workers ? c.workers : "");
			const char* argv[] = {"aviorel", option.c_str()};
			cmdline.parse(c.workers ? 2 : 1, argv);
			WIN_use_backend(&g_counting_box);
			glExt.threaded_avail = c.threaded;
			THREAD_init();
			THREAD_make_workers();
			if (!g_threadpool)
				return 10;
			const size_t size = g_threadpool->m_threads.size();
			const int shown = g_shown.load();
			THREAD_shutdown();
			if (g_threadpool || THREAD_is_inited())
				return 11;
			if (shown != (c.threaded ? 1 : 0) || glExt.threaded_avail != 0)
				return 12;
			return size == c.size ? 0 : 13;
		});
		EXPECT_EQ(status, 0);
		const std::string text = read_file(log);
		EXPECT_EQ(text.rfind("CPU count        : " + (c.one_cpu ? std::string("1\n") : cpus), 0), 0u) << text;
		EXPECT_EQ(text.find("| There was a problem setting up OpenGL.") != std::string::npos, c.threaded != 0)
			<< text;
		EXPECT_NE(text.find("Clean exit from threads.\n"), std::string::npos);
	}
}

// ---------------------------------------------------------------------------
// Starting threads, in this process

std::atomic<int> g_main_inside{-1};

void* reports_and_doubles(void* arg)
{
	g_main_inside = THREAD_is_main_thread();
	return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(arg) * 2);
}

TEST(ThreadBootstrap, CreateStartsTheFunctionOnAWorker)
{
	glExt.threaded_avail = 0; // as capability detection leaves it
	THREAD_init();
	EXPECT_EQ(THREAD_is_main_thread(), 1);
	pthread_t a, b, c;
	THREAD_create(reports_and_doubles, reinterpret_cast<void*>(intptr_t(21)), &a, &b, &c, 1);
	EXPECT_TRUE(pthread_equal(a, b));
	EXPECT_TRUE(pthread_equal(a, c));
	EXPECT_EQ(reinterpret_cast<intptr_t>(UTL_thread_join(&a, &b)), 42);
	EXPECT_EQ(g_main_inside.load(), 0);
	THREAD_shutdown();
	EXPECT_EQ(THREAD_is_inited(), 0);
}

} // namespace
