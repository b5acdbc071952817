// Integers as decimal text: sign, padding to a width, and the eight-digit cut.

#include <gtest/gtest.h>

#include <climits>

#include "core/utils/UTL_int_to_str.h"

namespace {

TEST(IntToStr, SignPaddingAndCut)
{
	struct row {
		int value;
		int width;
		str_format_type format;
		int force_minus;
		const char* text;
	} rows[] = {
		// Padding to a width of 3, each format.
		{7, 3, str_format_none, 0, "7"},
		{7, 3, str_format_zeros, 0, "007"},
		{7, 3, str_format_blanks, 0, "  7"},
		{7, 3, str_format_plus_zeros, 0, "+007"},
		{7, 3, str_format_none, 1, "-7"},
		{7, 3, str_format_plus_zeros, 1, "-007"},
		// Negative values: the sign stands outside the width.
		{-7, 3, str_format_zeros, 0, "-007"},
		{-7, 3, str_format_plus_zeros, 0, "-007"},
		{-7, 1, str_format_none, 1, "-7"},
		// Zero: one digit; the plus format still signs it.
		{0, 0, str_format_none, 0, "0"},
		{0, 1, str_format_plus_zeros, 0, "+0"},
		{0, 1, str_format_none, 1, "-0"},
		// A value wider than the width is written whole.
		{12345, 2, str_format_zeros, 0, "12345"},
		{-907, 1, str_format_none, 0, "-907"},
		// Widths above eight act as eight.
		{5, 12, str_format_zeros, 0, "00000005"},
		{5, 8, str_format_blanks, 0, "       5"},
		// Eight digits at most: larger values show their last eight.
		{99999999, 1, str_format_none, 0, "99999999"},
		{100000000, 1, str_format_none, 0, "00000000"},
		{123456789, 1, str_format_none, 0, "23456789"},
		{INT_MAX, 1, str_format_plus_zeros, 0, "+47483647"},
		// The magnitude of INT_MIN does not fit an int.
		{INT_MIN, 1, str_format_none, 0, "-47483648"},
		{INT_MIN + 1, 1, str_format_none, 0, "-47483647"},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(testing::Message() << r.value << " width " << r.width << " format " << r.format
						<< " force " << r.force_minus);
		std::string out = "old text is replaced";
		int_to_str(r.value, &out, r.width, r.format, r.force_minus);
		EXPECT_EQ(out, r.text);
	}
}

} // namespace
