#include "core/utils/UTL_string.h"

#include <cstdio>
#include <vector>

std::string stl_vprintf(const char* format, va_list args)
{
	// Short texts come out of a small stack buffer; longer ones are formatted
	// a second time into a buffer of the exact size. Each pass formats from
	// its own copy of the list, so the caller's list is left untouched.
	char small[10];
	va_list pass1;
	va_copy(pass1, args);
	const int len = vsnprintf(small, sizeof small, format, pass1);
	va_end(pass1);
	if (len < 0)
		return std::string();
	if (len < int(sizeof small))
		return std::string(small, size_t(len));

	std::vector<char> big(size_t(len) + 1);
	va_list pass2;
	va_copy(pass2, args);
	vsnprintf(big.data(), big.size(), format, pass2);
	va_end(pass2);
	return std::string(big.data(), size_t(len));
}

std::string stl_printf(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	std::string s = stl_vprintf(format, args);
	va_end(args);
	return s;
}

void ouf_printf(std::ofstream& f, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	const std::string s = stl_vprintf(format, args);
	va_end(args);
	f << s;
}

bool UTL_is_utf8_shaped(const std::string& s)
{
	const size_t n = s.size();
	for (size_t i = 0; i < n;) {
		const unsigned char c = static_cast<unsigned char>(s[i]);
		size_t follow;
		if (c < 0x80)
			follow = 0;
		else if ((c & 0xE0) == 0xC0)
			follow = 1;
		else if ((c & 0xF0) == 0xE0)
			follow = 2;
		else if ((c & 0xF8) == 0xF0)
			follow = 3;
		else
			return false;
		if (n - i - 1 < follow)
			return false;
		for (size_t k = 1; k <= follow; ++k)
			if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
				return false;
		i += follow + 1;
	}
	return true;
}
