// The glyph atlas without GL, with the faces the build puts into the bundle:
// atlas widths, the coverage gamma, packing and growth, fallback faces, the
// face alerts, UTF-8, line layout, measuring and fitting.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/OGL/OGL_font.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/alert_hook.h"
#include "support/test_support.h"

using test_support::TempDir;

namespace {

const char* const k_sans = "RESOURCE:DejaVuSans.ttf";
const char* const k_fallback = "RESOURCE:TT_NewRodin-B.TTF";

class FontAtlas : public testing::Test {
protected:
	void SetUp() override { UTL_set_resource_folder(test_support::resource_folder()); }
	void TearDown() override { UTL_set_resource_folder(""); }

	// The standard interface font as the font table makes it (10.5 units,
	// all of ASCII preloaded), with or without the fallback face.
	static std::unique_ptr<OGL_font> standard(bool fallback = true)
	{
		auto f = std::make_unique<OGL_font>(OGL_font::char_range_wide);
		f->clear(k_sans, font_fx_solid, 0.0f, 0.0f, 10.5f, 1.0f);
		if (fallback)
			f->add_face(k_fallback, 10.5f);
		return f;
	}
};

const unsigned char* u(const char* s)
{
	return reinterpret_cast<const unsigned char*>(s);
}

// ---------------------------------------------------------------------------
// Atlas

TEST_F(FontAtlas, AtlasWidthFromSizeAndRange)
{
	struct Case {
		float size;
		OGL_font::char_range_t range;
		int width;
	};
	const Case cases[] = {
		{10.5f, OGL_font::char_range_wide, 1024},  // 2100, power of two 4096, clamped
		{13.0f, OGL_font::char_range_digits, 256}, // 130 rounds up to 256
		{6.0f, OGL_font::char_range_digits, 64},   // 60: below 64
		{0.1f, OGL_font::char_range_digits, 64},   // 1: 64
		{2.0f, OGL_font::char_range_ascii, 128},   // 128 exactly
		{9.0f, OGL_font::char_range_ascii, 1024},  // 576 -> 1024
	};
	for (const Case& c : cases) {
		OGL_font f(c.range);
		EXPECT_EQ(f.width, 1024);
		EXPECT_EQ(f.height, 0);
		f.clear(k_sans, font_fx_solid, 0.0f, 0.0f, c.size, 1.0f);
		EXPECT_EQ(f.width, c.width) << c.size << " range " << c.range;
	}
}

TEST_F(FontAtlas, CoverageGamma)
{
	const int index[] = {0, 1, 64, 128, 192, 255};
	const int value[] = {0, 3, 84, 146, 203, 255};
	for (int k = 0; k < 6; ++k)
		EXPECT_EQ(s_font_gamma[index[k]], value[k]) << index[k];
	for (int i = 1; i < 256; ++i)
		EXPECT_GE(s_font_gamma[i], s_font_gamma[i - 1]);
}

TEST_F(FontAtlas, FaceMetricsAndPreload)
{
	auto f = standard();
	ASSERT_EQ(f->faces.size(), 2u);
	const OGL_face_info* face = f->faces[0];
	EXPECT_GT(face->ascent, 8.0f);
	EXPECT_GT(face->descent, 1.0f);
	EXPECT_GT(face->line_height, 10.0f);
	// Range 2 preloads the printable ASCII characters and nothing else.
	EXPECT_EQ(f->glyphs.size(), 95u);
	for (unsigned c = 32; c <= 126; ++c) {
		ASSERT_EQ(f->glyphs.count(c), 1u) << c;
		EXPECT_EQ(f->glyphs[c].empty, 0) << c;
		EXPECT_EQ(f->glyphs[c].face, face) << c;
		EXPECT_GT(f->glyphs[c].advance, 0.0f) << c;
	}
	// Range 0: digits and punctuation of the C locale.
	OGL_font digits(OGL_font::char_range_digits);
	digits.clear(k_sans, font_fx_solid, 0.0f, 0.0f, 13.0f, 1.0f);
	EXPECT_EQ(digits.glyphs.size(), 10u + 32u);
	EXPECT_EQ(digits.glyphs.count('7'), 1u);
	EXPECT_EQ(digits.glyphs.count('~'), 1u);
	EXPECT_EQ(digits.glyphs.count('a'), 0u);
	EXPECT_EQ(digits.glyphs.count(' '), 0u);
}

// No glyph touches row 0 or column 0; glyphs are one empty pixel apart; every
// atlas pixel outside the glyphs is 0; the atlas is exactly as tall as its
// last shelf needs.
TEST_F(FontAtlas, PackingLeavesGapsAndGrowsByTheRowsNeeded)
{
	auto f = standard();
	// Enough glyphs for several shelves, the fallback's among them.
	for (unsigned c = 0x410; c < 0x450; ++c)
		f->require_char(c);
	for (unsigned c = 0x65E5; c < 0x6600; ++c)
		f->require_char(c);

	std::vector<OGL_char_info> boxes;
	int top = 0;
	for (const auto& [c, g] : f->glyphs) {
		if (g.empty)
			continue;
		EXPECT_GE(g.x1, 1) << c;
		EXPECT_GE(g.y1, 1) << c;
		EXPECT_LE(g.x2, f->width) << c;
		EXPECT_LE(g.y2, f->height) << c;
		top = std::max(top, g.y2);
		boxes.push_back(g);
	}
	EXPECT_EQ(f->height, top);
	for (size_t i = 0; i < boxes.size(); ++i)
		for (size_t j = i + 1; j < boxes.size(); ++j) {
			const OGL_char_info &a = boxes[i], &b = boxes[j];
			const bool apart = a.x2 + 1 <= b.x1 || b.x2 + 1 <= a.x1 || a.y2 + 1 <= b.y1 || b.y2 + 1 <= a.y1;
			EXPECT_TRUE(apart) << i << " " << j;
		}
	std::vector<unsigned char> inside(size_t(f->width) * size_t(f->height), 0);
	for (const OGL_char_info& g : boxes)
		for (int y = g.y1; y < g.y2; ++y)
			for (int x = g.x1; x < g.x2; ++x)
				inside[size_t(y) * size_t(f->width) + size_t(x)] = 1;
	size_t outside_ink = 0, ink = 0;
	for (size_t k = 0; k < inside.size(); ++k) {
		if (!inside[k] && f->pixels[k])
			++outside_ink;
		ink += f->pixels[k] != 0;
	}
	EXPECT_EQ(outside_ink, 0u);
	EXPECT_GT(ink, 1000u);
}

TEST_F(FontAtlas, GrowthAddsExactlyTheRowsAndFollowsTheStatistic)
{
	const float before = g_font_tex_mem.value;
	{
		auto f = standard();
		EXPECT_EQ(g_font_tex_mem.value - before, float(f->height));
		// Fill the current shelf, then the next glyph starts a new one.
		int grown = 0;
		for (unsigned c = 0x4E00; c < 0x4F00 && grown < 3; ++c) {
			const int old_height = f->height, old_y = f->pack_y;
			f->require_char(c);
			const OGL_char_info& g = f->glyphs[c];
			if (f->height != old_height) {
				// A new shelf, or a glyph taller than its shelf: either way
				// the atlas ends where that glyph does.
				++grown;
				EXPECT_GE(f->pack_y, old_y);
				EXPECT_EQ(f->height, g.y2) << std::hex << c;
				EXPECT_EQ(f->height, f->pack_y + f->shelf_height);
			}
			EXPECT_EQ(g_font_tex_mem.value - before, float(f->height));
		}
		EXPECT_EQ(grown, 3);
		// Making the font new gives its rows back first.
		f->clear(k_sans, font_fx_solid, 0.0f, 0.0f, 10.5f, 1.0f);
		EXPECT_EQ(g_font_tex_mem.value - before, float(f->height));
	}
	EXPECT_EQ(g_font_tex_mem.value, before);
}

// Growing keeps what the rows held: only the new glyph's own box changes.
TEST_F(FontAtlas, GrowthKeepsThePixels)
{
	auto f = standard();
	for (unsigned c = 0x4E00; c < 0x4F00; ++c) {
		const std::vector<unsigned char> old(f->pixels, f->pixels + size_t(f->width) * size_t(f->height));
		const int old_height = f->height;
		f->require_char(c);
		if (f->height == old_height)
			continue;
		const OGL_char_info& g = f->glyphs[c];
		for (int y = 0; y < old_height; ++y)
			for (int x = 0; x < f->width; ++x) {
				if (x >= g.x1 && x < g.x2 && y >= g.y1 && y < g.y2)
					continue;
				const size_t k = size_t(y) * size_t(f->width) + size_t(x);
				ASSERT_EQ(f->pixels[k], old[k]) << x << "," << y;
			}
		for (size_t k = size_t(old_height) * size_t(f->width); k < size_t(f->height) * size_t(f->width); ++k)
			if (f->pixels[k]) {
				ASSERT_TRUE(k % size_t(f->width) >= size_t(g.x1) &&
					    k % size_t(f->width) < size_t(g.x2));
			}
		return;
	}
	FAIL() << "the atlas never grew";
}

// 日 is not in DejaVu: the fallback face draws it. U+0378 is in no face.
TEST_F(FontAtlas, FallbackFaceAndMissingCharacters)
{
	auto alone = standard(false);
	EXPECT_EQ(alone->require_char(0x65E5), 0.0f);
	EXPECT_EQ(alone->glyphs[0x65E5].empty, 1);

	auto f = standard();
	const float a = f->require_char(0x65E5);
	EXPECT_GT(a, 8.0f);
	const OGL_char_info& g = f->glyphs[0x65E5];
	EXPECT_EQ(g.empty, 0);
	EXPECT_EQ(g.face, f->faces[1]);
	EXPECT_GT(g.x2 - g.x1, 5);

	EXPECT_EQ(f->require_char(0x378), 0.0f);
	const OGL_char_info& none = f->glyphs[0x378];
	EXPECT_EQ(none.empty, 1);
	EXPECT_EQ(none.face, nullptr);
	EXPECT_EQ(none.x2, 0);
	EXPECT_EQ(f->draw_char(0x378, 0, 0, nullptr), 0.0f); // no quad
	EXPECT_EQ(f->require_char(0x378), 0.0f);	     // asked again: one lookup
}

TEST_F(FontAtlas, TabTakesNoSpace)
{
	auto f = standard();
	EXPECT_EQ(f->require_char('\t'), 0.0f);
	EXPECT_EQ(f->glyphs.count('\t'), 0u);
	EXPECT_EQ(f->draw_char('\t', 0, 0, nullptr), 0.0f);
	EXPECT_EQ(f->measure_string("a\tb"), f->measure_string("ab"));
}

// Faces loaded while Russian is the language are squeezed to 0.9 width.
TEST_F(FontAtlas, RussianFacesAreNarrower)
{
	const int saved = mnw.lang;
	mnw.lang = 0;
	auto plain = standard();
	mnw.lang = 3;
	auto russian = standard();
	mnw.lang = saved;
	for (unsigned c : {unsigned(0x416), unsigned(0x448), unsigned('W'), unsigned('m')}) {
		const float a = plain->require_char(c), b = russian->require_char(c);
		EXPECT_NEAR(b, 0.9f * a, 1.0f / 64.0f) << c;
		EXPECT_LT(russian->glyphs[c].x2 - russian->glyphs[c].x1, plain->glyphs[c].x2 - plain->glyphs[c].x1);
	}
}

// A glyph wider than the atlas gets an empty entry (no quad, advance 0).
TEST_F(FontAtlas, GlyphWiderThanTheAtlasIsLeftOut)
{
	// A 64-pixel atlas and an 80-unit fallback face.
	OGL_font f(OGL_font::char_range_digits);
	f.clear(k_sans, font_fx_solid, 0.0f, 0.0f, 0.1f, 1.0f);
	f.add_face(k_fallback, 80.0f);
	EXPECT_EQ(f.width, 64);
	EXPECT_EQ(f.require_char(0x4E00), 0.0f); // 一: about 70 pixels wide
	EXPECT_EQ(f.glyphs[0x4E00].empty, 1);
	const int height = f.height;
	EXPECT_EQ(f.require_char('5'), f.glyphs['5'].advance); // the small ones still fit
	EXPECT_EQ(f.height, height);
}

// ---------------------------------------------------------------------------
// Face alerts (fatal: each runs in a child process)

std::string g_alert_file;

void note_alert(const std::string& text)
{
	test_support::write_file(g_alert_file, text);
}

// Clears a font with `file` in a child; returns the alert's texts, or
// "no alert" when the font came up.
std::string alert_of(const std::string& file, float size = 10.5f)
{
	TempDir t;
	g_alert_file = t / "alert.txt";
	const int status = test_support::run_in_child([&] {
		test_support::set_alert_hook(note_alert);
		OGL_font f(OGL_font::char_range_wide);
		f.clear(file, font_fx_solid, 0.0f, 0.0f, size, 1.0f);
		_exit(9);
	});
	if (status == 9)
		return "no alert";
	EXPECT_EQ(status, 0) << "the fatal alert ends the program with status 0";
	return test_support::read_file(g_alert_file);
}

// A bitmap face with a single 8-pixel strike: FreeType refuses other sizes.
const char* const k_bdf = "STARTFONT 2.1\n"
			  "FONT -misc-test-medium-r-normal--8-80-72-72-c-80-iso10646-1\n"
			  "SIZE 8 72 72\n"
			  "FONTBOUNDINGBOX 8 8 0 0\n"
			  "STARTPROPERTIES 3\nPIXEL_SIZE 8\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\n"
			  "CHARS 1\n"
			  "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
			  "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n"
			  "ENDFONT\n";

TEST_F(FontAtlas, FaceAlerts)
{
	TempDir t;
	test_support::write_file(t / "junk.ttf", "not a font at all");
	test_support::write_file(t / "strike8.bdf", k_bdf);

	EXPECT_EQ(alert_of(t / "missing.ttf"), "Error: unable to make font from file\n" + (t / "missing.ttf") +
						       "\n(We could not open the file and read its contents.)\n");
	EXPECT_EQ(alert_of(t / "junk.ttf"), "Error: unable to make font from file\n" + (t / "junk.ttf") +
						    "\n(Free-type could not process the .ttf file.)\n");
	// A bundle face that is not there reaches FreeType by its path.
	EXPECT_EQ(alert_of("RESOURCE:NoSuchFace.ttf"), "Error: unable to make font from file\nRESOURCE:NoSuchFace.ttf"
						       "\n(Free-type could not process the .ttf file.)\n");
	EXPECT_EQ(alert_of(t / "strike8.bdf"),
		  "Error: unable to set char size for font\n" + (t / "strike8.bdf") + "\n\n");
	// The same face at its own size is good; so are the bundle's faces.
	EXPECT_EQ(alert_of(t / "strike8.bdf", 8.0f), "no alert");
	EXPECT_EQ(alert_of(k_sans), "no alert");
}

// A face outside the bundle is read through a mapping that lives with it.
TEST_F(FontAtlas, FaceFromAPlainPathIsMapped)
{
	OGL_font f(OGL_font::char_range_ascii);
	f.clear(UTL_resource_folder() + "DejaVuSans.ttf", font_fx_solid, 0.0f, 0.0f, 12.0f, 1.0f);
	ASSERT_EQ(f.faces.size(), 1u);
	EXPECT_NE(f.faces[0]->mapping, nullptr);
	EXPECT_GT(f.require_char(0x416), 0.0f);
	OGL_font r(OGL_font::char_range_ascii);
	r.clear(k_sans, font_fx_solid, 0.0f, 0.0f, 12.0f, 1.0f);
	EXPECT_EQ(r.faces[0]->mapping, nullptr);
}

// The outline effect keeps two bytes a pixel, the stroke in the second.
TEST_F(FontAtlas, TwoChannelAtlas)
{
	OGL_font f(OGL_font::char_range_digits), solid(OGL_font::char_range_digits);
	f.clear(k_sans, font_fx_outline, 0.1f, 0.0f, 13.0f, 1.0f);
	solid.clear(k_sans, font_fx_solid, 0.0f, 0.0f, 13.0f, 1.0f);
	EXPECT_EQ(f.bytes_per_pixel(), 2);
	const OGL_char_info& g = f.glyphs['8'];
	const OGL_char_info& plain = solid.glyphs['8'];
	// The stroke (radius 1.3 pixels) widens the box on both sides.
	EXPECT_GE(g.x2 - g.x1, plain.x2 - plain.x1 + 2);
	EXPECT_GE(g.y2 - g.y1, plain.y2 - plain.y1 + 2);
	EXPECT_LT(g.bearing_x, plain.bearing_x);
	int stroke = 0;
	for (int y = g.y1; y < g.y2; ++y)
		for (int x = g.x1; x < g.x2; ++x)
			stroke += f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 2 + 1] != 0;
	EXPECT_GT(stroke, 20);
}

