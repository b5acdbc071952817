/*
 * Converts bytes to standard Base64 text and back. Encoding packs each 3 bytes into 24 bits and
 * emits four 6-bit table lookups, padding a short tail with '='. Decoding maps characters through
 * sextet and unpacks every 4 of them into 3 bytes.
 */
#include "core/utils/UTL_base64.h"

namespace {

const std::string base64_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 26;
	if (c >= '0' && c <= '9')
		return c - '0' + 52;
	if (c == '+')
		return 62;
	if (c == '/')
		return 63;
	return -1;
}

} // namespace

std::string base64_encode(const unsigned char* data, unsigned int length)
{
	std::string out;
	// Room for the padded output: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
	out.reserve((size_t(length) + 2) / 3 * 4);
	unsigned int i = 0;
	for (; i + 3 <= length; i += 3) {
		const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
		out += base64_chars[(v >> 18) & 63];
		out += base64_chars[(v >> 12) & 63];
		out += base64_chars[(v >> 6) & 63];
		out += base64_chars[v & 63];
	}
	const unsigned int rest = length - i;
	if (rest > 0) {
		// One or two leftover bytes sit high in the 24 bits with zeros below. One byte gives two
		// characters and "==", two bytes give three characters and "=".
		const unsigned v = unsigned(data[i]) << 16 | (rest == 2 ? unsigned(data[i + 1]) << 8 : 0u);
		out += base64_chars[(v >> 18) & 63];
		out += base64_chars[(v >> 12) & 63];
		out += rest == 2 ? base64_chars[(v >> 6) & 63] : '=';
		out += '=';
	}
	return out;
}

void base64_decode(const std::string& text, std::vector<char>& out)
{
	unsigned v = 0;
	int have = 0;
	for (unsigned char c : text) {
		const int s = sextet(c);
		if (s < 0)
			break;
		v = (v << 6) | unsigned(s);
		if (++have == 4) {
			out.push_back(char((v >> 16) & 255));
			out.push_back(char((v >> 8) & 255));
			out.push_back(char(v & 255));
			v = 0;
			have = 0;
		}
	}
	// A final group of 2 or 3 characters gives 1 or 2 bytes; 1 gives nothing.
	if (have == 2) {
		// Two characters hold 12 bits, and the byte is their top 8, so 4 low bits are dropped.
		// Three characters hold 18 bits: two bytes and 2 dropped bits.
		out.push_back(char((v >> 4) & 255));
	} else if (have == 3) {
		out.push_back(char((v >> 10) & 255));
		out.push_back(char((v >> 2) & 255));
	}
}
