// The glyph atlas: faces, glyphs on demand, packing and growth, UTF-8, line
// layout, measuring and fitting. No GL here (drawing and the upload are in
// OGL_font_draw.cpp).
//
//   1. Statics and UTF-8
//   2. Faces
//   3. Making a font new
//   4. Adding a glyph
//   5. Line layout
//   6. Measuring and fitting

#include "core/OGL/OGL_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>

#include FT_GLYPH_H
#include FT_STROKER_H

#include "core/OGL/OGL_extensions.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"

// ---------------------------------------------------------------------------
// 1. Statics and UTF-8

UTL_stat g_font_tex_mem("font/tex_mem", 0, 0.0f);

namespace {

FT_Library sLibrary = nullptr;

struct gamma_table {
	gamma_table()
	{
		for (int i = 0; i < 256; ++i)
			s_font_gamma[i] = static_cast<unsigned char>(255.0f * std::pow(float(i) / 255.0f, 0.8f));
	}
};

// A glyph that cannot have a place in the atlas is logged once.
bool s_logged_no_room = false;

void log_no_room(unsigned c, const char* why)
{
	if (s_logged_no_room)
		return;
	s_logged_no_room = true;
	aviorel_log_write(2, "OGL", "Glyph U+%04X left out of the font atlas: %s (logged once).", c, why);
}

inline bool is_continuation(unsigned char b)
{
	return (b & 0xC0) == 0x80;
}

// Turns a rasterised bitmap upside down in place (bottom row first) and
// passes every byte through the coverage gamma, in one pass.
void flip_and_gamma(FT_Bitmap& bm)
{
	const size_t cols = bm.width;
	const int rows = int(bm.rows);
	if (!bm.buffer || cols == 0)
		return;
	for (int i = 0, j = rows - 1; i <= j; ++i, --j) {
		unsigned char* a = bm.buffer + size_t(i) * cols;
		unsigned char* b = bm.buffer + size_t(j) * cols;
		if (i == j) {
			for (size_t c = 0; c < cols; ++c)
				a[c] = s_font_gamma[a[c]];
		} else {
			for (size_t c = 0; c < cols; ++c) {
				const unsigned char t = s_font_gamma[a[c]];
				a[c] = s_font_gamma[b[c]];
				b[c] = t;
			}
		}
	}
}

// 8-bit coverage with one byte per pixel and no row padding, as the effects
// read it; an empty bitmap always qualifies.
bool usable_bitmap(const FT_Bitmap& bm)
{
	if (bm.rows == 0 || bm.width == 0)
		return true;
	return bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.pitch == int(bm.width) && bm.buffer;
}

// The glyph box record of a bitmap glyph: left, bottom, right, top, width, rows.
void box_of(FT_BitmapGlyph g, int* box)
{
	box[0] = g->left;
	box[1] = g->top - int(g->bitmap.rows);
	box[2] = g->left + int(g->bitmap.width);
	box[3] = g->top;
	box[4] = int(g->bitmap.width);
	box[5] = int(g->bitmap.rows);
}

} // namespace

unsigned char s_font_gamma[256];
static gamma_table s_gamma_init;

unsigned OGL_utf8_decode(const unsigned char* p, const unsigned char* end)
{
	const unsigned char b = p[0];
	if (b < 0x80)
		return b;
	int more;
	unsigned cp;
	if ((b & 0xE0) == 0xC0) {
		more = 1;
		cp = b & 0x1Fu;
	} else if ((b & 0xF0) == 0xE0) {
		more = 2;
		cp = b & 0x0Fu;
	} else if ((b & 0xF8) == 0xF0) {
		more = 3;
		cp = b & 0x07u;
	} else {
		return 0; // a stray continuation byte or no lead byte at all
	}
	if (end - p <= more)
		return 0; // cut short by the end of the range
	for (int k = 1; k <= more; ++k) {
		if (!is_continuation(p[k]))
			return 0;
		cp = (cp << 6) | (p[k] & 0x3Fu);
	}
	return cp;
}

const unsigned char* OGL_utf8_next(const unsigned char* p, const unsigned char* end)
{
	++p;
	while (p < end && is_continuation(*p))
		++p;
	return p;
}

const unsigned char* OGL_utf8_prev(const unsigned char* p, const unsigned char* begin)
{
	if (p <= begin)
		return begin;
	--p;
	while (p > begin && is_continuation(*p))
		--p;
	return p;
}

