#ifndef UTL_INT_TO_STR_H
#define UTL_INT_TO_STR_H

// An integer as decimal text with an optional sign, filled out to a width.
// Kept in the core because the alert's location line and the screenshot file
// names use it as well as the wizard's pages.

#include <string>

// How the digit positions below `width` that the value does not reach are
// filled.
enum str_format_type {
	str_format_none = 0,	  // not at all
	str_format_zeros = 1,	  // with '0'
	str_format_blanks = 2,	  // with ' '
	str_format_plus_zeros = 3 // with '0', and '+' before a value that is not negative
};

// Writes into *out (replacing it): '-' when `value` is negative or
// `force_minus` is non-zero, else '+' for str_format_plus_zeros; then the
// digits of the magnitude. At most eight digits are written (a larger value
// shows its last eight); widths above 8 act as 8; the sign is not counted in
// the width.
void int_to_str(int value, std::string* out, int width, str_format_type format, int force_minus);

#endif
