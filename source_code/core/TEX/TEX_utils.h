#ifndef TEX_UTILS_H
#define TEX_UTILS_H

// Images in memory: their description, the bytes they take, the DDS reader,
// and the pixel operations applied between reading an image and uploading it
// (shrinking, bleeding colour into transparent pixels, gradient maps, turning
// images upside down, S3TC blocks included). Everything works in place on
// the caller's buffer and keeps no state.

// GL types and enumerants, declared once for the whole layer (with the
// entry points' prototypes).
#include "core/OGL/OGL_procs.h"

#include <cstddef>
#include <cstdint>
#include <string>

class xmap_class;

// One image, one mipmap level or a stack of slices in memory. Rows are stored
// bottom row first; a row is width x bytes-per-pixel bytes and `pad` more.
struct TEX_image_desc {
	int format;   // GL pixel format or compressed format
	int width;    // pixels
	int height;   // pixels
	int pad;      // bytes at the end of every row (0 for compressed data)
	int has_mips; // non-zero: a full chain down to 1 x 1 follows level 0
	int slices;   // slices stacked in the data (1 for a plain image)
};

// The largest width and height of a texture. The readers decode nothing
// larger: for an image with a side above it they put its width and height in
// the descriptor and return 0, so that the texture object can say it is too
// large without anything having been allocated for it.
enum { k_tex_max_side = 4096 };

// What a PNG's comment says its pixels are (1 for an alpha-only image).
enum OGL_normal_mode {
	ogl_normal_unknown = 0,
	ogl_normal_alpha = 1,
	ogl_normal_none = 2,
	ogl_normal_separate_alpha = 3, // "NORMAL_SEPARATE_ALPHA"
	ogl_normal_high_precision = 4  // "NORMAL_HIGH_PRECISION"
};

// Bytes `d` occupies: level 0, and with has_mips every level down to 1 x 1
// (each halving width and height, never below 1). 0 for an unknown format or
// a size below 1. S3TC sizes come from libsquish.
size_t TEX_bytes_needed_for_image(const TEX_image_desc& d);

// Reads the header of a DDS file. On success `data` points at the first pixel
// byte inside the mapping (nothing is copied), `d` is filled (not `slices`)
// and `gamma` is the gamma the file was made for (1.8 or 2.2); returns 1. A
// file that is not a usable DDS, has a side of 0, or is shorter than the
// levels its header describes gives 0 and a log line naming it; one with a
// side above 4096 gives 0 with its width and height in `d`.
int TEX_load_dds(const std::string& path, xmap_class* map, unsigned char*& data, TEX_image_desc& d, float& gamma);

// Shrinks the image in place by whole factors (meant to be powers of two):
// each output channel is the sum of its fx x fy source samples shifted right
// by log2(fx) + log2(fy), rounded up. width and height become width / fx and
// height / fy; pad stays. Bytes per pixel: 4 for GL_RGBA, 3 for GL_RGB, else 1.
void TEX_downscale(TEX_image_desc& d, unsigned char* pixels, int fx, int fy);

// GL_RGBA rows of exactly width x 4 bytes: every fully transparent pixel takes
// the mean colour of the non-transparent pixels within two rows and columns
// (alpha stays 0).
void TEX_clean_edge(const TEX_image_desc& d, unsigned char* pixels);

// GL_RGB or GL_RGBA: red and green become the slopes of the blue channel
// along x and y (wrapping at the edges), alpha (RGBA) their squared length.
void TEX_make_gradient(unsigned char* pixels, const TEX_image_desc& d, float scale);

// Turns the image upside down, every level when d.has_mips. With a table the
// colour channels (uncompressed) or S3TC colour end points are mapped through
// it. Returns non-zero when a DXT1 block uses its transparent index. A format
// other than GL_ALPHA, GL_RGB, GL_RGBA, GL_BGR, GL_BGRA or S3TC is a fatal
// error.
int TEX_flip_y(const TEX_image_desc& d, unsigned char* pixels, unsigned char* table);

// S3TC blocks, little-endian as stored. A DXT1 block, and the colour half of
// DXT3 and DXT5 blocks:
struct DXTColBlock {
	uint8_t col0[2]; // 5:6:5, red in the top bits
	uint8_t col1[2];
	uint8_t row[4]; // one byte per pixel row, four 2-bit indices, leftmost lowest
};
// The alpha half of a DXT5 block: two alphas and sixteen 3-bit indices as one
// 48-bit number, 12 bits a row, row 0 lowest.
struct DXT5AlphaBlock {
	uint8_t alpha0;
	uint8_t alpha1;
	uint8_t row[6];
};

// One row of `count` blocks turned upside down inside each block (DXT3 and
// DXT5 blocks are 16 bytes: `blocks` points at the first block's first byte).
// With a table the colour end points are gamma-corrected. The DXT1 routine
// returns `found`, set once a 3-colour block uses index 3; the others 0.
int nv_flip_blocks_dxtc1(DXTColBlock* blocks, int count, int found, unsigned char* table);
int nv_flip_blocks_dxtc3(DXTColBlock* blocks, int count, int found, unsigned char* table);
int nv_flip_blocks_dxtc5(DXTColBlock* blocks, int count, int found, unsigned char* table);
// Reverses the four 12-bit index rows.
void nv_flip_dxt5_alpha(DXT5AlphaBlock* block);
// Maps both end points through `table`, keeping the block's 3- or 4-colour
// mode (exchanging the end points and remapping the indices when needed).
void nv_gamma_correct(DXTColBlock* block, unsigned char* table);

#endif
