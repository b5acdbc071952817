/*
 * Checks base64_encode and base64_decode against fixed strings, malformed input, output that
 * already holds bytes, and random round trips. The helpers enc and dec wrap the library calls so
 * that cases can compare plain strings, and dec starts from an empty vector so its result holds
 * only the decoded bytes.
 */
#include <gtest/gtest.h>

#include "core/utils/UTL_base64.h"
#include "support/test_support.h"

namespace {

std::string enc(const std::string& s)
{
	return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), unsigned(s.size()));
}

std::string dec(const std::string& s)
{
	std::vector<char> out;
	base64_decode(s, out);
	return std::string(out.begin(), out.end());
}

TEST(Base64, EncodesWithPadding)
{
	EXPECT_EQ(enc(""), "");
	EXPECT_EQ(enc("a"), "YQ==");
	EXPECT_EQ(enc("ab"), "YWI=");
	EXPECT_EQ(enc("abc"), "YWJj");
	EXPECT_EQ(enc("\xff\xfe\xfd"), "//79");
}

TEST(Base64, DecodesAndStopsQuietlyAtBadInput)
{
	// A trailing group of two or three characters still yields one or two bytes, so padding is
	// optional; a single leftover character, as in "Y", holds only six bits and yields nothing.
	const std::pair<const char*, const char*> cases[] = {
		{"YWJj", "abc"}, {"YWI=", "ab"},	{"YQ", "a"},
		{"Y", ""},	 {"YWJj\nYWJj", "abc"}, // stops at the line break
		{"YW Jj", "a"},				// stops at the blank; "YW" gives one byte
		{"", ""},	 {"@@@@", ""},		{"YWJj=YWJj", "abc"},
	};
	for (auto [in, want] : cases)
		EXPECT_EQ(dec(in), want) << in;
}

TEST(Base64, AppendsToExistingOutput)
{
	std::vector<char> out{'x'};
	base64_decode("YWJj", out);
	EXPECT_EQ(std::string(out.begin(), out.end()), "xabc");
}

TEST(Base64, RoundTripsRandomData)
{
	// Sizes 0 to 3 cover every remainder of n modulo 3, which decides how much padding the encoder
	// writes.
	for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(1000), size_t(65537)}) {
		std::vector<char> data = test_support::random_bytes(n, unsigned(n) + 1);
		const std::string text =
			base64_encode(reinterpret_cast<const unsigned char*>(data.data()), unsigned(n));
		std::vector<char> back;
		base64_decode(text, back);
		EXPECT_EQ(back, data) << n;
	}
}

TEST(Base64, HostileInputNeverCrashes)
{
	std::vector<char> junk = test_support::random_bytes(100000, 3);
	std::vector<char> out;
	base64_decode(std::string(junk.begin(), junk.end()), out);
	// Every four input characters give at most three bytes, so the output can never be longer than
	// the junk it came from.
	EXPECT_LE(out.size(), junk.size());
}

} // namespace