// ---------------------------------------------------------------------------
// UTF-8

struct Utf8Case {
	std::string bytes;
	std::vector<unsigned> forward; // code points walking forward
	std::vector<size_t> starts;    // where each character starts
	std::vector<size_t> back;      // where stepping back from the end stops, in order
};

TEST(Utf8, DecodeAndStep)
{
	const Utf8Case cases[] = {
		{"A", {0x41}, {0}, {0}},
		{"\xC3\xA9", {0xE9}, {0}, {0}},
		{"\xE6\x97\xA5x", {0x65E5, 'x'}, {0, 3}, {3, 0}},
		{"\xF0\x9F\x98\x80", {0x1F600}, {0}, {0}},
		// A stray continuation byte is one code point 0 with its followers;
		// after a character, stepping on skips it with that character.
		{"\x80\x80"
		 "b",
		 {0, 'b'},
		 {0, 2},
		 {2, 0}},
		{"a\x80\x80"
		 "b",
		 {'a', 'b'},
		 {0, 3},
		 {3, 0}},
		// A lead byte followed by a byte that does not continue it.
		{"\xE6"
		 "ab",
		 {0, 'a', 'b'},
		 {0, 1, 2},
		 {2, 1, 0}},
		// Cut short by the end of the range.
		{"x\xE6\x97", {'x', 0}, {0, 1}, {1, 0}},
		// Not a lead byte at all.
		{"\xF8\xFF"
		 "z",
		 {0, 0, 'z'},
		 {0, 1, 2},
		 {2, 1, 0}},
	};
	for (const Utf8Case& c : cases) {
		const unsigned char* b = u(c.bytes.c_str());
		const unsigned char* e = b + c.bytes.size();
		std::vector<unsigned> got;
		std::vector<size_t> starts;
		for (const unsigned char* p = b; p < e; p = OGL_utf8_next(p, e)) {
			got.push_back(OGL_utf8_decode(p, e));
			starts.push_back(size_t(p - b));
		}
		EXPECT_EQ(got, c.forward) << c.bytes;
		EXPECT_EQ(starts, c.starts) << c.bytes;
		std::vector<size_t> back;
		for (const unsigned char* p = e; p > b;) {
			p = OGL_utf8_prev(p, b);
			back.push_back(size_t(p - b));
		}
		EXPECT_EQ(back, c.back) << c.bytes;
		EXPECT_EQ(OGL_utf8_prev(b, b), b);
	}
}

