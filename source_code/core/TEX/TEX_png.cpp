// The PNG reader and writer.
//
// libpng reports errors by a long jump back to a recovery point. The functions
// that set one (png_decode, png_encode) therefore hold only plain data: all
// their state lives in a context record owned by the caller, no object with a
// destructor is alive in any frame the jump crosses, and the callbacks never
// let an exception reach libpng.
//
//   1. Callbacks
//   2. Reading
//   3. Writing

#include "core/TEX/TEX_png.h"

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_reader.h"
#include "core/files/UTL_file_replace.h"
#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"

namespace {

// No ancillary chunk of an image we read needs more.
enum { k_png_chunk_malloc_max = 8 * 1024 * 1024 };

// What went wrong, reported once libpng is gone.
enum png_failure { png_ok = 0, png_lib_error, png_bad_format, png_too_large, png_too_big, png_no_memory };

struct png_read_ctx {
	const std::string* path;
	xmap_class* map;
	unsigned char* caller_pixels;
	size_t capacity;
	unsigned int format;
	int pad_to_width, pad_to_pow2, alpha_mode, gamma_correct;
	OGL_normal_mode* normal_mode;

	png_structp png;
	png_infop info;
	png_bytep* rows;
	unsigned char* allocated; // the buffer this read allocated
	unsigned char* out;
	TEX_image_desc d;
	png_failure failure;
	char message[256];
};

struct png_write_ctx {
	const std::string* path;
	FILE_replacement* file;
	const unsigned char* pixels;
	TEX_image_desc d;
	int bpp;
	png_structp png;
	png_infop info;
	char message[256];
};

// ---------------------------------------------------------------------------
// 1. Callbacks

template <typename Ctx>
[[noreturn]] void on_error(png_structp png, png_const_charp msg)
{
	Ctx* c = static_cast<Ctx*>(png_get_error_ptr(png));
	snprintf(c->message, sizeof c->message, "%s", msg ? msg : "");
	png_longjmp(png, 1);
}

template <typename Ctx>
void on_warning(png_structp png, png_const_charp msg)
{
	Ctx* c = static_cast<Ctx*>(png_get_error_ptr(png));
	try {
		xer_printf("PNG warning! %s, %s\n", msg ? msg : "", c->path->c_str());
	} catch (...) {
		// A lost warning line is better than an exception inside libpng.
	}
}

png_voidp on_malloc(png_structp, png_alloc_size_t size)
{
	return malloc_can_fail(size);
}

void on_free(png_structp, png_voidp p)
{
	free(p);
}

void on_read(png_structp png, png_bytep out, png_size_t length)
{
	png_read_ctx* c = static_cast<png_read_ctx*>(png_get_io_ptr(png));
	xmap_class* m = c->map;
	if (length > size_t(m->end - m->cursor))
		png_error(png, "PNG Read Error, overran end of buffer!");
	memcpy(out, m->cursor, length);
	m->cursor += length;
}

void on_write(png_structp png, png_bytep data, png_size_t length)
{
	png_write_ctx* c = static_cast<png_write_ctx*>(png_get_io_ptr(png));
	if (!err_is_ok(c->file->write(data, length)))
		png_error(png, "Write Error");
}

void on_flush(png_structp) {}

// ---------------------------------------------------------------------------
// 2. Reading

// libpng allocates an ancillary chunk's whole declared length before reading
// it, so a few bytes claiming a 2 GiB text chunk would cost 2 GiB (and could
// set off the memory-failure policy). The whole file is in memory: a chunk
// before the image data whose declared length runs past the file's end is
// refused before libpng sees it. (Image data is read in small pieces, and
// what follows it is never read.)
bool chunks_fit(const unsigned char* p, const unsigned char* end)
{
	while (end - p >= 8) {
		const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | size_t(p[3]);
		if (memcmp(p + 4, "IDAT", 4) == 0 || memcmp(p + 4, "IEND", 4) == 0)
			return true;
		if (length > size_t(end - p) - 8 || size_t(end - p) - 8 - length < 4)
			return false;
		p += 12 + length;
	}
	return true;
}

// The normal-map mode, when the caller asks for it: from the first non-empty
// "Comment" text before the image; ogl_normal_alpha for an alpha image.
void read_normal_mode(png_read_ctx* c)
{
	if (!c->normal_mode)
		return;
	*c->normal_mode = ogl_normal_none;
	png_textp text = nullptr;
	int count = 0;
	png_get_text(c->png, c->info, &text, &count);
	for (int i = 0; i < count; ++i) {
		if (!text[i].key || strcasecmp(text[i].key, "comment") != 0 || !text[i].text || !*text[i].text)
			continue;
		if (strstr(text[i].text, "NORMAL_SEPARATE_ALPHA"))
			*c->normal_mode = ogl_normal_separate_alpha;
		else if (strstr(text[i].text, "NORMAL_HIGH_PRECISION"))
			*c->normal_mode = ogl_normal_high_precision;
		break;
	}
	if (c->d.format == GL_ALPHA)
		*c->normal_mode = ogl_normal_alpha;
}

// GL_RG: the decoded RGB rows packed to red and green, row by row. Each
// packed row starts no later than its source row, so this works in place.
void pack_rg(png_read_ctx* c, const tex_buffer_layout& l3)
{
	const tex_buffer_layout l2 = tex_padding_rule(c->d.width, c->d.height, 2, c->pad_to_width, c->pad_to_pow2);
	for (int r = 0; r < l3.rows; ++r) {
		const unsigned char* src = c->out + size_t(r) * l3.row_bytes;
		unsigned char* dst = c->out + size_t(r) * l2.row_bytes;
		for (int x = 0; x < c->d.width; ++x) {
			dst[2 * x] = src[3 * x];
			dst[2 * x + 1] = src[3 * x + 1];
		}
		if (l3.zero_first)
			memset(dst + size_t(c->d.width) * 2, 0, size_t(l2.pad));
	}
	c->d.pad = l2.pad;
}

// The helpers below run inside png_decode's recovery point: like it, they
// hold only plain data.

// The header: the size (a side above 4096 is refused here, before anything
// is allocated for the image's rows), depth and colour type. False with
// c->failure set.
bool read_header(png_read_ctx* c, png_uint_32& width, png_uint_32& height, int& depth, int& colour)
{
	png_structp png = c->png;
	png_infop info = c->info;
	png_set_read_fn(png, c, on_read);
	png_set_sig_bytes(png, 8);
	// Any size the format allows reaches the check below.
	png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
	png_set_chunk_malloc_max(png, k_png_chunk_malloc_max);
	png_read_info(png, info);

	png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
	if (!tex_side_ok(width) || !tex_side_ok(height)) {
		// libpng has refused a side of 0 already.
		tex_refuse_too_large(c->d, width, height);
		c->failure = png_too_large;
		return false;
	}
	c->d.format = int(c->format);
	c->d.width = int(width);
	c->d.height = int(height);
	c->d.has_mips = 0;
	return true;
}

// The transforms that turn the file's pixels into c->d.format (chosen here
// by the alpha mode): 8 bits a channel, alpha added or stripped, grey made
// RGB or colour made grey, and the gamma correction.
void set_transforms(png_read_ctx* c, int depth, int colour)
{
	png_structp png = c->png;
	png_infop info = c->info;
	const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
	if ((colour == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (colour == PNG_COLOR_TYPE_GRAY && depth < 8) ||
	    has_trns)
		png_set_expand(png);
	if (depth == 16)
		png_set_strip_16(png);
	if (depth < 8)
		png_set_packing(png);

	const bool has_alpha = (colour & PNG_COLOR_MASK_ALPHA) || has_trns;
	const bool grey = (colour & PNG_COLOR_MASK_COLOR) == 0 && colour != PNG_COLOR_TYPE_PALETTE;
	if (c->alpha_mode == png_alpha_rgb_or_rgba)
		c->d.format = has_alpha ? GL_RGBA : GL_RGB;
	else if (c->alpha_mode == png_alpha_rgb_rgba_or_alpha)
		c->d.format = has_alpha ? GL_RGBA : grey ? GL_ALPHA : GL_RGB;

	if (!has_alpha && c->d.format == GL_RGBA)
		png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	if (has_alpha && c->d.format != GL_RGBA)
		png_set_strip_alpha(png);
	if (c->d.format != GL_ALPHA && grey)
		png_set_gray_to_rgb(png);
	if (c->d.format == GL_ALPHA && !grey)
		png_set_rgb_to_gray_fixed(png, 1, -1, -1);

	if (c->d.format != GL_ALPHA && c->gamma_correct) {
		double file_gamma = 0.0;
		if (!png_get_gAMA(png, info, &file_gamma))
			file_gamma = 0.5555555555555556; // made for gamma 1.8
		png_set_gamma(png, colr.gamma, file_gamma);
	}
}

// Bytes a decoded pixel takes for the chosen format (GL_RG is decoded as
// RGB and packed afterwards); 0 for a format the reader cannot make.
int decoded_bpp(int format)
{
	switch (format) {
	case GL_ALPHA:
		return 1;
	case GL_RGBA:
		return 4;
	case GL_RGB:
	case GL_RG:
		return 3;
	default:
		return 0;
	}
}

// The pixel buffer (the caller's, or one of the reader's own) and the row
// pointers into it, bottom row first. False with c->failure set.
bool make_rows(png_read_ctx* c, const tex_buffer_layout& l, png_uint_32 height)
{
	if (c->caller_pixels) {
		if (l.total > c->capacity) {
			c->failure = png_too_big;
			return false;
		}
		c->out = c->caller_pixels;
	} else {
		c->allocated = static_cast<unsigned char*>(malloc_can_fail(l.total));
		if (!c->allocated) {
			c->failure = png_no_memory;
			return false;
		}
		c->out = c->allocated;
	}
	c->rows = static_cast<png_bytep*>(malloc_can_fail(sizeof(png_bytep) * height));
	if (!c->rows) {
		c->failure = png_no_memory;
		return false;
	}
	if (l.zero_first)
		memset(c->out, 0, l.total);
	// File row i (top first) goes to buffer row height - 1 - i.
	for (png_uint_32 i = 0; i < height; ++i)
		c->rows[i] = c->out + size_t(height - 1 - i) * l.row_bytes;
	return true;
}

// Reads the header, sets up the transforms and decodes into the buffer.
// Returns 1, or 0 with c->failure set. Sets the recovery point: no object
// with a destructor may live here.
int png_decode(png_read_ctx* c)
{
	if (setjmp(png_jmpbuf(c->png))) {
		c->failure = png_lib_error;
		return 0;
	}
	png_uint_32 width = 0, height = 0;
	int depth = 0, colour = 0;
	if (!read_header(c, width, height, depth, colour))
		return 0;
	set_transforms(c, depth, colour);
	read_normal_mode(c);

	const int bpp = decoded_bpp(c->d.format);
	if (bpp == 0) {
		c->failure = png_bad_format;
		return 0;
	}
	png_set_interlace_handling(c->png);
	png_read_update_info(c->png, c->info);
	// The transforms above give exactly bpp bytes a pixel; anything else
	// would overrun the rows.
	if (png_get_rowbytes(c->png, c->info) != size_t(width) * size_t(bpp))
		png_error(c->png, "Unexpected row size after the transforms");

	const tex_buffer_layout l = tex_padding_rule(int(width), int(height), bpp, c->pad_to_width, c->pad_to_pow2);
	c->d.pad = l.pad;
	if (!make_rows(c, l, height))
		return 0;
	png_read_image(c->png, c->rows);

	if (c->d.format == GL_RG)
		pack_rg(c, l);
	return 1;
}

// ---------------------------------------------------------------------------
// 3. Writing

// Writes the whole file through c->file. Sets the recovery point: no object
// with a destructor may live here.
int png_encode(png_write_ctx* c)
{
	if (setjmp(png_jmpbuf(c->png)))
		return 0;
	png_structp png = c->png;
	png_infop info = c->info;
	png_set_write_fn(png, c, on_write, on_flush);
	png_set_filter(png, 0, PNG_FILTER_NONE);
	png_set_compression_level(png, 9);
	png_set_compression_mem_level(png, 8);
	png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
	png_set_compression_window_bits(png, 15);
	png_set_compression_method(png, 8);
	png_set_compression_buffer_size(png, 8192);
	png_set_gAMA(png, info, 1.0 / colr.gamma);

	const int type = c->bpp == 4 ? PNG_COLOR_TYPE_RGBA : c->bpp == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
	png_set_IHDR(png, info, png_uint_32(c->d.width), png_uint_32(c->d.height), 8, type, PNG_INTERLACE_NONE,
		     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);

	const size_t stride = size_t(c->bpp) * size_t(c->d.width) + size_t(c->d.pad > 0 ? c->d.pad : 0);
	for (int r = 0; r < c->d.height; ++r)
		png_write_row(png, c->pixels + size_t(c->d.height - 1 - r) * stride);
	png_write_end(png, info);
	return 1;
}

} // namespace

int TEX_load_png(const std::string& path, xmap_class* map, unsigned char*& pixels, unsigned int format,
		 int pad_to_width, int pad_to_pow2, png_alpha_mode alpha_mode, int gamma_correct, TEX_image_desc& d,
		 OGL_normal_mode* normal_mode, size_t capacity)
{
	if (!map || !map->begin || !map->cursor || map->end - map->cursor < 8)
		return 0;

	png_read_ctx c{};
	c.path = &path;
	c.map = map;
	c.caller_pixels = pixels;
	c.capacity = capacity;
	c.format = format;
	c.pad_to_width = pad_to_width;
	c.pad_to_pow2 = pad_to_pow2;
	c.alpha_mode = alpha_mode;
	c.gamma_correct = gamma_correct;
	c.normal_mode = normal_mode;

	c.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &c, on_error<png_read_ctx>, on_warning<png_read_ctx>,
					 &c, on_malloc, on_free);
	if (!c.png) {
		MACIBM_alert("PING-FILE ERROR!", "!png_ptr", path, "", 3);
		return 0;
	}
	c.info = png_create_info_struct(c.png);
	if (!c.info) {
		png_destroy_read_struct(&c.png, nullptr, nullptr);
		MACIBM_alert("PING-FILE ERROR!", "!info_ptr", path, "", 3);
		return 0;
	}
	if (png_sig_cmp(map->cursor, 0, 8) != 0) {
		png_destroy_read_struct(&c.png, &c.info, nullptr);
		MACIBM_alert("PING-FILE ERROR!", "is_png=!png_sig_cmp(png_io_buf,0,8)", path, "", 3);
		return 0;
	}
	map->cursor += 8;

