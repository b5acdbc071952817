// The mapped-file reader. Table cases run on exact-size heap blocks, so that
// AddressSanitizer catches any read past the data; the rest map real files.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/alert_hook.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Counts the alerts raised.
int g_alerts = 0;
// Keeps the text of the latest alert, so a test can check which message was raised and not only
// how many.
std::string g_last_alert;
// Installed as the alert hook in SetUp. Each alert adds one to the count and replaces the stored
// text.
void count_alert(const std::string& text)
{
	++g_alerts;
	g_last_alert = text;
}

// Fixture for every test here. It counts alerts from zero for each test and clears the hook
// afterwards, so alerts raised outside a test never reach count_alert.
class Xmap : public testing::Test {
protected:
	void SetUp() override
	{
		// g_alerts is global, and tests assert exact totals such as 1 and 2, so it must start at
		// zero in each test.
		g_alerts = 0;
		set_alert_hook(count_alert);
	}
	void TearDown() override { set_alert_hook(nullptr); }
};

// A view on an exact-size heap copy of `bytes`.
void load(xmap_class& m, const std::string& bytes)
{
	// malloc(0) may return null or a block that cannot be read, so an empty string still gets one
	// real byte. The view length stays bytes.size(), which gives begin == end for empty input.
	unsigned char* block = static_cast<unsigned char*>(malloc(bytes.size() ? bytes.size() : 1));
	memcpy(block, bytes.data(), bytes.size());
	// The block passes to m and is not freed here. Loading again into the same m, as BinaryHeader
	// does, replaces the view.
	m.adopt_heap_block(block, bytes.size());
}

std::string at_cursor(const xmap_class& m)
{
	// Copies the unread bytes from cursor to end. The length is passed explicitly, so NUL bytes
	// inside the data are kept.
	return std::string(reinterpret_cast<const char*>(m.cursor), size_t(m.end - m.cursor));
}

const std::string bom = "\xEF\xBB\xBF";
// Version lists end in 0, as every list passed to check_file here does. {900, 0} accepts only
// version 900.
const int k900[] = {900, 0};

// ---------------------------------------------------------------------------
// The header check

struct HeaderCase {
	std::string text;
	// The value check_file must return: the matched version, or 0 when the header is rejected.
	int expect;
	std::string cursor_at; // the text left at the cursor when the header is good
};

// gtest prints a failing case by its text alone, quoted and escaped by PrintToString.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
	*os << testing::PrintToString(c.text);
}

class XmapHeader : public Xmap, public testing::WithParamInterface<HeaderCase> {};

// Each case asks for version 900 and the type word "TRANSLATION". The cursor is compared only when
// the header is accepted. No case may raise an alert, so every rejection must be silent.
TEST_P(XmapHeader, TranslationHeader)
{
	const HeaderCase& c = GetParam();
	xmap_class m;
	load(m, c.text);
	// The last argument is nullptr, so the rest of the version line is not returned.
	EXPECT_EQ(m.check_file(k_xmap_text, k900, "TRANSLATION", nullptr), c.expect);
	if (c.expect) {
		EXPECT_EQ(at_cursor(m), c.cursor_at);
	}
	EXPECT_EQ(g_alerts, 0);
}

