// The BMP and DDS readers and the image sizes, on files laid out byte by
// byte by the tests.

#include <gtest/gtest.h>

#include <climits>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_bmp.h"
#include "core/TEX/TEX_utils.h"
#include "core/files/xmap.h"
#include "image_fixtures.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;
using Bytes = std::vector<uint8_t>;

namespace {

using fixtures::Alert;

// Every alert is recorded; a test that expects some takes them, and none may
// be left over.
class Readers : public testing::Test {
protected:
	// Any alert a test leaves in alerts_.seen fails it here; tests that expect alerts empty the
	// record with take() before this runs.
	void TearDown() override { EXPECT_EQ(alerts_.seen, std::vector<Alert>{}); }
	fixtures::RecordedAlerts alerts_;
};

// ---------------------------------------------------------------------------
// BMP

struct BmpRead {
	int result = 0;
	TEX_image_desc d{};
	// Filled only on success, with the number of bytes the caller passes, which must not exceed
	// what the reader allocated.
	Bytes pixels;
};

// The reader gets a null pointer and capacity 0, so it allocates the pixel buffer itself. The
// buffer is freed here after copying; on failure p stays null and free does nothing.
BmpRead read_bmp(const std::string& file, unsigned format, int pad_to_pow2, size_t bytes)
{
	BmpRead r;
	xmap_class m;
	fixtures::view(m, file);
	unsigned char* p = nullptr;
	r.result = TEX_load_bmp("test.bmp", &m, p, format, 0, pad_to_pow2, r.d, 0);
	if (r.result)
		r.pixels.assign(p, p + bytes);
	free(p);
	return r;
}

// Colour bytes of RGB and RGBA results are expected through this table; alpha bytes and GL_ALPHA
// results are not.
const unsigned char* lut = colr.gamma_lut_18;

// A 3 x 5 image padded to powers of two becomes 4 x 8: rows of 4 x 4 = 16 bytes, 8 rows, 128 bytes
// in all. The pad of 4 is the one added pixel per row.
TEST_F(Readers, BmpPaddedToPowersOfTwoSitsInAZeroedBuffer)
{
	// 3 x 5, bottom row first; pixel (x, y) is blue 10y, green 100, red 20x + 1.
	Bytes bgr;
	for (int y = 0; y < 5; ++y)
		for (int x = 0; x < 3; ++x)
			bgr.insert(bgr.end(), {uint8_t(10 * y), 100, uint8_t(20 * x + 1)});
	const BmpRead r = read_bmp(fixtures::make_bmp(3, 5, bgr), GL_RGBA, 1, 8 * 16);
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(r.d.format, GL_RGBA);
	EXPECT_EQ(r.d.width, 3);
	EXPECT_EQ(r.d.height, 5);
	EXPECT_EQ(r.d.pad, 4);
	EXPECT_EQ(r.d.has_mips, 0);
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 4; ++x) {
			const uint8_t* p = &r.pixels[y * 16 + x * 4];
			const Bytes got(p, p + 4);
			// Inside the image each B, G, R file pixel comes out as R, G, B through the table,
			// then alpha 255; every byte of the added column and rows is zero.
			if (y < 5 && x < 3)
				EXPECT_EQ(got, Bytes({lut[20 * x + 1], lut[100], lut[10 * y], 255})) << x << "," << y;
			else
				EXPECT_EQ(got, Bytes(4, 0)) << x << "," << y;
		}
}

TEST_F(Readers, BmpMagentaIsClearOnlyInRgba)
{
	const Bytes bgr = {255, 0, 255, 30, 60, 90}; // magenta, then another colour
	const BmpRead rgba = read_bmp(fixtures::make_bmp(2, 1, bgr), GL_RGBA, 0, 8);
	ASSERT_EQ(rgba.result, 1);
	// The magenta pixel becomes four zero bytes; the other is reordered from B, G, R to R, G, B
	// with alpha 255.
	EXPECT_EQ(rgba.pixels, Bytes({0, 0, 0, 0, lut[90], lut[60], lut[30], 255}));
	const BmpRead rgb = read_bmp(fixtures::make_bmp(2, 1, bgr), GL_RGB, 0, 6);
	ASSERT_EQ(rgb.result, 1);
	// In RGB magenta is kept. Since lut[255] is 255, the expected 255 bytes hold whether or not
	// the table touched them.
	EXPECT_EQ(rgb.pixels, Bytes({255, 0, 255, lut[90], lut[60], lut[30]}));
	EXPECT_EQ(lut[255], 255);
	const BmpRead alpha = read_bmp(fixtures::make_bmp(2, 1, bgr), GL_ALPHA, 0, 2);
	ASSERT_EQ(alpha.result, 1);
	// In GL_ALPHA each pixel is the uncorrected mean of its three bytes: (255 + 0 + 255) / 3 = 170
	// and (30 + 60 + 90) / 3 = 60.
	EXPECT_EQ(alpha.pixels, Bytes({170, 60}));
}