// ---------------------------------------------------------------------------
// 2. Faces

OGL_face_info::OGL_face_info() : line_height(0.0f), descent(0.0f), ascent(0.0f), face(nullptr) {}

OGL_face_info::~OGL_face_info()
{
	clear();
}

void OGL_face_info::clear()
{
	if (face)
		FT_Done_Face(face);
	face = nullptr;
	mapping.reset(); // after the face that reads it
}

void OGL_face_info::load(const std::string& file, float char_size, float slant)
{
	clear();
	std::string path = file;
	FT_Error err;
	if (UTL_path_is_resource(path)) {
		err = FT_New_Face(sLibrary, UTL_resource_get_file(path).c_str(), 0, &face);
	} else {
		mapping = std::make_unique<xmap_class>(file);
		if (!mapping->begin) {
			mapping.reset();
			aviorel_log_write(3, "OGL", "The font file %s cannot be read: %s", file.c_str(),
					  xmap_why_unreadable(file).c_str());
			MACIBM_alert("Error: unable to make font from file", file,
				     "(We could not open the file and read its contents.)", "", 2);
			return;
		}
		err = FT_New_Memory_Face(sLibrary, mapping->begin, FT_Long(mapping->end - mapping->begin), 0, &face);
	}
	if (err) {
		face = nullptr;
		clear();
		// The alert's words are the same for a file that is not there: the
		// log tells the two apart.
		const std::string why = xmap_why_unreadable(file);
		if (!why.empty())
			aviorel_log_write(3, "OGL", "The font file %s cannot be read: %s", file.c_str(), why.c_str());
		else
			aviorel_log_write(3, "OGL", "The font file %s is no font FreeType reads (FreeType error %d).",
					  file.c_str(), int(err));
		MACIBM_alert("Error: unable to make font from file", file,
			     "(Free-type could not process the .ttf file.)", "", 2);
		return;
	}
	// Sizes beyond FreeType's 26.6 range are refused like any size it refuses.
	const double size64 = std::trunc(double(char_size) * 64.0);
	if (!(size64 >= -2147483647.0 && size64 <= 2147483647.0) ||
	    FT_Set_Char_Size(face, 0, FT_F26Dot6(size64), 72, 72)) {
		clear();
		MACIBM_alert("Error: unable to set char size for font", file, "", "", 2);
		return;
	}
	// Russian words run long: its faces are squeezed to 0.9 width. The
	// language is read now; faces already loaded keep their transform.
	FT_Matrix m;
	m.xx = mnw.lang == 3 ? 58982 : 65536;
	m.xy = FT_Fixed(std::clamp(double(slant), -16.0, 16.0) * 65536.0);
	m.yx = 0;
	m.yy = 65536;
	FT_Set_Transform(face, &m, nullptr);
	const FT_Size_Metrics& sm = face->size->metrics;
	line_height = float(sm.height) / 64.0f;
	descent = -float(sm.descender) / 64.0f;
	ascent = float(sm.ascender) / 64.0f;
}

// ---------------------------------------------------------------------------
// 3. Making a font new

OGL_font::OGL_font(char_range_t range)
    : tex(nullptr), multi_depth(0), width(1024), height(0), changed(0), pack_x(1), pack_y(1), shelf_height(0),
      glyphs(193), pixels(nullptr), scale(1.0f), size(0.0f), fx(g_font_fx[font_fx_solid]), slant(0.0f),
      char_range(range)
{
}

