// The worker pool and the run loop, with real worker threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/thread/UTL_threadpool.h"
#include "core/utils/UTL_stat.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Waits (polling) until `done` holds; only a fault takes a minute.
template <typename Pred>
bool eventually(Pred done)
{
	return wait_until(done, 60, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

// Each case joins worker threads that wait on the pool's queue: a lost
// wake-up (or a stop signal that never comes) would hang it, so each has a
// bound of its own, far beyond what a case takes on any loaded machine.
class ThreadPool : public testing::Test {
	Deadline deadline_{120, "a ThreadPool case hangs: a worker was never woken or never stopped"};
};

std::atomic<int> g_deleted{0};

// Counts its runs; do_it answers `result`, so the pool deletes it or not.
class counting_task : public UTL_pool_task {
public:
	counting_task(std::atomic<int>* runs, int result, int pool_size)
	    : runs_(runs), result_(result), pool_size_(pool_size)
	{
	}
	~counting_task() override { g_deleted.fetch_add(1); }
	int do_it(int worker) override
	{
		if (worker < 1 || worker > pool_size_)
			bad_worker.store(true);
		runs_->fetch_add(1);
		return result_;
	}
	const char* get_debug_name() override { return "counting_task"; }

	static std::atomic<bool> bad_worker;

private:
	std::atomic<int>* runs_;
	int result_;
	int pool_size_;
};
std::atomic<bool> counting_task::bad_worker{false};

// Blocks in do_it until the gate opens.
class gated_task : public UTL_pool_task {
public:
	gated_task(std::atomic<bool>* gate, std::atomic<int>* started) : gate_(gate), started_(started) {}
	int do_it(int) override
	{
		started_->fetch_add(1);
		while (!gate_->load())
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		return 0;
	}
	const char* get_debug_name() override { return "gated_task"; }

private:
	std::atomic<bool>* gate_;
	std::atomic<int>* started_;
};

TEST_F(ThreadPool, ManyProducersPassTasksThroughTheWorkers)
{
	constexpr int workers = 4, producers = 4, per_producer = 25000, total = producers * per_producer;
	g_deleted = 0;
	std::vector<std::atomic<int>> runs(total);
	// Even tasks answer 0 and stay ours; odd ones answer 1 and the pool deletes them.
	std::vector<std::unique_ptr<counting_task>> kept(total);
	std::vector<counting_task*> handed(total);
	for (int i = 0; i < total; ++i) {
		handed[i] = new counting_task(&runs[i], i % 2, workers);
		if (i % 2 == 0)
			kept[i].reset(handed[i]);
	}

	UTL_threadpool pool(workers);
	ASSERT_EQ(pool.m_threads.size(), size_t(workers));
	std::vector<std::thread> threads;
	for (int p = 0; p < producers; ++p)
		threads.emplace_back([&, p] {
			for (int i = p * per_producer; i < (p + 1) * per_producer; ++i)
				pool.queue_task(handed[i], i % 5 == 0);
		});
	for (auto& t : threads)
		t.join();
	ASSERT_TRUE(eventually([&] { return pool.m_pending.load() == 0; }));

	int wrong = 0;
	for (auto& r : runs)
		wrong += r.load() != 1;
	EXPECT_EQ(wrong, 0) << "tasks lost or run twice";
	EXPECT_FALSE(counting_task::bad_worker.load());
	EXPECT_EQ(g_deleted.load(), total / 2);
}

TEST_F(ThreadPool, DestroyStopsWorkersBeforeWaitingTasks)
{
	std::atomic<bool> gate{false};
	std::atomic<int> started{0};
	std::vector<std::unique_ptr<gated_task>> tasks;
	for (int i = 0; i < 5; ++i)
		tasks.emplace_back(new gated_task(&gate, &started));

	auto* pool = new UTL_threadpool(2);
	for (auto& t : tasks)
		pool->queue_task(t.get(), 0);
	ASSERT_TRUE(eventually([&] { return started.load() == 2; }));

	std::atomic<bool> destroyed{false};
	std::thread destroyer([&] {
		delete pool;
		destroyed = true;
	});
	// The three waiting tasks, and the two stop signals in front of them.
	ASSERT_TRUE(eventually([&] { return UTL_semaphore_count(pool->m_queue->count) == 5; }));
	EXPECT_FALSE(destroyed.load()) << "returned before joining its busy workers";
	gate = true;
	destroyer.join();
	// Each worker finished its own task, then met a stop signal ahead of the rest.
	EXPECT_EQ(started.load(), 2);
}

TEST_F(ThreadPool, WithoutWorkersTasksNeverRun)
{
	g_deleted = 0;
	std::atomic<int> runs{0};
	counting_task task(&runs, 1, 0);
	{
		UTL_threadpool pool(0);
		EXPECT_TRUE(pool.m_threads.empty());
		pool.queue_task(&task, 0);
		pool.queue_task(&task, 1);
		EXPECT_EQ(pool.m_pending.load(), 2);
	} // and it goes without waiting for them (a hang meets the case's deadline)
	EXPECT_EQ(runs.load(), 0);
	EXPECT_EQ(g_deleted.load(), 0);
}

// The pool's source file registers its two statistics (which nothing
// updates) under the names and types the registry's readers know.
TEST_F(ThreadPool, RegistersItsStatistics)
{
	UTL_stat::init_stats();
	const UTL_stat* sync_wait = UTL_stat::find("time/thread_sync_wait");
	const UTL_stat* wait_workers = UTL_stat::find("time/wait_workers");
	ASSERT_NE(sync_wait, nullptr);
	ASSERT_NE(wait_workers, nullptr);
	EXPECT_EQ(sync_wait->type, 4);
	EXPECT_EQ(wait_workers->type, 5);
}

TEST(RunLoop, ShutdownOfAnEmptyRunLoopPrintsNothing)
{
	testing::internal::CaptureStdout();
	UTL_runloop_shutdown(); // never made: harmless
	UTL_runloop_init();
	UTL_runloop_shutdown();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
