#ifndef TESTS_TEX_IMAGE_FIXTURES_H
#define TESTS_TEX_IMAGE_FIXTURES_H

// Image files built by the tests themselves: PNGs written with libpng's own
// writer (any colour type, depth, palette, transparency, gAMA, comment,
// interlace), BMP and DDS bytes laid out by hand, and a view of bytes on an
// exact-size heap copy so that AddressSanitizer sees any read past the end.
// And the alerts the readers raise, recorded instead of shown.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/files/xmap.h"
#include "core/utils/UTL_shell.h"

namespace fixtures {

struct PngSpec {
	int width = 1, height = 1;
	int colour = PNG_COLOR_TYPE_RGB;
	int depth = 8;
	// Samples top row first, one per byte for depths up to 8, two bytes
	// (big-endian) per sample for 16; packed by libpng for low depths.
	std::vector<uint8_t> samples;
	std::vector<png_color> palette;
	std::vector<uint8_t> trns_alpha;			// palette alphas
	int trns_grey = -1;					// grey value made transparent
	double gamma = 0;					// gAMA when non-zero
	std::vector<std::pair<std::string, std::string>> texts; // key, text
	bool interlace = false;
};

namespace detail {

struct WriteCtx {
	std::string* out;
	const PngSpec* spec;
	png_structp png;
	png_infop info;
	png_bytep* rows;
	png_text* texts;
};

inline void on_write(png_structp png, png_bytep data, png_size_t n)
{
	static_cast<WriteCtx*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), n);
}
inline void on_flush(png_structp) {}

// Plain data only between the recovery point and libpng's calls.
inline bool encode(WriteCtx* c)
{
	if (setjmp(png_jmpbuf(c->png)))
		return false;
	const PngSpec& s = *c->spec;
	png_set_write_fn(c->png, c, on_write, on_flush);
	png_set_IHDR(c->png, c->info, s.width, s.height, s.depth, s.colour,
		     s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		     PNG_FILTER_TYPE_DEFAULT);
	if (!s.palette.empty())
		png_set_PLTE(c->png, c->info, s.palette.data(), int(s.palette.size()));
	if (!s.trns_alpha.empty())
		png_set_tRNS(c->png, c->info, s.trns_alpha.data(), int(s.trns_alpha.size()), nullptr);
	if (s.trns_grey >= 0) {
		png_color_16 grey{};
		grey.gray = png_uint_16(s.trns_grey);
		png_set_tRNS(c->png, c->info, nullptr, 0, &grey);
	}
	if (s.gamma > 0)
		png_set_gAMA(c->png, c->info, s.gamma);
	if (!s.texts.empty())
		png_set_text(c->png, c->info, c->texts, int(s.texts.size()));
	png_write_info(c->png, c->info);
	if (s.depth < 8)
		png_set_packing(c->png);
	png_write_image(c->png, c->rows);
	png_write_end(c->png, c->info);
	return true;
}

inline int channels(int colour)
{
	switch (colour) {
	case PNG_COLOR_TYPE_GRAY:
	case PNG_COLOR_TYPE_PALETTE:
		return 1;
	case PNG_COLOR_TYPE_GRAY_ALPHA:
		return 2;
	case PNG_COLOR_TYPE_RGB:
		return 3;
	}
	return 4;
}

} // namespace detail

// The PNG file's bytes; empty when libpng refused the description.
inline std::string make_png(const PngSpec& s)
{
	std::string out;
	const size_t row_bytes = size_t(s.width) * detail::channels(s.colour) * (s.depth == 16 ? 2 : 1);
	std::vector<uint8_t> samples = s.samples;
	samples.resize(row_bytes * s.height);
	std::vector<png_bytep> rows(s.height);
	for (int y = 0; y < s.height; ++y)
		rows[y] = samples.data() + row_bytes * y;
	std::vector<png_text> texts(s.texts.size());
	for (size_t i = 0; i < s.texts.size(); ++i) {
		texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
		texts[i].key = const_cast<char*>(s.texts[i].first.c_str());
		texts[i].text = const_cast<char*>(s.texts[i].second.c_str());
	}
	detail::WriteCtx c{&out, &s, nullptr, nullptr, rows.data(), texts.data()};
	c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	c.info = png_create_info_struct(c.png);
	const bool ok = detail::encode(&c);
	png_destroy_write_struct(&c.png, &c.info);
	return ok ? out : std::string();
}

