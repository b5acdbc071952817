// The PNG reader and writer, on PNG files the tests write with libpng itself
// and read back through libpng's simplified reader as an independent check.

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_png.h"
#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "image_fixtures.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;
using fixtures::make_png;
using fixtures::PngSpec;
using Bytes = std::vector<uint8_t>;

namespace {

using fixtures::Alert;

// Every alert is recorded and returns, whatever its mode.
class Png : public testing::Test {
protected:
	// There is no check at teardown here; each test that cares compares alerts_.seen or takes the
	// alerts itself.
	fixtures::RecordedAlerts alerts_;
};

struct Read {
	int result = 0;
	TEX_image_desc d{};
	Bytes pixels;
	// Starts as unknown so a test can tell whether the reader wrote a mode.
	OGL_normal_mode normal = ogl_normal_unknown;
};

// Reads `file` from an exact-size view into a buffer the reader allocates;
// `bytes` is the number of buffer bytes to return (0: the tight image size).
Read read_png(const std::string& file, unsigned format, png_alpha_mode mode, int gamma = 0, int pad_to_width = 0,
	      int pad_to_pow2 = 0, size_t bytes = 0)
{
	Read r;
	xmap_class m;
	fixtures::view(m, file);
	unsigned char* p = nullptr;
	// Preset to 7 so the tests can see the reader leaves slices to the caller.
	r.d.slices = 7;
	// A null pointer and capacity 0 make the reader allocate. The buffer is freed below; on
	// failure p stays null.
	r.result = TEX_load_png("test.png", &m, p, format, pad_to_width, pad_to_pow2, mode, gamma, r.d, &r.normal, 0);
	if (r.result) {
		// Bytes per pixel come from the format the reader chose, which may differ from the one
		// asked for: RGBA 4, RGB 3, RG 2, anything else 1.
		const int bpp = r.d.format == GL_RGBA ? 4 : r.d.format == GL_RGB ? 3 : r.d.format == GL_RG ? 2 : 1;
		if (!bytes)
			bytes = size_t(r.d.width * bpp + r.d.pad) * r.d.height;
		r.pixels.assign(p, p + bytes);
	}
	free(p);
	return r;
}

// ---------------------------------------------------------------------------
// Layouts: colour types, depths, transparency and the wanted format

struct LayoutCase {
	const char* name;
	PngSpec spec;
	unsigned format;
	png_alpha_mode mode;
	int want_format;
	Bytes want; // bottom row first
};

// Lets gtest name a failing case by its name instead of printing its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
	*os << c.name;
}

// Defaults to 2 x 2; make_png zero-fills samples shorter than the image.
PngSpec spec(int colour, int depth, Bytes samples, int w = 2, int h = 2)
{
	PngSpec s;
	s.width = w;
	s.height = h;
	s.colour = colour;
	s.depth = depth;
	s.samples = std::move(samples);
	return s;
}

// The palette is red, green, blue. trns gives alphas for the first entries only, and in the cases
// below entries past it come out opaque.
PngSpec palette_spec(int depth, Bytes indices, Bytes trns)
{
	PngSpec s = spec(PNG_COLOR_TYPE_PALETTE, depth, std::move(indices));
	s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
	s.trns_alpha = std::move(trns);
	return s;
}

// Samples are given top row first, as make_png writes them; each image is 2 x 2.
const Bytes rgb_top = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
const Bytes rgba_top = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Bytes grey_top = {10, 20, 30, 40};
const Bytes ga_top = {10, 1, 20, 2, 30, 3, 40, 4};

