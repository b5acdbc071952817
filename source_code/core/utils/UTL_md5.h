#ifndef UTL_MD5_H
#define UTL_MD5_H

// MD5 message digest (RFC 1321).

#include <cstddef>
#include <cstdint>
#include <string>

struct MD5_CTX {
	uint32_t count[2]; // message bits fed so far, low word first
	uint32_t state[4]; // chaining words A, B, C, D
	uint8_t in[64];	   // the current, partly filled block
	uint8_t digest[16];
};

void MD5Init(MD5_CTX* ctx);
// Feeds `length` bytes; the length is 16 bits wide.
void MD5Update(MD5_CTX* ctx, const unsigned char* data, unsigned short length);
// Feeds `length` bytes as pieces of at most 65535 bytes each.
void MD5UpdateWide(MD5_CTX* ctx, const unsigned char* data, unsigned int length);
// Pads and finishes; the digest is left in ctx->digest.
void MD5Final(MD5_CTX* ctx);

// The digest of a block as 32 lower-case hexadecimal digits. Blocks of any
// size (also over 4 GiB) are fed in pieces.
std::string UTL_md5_hex(const void* data, size_t size);
// A finished context's digest as 32 lower-case hexadecimal digits.
std::string UTL_md5_digest_hex(const MD5_CTX& ctx);

#endif
