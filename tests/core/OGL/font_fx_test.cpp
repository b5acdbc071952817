// Font effects: how each writes a glyph into an atlas box.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/OGL/OGL_font_fx.h"

namespace {

// A bitmap as the atlas hands it over: bottom row first, pitch = width.
struct Bitmap {
	Bitmap(int w, int h, std::vector<unsigned char> bytes) : data(std::move(bytes))
	{
		bm.rows = unsigned(h);
		bm.width = unsigned(w);
		bm.pitch = w;
		bm.buffer = data.data();
		bm.pixel_mode = FT_PIXEL_MODE_GRAY;
		bm.num_grays = 256;
	}
	std::vector<unsigned char> data;
	FT_Bitmap bm{};
};

// An atlas of `w` by `h` pixels of `bpp` bytes, filled with `fill`.
struct Atlas {
	Atlas(int w, int h, int bpp, unsigned char fill) : w(w), h(h), bpp(bpp), px(size_t(w * h * bpp), fill) {}
	unsigned char& at(int x, int y, int channel = 0) { return px[size_t((y * w + x) * bpp + channel)]; }
	unsigned char* box(int x, int y) { return &at(x, y); }
	int stride() const { return w * bpp; }
	int w, h, bpp;
	std::vector<unsigned char> px;
};

OGL_font_fx configured(font_fx_type type, float ratio, int pixel_size)
{
	OGL_font_fx fx = g_font_fx[type];
	fx.configure_for_ratio(&fx, ratio, pixel_size);
	return fx;
}

TEST(FontFx, TableOfEffects)
{
	EXPECT_EQ(g_font_fx[font_fx_solid].two_channel, 0);
	EXPECT_EQ(g_font_fx[font_fx_outline].two_channel, 1);
	EXPECT_EQ(g_font_fx[font_fx_blur].two_channel, 0);
	EXPECT_EQ(g_font_fx[font_fx_shiny].two_channel, 1);
	for (const OGL_font_fx& fx : g_font_fx) {
		EXPECT_EQ(fx.param, 0.0f);
		EXPECT_EQ(fx.stroke_ratio, 0.0f);
		EXPECT_EQ(fx.margin_x, 0);
	}
}

// A solid glyph lands byte for byte where its offset puts it; nothing else of
// the atlas changes.
TEST(FontFx, SolidCopiesTheBitmapAndNothingElse)
{
	const OGL_font_fx fx = configured(font_fx_solid, 0.0f, 12);
	Bitmap glyph(3, 2, {10, 20, 30, 40, 50, 60});
	int box[4];
	const int plain[4] = {2, -1, 5, 1}, none[4] = {0, 0, 0, 0};
	fx.compute_bounds(&fx, plain, none, box);
	EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{2, -1, 5, 1}));

	Atlas a(8, 6, 1, 0x5A);
	fx.composite_bitmap(&fx, &glyph.bm, 1, 2, nullptr, 0, 0, a.box(2, 1), 1, a.stride(), 5, 4);
	for (int y = 0; y < a.h; ++y)
		for (int x = 0; x < a.w; ++x) {
			const int gx = x - 3, gy = y - 3; // box at (2, 1), bitmap offset (1, 2)
			const bool inside = gx >= 0 && gx < 3 && gy >= 0 && gy < 2;
			EXPECT_EQ(a.at(x, y), inside ? glyph.data[size_t(gy * 3 + gx)] : 0x5A) << x << "," << y;
		}
}

TEST(FontFx, OutlineConfigureAndBounds)
{
	const OGL_font_fx fx = configured(font_fx_outline, 0.01f, 13);
	EXPECT_EQ(fx.param, 0.01f);
	EXPECT_EQ(fx.stroke_ratio, 0.01f);
	EXPECT_EQ(fx.margin_x, 1); // ceil(0.13)
	EXPECT_EQ(fx.margin_y, 1);
	const int plain[4] = {1, 0, 6, 8}, stroke[4] = {0, -1, 7, 7};
	int box[4];
	fx.compute_bounds(&fx, plain, stroke, box);
	EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, -1, 7, 8}));
}

// fill 255 / stroke 255 -> 0, 255; 200 / 0 -> 200, 0; 200 / 128 -> 99, 128.
TEST(FontFx, OutlineStrokeTakesOverFromTheFill)
{
	const OGL_font_fx fx = configured(font_fx_outline, 0.01f, 13);
	Bitmap fill(3, 1, {255, 200, 200});
	Bitmap stroke(4, 1, {7, 255, 0, 128});
	Atlas a(4, 1, 2, 0);
	fx.composite_bitmap(&fx, &fill.bm, 1, 0, &stroke.bm, 0, 0, a.box(0, 0), 2, a.stride(), 4, 1);
	const unsigned char expect[4][2] = {{0, 7}, {0, 255}, {200, 0}, {99, 128}};
	for (int x = 0; x < 4; ++x) {
		EXPECT_EQ(a.at(x, 0, 0), expect[x][0]) << x;
		EXPECT_EQ(a.at(x, 0, 1), expect[x][1]) << x;
	}
}

const int k_kernel[7] = {3, 21, 60, 85, 60, 21, 3}; // pixel size 12, ratio 0.1

TEST(FontFx, BlurConfigureAndBounds)
{
	const OGL_font_fx fx = configured(font_fx_blur, 0.1f, 12);
	EXPECT_FLOAT_EQ(fx.param, 1.2f);
	EXPECT_EQ(fx.margin_x, 3);
	const int plain[4] = {1, -2, 4, 5}, none[4] = {0, 0, 0, 0};
	int box[4];
	fx.compute_bounds(&fx, plain, none, box);
	EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{-2, -5, 7, 8}));
}

