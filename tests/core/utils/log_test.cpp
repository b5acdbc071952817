// The log ring and its log file. The ring is process-wide and is started once,
// so every case runs in a forked child whose ring starts empty; the child
// writes through a real log file and reports by exit status, and the parent
// checks the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Runs `body` in a child with `xer` open on `log`; the child's exit status is
// what `body` returns.
int in_child(const std::string& log, const std::function<int()>& body)
{
	return run_in_child([&] {
		xer.open(log, std::ios::out | std::ios::trunc);
		const int status = body();
		xer.close();
		_exit(status);
	});
}

size_t file_size(const std::string& path)
{
	return size_t(std::filesystem::file_size(path));
}

// The log's clock in the cases that hold it (UTL_log_set_clock).
uint64_t g_log_ms = 0;
uint64_t log_clock()
{
	return g_log_ms;
}

// A log line of exactly `bytes` bytes (prefix "0:00:00.000 I/TST: " included).
void write_line_of(int bytes)
{
	const int prefix = 19;
	aviorel_log_write(1, "TST", "%s", std::string(size_t(bytes - prefix - 1), 'x').c_str());
}

TEST(Log, LineFormatPriorityTagAndNewline)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	ASSERT_EQ(in_child(log,
			   [] {
				   aviorel_log_start();
				   xtim.elapsed = 133.457f;
				   aviorel_log_write(3, "INS", "Error %d in %s", 7, "file");
				   aviorel_log_write(0, "NET", "given newline\n");
				   xtim.elapsed = 3723.5f;
				   aviorel_log_write(1, "SYS", "%s", "");
				   aviorel_log_write(2, "GUI", "two\nlines");
				   aviorel_log_flush();
				   return 0;
			   }),
		  0);
	EXPECT_EQ(read_file(log), "0:02:13.457 E/INS: Error 7 in file\n"
				  "0:02:13.457 D/NET: given newline\n"
				  "1:02:03.500 I/SYS: \n"
				  "1:02:03.500 W/GUI: two\nlines\n");
}

TEST(Log, LongLinesAreCutTo4095BytesPlusNewline)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	struct Case {
		size_t message; // bytes after the 19-byte prefix
		std::string ends_with;
		size_t line;
	};
	const Case cases[] = {
		{4095 - 19, "x\n", 4096},     // exactly 4095: newline added in the last byte
		{5000, "x\n", 4096},	      // longer: cut, then the newline
		{4095 - 19 - 1, "x\n", 4095}, // room to spare
	};
	for (const Case& c : cases) {
		ASSERT_EQ(in_child(log,
				   [&] {
					   aviorel_log_start();
					   aviorel_log_write(1, "TST", "%s", std::string(c.message, 'x').c_str());
					   aviorel_log_flush();
					   return 0;
				   }),
			  0);
		const std::string text = read_file(log);
		EXPECT_EQ(text.size(), c.line) << c.message;
		EXPECT_EQ(text.rfind("0:00:00.000 I/TST: xxx", 0), 0u);
		EXPECT_EQ(text.substr(text.size() - 2), c.ends_with);
		EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
	}
}

TEST(Log, FullRingPassesTheOldestBlockOnFlushesWriteEachByteOnce)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	ASSERT_EQ(in_child(log,
			   [&] {
				   // The clock stands still: only the ring's filling and the
				   // flushes below move lines to the file.
				   UTL_log_set_clock(log_clock);
				   aviorel_log_start();
				   // 64 lines of 1024 bytes fill the four blocks exactly.
				   for (int i = 0; i < 64; ++i)
					   write_line_of(1024);
				   if (file_size(log) != 0)
					   return 10;
				   // The next line pushes the oldest block out, and only it.
				   write_line_of(100);
				   if (file_size(log) != 16384)
					   return 11;
				   aviorel_log_flush();
				   if (file_size(log) != 65536 + 100)
					   return 12;
				   // After the flush, the ring has 16284 bytes of room left:
				   // recycling starts again only past them, and writes only
				   // the bytes not flushed yet (none in the oldest block).
				   for (int i = 0; i < 15; ++i)
					   write_line_of(1000);
				   write_line_of(1284);
				   if (file_size(log) != 65536 + 100)
					   return 13;
				   write_line_of(50);
				   if (file_size(log) != 65536 + 100)
					   return 14;
				   aviorel_dump_log_to_disk();
				   return 0;
			   }),
		  0);
	const std::string text = read_file(log);
	EXPECT_EQ(text.size(), size_t(65536 + 100 + 15 * 1000 + 1284 + 50));
	EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64 + 1 + 16 + 1);
}

