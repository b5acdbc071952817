// Thread primitives over POSIX threads and atomics.
//
// Sections:
//   Critical sections  bounded spin, then yield
//   Semaphores         user-space count, kernel semaphore only to sleep and wake
//   Threads and time   create, join, exit, sleep, processor count

#include "core/thread/UTL_thread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <semaphore.h>
#include <thread>

#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_string.h"

// ---------------------------------------------------------------------------
// Critical sections

namespace {

inline std::atomic_ref<int> word(int* cs)
{
	return std::atomic_ref<int>(*cs);
}

inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#endif
}

// A waiter backs off exponentially between looks at the word: under
// contention the holder then often takes the lock again while its cache line
// is still at hand, instead of every operation paying for a line transfer
// (this is what lets the message queue keep pace with a mutex and condition
// variable). After some 2000 pauses (30 to 150 us, by processor) the waiter
// gives its processor away between looks: the holder may have lost its own,
// and a machine with more runnable threads than cores must not burn slices.
constexpr int k_backoff_first_pauses = 64;
constexpr int k_backoff_max_pauses = 1024;
constexpr int k_spin_pauses_before_yield = 2048;

} // namespace

void UTL_critical_section_create(int* cs)
{
	word(cs).store(0, std::memory_order_release);
}

void UTL_critical_section_lock(int* cs)
{
	auto w = word(cs);
	if (w.exchange(1, std::memory_order_acquire) == 0)
		return;
	int spent = 0;
	int backoff = k_backoff_first_pauses;
	for (;;) {
		if (spent < k_spin_pauses_before_yield) {
			for (int i = 0; i < backoff; ++i)
				cpu_relax();
			spent += backoff;
			backoff = std::min(2 * backoff, k_backoff_max_pauses);
		} else {
			sched_yield();
		}
		if (w.load(std::memory_order_relaxed) == 0 && w.exchange(1, std::memory_order_acquire) == 0)
			return;
	}
}

void UTL_critical_section_unlock(int* cs)
{
	word(cs).store(0, std::memory_order_release);
}

void UTL_critical_section_destroy(int*) {}

// ---------------------------------------------------------------------------
// Semaphores
//
// `count` >= 0 is the number of free units; below 0 its magnitude is the number
// of threads that took a unit they did not get and sleep (or are about to) on
// the kernel semaphore, which is posted once per unit handed to a sleeper.
// Whenever `count` is 0 or more, every such sleeper has a post made or on its
// way; that is what makes the give-back after a timed-out wait safe.

struct UTL_semaphore {
	std::atomic<int> count;
	sem_t kernel;
};

namespace {

// A timed-out waiter that finds its post taken by a newcomer looks again at
// this interval (see UTL_semaphore_dec).
constexpr int k_give_back_retry_ms = 1;

timespec deadline_after(int timeout_ms)
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	t.tv_sec += timeout_ms / 1000;
	t.tv_nsec += long(timeout_ms % 1000) * 1000000L;
	if (t.tv_nsec >= 1000000000L) {
		t.tv_sec += 1;
		t.tv_nsec -= 1000000000L;
	}
	return t;
}

// Waits on the kernel semaphore; -1 waits for ever. True when a post came.
bool UTL_platform_semaphore_dec(UTL_semaphore* s, int timeout_ms)
{
	if (timeout_ms < 0) {
		while (sem_wait(&s->kernel) != 0) {
			if (errno != EINTR)
				printf("semaphore_wait: %d\n", errno);
		}
	} else {
		const timespec deadline = deadline_after(timeout_ms);
		for (;;) {
			if (sem_clockwait(&s->kernel, CLOCK_MONOTONIC, &deadline) == 0)
				break;
			if (errno == EINTR)
				continue;
			if (errno != ETIMEDOUT)
				printf("semaphore_wait: %d\n", errno);
			return false;
		}
	}
	// The waker changed `count` before it posted; reading it here orders
	// everything the waker did before its post ahead of what we do next.
	(void)s->count.load(std::memory_order_acquire);
	return true;
}

} // namespace

void UTL_semaphore_create(UTL_semaphore** out, int initial)
{
	UTL_semaphore* s = new UTL_semaphore;
	s->count.store(initial);
	if (sem_init(&s->kernel, 0, 0) != 0)
		printf("create: %d\n", errno);
	*out = s;
}

void UTL_semaphore_inc(UTL_semaphore* s)
{
	if (s->count.fetch_add(1, std::memory_order_acq_rel) + 1 > 0)
		return; // nobody sleeps
	if (sem_post(&s->kernel) != 0)
		printf("signal: %d\n", errno);
}

bool UTL_semaphore_dec(UTL_semaphore* s, int timeout_ms)
{
	if (timeout_ms == 0) {
		int c = s->count.load(std::memory_order_acquire);
		while (c > 0)
			if (s->count.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel))
				return true;
		return false;
	}
	if (s->count.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0)
		return true;
	if (timeout_ms < 0)
		return UTL_platform_semaphore_dec(s, -1);
	if (UTL_platform_semaphore_dec(s, timeout_ms))
		return true;

	// Timed out: give the unit back. A count of 0 or more means an increment
	// raced us and posted (or is about to post) the kernel semaphore for this
	// waiter: take that post. Should a newcomer that went to sleep meanwhile
	// take it first, the count falls below 0 again and the give-back goes
	// through; so a timed wait never turns into an endless one.
	int c = s->count.load(std::memory_order_acquire);
	for (;;) {
		if (c >= 0) {
			if (UTL_platform_semaphore_dec(s, k_give_back_retry_ms))
				return true;
			c = s->count.load(std::memory_order_acquire);
			continue;
		}
		if (s->count.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel))
			return false;
	}
}

void UTL_semaphore_destroy(UTL_semaphore* s)
{
	if (!s)
		return;
	if (sem_destroy(&s->kernel) != 0)
		printf("destroy: %d\n", errno);
	delete s;
}

int UTL_semaphore_count(UTL_semaphore* s)
{
	return s->count.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Threads and time

void UTL_thread_create(void* (*fn)(void*), void* arg, pthread_t* out, pthread_t* out2, pthread_t* out3)
{
	const int err = pthread_create(out, nullptr, fn, arg);
	if (err != 0)
		__MACIBM_alert(0, "\"pthread_create\" OS error", stl_printf("err=%f", double(err)), "", "", 3,
			       "source_code/core/thread/UTL_thread", 120);
	if (out2)
		*out2 = *out;
	if (out3)
		*out3 = *out;
}

void* UTL_thread_join(pthread_t* t, pthread_t*)
{
	void* result = nullptr;
	const int err = pthread_join(*t, &result);
	if (err != 0)
		xer_printf("Warning: wait on thread cleanup failed with error %d\n", err);
	return result;
}

void UTL_thread_exit(void* result)
{
	pthread_exit(result);
}

pthread_t UTL_get_current_thread()
{
	return pthread_self();
}

void UTL_sleep(int ms)
{
	if (ms > 0)
		std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int UTL_count_processors()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) != 0)
		return 2;
	const int n = CPU_COUNT(&set);
	return n > 0 ? n : 2;
}
