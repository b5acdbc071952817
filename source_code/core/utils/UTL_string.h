#ifndef UTL_STRING_H
#define UTL_STRING_H

#include <cstdarg>
#include <fstream>
#include <string>

// printf into a new string of any length.
std::string stl_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with an argument list; the list is copied, never consumed.
std::string stl_vprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// printf into an output file stream.
void ouf_printf(std::ofstream& f, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
