// The image utilities. S3TC data comes from libsquish, which also decodes it:
// turning the blocks over must give what turning the decoded picture over
// gives.

#include <gtest/gtest.h>

#include <squish.h>

#include "core/TEX/TEX_utils.h"
#include "support/alert_hook.h"

using Bytes = std::vector<uint8_t>;

namespace {

// ---------------------------------------------------------------------------
// Downscale

TEST(TexDownscale, TwoByTwoGivesTruncatedMeans)
{
	// 4 x 2 RGB, pad 2 after each row.
	Bytes px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE, 2, 2, 2, 2, 2, 2, 9, 9, 9, 9, 9, 9, 0xEE, 0xEE};
	// Descriptor fields in order are format, width and height, then the row padding in bytes: 2
	// here, matching the two 0xEE bytes after each 12-byte row.
	TEX_image_desc d{GL_RGB, 4, 2, 2, 0, 1};
	// The first factor scales across and the second down, so this 4 x 2 image becomes 2 x 1. The
	// result is written over the start of the same buffer.
	TEX_downscale(d, px.data(), 2, 2);
	EXPECT_EQ(d.width, 2);
	EXPECT_EQ(d.height, 1);
	// Padding is kept through the downscale. The output row is therefore 6 bytes followed by 2
	// bytes of padding.
	EXPECT_EQ(d.pad, 2);
	// (1+4+2+2)/4 = 2, (2+5+2+2)/4 = 2, (3+6+2+2)/4 = 3; (7+10+9+9)/4 = 8, ...
	EXPECT_EQ(Bytes(px.begin(), px.begin() + 6), Bytes({2, 2, 3, 8, 9, 9}));
	// The output padding sits at indices 6 and 7, which still hold the input's 7 and 8. Only the
	// first of them is checked.
	EXPECT_EQ(px[6], 7); // the output row's padding is left as it was
}

// Each sum is shifted right by two, whatever the factor. Three samples 10 + 20 + 30 = 60 give 60
// >> 2 = 15, not the mean 20.
TEST(TexDownscale, FactorThreeShiftsByTwo)
{
	Bytes px = {10, 20, 30, 40, 50, 60};
	TEX_image_desc d{GL_ALPHA, 6, 1, 0, 0, 1};
	// A vertical factor of 1 on a one-row image leaves the height at 1, so only the width shrinks:
	// 6 / 3 = 2.
	TEX_downscale(d, px.data(), 3, 1);
	EXPECT_EQ(d.width, 2);
	EXPECT_EQ(px[0], (10 + 20 + 30) / 4);
	EXPECT_EQ(px[1], (40 + 50 + 60) / 4);
}

TEST(TexDownscale, RgbaHalvesInPlace)
{
	Bytes px(4 * 4 * 4);
	for (size_t i = 0; i < px.size(); ++i)
		px[i] = uint8_t(i);
	// The copy is taken before the call because the downscale overwrites px in place.
	const Bytes src = px;
	TEX_image_desc d{GL_RGBA, 4, 4, 0, 0, 1};
	TEX_downscale(d, px.data(), 2, 2);
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 2; ++x)
			for (int c = 0; c < 4; ++c) {
				// Reads channel c of the source pixel at row sy and column sx: 4 pixels per row, 4
				// bytes per pixel.
				auto s = [&](int sy, int sx) { return src[(sy * 4 + sx) * 4 + c]; };
				const int sum = s(2 * y, 2 * x) + s(2 * y, 2 * x + 1) + s(2 * y + 1, 2 * x) +
						s(2 * y + 1, 2 * x + 1);
				// The output rows are 2 pixels wide. For y = x = c = 0 the source bytes are 0, 4,
				// 16 and 20, which sum to 40, and 40 >> 2 gives 10.
				EXPECT_EQ(px[(y * 2 + x) * 4 + c], sum >> 2);
			}
}

// ---------------------------------------------------------------------------
// Edge cleaning

