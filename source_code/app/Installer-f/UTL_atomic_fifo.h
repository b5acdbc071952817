#ifndef UTL_ATOMIC_FIFO_H
#define UTL_ATOMIC_FIFO_H

// A bounded first-in-first-out queue of pointers between threads, with a
// capacity fixed at construction. read and write take a time-out in
// milliseconds (0 tries once, -1 waits for ever, n > 0 waits at most n ms) and
// say whether they succeeded. The queue never owns or deletes its items; a
// null pointer is the end marker of a stage, never a real item.

#include <vector>

#include "core/thread/UTL_thread.h"

template <typename T>
class UTL_atomic_fifo {
public:
	explicit UTL_atomic_fifo(int capacity) : slots(size_t(capacity > 0 ? capacity : 1), T())
	{
		UTL_semaphore_create(&free_slots, int(slots.size()));
		UTL_semaphore_create(&filled_slots, 0);
		UTL_critical_section_create(&lock);
	}

	~UTL_atomic_fifo()
	{
		UTL_semaphore_destroy(free_slots);
		UTL_semaphore_destroy(filled_slots);
		UTL_critical_section_destroy(&lock);
	}

	UTL_atomic_fifo(const UTL_atomic_fifo&) = delete;
	UTL_atomic_fifo& operator=(const UTL_atomic_fifo&) = delete;

	bool write(const T& item, int timeout_ms)
	{
		if (!UTL_semaphore_dec(free_slots, timeout_ms))
			return false;
		UTL_critical_section_lock(&lock);
		// The index is taken and the item stored in one locked step, so items
		// leave in the order their writers took their slots.
		slots[size_t(write_index)] = item;
		write_index = (write_index + 1) % int(slots.size());
		UTL_critical_section_unlock(&lock);
		UTL_semaphore_inc(filled_slots);
		return true;
	}

	bool read(T& out, int timeout_ms)
	{
		if (!UTL_semaphore_dec(filled_slots, timeout_ms))
			return false;
		UTL_critical_section_lock(&lock);
		out = slots[size_t(read_index)];
		read_index = (read_index + 1) % int(slots.size());
		UTL_critical_section_unlock(&lock);
		UTL_semaphore_inc(free_slots);
		return true;
	}

private:
	int lock;
	UTL_semaphore* free_slots;   // count = empty slots
	UTL_semaphore* filled_slots; // count = items ready to read
	int read_index = 0;
	int write_index = 0;
	std::vector<T> slots;
};

#endif
