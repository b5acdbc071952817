#ifndef TEX_PNG_H
#define TEX_PNG_H

// The PNG reader and writer, on libpng.

#include <cstddef>
#include <string>

#include "core/TEX/TEX_utils.h"

class xmap_class;

// How the reader picks the layout from the file's alpha:
//   0 keep the wanted format;
//   1 GL_RGBA when the file has alpha, else GL_RGB;
//   2 GL_RGBA when the file has alpha, else GL_RGB for a colour file and
//     GL_ALPHA for a grey one.
enum png_alpha_mode { png_alpha_keep = 0, png_alpha_rgb_or_rgba = 1, png_alpha_rgb_rgba_or_alpha = 2 };

// Decodes the PNG at the cursor of `map` into 8-bit GL_RGB, GL_RGBA, GL_ALPHA
// or GL_RG pixels (`format`, adjusted by `alpha_mode`; any other format is a
// fatal error), rows bottom row first, and describes them in `d` (width,
// height and pad; no mipmaps; `slices` untouched). Palette, grey, low-depth
// and 16-bit files are expanded to that layout; with `gamma_correct` (and a
// format other than GL_ALPHA) colours go from the file's gamma (its gAMA,
// else 1.8) to the display gamma. When `normal_mode` is not null it gets 2,
// or what the first non-empty "Comment" text before the image says, or 1 for
// GL_ALPHA.
//
// The padding rule, with b bytes per pixel (3 for GL_RG while decoding):
// pad = b x (pad_to_width - width) when pad_to_width is above the width; with
// pad_to_pow2, pad = b x (W - width) and the buffer has H rows, W and H the
// powers of two not below width and height, and the whole buffer is zeroed
// first, so the image sits in the lower left corner with black, clear
// borders. GL_RG is then packed to two bytes a pixel, row by row, by the same
// rule with b = 2.
//
// When `pixels` is null the reader allocates the buffer and hands it over
// (the caller frees it); otherwise it writes into `pixels`, which holds
// `capacity` bytes, and refuses an image that does not fit. Returns 1, or 0:
//   - the first 8 bytes are not the PNG signature: after the fatal alert
//     (mode 3) "PING-FILE ERROR!";
//   - an error libpng reports (a damaged or cut file): after the warning
//     "PNG error!" with libpng's message, then the fatal "PING-FILE ERROR!";
//     each alert names `path` and the reader returns when the handler does;
//   - a side above 4096: nothing decoded, the image's size in `d`;
//   - a map of fewer than 8 bytes: quietly;
//   - out of memory, or a caller's buffer too small: with a log line.
int TEX_load_png(const std::string& path, xmap_class* map, unsigned char*& pixels, unsigned int format,
		 int pad_to_width, int pad_to_pow2, png_alpha_mode alpha_mode, int gamma_correct, TEX_image_desc& d,
		 OGL_normal_mode* normal_mode, size_t capacity);

// Writes `pixels` (GL_RGB, GL_RGBA or GL_ALPHA as `d` says, rows bottom row
// first, `d.pad` bytes after each) to `path` as an 8-bit PNG, top row first,
// unfiltered, at compression level 9, with a gAMA chunk of the display gamma.
// The file is written under a temporary name beside `path` and renamed over
// it once complete, so a failed write leaves any old file as it was. Returns
// 1 on success, 0 on failure (a libpng error shows a warning alert).
int TEX_save_png(const std::string& path, const TEX_image_desc& d, const unsigned char* pixels);

// The screenshot writer: GL_RGBA pixels when `channels` is 4, else GL_RGB, no
// row padding, rows bottom row first. Returns TEX_save_png's result.
int write_png_to_disk(std::string path, int width, int height, int channels, const unsigned char* pixels);

#endif
