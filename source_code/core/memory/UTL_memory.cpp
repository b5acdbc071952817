/*
 * Holds a reserve block from start-up that is released on the first allocation failure, and
 * reports memory use. UTL_init_reserve_fund must run first: it fills the reserve and installs the
 * C++ new handler. After that, a failed operator new or malloc_retry frees the reserve and
 * retries, and UTL_are_we_mem_panicked then reports true. A later failure with nothing left throws
 * std::bad_alloc or raises the out-of-memory alert. The report half reads /proc/self/status,
 * /proc/meminfo and /proc/self/smaps, and prints each mapped region, the unmapped gaps between
 * them and the totals to a file. It can also return the figures as a memory_stat_struct.
 */
#include "core/memory/UTL_memory.h"

#include <atomic>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <new>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/utils/UTL_log.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_stat.h"
#include "core/utils/UTL_translate.h"

namespace {

// Null once released, or when the start-up malloc failed; release_reserve only ever moves it from
// non-null to null.
std::atomic<void*> reserve_block{nullptr};
// Set to 1 when the reserve is freed or a malloc_can_fail call returns null; nothing here sets it
// back to 0.
std::atomic<int> are_we_panicked{0};

// Exactly one thread frees the reserve, however many fail at once.
bool release_reserve()
{
	void* block = reserve_block.load();
	// Two racing failures may both load the block, but only the one whose exchange succeeds frees
	// it; the other gets false.
	if (block && reserve_block.compare_exchange_strong(block, nullptr)) {
		free(block);
		are_we_panicked.store(1);
		return true;
	}
	return false;
}

// As the new handler, operator new calls it after each failed attempt. Returning makes new try
// again with the freed reserve, and once nothing is left it throws bad_alloc.
void mem_retry_cpp()
{
	if (release_reserve())
		return; // the allocator tries again
	throw std::bad_alloc();
}

// Built during static initialisation with DumpMemCmd as its handler.
UTL_remote_cmd dump_mem_now("Dump Memory Info", DumpMemCmd);

} // namespace

void UTL_init_reserve_fund()
{
	// If this malloc fails the null is stored, so a later failure finds no reserve: new throws at
	// once and malloc_retry goes straight to the alert.
	void* block = malloc(k_reserve_fund_bytes);
	// Touch the reserve so the pages are really ours, not just promised.
	if (block)
		memset(block, 0, k_reserve_fund_bytes);
	reserve_block.store(block);
	std::set_new_handler(mem_retry_cpp);
}

bool UTL_reserve_fund_held()
{
	return reserve_block.load() != nullptr;
}

void* malloc_retry(size_t size)
{
	if (void* p = malloc(size))
		return p;
	// The alert comes before the retry only when nothing could be released, because another thread
	// took the reserve or it was never held.
	if (!release_reserve())
		UTL_total_mem_fail_msg();
	if (void* p = malloc(size))
		return p;
	UTL_total_mem_fail_msg();
	// Reached only on a worker thread, whose alert ended the thread; never here.
	abort();
}

void* malloc_can_fail(size_t size)
{
	// No retry and no reserve release: the caller must handle null, and the flag shows later code
	// that memory ran short.
	void* p = malloc(size);
	if (!p)
		are_we_panicked.store(1);
	return p;
}

bool UTL_are_we_mem_panicked()
{
	return are_we_panicked.load() != 0;
}

void UTL_total_mem_fail_msg()
{
	// Frees the reserve first, if still held, so the alert's strings and lookup are built with
	// that memory available.
	release_reserve();
	__MACIBM_alert(
		0, UTL_translate_string("Aviorel is totally out of memory.", 0),
		UTL_translate_string(
			"Next time, turn down your rendering settings or remove add-ons to avoid this problem.", 0),
		UTL_translate_string(
			"If you cannot restart Aviorel you may have to delete your preferences, in the Output folder.",
			0),
		UTL_lookup_url("/_lookup_10_/no_mem.html"), 2, "source_code/core/memory/UTL_memory", 1103);
}

// ---------------------------------------------------------------------------
// Memory report

const char* sm_string(unsigned char mode)
{
	// read_regions assigns only codes 1 to 4; any other value prints as Unknown.
	switch (mode) {
	case 1:
		return "Copy-on-write";
	case 2:
		return "Private";
	case 3:
		return "Empty";
	case 4:
		return "Shared";
	case 5:
		return "True-Shared";
	case 6:
		return "Private-Aliased";
	case 7:
		return "Shared-Aliased";
	default:
		return "Unknown";
	}
}