// One full pixel spreads over a 7 by 7 square by the kernel, once across and
// once down, each pass keeping a byte (>> 8).
TEST(FontFx, BlurOfOnePixelFollowsTheKernel)
{
	const OGL_font_fx fx = configured(font_fx_blur, 0.1f, 12);
	Bitmap dot(1, 1, {255});
	Atlas a(9, 9, 1, 0);
	fx.composite_bitmap(&fx, &dot.bm, 3, 3, nullptr, 0, 0, a.box(1, 1), 1, a.stride(), 7, 7);
	for (int y = 0; y < 9; ++y)
		for (int x = 0; x < 9; ++x) {
			const bool inside = x >= 1 && x < 8 && y >= 1 && y < 8;
			const int expect = inside ? ((255 * k_kernel[x - 1]) >> 8) * k_kernel[y - 1] >> 8 : 0;
			EXPECT_EQ(a.at(x, y), expect) << x << "," << y;
		}
	EXPECT_EQ(a.at(4, 4), 27);
}

// The weights sum to 253: a full-coverage inside comes out at 252 after the
// first pass and 249 after the second. Pixels at the box edge get only the
// taps that fall inside, without renormalising.
TEST(FontFx, BlurInsideAndAtTheEdges)
{
	const OGL_font_fx fx = configured(font_fx_blur, 0.1f, 12);
	Bitmap full(20, 20, std::vector<unsigned char>(400, 255));
	Atlas a(20, 20, 1, 0);
	fx.composite_bitmap(&fx, &full.bm, 0, 0, nullptr, 0, 0, a.box(0, 0), 1, a.stride(), 20, 20);
	EXPECT_EQ(a.at(10, 10), 249);
	// Column 0: taps 85 60 21 3 across (169), all seven down.
	EXPECT_EQ(a.at(0, 10), (255 * 169 >> 8) * 253 >> 8);
	// Column 1: taps 60 85 60 21 3 (229).
	EXPECT_EQ(a.at(1, 10), (255 * 229 >> 8) * 253 >> 8);
	// The corner: 169 both ways.
	EXPECT_EQ(a.at(0, 0), (255 * 169 >> 8) * 169 >> 8);
	EXPECT_EQ(a.at(19, 19), a.at(0, 0));
}

// Ratio 0 gives sigma 0: no kernel, the plain bitmap stays.
TEST(FontFx, BlurWithoutSpreadKeepsThePlainBitmap)
{
	const OGL_font_fx fx = configured(font_fx_blur, 0.0f, 12);
	EXPECT_EQ(fx.param, 0.0f);
	EXPECT_EQ(fx.margin_x, 0);
	const int plain[4] = {0, 0, 2, 1}, none[4] = {0, 0, 0, 0};
	int box[4];
	fx.compute_bounds(&fx, plain, none, box);
	EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, 2, 1}));
	Bitmap glyph(2, 1, {100, 200});
	Atlas a(2, 1, 1, 0);
	fx.composite_bitmap(&fx, &glyph.bm, 0, 0, nullptr, 0, 0, a.box(0, 0), 1, a.stride(), 2, 1);
	EXPECT_EQ(a.px, (std::vector<unsigned char>{100, 200}));
}

// Shiny: the middle row keeps its coverage in channel 0; rows further out
// hand trunc(d x step) of it to channel 1.
TEST(FontFx, ShinyShadesFromTheMiddleRow)
{
	const OGL_font_fx fx = configured(font_fx_shiny, 0.2f, 10); // step 10.2
	EXPECT_FLOAT_EQ(fx.param, 10.2f);
	EXPECT_EQ(fx.margin_x, 0);
	Bitmap glyph(2, 5, {200, 10, 200, 10, 200, 10, 200, 10, 200, 10});
	Atlas a(2, 5, 2, 0);
	fx.composite_bitmap(&fx, &glyph.bm, 0, 0, nullptr, 0, 0, a.box(0, 0), 2, a.stride(), 2, 5);
	const int shade[5] = {20, 10, 0, 10, 20}; // rows 0 to 4, middle row 2
	for (int y = 0; y < 5; ++y) {
		EXPECT_EQ(a.at(0, y, 0), 200 - shade[y]) << y;
		EXPECT_EQ(a.at(0, y, 1), shade[y]) << y;
		EXPECT_EQ(a.at(1, y, 0), std::max(10 - shade[y], 0)) << y;
		EXPECT_EQ(a.at(1, y, 1), 10 - std::max(10 - shade[y], 0)) << y;
	}
}

// A font of pixel size 0 has no shading step: the plain coverage stays.
TEST(FontFx, ShinyOfPixelSizeZeroKeepsThePlainBitmap)
{
	const OGL_font_fx fx = configured(font_fx_shiny, 0.2f, 0);
	EXPECT_EQ(fx.param, 0.0f);
	Bitmap glyph(1, 3, {50, 60, 70});
	Atlas a(1, 3, 2, 0);
	fx.composite_bitmap(&fx, &glyph.bm, 0, 0, nullptr, 0, 0, a.box(0, 0), 2, a.stride(), 1, 3);
	EXPECT_EQ(a.px, (std::vector<unsigned char>{50, 0, 60, 0, 70, 0}));
}

} // namespace