void OGL_font::clear(const std::string& file, font_fx_type effect, float effect_param, float slant_, float size_,
		     float scale_)
{
	size = size_;
	scale = scale_;
	const int fx_index = effect >= font_fx_solid && effect <= font_fx_shiny ? int(effect) : int(font_fx_solid);
	fx = g_font_fx[fx_index];
	const float px = std::clamp(std::trunc(size * scale), 0.0f, 65535.0f);
	fx.configure_for_ratio(&fx, effect_param, int(px));
	slant = slant_;

	if (!sLibrary && FT_Init_FreeType(&sLibrary)) {
		sLibrary = nullptr;
		MACIBM_alert("Unable to initialize freetype.", "", "", "", 2);
		return;
	}

	g_font_tex_mem.value -= float(height);

	// Atlas width: the size times the range's factor, to a power of two from
	// 64 to 1024.
	const float factor = char_range == char_range_digits ? 10.0f : char_range == char_range_ascii ? 64.0f : 200.0f;
	const float n = std::trunc(size * scale * factor);
	if (!(n > 1.0f)) {
		width = 64;
	} else {
		int p = 2;
		while (p < 2048 && float(p) < n)
			p *= 2;
		width = std::clamp(p, 64, 1024);
	}
	height = 0;
	changed = 0;

	glyphs.clear();
	std::free(pixels);
	pixels = nullptr;
	for (OGL_face_info* f : faces)
		delete f;
	faces.clear();

	pack_x = 1;
	pack_y = 1;
	shelf_height = 0;

	add_face(file, size);

	const std::locale& c_locale = std::locale::classic();
	for (unsigned c = 0; c <= 126; ++c) {
		const char ch = char(c);
		bool want = false;
		if (char_range == char_range_digits)
			want = std::isdigit(ch, c_locale) || std::ispunct(ch, c_locale);
		else if (char_range == char_range_ascii || char_range == char_range_wide)
			want = std::isprint(ch, c_locale);
		if (want)
			require_char(c);
	}
}

void OGL_font::add_face(const std::string& file, float face_size)
{
	OGL_face_info* f = new OGL_face_info;
	f->load(file, face_size * scale, slant);
	faces.push_back(f);
}

OGL_font::~OGL_font()
{
	g_font_tex_mem.value -= float(height);
	std::free(pixels);
	for (OGL_face_info* f : faces)
		delete f;
	release_tex();
}

// ---------------------------------------------------------------------------
// 4. Adding a glyph

OGL_char_info& OGL_font::enter_empty(unsigned c)
{
	OGL_char_info& e = glyphs[c];
	e = OGL_char_info{};
	e.empty = 1;
	return e;
}

bool OGL_font::grow(int rows)
{
	const size_t bpp = size_t(bytes_per_pixel());
	if (size_t(width) * size_t(rows) * bpp > size_t(k_scratch_array_bytes))
		return false;
	if (glExt.max_tex_size > 0 && rows > glExt.max_tex_size)
		return false;
	const size_t old_bytes = size_t(width) * size_t(height) * bpp;
	const size_t new_bytes = size_t(width) * size_t(rows) * bpp;
	unsigned char* block = static_cast<unsigned char*>(malloc_retry(new_bytes));
	if (pixels)
		std::memcpy(block, pixels, old_bytes);
	std::memset(block + old_bytes, 0, new_bytes - old_bytes);
	std::free(pixels);
	pixels = block;
	g_font_tex_mem.value += float(rows - height);
	height = rows;
	return true;
}

namespace {

// The glyph images of one character, released when it is done with.
struct glyph_images {
	FT_Glyph plain = nullptr;
	FT_Glyph stroked = nullptr;
	glyph_images() = default;
	glyph_images(const glyph_images&) = delete;
	glyph_images& operator=(const glyph_images&) = delete;
	~glyph_images()
	{
		if (plain)
			FT_Done_Glyph(plain);
		if (stroked)
			FT_Done_Glyph(stroked);
	}
};

// The first face that has `c` loads it into its glyph slot; null when none
// has it.
OGL_face_info* load_from_faces(const std::vector<OGL_face_info*>& faces, unsigned c, FT_UInt& index)
{
	for (OGL_face_info* f : faces) {
		if (!f->face)
			continue;
		index = FT_Get_Char_Index(f->face, c);
		if (index && !FT_Load_Char(f->face, c, FT_LOAD_TARGET_LIGHT))
			return f;
	}
	return nullptr;
}

// The outline of the glyph in `slot`, stroked `radius` (26.6) wide and made a
// bitmap; null when FreeType cannot.
FT_Glyph stroke_glyph(FT_GlyphSlot slot, double radius)
{
	FT_Glyph stroked = nullptr;
	FT_Stroker stroker = nullptr;
	if (!FT_Get_Glyph(slot, &stroked) && !FT_Stroker_New(sLibrary, &stroker)) {
		FT_Stroker_Set(stroker, FT_Fixed(std::min(radius, 1048576.0)), FT_STROKER_LINECAP_ROUND,
			       FT_STROKER_LINEJOIN_ROUND, 0);
		if (FT_Glyph_Stroke(&stroked, stroker, 1) ||
		    FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1)) {
			FT_Done_Glyph(stroked);
			stroked = nullptr;
		}
	} else if (stroked) {
		FT_Done_Glyph(stroked);
		stroked = nullptr;
	}
	if (stroker)
		FT_Stroker_Done(stroker);
	return stroked;
}

} // namespace