TEST(TexCleanEdge, ClearPixelsTakeTheirOpaqueNeighboursColour)
{
	// Every pixel starts fully clear (alpha 0) with the colour 10, 20, 30, so a changed colour
	// shows which opaque pixel reached it.
	const int w = 6, h = 6;
	Bytes px;
	for (int i = 0; i < w * h; ++i)
		px.insert(px.end(), {10, 20, 30, 0});
	auto at = [&](int row, int col) { return &px[(row * w + col) * 4]; };
	uint8_t* red = at(0, 0);
	red[0] = 255, red[1] = 0, red[2] = 0, red[3] = 255;
	uint8_t* blue = at(0, 4);
	// Alpha 1 is enough for the blue pixel to act as a source. Blue 254 makes the shared average
	// come out as a whole number.
	blue[0] = 0, blue[1] = 0, blue[2] = 254, blue[3] = 1;
	TEX_image_desc d{GL_RGBA, w, h, 0, 0, 1};
	TEX_clean_edge(d, px.data());
	// Row 2, column 1 is two rows and one column from red at (0, 0), but three columns from blue
	// at (0, 4), so only red is in reach.
	EXPECT_EQ(Bytes(at(2, 1), at(2, 1) + 4), Bytes({255, 0, 0, 0}));   // only the red one in reach
	// Row 1, column 2 is within two of both sources. Red becomes 255 / 2 = 127 after truncation,
	// and blue becomes 254 / 2 = 127.
	EXPECT_EQ(Bytes(at(1, 2), at(1, 2) + 4), Bytes({127, 0, 127, 0})); // both
	EXPECT_EQ(Bytes(at(2, 5), at(2, 5) + 4), Bytes({0, 0, 254, 0}));   // only the blue one
	// Both sources are more than two rows away, so the pixel keeps its starting colour.
	EXPECT_EQ(Bytes(at(5, 5), at(5, 5) + 4), Bytes({10, 20, 30, 0}));  // none within two
	EXPECT_EQ(Bytes(at(0, 0), at(0, 0) + 4), Bytes({255, 0, 0, 255})); // opaque pixels stay
}

// ---------------------------------------------------------------------------
// Gradient maps

TEST(TexGradient, FlatBlueIsLevel)
{
	// The same flat image is run as RGB and as RGBA. Only the RGBA case has an alpha byte to
	// check.
	for (int format : {GL_RGB, GL_RGBA}) {
		const int bpp = format == GL_RGBA ? 4 : 3;
		Bytes px;
		for (int i = 0; i < 3 * 2; ++i) {
			px.insert(px.end(), {9, 9, 77});
			if (bpp == 4)
				px.push_back(9);
		}
		TEX_image_desc d{format, 3, 2, 0, 0, 1};
		// The blue channel serves as the height. A flat field has no slope, so red and green
		// settle at the level value 127.
		TEX_make_gradient(px.data(), d, 1.0f);
		for (int i = 0; i < 3 * 2; ++i) {
			EXPECT_EQ(px[i * bpp + 0], 127);
			EXPECT_EQ(px[i * bpp + 1], 127);
			// Blue is left as it was.
			EXPECT_EQ(px[i * bpp + 2], 77);
			if (bpp == 4) {
				EXPECT_EQ(px[i * bpp + 3], 0);
			}
		}
	}
}

TEST(TexGradient, SlopesWrapAtTheEdges)
{
	// 2 x 2 RGBA with pad 4; blue 0, 255 / 0, 255 across, the same both rows.
	Bytes px = {0, 0, 0, 0, 0, 0, 255, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 255, 0, 1, 1, 1, 1};
	// The fourth field, 4, is the row padding: the four 1 bytes after each 8-byte row.
	TEX_image_desc d{GL_RGBA, 2, 2, 4, 0, 1};
	// A scale of 0.5 on a full 0 to 255 step gives a slope of 0.5. Red is then 127 + 64 = 191.
	// Column 1's right-hand neighbour wraps to column 0, which gives the negative slope.
	TEX_make_gradient(px.data(), d, 0.5f);
	// Pixel (0, 0): dx = 0.5, dy = 0 -> red 191, green 127, alpha 31.
	EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), Bytes({191, 127, 0, 31}));
	// Pixel (0, 1): dx = -0.5 (wrapping) -> red 63.
	EXPECT_EQ(Bytes(px.begin() + 4, px.begin() + 8), Bytes({63, 127, 255, 31}));
	// The padding after the first row is not touched.
	EXPECT_EQ(Bytes(px.begin() + 8, px.begin() + 12), Bytes({1, 1, 1, 1})); // padding
}