// A lead byte as the range's last byte, at the very end of its allocation:
// nothing past it is read (AddressSanitizer watches the next byte).
TEST(Utf8, LeadByteAtTheEndOfAnAllocation)
{
	for (unsigned char lead : {0xC3, 0xE6, 0xF0}) {
		unsigned char* block = static_cast<unsigned char*>(std::malloc(2));
		block[0] = 'a';
		block[1] = lead;
		EXPECT_EQ(OGL_utf8_decode(block + 1, block + 2), 0u);
		EXPECT_EQ(OGL_utf8_next(block + 1, block + 2), block + 2);
		EXPECT_EQ(OGL_utf8_prev(block + 2, block), block + 1);
		std::free(block);
	}
}

TEST_F(FontAtlas, MalformedTextNeverStallsAWalk)
{
	auto f = standard();
	const std::string junk = "ab\x80\x80\xE6\xFF\xC3";
	const unsigned char* b = u(junk.c_str());
	const unsigned char* e = b + junk.size();
	EXPECT_GT(f->measure_range(b, e), 0.0f);
	EXPECT_EQ(f->fit_forward(b, e, 1000.0f, true), e);
	EXPECT_EQ(f->fit_reverse(b, e, 1000.0f), b);
	std::vector<OGL_text_line> lines;
	f->layout_range(0, 0, b, e, 0.0f, 1.0f, 0, &lines);
	EXPECT_GE(lines.size(), 2u);
	EXPECT_EQ(lines.back().end, e);
}

