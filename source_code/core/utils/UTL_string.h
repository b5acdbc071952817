#ifndef UTL_STRING_H
#define UTL_STRING_H

#include <cstdarg>
#include <fstream>
#include <string>

// printf into a new string of any length.
std::string stl_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with an argument list; the list is copied, never consumed.
std::string stl_vprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Whether a text has the structure of UTF-8: every byte below 0x80 stands
// alone, a lead byte 110xxxxx, 1110xxxx or 11110xxx is followed by one, two or
// three bytes 10xxxxxx, and nothing else occurs. Overlong forms and the code
// points' range are not looked at.
bool UTL_is_utf8_shaped(const std::string& s);

// printf into an output file stream.
void ouf_printf(std::ofstream& f, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
