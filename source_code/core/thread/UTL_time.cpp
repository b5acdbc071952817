/*
 * Implements the test-movable microsecond clock and the calendar conversions. The conversions
 * share one mutex, so only one of them touches the C library's time-zone state at a time.
 */
#include "core/thread/UTL_time.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

std::atomic<uint64_t> s_offset_us{0};
std::atomic<uint64_t> s_reads{0};

std::mutex& zone_lock()
{
	// A function-local static is constructed on first use, so the lock exists even when a
	// conversion runs during static initialisation.
	static std::mutex lock;
	return lock;
}

} // namespace

uint64_t UTL_microseconds()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	s_reads.fetch_add(1, std::memory_order_relaxed);
	// 2 s and 1999 ns give 2000001 us, to which the offset is then added.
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

tm UTL_local_time(time_t when)
{
	std::lock_guard<std::mutex> guard(zone_lock());
	tm t{};
	localtime_r(&when, &t);
	return t;
}

tm UTL_utc_time(time_t when)
{
	std::lock_guard<std::mutex> guard(zone_lock());
	tm t{};
	gmtime_r(&when, &t);
	return t;
}

time_t UTL_time_from_local(tm fields)
{
	std::lock_guard<std::mutex> guard(zone_lock());
	return mktime(&fields);
}