// ---------------------------------------------------------------------------
// Line layout

struct LayoutCase {
	const char* text;
	float wrap;
	just_t just;
	float fixed; // advance per character, 0: the font's own
	float x;
	std::vector<std::string> lines;
	int drops; // line heights the baseline went down
	std::vector<float> pens;
};

// Lines as draw_range draws them at (x, 100.6): their bytes, pen x and
// baseline, and the baseline it returns.
TEST_F(FontAtlas, LineLayout)
{
	auto f = standard();
	const float lh = f->faces[0]->line_height;
	ASSERT_EQ(lh, std::floor(lh)) << "whole-pixel line height";
	const LayoutCase cases[] = {
		// LF LF with a real width: three lines, the middle one empty.
		{"a\n\nb", 400, 0, 0, 10, {"a", "\n", "b"}, 3, {10, 10, 10}},
		// Without wrapping the line after an LF starts on the same baseline.
		{"a\n\nb", 9999, 0, 0, 10, {"a", "\n", "b"}, 0, {10, 10, 10}},
		{"ab\ncd", 0, 0, 0, 10, {"ab", "cd"}, 0, {10, 10}},
		// A word longer than the width breaks at the character that does not fit.
		{"abcdef", 20, 0, 8, 10, {"ab", "cd", "ef"}, 3, {10, 10, 10}},
		// Narrower than one character: still one character a line.
		{"abc", 5, 0, 8, 10, {"a", "b", "c"}, 3, {10, 10, 10}},
		// Blanks at the start of a wrapped continuation are skipped...
		{"aaa   bbb", 30, 0, 8, 10, {"aaa", "bbb"}, 2, {10, 10}},
		// ...those after an LF that ends text are kept...
		{"a\n  b", 400, 0, 0, 10, {"a", "  b"}, 2, {10, 10}},
		// ...and those after a line-start LF are skipped.
		{"a\n\n  b", 400, 0, 0, 10, {"a", "\n", "b"}, 3, {10, 10, 10}},
		// CR LF after text is two breaks, as LF LF is; three LF are only two.
		{"a\r\nb", 400, 0, 0, 10, {"a", "\n", "b"}, 3, {10, 10, 10}},
		{"a\n\n\nb", 400, 0, 0, 10, {"a", "\n", "b"}, 3, {10, 10, 10}},
		// Width 100 centred on 50 starts at 0; right-justified on 150 at 50.
		{"abcd", 9999, 1, 25, 50, {"abcd"}, 0, {0}},
		{"abcd", 9999, 2, 25, 150, {"abcd"}, 0, {50}},
		// Each line of a wrapped paragraph is centred on its own width.
		{"aa bbbb", 40, 1, 8, 100, {"aa", "bbbb"}, 2, {92, 84}},
		// Pen x snaps down to whole units.
		{"a", 9999, 0, 0, 10.7f, {"a"}, 0, {10}},
	};
	for (const LayoutCase& c : cases) {
		const std::string label = std::string("\"") + c.text + "\" wrap " + std::to_string(c.wrap);
		std::vector<OGL_text_line> lines;
		const float y = f->layout_range(c.x, 100.6f, u(c.text), nullptr, c.fixed, c.wrap, c.just, &lines);
		std::vector<std::string> texts;
		std::vector<float> pens;
		for (size_t k = 0; k < lines.size(); ++k) {
			texts.emplace_back(reinterpret_cast<const char*>(lines[k].begin),
					   size_t(lines[k].end - lines[k].begin));
			pens.push_back(lines[k].pen_x);
			const bool wraps = c.wrap > 0 && c.wrap < 9999;
			EXPECT_EQ(lines[k].baseline, 100.0f - (wraps ? float(k) * lh : 0.0f)) << label << " line " << k;
		}
		EXPECT_EQ(texts, c.lines) << label;
		EXPECT_EQ(pens, c.pens) << label;
		EXPECT_EQ(y, 100.0f - float(c.drops) * lh) << label;
	}
}

