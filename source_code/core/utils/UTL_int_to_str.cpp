#include "core/utils/UTL_int_to_str.h"

#include <cstdint>
#include <utility>

void int_to_str(int value, std::string* out, int width, str_format_type format, int force_minus)
{
	std::string s;
	if (value < 0 || force_minus)
		s += '-';
	else if (format == str_format_plus_zeros)
		s += '+';

	// The magnitude in 64 bits: -INT_MIN does not fit an int.
	const int64_t v = value < 0 ? -int64_t(value) : int64_t(value);

	// Positions 8 (ten-millions) down to 2 (tens); the units always follow.
	int64_t place = 10000000;
	for (int k = 8; k >= 2; --k, place /= 10) {
		if (v >= place)
			s += char('0' + (v / place) % 10);
		else if (width >= k && (format == str_format_zeros || format == str_format_plus_zeros))
			s += '0';
		else if (width >= k && format == str_format_blanks)
			s += ' ';
	}
	s += char('0' + v % 10);
	*out = std::move(s);
}
