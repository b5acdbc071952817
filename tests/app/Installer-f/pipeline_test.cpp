// The bounded queue and the pipeline stage that join the engine's worker chains.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "app/Installer-f/UTL_atomic_fifo.h"
#include "app/Installer-f/UTL_byte_budget.h"
#include "app/Installer-f/UTL_fifo_processor.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using clock_type = std::chrono::steady_clock;

int* item(int v)
{
	return new int(v);
}

// Each case of the queue, the stage and the budget waits on other threads (a
// stop joins workers that wait for their end markers): a lost marker or a
// missed wake would hang it, so each has a bound of its own, far beyond what
// a case takes on any loaded machine and short of the workers' 310 s pauses.
constexpr double k_case_seconds = 120;

class FifoProcessor : public testing::Test {
	test_support::Deadline deadline_{k_case_seconds, "a FifoProcessor case hangs: a stage's stop or a read never "
							 "ended (an end marker lost, a worker not woken)"};
};

class AtomicFifo : public testing::Test {
	test_support::Deadline deadline_{k_case_seconds, "an AtomicFifo case hangs: a reader or a writer was never "
							 "woken"};
};

class ByteBudget : public testing::Test {
	test_support::Deadline deadline_{k_case_seconds, "a ByteBudget case hangs: a waiting request was never "
							 "granted"};
};

// A bound on waiting for what another thread does: only a fault takes longer.
constexpr int k_wait_ms = 60000;

TEST_F(AtomicFifo, PollsAndWrapsInOrder)
{
	UTL_atomic_fifo<int*> q(3);
	int* out = nullptr;
	EXPECT_FALSE(q.read(out, 0));
	EXPECT_EQ(out, nullptr);
	for (int round = 0; round < 5; ++round) {
		for (int i = 0; i < 3; ++i)
			ASSERT_TRUE(q.write(item(round * 3 + i), 0));
		int* extra = item(-1);
		EXPECT_FALSE(q.write(extra, 0)); // full: refused at once, queue unchanged
		delete extra;
		for (int i = 0; i < 3; ++i) {
			ASSERT_TRUE(q.read(out, 0));
			EXPECT_EQ(*out, round * 3 + i);
			delete out;
		}
	}
}

TEST_F(AtomicFifo, CapacityOne)
{
	UTL_atomic_fifo<int*> q(1);
	int a = 1, b = 2;
	int* out = nullptr;
	EXPECT_TRUE(q.write(&a, 0));
	EXPECT_FALSE(q.write(&b, 0));
	EXPECT_TRUE(q.read(out, 0));
	EXPECT_EQ(out, &a);
	EXPECT_TRUE(q.write(&b, 0));
	EXPECT_TRUE(q.read(out, 0));
	EXPECT_EQ(out, &b);
}

TEST_F(AtomicFifo, TimedReadWaitsThenTakesALateItem)
{
	UTL_atomic_fifo<int*> q(4);
	int* out = nullptr;
	auto t0 = clock_type::now();
	EXPECT_FALSE(q.read(out, 50));
	EXPECT_GE(clock_type::now() - t0, std::chrono::milliseconds(45));

	int v = 7;
	std::thread writer([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
		q.write(&v, -1);
	});
	EXPECT_TRUE(q.read(out, k_wait_ms));
	EXPECT_EQ(out, &v);
	writer.join();
	// Counts are consistent afterwards: exactly 4 writes fit.
	for (int i = 0; i < 4; ++i)
		EXPECT_TRUE(q.write(&v, 0));
	EXPECT_FALSE(q.write(&v, 0));
}

TEST_F(AtomicFifo, ManyThreadsLoseAndDuplicateNothing)
{
	constexpr int producers = 4, consumers = 4, per_producer = 25000;
	UTL_atomic_fifo<int*> q(16);
	std::vector<std::atomic<int>> seen(producers * per_producer);
	std::vector<std::thread> threads;
	for (int p = 0; p < producers; ++p)
		threads.emplace_back([&, p] {
			for (int i = 0; i < per_producer; ++i)
				q.write(item(p * per_producer + i), -1);
		});
	for (int c = 0; c < consumers; ++c)
		threads.emplace_back([&] {
			for (;;) {
				int* v = nullptr;
				q.read(v, -1);
				if (!v)
					return;
				seen[size_t(*v)]++;
				delete v;
			}
		});
	for (int p = 0; p < producers; ++p)
		threads[size_t(p)].join();
	for (int c = 0; c < consumers; ++c)
		q.write(nullptr, -1);
	for (size_t t = producers; t < threads.size(); ++t)
		threads[t].join();
	for (auto& s : seen)
		ASSERT_EQ(s.load(), 1);
}