void UTL_format_mem_size(char* out, size_t out_size, uint64_t v)
{
	const double d = double(v);
	// The lower thresholds are 1.4 units (1468006.4 = 1.4 × 1048576, 1433.6 = 1.4 × 1024), and the
	// shift truncates: 2000000 bytes passes 1468006.4 and prints as "    1M", since 2000000 >> 20
	// is 1.
	if (d > 14.0 * 1073741824.0)
		snprintf(out, out_size, "%5u%c", unsigned(v >> 30), 'G');
	else if (d > 1468006.4)
		snprintf(out, out_size, "%5u%c", unsigned(v >> 20), 'M');
	else if (d > 1433.6)
		snprintf(out, out_size, "%5u%c", unsigned(v >> 10), 'K');
	else
		snprintf(out, out_size, "%5u%c", unsigned(v), 'B');
}

namespace {

struct region_info {
	uint64_t start = 0, end = 0;
	uint64_t rss_private = 0, rss_shared = 0;
	unsigned char mode = 0;
	std::string file;
};

// Reads "Key:   123 kB" style values from a /proc file.
uint64_t proc_value_kb(const char* path, const char* key)
{
	// The first line that starts with the key wins, so keys carry their colon: "Active:" does not
	// match "Active(anon):". A missing file or key gives 0.
	std::ifstream f(path);
	std::string line;
	const size_t klen = strlen(key);
	while (std::getline(f, line))
		if (line.compare(0, klen, key) == 0)
			return strtoull(line.c_str() + klen, nullptr, 10) * 1024;
	return 0;
}

std::string sz(uint64_t v)
{
	char buf[32];
	UTL_format_mem_size(buf, sizeof buf, v);
	return buf;
}

// The process's regions with their resident pages, from /proc/self/smaps.
std::vector<region_info> read_regions()
{
	std::vector<region_info> regions;
	std::ifstream f("/proc/self/smaps");
	std::string line;
	while (std::getline(f, line)) {
		uint64_t a, b;
		char perms[8] = {};
		// A line opens a new region only when it yields two hex addresses and a permission string
		// and has no colon in its first nine characters. Other lines are the current region's
		// key/value lines.
		if (sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64 " %7s", &a, &b, perms) == 3 && line.find(':') > 8) {
			region_info r;
			r.start = a;
			r.end = b;
			const bool shared = perms[3] == 's';
			const bool writable = perms[1] == 'w';
			std::istringstream ls(line);
			std::string range, p, off, dev, inode, path;
			ls >> range >> p >> off >> dev >> inode;
			std::getline(ls, path);
			const size_t first = path.find_first_not_of(' ');
			path = first == std::string::npos ? std::string() : path.substr(first);
			r.file = path;
			// Shared maps get 4 and file-backed private maps get 1. Anonymous maps get 3 when
			// neither readable nor writable (as "---p") and 2 otherwise.
			r.mode = shared ? 4 : (path.empty() ? (perms[0] == '-' && !writable ? 3 : 2) : 1);
			regions.push_back(r);
		} else if (!regions.empty()) {
			region_info& r = regions.back();
			if (line.compare(0, 14, "Private_Clean:") == 0 || line.compare(0, 14, "Private_Dirty:") == 0)
				r.rss_private += strtoull(line.c_str() + line.find(':') + 1, nullptr, 10) * 1024;
			else if (line.compare(0, 13, "Shared_Clean:") == 0 || line.compare(0, 13, "Shared_Dirty:") == 0)
				r.rss_shared += strtoull(line.c_str() + line.find(':') + 1, nullptr, 10) * 1024;
		}
	}
	return regions;
}

} // namespace