// ---------------------------------------------------------------------------
// Flip: uncompressed

TEST(TexFlip, RowsExchangeAndColoursGoThroughTheTable)
{
	// A table mapping each value v to 255 - v makes it plain which bytes went through the table.
	unsigned char invert[256];
	for (int i = 0; i < 256; ++i)
		invert[i] = uint8_t(255 - i);
	// 2 x 3 RGBA.
	Bytes px;
	for (int i = 0; i < 2 * 3; ++i)
		px.insert(px.end(), {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)});
	TEX_image_desc d{GL_RGBA, 2, 3, 0, 0, 1};
	EXPECT_EQ(TEX_flip_y(d, px.data(), invert), 0);
	// The bottom row (pixels 4 and 5) comes first. Red, green and blue go through the table, but
	// alpha does not: pixel 4 (4, 14, 24, 34) becomes (251, 241, 231, 34).
	const Bytes want = {251, 241, 231, 34, 250, 240, 230, 35, 253, 243, 233, 32,
			    252, 242, 232, 33, 255, 245, 235, 30, 254, 244, 234, 31};
	EXPECT_EQ(px, want);

	// GL_ALPHA is never mapped; padded GL_BGR rows move with their padding.
	Bytes a = {1, 2, 3, 4};
	TEX_image_desc ad{GL_ALPHA, 1, 4, 0, 0, 1};
	TEX_flip_y(ad, a.data(), invert);
	EXPECT_EQ(a, Bytes({4, 3, 2, 1}));
	Bytes bgr = {1, 2, 3, 9, 4, 5, 6, 8};
	TEX_image_desc bd{GL_BGR, 1, 2, 1, 0, 1};
	// With no table, only the row order changes.
	TEX_flip_y(bd, bgr.data(), nullptr);
	// Each 3-byte row moves together with its padding byte (9 and 8).
	EXPECT_EQ(bgr, Bytes({4, 5, 6, 8, 1, 2, 3, 9}));
}

TEST(TexFlip, EveryMipLevelIsTurned)
{
	// 4 x 2 RGB with mips: levels 4 x 2 (24 bytes), 2 x 1 (6), 1 x 1 (3).
	Bytes px(33);
	for (size_t i = 0; i < px.size(); ++i)
		px[i] = uint8_t(i);
	// The fifth field set to 1 makes the buffer hold the mip chain, 24 + 6 + 3 = 33 bytes.
	TEX_image_desc d{GL_RGB, 4, 2, 0, 1, 1};
	TEX_flip_y(d, px.data(), nullptr);
	Bytes want;
	// Only level 0 has two rows to exchange. Levels 1 and 2 are one row each and so stay as they
	// were.
	for (int i = 12; i < 24; ++i)
		want.push_back(uint8_t(i));
	for (int i = 0; i < 12; ++i)
		want.push_back(uint8_t(i));
	for (int i = 24; i < 33; ++i)
		want.push_back(uint8_t(i));
	EXPECT_EQ(px, want);
}

void flip_unknown_format()
{
	// Replaces the alert hook with one that discards the message. The unknown format then ends the
	// process, as the death test below expects.
	test_support::set_alert_hook([](const std::string&) {});
	Bytes px(16);
	TEX_image_desc d{GL_LUMINANCE_ALPHA, 2, 2, 0, 0, 1};
	TEX_flip_y(d, px.data(), nullptr);
}