// A stage that doubles numbers, optionally pausing after each item.
class doubler : public UTL_fifo_processor<int*, int*> {
public:
	doubler(int threads, UTL_atomic_fifo<int*>* in, UTL_atomic_fifo<int*>* out, float pause = 0)
	    : UTL_fifo_processor(threads, in, out, nullptr, "Doubler"), pause_(pause)
	{
		start();
	}
	~doubler() override { stop(); }
	std::atomic<int> processed{0};
	std::atomic<int> cleaned{0};

protected:
	float process(int* const& in, int*& out) override
	{
		out = new int(*in * 2);
		delete in;
		++processed;
		return pause_;
	}
	void cleanup() override { ++cleaned; }

private:
	float pause_;
};

TEST_F(FifoProcessor, QueuedItemsAreAllProcessedBeforeTheStageStops)
{
	UTL_atomic_fifo<int*> in(16), out(16);
	auto* stage = new doubler(3, &in, &out);
	for (int i = 0; i < 10; ++i)
		in.write(item(i), -1);
	delete stage; // markers go behind the ten items
	std::vector<int> got;
	int* v = nullptr;
	while (out.read(v, 0)) {
		got.push_back(*v);
		delete v;
	}
	std::sort(got.begin(), got.end());
	ASSERT_EQ(got.size(), 10u);
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(got[size_t(i)], 2 * i);
}

TEST_F(FifoProcessor, NoThreadsNoMarkers)
{
	UTL_atomic_fifo<int*> in(1), out(1);
	{
		doubler stage(0, &in, &out);
	}
	EXPECT_TRUE(in.write(nullptr, 0)); // no marker was written into the one slot
}

TEST_F(FifoProcessor, OwnerSentMarkersAreNotSentAgain)
{
	UTL_atomic_fifo<int*> in(4), out(4);
	auto* stage = new doubler(2, &in, &out);
	stage->send_end_markers();
	delete stage;
	int* v = nullptr;
	EXPECT_FALSE(in.read(v, 0)); // both markers consumed, no more written
}

TEST_F(FifoProcessor, OnlyOneWorkerPausesAndStopWakesIt)
{
	UTL_atomic_fifo<int*> in(4), out(4);
	auto* stage = new doubler(2, &in, &out, 310.0f);
	in.write(item(1), -1);
	in.write(item(2), -1);
	int* v = nullptr;
	ASSERT_TRUE(out.read(v, k_wait_ms));
	delete v;
	ASSERT_TRUE(out.read(v, k_wait_ms)); // the second worker did not pause behind the first
	delete v;
	// Wherever the workers are (about to pause, or in the pause), the stop
	// does not wait it out: it takes far less than the 310 s pause, however
	// loaded the machine.
	const auto t0 = clock_type::now();
	delete stage;
	EXPECT_LT(clock_type::now() - t0, std::chrono::seconds(60));
}

// A stage whose one worker is held inside `process` until the test opens the
// gate; it then asks for a long pause.
class gated : public UTL_fifo_processor<int*, int*> {
public:
	gated(UTL_atomic_fifo<int*>* in, UTL_atomic_fifo<int*>* out) : UTL_fifo_processor(1, in, out, nullptr, "Gated")
	{
		start();
	}
	~gated() override { stop(); }
	void open()
	{
		std::lock_guard<std::mutex> l(m_);
		open_ = true;
		cv_.notify_all();
	}
	std::atomic<bool> inside{false};

protected:
	float process(int* const& in, int*& out) override
	{
		inside = true;
		std::unique_lock<std::mutex> l(m_);
		cv_.wait(l, [&] { return open_; });
		out = in;
		return 310.0f;
	}

private:
	std::mutex m_;
	std::condition_variable cv_;
	bool open_ = false;
};

