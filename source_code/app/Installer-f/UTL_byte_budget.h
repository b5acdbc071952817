#ifndef UTL_BYTE_BUDGET_H
#define UTL_BYTE_BUDGET_H

// A budget of bytes in flight through a worker chain. A producer takes bytes
// before it makes data and the consumer gives them back once the data is gone,
// so the chain holds at most `limit` bytes whatever the sizes of the files it
// moves. A request larger than the whole budget is granted once nothing else
// is in flight, so no request can wait for ever.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class UTL_byte_budget {
public:
	explicit UTL_byte_budget(uint64_t limit) : limit_(limit) {}

	// Blocks until `bytes` fit; returns what was taken (to be given back).
	uint64_t acquire(uint64_t bytes)
	{
		std::unique_lock<std::mutex> lock(m_);
		++waiting_;
		cv_.wait(lock, [&] { return in_flight_ == 0 || in_flight_ + bytes <= limit_; });
		--waiting_;
		in_flight_ += bytes;
		if (in_flight_ > peak_)
			peak_ = in_flight_;
		return bytes;
	}

	void release(uint64_t bytes)
	{
		{
			std::lock_guard<std::mutex> lock(m_);
			in_flight_ = bytes > in_flight_ ? 0 : in_flight_ - bytes;
		}
		cv_.notify_all();
	}

	uint64_t in_flight()
	{
		std::lock_guard<std::mutex> lock(m_);
		return in_flight_;
	}
	// Callers inside acquire, waiting for bytes or about to take them.
	int waiting()
	{
		std::lock_guard<std::mutex> lock(m_);
		return waiting_;
	}
	uint64_t peak()
	{
		std::lock_guard<std::mutex> lock(m_);
		return peak_;
	}

private:
	std::mutex m_;
	std::condition_variable cv_;
	uint64_t limit_;
	uint64_t in_flight_ = 0;
	uint64_t peak_ = 0;
	int waiting_ = 0;
};

#endif
