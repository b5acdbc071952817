#include <gtest/gtest.h>

#include <cstdarg>

#include "core/utils/UTL_string.h"

namespace {

TEST(StlPrintf, ShortAndLongResults)
{
	EXPECT_EQ(stl_printf("%d", 5), "5");
	EXPECT_EQ(stl_printf("%s", "123456789"), "123456789");	 // 9: fits the stack buffer
	EXPECT_EQ(stl_printf("%s", "1234567890"), "1234567890"); // 10: formatted twice
	const std::string big(100000, 'q');
	EXPECT_EQ(stl_printf("<%s>%d", big.c_str(), 42), "<" + big + ">42");
	EXPECT_EQ(stl_printf("%s", ""), "");
}

// Formats twice from one argument list: each pass must copy the list.
std::string twice(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string a = stl_vprintf(fmt, args);
	std::string b = stl_vprintf(fmt, args);
	va_end(args);
	return a + "|" + b;
}

TEST(StlPrintf, ArgumentListIsNotConsumed)
{
	EXPECT_EQ(twice("%s-%d-%s", "a long first text", 77, "and a long third one"),
		  "a long first text-77-and a long third one|a long first text-77-and a long third one");
}

} // namespace
