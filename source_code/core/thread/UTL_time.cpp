#include "core/thread/UTL_time.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<uint64_t> s_offset_us{0};

} // namespace

uint64_t UTL_microseconds()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u + s_offset_us.load();
}

void UTL_microseconds_advance(uint64_t us)
{
	s_offset_us += us;
}