TEST_F(FontAtlas, LineWidthsUseTheFontsAdvances)
{
	auto f = standard();
	const float hello =
		f->require_char('H') + f->require_char('e') + 2 * f->require_char('l') + f->require_char('o');
	std::vector<OGL_text_line> lines;
	f->layout_range(200, 0, u("Hello"), nullptr, 0.0f, 9999, 1, &lines);
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].width, hello);
	EXPECT_EQ(lines[0].pen_x, std::floor(200 - hello / 2));
	// A wrap between "Hello" and "Hello world" breaks at the blank.
	lines.clear();
	f->layout_range(0, 0, u("Hello world"), nullptr, 0.0f, hello + 3, 0, &lines);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0].width, hello);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[1].begin)), "world");
}

TEST_F(FontAtlas, EmptyTextLaysOutNothing)
{
	auto f = standard();
	std::vector<OGL_text_line> lines;
	EXPECT_EQ(f->layout_range(5, 7.5f, u(""), nullptr, 0, 400, 0, &lines), 7.5f);
	const unsigned char* s = u("abc");
	EXPECT_EQ(f->layout_range(5, 7.5f, s, s, 0, 400, 0, &lines), 7.5f);
	EXPECT_TRUE(lines.empty());
}

// ---------------------------------------------------------------------------
// Measuring and fitting

