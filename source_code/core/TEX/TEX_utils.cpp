// Image utilities.
//
//   1. Sizes (TEX_bytes_needed_for_image) and the refusal log line
//   2. The DDS reader
//   3. Downscale, edge cleaning, gradient maps
//   4. Turning images upside down, S3TC blocks included

#include "core/TEX/TEX_utils.h"

#include <algorithm>
#include <cstring>
#include <squish.h>

#include "core/TEX/TEX_reader.h"
#include "core/files/xmap.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"

// ---------------------------------------------------------------------------
// 1. Sizes and the refusal log line

namespace {

enum { k_dxt1 = 1, k_dxt3 = 3, k_dxt5 = 5 };

// Bytes per pixel of an uncompressed format (0 when unknown); `padded` tells
// whether rows carry the descriptor's padding.
int bytes_per_pixel(int format, bool& padded)
{
	padded = true;
	switch (format) {
	case GL_RED:
	case GL_ALPHA:
	case GL_LUMINANCE:
	case GL_COMPRESSED_ALPHA:
		return 1;
	case GL_ALPHA16:
	case GL_RG:
	case GL_R16:
	case GL_R16F:
	case GL_R16I:
	case GL_ALPHA16F_ARB:
	case GL_ALPHA16I_EXT:
		return 2;
	case GL_RGB:
	case GL_RGB8:
	case GL_BGR:
	case GL_SRGB:
	case GL_SRGB8:
		return 3;
	case GL_RGBA:
	case GL_RGBA8:
	case GL_BGRA:
	case GL_RG16:
	case GL_R32F:
	case GL_RG16F:
	case GL_RG16I:
	case GL_ALPHA32F_ARB:
	case GL_SRGB_ALPHA:
	case GL_SRGB8_ALPHA8:
	case GL_RED_INTEGER:
	case GL_ALPHA_INTEGER:
		return 4;
	case GL_RGB16:
	case GL_RGB16F:
	case GL_RGB16I:
		return 6;
	case GL_RGBA16:
	case GL_RG_INTEGER:
	case GL_RG32F:
	case GL_RGBA16F:
	case GL_RGBA16I:
		return 8;
	case GL_RGB32F:
	case GL_RGB_INTEGER:
		return 12;
	case GL_RGBA32F:
	case GL_RGBA_INTEGER:
		return 16;
	}
	padded = false;
	switch (format) {
	case GL_DEPTH_COMPONENT16:
		return 2;
	case GL_DEPTH_COMPONENT24:
		return 3;
	case GL_DEPTH_COMPONENT:
	case GL_DEPTH_COMPONENT32:
		return 4;
	}
	return 0;
}

// The S3TC kind of a format, 0 for others.
int s3tc_kind(int format)
{
	switch (format) {
	case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
	case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
	case GL_COMPRESSED_RGB:
	case GL_COMPRESSED_RGBA:
		return k_dxt1;
	case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
		return k_dxt3;
	case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
		return k_dxt5;
	}
	return 0;
}

size_t s3tc_level_bytes(int kind, int w, int h)
{
	// libsquish counts in int; sides this large never reach it from a reader.
	if (w <= 32768 && h <= 32768)
		return size_t(squish::GetStorageRequirements(w, h, kind == k_dxt1 ? squish::kDxt1 : squish::kDxt3));
	return size_t((w + 3) / 4) * size_t((h + 3) / 4) * (kind == k_dxt1 ? 8u : 16u);
}

size_t level_bytes(int format, int w, int h, int pad)
{
	if (const int kind = s3tc_kind(format))
		return s3tc_level_bytes(kind, w, h);
	bool padded = false;
	const int bpp = bytes_per_pixel(format, padded);
	return (size_t(w) * size_t(bpp) + (padded ? size_t(std::max(pad, 0)) : 0)) * size_t(h);
}

} // namespace

size_t TEX_bytes_needed_for_image(const TEX_image_desc& d)
{
	if (d.width < 1 || d.height < 1)
		return 0;
	size_t total = 0;
	int w = d.width, h = d.height;
	for (;;) {
		const size_t bytes = level_bytes(d.format, w, h, d.pad);
		if (bytes == 0)
			return 0;
		total += bytes;
		if (!d.has_mips || (w == 1 && h == 1))
			return total;
		w = std::max(1, w / 2);
		h = std::max(1, h / 2);
	}
}

