/*
 * Computes MD5 digests. MD5Init sets the chaining words and zeroes the bit count; MD5Update
 * gathers bytes into 64-byte blocks and compresses each full block with Transform; MD5Final pads,
 * appends the bit length and writes the digest bytes. MD5UpdateWide and UTL_md5_hex cut larger
 * inputs into pieces that MD5Update's 16-bit length can take. A context must go through Init, any
 * number of Updates, then Final before its digest is read.
 */
#include "core/utils/UTL_md5.h"

#include <bit>
#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n)
{
	// Every shift passed here lies between 4 and 23, so neither shift amount reaches 32, which
	// would be undefined for a 32-bit value.
	return (x << n) | (x >> (32 - n));
}

inline uint32_t load_le(const uint8_t* p)
{
	// memcpy keeps the machine's byte order, which matches MD5's little-endian words only on a
	// little-endian machine; elsewhere the build stops here.
	static_assert(std::endian::native == std::endian::little, "MD5 words are read in the machine's order");
	uint32_t v;
	memcpy(&v, p, 4);
	return v;
}

// The four rounds of RFC 1321, unrolled: each step mixes one message word,
// one constant (floor(abs(sin(i + 1)) * 2^32)) and one rotation into the state.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
	// A bitwise select: where a bit of x is 1 the result is z ^ y ^ z = y, and where it is 0 the
	// result is z.
	return z ^ (x & (y ^ z));
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
	// Also a select: where a bit of z is 1 the result is y ^ x ^ y = x, and where it is 0 the
	// result is y.
	return y ^ (z & (x ^ y));
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
	return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
	return y ^ (x | ~z);
}

// Only `a` is replaced. The calls pass the four words in a rotated order, so each group of four
// steps updates each word once.
#define MD5_STEP(f, a, b, c, d, word, constant, shift) a = b + rotl(a + f(b, c, d) + (word) + (constant), shift)