TEST_F(FontAtlas, Measuring)
{
	auto f = standard();
	const std::string two_lines = "ab\nabcd";
	const unsigned char* b = u(two_lines.c_str());
	float abcd = 0;
	for (char c : std::string("abcd"))
		abcd += f->require_char(unsigned(c));
	EXPECT_EQ(f->measure_range(b, b + two_lines.size()), std::trunc(abcd));
	EXPECT_EQ(f->measure_string("abcd\nab"), std::trunc(abcd));
	EXPECT_EQ(f->measure_range(b, b), 0.0f);
	EXPECT_EQ(f->measure_string(""), 0.0f);
	// CR is an ordinary character here.
	EXPECT_GE(f->measure_string("ab\rab"), f->measure_string("abab"));
	// Japanese through the fallback face.
	EXPECT_GT(f->measure_string("日本語"), 25.0f);
}

TEST_F(FontAtlas, FittingForward)
{
	auto f = standard();
	const std::string text = "Hello world";
	const unsigned char* b = u(text.c_str());
	const unsigned char* e = b + text.size();
	const float first = f->require_char('H');
	EXPECT_EQ(f->fit_forward(b, e, first - 0.5f, false), b);
	EXPECT_EQ(f->fit_forward(b, e, first, false), b + 1);
	EXPECT_EQ(f->fit_forward(b, e, 1000, false), e);
	EXPECT_EQ(f->fit_forward(b, b, 0, false), b);
	// Cut inside the second word: the character that did not fit, or with
	// the break flag the second word's first character.
	const float head = f->measure_string("Hello wo");
	EXPECT_EQ(f->fit_forward(b, e, head + 1, false), b + 8);
	EXPECT_EQ(f->fit_forward(b, e, head + 1, true), b + 6);
	// Never inside a character.
	const std::string jp = "日本語";
	const unsigned char* j = u(jp.c_str());
	EXPECT_EQ(f->fit_forward(j, j + jp.size(), f->require_char(0x65E5) + 1, false), j + 3);
}

TEST_F(FontAtlas, FittingBackward)
{
	auto f = standard();
	const std::string text = "Hello world";
	const unsigned char* b = u(text.c_str());
	const unsigned char* e = b + text.size();
	const float last = f->require_char('d');
	EXPECT_EQ(f->fit_reverse(b, e, last - 0.5f), e);
	EXPECT_EQ(f->fit_reverse(b, e, last), e - 1);
	EXPECT_EQ(f->fit_reverse(b, e, 1000), b);
	EXPECT_EQ(f->fit_reverse(b, e, f->measure_string("world") + 1), b + 6);
	const std::string jp = "日本語";
	const unsigned char* j = u(jp.c_str());
	EXPECT_EQ(f->fit_reverse(j, j + jp.size(), f->require_char(0x8A9E) + 1), j + 6);
}

} // namespace