void tex_log_refusal(const std::string& path, const char* t1, const char* t2)
{
	if (t2 && *t2)
		aviorel_log_write(2, "OGL", "%s %s File: %s", t1, t2, path.c_str());
	else
		aviorel_log_write(2, "OGL", "%s File: %s", t1, path.c_str());
}

// ---------------------------------------------------------------------------
// 2. The DDS reader

namespace {

enum {
	k_dds_header_bytes = 128,
	k_ddsd_mipmapcount = 0x20000,
	k_ddpf_alphapixels = 0x1,
	k_ddpf_fourcc = 0x4,
	k_ddpf_rgb = 0x40,
	k_ddscaps_complex = 0x8,
	k_ddscaps_mipmap = 0x400000
};

uint32_t le32(const unsigned char* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const char* const k_not_dds = "Not a usable DDS file!";

} // namespace

int TEX_load_dds(const std::string& path, xmap_class* map, unsigned char*& data, TEX_image_desc& d, float& gamma)
{
	if (!map || !map->begin || map->end - map->begin < 4 || memcmp(map->begin, "DDS ", 4) != 0) {
		tex_log_refusal(path, k_not_dds, "It does not start with DDS.");
		return 0;
	}
	const unsigned char* const h = map->begin;
	const size_t size = size_t(map->end - map->begin);
	if (size < k_dds_header_bytes) {
		tex_log_refusal(path, k_not_dds, "Its header is incomplete.");
		return 0;
	}
	const uint32_t flags = le32(h + 8), height = le32(h + 12), width = le32(h + 16);
	const uint32_t pf_flags = le32(h + 80), caps = le32(h + 108);

	int format = 0;
	if (pf_flags & k_ddpf_fourcc) {
		if (memcmp(h + 84, "DXT1", 4) == 0)
			format = GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
		else if (memcmp(h + 84, "DXT3", 4) == 0)
			format = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
		else if (memcmp(h + 84, "DXT5", 4) == 0)
			format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
		else {
			tex_log_refusal(path, k_not_dds, "Its compression is not DXT1, DXT3 or DXT5.");
			return 0;
		}
	}
	if (pf_flags & k_ddpf_rgb)
		format = (pf_flags & k_ddpf_alphapixels) ? GL_BGRA : GL_BGR;
	if (format == 0) {
		tex_log_refusal(path, k_not_dds, "Its pixel format is unknown.");
		return 0;
	}
	if (width < 1 || height < 1) {
		tex_log_refusal(path, k_not_dds, "Its width or height is 0.");
		return 0;
	}
	if (!tex_side_ok(width) || !tex_side_ok(height))
		return tex_refuse_too_large(d, width, height);

	TEX_image_desc out{};
	out.format = format;
	out.width = int(width);
	out.height = int(height);
	out.pad = 0;
	out.has_mips = (flags & k_ddsd_mipmapcount) && (caps & k_ddscaps_mipmap) ? 1 : 0;
	out.slices = d.slices;
	// The caller copies every level straight out of the mapping.
	if (size - k_dds_header_bytes < TEX_bytes_needed_for_image(out)) {
		tex_log_refusal(path, k_not_dds, "It is shorter than the levels its header describes.");
		return 0;
	}
	d = out;
	gamma = (caps & k_ddscaps_complex) ? 1.8f : 2.2f;
	data = map->begin + k_dds_header_bytes;
	return 1;
}

// ---------------------------------------------------------------------------
// 3. Downscale, edge cleaning, gradient maps

namespace {

int doublings(int f)
{
	int a = 0;
	while ((1 << a) < f)
		++a;
	return a;
}

unsigned char clamp_byte(float v)
{
	if (v < 0.0f)
		return 0;
	if (v > 255.0f)
		return 255;
	return static_cast<unsigned char>(v);
}

} // namespace

void TEX_downscale(TEX_image_desc& d, unsigned char* pixels, int fx, int fy)
{
	if (fx < 1 || fy < 1 || !pixels)
		return;
	const int bpp = d.format == GL_RGBA ? 4 : d.format == GL_RGB ? 3 : 1;
	const int shift = doublings(fx) + doublings(fy);
	const int ow = d.width / fx, oh = d.height / fy;
	const size_t src_stride = size_t(bpp) * size_t(d.width) + size_t(d.pad);
	const size_t dst_stride = size_t(bpp) * size_t(ow) + size_t(d.pad);
	// Output pixel (x, y) never lies after the first source byte of its
	// block, so writing over the input is safe in this order.
	for (int y = 0; y < oh; ++y) {
		unsigned char* out = pixels + size_t(y) * dst_stride;
		for (int x = 0; x < ow; ++x) {
			for (int c = 0; c < bpp; ++c) {
				unsigned sum = 0;
				for (int sy = 0; sy < fy; ++sy) {
					const unsigned char* row = pixels + size_t(y * fy + sy) * src_stride;
					for (int sx = 0; sx < fx; ++sx)
						sum += row[size_t(x * fx + sx) * bpp + c];
				}
				*out++ = static_cast<unsigned char>(sum >> shift);
			}
		}
	}
	d.width = ow;
	d.height = oh;
}

void TEX_clean_edge(const TEX_image_desc& d, unsigned char* pixels)
{
	if (d.format != GL_RGBA || !pixels)
		return;
	const int w = d.width, h = d.height;
	auto px = [&](int i, int j) { return pixels + (size_t(i) * size_t(w) + size_t(j)) * 4; };
	for (int i = 0; i < h; ++i) {
		for (int j = 0; j < w; ++j) {
			unsigned char* p = px(i, j);
			if (p[3] != 0)
				continue;
			unsigned sum[3] = {0, 0, 0}, n = 0;
			for (int ii = std::max(0, i - 2); ii <= std::min(h - 1, i + 2); ++ii)
				for (int jj = std::max(0, j - 2); jj <= std::min(w - 1, j + 2); ++jj) {
					const unsigned char* q = px(ii, jj);
					if (q[3] == 0)
						continue;
					sum[0] += q[0];
					sum[1] += q[1];
					sum[2] += q[2];
					++n;
				}
			if (n)
				for (int c = 0; c < 3; ++c)
					p[c] = static_cast<unsigned char>(sum[c] / n);
		}
	}
}

void TEX_make_gradient(unsigned char* pixels, const TEX_image_desc& d, float scale)
{
	if (!pixels || d.width < 1 || d.height < 1)
		return;
	const int bpp = d.format == GL_RGBA ? 4 : 3;
	const size_t stride = size_t(bpp) * size_t(d.width) + size_t(d.pad);
	auto at = [&](int i, int j) { return pixels + size_t(i) * stride + size_t(j) * bpp; };
	// Blue is only read, so the slopes see the original heights throughout.
	for (int i = 0; i < d.height; ++i) {
		for (int j = 0; j < d.width; ++j) {
			unsigned char* p = at(i, j);
			const float b = p[2] / 255.0f;
			const float dx = (at(i, (j + 1) % d.width)[2] / 255.0f - b) * scale;
			const float dy = (at((i + 1) % d.height, j)[2] / 255.0f - b) * scale;
			p[0] = clamp_byte((dx + 1.0f) * 127.5f);
			p[1] = clamp_byte((dy + 1.0f) * 127.5f);
			if (bpp == 4)
				p[3] = clamp_byte((dx * dx + dy * dy) * 127.5f);
		}
	}
}

// ---------------------------------------------------------------------------
// 4. Turning images upside down
//
// S3TC data is turned over block by block: the block rows exchange places and
// each block has its own four pixel rows reversed. A level of fewer than four
// rows (and so one block row) is reversed over its real rows only, and the
// middle block row of an odd count is reversed in place; both also get the
// gamma correction.

namespace {

uint16_t get16(const uint8_t* p)
{
	return uint16_t(p[0] | p[1] << 8);
}

void put16(uint8_t* p, uint16_t v)
{
	p[0] = uint8_t(v);
	p[1] = uint8_t(v >> 8);
}

// Reverses the first n one-byte index rows of a colour block.
void flip_colour_rows(uint8_t* block, int n)
{
	std::reverse(block + 4, block + 4 + n);
}

// Reverses the first n 16-bit rows of a DXT3 alpha block.
void flip_dxt3_alpha_rows(uint8_t* block, int n)
{
	for (int a = 0, b = n - 1; a < b; ++a, --b) {
		std::swap(block[2 * a], block[2 * b]);
		std::swap(block[2 * a + 1], block[2 * b + 1]);
	}
}

// Reverses the first n 12-bit rows of a DXT5 alpha block's index field.
void flip_dxt5_alpha_rows(uint8_t* block, int n)
{
	uint64_t bits = 0;
	for (int i = 0; i < 6; ++i)
		bits |= uint64_t(block[2 + i]) << (8 * i);
	uint64_t rows[4];
	for (int r = 0; r < 4; ++r)
		rows[r] = (bits >> (12 * r)) & 0xFFF;
	std::reverse(rows, rows + n);
	bits = 0;
	for (int r = 0; r < 4; ++r)
		bits |= rows[r] << (12 * r);
	for (int i = 0; i < 6; ++i)
		block[2 + i] = uint8_t(bits >> (8 * i));
}

uint16_t map_colour(uint16_t c, const unsigned char* table)
{
	const int r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
	const int r8 = table[r * 8 + r / 4], g8 = table[g * 4 + g / 16], b8 = table[b * 8 + b / 4];
	return uint16_t((r8 >> 3) << 11 | (g8 >> 2) << 5 | (b8 >> 3));
}

// The colour half of a DXT3 or DXT5 block always decodes with four colours,
// whatever the order of its end points: they are mapped and stored as they
// are. (Exchanging them would need the four-colour index remap.)
void gamma_correct_four_colour(uint8_t* block, const unsigned char* table)
{
	put16(block, map_colour(get16(block), table));
	put16(block + 2, map_colour(get16(block + 2), table));
}

// Whether a 3-colour block gives one of its pixels inside the image (the
// first `rows` rows and `cols` columns) the transparent index 3. Encoders
// are free to put any index on pixels outside the image.
bool dxt1_uses_transparent(const uint8_t* block, int rows, int cols)
{
	if (get16(block) > get16(block + 2))
		return false;
	for (int r = 0; r < rows; ++r)
		for (int k = 0; k < cols; ++k)
			if ((block[4 + r] >> (2 * k) & 3) == 3)
				return true;
	return false;
}

// One row of `count` blocks reversed over `n` pixel rows inside each block;
// the last block holds `last_cols` columns of the image.
int flip_block_row(int kind, uint8_t* row, int count, int n, int last_cols, int found, const unsigned char* table)
{
	const int bytes = kind == k_dxt1 ? 8 : 16;
	for (int i = 0; i < count; ++i) {
		uint8_t* b = row + size_t(i) * bytes;
		if (kind == k_dxt1) {
			flip_colour_rows(b, n);
			if (!found && dxt1_uses_transparent(b, n, i == count - 1 ? last_cols : 4))
				found = 1;
			if (table)
				nv_gamma_correct(reinterpret_cast<DXTColBlock*>(b), const_cast<unsigned char*>(table));
			continue;
		}
		if (kind == k_dxt3)
			flip_dxt3_alpha_rows(b, n);
		else
			flip_dxt5_alpha_rows(b, n);
		flip_colour_rows(b + 8, n);
		if (table)
			gamma_correct_four_colour(b + 8, table);
	}
	return found;
}

int flip_s3tc_level(int kind, uint8_t* data, int w, int h, const unsigned char* table)
{
	const int bytes = kind == k_dxt1 ? 8 : 16;
	const int across = (w + 3) / 4, down = (h + 3) / 4;
	const size_t row_bytes = size_t(across) * bytes;
	// Rows of a level shorter than a block; a taller level's last block row
	// is taken as full.
	const int n = h < 4 ? h : 4;
	const int last_cols = w - 4 * (across - 1);
	int found = 0;
	for (int r = 0; r < down / 2; ++r) {
		uint8_t* a = data + size_t(r) * row_bytes;
		uint8_t* b = data + size_t(down - 1 - r) * row_bytes;
		found = flip_block_row(kind, a, across, n, last_cols, found, table);
		found = flip_block_row(kind, b, across, n, last_cols, found, table);
		std::swap_ranges(a, a + row_bytes, b);
	}
	if (down % 2)
		found = flip_block_row(kind, data + size_t(down / 2) * row_bytes, across, n, last_cols, found, table);
	return found;
}

} // namespace

void nv_flip_dxt5_alpha(DXT5AlphaBlock* block)
{
	flip_dxt5_alpha_rows(reinterpret_cast<uint8_t*>(block), 4);
}

void nv_gamma_correct(DXTColBlock* block, unsigned char* table)
{
	uint8_t* b = reinterpret_cast<uint8_t*>(block);
	const uint16_t c0 = get16(b), c1 = get16(b + 2);
	const uint16_t e0 = map_colour(c0, table), e1 = map_colour(c1, table);
	if ((e0 <= e1) == (c0 <= c1)) {
		put16(b, e0);
		put16(b + 2, e1);
		return;
	}
	// The mapped order would change the block's mode: exchange the end points
	// and remap the indices to match.
	const bool four_colour = c0 > c1;
	uint16_t n0 = e1, n1 = e0;
	if (e0 == e1) {
		// Only a 4-colour block gets here; raise colour 0 by one step to
		// keep colour 0 above colour 1.
		const int r = e0 >> 11 & 31, g = e0 >> 5 & 63, bl = e0 & 31;
		if (g < 63)
			n0 = uint16_t(e0 + (1 << 5));
		else if (bl < 31)
			n0 = uint16_t(e0 + 1);
		else if (r < 31)
			n0 = uint16_t(e0 + (1 << 11));
		else {
			n0 = 0xFFFF;
			n1 = uint16_t(0xFFFF - (1 << 5));
		}
	}
	put16(b, n0);
	put16(b + 2, n1);
	for (int r = 0; r < 4; ++r) {
		uint8_t& row = b[4 + r];
		if (four_colour)
			row ^= 0x55; // 0<->1, 2<->3
		else
			row ^= uint8_t(~(row >> 1) & 0x55); // 0<->1, 2 and 3 kept
	}
}

int nv_flip_blocks_dxtc1(DXTColBlock* blocks, int count, int found, unsigned char* table)
{
	return flip_block_row(k_dxt1, reinterpret_cast<uint8_t*>(blocks), count, 4, 4, found, table);
}

int nv_flip_blocks_dxtc3(DXTColBlock* blocks, int count, int found, unsigned char* table)
{
	flip_block_row(k_dxt3, reinterpret_cast<uint8_t*>(blocks), count, 4, 4, found, table);
	return 0;
}

int nv_flip_blocks_dxtc5(DXTColBlock* blocks, int count, int found, unsigned char* table)
{
	flip_block_row(k_dxt5, reinterpret_cast<uint8_t*>(blocks), count, 4, 4, found, table);
	return 0;
}

int TEX_flip_y(const TEX_image_desc& d, unsigned char* pixels, unsigned char* table)
{
	int found = 0;
	int w = d.width, h = d.height;
	unsigned char* p = pixels;
	for (;;) {
		TEX_image_desc level = d;
		level.width = w;
		level.height = h;
		level.has_mips = 0;
		const size_t bytes = TEX_bytes_needed_for_image(level);
		const int kind = s3tc_kind(d.format);
		if (kind && d.format != GL_COMPRESSED_RGB && d.format != GL_COMPRESSED_RGBA) {
			found |= flip_s3tc_level(kind, p, w, h, table);
		} else if (d.format == GL_ALPHA || d.format == GL_RGB || d.format == GL_RGBA || d.format == GL_BGR ||
			   d.format == GL_BGRA) {
			const size_t row_bytes = h > 0 ? bytes / size_t(h) : 0;
			if (table && d.format != GL_ALPHA) {
				const int bpp = d.format == GL_RGB || d.format == GL_BGR ? 3 : 4;
				for (int y = 0; y < h; ++y) {
					unsigned char* px = p + size_t(y) * row_bytes;
					for (int x = 0; x < w; ++x, px += bpp) {
						px[0] = table[px[0]];
						px[1] = table[px[1]];
						px[2] = table[px[2]];
					}
				}
			}
			for (int r = 0; r < h / 2; ++r)
				std::swap_ranges(p + size_t(r) * row_bytes, p + size_t(r + 1) * row_bytes,
						 p + size_t(h - 1 - r) * row_bytes);
		} else {
			MACIBM_alert("Illegal format!", "", "", "", 3);
			return found;
		}
		if (!d.has_mips || (w == 1 && h == 1))
			return found;
		p += bytes;
		w = std::max(1, w / 2);
		h = std::max(1, h / 2);
	}
}
