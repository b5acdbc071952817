#ifndef UTL_THREAD_H
#define UTL_THREAD_H

// Thread primitives: spin-lock critical sections, counting semaphores that stay
// in user space unless a thread must sleep, and thin wrappers over pthreads.

#include <pthread.h>

// Critical sections: a plain int word owned by its user, 0 = free. Not
// recursive; never held across a blocking call.
void UTL_critical_section_create(int* cs);
void UTL_critical_section_lock(int* cs);
void UTL_critical_section_unlock(int* cs);
void UTL_critical_section_destroy(int* cs);

struct UTL_semaphore;

void UTL_semaphore_create(UTL_semaphore** out, int initial);
void UTL_semaphore_inc(UTL_semaphore* s);
// Takes one unit: time-out 0 polls, -1 waits for ever, n > 0 waits at most n ms.
bool UTL_semaphore_dec(UTL_semaphore* s, int timeout_ms);
void UTL_semaphore_destroy(UTL_semaphore* s);
// The current count (units available, or minus the number of sleepers).
int UTL_semaphore_count(UTL_semaphore* s);

void UTL_thread_create(void* (*fn)(void*), void* arg, pthread_t* out, pthread_t* out2, pthread_t* out3);
void* UTL_thread_join(pthread_t* t, pthread_t* t2);
// Ends the calling thread. The thread's stack is unwound as by an exception,
// so destructors run; a catch-all on the way must rethrow.
[[noreturn]] void UTL_thread_exit(void* result);
pthread_t UTL_get_current_thread();
void UTL_sleep(int ms);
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
