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
// `capacity` bytes, and refuses an image that does not fit. Returns 1; 0,
// with a log line naming `path`, for a file that is not a 24-bit
// uncompressed BMP, has a side outside 1..4096 or a negative height, or
// whose pixel rows run past the end of the file.
int TEX_load_bmp(const std::string& path, xmap_class* map, unsigned char*& pixels, unsigned int format,
		 int pad_to_width, int pad_to_pow2, TEX_image_desc& d, size_t capacity);

#endif