// A view of `bytes` on an exact-size heap copy.
inline void view(xmap_class& m, const std::string& bytes)
{
	unsigned char* block = static_cast<unsigned char*>(malloc(bytes.empty() ? 1 : bytes.size()));
	memcpy(block, bytes.data(), bytes.size());
	m.adopt_heap_block(block, bytes.size());
}

inline void put32(std::string& s, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		s[at + i] = char(v >> (8 * i));
}
inline void put16(std::string& s, size_t at, uint16_t v)
{
	s[at] = char(v);
	s[at + 1] = char(v >> 8);
}

// A 24-bit BMP; `bgr` holds the pixels bottom row first, 3 bytes each,
// without row padding (added here).
inline std::string make_bmp(int width, int height, const std::vector<uint8_t>& bgr, int bits = 24, int compression = 0)
{
	const int w = width < 0 ? -width : width, h = height < 0 ? -height : height;
	const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
	std::string s(54, '\0');
	s[0] = 'B';
	s[1] = 'M';
	put32(s, 2, uint32_t(54 + stride * h));
	put32(s, 10, 54);
	put32(s, 14, 40);
	put32(s, 18, uint32_t(width));
	put32(s, 22, uint32_t(height));
	put16(s, 26, 1);
	put16(s, 28, uint16_t(bits));
	put32(s, 30, uint32_t(compression));
	for (int y = 0; y < h; ++y) {
		std::string row(stride, '\0');
		for (int i = 0; i < w * 3 && size_t(y * w * 3 + i) < bgr.size(); ++i)
			row[i] = char(bgr[size_t(y) * w * 3 + i]);
		s += row;
	}
	return s;
}

// A DDS header (128 bytes) followed by `data`.
inline std::string make_dds(int width, int height, const char* fourcc, uint32_t pf_flags, bool mips, bool gamma18,
			    const std::string& data)
{
	std::string s(128, '\0');
	memcpy(&s[0], "DDS ", 4);
	put32(s, 4, 124);
	put32(s, 8, 0x1007 | (mips ? 0x20000 : 0));
	put32(s, 12, uint32_t(height));
	put32(s, 16, uint32_t(width));
	put32(s, 76, 32);
	put32(s, 80, pf_flags);
	if (fourcc)
		memcpy(&s[84], fourcc, 4);
	put32(s, 108, 0x1000 | (mips ? 0x400000 : 0) | (gamma18 ? 0x8 : 0));
	return s + data;
}

// One alert: its mode and four texts.
struct Alert {
	int mode;
	std::string t1, t2, t3, t4;
	bool operator==(const Alert&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Alert& a)
{
	return os << "{" << a.mode << ", \"" << a.t1 << "\", \"" << a.t2 << "\", \"" << a.t3 << "\", \"" << a.t4
		  << "\"}";
}

// While alive, every alert is recorded in `seen` and returns at once, whatever
// its mode, as in a fuzz run: the code under test goes on along its refusal
// path instead of ending the process. The handlers in force before come back
// at the end.
class RecordedAlerts {
public:
	RecordedAlerts() : saved_(MACIBM_get_handlers())
	{
		current() = this;
		MACIBM_handlers h = saved_;
		h.alert = record;
		MACIBM_set_handlers(h);
	}
	~RecordedAlerts()
	{
		MACIBM_set_handlers(saved_);
		current() = nullptr;
	}
	RecordedAlerts(const RecordedAlerts&) = delete;
	RecordedAlerts& operator=(const RecordedAlerts&) = delete;

	std::vector<Alert> take()
	{
		std::vector<Alert> out;
		out.swap(seen);
		return out;
	}

	std::vector<Alert> seen;

private:
	static RecordedAlerts*& current()
	{
		static RecordedAlerts* r = nullptr;
		return r;
	}
	static void record(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			   MACIBM_alert_mode_t mode, const char*, int)
	{
		current()->seen.push_back(Alert{mode, t1, t2, t3, t4});
	}
	MACIBM_handlers saved_;
};

} // namespace fixtures

#endif
