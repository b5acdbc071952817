#ifndef UTL_TIME_H
#define UTL_TIME_H

// The microsecond clock that time-outs are measured against: the monotonic
// clock plus an offset that only tests move, so a test can let a minute of
// silence pass at once instead of waiting for it. Safe from any thread.

#include <cstdint>

// Microseconds on the monotonic clock, plus the offset.
uint64_t UTL_microseconds();

// Moves the clock forward by `us` (tests only; never backwards).
void UTL_microseconds_advance(uint64_t us);
// How many times the clock has been read since the process started: a test
// that moved it can wait until a watcher has looked at it again, instead of
// sleeping for the watcher's sake.
uint64_t UTL_microseconds_reads();

#endif