// The stop comes after the worker's last look at its pause flag and before
// its pause: it still does not wait the pause out.
TEST_F(FifoProcessor, AStopJustBeforeAPauseEndsThePause)
{
	UTL_atomic_fifo<int*> in(1), out(4);
	auto* stage = new gated(&in, &out);
	ASSERT_TRUE(in.write(item(1), -1));
	while (!stage->inside)
		std::this_thread::yield();
	std::atomic<bool> stopped{false};
	std::thread stopper([&] {
		delete stage;
		stopped = true;
	});
	// The stop has been through its wake once its end marker fills the
	// one-place input queue.
	int probe = 0;
	for (;;) {
		if (!in.write(&probe, 0))
			break;
		int* back = nullptr;
		ASSERT_TRUE(in.read(back, 0));
		std::this_thread::yield();
	}
	const auto t1 = clock_type::now();
	stage->open();
	int* v = nullptr;
	ASSERT_TRUE(out.read(v, k_wait_ms));
	delete v;
	stopper.join();
	EXPECT_TRUE(stopped.load());
	EXPECT_LT(clock_type::now() - t1, std::chrono::seconds(60)) << "the stop waits out the worker's 310 s pause";
}

// The line a stage prints on standard output as it stops: each share of its
// workers' time, in percent. A stage without a measured millisecond says 0%
// of each.
TEST_F(FifoProcessor, TheStatisticsLineGivesEachShareOfTheTime)
{
	test_support::LogCapture log;
	UTL_atomic_fifo<int*> in(4), out(4);
	testing::internal::CaptureStdout();
	delete new doubler(0, &in, &out);
	const std::string idle = testing::internal::GetCapturedStdout();
	EXPECT_NE(idle.find("Doubler: 0.0% wait input, 0.0% work, 0.0% wait output.\n"), std::string::npos) << idle;
	EXPECT_FALSE(log.contains("wait input")) << log.text();

	// One worker that pauses 50 ms after each item: the second item waits
	// that long, so the shares are of a time of at least 50 ms.
	testing::internal::CaptureStdout();
	auto* stage = new doubler(1, &in, &out, 0.05f);
	in.write(item(1), -1);
	in.write(item(2), -1);
	for (int i = 0; i < 2; ++i) {
		int* v = nullptr;
		ASSERT_TRUE(out.read(v, k_wait_ms));
		delete v;
	}
	delete stage;
	const std::string printed = testing::internal::GetCapturedStdout();
	const size_t at = printed.find("Doubler:");
	const std::string text = at == std::string::npos ? printed : printed.substr(at);
	double wait_in = -1, work = -1, wait_out = -1;
	ASSERT_EQ(sscanf(text.c_str(), "Doubler: %lf%% wait input, %lf%% work, %lf%% wait output.", &wait_in, &work,
			 &wait_out),
		  3)
		<< text;
	EXPECT_GT(wait_in, 0) << text;
	EXPECT_NEAR(wait_in + work + wait_out, 100.0, 0.2) << text;
}

TEST_F(FifoProcessor, CleanupRunsOnEveryWorker)
{
	UTL_atomic_fifo<int*> in(8), out(8);
	auto* stage = new doubler(4, &in, &out);
	stage->stop();
	EXPECT_EQ(stage->cleaned.load(), 4);
	delete stage;
}

TEST_F(ByteBudget, BoundsBytesInFlightAndGrantsAnOversizedRequestAlone)
{
	UTL_byte_budget budget(100);
	budget.acquire(60);
	std::atomic<bool> granted{false};
	std::thread t([&] {
		budget.acquire(50);
		granted = true;
	});
	while (budget.waiting() == 0)
		std::this_thread::yield();
	EXPECT_FALSE(granted.load()); // 60 + 50 do not fit: it waits
	budget.release(60);
	t.join();
	EXPECT_TRUE(granted.load());
	budget.release(50);
	budget.acquire(1000); // larger than the whole budget, granted when alone
	EXPECT_EQ(budget.in_flight(), 1000u);
	budget.release(1000);
	EXPECT_EQ(budget.peak(), 1000u);
}

} // namespace
