// The unbounded message queue between real threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/UTL_message_queue.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

using clock_type = std::chrono::steady_clock;
typedef UTL_message_queue<int*> int_queue;

double ms_since(clock_type::time_point t0)
{
	return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// Each case waits on other threads (readers without limit, joins): a lost
// wake-up would hang it, so each has a bound of its own, far beyond what a
// case takes on any loaded machine.
class MessageQueue : public testing::Test {
	Deadline deadline_{120, "a MessageQueue case hangs: a reader was never woken"};
};

struct queue_holder {
	int_queue* q = UTL_message_queue_create<int*>();
	~queue_holder() { UTL_message_queue_destroy(q); }
};

// Producers pass 100,000 items (pointers into `slots`), singly and in batches,
// to consumers reading with the given time-out. A consumer that waits for ever
// stops at a null item; the others stop once every item has come through.
void pass_items_through(int readers_timeout)
{
	constexpr int producers = 4, consumers = 4, per_producer = 25000, total = producers * per_producer;
	std::vector<int> slots(total);
	std::vector<std::atomic<int>> seen(total);
	std::atomic<int> received{0};
	queue_holder h;

	std::vector<std::thread> threads;
	for (int c = 0; c < consumers; ++c)
		threads.emplace_back([&] {
			for (;;) {
				int* item = UTL_message_queue_read(h.q, readers_timeout);
				if (item) {
					seen[item - slots.data()].fetch_add(1);
					received.fetch_add(1);
				} else if (readers_timeout == -1 || received.load() == total) {
					return;
				} else if (readers_timeout == 0) {
					sched_yield();
				}
			}
		});
	std::vector<std::thread> writers;
	for (int p = 0; p < producers; ++p)
		writers.emplace_back([&, p] {
			int* first = slots.data() + p * per_producer;
			for (int i = 0; i < per_producer;) {
				if (i % 7 == 0 && i + 3 <= per_producer) {
					int* batch[3] = {first + i, first + i + 1, first + i + 2};
					UTL_message_queue_multi_write(h.q, batch, 3, i % 2);
					i += 3;
				} else {
					UTL_message_queue_write(h.q, first + i);
					i += 1;
				}
			}
		});
	for (auto& w : writers)
		w.join();
	if (readers_timeout == -1)
		for (int c = 0; c < consumers; ++c)
			UTL_message_queue_write(h.q, static_cast<int*>(nullptr));
	for (auto& t : threads)
		t.join();

	EXPECT_EQ(received.load(), total);
	int wrong = 0;
	for (auto& s : seen)
		wrong += s.load() != 1;
	EXPECT_EQ(wrong, 0) << "items lost or delivered twice";
	EXPECT_EQ(UTL_message_queue_read(h.q, 0), nullptr);
}

TEST_F(MessageQueue, ManyWritersAndReadersWaitingForEver)
{
	pass_items_through(-1);
}

TEST_F(MessageQueue, ManyWritersAndReadersWithTimedReads)
{
	pass_items_through(1);
}

TEST_F(MessageQueue, ManyWritersAndPollingReaders)
{
	pass_items_through(0);
}

TEST_F(MessageQueue, ReadTimeOuts)
{
	queue_holder h;
	// A poll never waits (a wait without limit would meet the case's
	// deadline); the bound is far below that and far above a loaded
	// machine's pauses.
	auto t0 = clock_type::now();
	EXPECT_EQ(UTL_message_queue_read(h.q, 0), nullptr);
	EXPECT_LT(ms_since(t0), 60000.0);

	t0 = clock_type::now();
	EXPECT_EQ(UTL_message_queue_read(h.q, 80), nullptr);
	EXPECT_GE(ms_since(t0), 80.0);

	// A reader without limit waits until an item comes: the writer finds it
	// asleep on the empty queue and keeps it waiting a while (a short wait in
	// place of one without limit would end first, with nothing).
	int item = 0;
	std::atomic<bool> read_returned{false};
	std::atomic<bool> reader_was_waiting{false};
	std::thread late_writer([&] {
		const bool waiting = wait_until([&] { return UTL_semaphore_count(h.q->count) == -1 || read_returned; });
		reader_was_waiting = waiting && !read_returned;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		UTL_message_queue_write(h.q, &item);
	});
	EXPECT_EQ(UTL_message_queue_read(h.q, -1), &item);
	read_returned = true;
	late_writer.join();
	EXPECT_TRUE(reader_was_waiting);
}

TEST_F(MessageQueue, PostedNullWakesExactlyOneReader)
{
	queue_holder h;
	std::atomic<int> returned{0};
	std::vector<std::thread> readers;
	for (int i = 0; i < 2; ++i)
		readers.emplace_back([&] {
			EXPECT_EQ(UTL_message_queue_read(h.q, -1), nullptr);
			returned.fetch_add(1);
		});
	ASSERT_TRUE(wait_until([&] { return UTL_semaphore_count(h.q->count) == -2; }));

	UTL_message_queue_write(h.q, static_cast<int*>(nullptr));
	EXPECT_TRUE(wait_until([&] { return returned.load() != 0; }));
	// The other reader is still owed its unit: it waits on.
	EXPECT_EQ(UTL_semaphore_count(h.q->count), -1);
	EXPECT_EQ(returned.load(), 1);

	UTL_message_queue_write(h.q, static_cast<int*>(nullptr));
	for (auto& r : readers)
		r.join();
	EXPECT_EQ(returned.load(), 2);
}

TEST_F(MessageQueue, MultiWriteInsertsInOrderAtEitherEnd)
{
	int x, y, a, b, c;
	struct Case {
		int at_front;
		std::vector<int*> expected;
	};
	for (const Case& k : {Case{1, {&a, &b, &c, &x, &y}}, Case{0, {&x, &y, &a, &b, &c}}}) {
		queue_holder h;
		UTL_message_queue_write(h.q, &x);
		UTL_message_queue_write(h.q, &y);
		int* batch[] = {&a, &b, &c};
		UTL_message_queue_multi_write(h.q, batch, 3, k.at_front);
		UTL_message_queue_multi_write(h.q, batch, 0, k.at_front); // nothing
		std::vector<int*> order;
		while (int* item = UTL_message_queue_read(h.q, 0))
			order.push_back(item);
		EXPECT_EQ(order, k.expected) << "at_front " << k.at_front;
		EXPECT_EQ(UTL_semaphore_count(h.q->count), 0);
	}
}

} // namespace