// A run that is killed keeps what it logged up to a second before, and one
// that dies of an uncaught exception keeps all of it. The second is counted
// on the log's clock, which the child holds: it passes when the case says.
TEST(Log, LinesReachTheFileWithinASecondAndBeforeAnAbort)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	ASSERT_EQ(in_child(log,
			   [&] {
				   UTL_log_set_clock(log_clock);
				   g_log_ms = 5000;
				   aviorel_log_start();
				   write_line_of(100);
				   if (file_size(log) != 0)
					   return 10; // the ring still holds it
				   // A frame loop's call lets it out once the second is up.
				   g_log_ms = 5999;
				   aviorel_log_flush_if_due();
				   if (file_size(log) != 0)
					   return 11;
				   g_log_ms = 6000;
				   aviorel_log_flush_if_due();
				   if (file_size(log) != 100)
					   return 12;
				   // So does a line written a second or more after that.
				   g_log_ms = 6999;
				   write_line_of(50);
				   if (file_size(log) != 100)
					   return 13;
				   g_log_ms = 7000;
				   write_line_of(50);
				   if (file_size(log) != 200)
					   return 14;
				   return 0;
			   }),
		  0);
	const int status = run_in_child([&] {
		xer.open(log, std::ios::out | std::ios::trunc);
		aviorel_log_start();
		write_line_of(100);
		// Escaping a thread, nothing catches it.
		std::thread([] { throw std::runtime_error("uncaught"); }).join();
	});
	EXPECT_NE(status, 0);
	EXPECT_EQ(file_size(log), 100u);
}

TEST(Log, WritesBeforeTheRingStartsAreDropped)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	ASSERT_EQ(in_child(log,
			   [] {
				   aviorel_log_write(3, "SYS", "nowhere to go");
				   aviorel_log_flush();
				   aviorel_dump_log_to_disk();
				   xer_printf("raw %d\n", 1);
				   return 0;
			   }),
		  0);
	EXPECT_EQ(read_file(log), "raw 1\n");
}

// Eight threads log at once, and two of them also write raw lines into the
// stream: every line reaches the file whole, well formed, and in the order
// its thread wrote it.
TEST(Log, LinesFromEightThreadsArriveWholeAndInOrder)
{
	TempDir dir;
	const std::string log = dir / "log.txt";
	constexpr int threads = 8, lines = 2000;
	ASSERT_EQ(in_child(log,
			   [] {
				   aviorel_log_start();
				   xtim.elapsed = 61.25f;
				   std::vector<std::thread> pool;
				   for (int t = 0; t < threads; ++t)
					   pool.emplace_back([t] {
						   const std::string tag = std::string("T").append(std::to_string(t));
						   const std::string pad(size_t(t * 13), '.');
						   for (int i = 0; i < lines; ++i) {
							   aviorel_log_write(t % 4, tag.c_str(), "%d %s|", i,
									     pad.c_str());
							   if (t < 2 && i % 10 == 0)
								   xer_printf("raw %d %d\n", t, i);
						   }
					   });
				   for (auto& th : pool)
					   th.join();
				   aviorel_dump_log_to_disk();
				   return 0;
			   }),
		  0);

	std::vector<int> next(threads, 0), next_raw(2, 0);
	std::istringstream in(read_file(log));
	std::string line;
	int bad = 0;
	while (std::getline(in, line)) {
		int t = -1, i = -1, end = 0;
		char prio[3] = {};
		if (sscanf(line.c_str(), "0:01:01.250 %2[DIWE/]T%1d: %d %n", prio, &t, &i, &end) == 3 && t >= 0 &&
		    t < threads) {
			// The rest is the thread's padding and the closing bar.
			const std::string expected_prio = aviorel_log_priority_text[t % 4];
			bad += prio != expected_prio ||
			       line.substr(size_t(end)) != std::string(size_t(t * 13), '.') + "|" || i != next[t];
			next[t] = i + 1;
		} else if (sscanf(line.c_str(), "raw %d %d%n", &t, &i, &end) == 2 && size_t(end) == line.size() &&
			   t >= 0 && t < 2) {
			bad += i != next_raw[t];
			next_raw[t] = i + 10;
		} else {
			++bad;
		}
	}
	EXPECT_EQ(bad, 0);
	EXPECT_EQ(next, std::vector<int>(threads, lines));
	EXPECT_EQ(next_raw, std::vector<int>(2, lines));
}

} // namespace
