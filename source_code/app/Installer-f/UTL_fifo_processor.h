#ifndef UTL_FIFO_PROCESSOR_H
#define UTL_FIFO_PROCESSOR_H

// One stage of a worker chain: N worker threads that each read an input item,
// turn it into an output item with `process`, write that to the output queue
// and pause for the seconds `process` returned. A null input is the end marker:
// stop() writes one per worker behind everything already queued, so all
// queued items are processed before the workers end.
//
// Every concrete stage calls stop() first thing in its destructor: the workers
// must be joined while the concrete object (whose `process` they call) still
// exists. The base destructor stops the stage too, for stages without state.
//
// `process` may leave its output null: nothing is written for that input
// (used when one output stands for several inputs, as for the pieces of one
// large file).

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/UTL_atomic_fifo.h"
#include "app/Installer-f/UTL_main_wait.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_log.h"

template <typename In, typename Out>
class UTL_fifo_processor {
public:
	UTL_fifo_processor(int thread_count, UTL_atomic_fifo<In>* in, UTL_atomic_fifo<Out>* out, const In& end_marker,
			   const std::string& name)
	    : name(name), in_fifo(in), out_fifo(out), end_marker(end_marker)
	{
		UTL_semaphore_create(&pause_sem, 0);
		thread_count_ = thread_count > 0 ? thread_count : 0;
	}

	virtual ~UTL_fifo_processor()
	{
		stop();
		UTL_semaphore_destroy(pause_sem);
	}

	UTL_fifo_processor(const UTL_fifo_processor&) = delete;
	UTL_fifo_processor& operator=(const UTL_fifo_processor&) = delete;

	// Starts the workers. Called by the concrete stage's constructor once it
	// is fully built, since the first item calls the concrete `process`.
	void start()
	{
		for (int i = 0; i < thread_count_; ++i) {
			std::pair<pthread_t, pthread_t> t;
			UTL_thread_create(fifo_processor_worker_cb, this, &t.first, &t.second, nullptr);
			threads.push_back(t);
		}
	}

	// Ends every pause for good, writes the end markers (unless the owner
	// has), joins the workers and prints the stage's statistics. Idempotent.
	void stop()
	{
		if (stopped_.exchange(true))
			return;
		end_pauses();
		if (!markers_sent)
			send_end_markers();
		for (auto& t : threads)
			UTL_thread_join(&t.first, &t.second);
		print_statistics();
		threads.clear();
	}

	// Writes one end marker per worker, waiting for room (in slices, so a
	// fatal alert of a worker that has died still reaches the main thread).
	void send_end_markers()
	{
		for (size_t i = 0; i < threads.size(); ++i)
			UTL_main_wait([&](int slice_ms) { return in_fifo->write(end_marker, slice_ms); });
		markers_sent = true;
	}

	// Ends the pause a worker is in, and every later one: the stage is being
	// stopped or cancelled. No pause can begin afterwards, however the call
	// falls against a worker that is about to pause (see the worker loop).
	void end_pauses()
	{
		pauses_ended_.store(true);
		wake_sleeper();
	}

	// Ends a pause early: one unit to the pause semaphore, then wait until the
	// worker has left its pause.
	void wake_sleeper()
	{
		int one = 1;
		if (!sleeping.compare_exchange_strong(one, 1))
			return;
		UTL_semaphore_inc(pause_sem);
		for (one = 1; sleeping.compare_exchange_strong(one, 1); one = 1)
			sched_yield();
	}

	bool is_sleeping()
	{
		int one = 1;
		return sleeping.compare_exchange_strong(one, 1);
	}

	std::string name;
	UTL_atomic_fifo<In>* in_fifo;
	UTL_atomic_fifo<Out>* out_fifo;
	In end_marker;
	std::vector<std::pair<pthread_t, pthread_t>> threads;
	bool markers_sent = false;
	UTL_semaphore* pause_sem = nullptr;
	std::atomic<int> sleeping{0};
	std::atomic<int> ms_wait_input{0};
	std::atomic<int> ms_wait_output{0};
	std::atomic<int> ms_work{0};

protected:
	// Makes the output for one input, takes over (and deletes) the input, and
	// returns the seconds to pause before the next item (0 or less: none).
	virtual float process(const In& in, Out& out) = 0;
	// Called by each worker on its own thread after it has left its loop.
	virtual void cleanup() {}
	// Called by a worker that finds its input queue empty, before it waits
	// for the next item: the moment to finish work held back for a batch.
	// Returns how long to wait before calling it again in milliseconds, or
	// -1 to wait for the next item however long that takes.
	virtual int before_wait() { return -1; }

	virtual void fifo_processor_worker()
	{
		uint64_t wait_in = 0, wait_out = 0, work = 0;
		uint64_t t0 = now_us();
		for (;;) {
			In item{};
			if (!in_fifo->read(item, 0))
				while (!in_fifo->read(item, before_wait())) {
				}
			const uint64_t t1 = now_us();
			wait_in += t1 - t0;
			if (item == end_marker)
				break;
			Out out{};
			const float pause = process(item, out);
			const uint64_t t2 = now_us();
			if (out != Out{})
				out_fifo->write(out, -1);
			const uint64_t t3 = now_us();
			if (pause > 0 && !pauses_ended_.load()) {
				int zero = 0;
				if (sleeping.compare_exchange_strong(zero, 1)) {
					// Looked at again after announcing the pause: either
					// end_pauses sees `sleeping` and wakes this wait, or
					// this look sees its flag (both sides store, then
					// load, in one total order).
					if (!pauses_ended_.load())
						UTL_semaphore_dec(pause_sem, int(std::min(pause, 86400.0f) * 1000.0f));
					int one = 1;
					sleeping.compare_exchange_strong(one, 0);
				}
			}
			work += t2 - t1;
			wait_out += t3 - t2;
			t0 = t3;
		}
		ms_wait_input += int(wait_in / 1000);
		ms_wait_output += int(wait_out / 1000);
		ms_work += int(work / 1000);
		cleanup();
	}

private:
	static void* fifo_processor_worker_cb(void* arg)
	{
		static_cast<UTL_fifo_processor*>(arg)->fifo_processor_worker();
		return nullptr;
	}

	static uint64_t now_us()
	{
		timespec ts;
		clock_gettime(CLOCK_MONOTONIC, &ts);
		return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
	}

	void print_statistics()
	{
		const float total = float(ms_wait_input.load() + ms_wait_output.load() + ms_work.load());
		// A stage that lived less than a millisecond spent no measured time
		// on anything: 0% of each, not a division by zero.
		const auto share = [total](int ms) { return total > 0 ? double(100.0f * float(ms) / total) : 0.0; };
		printf("%s: %.1f%% wait input, %.1f%% work, %.1f%% wait output.\n", name.c_str(),
		       share(ms_wait_input.load()), share(ms_work.load()), share(ms_wait_output.load()));
	}

	int thread_count_ = 0;
	std::atomic<bool> stopped_{false};
	std::atomic<bool> pauses_ended_{false};
};

#endif
