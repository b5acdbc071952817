#include "core/utils/UTL_md5.h"

#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t load_le(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Per-step shift amounts and the constants floor(abs(sin(i + 1)) * 2^32).
constexpr int k_shift[64] = {
	7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
	5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
	4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
	6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t k_sine[64] = {
	0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
	0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
	0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
	0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
	0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
	0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
	0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
	0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The compression of one 64-byte block into the state.
void Transform(uint32_t state[4], const uint8_t block[64])
{
	uint32_t m[16];
	for (int i = 0; i < 16; ++i)
		m[i] = load_le(block + 4 * i);

	uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
	for (int i = 0; i < 64; ++i) {
		uint32_t f;
		int g;
		if (i < 16) {
			f = (b & c) | (~b & d);
			g = i;
		} else if (i < 32) {
			f = (d & b) | (~d & c);
			g = (5 * i + 1) & 15;
		} else if (i < 48) {
			f = b ^ c ^ d;
			g = (3 * i + 5) & 15;
		} else {
			f = c ^ (b | ~d);
			g = (7 * i) & 15;
		}
		const uint32_t next = b + rotl(a + f + k_sine[i] + m[g], k_shift[i]);
		a = d;
		d = c;
		c = b;
		b = next;
	}
	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
}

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
	size_t index = (ctx->count[0] >> 3) & 63;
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
		if (index < 64)
			return;
		Transform(ctx->state, ctx->in);
	}
	for (; left >= 64; left -= 64, data += 64)
		Transform(ctx->state, data);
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
	const uint32_t saved[2] = {ctx->count[0], ctx->count[1]};
	const size_t index = (ctx->count[0] >> 3) & 63;
	static const unsigned char padding[64] = {0x80};
	MD5Update(ctx, padding, static_cast<unsigned short>(index < 56 ? 56 - index : 120 - index));

	for (int w = 0; w < 2; ++w)
		for (int i = 0; i < 4; ++i)
			ctx->in[56 + 4 * w + i] = uint8_t(saved[w] >> (8 * i));
	Transform(ctx->state, ctx->in);

	for (int w = 0; w < 4; ++w)
		for (int i = 0; i < 4; ++i)
			ctx->digest[4 * w + i] = uint8_t(ctx->state[w] >> (8 * i));
}

std::string UTL_md5_digest_hex(const MD5_CTX& ctx)
{
	static const char hex[] = "0123456789abcdef";
	std::string out(32, '0');
	for (int i = 0; i < 16; ++i) {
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
		const unsigned int piece = size > 0x40000000u ? 0x40000000u : unsigned(size);
		MD5UpdateWide(&ctx, p, piece);
		p += piece;
		size -= piece;
	}
	MD5Final(&ctx);
	return UTL_md5_digest_hex(ctx);
}