TEST_F(Readers, BmpIntoTheCallersBufferOnlyWhenItFits)
{
	// A 2 x 2 RGBA result needs 16 bytes, so capacity 16 is taken and 15 refused.
	const std::string file = fixtures::make_bmp(2, 2, Bytes(12, 40));
	for (size_t capacity : {size_t(16), size_t(15)}) {
		// Twenty 0xAB bytes, so a write into a refused buffer or past the 16 image bytes shows.
		Bytes buffer(20, 0xAB);
		xmap_class m;
		fixtures::view(m, file);
		unsigned char* p = buffer.data();
		TEX_image_desc d{};
		LogCapture log;
		const int result = TEX_load_bmp("small.bmp", &m, p, GL_RGBA, 0, 0, d, capacity);
		// When given a buffer, the reader never swaps in one of its own.
		EXPECT_EQ(p, buffer.data());
		EXPECT_EQ(result, capacity == 16 ? 1 : 0);
		EXPECT_EQ(buffer[0], capacity == 16 ? lut[40] : 0xAB);
		EXPECT_EQ(buffer[16], 0xAB);
		if (!result) {
			EXPECT_TRUE(log.contains("small.bmp"));
		}
	}
}

struct BadFile {
	const char* name;
	std::string bytes;
};

// What a refused BMP gives: an alert, a log line naming the file, or (too
// large) its size in the descriptor; never a buffer.
struct BadBmp {
	const char* name;
	std::string bytes;
	std::vector<Alert> alerts; // {mode, t1, t2, t3}; t4 is the path
	bool logged;
	int width = 0, height = 0; // in the descriptor
};

TEST_F(Readers, BadBmpIsRefusedWithItsAlertOrALogLine)
{
	const Bytes bgr(3 * 4 * 5, 9);
	const Alert depth{2, "Wrong bitmap color depth for texture!", "We need 24-bit color.", "", ""};
	const Alert compressed{2, "Bitmap is compressed!", "", "", ""};
	// A 1 x 1 file whose header width (offset 18) and height (offset 22) are rewritten to 10000,
	// so the header claims far more than the bytes hold.
	std::string claims_huge = fixtures::make_bmp(1, 1, bgr);
	fixtures::put32(claims_huge, 18, 10000);
	fixtures::put32(claims_huge, 22, 10000);
	const BadBmp cases[] = {
		{"bits_32", fixtures::make_bmp(4, 5, bgr, 32), {depth}, false},
		{"bits_8", fixtures::make_bmp(4, 5, bgr, 8), {depth}, false},
		{"compressed", fixtures::make_bmp(4, 5, bgr, 24, 1), {compressed}, false},
		{"height_minus_5", fixtures::make_bmp(4, -5, bgr), {}, true},
		{"width_minus_1", fixtures::make_bmp(-1, 5, bgr), {}, true},
		{"width_0", fixtures::make_bmp(0, 5, bgr), {}, true},
		{"header_cut", fixtures::make_bmp(4, 5, bgr).substr(0, 30), {}, true},
		{"width_40000", fixtures::make_bmp(40000, 1, {}), {}, false, 40000, 1},
		{"height_4097", fixtures::make_bmp(1, 4097, {}), {}, false, 1, 4097},
		{"claims_10000_square", claims_huge, {}, false, 10000, 10000},
	};
	for (const BadBmp& c : cases) {
		SCOPED_TRACE(c.name);
		xmap_class m;
		fixtures::view(m, c.bytes);
		unsigned char* p = nullptr;
		TEX_image_desc d{};
		LogCapture log;
		const std::string path = std::string("art/") + c.name + ".bmp";
		// Padding is on, capacity is 0 and the pointer null, so a refusal must leave the pointer
		// null.
		EXPECT_EQ(TEX_load_bmp(path, &m, p, GL_RGB, 0, 1, d, 0), 0);
		EXPECT_EQ(p, nullptr);
		std::vector<Alert> want = c.alerts;
		for (Alert& a : want)
			a.t4 = path;
		// take() empties the record, so TearDown sees only alerts that no case expected.
		EXPECT_EQ(alerts_.take(), want);
		EXPECT_EQ(log.contains(path), c.logged) << log.text();
		// These stay zero except in the too-large cases, which report their size here without an
		// alert or a log line.
		EXPECT_EQ(d.width, c.width);
		EXPECT_EQ(d.height, c.height);
	}
}

