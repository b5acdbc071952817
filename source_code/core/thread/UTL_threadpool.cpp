/*
 * Runs pool tasks on worker threads that all read one shared queue of task pointers, and keeps the
 * run-loop queue. Each worker blocks on the queue, runs what it reads and counts it off m_pending.
 * A null read is the stop signal, which the destructor posts before it joins the workers.
 */
#include "core/thread/UTL_threadpool.h"

#include <cstdio>
#include <vector>

#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_stat.h"

// Registered for the statistics registry's readers; nothing updates them.
UTL_stat s_thread_sync_wait("time/thread_sync_wait", 4, 0.0f);
UTL_stat s_wait_workers("time/wait_workers", 5, 0.0f);

// ---------------------------------------------------------------------------
// Thread pool

namespace {

struct worker_start {
	UTL_threadpool* pool;
	int number; // 1 to the pool size
};

} // namespace

UTL_threadpool::UTL_threadpool(int n) : m_queue(UTL_message_queue_create<UTL_pool_task*>()), m_pending(0)
{
	// A count of 0 or less leaves every vector empty, so the destructor posts no stops and joins
	// nothing.
	const size_t count = n > 0 ? size_t(n) : 0;
	m_threads.resize(count);
	m_threads2.resize(count);
	m_threads3.resize(count);
	for (size_t i = 0; i < count; ++i)
		THREAD_create(thread_func, new worker_start{this, int(i) + 1}, &m_threads[i], &m_threads2[i],
			      &m_threads3[i], 1);
}

UTL_threadpool::~UTL_threadpool()
{
	// One stop signal per worker, ahead of every waiting task.
	const std::vector<UTL_pool_task*> stops(m_threads.size(), nullptr);
	UTL_message_queue_multi_write(m_queue, stops.data(), int(stops.size()), 1);
	for (size_t i = 0; i < m_threads.size(); ++i)
		UTL_thread_join(&m_threads[i], &m_threads2[i]);
	// Destroyed only after every join, since no thread may still be waiting on the queue.
	UTL_message_queue_destroy(m_queue);
}

void UTL_threadpool::queue_task(UTL_pool_task* task, int at_front)
{
	// Counted before the write, so a worker that reads and finishes the task at once never takes
	// m_pending below zero.
	m_pending.fetch_add(1);
	UTL_message_queue_multi_write(m_queue, &task, 1, at_front);
}

void* UTL_threadpool::thread_func(void* record)
{
	// The constructor allocates one start record per worker; the worker copies the pool and its
	// number out, then frees the record.
	worker_start* start = static_cast<worker_start*>(record);
	UTL_threadpool* pool = start->pool;
	const int number = start->number;
	delete start;

	// With the -1 time-out a read returns null only for a posted null, so the loop ends only on
	// the destructor's stop.
	while (UTL_pool_task* task = UTL_message_queue_read(pool->m_queue, -1)) {
		if (task->do_it(number))
			delete task;
		// Decremented after do_it returns, so m_pending still counts the task while it runs.
		pool->m_pending.fetch_sub(1);
	}
	return nullptr;
}

// ---------------------------------------------------------------------------
// Run loop

namespace {

UTL_message_queue<UTL_runloop_task*>* s_runloop_q = nullptr;

} // namespace

void UTL_runloop_init()
{
	if (!s_runloop_q)
		s_runloop_q = UTL_message_queue_create<UTL_runloop_task*>();
}

void UTL_runloop_shutdown()
{
	if (!s_runloop_q)
		return;
	if (UTL_message_queue_read(s_runloop_q, 0))
		printf("WARNING: runloop not empty.\n");
	UTL_message_queue_destroy(s_runloop_q);
	s_runloop_q = nullptr;
}
