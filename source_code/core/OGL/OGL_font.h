#ifndef OGL_FONT_H
#define OGL_FONT_H

// A font: one typeface at one size, a primary FreeType face and any number of
// fallback faces, rendered glyph by glyph on demand into one glyph atlas that
// lives in memory and is uploaded as a texture whenever it has grown. It draws
// UTF-8 text as textured quads through the font shader family and the shared
// quad stream, measures text and finds how much of it fits a width.
//
// Coordinates: interface units relative to the current sub-window, y up, the
// given y being the baseline. Glyph metrics and the atlas are in atlas pixels
// (interface units times the font's scale).
//
// UTF-8 is read defensively, since translations and typed text come from
// outside: a byte that does not start a character, and a sequence cut short by
// the end of the range or by a byte that is not a continuation byte, read as
// code point 0; every walk moves at least one byte, never reads at or past the
// end, and stepping back stops at the beginning.
//
// Main thread only (the thread of the GL context).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/OGL/OGL_font_fx.h"
#include "core/utils/UTL_stat.h"

class TEX_obj;
class OGL_quad_stream;
class xmap_class;

// Justification: 0 left edge at x, 1 centred on x, 2 right edge at x (the
// deferred 2-D list declares the same).
typedef int just_t;

// The atlas statistic "font/tex_mem": atlas rows allocated by all fonts.
extern UTL_stat g_font_tex_mem;

// Coverage gamma: entry i = trunc(255 (i / 255)^0.8).
extern unsigned char s_font_gamma[256];

// UTF-8 over [p, end), p < end: the code point of the character at p, and
// the first byte of the next one (at most end).
unsigned OGL_utf8_decode(const unsigned char* p, const unsigned char* end);
const unsigned char* OGL_utf8_next(const unsigned char* p, const unsigned char* end);
// The first byte of the character before p, never before begin.
const unsigned char* OGL_utf8_prev(const unsigned char* p, const unsigned char* begin);

class OGL_face_info {
public:
	OGL_face_info();
	~OGL_face_info(); // clear
	OGL_face_info(const OGL_face_info&) = delete;
	OGL_face_info& operator=(const OGL_face_info&) = delete;

	// Opens the face file ("RESOURCE:" names a bundle file; any other path
	// is mapped whole) at `char_size` atlas pixels with the slant as a
	// horizontal shear (Russian faces are also squeezed to 0.9 width). A file
	// that cannot be used is a fatal alert.
	void load(const std::string& file, float char_size, float slant);
	// Releases the face and its mapping.
	void clear();

	float line_height; // atlas pixels
	float descent;	   // below the baseline, positive
	float ascent;
	FT_Face face;
	std::unique_ptr<xmap_class> mapping; // the face data of a file outside the bundle, else null
};

struct OGL_char_info {
	int glyph_index;
	OGL_face_info* face;
	int x1, y1, x2, y2; // atlas rectangle, x2 and y2 exclusive
	float bearing_x;    // the glyph box's lower-left corner from the pen, y up
	float bearing_y;
	float advance; // atlas pixels
	int empty;     // no face could produce the glyph; all else 0
};

// One line as draw_range lays it out: its bytes, its width in interface units
// (as justification sees it), and where it is drawn.
struct OGL_text_line {
	const unsigned char* begin;
	const unsigned char* end;
	float width;
	float pen_x;
	float baseline;
};

class OGL_font {
public:
	enum char_range_t {
		char_range_digits = 0, // atlas width factor 10; preloads digits and punctuation
		char_range_ascii = 1,  // 64; preloads 32 to 126
		char_range_wide = 2    // 200; preloads 32 to 126
	};

	explicit OGL_font(char_range_t range);
	~OGL_font();
	OGL_font(const OGL_font&) = delete;
	OGL_font& operator=(const OGL_font&) = delete;

	// Makes the font new: face file, effect and its parameter, slant, size
	// (interface units) and scale. Must come first.
	void clear(const std::string& file, font_fx_type effect, float effect_param, float slant, float size,
		   float scale);
	// Appends a fallback face at size x scale with the font's slant.
	void add_face(const std::string& file, float size);

