#ifndef TEX_READER_H
#define TEX_READER_H

// What the BMP, DDS and PNG readers share: the size checks, the padding rule
// and the log line of a refused file. Internal to core/TEX.

#include <climits>
#include <cstddef>
#include <string>

#include "core/TEX/TEX_utils.h"

inline bool tex_side_ok(long long v)
{
	return v >= 1 && v <= k_tex_max_side;
}

// A header whose sides are at least 1 and one of them above 4096: the image
// is not decoded. Its size goes into `d` (a side beyond what an int holds
// reads as INT_MAX) for the texture object's "too large" alert; returns 0.
inline int tex_refuse_too_large(TEX_image_desc& d, long long width, long long height)
{
	d.width = int(width > INT_MAX ? INT_MAX : width);
	d.height = int(height > INT_MAX ? INT_MAX : height);
	return 0;
}

// The smallest power of two not below v (v at most 4096 here).
inline int tex_next_pow2(int v)
{
	int p = 1;
	while (p < v)
		p <<= 1;
	return p;
}

// The buffer a reader fills: `pad` bytes after every row, `rows` rows (the
// image's height, or the power of two above it), and whether the whole
// buffer must be zeroed first (power-of-two borders are black and clear).
struct tex_buffer_layout {
	int pad;
	int rows;
	size_t row_bytes; // width x bytes per pixel + pad
	size_t total;	  // row_bytes x rows
	bool zero_first;
};

// Width and height already checked (1..4096). A pad-to width below the
// image's width adds no padding.
inline tex_buffer_layout tex_padding_rule(int width, int height, int bpp, int pad_to_width, int pad_to_pow2)
{
	tex_buffer_layout l{};
	l.rows = height;
	if (pad_to_width > width)
		l.pad = bpp * (pad_to_width - width);
	if (pad_to_pow2) {
		l.pad = bpp * (tex_next_pow2(width) - width);
		l.rows = tex_next_pow2(height);
		l.zero_first = l.pad != 0 || l.rows != height;
	}
	l.row_bytes = size_t(width) * size_t(bpp) + size_t(l.pad);
	l.total = l.row_bytes * size_t(l.rows);
	return l;
}

// One warning line under the tag "OGL": the texts, then the file.
void tex_log_refusal(const std::string& path, const char* t1, const char* t2 = "");

#endif
