// The semaphore and the message queue against their std::mutex +
// std::condition_variable equivalents, with 1 producer and 1 consumer and with
// 4 of each. Prints operations per second and the ratio ours / standard (above
// 1: ours is faster). Each figure is the best of a few runs.
//
// Usage: bench_thread [items]

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/thread/UTL_message_queue.h"
#include "core/thread/UTL_thread.h"

namespace {

// ---------------------------------------------------------------------------
// The standard equivalents

class std_semaphore {
public:
	void inc()
	{
		bool wake;
		{
			std::lock_guard<std::mutex> g(m_);
			++count_;
			wake = waiters_ > 0;
		}
		if (wake)
			cv_.notify_one();
	}
	void dec()
	{
		std::unique_lock<std::mutex> l(m_);
		++waiters_;
		cv_.wait(l, [this] { return count_ > 0; });
		--waiters_;
		--count_;
	}

private:
	std::mutex m_;
	std::condition_variable cv_;
	int count_ = 0;
	int waiters_ = 0;
};

class std_queue {
public:
	void write(void* item)
	{
		bool wake;
		{
			std::lock_guard<std::mutex> g(m_);
			items_.push_back(item);
			wake = waiters_ > 0;
		}
		if (wake)
			cv_.notify_one();
	}
	void* read()
	{
		std::unique_lock<std::mutex> l(m_);
		++waiters_;
		cv_.wait(l, [this] { return !items_.empty(); });
		--waiters_;
		void* item = items_.front();
		items_.pop_front();
		return item;
	}

private:
	std::mutex m_;
	std::condition_variable cv_;
	std::deque<void*> items_;
	int waiters_ = 0;
};

// ---------------------------------------------------------------------------
// Running

// Runs `pairs` producers and as many consumers over `items` operations in all;
// returns operations per second.
template <typename Produce, typename Consume>
double run(int pairs, long items, Produce produce_one, Consume consume_one)
{
	const long per = items / pairs;
	std::vector<std::thread> threads;
	const auto t0 = std::chrono::steady_clock::now();
	for (int p = 0; p < pairs; ++p) {
		threads.emplace_back([&] {
			for (long i = 0; i < per; ++i)
				produce_one();
		});
		threads.emplace_back([&] {
			for (long i = 0; i < per; ++i)
				consume_one();
		});
	}
	for (auto& t : threads)
		t.join();
	const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	return double(per * pairs) / s;
}

// Runs both sides in turn, `runs` times each, so that a passing load on the
// machine hits both alike; reports the best of each.
template <typename Ours, typename Standard>
void compare(const char* what, int pairs, int runs, Ours ours, Standard standard)
{
	double best_ours = 0, best_std = 0;
	for (int i = 0; i < runs; ++i) {
		best_ours = std::max(best_ours, ours());
		best_std = std::max(best_std, standard());
	}
	printf("%-14s %d -> %d   ours %12.0f ops/s   std %12.0f ops/s   ratio %.2f\n", what, pairs, pairs, best_ours,
	       best_std, best_ours / best_std);
}

} // namespace

int main(int argc, char** argv)
{
	const long items = argc > 1 ? atol(argv[1]) : 2000000;
	const int runs = 5;
	int token = 0;
	printf("%ld operations per run, best of %d runs, %u processors\n", items, runs,
	       std::thread::hardware_concurrency());

	for (int pairs : {1, 4})
		compare(
			"semaphore", pairs, runs,
			[&] {
				UTL_semaphore* s;
				UTL_semaphore_create(&s, 0);
				const double r = run(
					pairs, items, [&] { UTL_semaphore_inc(s); }, [&] { UTL_semaphore_dec(s, -1); });
				UTL_semaphore_destroy(s);
				return r;
			},
			[&] {
				std_semaphore s;
				return run(
					pairs, items, [&] { s.inc(); }, [&] { s.dec(); });
			});

	for (int pairs : {1, 4})
		compare(
			"message queue", pairs, runs,
			[&] {
				UTL_message_queue<void*>* q = UTL_message_queue_create<void*>();
				const double r = run(
					pairs, items, [&] { UTL_message_queue_write(q, static_cast<void*>(&token)); },
					[&] { UTL_message_queue_read(q, -1); });
				UTL_message_queue_destroy(q);
				return r;
			},
			[&] {
				std_queue q;
				return run(
					pairs, items, [&] { q.write(&token); }, [&] { q.read(); });
			});
	return 0;
}