// Cases: the first letter may be 'I' or 'A', but not 'i' or a letter after a blank. A byte-order
// mark before the letter is skipped. Blank lines and blanks before the number or type are skipped.
// Words after them are ignored. The type must be a whole word on its own line.
INSTANTIATE_TEST_SUITE_P(
	Cases, XmapHeader,
	testing::Values(HeaderCase{"I\n900\nTRANSLATION\nSTRING x\n", 900, "STRING x\n"},
			HeaderCase{"I\r\n900\r\nTRANSLATION\r\nSTRING x\r\n", 900, "STRING x\r\n"},
			HeaderCase{bom + "I\n900\nTRANSLATION\nSTRING x\n", 900, "STRING x\n"},
			HeaderCase{bom + "I\r\n900\r\nTRANSLATION\r\nSTRING x", 900, "STRING x"},
			HeaderCase{"A\n900\nTRANSLATION\nx", 900, "x"}, HeaderCase{"i\n900\nTRANSLATION\nx", 0, ""},
			HeaderCase{" I\n900\nTRANSLATION\nx", 0, ""},
			// Extra text, blank lines and blanks around the header lines.
			HeaderCase{"I made this\n\n\n  900 version (c) us\n\r\n \tTRANSLATION more words\n\n  x", 900,
				   "x"},
			HeaderCase{"I\n900 TRANSLATION\nx", 0, ""}, // the version line's rest is never the type
			HeaderCase{"I\n900\nTRANSLATIONS\nx", 0, ""}, HeaderCase{"I\n900\nXTRANSLATION\nx", 0, ""},
			HeaderCase{"I\n900\nTRANSLATION", 900, ""}, // the type as the file's last bytes
			HeaderCase{"I\n900\nSERVERS\nx", 0, ""}, HeaderCase{"I\n901\nTRANSLATION\nx", 0, ""},
			HeaderCase{"I\n900\n", 0, ""}, // no type line
			HeaderCase{"I", 0, ""},	       // nothing after the letter
			HeaderCase{bom, 0, ""},	       // only a byte-order mark: not skipped, not a letter
			HeaderCase{"I\n99999999999999999999999\nTRANSLATION\n", 0, ""},
			HeaderCase{"I\n4294968196\nTRANSLATION\n", 0, ""}),
	[](const testing::TestParamInfo<HeaderCase>& info) {
		// Each instance is named from its text and index, so a failure can be found by name.
		return test_support::param_name(info.param.text, info.index);
	}); // 2^32 + 900 must not wrap to 900

// The version line goes second in the text, after "I". listed is the single version accepted, and
// expect is the result check_file must give.
struct VersionCase {
	std::string version_line;
	int listed;
	int expect;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
	*os << testing::PrintToString(c.version_line);
}

class XmapVersion : public Xmap, public testing::WithParamInterface<VersionCase> {};

// No type word is asked for (nullptr), so only the version is checked. On success, the cursor
// stands at "body", the line after the version line.
TEST_P(XmapVersion, SignedVersionWithoutDigitTest)
{
	const VersionCase& c = GetParam();
	xmap_class m;
	load(m, "I\n" + c.version_line + "\nbody");
	const int versions[] = {c.listed, 0};
	EXPECT_EQ(m.check_file(k_xmap_text, versions, nullptr, nullptr), c.expect);
	if (c.expect) {
		EXPECT_EQ(at_cursor(m), "body");
	}
}

// The cases expect "+7" and "-+7" to read as 7, and INT_MAX and -INT_MAX to be accepted.
// "2147483648", one past INT_MAX, fails even though 5 is listed. "1000" fails against 1004.
INSTANTIATE_TEST_SUITE_P(Cases, XmapVersion,
			 testing::Values(VersionCase{"-5", -5, -5}, VersionCase{"+7", 7, 7}, VersionCase{"-+7", 7, 7},
					 VersionCase{"1a", 59, 59}, VersionCase{"   1000 version", 1000, 1000},
					 VersionCase{"2147483647", 2147483647, 2147483647},
					 VersionCase{"-2147483647", -2147483647, -2147483647},
					 VersionCase{"2147483648", 5, 0}, VersionCase{"1000", 1004, 0}),
			 [](const testing::TestParamInfo<VersionCase>& info) {
				 return test_support::param_name(info.param.version_line, info.index);
			 });

// rest receives the version line after the number and its blanks, trailing blanks included, and
// replaces the earlier "old". The cursor moves past the version line because no type line is read.
TEST_F(Xmap, VersionLineRemainder)
{
	xmap_class m;
	load(m, "A\n10 version Copyright  \nkey value\n");
	const int k10[] = {10, 0};
	std::string rest = "old";
	EXPECT_EQ(m.check_file(k_xmap_text, k10, nullptr, &rest), 10);
	EXPECT_EQ(rest, "version Copyright  ");
	EXPECT_EQ(at_cursor(m), "key value\n");
}

