/*
 * Checks the MD5 helpers three ways: against fixed known digests, against the system md5sum tool
 * on random data whose sizes sit around block and 16-bit boundaries, and by feeding one buffer in
 * two pieces through the init, update and final steps. When the context is driven by hand,
 * MD5Final must run before UTL_md5_digest_hex reads the digest.
 */
#include <gtest/gtest.h>

#include "core/utils/UTL_md5.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Writes the bytes to a temporary file and keeps the first 32 characters of md5sum's output, which
// are the hex digest before the file name.
std::string md5sum_of(const std::vector<char>& data)
{
	TempDir dir;
	write_file(dir / "in", std::string(data.begin(), data.end()));
	CommandResult r = run_command("md5sum " + shell_quote(dir / "in"));
	return r.out.substr(0, 32);
}

TEST(Md5, RfcValues)
{
	EXPECT_EQ(UTL_md5_hex("", 0), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(UTL_md5_hex("abc", 3), "900150983cd24fb0d6963f7d28e17f72");
	const std::string digits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
	EXPECT_EQ(UTL_md5_hex(digits.data(), digits.size()), "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5, MatchesMd5sumAtBlockAndPieceBoundaries)
{
	// The sizes bracket the 64-byte block and the 56-byte padding limit, straddle 65536 (one past
	// the largest 16-bit count), and end with 5 MiB.
	const size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 65535, 65536, 65537, size_t(5) << 20};
	for (size_t n : sizes) {
		std::vector<char> data = random_bytes(n, unsigned(n));
		EXPECT_EQ(UTL_md5_hex(data.data(), data.size()), md5sum_of(data)) << n << " bytes";
	}
}

TEST(Md5, SplitFeedingGivesTheSameDigest)
{
	std::vector<char> data = random_bytes(76800, 7);
	const std::string whole = UTL_md5_hex(data.data(), data.size());
	for (size_t split : {size_t(1), size_t(63), size_t(64), size_t(65535), size_t(70000)}) {
		MD5_CTX ctx;
		MD5Init(&ctx);
		auto p = reinterpret_cast<const unsigned char*>(data.data());
		MD5UpdateWide(&ctx, p, unsigned(split));
		MD5UpdateWide(&ctx, p + split, unsigned(data.size() - split));
		MD5Final(&ctx);
		EXPECT_EQ(UTL_md5_digest_hex(ctx), whole) << "split at " << split;
	}
}

TEST(Md5, NarrowUpdateTakesTheLow16BitsOfTheLength)
{
	std::vector<char> data = random_bytes(76800, 9);
	auto p = reinterpret_cast<const unsigned char*>(data.data());
	MD5_CTX ctx;
	MD5Init(&ctx);
	// 76800 is 0x12C00, and keeping its low 16 bits leaves 0x2C00, which is 11264.
	MD5Update(&ctx, p, static_cast<unsigned short>(76800)); // counts as 11264 bytes
	MD5Final(&ctx);
	EXPECT_EQ(UTL_md5_digest_hex(ctx), UTL_md5_hex(data.data(), 11264));
}

} // namespace