// Pixels whose bytes the file lacks are skipped and stay black and clear,
// in the reader's own buffer and in a caller's; nothing past the end is read
// (the view ends exactly where the bytes do).
TEST_F(Readers, BmpPixelsPastTheEndOfTheFileAreSkipped)
{
	// 2 x 3, rows of 8 bytes; pixel (x, y) is blue 10y + x + 1, green 50,
	// red 200.
	Bytes bgr;
	// Each row of 2 pixels is 6 bytes padded to a stride of 8, so the whole file is 54 + 3 x 8 =
	// 78 bytes.
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 2; ++x)
			bgr.insert(bgr.end(), {uint8_t(10 * y + x + 1), 50, 200});
	const std::string whole = fixtures::make_bmp(2, 3, bgr);
	const Bytes opaque0 = {lut[200], lut[50], lut[1], 255}, opaque1 = {lut[200], lut[50], lut[2], 255};
	const Bytes row1_first = {lut[200], lut[50], lut[11], 255};
	struct Cut {
		const char* what;
		size_t keep; // bytes of the file kept
		Bytes want;  // 2 x 3 RGBA, bottom row first
	} const cuts[] = {
		{"the second row's second pixel lacks its red byte", 54 + 8 + 5,
		 [&] {
			 // Keeping 54 + 8 + 5 bytes leaves row 0 whole and 5 bytes of row 1. Pixel (0, 1) has
			 // all 3 bytes; pixel (1, 1) has only blue and green, so it is skipped.
			 Bytes w = opaque0;
			 w.insert(w.end(), opaque1.begin(), opaque1.end());
			 w.insert(w.end(), row1_first.begin(), row1_first.end());
			 // Resizing to 2 x 3 x 4 = 24 fills the skipped pixel and the missing top row with
			 // zeros.
			 w.resize(24, 0);
			 return w;
		 }()},
		{"no pixel data at all", 54, Bytes(24, 0)},
	};
	for (const Cut& c : cuts) {
		SCOPED_TRACE(c.what);
		const std::string file = whole.substr(0, c.keep);
		const BmpRead own = read_bmp(file, GL_RGBA, 0, 24);
		ASSERT_EQ(own.result, 1);
		EXPECT_EQ(own.d.width, 2);
		EXPECT_EQ(own.d.height, 3);
		EXPECT_EQ(own.pixels, c.want);

		// Capacity 32 is more than the 24 bytes the image needs; byte 24 must keep its 0xAB.
		Bytes buffer(32, 0xAB);
		xmap_class m;
		fixtures::view(m, file);
		unsigned char* p = buffer.data();
		TEX_image_desc d{};
		ASSERT_EQ(TEX_load_bmp("cut.bmp", &m, p, GL_RGBA, 0, 0, d, buffer.size()), 1);
		EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 24), c.want);
		EXPECT_EQ(buffer[24], 0xAB);
	}

	// A data offset far past the end: every pixel skipped.
	std::string offset = whole;
	// The data offset at header byte 10 points far beyond the 78-byte file.
	fixtures::put32(offset, 10, 0x7FFFFFF0);
	// GL_RGB padded to powers of two turns 2 x 3 into 2 x 4 with rows of 6 bytes, 24 bytes. All
	// are zero because no pixel lies inside the file.
	const BmpRead far = read_bmp(offset, GL_RGB, 1, 4 * 2 * 3);
	ASSERT_EQ(far.result, 1);
	EXPECT_EQ(far.pixels, Bytes(4 * 2 * 3, 0));
}

TEST_F(Readers, BmpWhoseLastRowLacksItsPaddingIsRead)
{
	// A 1 x 2 image has 3-byte rows padded to 4, so dropping the last byte removes only the top
	// row's padding.
	std::string file = fixtures::make_bmp(1, 2, {1, 2, 3, 4, 5, 6});
	file.resize(file.size() - 1); // the last row's padding byte
	const BmpRead r = read_bmp(file, GL_ALPHA, 0, 2);
	ASSERT_EQ(r.result, 1);
	// The mean of each pixel: (1 + 2 + 3) / 3 = 2 and (4 + 5 + 6) / 3 = 5.
	EXPECT_EQ(r.pixels, Bytes({2, 5}));
}