// The compression of one 64-byte block (sixteen little-endian words) into the state.
void Transform(uint32_t state[4], const uint8_t block[64])
{
	uint32_t m[16];
	for (int i = 0; i < 16; ++i)
		m[i] = load_le(block + 4 * i);
	uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

	MD5_STEP(F, a, b, c, d, m[0], 0xd76aa478, 7);
	MD5_STEP(F, d, a, b, c, m[1], 0xe8c7b756, 12);
	MD5_STEP(F, c, d, a, b, m[2], 0x242070db, 17);
	MD5_STEP(F, b, c, d, a, m[3], 0xc1bdceee, 22);
	MD5_STEP(F, a, b, c, d, m[4], 0xf57c0faf, 7);
	MD5_STEP(F, d, a, b, c, m[5], 0x4787c62a, 12);
	MD5_STEP(F, c, d, a, b, m[6], 0xa8304613, 17);
	MD5_STEP(F, b, c, d, a, m[7], 0xfd469501, 22);
	MD5_STEP(F, a, b, c, d, m[8], 0x698098d8, 7);
	MD5_STEP(F, d, a, b, c, m[9], 0x8b44f7af, 12);
	MD5_STEP(F, c, d, a, b, m[10], 0xffff5bb1, 17);
	MD5_STEP(F, b, c, d, a, m[11], 0x895cd7be, 22);
	MD5_STEP(F, a, b, c, d, m[12], 0x6b901122, 7);
	MD5_STEP(F, d, a, b, c, m[13], 0xfd987193, 12);
	MD5_STEP(F, c, d, a, b, m[14], 0xa679438e, 17);
	MD5_STEP(F, b, c, d, a, m[15], 0x49b40821, 22);

	MD5_STEP(G, a, b, c, d, m[1], 0xf61e2562, 5);
	MD5_STEP(G, d, a, b, c, m[6], 0xc040b340, 9);
	MD5_STEP(G, c, d, a, b, m[11], 0x265e5a51, 14);
	MD5_STEP(G, b, c, d, a, m[0], 0xe9b6c7aa, 20);
	MD5_STEP(G, a, b, c, d, m[5], 0xd62f105d, 5);
	MD5_STEP(G, d, a, b, c, m[10], 0x02441453, 9);
	MD5_STEP(G, c, d, a, b, m[15], 0xd8a1e681, 14);
	MD5_STEP(G, b, c, d, a, m[4], 0xe7d3fbc8, 20);
	MD5_STEP(G, a, b, c, d, m[9], 0x21e1cde6, 5);
	MD5_STEP(G, d, a, b, c, m[14], 0xc33707d6, 9);
	MD5_STEP(G, c, d, a, b, m[3], 0xf4d50d87, 14);
	MD5_STEP(G, b, c, d, a, m[8], 0x455a14ed, 20);
	MD5_STEP(G, a, b, c, d, m[13], 0xa9e3e905, 5);
	MD5_STEP(G, d, a, b, c, m[2], 0xfcefa3f8, 9);
	MD5_STEP(G, c, d, a, b, m[7], 0x676f02d9, 14);
	MD5_STEP(G, b, c, d, a, m[12], 0x8d2a4c8a, 20);

	MD5_STEP(H, a, b, c, d, m[5], 0xfffa3942, 4);
	MD5_STEP(H, d, a, b, c, m[8], 0x8771f681, 11);
	MD5_STEP(H, c, d, a, b, m[11], 0x6d9d6122, 16);
	MD5_STEP(H, b, c, d, a, m[14], 0xfde5380c, 23);
	MD5_STEP(H, a, b, c, d, m[1], 0xa4beea44, 4);
	MD5_STEP(H, d, a, b, c, m[4], 0x4bdecfa9, 11);
	MD5_STEP(H, c, d, a, b, m[7], 0xf6bb4b60, 16);
	MD5_STEP(H, b, c, d, a, m[10], 0xbebfbc70, 23);
	MD5_STEP(H, a, b, c, d, m[13], 0x289b7ec6, 4);
	MD5_STEP(H, d, a, b, c, m[0], 0xeaa127fa, 11);
	MD5_STEP(H, c, d, a, b, m[3], 0xd4ef3085, 16);
	MD5_STEP(H, b, c, d, a, m[6], 0x04881d05, 23);
	MD5_STEP(H, a, b, c, d, m[9], 0xd9d4d039, 4);
	MD5_STEP(H, d, a, b, c, m[12], 0xe6db99e5, 11);
	MD5_STEP(H, c, d, a, b, m[15], 0x1fa27cf8, 16);
	MD5_STEP(H, b, c, d, a, m[2], 0xc4ac5665, 23);

	MD5_STEP(I, a, b, c, d, m[0], 0xf4292244, 6);
	MD5_STEP(I, d, a, b, c, m[7], 0x432aff97, 10);
	MD5_STEP(I, c, d, a, b, m[14], 0xab9423a7, 15);
	MD5_STEP(I, b, c, d, a, m[5], 0xfc93a039, 21);
	MD5_STEP(I, a, b, c, d, m[12], 0x655b59c3, 6);
	MD5_STEP(I, d, a, b, c, m[3], 0x8f0ccc92, 10);
	MD5_STEP(I, c, d, a, b, m[10], 0xffeff47d, 15);
	MD5_STEP(I, b, c, d, a, m[1], 0x85845dd1, 21);
	MD5_STEP(I, a, b, c, d, m[8], 0x6fa87e4f, 6);
	MD5_STEP(I, d, a, b, c, m[15], 0xfe2ce6e0, 10);
	MD5_STEP(I, c, d, a, b, m[6], 0xa3014314, 15);
	MD5_STEP(I, b, c, d, a, m[13], 0x4e0811a1, 21);
	MD5_STEP(I, a, b, c, d, m[4], 0xf7537e82, 6);
	MD5_STEP(I, d, a, b, c, m[11], 0xbd3af235, 10);
	MD5_STEP(I, c, d, a, b, m[2], 0x2ad7d2bb, 15);
	MD5_STEP(I, b, c, d, a, m[9], 0xeb86d391, 21);

	// The block's result is added to the incoming state rather than replacing it, so each block
	// builds on every earlier one.
	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
}

#undef MD5_STEP

} // namespace