bool OGL_font::make_room(int w, int h)
{
	// Shelf packing, one empty pixel between glyphs and between shelves.
	const int saved_x = pack_x, saved_y = pack_y, saved_shelf = shelf_height;
	if (pack_x + w > width) {
		pack_y += shelf_height + 1;
		pack_x = 1;
		shelf_height = 0;
	}
	shelf_height = std::max(shelf_height, h);
	if (pack_y + shelf_height > height && !grow(pack_y + shelf_height)) {
		pack_x = saved_x;
		pack_y = saved_y;
		shelf_height = saved_shelf;
		return false;
	}
	return true;
}

float OGL_font::require_char(unsigned c)
{
	if (c == 9)
		return 0.0f;
	const auto found = glyphs.find(c);
	if (found != glyphs.end())
		return found->second.advance;

	FT_UInt index = 0;
	OGL_face_info* used = load_from_faces(faces, c, index);
	if (!used)
		return enter_empty(c).advance;

	// The glyph as a bitmap, and its stroked outline when the effects ask for
	// one.
	glyph_images g;
	FT_GlyphSlot slot = used->face->glyph;
	if (FT_Get_Glyph(slot, &g.plain) || FT_Glyph_To_Bitmap(&g.plain, FT_RENDER_MODE_NORMAL, nullptr, 1))
		return enter_empty(c).advance;
	FT_BitmapGlyph plain_bm = reinterpret_cast<FT_BitmapGlyph>(g.plain);
	int box1[6], box2[6] = {0, 0, 0, 0, 0, 0};
	box_of(plain_bm, box1);
	if (fx.stroke_ratio > 0.0f) {
		g.stroked =
			stroke_glyph(slot, std::trunc(double(size) * double(scale) * 64.0 * double(fx.stroke_ratio)));
		if (g.stroked)
			box_of(reinterpret_cast<FT_BitmapGlyph>(g.stroked), box2);
	}
	FT_BitmapGlyph stroke_bm = reinterpret_cast<FT_BitmapGlyph>(g.stroked);
	const float advance = float(g.plain->advance.x) / 65536.0f;

	auto give_up = [&](const char* why) -> float {
		log_no_room(c, why);
		return enter_empty(c).advance;
	};
	if (!usable_bitmap(plain_bm->bitmap) || (stroke_bm && !usable_bitmap(stroke_bm->bitmap)))
		return give_up("not an 8-bit coverage bitmap");

	int box[4];
	fx.compute_bounds(&fx, box1, box2, box);
	const int w = box[2] - box[0], h = box[3] - box[1];
	if (w < 0 || h < 0 || w + 1 > width)
		return give_up("wider than the atlas");
	if (!make_room(w, h))
		return give_up("the atlas would outgrow the scratch image or the largest texture");

	OGL_char_info& e = glyphs[c];
	e.glyph_index = int(index);
	e.face = used;
	e.x1 = pack_x;
	e.y1 = pack_y;
	e.x2 = pack_x + w;
	e.y2 = pack_y + h;
	e.bearing_x = float(box[0]);
	e.bearing_y = float(box[1]);
	e.advance = advance;
	e.empty = 0;

	flip_and_gamma(plain_bm->bitmap);
	if (stroke_bm)
		flip_and_gamma(stroke_bm->bitmap);

	const int bpp = bytes_per_pixel();
	unsigned char* dst = pixels + (size_t(pack_y) * size_t(width) + size_t(pack_x)) * size_t(bpp);
	fx.composite_bitmap(&fx, &plain_bm->bitmap, box1[0] - box[0], box1[1] - box[1],
			    stroke_bm ? &stroke_bm->bitmap : nullptr, box2[0] - box[0], box2[1] - box[1], dst, bpp,
			    width * bpp, w, h);
	changed = 1;
	pack_x += w + 1;
	return advance;
}

// ---------------------------------------------------------------------------
// 5. Line layout