// ---------------------------------------------------------------------------
// DDS

struct DdsRead {
	int result = 0;
	TEX_image_desc d{};
	float gamma = 0;
	long offset = -1; // of the data pointer from the file's start
};

DdsRead read_dds(const std::string& file, const char* path = "test.dds")
{
	DdsRead r;
	xmap_class m;
	fixtures::view(m, file);
	unsigned char* data = nullptr;
	// Preset so the tests can see the reader leaves slices alone.
	r.d.slices = 3;
	r.result = TEX_load_dds(path, &m, data, r.d, r.gamma);
	// The reader returns a pointer into the mapped bytes, not a copy, so its distance from m.begin
	// is the data offset. The offset stays -1 when no pointer comes back.
	if (data)
		r.offset = long(data - m.begin);
	return r;
}

// Pixel-format flags that make_dds writes at header offset 80.
enum { k_fourcc = 0x4, k_rgb = 0x40, k_alpha_pixels = 0x1 };

TEST_F(Readers, DdsHeaderDescribesTheDataInPlace)
{
	// 4 x 4 DXT1 with mips has three levels (4 x 4, 2 x 2, 1 x 1) of one 8-byte block each, 24
	// bytes.
	const DdsRead r = read_dds(fixtures::make_dds(4, 4, "DXT1", k_fourcc, true, false, std::string(24, 'x')));
	ASSERT_EQ(r.result, 1);
	EXPECT_EQ(r.d.format, GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
	EXPECT_EQ(r.d.width, 4);
	EXPECT_EQ(r.d.height, 4);
	EXPECT_EQ(r.d.pad, 0);
	EXPECT_EQ(r.d.has_mips, 1);
	EXPECT_EQ(r.d.slices, 3);
	// The data starts right after the 128-byte header.
	EXPECT_EQ(r.offset, 128);
	// Without the header flag that make_dds sets for gamma18 the gamma is 2.2; with it, 1.8.
	EXPECT_FLOAT_EQ(r.gamma, 2.2f);

	// 8 x 4 DXT5 without mips is two 16-byte blocks, 32 bytes.
	const DdsRead g18 = read_dds(fixtures::make_dds(8, 4, "DXT5", k_fourcc, false, true, std::string(32, 'x')));
	ASSERT_EQ(g18.result, 1);
	EXPECT_EQ(g18.d.format, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
	EXPECT_EQ(g18.d.width, 8);
	EXPECT_EQ(g18.d.has_mips, 0);
	EXPECT_FLOAT_EQ(g18.gamma, 1.8f);

	const DdsRead dxt3 = read_dds(fixtures::make_dds(4, 4, "DXT3", k_fourcc, false, false, std::string(16, 'x')));
	EXPECT_EQ(dxt3.d.format, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
}

TEST_F(Readers, DdsRgbFlagWinsOverTheFourcc)
{
	// With the RGB flag set, the format comes from the flags, not the DXT1 code. 2 x 2 BGR is 12
	// bytes; with the alpha-pixels flag added, BGRA is 16.
	const DdsRead bgr =
		read_dds(fixtures::make_dds(2, 2, "DXT1", k_fourcc | k_rgb, false, false, std::string(12, 'x')));
	ASSERT_EQ(bgr.result, 1);
	EXPECT_EQ(bgr.d.format, GL_BGR);
	const DdsRead bgra = read_dds(fixtures::make_dds(2, 2, "DXT1", k_fourcc | k_rgb | k_alpha_pixels, false, false,
							 std::string(16, 'x')));
	ASSERT_EQ(bgra.result, 1);
	EXPECT_EQ(bgra.d.format, GL_BGRA);
}

TEST_F(Readers, BadDdsIsRefusedWithALogLineOrItsSize)
{
	const std::string full = std::string(32, 'x'); // level 0 of 8 x 8 DXT1; the chain adds 24
	// Refused: an unsupported code, no format flag, level 0 one byte short, the mip chain one byte
	// short, 4 x 4 BGR with 47 of 48 bytes, a header cut to 100 of 128 bytes, width 0 and a wrong
	// magic.
	const BadFile cases[] = {
		{"dxt2", fixtures::make_dds(4, 4, "DXT2", k_fourcc, false, false, std::string(16, 'x'))},
		{"no_format", fixtures::make_dds(4, 4, "DXT1", 0, false, false, std::string(16, 'x'))},
		{"short_level", fixtures::make_dds(8, 8, "DXT1", k_fourcc, false, false, std::string(31, 'x'))},
		{"short_chain", fixtures::make_dds(8, 8, "DXT1", k_fourcc, true, false, full + std::string(23, 'x'))},
		{"short_rgb", fixtures::make_dds(4, 4, nullptr, k_rgb, false, false, std::string(47, 'x'))},
		{"header_cut", fixtures::make_dds(4, 4, "DXT1", k_fourcc, false, false, "").substr(0, 100)},
		{"width_0", fixtures::make_dds(0, 4, "DXT1", k_fourcc, false, false, std::string(16, 'x'))},
		{"not_dds", "DDX " + std::string(200, 'x')},
	};
	// Each refusal returns 0, gives no data pointer and logs a line with its path.
	for (const BadFile& c : cases) {
		LogCapture log;
		const std::string path = std::string("art/") + c.name + ".dds";
		const DdsRead r = read_dds(c.bytes, path.c_str());
		EXPECT_EQ(r.result, 0) << c.name;
		EXPECT_EQ(r.offset, -1) << c.name;
		EXPECT_TRUE(log.contains(path)) << c.name << ": " << log.text();
	}
	// A side above 4096: not read, whatever the file holds, and no line (the
	// texture object says it is too large); its size in the descriptor.
	for (const auto& [w, h] : {std::pair(4, 8192), std::pair(4097, 4), std::pair(-1, 4)}) {
		LogCapture log;
		const DdsRead r =
			read_dds(fixtures::make_dds(w, h, "DXT1", k_fourcc, false, false, std::string(16, 'x')));
		EXPECT_EQ(r.result, 0);
		EXPECT_EQ(r.offset, -1);
		// A width of -1 is stored as 0xFFFFFFFF and is expected as INT_MAX in the descriptor.
		EXPECT_EQ(r.d.width, w < 0 ? INT_MAX : w);
		EXPECT_EQ(r.d.height, h);
		EXPECT_EQ(log.text(), "");
	}
	// Exactly long enough is fine.
	EXPECT_EQ(read_dds(fixtures::make_dds(8, 8, "DXT1", k_fourcc, true, false, full + std::string(24, 'x'))).result,
		  1);
}

// ---------------------------------------------------------------------------
// Sizes

TEST_F(Readers, BytesNeededForImages)
{
	struct Case {
		TEX_image_desc d;
		size_t want;
	};
	// Descriptor fields in order: format, width, height, pad, has_mips, slices.
	const Case cases[] = {
		{{GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 4, 0, 1, 1}, 24},
		{{GL_RGBA, 256, 1, 0, 1, 1}, 2044},
		{{GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 8, 8, 0, 1, 1}, 64 + 16 + 16 + 16},
		{{GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 5, 3, 0, 0, 1}, 32},
		{{GL_COMPRESSED_RGBA, 4096, 4096, 0, 0, 1}, 8u * 1024 * 1024},
		{{GL_RGB, 3, 5, 4, 0, 1}, (9 + 4) * 5},
		{{GL_RGB, 2, 2, 1, 1, 1}, 14 + 4},
		{{GL_DEPTH_COMPONENT24, 2, 2, 5, 0, 1}, 12},
		{{GL_RG, 3, 2, 0, 0, 1}, 12},
		{{GL_RGBA32F, 4096, 4096, 0, 0, 1}, 268435456},
		{{GL_RGBA32F, 4096, 4096, 0, 1, 1}, 357913936},
		{{GL_LUMINANCE_ALPHA, 4, 4, 0, 0, 1}, 0},
		{{GL_RGB, 0, 4, 0, 0, 1}, 0},
	};
	// Worked sizes: 256 x 1 RGBA with mips is 1024 + 512 + ... + 4 = 2044. DXT3 5 x 3 rounds up to
	// 2 x 1 blocks of 16 = 32. GL_COMPRESSED_RGBA counts half a byte per pixel. RGB 3 x 5 with pad
	// 4 is (9 + 4) x 5. 2 x 2 RGB with pad 1 and mips adds the 1 x 1 level's 3 + 1 to 14. The
	// depth format's pad is not counted: 2 x 2 x 3 = 12. RGBA32F with mips is 16 x (4^13 - 1) / 3.
	// Luminance-alpha or zero width give 0.
	for (const Case& c : cases)
		EXPECT_EQ(TEX_bytes_needed_for_image(c.d), c.want)
			<< std::hex << c.d.format << std::dec << " " << c.d.width;
}

} // namespace