void dump_mem_stats(FILE* file, memory_stat_struct* stats)
{
	memory_stat_struct s{};
	s.page_size = uint64_t(sysconf(_SC_PAGESIZE));
	s.vsize_reported = proc_value_kb("/proc/self/status", "VmSize:");
	s.rsize = proc_value_kb("/proc/self/status", "VmRSS:");
	s.free_mem = proc_value_kb("/proc/meminfo", "MemFree:");
	s.active_mem = proc_value_kb("/proc/meminfo", "Active:");
	s.inactive_mem = proc_value_kb("/proc/meminfo", "Inactive:");
	s.wired_mem = proc_value_kb("/proc/meminfo", "Unevictable:");
	// Swap figures are byte counts already (the kernel reports kB).
	s.swap_total = proc_value_kb("/proc/meminfo", "SwapTotal:");
	s.swap_avail = proc_value_kb("/proc/meminfo", "SwapFree:");
	s.swap_used = s.swap_total > s.swap_avail ? s.swap_total - s.swap_avail : 0;

	if (file) {
		fprintf(file, "OS X Info:\n");
		const struct {
			const char* label;
			uint64_t v;
			const char* note;
		} rows[] = {
			{"Page size:", s.page_size, "size of one memory page"},
			{"Vsize (reported):", s.vsize_reported, "virtual size of this process"},
			{"Rsize:", s.rsize, "resident size of this process"},
			{"Free pages:", s.free_mem, "memory nobody uses"},
			{"Active Pages:", s.active_mem, "memory in active use"},
			{"Inactive Pages:", s.inactive_mem, "memory that can be reclaimed"},
			{"Wired Pages:", s.wired_mem, "memory that cannot be paged out"},
			{"Total Swap Pages:", s.swap_total, "swap space"},
			{"Avail Swap Pages:", s.swap_avail, "swap space free"},
			{"Used  Swap Pages:", s.swap_used, "swap space in use"},
		};
		for (const auto& r : rows)
			fprintf(file, "    %-20s %s  %s\n", r.label, sz(r.v).c_str(), r.note);
		fprintf(file, "    I will now print the entire map of virtual memory.\n");
		fprintf(file, "        Address           Size    r-private r-shared sharing-mode (ref count)\n");
	}

	uint64_t prev_end = 0;
	for (const region_info& r : read_regions()) {
		// Regions must come in ascending address order, as smaps lists them, and the first one
		// only sets prev_end. A region ending at 0x1000 followed by one starting at 0x3000 adds a
		// gap of 0x2000.
		if (prev_end != 0 && r.start != prev_end) {
			const uint64_t gap = r.start - prev_end;
			s.total_gap += gap;
			if (gap > s.largest_gap)
				s.largest_gap = gap;
			if (file)
				fprintf(file, "        0x%08" PRIX64 "      %s               --------\n", prev_end,
					sz(gap).c_str());
		}
		const uint64_t size = r.end - r.start;
		// Mode-3 regions count as empty space, not toward total_vsize, but their resident pages
		// are still added below.
		if (r.mode == 3) {
			s.total_empty += size;
			if (size > s.largest_empty)
				s.largest_empty = size;
		} else {
			s.total_vsize += size;
		}
		s.private_rsize += r.rss_private;
		s.shared_rsize += r.rss_shared;
		s.total_rsize += r.rss_private + r.rss_shared;
		if (file) {
			const size_t slash = r.file.rfind('/');
			const std::string name = slash == std::string::npos ? r.file : r.file.substr(slash + 1);
			// The reference-count column is always printed as 1.
			fprintf(file, "        0x%08" PRIX64 "      %s       %s %s   %20s (%3d)       %s\n", r.start,
				sz(size).c_str(), sz(r.rss_private).c_str(), sz(r.rss_shared).c_str(),
				sm_string(r.mode), 1, name.c_str());
		}
		prev_end = r.end;
	}

	const struct mallinfo2 mi = mallinfo2();
	// Bytes handed out from the heap arenas plus bytes in mmapped chunks.
	s.malloc_in_use = mi.uordblks + mi.hblkhd;
	if (file) {
		const struct {
			const char* label;
			uint64_t v;
			const char* note;
		} totals[] = {
			{"Total vsize:", s.total_vsize, "all regions in use"},
			{"Total rsize:", s.total_rsize, "all resident memory"},
			{"Shared rsize:", s.shared_rsize, "resident memory shared with others"},
			{"Private rsize:", s.private_rsize, "resident memory of our own"},
			{"Largest free:", s.largest_empty, "largest empty region"},
			{"Total free:", s.total_empty, "all empty regions"},
			{"Largest gap:", s.largest_gap, "largest unmapped gap"},
			{"Total gap:", s.total_gap, "all unmapped gaps"},
		};
		for (const auto& t : totals)
			fprintf(file, "    %-20s %s  %s\n", t.label, sz(t.v).c_str(), t.note);
	}
	if (stats)
		*stats = s;
	// Any file other than stdout is closed here, so callers must not use it afterwards.
	if (file && file != stdout)
		fclose(file);
}

void dump_mem_stats(const char* reason)
{
	// The first dump of the run truncates MemoryLog.txt and later dumps append. If the open fails,
	// the report goes to stdout, which the callee leaves open.
	static int first_dump = 1;
	xer_printf("I am dumping information about memory to MemoryLog.txt.  This memory dump was generated by: %s.\n",
		   reason);
	char path[512];
	snprintf(path, sizeof path, "%sMemoryLog.txt", app_path.c_str());
	FILE* f = fopen(path, first_dump ? "w" : "a");
	first_dump = 0;
	memory_stat_struct stats;
	dump_mem_stats(f ? f : stdout, &stats);
}

void DumpMemCmd()
{
	dump_mem_stats("Remote command (from plugin)");
}
