#ifndef UTL_TIME_H
#define UTL_TIME_H

// The microsecond clock that time-outs are measured against: the monotonic
// clock plus an offset that only tests move, so a test can let a minute of
// silence pass at once instead of waiting for it. Safe from any thread.

#include <cstdint>
#include <ctime>

// Microseconds on the monotonic clock, plus the offset.
uint64_t UTL_microseconds();

// Moves the clock forward by `us` (tests only; never backwards).
void UTL_microseconds_advance(uint64_t us);
// How many times the clock has been read since the process started: a test
// that moved it can wait until a watcher has looked at it again, instead of
// sleeping for the watcher's sake.
uint64_t UTL_microseconds_reads();

// Calendar conversions through the C library's time-zone state. With TZ unset,
// glibc reads the zone again on every mktime, freeing and re-making state that
// localtime_r on another thread reads; it guards that with a lock of its own,
// which thread checkers cannot see. Every conversion in the program goes
// through these, which take one lock of ours. Safe from any thread.
tm UTL_local_time(time_t when);
tm UTL_utc_time(time_t when);
// The time of local calendar fields (mktime: daylight saving found by the
// system when tm_isdst is negative); -1 when they name no representable time.
time_t UTL_time_from_local(tm fields);

#endif
