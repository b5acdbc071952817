#include "core/thread/UTL_thread.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>

#include "core/ui/hl_alert.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_string.h"

// ---------------------------------------------------------------------------
// Critical sections

namespace {

inline std::atomic_ref<int> word(int* cs) { return std::atomic_ref<int>(*cs); }

inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#endif
}

// Spin this many times before giving the processor away, so that a machine with
// more runnable threads than cores does not burn whole time slices.
constexpr int k_spins_before_yield = 64;

} // namespace

void UTL_critical_section_create(int* cs)
{
	word(cs).store(0, std::memory_order_release);
}

void UTL_critical_section_lock(int* cs)
{
	auto w = word(cs);
	for (;;) {
		if (w.exchange(1, std::memory_order_acquire) == 0)
			return;
		for (int i = 0; w.load(std::memory_order_relaxed) != 0; ++i) {
			if (i < k_spins_before_yield)
				cpu_relax();
			else
				sched_yield();
		}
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

struct UTL_semaphore {
	std::atomic<int> count;
	sem_t kernel;
};

namespace {

// Waits on the kernel semaphore; -1 waits for ever. True when a unit came.
bool UTL_platform_semaphore_dec(UTL_semaphore* s, int timeout_ms)
{
	if (timeout_ms < 0) {
		while (sem_wait(&s->kernel) != 0) {
			if (errno != EINTR)
				printf("semaphore_wait: %d\n", errno);
		}
	} else {
		timespec deadline;
		clock_gettime(CLOCK_MONOTONIC, &deadline);
		deadline.tv_sec += timeout_ms / 1000;
		deadline.tv_nsec += long(timeout_ms % 1000) * 1000000L;
		if (deadline.tv_nsec >= 1000000000L) {
			deadline.tv_sec += 1;
			deadline.tv_nsec -= 1000000000L;
		}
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

	// Timed out: give the unit back, unless an increment raced us and has
	// already posted for this waiter; then that post is ours to take.
	int c = s->count.load(std::memory_order_acquire);
	for (;;) {
		if (c >= 0)
			return UTL_platform_semaphore_dec(s, -1);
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
		usleep(useconds_t(ms) * 1000);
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
