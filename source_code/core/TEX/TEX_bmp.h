#ifndef TEX_BMP_H
#define TEX_BMP_H

// The reader of uncompressed 24-bit BMP files.

#include <cstddef>
#include <string>

#include "core/TEX/TEX_utils.h"

class xmap_class;

// Reads the BMP in `map` as `format` (GL_RGB, GL_RGBA or GL_ALPHA; any other
// is a fatal error), rows bottom row first, padded by the readers' padding
// rule (see TEX_load_png). Colours are brought from gamma 1.8 to the display
// gamma; for GL_RGBA a magenta pixel becomes clear black, every other pixel
// opaque; GL_ALPHA takes the mean of the three channels.
//
// When `pixels` is null the reader allocates the buffer and hands it over
// (the caller frees it); otherwise it writes into `pixels`, which holds
// `capacity` bytes, and refuses an image that does not fit. Pixels the file
// is too short to hold (its red byte at or past the end) are skipped and left
// black and clear. Returns 1, or 0:
//   - a depth other than 24 bits or a compressed file: after a fatal alert
//     (mode 2) naming `path`, for when the alert handler returns;
//   - a side above 4096: nothing decoded, the image's size in `d`;
//   - a header cut short, a side below 1 (a negative height among them), or
//     a caller's buffer too small: with a log line naming `path`.
int TEX_load_bmp(const std::string& path, xmap_class* map, unsigned char*& pixels, unsigned int format,
		 int pad_to_width, int pad_to_pow2, TEX_image_desc& d, size_t capacity);

#endif
