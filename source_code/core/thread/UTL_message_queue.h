#ifndef UTL_MESSAGE_QUEUE_H
#define UTL_MESSAGE_QUEUE_H

// An unbounded queue of pointers between threads. Writers never block; a read
// waits up to a time-out in milliseconds (0 polls, -1 waits for ever) and
// returns null when nothing came, which reads exactly like a posted null (the
// stop signal). The queue never owns or deletes its items.
//
// The items are touched only under the queue's spin lock; readers wait on the
// semaphore outside it, and writers count the semaphore up after releasing it,
// so a reader that got a unit finds its item. The items sit in a deque, which
// allocates a block per many items rather than a node per item; the lock is
// released however an operation leaves (an allocation failure included).

#include <deque>

#include "core/thread/UTL_thread.h"

template <typename T>
struct UTL_message_queue {
	int lock;
	UTL_semaphore* count; // items readers may still take
	std::deque<T> items;  // oldest at the front
};

template <typename T>
UTL_message_queue<T>* UTL_message_queue_create()
{
	UTL_message_queue<T>* q = new UTL_message_queue<T>;
	UTL_critical_section_create(&q->lock);
	UTL_semaphore_create(&q->count, 0);
	return q;
}

// Items still queued are dropped, not deleted. No thread may be waiting on the
// queue.
template <typename T>
void UTL_message_queue_destroy(UTL_message_queue<T>* q)
{
	if (!q)
		return;
	UTL_critical_section_destroy(&q->lock);
	UTL_semaphore_destroy(q->count);
	delete q;
}

template <typename T>
void UTL_message_queue_write(UTL_message_queue<T>* q, T item)
{
	{
		UTL_critical_section_guard guard(&q->lock);
		q->items.push_back(item);
	}
	UTL_semaphore_inc(q->count);
}

template <typename T>
T UTL_message_queue_read(UTL_message_queue<T>* q, int timeout_ms)
{
	for (;;) {
		if (!UTL_semaphore_dec(q->count, timeout_ms))
			return T();
		{
			UTL_critical_section_guard guard(&q->lock);
			if (!q->items.empty()) {
				T item = q->items.front();
				q->items.pop_front();
				return item;
			}
		}
		// A unit without an item: only a reader that waits for ever tries again.
		if (timeout_ms != -1)
			return T();
	}
}

// Inserts `count` items in their order, before the front (`at_front`: they
// are read next, first one first) or after the back, in one locked step.
template <typename T>
void UTL_message_queue_multi_write(UTL_message_queue<T>* q, const T* items, int count, int at_front)
{
	if (count <= 0)
		return;
	{
		UTL_critical_section_guard guard(&q->lock);
		q->items.insert(at_front ? q->items.begin() : q->items.end(), items, items + count);
	}
	for (int i = 0; i < count; ++i)
		UTL_semaphore_inc(q->count);
}

#endif