	// A chunk running past the end is the read error libpng would meet
	// reading it, reported the same way.
	int ok = 0;
	if (chunks_fit(map->cursor, map->end)) {
		ok = png_decode(&c);
	} else {
		snprintf(c.message, sizeof c.message, "%s", "PNG Read Error, overran end of buffer!");
		c.failure = png_lib_error;
	}
	png_destroy_read_struct(&c.png, &c.info, nullptr);
	free(c.rows);
	if (ok) {
		d.format = c.d.format;
		d.width = c.d.width;
		d.height = c.d.height;
		d.pad = c.d.pad;
		d.has_mips = 0;
		pixels = c.out;
		return 1;
	}

	free(c.allocated);
	switch (c.failure) {
	case png_lib_error:
		// The warning the error callback stands for, then the reader's own
		// fatal one.
		MACIBM_alert("PNG error!", c.message, path, "", 1);
		MACIBM_alert("PING-FILE ERROR!", "setjmp(png_ptr->jmpbuf", path, "", 3);
		break;
	case png_too_large:
		d.width = c.d.width;
		d.height = c.d.height;
		break;
	case png_too_big:
		tex_log_refusal(path, "PNG image is too large!", "It does not fit its buffer.");
		break;
	case png_no_memory:
		tex_log_refusal(path, "PNG image could not be read!", "Out of memory.");
		break;
	case png_bad_format:
		MACIBM_alert("Illegal bits per pixel", "", "", "", 3);
		break;
	case png_ok:
		break;
	}
	return 0;
}

