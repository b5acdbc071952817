#ifndef UTL_LOG_H
#define UTL_LOG_H

// The log: timed, prioritised and tagged lines from any thread collect in a
// ring of four 16 KiB blocks and reach the log stream `xer` in the order they
// were written: a block at a time when the ring is full, and all of it on a
// flush and at exit. The file never lags the ring by more than a second (a
// line written a second or more after the last flush flushes it, and a frame
// loop calls aviorel_log_flush_if_due), and an uncaught exception flushes it
// before the process ends, so a run that is killed or aborts keeps its log.

#include <cstdarg>
#include <cstdint>
#include <string>

extern "C" {
void aviorel_log_start();
void aviorel_log_write(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void aviorel_log_write_va(int priority, const char* tag, const char* fmt, va_list args);
void aviorel_log_flush();
// Flushes when the last flush is a second old or more; cheap, for every frame.
void aviorel_log_flush_if_due();
void aviorel_dump_log_to_disk();
}

// Raw diagnostic text straight into `xer`, from any thread. It is serialised
// with the ring's own writes to the stream, and the ring's text written before
// it goes into the stream first: lines never interleave, and the file keeps
// the order in which ring and raw text were written.
void xer_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void xer_write(const std::string& text);
void xer_flush();

// The clock the log counts its second between flushes on, in milliseconds
// (tests hand in one of their own, so that the second passes when they say;
// null takes the monotonic clock again).
void UTL_log_set_clock(uint64_t (*now_ms)());

// The crash-reporter start ("--report_crash" or "--send_report").
bool IsSimACrashReporter();
// The crash window of a crash-reporter start: this program has none, so it
// does nothing unless a window was handed in (tests hand in one that
// records the call; null takes it out again).
void UTL_crash_report_show_modal_crash_win(const std::string& dump_file, const std::string& report);
void UTL_set_crash_report_window(void (*window)(const std::string& dump_file, const std::string& report));

// Priority texts "D/", "I/", "W/", "E/" for 0 to 3, then a null entry.
extern const char* const aviorel_log_priority_text[5];

enum { k_log_block_size = 16384, k_log_block_count = 4, k_log_line_max = 4096 };

#endif
