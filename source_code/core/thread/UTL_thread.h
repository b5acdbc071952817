#ifndef UTL_THREAD_H
#define UTL_THREAD_H

// Thread primitives: spin-lock critical sections, counting semaphores that stay
// in user space unless a thread must sleep, and thin wrappers over pthreads.
// Every operation may be called from any thread.

#include <exception>
#include <pthread.h>

// Critical sections: a plain int word owned by its user, 0 = free. Not
// recursive; never held across a blocking call. A waiter spins briefly, then
// yields the processor between looks.
void UTL_critical_section_create(int* cs);
void UTL_critical_section_lock(int* cs);
void UTL_critical_section_unlock(int* cs);
void UTL_critical_section_destroy(int* cs);

// Counting semaphore. Giving and taking a unit cost one atomic operation; the
// kernel is involved only when a thread must sleep or be woken. Sleepers are
// woken in the order they went to sleep.
struct UTL_semaphore;

void UTL_semaphore_create(UTL_semaphore** out, int initial);
// Gives one unit.
void UTL_semaphore_inc(UTL_semaphore* s);
// Takes one unit: time-out 0 polls, -1 waits for ever, n > 0 waits at most n ms
// (a little longer only when an increment races the time-out, and then the
// unit is taken). True when a unit was taken; a time-out leaves the count as
// it was.
bool UTL_semaphore_dec(UTL_semaphore* s, int timeout_ms);
// No thread may be waiting on it.
void UTL_semaphore_destroy(UTL_semaphore* s);
// The current count (units available, or minus the number of sleepers).
int UTL_semaphore_count(UTL_semaphore* s);

// Starts fn(arg) with default attributes and writes its handle to all three
// outputs. A failure is a fatal alert.
void UTL_thread_create(void* (*fn)(void*), void* arg, pthread_t* out, pthread_t* out2, pthread_t* out3);
// Waits for the thread `t` and returns its result; `t2` is not used. A failure
// is written to the log file and the caller goes on.
void* UTL_thread_join(pthread_t* t, pthread_t* t2);
// Ends the calling thread. Its stack is unwound as by an exception, so
// destructors run; a catch (...) on the way must rethrow that unwinding (see
// UTL_thread_rethrow_exit), and no noexcept function may be on the way, or the
// process aborts.
[[noreturn]] void UTL_thread_exit(void* result);
// For the start of every catch (...) that a thread may unwind through: rethrows
// the unwinding of UTL_thread_exit (and any other exception that is not a C++
// one); returns for a C++ exception. (A catch (abi::__forced_unwind&) clause
// does the same, but binds a reference to no object, which the undefined-
// behaviour sanitizer rejects.)
inline void UTL_thread_rethrow_exit()
{
	if (!std::current_exception())
		throw;
}
pthread_t UTL_get_current_thread();
// Sleeps `ms` milliseconds; 0 or less returns at once.
void UTL_sleep(int ms);
// The processors this process may run on; 2 when that cannot be read.
int UTL_count_processors();

// RAII guard over a critical-section word.
class UTL_critical_section_guard {
public:
	explicit UTL_critical_section_guard(int* cs) : cs_(cs) { UTL_critical_section_lock(cs_); }
	~UTL_critical_section_guard() { UTL_critical_section_unlock(cs_); }
	UTL_critical_section_guard(const UTL_critical_section_guard&) = delete;
	UTL_critical_section_guard& operator=(const UTL_critical_section_guard&) = delete;

private:
	int* cs_;
};

#endif
