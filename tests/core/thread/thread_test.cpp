// Spin locks, semaphores and thread wrappers, run with real threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/thread/UTL_thread.h"
#include "core/thread/UTL_time.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0)
{
	return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

long long ns_of(clock_type::time_point t)
{
	return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The scheduler state letter of one of our threads ('S': asleep).
char thread_state(pid_t tid)
{
	std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
	std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	const size_t paren = stat.rfind(')');
	return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

// Waits (polling) until `done` holds; only a fault takes a minute.
template <typename Pred>
bool eventually(Pred done)
{
	return wait_until(done, 60, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

// The cases below wait on other threads (joins, waits without limit): a lost
// wake-up would hang one, so each has a bound of its own, far beyond what a
// case takes on any loaded machine.
constexpr double k_case_seconds = 120;

class CriticalSection : public testing::Test {
	Deadline deadline_{k_case_seconds, "a CriticalSection case hangs: a holder never got the lock back"};
};

class Semaphore : public testing::Test {
	Deadline deadline_{k_case_seconds, "a Semaphore case hangs: a waiter was never woken"};
};

struct semaphore_holder {
	UTL_semaphore* s = nullptr;
	explicit semaphore_holder(int initial) { UTL_semaphore_create(&s, initial); }
	~semaphore_holder() { UTL_semaphore_destroy(s); }
};

// ---------------------------------------------------------------------------
// Critical sections

TEST_F(CriticalSection, SerialisesMoreThreadsThanCores)
{
	// Four times as many threads as processors: a holder that loses its
	// processor must get it back from spinners that yield.
	const int threads = 4 * std::max(2u, std::thread::hardware_concurrency());
	const int rounds = 100000 / threads;
	int lock;
	UTL_critical_section_create(&lock);
	long counter = 0; // plain: only the lock protects it
	std::vector<std::thread> pool;
	for (int t = 0; t < threads; ++t)
		pool.emplace_back([&] {
			for (int i = 0; i < rounds; ++i) {
				UTL_critical_section_guard guard(&lock);
				counter = counter + 1;
			}
		});
	for (auto& t : pool)
		t.join();
	UTL_critical_section_destroy(&lock);
	EXPECT_EQ(counter, long(threads) * rounds);
	EXPECT_EQ(lock, 0);
}

// ---------------------------------------------------------------------------
// Semaphores

TEST_F(Semaphore, PollNeverWaits)
{
	struct Case {
		int initial;
		bool taken;
		int after;
	};
	for (const Case& c : {Case{0, false, 0}, Case{3, true, 2}, Case{1, true, 0}}) {
		semaphore_holder h(c.initial);
		EXPECT_EQ(UTL_semaphore_dec(h.s, 0), c.taken) << c.initial;
		EXPECT_EQ(UTL_semaphore_count(h.s), c.after) << c.initial;
	}
}

TEST_F(Semaphore, ExpiredWaitLeavesCountAsItWas)
{
	semaphore_holder h(0);
	const auto t0 = clock_type::now();
	EXPECT_FALSE(UTL_semaphore_dec(h.s, 60));
	EXPECT_GE(ms_since(t0), 60.0);
	EXPECT_EQ(UTL_semaphore_count(h.s), 0);
	// The unit given back is really back: one increment is one unit.
	UTL_semaphore_inc(h.s);
	EXPECT_TRUE(UTL_semaphore_dec(h.s, 0));
	EXPECT_FALSE(UTL_semaphore_dec(h.s, 0));
}

TEST_F(Semaphore, UnitsGivenAheadAreTakenWithoutWaiting)
{
	semaphore_holder h(0);
	for (int i = 0; i < 3; ++i)
		UTL_semaphore_inc(h.s);
	EXPECT_EQ(UTL_semaphore_count(h.s), 3);
	for (int timeout : {-1, 50, 0})
		EXPECT_TRUE(UTL_semaphore_dec(h.s, timeout)) << timeout;
	EXPECT_EQ(UTL_semaphore_count(h.s), 0);
}

TEST_F(Semaphore, ForeverWaitReturnsWhenAUnitComes)
{
	semaphore_holder h(0);
	std::atomic<bool> returned{false};
	std::thread waiter([&] {
		EXPECT_TRUE(UTL_semaphore_dec(h.s, -1));
		returned = true;
	});
	ASSERT_TRUE(eventually([&] { return UTL_semaphore_count(h.s) == -1; }));
	EXPECT_FALSE(returned); // a unit is owed to it: it waits
	UTL_semaphore_inc(h.s);
	waiter.join();
	EXPECT_TRUE(returned);
	EXPECT_EQ(UTL_semaphore_count(h.s), 0);
}

TEST_F(Semaphore, SleepersWakeFirstInFirstOut)
{
	semaphore_holder h(0);
	constexpr int n = 3;
	std::mutex m;
	std::vector<int> woken;
	std::vector<std::thread> waiters;
	for (int i = 0; i < n; ++i) {
		std::atomic<pid_t> tid{0};
		waiters.emplace_back([&, i] {
			tid = pid_t(syscall(SYS_gettid));
			UTL_semaphore_dec(h.s, -1);
			std::lock_guard<std::mutex> g(m);
			woken.push_back(i);
		});
		// Each waiter is asleep in the kernel before the next one comes.
		ASSERT_TRUE(eventually([&] { return tid != 0 && UTL_semaphore_count(h.s) == -(i + 1); }));
		ASSERT_TRUE(eventually([&] { return thread_state(tid) == 'S'; }));
	}
	for (int i = 0; i < n; ++i) {
		UTL_semaphore_inc(h.s);
		ASSERT_TRUE(eventually([&] {
			std::lock_guard<std::mutex> g(m);
			return int(woken.size()) == i + 1;
		}));
	}
	for (auto& t : waiters)
		t.join();
	EXPECT_EQ(woken, (std::vector<int>{0, 1, 2}));
}

// An increment landing around a waiter's time-out, round after round: each
// round the unit is either taken by the waiter or still counted, never both
// and never neither. The rounds go on until both outcomes have occurred (on
// a loaded machine the increments may land late for a while), bounded by
// time against a fault.
TEST_F(Semaphore, IncrementRacingATimeOutCountsOnce)
{
	semaphore_holder h(0);
	constexpr int min_rounds = 1500;
	const auto give_up = clock_type::now() + std::chrono::seconds(120);
	std::atomic<int> round{-1};
	std::atomic<bool> over{false};
	std::atomic<long long> deadline_ns{0};
	std::atomic<int> incremented{-1};
	int rounds = 0, taken = 0, miscounted = 0;
	std::thread incrementer([&] {
		for (int r = 0;; ++r) {
			while (round.load() < r && !over.load())
				sched_yield();
			if (round.load() < r)
				return;
			// Aim at the waiter's deadline, from 150 us early to 150 us late.
			const long long target = deadline_ns.load() + (r % 31 - 15) * 10000LL;
			while (ns_of(clock_type::now()) < target) {
			}
			UTL_semaphore_inc(h.s);
			incremented = r;
		}
	});
	for (; rounds < min_rounds || ((taken == 0 || taken == rounds) && clock_type::now() < give_up); ++rounds) {
		const int r = rounds;
		const auto start = clock_type::now();
		deadline_ns = ns_of(start + std::chrono::milliseconds(1));
		round = r;
		const bool got = UTL_semaphore_dec(h.s, 1);
		while (incremented.load() < r)
			sched_yield();
		miscounted += UTL_semaphore_count(h.s) != (got ? 0 : 1);
		if (!got && !UTL_semaphore_dec(h.s, 0))
			++miscounted;
		taken += got;
	}
	over = true;
	incrementer.join();
	EXPECT_EQ(miscounted, 0);
	// Both outcomes occur, or the rounds did not straddle the time-out.
	EXPECT_GT(taken, 0) << rounds << " rounds";
	EXPECT_LT(taken, rounds);
}

// Pollers, timed waiters and waiters without limit all at once: every unit
// given is taken exactly once, and every waiter comes back.
TEST_F(Semaphore, MixedWaitersNeverLoseOrDoubleAUnit)
{
	semaphore_holder h(0);
	constexpr int per_taker = 3000;
	const int timeouts[] = {0, 1, 2, -1, 1, -1};
	std::atomic<long> taken{0};
	std::atomic<int> finished{0};
	std::vector<std::thread> takers;
	for (int timeout : timeouts)
		takers.emplace_back([&, timeout] {
			for (int i = 0; i < per_taker; ++i) {
				if (UTL_semaphore_dec(h.s, timeout))
					taken.fetch_add(1);
				else if (timeout == 0)
					sched_yield();
			}
			finished.fetch_add(1);
		});
	long given = 0;
	const int n_takers = int(std::size(timeouts));
	while (finished.load() < n_takers) {
		// Keep about as many units coming as are asked for; more at the end
		// so the waiters without limit can finish.
		for (int i = 0; i < 4; ++i, ++given)
			UTL_semaphore_inc(h.s);
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	for (auto& t : takers)
		t.join();
	EXPECT_EQ(UTL_semaphore_count(h.s), given - taken.load());
	EXPECT_GE(UTL_semaphore_count(h.s), 0);
}

// ---------------------------------------------------------------------------
// Threads and time

struct exit_probe {
	std::atomic<bool>* unwound;
	~exit_probe() { *unwound = true; }
};

std::atomic<bool> g_unwound{false};

void* exits_midway(void* arg)
{
	exit_probe probe{&g_unwound};
	UTL_thread_exit(arg);
}

void* doubles(void* arg)
{
	return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(arg) * 2);
}

TEST(Thread, CreateFillsAllHandlesAndJoinReturnsTheResult)
{
	pthread_t a, b, c;
	UTL_thread_create(doubles, reinterpret_cast<void*>(intptr_t(21)), &a, &b, &c);
	EXPECT_TRUE(pthread_equal(a, b));
	EXPECT_TRUE(pthread_equal(a, c));
	EXPECT_EQ(reinterpret_cast<intptr_t>(UTL_thread_join(&a, &b)), 42);
}

TEST(Thread, ExitUnwindsTheThreadAndHandsBackItsResult)
{
	int token = 0;
	pthread_t t, t2, t3;
	UTL_thread_create(exits_midway, &token, &t, &t2, &t3);
	EXPECT_EQ(UTL_thread_join(&t, nullptr), &token);
	EXPECT_TRUE(g_unwound);
}

TEST(Thread, FailedJoinIsWrittenToTheLogFile)
{
	TempDir dir;
	xer.open(dir / "log.txt");
	pthread_t self = UTL_get_current_thread();
	EXPECT_EQ(UTL_thread_join(&self, nullptr), nullptr); // joining oneself fails
	xer.close();
	EXPECT_EQ(read_file(dir / "log.txt"),
		  "Warning: wait on thread cleanup failed with error " + std::to_string(EDEADLK) + "\n");
}

TEST(Thread, SleepWaitsOnlyForPositiveTimes)
{
	{
		// A time below zero taken as unsigned would be a wait of more than
		// an hour: the bound is far below that and far above a loaded
		// machine's pauses.
		Deadline returns(60, "UTL_sleep waited for a time of 0 or below");
		UTL_sleep(0);
		UTL_sleep(-5);
	}
	const auto t0 = clock_type::now();
	UTL_sleep(30);
	EXPECT_GE(ms_since(t0), 30.0);
}

TEST(Thread, ProcessorCountFollowsTheAffinityMask)
{
	EXPECT_EQ(std::to_string(UTL_count_processors()) + "\n", run_command("nproc").out);
	// Confined to one processor, a process counts one.
	const int status = run_in_child([] {
		cpu_set_t one;
		CPU_ZERO(&one);
		CPU_SET(sched_getcpu(), &one);
		sched_setaffinity(0, sizeof one, &one);
		_exit(UTL_count_processors());
	});
	EXPECT_EQ(status, 1);
}

// The install's workers turn archive dates into times and back while other
// threads read the clock. With TZ unset the C library reads the zone again on
// every mktime; under the thread checker, the conversions must still be
// ordered, and each must give the same answer as alone.
TEST(Calendar, ConversionsOnManyThreadsAgreeAndAreOrdered)
{
	const char* tz = getenv("TZ");
	const std::string saved = tz ? tz : "";
	unsetenv("TZ");

	const time_t start = 1700000000; // a year of hours on each side of a few zone changes
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int n = 0; n < 4; ++n)
		threads.emplace_back([&, n] {
			for (int i = 0; i < 300; ++i) {
				const time_t when = start + time_t(i * 4 + n) * 7919;
				const tm local = UTL_local_time(when);
				if (UTL_time_from_local(local) != when)
					++wrong;
				const tm utc = UTL_utc_time(when);
				if (utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec != int(when % 86400))
					++wrong;
			}
		});
	for (std::thread& t : threads)
		t.join();
	EXPECT_EQ(wrong.load(), 0);

	if (tz)
		setenv("TZ", saved.c_str(), 1);
}

// Local time is the zone's own: in zones east and west of Greenwich, and one
// with daylight saving in summer, the fields are the zone's, and they give
// the same time back.
TEST(Calendar, LocalTimeIsInTheZoneTZNames)
{
	const char* tz = getenv("TZ");
	const std::string saved = tz ? tz : "";
	const struct {
		const char* zone; // a POSIX zone: no zone files needed
		time_t when;
		long offset; // seconds east of Greenwich
		int dst;
	} rows[] = {
		{"AVE-05:30", 1700000000, 19800, 0},
		{"AVW+03", 1700000000, -10800, 0},
		{"AVS+05AVD,M3.2.0,M11.1.0", 1700000000, -18000, 0}, // 14 November 2023
		{"AVS+05AVD,M3.2.0,M11.1.0", 1690000000, -14400, 1}, // 22 July 2023
	};
	for (const auto& r : rows) {
		setenv("TZ", r.zone, 1);
		tzset();
		tm local = UTL_local_time(r.when);
		EXPECT_EQ(local.tm_gmtoff, r.offset) << r.zone;
		EXPECT_EQ(local.tm_isdst, r.dst) << r.zone;
		EXPECT_EQ(UTL_time_from_local(local), r.when) << r.zone;
		EXPECT_EQ(timegm(&local) - r.when, r.offset) << r.zone; // the fields themselves
	}
	if (tz)
		setenv("TZ", saved.c_str(), 1);
	else
		unsetenv("TZ");
	tzset();
}

} // namespace
