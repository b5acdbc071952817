#ifndef UTL_THREADPOOL_H
#define UTL_THREADPOOL_H

// The worker pool and the run loop.
//
// UTL_threadpool: a fixed set of worker threads that run queued tasks, each
// task on whichever worker reads it first. The run loop: a main-thread queue of
// UTL_runloop_task items, made at start-up and checked once at shut-down.

#include <atomic>
#include <pthread.h>
#include <vector>

#include "core/thread/UTL_message_queue.h"

// A task for the pool. do_it runs on a worker (numbered 1 to the pool size);
// a non-zero result asks the pool to delete the task after the call, 0 leaves
// it to its owner.
class UTL_pool_task {
public:
	virtual ~UTL_pool_task() {}
	virtual int do_it(int worker) = 0;
	virtual const char* get_debug_name() = 0;
};

class UTL_threadpool {
public:
	// Starts `n` workers (none for 0 or less); returns once all of them run.
	explicit UTL_threadpool(int n);
	// Stops every worker after the task it is running, before any task still
	// waiting, and joins them. Waiting tasks are neither run nor deleted.
	~UTL_threadpool();
	UTL_threadpool(const UTL_threadpool&) = delete;
	UTL_threadpool& operator=(const UTL_threadpool&) = delete;

	// Queues a task from any thread; at the front it runs before everything
	// already waiting. The pool deletes it only if its do_it returns non-zero.
	void queue_task(UTL_pool_task* task, int at_front);

	// One handle per worker, the same in all three (THREAD_create fills three
	// outputs); the destructor joins through the first.
	std::vector<pthread_t> m_threads;
	std::vector<pthread_t> m_threads2;
	std::vector<pthread_t> m_threads3;
	UTL_message_queue<UTL_pool_task*>* m_queue; // owned
	std::atomic<int> m_pending;		    // queued and not yet finished

private:
	static void* thread_func(void* record);
};

// The run loop's item; nothing posts one in this program.
class UTL_runloop_task {
public:
	virtual ~UTL_runloop_task() {}
};

// Made when the worker pool is made.
void UTL_runloop_init();
// Polls the run loop once (an item still waiting only earns a warning on
// standard output and is not deleted), then tears it down.
void UTL_runloop_shutdown();

#endif
