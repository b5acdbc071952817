#include "core/utils/UTL_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <sched.h>

#include "core/memory/UTL_memory.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"

const char* const aviorel_log_priority_text[5] = {"D/", "I/", "W/", "E/", nullptr};

namespace {

struct log_block {
	char text[k_log_block_size];
	int used;    // bytes filled
	int written; // bytes of those already passed to xer
};

// The ring in age order: gDebugLog[(gDebugLogFront + i) % 4] is the i-th
// oldest block. A fixed array, so recycling a block allocates nothing and the
// blocks stay reachable until the process ends.
log_block* gDebugLog[k_log_block_count];
int gDebugLogFront = 0;
int gDebugLogBlocks = 0;
int gDebugLogLock = 0;
char s_line[k_log_line_max];

void write_block_to_xer(log_block* b)
{
	if (b->written < b->used) {
		xer.write(b->text + b->written, b->used - b->written);
		b->written = b->used;
	}
}

// Appends bytes to the ring; the caller holds the log lock.
void aviorel_log_write_raw_internal(const char* begin, const char* end)
{
	if (gDebugLogBlocks == 0)
		return; // no ring yet (crash-reporter start): nothing is logged
	for (int i = 0; i < gDebugLogBlocks; ++i) {
		if (begin == end)
			return;
		log_block* b = gDebugLog[(gDebugLogFront + i) % gDebugLogBlocks];
		const int room = k_log_block_size - b->used;
		const int take = int(end - begin) < room ? int(end - begin) : room;
		memcpy(b->text + b->used, begin, size_t(take));
		b->used += take;
		begin += take;
	}
	if (begin == end)
		return;
	while (begin != end) {
		log_block* b = gDebugLog[gDebugLogFront];
		write_block_to_xer(b);
		b->used = b->written = 0;
		gDebugLogFront = (gDebugLogFront + 1) % gDebugLogBlocks; // now the newest
		const int take = int(end - begin) < k_log_block_size ? int(end - begin) : k_log_block_size;
		memcpy(b->text, begin, size_t(take));
		b->used = take;
		begin += take;
	}
	xer.flush();
}

// Passes every block's unwritten text to xer, oldest first.
void pass_unwritten_locked()
{
	for (int i = 0; i < gDebugLogBlocks; ++i)
		write_block_to_xer(gDebugLog[(gDebugLogFront + i) % gDebugLogBlocks]);
}

// When the ring last went to the file, in milliseconds of the monotonic clock.
uint64_t s_last_flush_ms = 0;

// Another clock for the second between flushes (UTL_log_set_clock); null:
// the monotonic clock.
std::atomic<uint64_t (*)()> s_clock{nullptr};

uint64_t now_ms()
{
	if (uint64_t(*clock)() = s_clock.load())
		return clock();
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
	return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

void flush_locked()
{
	pass_unwritten_locked();
	xer.flush();
	s_last_flush_ms = now_ms();
}

// A killed run keeps what it logged up to a second before.
void flush_if_due_locked()
{
	if (now_ms() - s_last_flush_ms >= 1000)
		flush_locked();
}

// An uncaught exception or another std::terminate: the log goes to the file
// before the process ends. The lock is taken if it can be; a thread that
// died holding it must not keep the log from the file.
std::terminate_handler s_previous_terminate = nullptr;

[[noreturn]] void flush_then_terminate()
{
	std::atomic_ref<int> word(gDebugLogLock);
	bool locked = false;
	for (int i = 0; i < 1000 && !(locked = word.exchange(1, std::memory_order_acquire) == 0); ++i)
		sched_yield();
	flush_locked();
	if (locked)
		word.store(0, std::memory_order_release);
	if (s_previous_terminate)
		s_previous_terminate();
	abort();
}

} // namespace

void UTL_log_set_clock(uint64_t (*now_ms)())
{
	s_clock.store(now_ms);
}

extern "C" void aviorel_log_start()
{
	UTL_critical_section_create(&gDebugLogLock);
	if (!s_previous_terminate)
		s_previous_terminate = std::set_terminate(flush_then_terminate);
	UTL_critical_section_guard guard(&gDebugLogLock);
	s_last_flush_ms = now_ms();
	while (gDebugLogBlocks < k_log_block_count) {
		log_block* b = static_cast<log_block*>(malloc_retry(sizeof(log_block)));
		b->used = b->written = 0;
		gDebugLog[gDebugLogBlocks++] = b;
	}
}

extern "C" void aviorel_log_write_va(int priority, const char* tag, const char* fmt, va_list args)
{
	UTL_critical_section_guard guard(&gDebugLogLock);
	float hrs, min, sec;
	xtim_class::xtim_hrs_min_sec(xtim.elapsed.load(std::memory_order_relaxed), hrs, min, sec);
	const char* ptext = priority >= 0 && priority <= 3 ? aviorel_log_priority_text[priority] : "";
	int len = snprintf(s_line, sizeof s_line, "%d:%02d:%06.3f %s%s: ", int(hrs), int(min), double(sec), ptext,
			   tag ? tag : "");
	if (len < 0)
		len = 0;
	if (len < k_log_line_max - 1) {
		va_list copy;
		va_copy(copy, args);
		const int n = vsnprintf(s_line + len, sizeof s_line - size_t(len), fmt, copy);
		va_end(copy);
		if (n > 0)
			len += n;
	}
	if (len > k_log_line_max - 1)
		len = k_log_line_max - 1;
	if (len == 0 || s_line[len - 1] != '\n')
		s_line[len++] = '\n';
	aviorel_log_write_raw_internal(s_line, s_line + len);
	flush_if_due_locked();
}

extern "C" void aviorel_log_write(int priority, const char* tag, const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	aviorel_log_write_va(priority, tag, fmt, args);
	va_end(args);
}

extern "C" void aviorel_log_flush()
{
	UTL_critical_section_guard guard(&gDebugLogLock);
	flush_locked();
}

extern "C" void aviorel_log_flush_if_due()
{
	UTL_critical_section_guard guard(&gDebugLogLock);
	flush_if_due_locked();
}

extern "C" void aviorel_dump_log_to_disk()
{
	aviorel_log_flush();
}

// Ring text written earlier goes into the stream first (into its buffer, not
// yet to the file), so a raw line never lands inside a ring line that a block
// boundary split, and the file keeps the order in which things were written.
void xer_write(const std::string& text)
{
	UTL_critical_section_guard guard(&gDebugLogLock);
	pass_unwritten_locked();
	xer << text;
}

void xer_flush()
{
	UTL_critical_section_guard guard(&gDebugLogLock);
	xer.flush();
}

void xer_printf(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	const std::string text = stl_vprintf(fmt, args);
	va_end(args);
	xer_write(text);
}

bool IsSimACrashReporter()
{
	return cmdline.has_option("--report_crash") || cmdline.has_option("--send_report");
}

namespace {
void (*s_crash_window)(const std::string&, const std::string&) = nullptr;
} // namespace

void UTL_set_crash_report_window(void (*window)(const std::string& dump_file, const std::string& report))
{
	s_crash_window = window;
}

void UTL_crash_report_show_modal_crash_win(const std::string& dump_file, const std::string& report)
{
	if (s_crash_window)
		s_crash_window(dump_file, report);
}