TEST(TexFlipDeathTest, UnknownFormatIsFatal)
{
	// EXPECT_EXIT runs the call in a separate process and requires it to exit with code 1.
	EXPECT_EXIT(flip_unknown_format(), testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------------------
// Flip: S3TC against libsquish

struct Kind {
	const char* name;
	int format;
	int flags;
};
const Kind kinds[] = {{"DXT1", GL_COMPRESSED_RGB_S3TC_DXT1_EXT, squish::kDxt1},
		      {"DXT3", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, squish::kDxt3},
		      {"DXT5", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, squish::kDxt5}};

// Lets gtest print a Kind by its name in failure messages.
void PrintTo(const Kind& k, std::ostream* os)
{
	*os << k.name;
}

// A picture with smooth gradients, some hard edges and varying alpha.
Bytes picture(int w, int h, bool opaque, unsigned seed)
{
	Bytes px;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			// Multiplies the coordinates by two large odd constants and XORs them with the seed,
			// to give a value that varies from pixel to pixel.
			const unsigned n = (x * 73856093u) ^ (y * 19349663u) ^ seed;
			// Red ramps from 0 to 255 across the width. The divisor falls back to 1 for a
			// one-pixel-wide image, which avoids a division by zero.
			px.push_back(uint8_t(x * 255 / (w > 1 ? w - 1 : 1)));
			px.push_back(uint8_t(y * 255 / (h > 1 ? h - 1 : 1)));
			// Blue switches between 220 and a hashed value in bands three columns wide, shifted by
			// one on each row, which gives hard edges.
			px.push_back(uint8_t((x / 3 + y) % 2 ? 220 : n % 97));
			px.push_back(opaque ? 255 : uint8_t(n % 256));
		}
	return px;
}

// Builds the expected result: RGBA rows copied from last to first.
Bytes flipped_rows(const Bytes& rgba, int w, int h)
{
	Bytes out;
	for (int y = h - 1; y >= 0; --y)
		out.insert(out.end(), rgba.begin() + size_t(y) * w * 4, rgba.begin() + size_t(y + 1) * w * 4);
	return out;
}

Bytes decode(const Bytes& blocks, int w, int h, int flags)
{
	Bytes rgba(size_t(w) * h * 4);
	squish::DecompressImage(rgba.data(), w, h, blocks.data(), flags);
	return rgba;
}

Bytes encode(const Bytes& rgba, int w, int h, int flags)
{
	// Sizes the buffer with libsquish's own count of block bytes for this width, height and kind.
	Bytes blocks(size_t(squish::GetStorageRequirements(w, h, flags)));
	squish::CompressImage(rgba.data(), w, h, blocks.data(), flags);
	return blocks;
}

class TexFlipS3tc : public testing::TestWithParam<std::tuple<Kind, int, int>> {};

TEST_P(TexFlipS3tc, DecodedFlipEqualsFlippedDecode)
{
	const auto [kind, w, h] = GetParam();
	// The DXT1 picture is opaque, while DXT3 and DXT5 get varying alpha. The seed depends on the
	// size so each case differs.
	const Bytes blocks = encode(picture(w, h, kind.flags == squish::kDxt1, unsigned(w * 31 + h)), w, h, kind.flags);
	// The expectation comes from the decoded picture turned over. The blocks themselves are only
	// compared after decoding.
	const Bytes want = flipped_rows(decode(blocks, w, h, kind.flags), w, h);

	Bytes turned = blocks;
	TEX_image_desc d{kind.format, w, h, 0, 0, 1};
	// A return of 0 is expected from every flip in this suite.
	EXPECT_EQ(TEX_flip_y(d, turned.data(), nullptr), 0);
	EXPECT_EQ(decode(turned, w, h, kind.flags), want);

	// An identity table changes nothing.
	unsigned char identity[256];
	for (int i = 0; i < 256; ++i)
		identity[i] = uint8_t(i);
	Bytes with_table = blocks;
	// A table that maps each value to itself must give exactly the bytes that no table gives.
	TEX_flip_y(d, with_table.data(), identity);
	EXPECT_EQ(with_table, turned);
}

// Heights 1, 2 and 3 are not multiples of 4, so partly filled block rows are included. Each case
// is named like DXT1_8x3.
INSTANTIATE_TEST_SUITE_P(Heights, TexFlipS3tc,
			 testing::Combine(testing::ValuesIn(kinds), testing::Values(8, 12),
					  testing::Values(1, 2, 3, 4, 8, 12)),
			 [](const testing::TestParamInfo<std::tuple<Kind, int, int>>& i) {
				 return std::string(std::get<0>(i.param).name) + "_" +
					std::to_string(std::get<1>(i.param)) + "x" +
					std::to_string(std::get<2>(i.param));
			 });

TEST(TexFlipS3tcChain, EveryLevelOfAChainIsTurned)
{
	for (const Kind& kind : kinds) {
		SCOPED_TRACE(kind.name);
		Bytes chain, want;
		// The chain has levels 16, 8, 4, 2 and 1, each encoded and placed one after another.
		for (int s = 16; s >= 1; s /= 2) {
			const Bytes level =
				encode(picture(s, s, kind.flags == squish::kDxt1, unsigned(s)), s, s, kind.flags);
			const Bytes flipped = flipped_rows(decode(level, s, s, kind.flags), s, s);
			chain.insert(chain.end(), level.begin(), level.end());
			want.insert(want.end(), flipped.begin(), flipped.end());
		}
		TEX_image_desc d{kind.format, 16, 16, 0, 1, 1};
		// The test goes on only if the library's level sizes add up to the size the descriptor
		// computes for the chain.
		ASSERT_EQ(chain.size(), TEX_bytes_needed_for_image(d));
		TEX_flip_y(d, chain.data(), nullptr);
		Bytes got;
		size_t at = 0;
		// Splits the turned chain back into its levels with the same per-level sizes, then decodes
		// each one.
		for (int s = 16; s >= 1; s /= 2) {
			const size_t n = size_t(squish::GetStorageRequirements(s, s, kind.flags));
			const Bytes level(chain.begin() + at, chain.begin() + at + n);
			const Bytes rgba = decode(level, s, s, kind.flags);
			got.insert(got.end(), rgba.begin(), rgba.end());
			at += n;
		}
		EXPECT_EQ(got, want);
	}
}

// ---------------------------------------------------------------------------
// S3TC blocks

uint16_t get16(const uint8_t* p)
{
	// Reads a little-endian 16-bit value, as block end points are stored.
	return uint16_t(p[0] | p[1] << 8);
}

// Builds a DXT1 block: two little-endian 16-bit colours, then one byte per row. Each byte holds
// that row's four 2-bit indices.
Bytes dxt1_block(uint16_t c0, uint16_t c1, Bytes rows)
{
	Bytes b(4 + rows.size());
	b[0] = uint8_t(c0), b[1] = uint8_t(c0 >> 8), b[2] = uint8_t(c1), b[3] = uint8_t(c1 >> 8);
	std::copy(rows.begin(), rows.end(), b.begin() + 4);
	return b;
}

TEST(TexFlipBlocks, OneBlockRowIsReversedInsideItsBlocks)
{
	// 0xF800 is full red and 0x001F full blue. The first is greater, so the block is in
	// four-colour mode.
	Bytes b = dxt1_block(0xF800, 0x001F, {0x00, 0x55, 0xAA, 0xFF});
	TEX_image_desc d{GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 4, 0, 0, 1};
	EXPECT_EQ(TEX_flip_y(d, b.data(), nullptr), 0);
	// A single block row turned over reverses its four row bytes and keeps both end points.
	EXPECT_EQ(b, dxt1_block(0xF800, 0x001F, {0xFF, 0xAA, 0x55, 0x00}));

	// Two block rows: each reversed, then exchanged.
	Bytes two = dxt1_block(0xF800, 0x001F, {1, 2, 3, 4});
	const Bytes lower = dxt1_block(0x07E0, 0x001F, {5, 6, 7, 8});
	two.insert(two.end(), lower.begin(), lower.end());
	TEX_image_desc d2{GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 8, 0, 0, 1};
	TEX_flip_y(d2, two.data(), nullptr);
	// The lower block comes first with its rows reversed, then the upper one.
	Bytes want = dxt1_block(0x07E0, 0x001F, {8, 7, 6, 5});
	const Bytes upper = dxt1_block(0xF800, 0x001F, {4, 3, 2, 1});
	want.insert(want.end(), upper.begin(), upper.end());
	EXPECT_EQ(two, want);
}

TEST(TexFlipBlocks, TransparentIndexIsReportedOnlyInThreeColourMode)
{
	TEX_image_desc d{GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 4, 0, 0, 1};
	// End point 0 is not greater than end point 1, so this is three-colour mode. Row byte 0x30
	// gives pixel 2 of row 2 index 3, the transparent one, and the flip then returns a nonzero
	// value.
	Bytes three = dxt1_block(0x0000, 0xFFFF, {0, 0, 0x30, 0});
	EXPECT_NE(TEX_flip_y(d, three.data(), nullptr), 0);
	// The same index with the end points in four-colour order is a colour, not transparency.
	Bytes four = dxt1_block(0xFFFF, 0x0000, {0, 0, 0x30, 0});
	EXPECT_EQ(TEX_flip_y(d, four.data(), nullptr), 0);
	// The row bytes 0x12, 0x24 and 0x21 use indices 0, 1 and 2 only, so there is nothing
	// transparent to report.
	Bytes clear = dxt1_block(0x0000, 0xFFFF, {0, 0x12, 0x24, 0x21});
	EXPECT_EQ(TEX_flip_y(d, clear.data(), nullptr), 0);
}

TEST(TexFlipBlocks, Dxt5AlphaRowsReverse)
{
	// Rows 0x123, 0x456, 0x789, 0xABC (row 0 lowest).
	const uint64_t bits = 0x123ull | 0x456ull << 12 | 0x789ull << 24 | 0xABCull << 36;
	DXT5AlphaBlock a{7, 9, {}};
	// Spreads the 48 bits over the six index bytes, least significant byte first.
	for (int i = 0; i < 6; ++i)
		a.row[i] = uint8_t(bits >> (8 * i));
	nv_flip_dxt5_alpha(&a);
	uint64_t got = 0;
	for (int i = 0; i < 6; ++i)
		got |= uint64_t(a.row[i]) << (8 * i);
	EXPECT_EQ(got, 0xABCull | 0x789ull << 12 | 0x456ull << 24 | 0x123ull << 36);
	// The two alpha end points are kept; only the index rows change places.
	EXPECT_EQ(a.alpha0, 7);
	EXPECT_EQ(a.alpha1, 9);
}

TEST(TexGammaCorrect, EndPointsGoThroughTheTableKeepingTheMode)
{
	unsigned char flat[256], invert[256], full[256];
	for (int i = 0; i < 256; ++i) {
		flat[i] = 128;
		invert[i] = uint8_t(255 - i);
		full[i] = 255;
	}
	// 4-colour block whose end points map to one colour: stays 4-colour,
	// indices remapped for the exchanged end points.
	Bytes b = dxt1_block(0xFFFF, 0x0000, {0x1B, 0, 0, 0});
	// Every channel maps to 128, so both end points become the same grey.
	nv_gamma_correct(reinterpret_cast<DXTColBlock*>(b.data()), flat);
	const uint16_t grey = uint16_t((128 >> 3) << 11 | (128 >> 2) << 5 | (128 >> 3));
	EXPECT_EQ(get16(&b[2]), grey);
	// To keep end point 0 greater, and so keep four-colour mode, it is raised one green step (1 <<
	// 5) above the grey.
	EXPECT_EQ(get16(&b[0]), grey + (1 << 5));
	EXPECT_GT(get16(&b[0]), get16(&b[2]));
	// XOR with 0x55 flips the low bit of each 2-bit index. This exchanges 0 with 1 and 2 with 3,
	// which matches the exchanged end points.
	EXPECT_EQ(b[4], 0x1B ^ 0x55);

	// Every channel at its top: white and white with green a step lower.
	Bytes w = dxt1_block(0xFFFF, 0x0000, {0, 0, 0, 0});
	nv_gamma_correct(reinterpret_cast<DXTColBlock*>(w.data()), full);
	EXPECT_EQ(get16(&w[0]), 0xFFFF);
	// White cannot be raised, so end point 1 is lowered one green step instead: 0xFFFF - 0x20 =
	// 0xFFDF.
	EXPECT_EQ(get16(&w[2]), 0xFFDF);

	// A 3-colour block whose order the table reverses: exchanged, stays
	// 3-colour, 0 and 1 exchanged, 2 and 3 kept.
	Bytes t = dxt1_block(0x0000, 0xFFFF, {0xE4, 0, 0, 0}); // indices 0, 1, 2, 3
	// Inverting makes the old end point 0 white and the old end point 1 black. They are exchanged
	// back into three-colour order.
	nv_gamma_correct(reinterpret_cast<DXTColBlock*>(t.data()), invert);
	EXPECT_EQ(get16(&t[0]), 0x0000);
	EXPECT_EQ(get16(&t[2]), 0xFFFF);
	// Index 2 is the midpoint and index 3 is transparent, so neither changes. Only 0 and 1 trade
	// places.
	EXPECT_EQ(t[4], 0xE1); // indices 1, 0, 2, 3

	// An order the table keeps: end points mapped, indices untouched.
	unsigned char half[256];
	for (int i = 0; i < 256; ++i)
		half[i] = uint8_t(i / 2);
	Bytes k = dxt1_block(0xF800, 0x07E0, {0xE4, 0x1B, 0, 0});
	// Full red 31 halves to 15 (0x7800) and full green 63 halves to 31 (0x03E0). End point 0 stays
	// greater, so the indices are left alone.
	nv_gamma_correct(reinterpret_cast<DXTColBlock*>(k.data()), half);
	EXPECT_EQ(get16(&k[0]), 0x7800);
	EXPECT_EQ(get16(&k[2]), 0x03E0);
	EXPECT_EQ(Bytes(k.begin() + 4, k.end()), Bytes({0xE4, 0x1B, 0, 0}));
}

TEST(TexGammaCorrect, Dxt5ColourDecodesAsTheMappedEndPoints)
{
	unsigned char invert[256];
	for (int i = 0; i < 256; ++i)
		invert[i] = uint8_t(255 - i);
	// A DXT5 block whose colour end points are in ascending order; DXT5
	// colour always decodes with four colours.
	Bytes block(16, 0);
	// Alpha end point 0 is 255 and all alpha indices are 0, so every pixel decodes as opaque.
	block[0] = 0xFF; // alpha 0 = 255, indices 0: opaque
	// The colour end points are in ascending order, black then red. Row byte 0xE4 gives the pixels
	// of each row indices 0, 1, 2 and 3.
	const Bytes colour = dxt1_block(0x0000, 0xF800, {0xE4, 0xE4, 0xE4, 0xE4});
	std::copy(colour.begin(), colour.end(), block.begin() + 8);
	Bytes before(64), after(64);
	squish::Decompress(before.data(), block.data(), squish::kDxt5);
	// A height of 1 means the one visible row has nowhere to move. The table's effect on the
	// colours is the only change.
	TEX_image_desc d{GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 1, 0, 0, 1};
	TEX_flip_y(d, block.data(), invert);
	squish::Decompress(after.data(), block.data(), squish::kDxt5);
	// Pixel 0 was colour 0 (black), pixel 1 colour 1 (red): now their
	// inverses, in place.
	EXPECT_EQ(Bytes(after.begin(), after.begin() + 3), Bytes({255, 255, 255}));
	// Pixel 1, which was red, becomes cyan. It still uses index 1, so the DXT5 colour indices were
	// not remapped.
	EXPECT_EQ(Bytes(after.begin() + 4, after.begin() + 7), Bytes({0, 255, 255}));
	// Checks that pixel 1 really was red before the call.
	EXPECT_EQ(before[4], 255);
}

} // namespace
