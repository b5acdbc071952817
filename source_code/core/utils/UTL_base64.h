#ifndef UTL_BASE64_H
#define UTL_BASE64_H

#include <string>
#include <vector>

// RFC 4648 Base64 without line breaks.
std::string base64_encode(const unsigned char* data, unsigned int length);
// Appends the decoded bytes to `out`. Decoding stops without an error at the
// end, at the first '=' or at the first character outside the alphabet.
void base64_decode(const std::string& text, std::vector<char>& out);

#endif