int TEX_save_png(const std::string& path, const TEX_image_desc& d, const unsigned char* pixels)
{
	int bpp = 1;
	if (d.format == GL_RGB)
		bpp = 3;
	else if (d.format == GL_RGBA)
		bpp = 4;
	else if (d.format != GL_ALPHA)
		MACIBM_alert("Illegal pixel format for png-write.", path, "", "", 3);

	if (!pixels)
		return 0;
	std::string full = path;
	set_path_to_full(full);
	FILE_replacement file;
	if (!err_is_ok(file.create(full, 0644)))
		return 0;

	png_write_ctx c{};
	c.path = &path;
	c.file = &file;
	c.pixels = pixels;
	c.d = d;
	c.bpp = bpp;
	c.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &c, on_error<png_write_ctx>, on_warning<png_write_ctx>,
					  &c, on_malloc, on_free);
	if (!c.png)
		return 0;
	c.info = png_create_info_struct(c.png);
	if (!c.info) {
		png_destroy_write_struct(&c.png, nullptr);
		return 0;
	}
	const int ok = png_encode(&c);
	png_destroy_write_struct(&c.png, &c.info);
	if (!ok) {
		// The temporary file goes with `file`; any old file stays.
		MACIBM_alert("PNG error!", c.message, path, "", 1);
		return 0;
	}
	return err_is_ok(file.commit()) ? 1 : 0;
}

int write_png_to_disk(std::string path, int width, int height, int channels, const unsigned char* pixels)
{
	TEX_image_desc d{};
	d.format = channels == 4 ? GL_RGBA : GL_RGB;
	d.width = width;
	d.height = height;
	d.pad = 0;
	d.has_mips = 0;
	d.slices = 1;
	return TEX_save_png(path, d, pixels);
}
