#ifndef UTL_MEMORY_H
#define UTL_MEMORY_H

// The memory-failure policy. A 75 MiB reserve is held from start-up on; the
// first allocation that fails releases it so the program can carry on, and the
// next failure ends the program through a clean out-of-memory alert.

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { k_reserve_fund_bytes = 0x4B00000 };

void UTL_init_reserve_fund();
// For allocations that must succeed: never returns null.
void* malloc_retry(size_t size);
// For allocations whose work may be skipped: null on failure.
void* malloc_can_fail(size_t size);
bool UTL_are_we_mem_panicked();
// The out-of-memory alert (mode 2); does not return on the main thread.
void UTL_total_mem_fail_msg();
// True while the reserve is still held.
bool UTL_reserve_fund_held();

struct memory_stat_struct {
	uint64_t page_size;
	uint64_t vsize_reported;
	uint64_t rsize;
	uint64_t free_mem, active_mem, inactive_mem, wired_mem;
	uint64_t swap_total, swap_avail, swap_used;
	uint64_t total_rsize, total_vsize, private_rsize, shared_rsize;
	uint64_t total_empty, largest_empty, largest_gap, total_gap;
	uint64_t malloc_in_use;
};

const char* sm_string(unsigned char mode);
void dump_mem_stats(const char* reason);
void dump_mem_stats(FILE* file, memory_stat_struct* stats);
void DumpMemCmd();
// A byte count as "%5u%c": G above 14 GiB, M above 1.4 MiB, K above 1.4 KiB, else B.
void UTL_format_mem_size(char* out, size_t out_size, uint64_t bytes);

#endif
