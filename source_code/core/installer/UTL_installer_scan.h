#ifndef UTL_INSTALLER_SCAN_H
#define UTL_INSTALLER_SCAN_H

// Tokens of the installer's text files (the server list, the file directory).
// Each reader skips blanks first and stops at the next blank or line end, so
// a field missing at the end of a line reads as 0 or empty and the cursor
// stays on that line. Inline: the directory reader calls them for every field
// of every line.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/files/xmap.h"

// An optional '-', an optional '+' (which makes it positive again), then
// every character up to a blank or line end taken as a decimal digit (no
// digit test). A value beyond the int range is clamped and `clipped` set.
inline int ins_scan_int(xmap_class& m, bool& clipped)
{
	m.skip_blanks();
	int64_t sign = 1;
	if (m.cursor < m.end && *m.cursor == '-') {
		sign = -1;
		++m.cursor;
	}
	if (m.cursor < m.end && *m.cursor == '+') {
		sign = 1;
		++m.cursor;
	}
	// Past 2^32 either way the value is clamped anyway: stop adding, but
	// consume the token.
	const int64_t limit = int64_t(1) << 32;
	int64_t value = 0;
	bool over = false;
	for (; m.cursor < m.end && !xmap_is_white(*m.cursor); ++m.cursor) {
		if (over)
			continue;
		value = value * 10 + (int64_t(*m.cursor) - '0');
		over = value > limit || value < -limit;
	}
	const int64_t v = sign * value;
	if (over || v > INT_MAX || v < INT_MIN) {
		clipped = true;
		return v < 0 ? INT_MIN : INT_MAX;
	}
	return int(v);
}

// '-' makes the number negative, '+' positive, '.' starts the fraction, any
// other character is a digit; no exponent. Clamped to the float range. The
// digits collect in an integer while they fit, which is the common case.
inline float ins_scan_decimal(xmap_class& m, bool& clipped)
{
	static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
	m.skip_blanks();
	int64_t digits = 0; // the value while it stays below 2^53 in size
	double big = 0;	    // the value once it no longer does
	bool in_big = false;
	bool negative = false, fraction = false;
	int fraction_digits = 0;
	for (; m.cursor < m.end && !xmap_is_white(*m.cursor); ++m.cursor) {
		const unsigned char c = *m.cursor;
		if (c == '-') {
			negative = true;
		} else if (c == '+') {
			negative = false;
		} else if (c == '.') {
			fraction = true;
		} else {
			const int d = int(c) - '0';
			if (!in_big) {
				digits = digits * 10 + d;
				if (digits > (int64_t(1) << 53) || digits < -(int64_t(1) << 53)) {
					in_big = true;
					big = double(digits);
				}
			} else if (std::fabs(big) < 1e300) {
				big = big * 10 + d;
			}
			if (fraction && fraction_digits < 400)
				++fraction_digits;
		}
	}
	double value = in_big ? big : double(digits);
	if (fraction_digits)
		value /= fraction_digits < 12 ? powers[fraction_digits] : std::pow(10.0, fraction_digits);
	if (negative)
		value = -value;
	if (value > FLT_MAX || value < -FLT_MAX) {
		clipped = true;
		return value < 0 ? -FLT_MAX : FLT_MAX;
	}
	return float(value);
}

// Every character up to a blank or line end, into anything with
// assign(const char*, size_t) (a string, a signature).
template <typename Out>
inline void ins_scan_word(xmap_class& m, Out& out)
{
	m.skip_blanks();
	const unsigned char* const start = m.cursor;
	m.cursor = const_cast<unsigned char*>(xmap_find_class(m.cursor, m.end, k_xmap_blank | k_xmap_eol));
	out.assign(reinterpret_cast<const char*>(start), size_t(m.cursor - start));
}

// The rest of the line, leading blanks dropped and trailing blanks kept, as a
// pointer range; the cursor is left at the line end.
inline void ins_scan_rest(xmap_class& m, const char*& start, size_t& length)
{
	m.skip_blanks();
	const unsigned char* const s = m.cursor;
	m.skip_to_eol();
	start = reinterpret_cast<const char*>(s);
	length = size_t(m.cursor - s);
}

// To the first non-white character of the next line that is not empty.
inline void ins_next_line(xmap_class& m)
{
	m.skip_to_eol();
	m.skip_white();
}

#endif
