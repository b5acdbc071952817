#include "core/thread/UTL_time.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<uint64_t> s_offset_us{0};
std::atomic<uint64_t> s_reads{0};

} // namespace

uint64_t UTL_microseconds()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	s_reads.fetch_add(1, std::memory_order_relaxed);
	return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u + s_offset_us.load();
}

void UTL_microseconds_advance(uint64_t us)
{
	s_offset_us += us;
}

uint64_t UTL_microseconds_reads()
{
	return s_reads.load(std::memory_order_relaxed);
}
