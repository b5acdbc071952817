#ifndef XMAP_H
#define XMAP_H

// The mapped-file reader. Every data file is read through an xmap_class: a
// read-only, private mapping of the whole file with a read cursor, scanners for
// text and binary values, and check_file, the check of the header the system's
// own text data files start with:
//
//   [EF BB BF]        optional UTF-8 byte-order mark
//   I                 or A; the rest of the line is ignored
//   900 version ...   signed decimal version, then the line's remainder
//   TRANSLATION       the type word (typed files only)
//   ...               the body, from its first non-white character
//
// Character classes: a blank is a space or a tab; a line end is CR, LF or NUL;
// white is either. Every scanner also stops at `end` and never reads past it.
// ouf_open writes the same header at the start of a new file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

enum { k_xmap_binary = 10000, k_xmap_text = 10001 };

// The classes by table: the scanners test every byte of large files.
enum { k_xmap_blank = 1, k_xmap_eol = 2 };
struct xmap_char_classes {
	unsigned char c[256] = {};
	constexpr xmap_char_classes()
	{
		c[0] = c[unsigned('\r')] = c[unsigned('\n')] = k_xmap_eol;
		c[unsigned(' ')] = c[unsigned('\t')] = k_xmap_blank;
	}
};
inline constexpr xmap_char_classes xmap_char_class;
inline bool xmap_is_blank(unsigned char c)
{
	return xmap_char_class.c[c] & k_xmap_blank;
}
inline bool xmap_is_eol(unsigned char c)
{
	return xmap_char_class.c[c] & k_xmap_eol;
}
inline bool xmap_is_white(unsigned char c)
{
	return xmap_char_class.c[c] != 0;
}

// The first byte in [p, end) whose class is in `mask`, or end. Every white
// byte is below 0x21, so eight bytes at a time are skipped while none is.
inline const unsigned char* xmap_find_class(const unsigned char* p, const unsigned char* end, unsigned mask)
{
	for (;;) {
		for (; end - p >= 8; p += 8) {
			uint64_t w;
			memcpy(&w, p, 8);
			if ((w - 0x2121212121212121ull) & ~w & 0x8080808080808080ull)
				break; // some byte is below 0x21
		}
		const unsigned char* const stop = end - p > 8 ? p + 8 : end;
		for (; p < stop; ++p)
			if (xmap_char_class.c[*p] & mask)
				return p;
		if (p == end)
			return p;
	}
}

// Why `path`, named as xmap_class names it ("RESOURCE:" for the bundle's
// resources, relative to the application, or absolute), cannot be opened:
// FILE_why_unreadable's words; empty when it can.
std::string xmap_why_unreadable(const std::string& path);

class xmap_class {
public:
	// A non-empty path is opened at once; test `begin` for null to learn
	// whether it could be. Length 0 maps up to the end of the file.
	explicit xmap_class(const std::string& path = std::string(), int offset = 0, int length = 0);
	~xmap_class();
	xmap_class(const xmap_class&) = delete;
	xmap_class& operator=(const xmap_class&) = delete;

	// Closes what is open and maps `path`; returns the new `begin`, null on
	// failure. An empty file gives an open, empty view (begin == end).
	unsigned char* retry(const std::string& path, int offset, int length);
	// Releases the memory by its kind and closes the file; returns the
	// close() result of the descriptor, -1 when there was none.
	int close();
	// Offsets are rounded down to a multiple of this (the page size).
	static void set_granularity(int bytes);

	// The two other kinds of memory a view can stand on: a malloc'ed block
	// that the view now owns and frees, and memory that stays its owner's.
	void adopt_heap_block(unsigned char* block, size_t length);
	void borrow(const unsigned char* data, size_t length);

	// Checks the header from the start of the view. `versions` ends with 0;
	// `keyword` may be null (no type line); `rest` receives the version line's
	// remainder. Returns the version, or 0 when the header is not good.
	int check_file(int type, const int* versions, const char* keyword, std::string* rest);

	// Skips blanks and matches `word` followed by a blank (or, with eol_ok, a
	// line end or the end of the view; or alt_end). On a match the cursor
	// stands after the word, else after the skipped blanks.
	bool TXT_str_scan_match(const char* word, int eol_ok, char alt_end);
	// Skips blanks, takes the rest of the line (trailing blanks kept), then
	// skips all white up to the next line's first non-white character.
	void TXT_str_scan_eoln(std::string* out);

	// 4-, 2- and 4-byte integers at the cursor, byte-swapped when `swap` is
	// set. Too few bytes left: a warning alert, 0, and the cursor stays.
	int BIN_int_scan();
	short BIN_shr_scan();
	long BIN_lon_scan();

	// Cursor helpers shared by the readers.
	bool at_end() const { return cursor >= end; }
	void skip_blanks()
	{
		while (cursor < end && xmap_is_blank(*cursor))
			++cursor;
	}
	void skip_white()
	{
		while (cursor < end && xmap_is_white(*cursor))
			++cursor;
	}
	void skip_to_eol() { cursor = const_cast<unsigned char*>(xmap_find_class(cursor, end, k_xmap_eol)); }

	int swap = 0;
	std::string path;
	unsigned char* begin = nullptr;
	unsigned char* cursor = nullptr;
	unsigned char* end = nullptr;
	int fd = -1;
	int borrowed = 0;

private:
	bool bin_take(void* out, size_t bytes);
};

// The interaction recorder's file handle: a view to read a playback file, or
// a stream to write one (mode 0 reads through the view, 1 writes the stream).
class io_file : public xmap_class {
public:
	std::ofstream out;
	int mode = 0;

	void xmap_io_close();
};

// Opens `f` for a new file at `path` and writes the header of `type` with
// `version`; `notice` follows the word version unless it is
// "no-copyright-string". The last three characters of the name are
// lower-cased. A missing last folder is made once.
//
// The stream writes a temporary file in the same folder (mode 0600): the old
// file stays whole until ouf_close puts the new one in its place. Returns
// false, after a warning alert, when the file cannot be created.
bool ouf_open(std::ofstream* f, std::string path, int type, int version, std::string notice);
// Closes a stream opened by ouf_open and, when everything was written, renames
// the temporary file over the target. False when the file was not replaced.
bool ouf_close(std::ofstream* f);

#endif