	// The code point's advance in atlas pixels, rasterising and packing the
	// glyph first when it is new. Tab is 0 and never enters the map.
	float require_char(unsigned c);
	// Appends the glyph's quad at pen (x, y) (window units) to the stream and
	// returns its advance in atlas pixels; nothing and 0 for a code point
	// without a usable entry.
	float draw_char(unsigned c, float x, float y, OGL_quad_stream* stream);

	// Draws [begin, end) (end null: up to the terminating zero) in palette
	// colours at (x, y) of the current sub-window: `fixed_advance` (0: the
	// font's own) per character, lines broken at CR and LF and, when
	// 0 < wrap < 9999, at blanks to fit `wrap`; each line justified on x.
	// Returns the baseline after the last line. With wrap 0 or 9999 and up,
	// the line after a CR or LF starts again at the same baseline.
	float draw_range(int colour, int border_colour, float x, float y, const unsigned char* begin,
			 const unsigned char* end, float fixed_advance, float wrap, just_t just, float alpha);
	float draw_range(int colour, float x, float y, const unsigned char* begin, const unsigned char* end,
			 float fixed_advance, float wrap, just_t just, float alpha);
	// The lines draw_range would draw at (x, y), taken as window units (no
	// sub-window origin added), without drawing; returns the same baseline.
	float layout_range(float x, float y, const unsigned char* begin, const unsigned char* end, float fixed_advance,
			   float wrap, just_t just, std::vector<OGL_text_line>* lines);

	// Width of the widest LF-separated line, interface units.
	float measure_range(const unsigned char* begin, const unsigned char* end);
	float measure_string(const std::string& text);
	// The end of the longest head of [begin, end) that fits `width`; with
	// `break_at_space`, cut after the last blank when there is one.
	const unsigned char* fit_forward(const unsigned char* begin, const unsigned char* end, float width,
					 bool break_at_space);
	// The start of the longest tail that fits `width`.
	const unsigned char* fit_reverse(const unsigned char* begin, const unsigned char* end, float width);

	// Bracket several draw_range calls of this font: GL set-up and the final
	// flush happen once.
	void begin_multi_draw_range(int colour, int border_colour, float alpha);
	void end_multi_draw_range();

	// Uploads the atlas when it changed.
	void sync_tex();

	// Releases the shared quad stream's GL buffers (context current); part
	// of the graphics shut-down.
	static void release_gl();

	// Fields.
	TEX_obj* tex;
	int multi_depth;
	int width;  // atlas pixels
	int height; // rows allocated
	int changed;
	int pack_x, pack_y, shelf_height;
	std::vector<OGL_face_info*> faces; // primary first
	std::unordered_map<unsigned, OGL_char_info> glyphs;
	unsigned char* pixels; // width x height x bytes per pixel, row 0 at the bottom
	float scale;
	float size;
	OGL_font_fx fx;
	float slant;
	char_range_t char_range;

	int bytes_per_pixel() const { return fx.two_channel ? 2 : 1; }

private:
	void setup_ogl(int colour, int border_colour, float alpha);
	void end_batch();
	// Lays out [begin, end) (non-empty) from (x, y) in window units line by
	// line, handing each line to fn; returns the baseline after the last.
	typedef void (*line_fn)(OGL_font* font, void* context, const OGL_text_line& line);
	float walk_lines(float x, float y, const unsigned char* begin, const unsigned char* end, float fixed_advance,
			 float wrap, just_t just, line_fn fn, void* context);
	// Grows the atlas to `rows` rows; false (nothing changed) when it may not.
	bool grow(int rows);
	// Finds the place of a w x h glyph at the packing position, on a new
	// shelf when the current one is full, growing the atlas as needed;
	// false (nothing changed) when there is no room.
	bool make_room(int w, int h);
	OGL_char_info& enter_empty(unsigned c);
	// Gives back the atlas texture.
	void release_tex();
};

#endif
