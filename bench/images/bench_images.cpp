// The PNG reader and writer against libpng used directly, same program, same
// bytes, runs alternated:
//
//   read:  TEX_load_png of a 2048 x 2048 RGBA file (gamma correction on, as
//          the shell and the texture object read) against a minimal libpng
//          loop with the same transforms decoding into one malloc'ed buffer.
//          Also the peak of live large blocks during each, to show that the
//          reader keeps no second copy of the image.
//   write: write_png_to_disk of a 1920 x 1080 RGBA frame (no filter, level 9)
//          against libpng's default write of the same frame: time and size.
//
// Prints the fastest of RUNS (default 9) runs of each side and the ratios.

#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_png.h"
#include "core/files/xmap.h"

// ---------------------------------------------------------------------------
// Every malloc of the process goes through these, so that the live bytes of
// large blocks (1 MiB and up) and their peak can be watched.

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {

constexpr size_t k_large = 1 << 20;
std::atomic<size_t> g_live{0}, g_peak{0};

void note_alloc(void* p)
{
	if (!p)
		return;
	const size_t n = malloc_usable_size(p);
	if (n < k_large)
		return;
	const size_t live = g_live += n;
	size_t peak = g_peak.load();
	while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
	}
}

void note_free(void* p)
{
	if (!p)
		return;
	const size_t n = malloc_usable_size(p);
	if (n >= k_large)
		g_live -= n;
}

} // namespace

extern "C" void* malloc(size_t n)
{
	void* p = __libc_malloc(n);
	note_alloc(p);
	return p;
}

extern "C" void* calloc(size_t a, size_t b)
{
	void* p = __libc_calloc(a, b);
	note_alloc(p);
	return p;
}

extern "C" void* realloc(void* old, size_t n)
{
	note_free(old);
	void* p = __libc_realloc(old, n);
	note_alloc(p ? p : (n ? old : nullptr));
	return p;
}

extern "C" void free(void* p)
{
	note_free(p);
	__libc_free(p);
}

namespace {

using clock_type = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Inputs

// A picture like the program's art: gradients, flat panels, fine detail.
std::vector<unsigned char> picture(int w, int h)
{
	std::vector<unsigned char> px(size_t(w) * h * 4);
	unsigned seed = 12345;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			unsigned char* p = &px[(size_t(y) * w + x) * 4];
			seed = seed * 1103515245u + 12345u;
			const bool panel = (x / 64 + y / 48) % 3 == 0;
			const bool detail = (x % 97 < 30) && (y % 61 < 12);
			p[0] = panel ? 40 : uint8_t(x * 255 / w);
			p[1] = panel ? 60 : uint8_t(y * 255 / h);
			p[2] = detail ? uint8_t(seed >> 24) : uint8_t((x + y) & 0xFF);
			p[3] = panel ? 255 : uint8_t(128 + (x ^ y) % 128);
		}
	return px;
}

void to_memory(png_structp png, png_bytep data, png_size_t n)
{
	auto* out = static_cast<std::string*>(png_get_io_ptr(png));
	out->append(reinterpret_cast<const char*>(data), n);
}

void no_flush(png_structp) {}

// libpng's default write (adaptive filters, default compression), top row
// first from a bottom-up buffer, into memory or a file.
bool default_write(const std::vector<unsigned char>& px, int w, int h, std::string* mem, FILE* file)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	if (file)
		png_init_io(png, file);
	else
		png_set_write_fn(png, mem, to_memory, no_flush);
	png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		     PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int r = 0; r < h; ++r)
		png_write_row(png, px.data() + size_t(h - 1 - r) * w * 4);
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}

// ---------------------------------------------------------------------------
// The baseline reader: the same transforms as TEX_load_png asked for RGBA
// with gamma correction, into one buffer, rows bottom-up.

struct MemReader {
	const unsigned char* p;
	const unsigned char* end;
};

void from_memory(png_structp png, png_bytep out, png_size_t n)
{
	auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
	if (n > size_t(r->end - r->p))
		png_error(png, "overrun");
	memcpy(out, r->p, n);
	r->p += n;
}

unsigned char* baseline_read(const std::string& file, int& w, int& h)
{
	MemReader in{reinterpret_cast<const unsigned char*>(file.data()),
		     reinterpret_cast<const unsigned char*>(file.data()) + file.size()};
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	unsigned char* volatile pixels = nullptr;
	png_bytep* volatile rows = nullptr;
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, nullptr);
		free(pixels);
		free(rows);
		return nullptr;
	}
	png_set_read_fn(png, &in, from_memory);
	png_read_info(png, info);
	png_uint_32 width, height;
	int depth, colour;
	png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
	const bool trns = png_get_valid(png, info, PNG_INFO_tRNS);
	if ((colour == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (colour == PNG_COLOR_TYPE_GRAY && depth < 8) || trns)
		png_set_expand(png);
	if (depth == 16)
		png_set_strip_16(png);
	if (depth < 8)
		png_set_packing(png);
	if (!(colour & PNG_COLOR_MASK_ALPHA) && !trns)
		png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	if (!(colour & PNG_COLOR_MASK_COLOR))
		png_set_gray_to_rgb(png);
	double file_gamma = 0;
	if (!png_get_gAMA(png, info, &file_gamma))
		file_gamma = 1.0 / 1.8;
	png_set_gamma(png, colr.gamma, file_gamma);
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
	pixels = static_cast<unsigned char*>(malloc(size_t(width) * height * 4));
	rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
	for (png_uint_32 i = 0; i < height; ++i)
		rows[i] = pixels + size_t(height - 1 - i) * width * 4;
	png_read_image(png, rows);
	png_destroy_read_struct(&png, &info, nullptr);
	free(rows);
	w = int(width);
	h = int(height);
	return pixels;
}