// An empty mapped file still gives a non-null begin equal to end. The check rejects it silently.
// close returns 0 and nulls begin. A second close returns -1, and a check on the closed view
// returns 0.
TEST_F(Xmap, EmptyAndClosedViews)
{
	TempDir dir;
	write_file(dir / "empty.txt", "");
	xmap_class m(dir / "empty.txt");
	ASSERT_NE(m.begin, nullptr);
	EXPECT_EQ(m.begin, m.end);
	EXPECT_EQ(m.check_file(k_xmap_text, k900, "TRANSLATION", nullptr), 0);
	EXPECT_EQ(m.close(), 0);
	EXPECT_EQ(m.begin, nullptr);
	EXPECT_EQ(m.check_file(k_xmap_text, k900, nullptr, nullptr), 0);
	EXPECT_EQ(m.close(), -1); // nothing open
	EXPECT_EQ(g_alerts, 0);
}

// For binary files, the letter selects byte order. After 'a', bytes 00 00 03 84 read big-endian as
// 3*256+132 = 900 and set swap to 1. After 'i', bytes 84 03 00 00 read little-endian as the same
// 900 and leave swap 0. 'x' is rejected without an alert.
TEST_F(Xmap, BinaryHeader)
{
	const int versions[] = {900, 0};
	xmap_class m;
	// Here the type word "KEY" follows the four version bytes.
	load(m, std::string("a\x00\x00\x03\x84KEY\n", 9));
	EXPECT_EQ(m.check_file(k_xmap_binary, versions, "KEY", nullptr), 900);
	EXPECT_EQ(m.swap, 1);
	load(m, std::string("i\x84\x03\x00\x00", 5));
	EXPECT_EQ(m.check_file(k_xmap_binary, versions, nullptr, nullptr), 900);
	EXPECT_EQ(m.swap, 0);
	load(m, std::string("x\x84\x03\x00\x00", 5));
	EXPECT_EQ(m.check_file(k_xmap_binary, versions, nullptr, nullptr), 0);
	EXPECT_EQ(g_alerts, 0);
	load(m, std::string("i\x84\x03", 3)); // the version cut short
	EXPECT_EQ(m.check_file(k_xmap_binary, versions, nullptr, nullptr), 0);
	// Running out of bytes raises exactly one alert, unlike the silent rejections above.
	EXPECT_EQ(g_alerts, 1);
	EXPECT_NE(g_last_alert.find("Trying to scan beyond the end of the file!"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Scanners

struct MatchCase {
	std::string text;
	const char* word;
	// Nonzero lets a line end, a NUL byte or the end of the data right after the word count as a
	// match.
	int eol_ok;
	// One more character that may end the word, or 0 for none.
	char alt_end;
	bool expect;
	std::string cursor_at;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
	*os << c.word << " in " << testing::PrintToString(c.text);
}

class XmapMatch : public Xmap, public testing::WithParamInterface<MatchCase> {};

// The scan skips blanks before the word. On a match, the cursor stops at the character that ends
// the word. On a mismatch, the cursor stays after the skipped blanks, as "  FILES x" shows.
TEST_P(XmapMatch, ScanMatch)
{
	const MatchCase& c = GetParam();
	xmap_class m;
	load(m, c.text);
	EXPECT_EQ(m.TXT_str_scan_match(c.word, c.eol_ok, c.alt_end), c.expect);
	EXPECT_EQ(at_cursor(m), c.cursor_at);
}

// Cases: "FILE" followed by '\n', NUL or nothing matches only when eol_ok is set. "FILES" and
// "FIL" never match. "FILE=x" matches only when '=' is given as alt_end.
INSTANTIATE_TEST_SUITE_P(
	Cases, XmapMatch,
	testing::Values(MatchCase{"FILE 1 2", "FILE", 0, 0, true, " 1 2"},
			MatchCase{"  \tFILE\tx", "FILE", 0, 0, true, "\tx"},
			MatchCase{"FILE\nx", "FILE", 0, 0, false, "FILE\nx"},
			MatchCase{"FILE\nx", "FILE", 1, 0, true, "\nx"}, MatchCase{"FILE", "FILE", 0, 0, false, "FILE"},
			MatchCase{"FILE", "FILE", 1, 0, true, ""},
			MatchCase{std::string("FILE\0", 5), "FILE", 1, 0, true, std::string("\0", 1)},
			MatchCase{"  FILES x", "FILE", 1, 0, false, "FILES x"},
			MatchCase{"FIL", "FILE", 1, 0, false, "FIL"}, MatchCase{"FILE=x", "FILE", 0, '=', true, "=x"},
			MatchCase{"FILE=x", "FILE", 1, 0, false, "FILE=x"}, MatchCase{"", "FILE", 1, 0, false, ""}),
	[](const testing::TestParamInfo<MatchCase>& info) {
		return test_support::param_name(info.param.text, info.index);
	});

// The scan drops leading blanks and the line end, whether "\r\n" or "\n", but keeps trailing
// blanks. It then skips the blank lines and blank-only lines after it. With nullptr the line is
// skipped without being stored. At the end of the data, out is emptied.
TEST_F(Xmap, ScanToEndOfLine)
{
	xmap_class m;
	load(m, "  text with blanks  \r\n\n \t\n   next line\nlast");
	std::string out;
	m.TXT_str_scan_eoln(&out);
	EXPECT_EQ(out, "text with blanks  ");
	EXPECT_EQ(at_cursor(m), "next line\nlast");
	m.TXT_str_scan_eoln(nullptr);
	m.TXT_str_scan_eoln(&out);
	EXPECT_EQ(out, "last");
	EXPECT_TRUE(m.at_end());
	m.TXT_str_scan_eoln(&out); // at the end: empty, and nothing read
	EXPECT_EQ(out, "");
}

TEST_F(Xmap, LineEndsAtEveryOffset)
{
	// The line-end search skips eight bytes at a time: try every length and
	// every place of the line end, with blanks inside the line, on views of
	// exactly that size.
	for (size_t length = 0; length <= 40; ++length) {
		for (size_t at = 0; at <= length; ++at) {
			for (char eol : {'\n', '\r', '\0'}) {
				// Blanks go every 7 bytes from offset 3, alternating space and tab. They therefore
				// land at shifting places within each 8-byte step and must not stop the search.
				std::string text(length, 'x');
				for (size_t i = 3; i < length; i += 7)
					text[i] = i % 2 ? ' ' : '\t';
				// When at == length, there is no line end and the cursor must stop at the end of
				// the data.
				if (at < length)
					text[at] = eol;
				xmap_class m;
				load(m, text);
				m.skip_to_eol();
				// The cursor must stop on the line-end byte itself, and '\r' and NUL end a line
				// just as '\n' does.
				ASSERT_EQ(size_t(m.cursor - m.begin), at) << length << " " << at;
			}
		}
	}
}

// Scans read little-endian while swap is 0. For example, 01 02 03 04 gives 0x04030201.
// BIN_lon_scan reads four bytes and sign-extends FF FF FF FF to -1.
TEST_F(Xmap, BinaryScans)
{
	xmap_class m;
	load(m, std::string("\x01\x02\x03\x04\x05\x06\xFF\xFF\xFF\xFF\x07", 11));
	EXPECT_EQ(m.BIN_int_scan(), 0x04030201);
	EXPECT_EQ(m.BIN_shr_scan(), 0x0605);
	EXPECT_EQ(m.BIN_lon_scan(), -1L); // a 4-byte value, sign-extended
	unsigned char* const before = m.cursor;
	// A read that needs more bytes than remain returns 0, leaves the cursor where it was, and
	// raises one alert.
	EXPECT_EQ(m.BIN_shr_scan(), 0); // one byte left
	EXPECT_EQ(m.cursor, before);
	EXPECT_EQ(g_alerts, 1);

	load(m, std::string("\x01\x02\x03\x04\x05\x06", 6));
	// With swap set, the same bytes read big-endian: 01 02 03 04 gives 0x01020304.
	m.swap = 1;
	EXPECT_EQ(m.BIN_int_scan(), 0x01020304);
	EXPECT_EQ(m.BIN_shr_scan(), 0x0506);
	// All six bytes have been used, so this is the second short read; the alert count is
	// cumulative since SetUp.
	EXPECT_EQ(m.BIN_int_scan(), 0);
	EXPECT_EQ(g_alerts, 2);
}

// ---------------------------------------------------------------------------
// Opening files

TEST_F(Xmap, OpensOnlyRegularFiles)
{
	TempDir dir;
	write_file(dir / "a.txt", "alpha");
	write_file(dir / "b.txt", "bravo!");
	// A named pipe is a file that is not regular; it must be refused like a folder or a missing
	// path.
	mkfifo((dir / "fifo").c_str(), 0600);

	xmap_class m(dir / "a.txt");
	ASSERT_NE(m.begin, nullptr);
	EXPECT_EQ(at_cursor(m), "alpha");
	EXPECT_EQ(m.path, dir / "a.txt");
	// retry(path, 0, 0) maps the whole of another file with the same object, replacing the view on
	// a.txt.
	EXPECT_NE(m.retry(dir / "b.txt", 0, 0), nullptr); // one object reads files in turn
	EXPECT_EQ(at_cursor(m), "bravo!");

	for (const std::string& bad : {dir / "missing.txt", dir.path(), dir / "fifo"}) {
		// Each refusal returns nullptr, leaves fd at -1 and raises no alert.
		EXPECT_EQ(m.retry(bad, 0, 0), nullptr) << bad;
		EXPECT_EQ(m.fd, -1);
	}
	EXPECT_EQ(g_alerts, 0);
}

// A "RESOURCE:" path resolves inside the folder set by UTL_set_resource_folder, while m.path keeps
// the prefixed form. The folder is reset at the end so later tests do not resolve into the deleted
// temporary folder.
TEST_F(Xmap, ResourcePaths)
{
	TempDir dir;
	write_file(dir / "French.txt", "I\n900\nTRANSLATION\n");
	UTL_set_resource_folder(dir.path());
	xmap_class m("RESOURCE:French.txt");
	EXPECT_EQ(m.check_file(k_xmap_text, k900, "TRANSLATION", nullptr), 900);
	EXPECT_EQ(m.path, "RESOURCE:French.txt");
	EXPECT_EQ(m.retry("RESOURCE:Missing.txt", 0, 0), nullptr);
	UTL_set_resource_folder("");
}

TEST_F(Xmap, OffsetsAndLengths)
{
	TempDir dir;
	std::string content(10000, 'x');
	for (size_t i = 0; i < content.size(); ++i)
		content[i] = char('a' + i % 26);
	write_file(dir / "big", content);
	// Warnings go to the xer log stream; the file is read back at the end to find the past-the-end
	// warning.
	xer.open(dir / "log.txt");

	xmap_class::set_granularity(4096);
	xmap_class m(dir / "big", 5000, 10);
	ASSERT_NE(m.begin, nullptr);
	// With a granularity of 4096, offset 5000 maps from 4096. The view therefore holds 904 bytes
	// before the data plus the 10 asked for, 914 in all, with the cursor at file offset 5000.
	EXPECT_EQ(m.end - m.begin, 5000 - 4096 + 10); // mapped from the page boundary
	EXPECT_EQ(at_cursor(m), content.substr(5000, 10));

	// A length past the end is cut at the end; an offset past it is empty.
	EXPECT_NE(m.retry(dir / "big", 9990, 500), nullptr);
	// 9990 + 500 runs past the 10000-byte file, so only the last 10 bytes are given.
	EXPECT_EQ(at_cursor(m), content.substr(9990));
	// An offset past the end gives an empty view with cursor == end and writes the "remaining file
	// space" warning.
	EXPECT_NE(m.retry(dir / "big", 20000, 0), nullptr);
	EXPECT_EQ(m.cursor, m.end);
	EXPECT_GE(m.cursor, m.begin);
	// Resets the granularity so the 4096 setting does not carry over into other tests.
	xmap_class::set_granularity(0);
	m.close();
	xer.close();
	EXPECT_NE(read_file(dir / "log.txt").find("Warning: remaining file space is "), std::string::npos);
}

TEST_F(Xmap, HeapAndBorrowedMemory)
{
	static const unsigned char text[] = "I\n900\nTRANSLATION\n";
	xmap_class m;
	// borrow makes a view on caller-owned memory, here static data.
	m.borrow(text, sizeof text - 1);
	EXPECT_EQ(m.check_file(k_xmap_text, k900, "TRANSLATION", nullptr), 900);
	EXPECT_EQ(m.close(), -1); // left alone (a free would crash)
	// close also clears the borrowed flag, so the object can later adopt a heap block.
	EXPECT_EQ(m.borrowed, 0);
	load(m, "heap"); // freed by close or the destructor: the leak check tells
}

TEST_F(Xmap, BadRelativePathsEndTheProgram)
{
	// A separator other than '/', or the application's folder inside a
	// relative path, is a programming error: a mode-3 alert, exit status 1.
	for (const char* path : {"folder\\file.txt", "c:file.txt", "x/base/app/file.txt"}) {
		// The lambda runs in a child process, so the program end being tested stops only the
		// child. Its exit status is returned.
		const int status = run_in_child([path] {
			app_path = "base/app/";
			xmap_class m(path);
		});
		EXPECT_EQ(status, 1) << path;
	}
}

TEST_F(Xmap, UnknownFileTypesEndTheProgram)
{
	// An unknown file kind, 10002 for check_file or 9999 for ouf_open, must end the child with
	// status 1.
	EXPECT_EQ(run_in_child([] {
			  xmap_class m;
			  load(m, "I\n900\n");
			  m.check_file(10002, k900, nullptr, nullptr);
		  }),
		  1);
	EXPECT_EQ(run_in_child([] {
			  std::ofstream f;
			  ouf_open(&f, "x.txt", 9999, 10, "no-copyright-string");
		  }),
		  1);
}

TEST_F(Xmap, ViewsOnSeveralThreads)
{
	// One view per thread, several at once, their warnings going to the log
	// stream together.
	TempDir dir;
	xer.open(dir / "log.txt");
	for (int i = 0; i < 4; ++i)
		write_file(dir / std::to_string(i), "I\n900\nTRANSLATION\nSTRING " + std::to_string(i) + "\n");
	std::vector<std::thread> threads;
	std::atomic<int> good{0};
	// Four threads each run 50 rounds. That gives 200 good header checks and 200 warnings, and
	// each warning must appear whole in the shared log.
	for (int i = 0; i < 4; ++i)
		threads.emplace_back([&, i] {
			xmap_class m;
			for (int k = 0; k < 50; ++k) {
				m.retry(dir / std::to_string(i), 0, 0);
				std::string rest;
				good += m.check_file(k_xmap_text, k900, "TRANSLATION", &rest) == 900;
				// The four files are far shorter than 1000 bytes, so every round logs one
				// past-the-end warning.
				m.retry(dir / std::to_string(i), 1000, 0); // past the end: a warning line
			}
		});
	for (std::thread& t : threads)
		t.join();
	xer.close();
	EXPECT_EQ(good.load(), 200);
	const std::string log = read_file(dir / "log.txt");
	size_t lines = 0;
	// Counts occurrences of the phrase; searching again from at + 1 finds the next one.
	for (size_t at = log.find("Warning: remaining file space is "); at != std::string::npos;
	     at = log.find("Warning: remaining file space is ", at + 1))
		++lines;
	EXPECT_EQ(lines, 200u);
}

// ---------------------------------------------------------------------------
// Writing a header

TEST_F(Xmap, OufOpenWritesHeaderAndReplacesWhole)
{
	TempDir dir;
	const std::string target = dir / "Installer.prf";
	write_file(target, "old contents\n");
	std::ofstream f;
	// The name differs in case from the existing Installer.prf. The final listing shows only
	// Installer.prf, so the write lands on that file.
	ASSERT_TRUE(ouf_open(&f, dir / "Installer.PRF", k_xmap_text, 10, "no-copyright-string"));
	f << "_get_beta 1\n";
	EXPECT_EQ(read_file(target), "old contents\n"); // untouched until closed
	ASSERT_TRUE(ouf_close(&f));
	EXPECT_EQ(read_file(target), "I\n10 version\n_get_beta 1\n");
	struct stat st;
	ASSERT_EQ(stat(target.c_str(), &st), 0);
	// The replaced file ends up readable and writable by its owner only.
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_EQ(run_command("ls -A " + shell_quote(dir.path())).out, "Installer.prf\n"); // no temporary left

	ASSERT_TRUE(ouf_open(&f, dir / "note.txt", k_xmap_text, 10, " by us"));
	ASSERT_TRUE(ouf_close(&f));
	EXPECT_EQ(read_file(dir / "note.txt"), "I\n10 version by us\n");

	ASSERT_TRUE(ouf_open(&f, dir / "bin.dat", k_xmap_binary, 900, ""));
	ASSERT_TRUE(ouf_close(&f));
	// The binary header is 'i' followed by 900 in little-endian order, matching what check_file
	// accepts in BinaryHeader.
	EXPECT_EQ(read_file(dir / "bin.dat"), std::string("i\x84\x03\x00\x00", 5));
	EXPECT_EQ(g_alerts, 0);
}

TEST_F(Xmap, OufOpenMakesOneMissingFolder)
{
	TempDir dir;
	std::ofstream f;
	// One missing folder, "prefs", is created for the file.
	ASSERT_TRUE(ouf_open(&f, dir / "prefs/a.txt", k_xmap_text, 10, "no-copyright-string"));
	ASSERT_TRUE(ouf_close(&f));
	EXPECT_EQ(read_file(dir / "prefs/a.txt"), "I\n10 version\n");
	EXPECT_EQ(g_alerts, 0);

	// Two missing levels fail with one alert, and the failed handle then makes ouf_close return
	// false.
	EXPECT_FALSE(ouf_open(&f, dir / "no/such/a.txt", k_xmap_text, 10, "no-copyright-string"));
	EXPECT_EQ(g_alerts, 1);
	EXPECT_NE(g_last_alert.find("I could not save the file!"), std::string::npos);
	EXPECT_FALSE(ouf_close(&f));
}

TEST_F(Xmap, RecorderHandleCloses)
{
	TempDir dir;
	write_file(dir / "play.txt", "data");
	io_file io;
	io.retry(dir / "play.txt", 0, 0);
	// Mode 2 leaves the view mapped, mode 0 unmaps it and sets fd to -1, and mode 1 closes the out
	// stream, flushing what was written.
	io.mode = 2; // neither reading nor writing: left as it is
	io.xmap_io_close();
	EXPECT_NE(io.begin, nullptr);
	io.mode = 0;
	io.xmap_io_close();
	EXPECT_EQ(io.begin, nullptr);
	EXPECT_EQ(io.fd, -1);

	io.mode = 1;
	io.out.open(dir / "rec.txt");
	io.out << "x";
	io.xmap_io_close();
	EXPECT_FALSE(io.out.is_open());
	EXPECT_EQ(read_file(dir / "rec.txt"), "x");
}

} // namespace
