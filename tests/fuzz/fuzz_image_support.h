#ifndef FUZZ_IMAGE_SUPPORT_H
#define FUZZ_IMAGE_SUPPORT_H

// What the image reader targets share: the reader sees the input itself
// (a borrowed view, so AddressSanitizer catches any read past its end), and
// what it hands out is read through to its last byte, so a buffer smaller
// than the description says is caught too.

#include <cstddef>
#include <cstdint>

#include "core/TEX/TEX_utils.h"
#include "fuzz_support.h"

// Large buffers (a short BMP may describe up to 4096 x 4096 pixels) are read
// a byte a page: any buffer smaller than described still shows at its end.
inline unsigned fuzz_touch(const unsigned char* p, size_t n)
{
	const size_t step = n > 1024 * 1024 ? 4096 : 1;
	unsigned sum = 0;
	for (size_t i = 0; i < n; i += step)
		sum += p[i];
	return n ? sum + p[n - 1] : sum;
}

inline int tex_next_pow2_for_fuzz(int v)
{
	int p = 1;
	while (p < v)
		p <<= 1;
	return p;
}

inline void fuzz_check_desc(const TEX_image_desc& d)
{
	fuzz_check(d.width >= 1 && d.width <= k_tex_max_side, "width 1..4096");
	fuzz_check(d.height >= 1 && d.height <= k_tex_max_side, "height 1..4096");
	fuzz_check(d.pad >= 0, "pad not negative");
}

#endif