// ---------------------------------------------------------------------------
// Timing

double seconds_of(const std::function<void()>& f)
{
	const auto t0 = clock_type::now();
	f();
	return std::chrono::duration<double>(clock_type::now() - t0).count();
}

struct Pair {
	double ours = 1e9, base = 1e9;
};

// Alternates the two sides `runs` times and keeps the fastest of each.
Pair race(int runs, const std::function<void()>& ours, const std::function<void()>& base)
{
	Pair p;
	ours();
	base();
	for (int i = 0; i < runs; ++i) {
		p.ours = std::min(p.ours, seconds_of(ours));
		p.base = std::min(p.base, seconds_of(base));
	}
	return p;
}

} // namespace

int main()
{
	const int runs = getenv("RUNS") ? atoi(getenv("RUNS")) : 9;

	// Read.
	const int rw = 2048, rh = 2048;
	std::string file;
	if (!default_write(picture(rw, rh), rw, rh, &file, nullptr)) {
		fprintf(stderr, "cannot make the input\n");
		return 1;
	}
	size_t ours_peak = 0, base_peak = 0;
	bool same = true;
	{
		xmap_class map;
		unsigned char* a = nullptr;
		TEX_image_desc d{};
		map.borrow(reinterpret_cast<const unsigned char*>(file.data()), file.size());
		int bw = 0, bh = 0;
		unsigned char* b = baseline_read(file, bw, bh);
		if (!TEX_load_png("bench.png", &map, a, GL_RGBA, 0, 0, png_alpha_keep, 1, d, nullptr, 0) || !b ||
		    d.width != bw || d.height != bh)
			same = false;
		else
			same = memcmp(a, b, size_t(bw) * bh * 4) == 0;
		free(a);
		free(b);
	}
	const Pair read = race(
		runs,
		[&] {
			xmap_class map;
			map.borrow(reinterpret_cast<const unsigned char*>(file.data()), file.size());
			unsigned char* px = nullptr;
			TEX_image_desc d{};
			const size_t before = g_live, peak0 = g_peak.exchange(before);
			(void)peak0;
			TEX_load_png("bench.png", &map, px, GL_RGBA, 0, 0, png_alpha_keep, 1, d, nullptr, 0);
			ours_peak = std::max(ours_peak, g_peak.load() - before);
			free(px);
		},
		[&] {
			int w = 0, h = 0;
			const size_t before = g_live;
			g_peak = before;
			unsigned char* px = baseline_read(file, w, h);
			base_peak = std::max(base_peak, g_peak.load() - before);
			free(px);
		});
	printf("read: TEX_load_png of a %dx%d RGBA PNG (%zu bytes), gamma correction on\n", rw, rh, file.size());
	printf("  minimal libpng loop  %8.2f ms   large blocks at peak %6.1f MiB\n", read.base * 1e3,
	       base_peak / 1048576.0);
	printf("  TEX_load_png         %8.2f ms   large blocks at peak %6.1f MiB\n", read.ours * 1e3,
	       ours_peak / 1048576.0);
	printf("  ratio ours/libpng: %.3f (target <= 1.2); same pixels: %s; image %.1f MiB\n", read.ours / read.base,
	       same ? "yes" : "NO", double(rw) * rh * 4 / 1048576.0);

	// Write.
	const int ww = 1920, wh = 1080;
	const std::vector<unsigned char> frame = picture(ww, wh);
	char folder[] = "/tmp/aviorel-bench-images-XXXXXX";
	if (!mkdtemp(folder)) {
		perror("mkdtemp");
		return 1;
	}
	const std::string ours_path = std::string(folder) + "/ours.png",
			  base_path = std::string(folder) + "/libpng.png";
	const Pair write = race(
		runs, [&] { write_png_to_disk(ours_path, ww, wh, 4, frame.data()); },
		[&] {
			FILE* f = fopen(base_path.c_str(), "wb");
			default_write(frame, ww, wh, nullptr, f);
			fclose(f);
		});
	struct stat so {
	}, sb{};
	stat(ours_path.c_str(), &so);
	stat(base_path.c_str(), &sb);
	printf("write: a %dx%d RGBA frame\n", ww, wh);
	printf("  libpng default write %8.2f ms   %9lld bytes\n", write.base * 1e3, (long long)sb.st_size);
	printf("  write_png_to_disk    %8.2f ms   %9lld bytes   (no filter, level 9)\n", write.ours * 1e3,
	       (long long)so.st_size);
	printf("  ratio ours/libpng: %.2f (time), %.2f (size)\n", write.ours / write.base,
	       double(so.st_size) / double(sb.st_size));
	std::filesystem::remove_all(folder);
	return same ? 0 : 1;
}
