#ifndef UTL_MESSAGE_QUEUE_H
#define UTL_MESSAGE_QUEUE_H

// An unbounded queue of pointers between threads. Writers never block; a read
// waits up to a time-out in milliseconds (0 polls, -1 waits for ever) and
// returns null when nothing came, which reads exactly like a posted null (the
// stop signal). The queue never owns or deletes its items.

#include <list>

#include "core/thread/UTL_thread.h"

template <typename T>
struct UTL_message_queue {
	int lock;
	UTL_semaphore* count; // items readers may still take
	std::list<T> items;   // oldest at the front
};

template <typename T>
UTL_message_queue<T>* UTL_message_queue_create()
{
	UTL_message_queue<T>* q = new UTL_message_queue<T>;
	UTL_critical_section_create(&q->lock);
	UTL_semaphore_create(&q->count, 0);
	return q;
}

// Frees the list nodes still present, not the items.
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
	UTL_critical_section_lock(&q->lock);
	q->items.push_back(item);
	UTL_critical_section_unlock(&q->lock);
	UTL_semaphore_inc(q->count);
}

template <typename T>
T UTL_message_queue_read(UTL_message_queue<T>* q, int timeout_ms)
{
	for (;;) {
		if (!UTL_semaphore_dec(q->count, timeout_ms))
			return T();
		UTL_critical_section_lock(&q->lock);
		if (!q->items.empty()) {
			T item = q->items.front();
			q->items.pop_front();
			UTL_critical_section_unlock(&q->lock);
			return item;
		}
		UTL_critical_section_unlock(&q->lock);
		if (timeout_ms != -1)
			return T();
	}
}

// Inserts `count` items in their order, before the front (`at_front`) or after
// the back, in one locked step.
template <typename T>
void UTL_message_queue_multi_write(UTL_message_queue<T>* q, const T* items, int count, int at_front)
{
	if (count <= 0)
		return;
	std::list<T> batch(items, items + count);
	UTL_critical_section_lock(&q->lock);
	q->items.splice(at_front ? q->items.begin() : q->items.end(), batch);
	UTL_critical_section_unlock(&q->lock);
	for (int i = 0; i < count; ++i)
		UTL_semaphore_inc(q->count);
}

#endif
