/*
 * Decodes an uncompressed 24-bit BMP held in a memory-mapped file into a pixel buffer of the
 * requested GL layout. TEX_load_bmp reads the header fields with the little-endian helpers,
 * rejects unsupported depths, compression and sizes, and sizes its output with the readers' shared
 * padding rule. It then copies rows in file order, turning BGR triples into RGB, RGBA or a single
 * channel and passing colours through the gamma table.
 */
#include "core/TEX/TEX_bmp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_reader.h"
#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_shell.h"

namespace {

// File header (14 bytes) and the info header up to the compression field.
enum { k_bmp_header_bytes = 34 };

// BMP fields are little-endian whatever the host's byte order: the bytes 36 00 00 00 read as 54.
uint32_t le32(const unsigned char* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char* p)
{
	return uint16_t(p[0] | p[1] << 8);
}

} // namespace

int TEX_load_bmp(const std::string& path, xmap_class* map, unsigned char*& pixels, unsigned int format,
		 int pad_to_width, int pad_to_pow2, TEX_image_desc& d, size_t capacity)
{
	int bpp = 1;
	if (format == GL_RGB)
		bpp = 3;
	else if (format == GL_RGBA)
		bpp = 4;
	else if (format != GL_ALPHA)
		MACIBM_alert("Illegal desired format for bmp.", path, "", "", 2);

	// A missing or empty mapping returns 0 without any log line.
	if (!map || !map->begin || map->end <= map->begin)
		return 0;
	map->swap = 0;
	const unsigned char* const file = map->begin;
	const size_t size = size_t(map->end - map->begin);
	if (size < k_bmp_header_bytes) {
		tex_log_refusal(path, "Bitmap header is incomplete!");
		return 0;
	}
	// Standard BMP header positions: the pixel data offset at 10, the width at 18, the height at
	// 22, the bits per pixel at 28 and the compression at 30. All of them end within the 34 bytes
	// checked above.
	const uint32_t data_offset = le32(file + 10);
	const int32_t width = int32_t(le32(file + 18));
	const int32_t height = int32_t(le32(file + 22));
	const uint16_t bits = le16(file + 28);
	const uint32_t compression = le32(file + 30);

	if (bits != 24) {
		MACIBM_alert("Wrong bitmap color depth for texture!", "We need 24-bit color.", "", path, 2);
		return 0;
	}
	if (compression != 0) {
		MACIBM_alert("Bitmap is compressed!", "", "", path, 2);
		return 0;
	}
	// A negative height (rows stored top-down) is refused with the rest.
	if (width < 1 || height < 1) {
		tex_log_refusal(path, "Bitmap size is out of range!", "Width and height must be at least 1.");
		return 0;
	}
	if (!tex_side_ok(width) || !tex_side_ok(height))
		return tex_refuse_too_large(d, width, height);

	const tex_buffer_layout l = tex_padding_rule(width, height, bpp, pad_to_width, pad_to_pow2);
	unsigned char* out = pixels;
	// A caller's buffer is checked against the padded total, not just the image, because padding
	// is written too.
	if (out && l.total > capacity) {
		tex_log_refusal(path, "Bitmap is too large for its buffer!");
		return 0;
	}
	if (!out)
		out = static_cast<unsigned char*>(malloc_retry(l.total));

	// Pixels whose bytes lie past the end of the file are skipped: they stay
	// black and clear, like the power-of-two borders.
	const size_t src_stride = (size_t(width) * 3 + 3) & ~size_t(3);
	// This is the end of the last pixel of the last stored row. If the file stops before it, the
	// whole buffer is zeroed first, so any pixels left unwritten are black and clear.
	const size_t whole = size_t(data_offset) + src_stride * size_t(height - 1) + size_t(width) * 3;
	if (l.zero_first || whole > size)
		memset(out, 0, l.total);

	const bool copy_colours = colr.gamma == 1.8f;
	const unsigned char* const lut = colr.gamma_lut_18;
	for (int y = 0; y < height; ++y) {
		const size_t row = size_t(data_offset) + size_t(y) * src_stride;
		// Pixel x is there when its last byte (red) is: row + 3x + 2 < size.
		const size_t there = row < size ? (size - row) / 3 : 0;
		const int count = there < size_t(width) ? int(there) : width;
		// When the row starts past the end, count is 0, so the pointer into the start of the file
		// is never read.
		const unsigned char* src = file + (row < size ? row : 0);
		// Output rows use the padded stride, and y keeps the file's order, so the bottom row stays
		// first.
		unsigned char* dst = out + size_t(y) * l.row_bytes;
		for (int x = 0; x < count; ++x, src += 3) {
			const unsigned char b = src[0], g = src[1], r = src[2];
			if (bpp == 1) {
				*dst++ = static_cast<unsigned char>((b + g + r) / 3);
				continue;
			}
			// When the display gamma is already 1.8 the bytes are copied unchanged; otherwise the
			// 1.8 table converts each one.
			dst[0] = copy_colours ? r : lut[r];
			dst[1] = copy_colours ? g : lut[g];
			dst[2] = copy_colours ? b : lut[b];
			if (bpp == 4) {
				dst[3] = 255;
				// The magenta key applies only to GL_RGBA; the other layouts keep magenta as an
				// ordinary colour.
				if (r == 255 && g == 0 && b == 255)
					dst[0] = dst[1] = dst[2] = dst[3] = 0;
			}
			dst += bpp;
		}
	}

	// The image's own width and height are reported, not the padded ones; the padding goes in
	// d.pad.
	d.format = int(format);
	d.width = width;
	d.height = height;
	d.pad = l.pad;
	d.has_mips = 0;
	pixels = out;
	return 1;
}