void MD5Init(MD5_CTX* ctx)
{
	ctx->count[0] = ctx->count[1] = 0;
	ctx->state[0] = 0x67452301;
	ctx->state[1] = 0xefcdab89;
	ctx->state[2] = 0x98badcfe;
	ctx->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX* ctx, const unsigned char* data, unsigned short length)
{
	// The bytes already waiting in `in` are the bit count divided by 8, modulo 64. After 100
	// bytes, count[0] is 800, and 800 >> 3 = 100, then & 63 = 36.
	size_t index = (ctx->count[0] >> 3) & 63;
	// With at most 65535 bytes the bit count stays below 2^19, so one carry into the high word is
	// enough when the low word wraps.
	const uint32_t bits = uint32_t(length) << 3;
	ctx->count[0] += bits;
	if (ctx->count[0] < bits)
		++ctx->count[1];

	size_t left = length;
	// Whole blocks go straight from the caller's data; only the ragged ends
	// pass through the context's block buffer.
	if (index != 0) {
		const size_t take = left < 64 - index ? left : 64 - index;
		memcpy(ctx->in + index, data, take);
		index += take;
		data += take;
		left -= take;
		// The buffer is still short of a full block, and no data is left to go on with.
		if (index < 64)
			return;
		Transform(ctx->state, ctx->in);
	}
	for (; left >= 64; left -= 64, data += 64)
		Transform(ctx->state, data);
	// Fewer than 64 bytes remain. The buffer is either empty or was just compressed, so they
	// belong at its start.
	memcpy(ctx->in, data, left);
}

void MD5UpdateWide(MD5_CTX* ctx, const unsigned char* data, unsigned int length)
{
	while (length > 0) {
		const unsigned short piece = length > 65535 ? 65535 : static_cast<unsigned short>(length);
		MD5Update(ctx, data, piece);
		data += piece;
		length -= piece;
	}
}

void MD5Final(MD5_CTX* ctx)
{
	// Saved first, because the padding call below adds to the count and only the message's own
	// length may be appended.
	const uint32_t saved[2] = {ctx->count[0], ctx->count[1]};
	const size_t index = (ctx->count[0] >> 3) & 63;
	static const unsigned char padding[64] = {0x80};
	// A 0x80 byte then zeros bring the block to 56 bytes, leaving 8 for the length. At index 10
	// that is 46 bytes; at index 60 it is 60 bytes, one full block and then 56.
	MD5Update(ctx, padding, static_cast<unsigned short>(index < 56 ? 56 - index : 120 - index));

	// The bit length is stored as eight little-endian bytes, low word first, in bytes 56 to 63 of
	// the final block.
	for (int w = 0; w < 2; ++w)
		for (int i = 0; i < 4; ++i)
			ctx->in[56 + 4 * w + i] = uint8_t(saved[w] >> (8 * i));
	Transform(ctx->state, ctx->in);

	// Each state word goes out least significant byte first.
	for (int w = 0; w < 4; ++w)
		for (int i = 0; i < 4; ++i)
			ctx->digest[4 * w + i] = uint8_t(ctx->state[w] >> (8 * i));
}

std::string UTL_md5_digest_hex(const MD5_CTX& ctx)
{
	static const char hex[] = "0123456789abcdef";
	std::string out(32, '0');
	for (int i = 0; i < 16; ++i) {
		// High nibble first, so the byte 0x3a becomes "3a".
		out[2 * i] = hex[ctx.digest[i] >> 4];
		out[2 * i + 1] = hex[ctx.digest[i] & 15];
	}
	return out;
}

std::string UTL_md5_hex(const void* data, size_t size)
{
	MD5_CTX ctx;
	MD5Init(&ctx);
	const unsigned char* p = static_cast<const unsigned char*>(data);
	while (size > 0) {
		// Pieces of 1 GiB fit the unsigned int that MD5UpdateWide takes, even when size_t is
		// wider.
		const unsigned int piece = size > 0x40000000u ? 0x40000000u : unsigned(size);
		MD5UpdateWide(&ctx, p, piece);
		p += piece;
		size -= piece;
	}
	MD5Final(&ctx);
	return UTL_md5_digest_hex(ctx);
}