// Each want lists the bottom row first, so rgb_as_rgb starts with the source's second row, 70, 80,
// 90. Indices {0, 1, 2, 0} with alphas {0, 128} give a bottom row of blue 255 and red 0, and a top
// row of red 0 and green 128. 2-bit grey 0..3 scales to 0, 85, 170, 255. 16-bit samples keep their
// high byte. The rgb_or_rgba mode picks RGB or RGBA by whether the file has alpha;
// rgb_rgba_or_alpha also gives GL_ALPHA for plain grey.
const LayoutCase layout_cases[] = {
	{"rgb_as_rgb",
	 spec(PNG_COLOR_TYPE_RGB, 8, rgb_top),
	 GL_RGB,
	 png_alpha_keep,
	 GL_RGB,
	 {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}},
	{"rgba_as_rgba",
	 spec(PNG_COLOR_TYPE_RGBA, 8, rgba_top),
	 GL_RGBA,
	 png_alpha_keep,
	 GL_RGBA,
	 {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
	{"rgb_as_rgba_gets_filler",
	 spec(PNG_COLOR_TYPE_RGB, 8, rgb_top),
	 GL_RGBA,
	 png_alpha_keep,
	 GL_RGBA,
	 {70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
	{"rgba_as_rgb_loses_alpha",
	 spec(PNG_COLOR_TYPE_RGBA, 8, rgba_top),
	 GL_RGB,
	 png_alpha_keep,
	 GL_RGB,
	 {9, 10, 11, 13, 14, 15, 1, 2, 3, 5, 6, 7}},
	{"grey_as_rgba_mode0",
	 spec(PNG_COLOR_TYPE_GRAY, 8, grey_top),
	 GL_RGBA,
	 png_alpha_keep,
	 GL_RGBA,
	 {30, 30, 30, 255, 40, 40, 40, 255, 10, 10, 10, 255, 20, 20, 20, 255}},
	{"grey_mode2_is_alpha",
	 spec(PNG_COLOR_TYPE_GRAY, 8, grey_top),
	 GL_RGB,
	 png_alpha_rgb_rgba_or_alpha,
	 GL_ALPHA,
	 {30, 40, 10, 20}},
	{"rgb_mode2_is_rgb",
	 spec(PNG_COLOR_TYPE_RGB, 8, rgb_top),
	 GL_RGBA,
	 png_alpha_rgb_rgba_or_alpha,
	 GL_RGB,
	 {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}},
	{"rgba_mode2_is_rgba",
	 spec(PNG_COLOR_TYPE_RGBA, 8, rgba_top),
	 GL_RGB,
	 png_alpha_rgb_rgba_or_alpha,
	 GL_RGBA,
	 {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
	{"rgba_mode1_is_rgba",
	 spec(PNG_COLOR_TYPE_RGBA, 8, rgba_top),
	 GL_RGB,
	 png_alpha_rgb_or_rgba,
	 GL_RGBA,
	 {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
	{"rgb_mode1_is_rgb",
	 spec(PNG_COLOR_TYPE_RGB, 8, rgb_top),
	 GL_RGBA,
	 png_alpha_rgb_or_rgba,
	 GL_RGB,
	 {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}},
	{"palette_trns_as_rgba",
	 palette_spec(8, {0, 1, 2, 0}, {0, 128}),
	 GL_RGBA,
	 png_alpha_keep,
	 GL_RGBA,
	 {0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 128}},
	{"palette_trns_mode1_is_rgba",
	 palette_spec(8, {0, 1, 2, 0}, {0, 128}),
	 GL_RGB,
	 png_alpha_rgb_or_rgba,
	 GL_RGBA,
	 {0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 128}},
	{"palette_4bit_as_rgb",
	 palette_spec(4, {0, 1, 2, 0}, {}),
	 GL_RGB,
	 png_alpha_keep,
	 GL_RGB,
	 {0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0}},
	{"palette_mode2_is_rgb",
	 palette_spec(8, {0, 1, 2, 0}, {}),
	 GL_RGBA,
	 png_alpha_rgb_rgba_or_alpha,
	 GL_RGB,
	 {0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0}},
	{"grey_2bit_as_alpha",
	 spec(PNG_COLOR_TYPE_GRAY, 2, {0, 1, 2, 3}),
	 GL_ALPHA,
	 png_alpha_keep,
	 GL_ALPHA,
	 {170, 255, 0, 85}},
	{"grey_trns_mode2_is_rgba",
	 [] {
		 // Grey value 20 is marked transparent, so that pixel's alpha is 0 and the rest are 255.
		 // In rgb_rgba_or_alpha mode the transparency makes the result RGBA rather than GL_ALPHA.
		 PngSpec s = spec(PNG_COLOR_TYPE_GRAY, 8, grey_top);
		 s.trns_grey = 20;
		 return s;
	 }(),
	 GL_RGB,
	 png_alpha_rgb_rgba_or_alpha,
	 GL_RGBA,
	 {30, 30, 30, 255, 40, 40, 40, 255, 10, 10, 10, 255, 20, 20, 20, 0}},
	{"rgb16_as_rgb",
	 spec(PNG_COLOR_TYPE_RGB, 16,
	      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}),
	 GL_RGB,
	 png_alpha_keep,
	 GL_RGB,
	 {13, 15, 17, 19, 21, 23, 1, 3, 5, 7, 9, 11}},
	{"rgba16_as_rgba",
	 spec(PNG_COLOR_TYPE_RGBA, 16,
	      {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0}),
	 GL_RGBA,
	 png_alpha_keep,
	 GL_RGBA,
	 {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
	{"grey_alpha_as_rgba",
	 spec(PNG_COLOR_TYPE_GRAY_ALPHA, 8, ga_top),
	 GL_RGBA,
	 png_alpha_keep,
	 GL_RGBA,
	 {30, 30, 30, 3, 40, 40, 40, 4, 10, 10, 10, 1, 20, 20, 20, 2}},
	{"grey_alpha_as_rgb",
	 spec(PNG_COLOR_TYPE_GRAY_ALPHA, 8, ga_top),
	 GL_RGB,
	 png_alpha_keep,
	 GL_RGB,
	 {30, 30, 30, 40, 40, 40, 10, 10, 10, 20, 20, 20}},
	{"grey_rgb_as_alpha",
	 spec(PNG_COLOR_TYPE_RGB, 8, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}),
	 GL_ALPHA,
	 png_alpha_keep,
	 GL_ALPHA,
	 {30, 40, 10, 20}},
	{"rgb_as_rg",
	 spec(PNG_COLOR_TYPE_RGB, 8, rgb_top),
	 GL_RG,
	 png_alpha_keep,
	 GL_RG,
	 {70, 80, 100, 110, 10, 20, 40, 50}},
	{"rgba_as_rg",
	 spec(PNG_COLOR_TYPE_RGBA, 8, rgba_top),
	 GL_RG,
	 png_alpha_keep,
	 GL_RG,
	 {9, 10, 13, 14, 1, 2, 5, 6}},
};

class PngLayout : public Png, public testing::WithParamInterface<LayoutCase> {};

TEST_P(PngLayout, DecodesBottomRowFirst)
{
	const LayoutCase& c = GetParam();
	// make_png returns an empty string when libpng refused the spec, so the case stops before
	// reading.
	const std::string file = make_png(c.spec);
	ASSERT_FALSE(file.empty());
	const Read r = read_png(file, c.format, c.mode);
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(r.d.format, c.want_format);
	EXPECT_EQ(r.d.width, c.spec.width);
	EXPECT_EQ(r.d.height, c.spec.height);
	EXPECT_EQ(r.d.pad, 0);
	EXPECT_EQ(r.d.has_mips, 0);
	EXPECT_EQ(r.d.slices, 7); // left to the caller
	EXPECT_EQ(r.pixels, c.want);
	EXPECT_EQ(alerts_.seen, std::vector<Alert>{});
}

// Names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, PngLayout, testing::ValuesIn(layout_cases),
			 [](const testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(Png, InterlacedFileReadsLikeAPlainOne)
{
	// At 9 x 7 the image is not a multiple of Adam7's 8 x 8 block, so partial passes are read; the
	// sample values are i x 7 modulo 256.
	PngSpec s = spec(PNG_COLOR_TYPE_RGBA, 8, {}, 9, 7);
	for (int i = 0; i < 9 * 7 * 4; ++i)
		s.samples.push_back(uint8_t(i * 7));
	const Read plain = read_png(make_png(s), GL_RGBA, png_alpha_keep);
	s.interlace = true;
	const Read laced = read_png(make_png(s), GL_RGBA, png_alpha_keep);
	ASSERT_EQ(plain.result, 1);
	ASSERT_EQ(laced.result, 1);
	// Deinterlacing must give the same bytes as the plain file.
	EXPECT_EQ(laced.pixels, plain.pixels);
}

TEST_F(Png, ColourRgbAsAlphaUsesTheDefaultWeights)
{
	const Read r = read_png(make_png(spec(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0}, 1, 1)), GL_ALPHA, png_alpha_keep);
	ASSERT_EQ(r.result, 1);
	EXPECT_NEAR(r.pixels[0], 54, 1); // 0.2126 x 255
	// Reading into GL_ALPHA sets the normal mode to alpha.
	EXPECT_EQ(r.normal, ogl_normal_alpha);
}

// ---------------------------------------------------------------------------
// The padding rule

TEST_F(Png, PadToPowerOfTwoPutsTheImageInTheLowerLeftOfAZeroedBuffer)
{
	PngSpec s = spec(PNG_COLOR_TYPE_RGBA, 8, {}, 3, 5);
	s.samples.assign(3 * 5 * 4, 200);
	// 3 x 5 RGBA padded to 4 x 8 gives rows of 16 bytes. In the first 5 rows the 12 image bytes
	// are 200, and every other byte is zero.
	const Read r = read_png(make_png(s), GL_RGBA, png_alpha_keep, 0, 0, 1, 8 * 16);
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(r.d.width, 3);
	EXPECT_EQ(r.d.height, 5);
	// The pad is the 4 bytes of the added column.
	EXPECT_EQ(r.d.pad, 4);
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 16; ++x)
			EXPECT_EQ(r.pixels[y * 16 + x], y < 5 && x < 12 ? 200 : 0) << y << "," << x;
}

TEST_F(Png, PadToWidthAddsBytesAfterEveryRow)
{
	// pad_to_width 5 widens each 2-pixel RGB row to 5 pixels: pad (5 - 2) x 3 = 9, rows of 15
	// bytes, 30 bytes for 2 rows.
	const Read r = read_png(make_png(spec(PNG_COLOR_TYPE_RGB, 8, rgb_top)), GL_RGB, png_alpha_keep, 0, 5);
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(r.d.pad, 9);
	ASSERT_EQ(r.pixels.size(), 2u * 15);
	EXPECT_EQ(Bytes(r.pixels.begin(), r.pixels.begin() + 6), Bytes({70, 80, 90, 100, 110, 120}));
	EXPECT_EQ(Bytes(r.pixels.begin() + 15, r.pixels.begin() + 21), Bytes({10, 20, 30, 40, 50, 60}));
}

TEST_F(Png, RgRowsArePackedByThePaddingRuleOfTwoBytes)
{
	PngSpec s = spec(PNG_COLOR_TYPE_RGB, 8, {}, 3, 3);
	for (int i = 0; i < 27; ++i)
		s.samples.push_back(uint8_t(i + 1));
	// 3 x 3 padded to 4 x 4 in RG, two bytes per pixel, gives rows of 8 bytes with pad 2, 32 bytes
	// in all.
	const Read r = read_png(make_png(s), GL_RG, png_alpha_keep, 0, 0, 1, 4 * 8);
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(r.d.pad, 2);
	// Rows of 8 bytes: three RG pixels and two zero bytes; a fourth zero row.
	const Bytes want = {19, 20, 22, 23, 25, 26, 0, 0, 10, 11, 13, 14, 16, 17, 0, 0,
			    1,	2,  4,	5,  7,	8,  0, 0, 0,  0,  0,  0,  0,  0,  0, 0};
	// The source's bottom row comes first: of samples 19..27 each pixel keeps R and G, giving 19
	// 20, 22 23, 25 26.
	EXPECT_EQ(r.pixels, want);
}

// ---------------------------------------------------------------------------
// Gamma and the comment

TEST_F(Png, FileWithoutGammaIsTakenAsMadeForGamma18)
{
	const std::string plain = make_png(spec(PNG_COLOR_TYPE_GRAY, 8, {128}, 1, 1));
	// With gamma argument 1 and no gAMA chunk, grey 128 is mapped through the 1.8 table to 145.
	const Read r = read_png(plain, GL_RGB, png_alpha_keep, 1);
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(colr.gamma_lut_18[128], 145);
	for (int c = 0; c < 3; ++c)
		EXPECT_NEAR(r.pixels[c], 145, 1);

	PngSpec s = spec(PNG_COLOR_TYPE_GRAY, 8, {128}, 1, 1);
	s.gamma = 1.0 / 2.2;
	// A gAMA of 1/2.2 leaves the value at 128, within 1.
	const Read same = read_png(make_png(s), GL_RGB, png_alpha_keep, 1);
	EXPECT_NEAR(same.pixels[0], 128, 1);

	// Gamma argument 0 leaves the bytes as stored.
	const Read off = read_png(plain, GL_RGB, png_alpha_keep, 0);
	EXPECT_EQ(off.pixels[0], 128);
	const Read alpha = read_png(plain, GL_ALPHA, png_alpha_keep, 1);
	EXPECT_EQ(alpha.pixels[0], 128); // alpha is never corrected
}

struct CommentCase {
	std::vector<std::pair<std::string, std::string>> texts;
	unsigned format;
	OGL_normal_mode want;
};

TEST_F(Png, CommentSetsTheNormalMode)
{
	// The key matches in any letter case, and SEPARATE_ALPHA wins when both words appear. An empty
	// comment is passed over for the next one, but a non-empty comment without a keyword gives
	// ogl_normal_none. Other keys such as Title are ignored. Reading into GL_ALPHA gives
	// ogl_normal_alpha whatever the text says.
	const CommentCase cases[] = {
		{{}, GL_RGB, ogl_normal_none},
		{{{"Comment", "made with NORMAL_HIGH_PRECISION"}}, GL_RGB, ogl_normal_high_precision},
		{{{"comment", "NORMAL_SEPARATE_ALPHA"}}, GL_RGB, ogl_normal_separate_alpha},
		{{{"COMMENT", "NORMAL_SEPARATE_ALPHA NORMAL_HIGH_PRECISION"}}, GL_RGB, ogl_normal_separate_alpha},
		{{{"Comment", ""}, {"Comment", "NORMAL_HIGH_PRECISION"}}, GL_RGB, ogl_normal_high_precision},
		{{{"Comment", "nothing"}, {"Comment", "NORMAL_HIGH_PRECISION"}}, GL_RGB, ogl_normal_none},
		{{{"Title", "NORMAL_HIGH_PRECISION"}}, GL_RGB, ogl_normal_none},
		{{{"Comment", "NORMAL_HIGH_PRECISION"}}, GL_ALPHA, ogl_normal_alpha},
	};
	for (const CommentCase& c : cases) {
		PngSpec s = spec(PNG_COLOR_TYPE_RGB, 8, rgb_top);
		s.texts = c.texts;
		const Read r = read_png(make_png(s), c.format, png_alpha_keep);
		ASSERT_EQ(r.result, 1);
		// Streams the last comment's text to tell failing cases apart.
		EXPECT_EQ(r.normal, c.want) << (c.texts.empty() ? "" : c.texts.back().second);
	}
}

// ---------------------------------------------------------------------------
// The caller's buffer

TEST_F(Png, CallerBufferIsFilledWhenItFitsAndLeftAloneWhenNot)
{
	const std::string file = make_png(spec(PNG_COLOR_TYPE_RGB, 8, rgb_top));
	// 2 x 2 RGB needs 12 bytes. Capacity 12 is filled; 11 is refused with a log line and no alert,
	// and the buffer is left untouched.
	for (size_t capacity : {size_t(12), size_t(11)}) {
		Bytes buffer(16, 0xAB);
		xmap_class m;
		fixtures::view(m, file);
		unsigned char* p = buffer.data();
		TEX_image_desc d{};
		LogCapture log;
		const int result =
			TEX_load_png("fits.png", &m, p, GL_RGB, 0, 0, png_alpha_keep, 0, d, nullptr, capacity);
		EXPECT_EQ(p, buffer.data());
		if (capacity == 12) {
			EXPECT_EQ(result, 1);
			// The same bytes as the first layout case, bottom row first.
			EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 12), layout_cases[0].want);
			EXPECT_EQ(buffer[12], 0xAB);
		} else {
			EXPECT_EQ(result, 0);
			EXPECT_EQ(buffer, Bytes(16, 0xAB));
			EXPECT_TRUE(log.contains("fits.png")) << log.text();
		}
	}
	EXPECT_EQ(alerts_.seen, std::vector<Alert>{});
}

// ---------------------------------------------------------------------------
// Bad input: 0, after the alerts that name the file; a too large one quietly,
// with its size

// A chunk with its CRC.
std::string chunk(const char* type, const std::string& data)
{
	// A chunk is its data length big-endian, then type and data, then the CRC-32 of type and data,
	// big-endian.
	std::string c(4, '\0');
	for (int i = 0; i < 4; ++i)
		c[i] = char(data.size() >> (24 - 8 * i));
	std::string body = std::string(type, 4) + data;
	// crc32(0, nullptr, 0) yields zlib's starting value for the running CRC.
	const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
	c += body;
	for (int i = 0; i < 4; ++i)
		c += char(crc >> (24 - 8 * i));
	return c;
}

std::string be32(uint32_t v)
{
	return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

struct BadCase {
	enum outcome_t { library_error, wrong_signature, too_large };
	const char* name;
	std::string file;
	outcome_t outcome = library_error;
	const char* message = nullptr; // libpng's, when the test fixes it
	int width = 0, height = 0;     // too large: the size in the descriptor
};

std::vector<BadCase> bad_cases()
{
	// 16 x 16 RGBA is 1024 bytes of samples, the same size as the test's buffer below.
	PngSpec s = spec(PNG_COLOR_TYPE_RGBA, 8, {}, 16, 16);
	for (int i = 0; i < 16 * 16 * 4; ++i)
		s.samples.push_back(uint8_t(i * 13));
	const std::string good = make_png(s);
	std::vector<BadCase> cases;
	// libpng's message when a read runs past the mapped bytes; it is fixed only for cuts at or
	// before the header.
	const char* const overran = "PNG Read Error, overran end of buffer!";
	cases.push_back({"signature_only", good.substr(0, 8), BadCase::library_error, overran});
	cases.push_back({"cut_in_header", good.substr(0, 20), BadCase::library_error, overran});
	// Cuts inside the image data, or just before its end, fail with whatever message libpng gives.
	cases.push_back({"cut_in_data", good.substr(0, good.size() / 2)});
	cases.push_back({"cut_before_data_end", good.substr(0, good.size() - 20)});
	std::string crc = good;
	// find returns the type's position, so 10 past it is the seventh data byte. After the flip the
	// compressed stream and its CRC no longer agree.
	crc[good.find("IDAT") + 10] ^= 0x5A;
	cases.push_back({"bad_data", crc});
	std::string idat_crc = good;
	const size_t idat = good.find("IDAT");
	// The chunk length sits big-endian in the four bytes before the type. Only the low two are
	// read, which is enough because the raw image is 16 x 65 = 1040 bytes.
	const size_t idat_len = size_t(uint8_t(good[idat - 2])) << 8 | uint8_t(good[idat - 1]);
	// Skipping the type and length bytes of data, this flips the first byte of the data's CRC and
	// leaves the data intact.
	idat_crc[idat + 4 + idat_len] ^= 0x01;
	cases.push_back({"bad_crc_of_data", idat_crc});
	std::string header_crc = good;
	// Changes a byte of the header's data, so its stored CRC no longer matches.
	header_crc[16 + 4] ^= 1; // the IHDR's width
	cases.push_back({"bad_crc_in_header", header_crc});
	const std::string sig = good.substr(0, 8);
	// The new header is 40000 x 40000, depth 8, colour type 6 (RGBA).
	const std::string huge = be32(40000) + be32(40000) + std::string("\x08\x06\x00\x00\x00", 5);
	// Skipping 33 bytes drops the 8-byte signature and the original 25-byte IHDR chunk, so the new
	// header replaces the old one.
	cases.push_back({"huge_header", sig + chunk("IHDR", huge) + good.substr(33), BadCase::too_large, nullptr, 40000,
			 40000});
	// libpng refuses a zero width as an error, with alerts.
	const std::string zero = be32(0) + be32(1) + std::string("\x08\x06\x00\x00\x00", 5);
	cases.push_back({"zero_width", sig + chunk("IHDR", zero) + good.substr(33)});
	// 4097 x 1 RGB (colour type 2) is one past 4096 and is refused quietly as too large.
	const std::string wide = be32(4097) + be32(1) + std::string("\x08\x02\x00\x00\x00", 5);
	cases.push_back(
		{"width_4097", sig + chunk("IHDR", wide) + good.substr(33), BadCase::too_large, nullptr, 4097, 1});
	// Anything without the 8-byte PNG signature gives a single alert.
	cases.push_back({"not_a_png", "GIF89a" + std::string(40, 'x'), BadCase::wrong_signature});
	// A few bytes declaring a 2 GiB text chunk: refused as the read past the
	// end it would be, nothing allocated.
	cases.push_back({"huge_text_chunk",
			 good.substr(0, 33) + be32(0x7FFFFFF0) + "tEXtComment" + std::string(20, 'x'),
			 BadCase::library_error, overran});
	return cases;
}

TEST_F(Png, BadInputIsRefusedWithItsAlerts)
{
	for (const BadCase& c : bad_cases()) {
		SCOPED_TRACE(c.name);
		// Each case is read once into a buffer the reader allocates and once into the 1024-byte
		// buffer the test gives.
		for (bool own_buffer : {false, true}) {
			Bytes buffer(16 * 16 * 4, 0xAB);
			xmap_class m;
			fixtures::view(m, c.file);
			unsigned char* p = own_buffer ? buffer.data() : nullptr;
			TEX_image_desc d{};
			LogCapture log;
			const std::string path = std::string("/some/folder/") + c.name + ".png";
			// Padding to powers of two, gamma on, and the test buffer's size as capacity.
			EXPECT_EQ(
				TEX_load_png(path, &m, p, GL_RGBA, 0, 1, png_alpha_keep, 1, d, nullptr, buffer.size()),
				0);
			// The pointer comes back as given: null stays null, and the test's buffer is never
			// replaced.
			EXPECT_EQ(p, own_buffer ? buffer.data() : nullptr);
			// Even the huge sizes must not set the memory-panic flag.
			EXPECT_FALSE(UTL_are_we_mem_panicked());
			const std::vector<Alert> alerts = alerts_.take();
			switch (c.outcome) {
			case BadCase::library_error:
				// libpng's own message, then the reader's fatal alert.
				ASSERT_EQ(alerts.size(), 2u);
				// Mode 1, with libpng's message second and the path third.
				EXPECT_EQ(alerts[0].mode, 1);
				EXPECT_EQ(alerts[0].t1, "PNG error!");
				EXPECT_NE(alerts[0].t2, "");
				EXPECT_EQ(alerts[0].t3, path);
				EXPECT_EQ(alerts[0].t4, "");
				EXPECT_EQ(alerts[1],
					  (Alert{3, "PING-FILE ERROR!", "setjmp(png_ptr->jmpbuf", path, ""}));
				break;
			case BadCase::wrong_signature:
				// A bad signature gives only the reader's alert, with no libpng message.
				EXPECT_EQ(alerts,
					  (std::vector<Alert>{{3, "PING-FILE ERROR!",
							       "is_png=!png_sig_cmp(png_io_buf,0,8)", path, ""}}));
				break;
			case BadCase::too_large:
				// Too large gives no alert and no log line, only its size in the descriptor.
				EXPECT_EQ(alerts, std::vector<Alert>{});
				EXPECT_EQ(d.width, c.width);
				EXPECT_EQ(d.height, c.height);
				EXPECT_EQ(log.text(), "");
				break;
			}
			if (c.message) {
				EXPECT_EQ(alerts.empty() ? "" : alerts[0].t2, c.message);
			}
		}
	}
}

TEST_F(Png, DamageAfterTheImageDataIsNotRead)
{
	const std::string good = make_png(spec(PNG_COLOR_TYPE_RGB, 8, rgb_top));
	// IEND is the last 12 bytes: a zero length, the type and its CRC.
	const size_t iend = good.size() - 12;
	// In its place a text chunk claims 5000 bytes the file lacks; the pixels come out all the
	// same.
	const std::string damaged = good.substr(0, iend) + be32(5000) + "tEXtComment";
	const Read r = read_png(damaged, GL_RGB, png_alpha_keep);
	EXPECT_EQ(r.result, 1);
	EXPECT_EQ(r.pixels, layout_cases[0].want);
}

TEST_F(Png, AnEmptyOrShortMapIsRefusedQuietly)
{
	// An empty map, and 7 bytes that are one short of the 8-byte signature: each returns 0, p
	// stays null and no alert is raised.
	for (const std::string& bytes : {std::string(), std::string("\x89PNG\r\n\x1a", 7)}) {
		xmap_class m;
		fixtures::view(m, bytes);
		unsigned char* p = nullptr;
		TEX_image_desc d{};
		EXPECT_EQ(TEX_load_png("short.png", &m, p, GL_RGB, 0, 0, png_alpha_keep, 1, d, nullptr, 0), 0);
		EXPECT_EQ(p, nullptr);
	}
	EXPECT_EQ(alerts_.seen, std::vector<Alert>{});
}

// ---------------------------------------------------------------------------
// Writing

// The file as libpng's simplified reader sees it: RGBA, top row first.
Bytes independent_rgba(const std::string& path, int& w, int& h)
{
	// libpng's simplified reader, which does not use the reader under test.
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	// On any failure the result is empty and w and h keep their values.
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return {};
	// Asks for RGBA whatever the file holds, so grey and RGB files come back with alpha 255 and
	// grey spread over three channels.
	image.format = PNG_FORMAT_RGBA;
	Bytes out(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
		return {};
	w = int(image.width);
	h = int(image.height);
	return out;
}

bool folder_has_only(const std::string& folder, const std::string& name)
{
	// Counts every entry except . and ..; the result is true only when name is there alone, so any
	// leftover file fails the check.
	DIR* d = opendir(folder.c_str());
	int others = 0;
	bool found = false;
	while (dirent* e = readdir(d)) {
		const std::string n = e->d_name;
		if (n == "." || n == "..")
			continue;
		if (n == name)
			found = true;
		else
			++others;
	}
	closedir(d);
	return found && others == 0;
}

struct RoundTripCase {
	int format;
	int bpp;
	int pad;
};

TEST_F(Png, WrittenFileReadsBackIdenticalAndTopRowFirstElsewhere)
{
	const int w = 5, h = 3;
	// Three tight layouts, plus RGB rows with 3 pad bytes each.
	for (const RoundTripCase& c : {RoundTripCase{GL_RGBA, 4, 0}, RoundTripCase{GL_RGB, 3, 0},
				       RoundTripCase{GL_ALPHA, 1, 0}, RoundTripCase{GL_RGB, 3, 3}}) {
		SCOPED_TRACE(c.format);
		TempDir dir;
		// The padded case has a stride of 5 x 3 + 3 = 18.
		const size_t stride = size_t(w * c.bpp + c.pad);
		Bytes pixels(stride * h);
		for (size_t i = 0; i < pixels.size(); ++i)
			pixels[i] = uint8_t(i * 37 + 11);
		// Descriptor: format, width, height, pad, no mips, one slice.
		TEX_image_desc d{c.format, w, h, c.pad, 0, 1};
		ASSERT_EQ(TEX_save_png(dir / "shot.png", d, pixels.data()), 1);
		// Only the written file remains in the folder.
		EXPECT_TRUE(folder_has_only(dir.path(), "shot.png"));

		// Our reader, with gamma correction on: the file's gAMA is the
		// display's, so nothing changes.
		const Read r = read_png(read_file(dir / "shot.png"), unsigned(c.format), png_alpha_keep, 1);
		ASSERT_EQ(r.result, 1);
		ASSERT_EQ(r.d.width, w);
		ASSERT_EQ(r.d.height, h);
		// The read-back rows are tight, so each is compared with the first w x bpp bytes of the
		// source stride, leaving the pad bytes out.
		for (int y = 0; y < h; ++y)
			EXPECT_EQ(Bytes(r.pixels.begin() + y * w * c.bpp, r.pixels.begin() + (y + 1) * w * c.bpp),
				  Bytes(pixels.begin() + y * stride, pixels.begin() + y * stride + w * c.bpp));

		// Another decoder: the file's first row is the buffer's last.
		int iw = 0, ih = 0;
		const Bytes rgba = independent_rgba(dir / "shot.png", iw, ih);
		ASSERT_EQ(iw, w);
		ASSERT_EQ(ih, h);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) {
				// The file's row y is the buffer's row h - 1 - y.
				const uint8_t* want = &pixels[(h - 1 - y) * stride + x * c.bpp];
				const uint8_t* got = &rgba[(y * w + x) * 4];
				for (int k = 0; k < 3; ++k)
					EXPECT_EQ(got[k], want[c.bpp == 1 ? 0 : k]);
				// Alpha is 255 unless the source had its own.
				EXPECT_EQ(got[3], c.bpp == 4 ? want[3] : 255);
			}
	}
	EXPECT_EQ(alerts_.seen, std::vector<Alert>{});
}

TEST_F(Png, ScreenshotReplacesAnOldFileAndNeverWritesIntoAMissingFolder)
{
	TempDir dir;
	// A 3-byte file sits where the screenshot goes; it must end up replaced.
	write_file(dir / "screen.png", "old");
	const Bytes frame(4 * 2 * 3, 77);
	// A 24-byte frame for 4 x 2 gives 3 bytes per pixel, all 77.
	ASSERT_EQ(write_png_to_disk(dir / "screen.png", 4, 2, 3, frame.data()), 1);
	// Only the new file remains, with nothing left beside it.
	EXPECT_TRUE(folder_has_only(dir.path(), "screen.png"));
	int w = 0, h = 0;
	const Bytes rgba = independent_rgba(dir / "screen.png", w, h);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 2);
	EXPECT_EQ(rgba, Bytes({77, 77, 77, 255, 77, 77, 77, 255, 77, 77, 77, 255, 77, 77, 77, 255,
			       77, 77, 77, 255, 77, 77, 77, 255, 77, 77, 77, 255, 77, 77, 77, 255}));

	// A path in a folder that does not exist returns 0, and the folder is not created.
	EXPECT_EQ(write_png_to_disk(dir / "missing/screen.png", 4, 2, 4, frame.data()), 0);
	struct stat st;
	EXPECT_NE(stat((dir / "missing").c_str(), &st), 0);
	EXPECT_EQ(alerts_.seen, std::vector<Alert>{});
}

TEST_F(Png, ALibraryErrorWhileWritingWarnsAndLeavesTheOldFile)
{
	TempDir dir;
	write_file(dir / "bad.png", "old");
	const Bytes frame(16, 1);
	// libpng refuses a zero width.
	EXPECT_EQ(write_png_to_disk(dir / "bad.png", 0, 2, 4, frame.data()), 0);
	// take() clears the record, leaving nothing for later checks.
	const std::vector<Alert> alerts = alerts_.take();
	ASSERT_EQ(alerts.size(), 1u);
	// One libpng alert in mode 1, with the path as its third text.
	EXPECT_EQ(alerts[0].mode, 1);
	EXPECT_EQ(alerts[0].t1, "PNG error!");
	EXPECT_EQ(alerts[0].t3, dir / "bad.png");
	// The old content survives the failed write, and no other file is left beside it.
	EXPECT_EQ(read_file(dir / "bad.png"), "old");
	EXPECT_TRUE(folder_has_only(dir.path(), "bad.png"));
}

} // namespace