float OGL_font::walk_lines(float x, float y, const unsigned char* begin, const unsigned char* end, float fixed_advance,
			   float wrap, just_t just, line_fn fn, void* context)
{
	const float u = 1.0f / scale;
	const float line_step = faces.empty() ? 0.0f : faces[0]->line_height / scale;
	const unsigned char* s = begin;
	while (s < end) {
		// Measure from s: the last break (blank, CR or LF) and the width
		// before it; stop before the character that would pass the wrap.
		float run = 0.0f, break_width = 0.0f;
		const unsigned char* brk = nullptr;
		const unsigned char* p = s;
		while (p < end) {
			const unsigned c = OGL_utf8_decode(p, end);
			if (c == '\r' || c == '\n') {
				brk = p;
				break_width = run;
				break;
			}
			if (c == ' ') {
				brk = p;
				break_width = run;
			}
			const float a = require_char(c);
			const float cw = fixed_advance != 0.0f ? fixed_advance : a / scale;
			if (wrap > 0.0f && run + cw > wrap)
				break;
			p = OGL_utf8_next(p, end);
			run += cw;
		}

		OGL_text_line line;
		line.begin = s;
		if (p == s) {
			// A CR or LF first, or a first character wider than the
			// wrap: the line is that one character.
			line.end = OGL_utf8_next(s, end);
			line.width = 0.0f;
		} else if (p >= end || !brk) {
			line.end = p;
			line.width = run;
		} else {
			line.end = brk;
			line.width = break_width;
		}

		float pen = x;
		if (just == 1)
			pen -= line.width * 0.5f;
		else if (just == 2)
			pen -= line.width;
		y = u * std::floor(y / u);
		line.pen_x = u * std::floor(pen / u);
		line.baseline = y;
		fn(this, context, line);

		if (wrap > 0.0f && wrap < 9999.0f)
			y -= line_step;

		// The next line: a CR or LF at the line end is stepped over, blanks
		// there are skipped, anything else starts it.
		s = line.end;
		if (s < end) {
			const unsigned c = OGL_utf8_decode(s, end);
			if (c == '\r' || c == '\n')
				s = OGL_utf8_next(s, end);
			else if (c == ' ')
				while (s < end && *s == ' ')
					++s;
		}
	}
	return y;
}

float OGL_font::layout_range(float x, float y, const unsigned char* begin, const unsigned char* end,
			     float fixed_advance, float wrap, just_t just, std::vector<OGL_text_line>* lines)
{
	if (!end)
		end = begin + std::strlen(reinterpret_cast<const char*>(begin));
	if (begin == end)
		return y;
	return walk_lines(
		x, y, begin, end, fixed_advance, wrap, just,
		[](OGL_font*, void* context, const OGL_text_line& line) {
			static_cast<std::vector<OGL_text_line>*>(context)->push_back(line);
		},
		lines);
}

// ---------------------------------------------------------------------------
// 6. Measuring and fitting

float OGL_font::measure_range(const unsigned char* begin, const unsigned char* end)
{
	if (begin == end)
		return 0.0f;
	float widest = 0.0f, run = 0.0f;
	for (const unsigned char* p = begin; p < end; p = OGL_utf8_next(p, end)) {
		const unsigned c = OGL_utf8_decode(p, end);
		const float a = require_char(c);
		if (c == '\n') {
			widest = std::max(widest, std::trunc(run));
			run = 0.0f;
		} else {
			run += a;
		}
	}
	return std::max(std::trunc(widest), std::trunc(run)) / scale;
}

float OGL_font::measure_string(const std::string& text)
{
	const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data());
	return measure_range(b, b + text.size());
}

const unsigned char* OGL_font::fit_forward(const unsigned char* begin, const unsigned char* end, float width_units,
					   bool break_at_space)
{
	if (begin == end)
		return end;
	const float limit = width_units * scale;
	float sum = 0.0f;
	const unsigned char* last_space = nullptr;
	for (const unsigned char* p = begin; p < end; p = OGL_utf8_next(p, end)) {
		const unsigned c = OGL_utf8_decode(p, end);
		if (c == ' ')
			last_space = p;
		const float a = require_char(c);
		if (sum + a > limit)
			return break_at_space && last_space ? OGL_utf8_next(last_space, end) : p;
		sum += a;
	}
	return end;
}

const unsigned char* OGL_font::fit_reverse(const unsigned char* begin, const unsigned char* end, float width_units)
{
	const float limit = width_units * scale;
	float sum = 0.0f;
	const unsigned char* start = end;
	const unsigned char* p = end;
	while (p > begin) {
		const unsigned char* q = OGL_utf8_prev(p, begin);
		const float a = require_char(OGL_utf8_decode(q, p));
		if (sum + a > limit)
			break;
		sum += a;
		start = q;
		p = q;
	}
	return start;
}
