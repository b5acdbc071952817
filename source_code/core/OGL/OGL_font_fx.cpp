// Font effects.

#include "core/OGL/OGL_font_fx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// One entry per effect, in the order solid, outline, blur, shiny, each pairing its configure,
// bounds and composite functions; outline and shiny, whose composites write a second byte per
// pixel, have 1 in the first field where solid and blur have 0.
const OGL_font_fx g_font_fx[4] = {
	{0, 0.0f, 0.0f, 0, 0, fx_solid_configure_for_ratio, fx_solid_compute_bounds, fx_solid_composite_bitmap},
	{1, 0.0f, 0.0f, 0, 0, fx_outline_configure_for_ratio, fx_outline_compute_bounds, fx_outline_composite_bitmap},
	{0, 0.0f, 0.0f, 0, 0, fx_blur_configure_for_ratio, fx_blur_compute_bounds, fx_blur_composite_bitmap},
	{1, 0.0f, 0.0f, 0, 0, fx_shiny_configure_for_ratio, fx_shiny_compute_bounds, fx_shiny_composite_bitmap},
};

namespace {

// Copies a bitmap into one channel of the box at the bitmap's offset; bytes
// that would fall outside the box are dropped.
void write_bitmap(const FT_Bitmap* bm, int off_x, int off_y, unsigned char* dst, int bpp, int stride, int width,
		  int height, int channel)
{
	// A missing bitmap or one without a buffer writes nothing, leaving the box as it was.
	if (!bm || !bm->buffer)
		return;
	const int rows = int(bm->rows), cols = int(bm->width);
	for (int r = 0; r < rows; ++r) {
		const int y = off_y + r;
		if (y < 0 || y >= height)
			continue;
		const unsigned char* src = bm->buffer + size_t(r) * size_t(cols);
		// Pixels are `bpp` bytes apart within a row of `stride` bytes, and `channel` picks the
		// byte inside the pixel.
		unsigned char* row = dst + size_t(y) * size_t(stride);
		for (int c = 0; c < cols; ++c) {
			const int x = off_x + c;
			if (x >= 0 && x < width)
				row[size_t(x) * size_t(bpp) + size_t(channel)] = src[c];
		}
	}
}

// The blur's reach on each side: ceil(2 sigma), 0 for no blur.
int blur_reach(float sigma)
{
	// Zero, negative, NaN and infinite spreads all give no reach; NaN fails the comparison, so it
	// lands here too.
	if (!(sigma > 0.0f) || !std::isfinite(sigma))
		return 0;
	// For example, sigma 1.3 gives ceil(2.6) = 3 pixels on each side.
	return int(std::ceil(2.0f * sigma));
}

} // namespace

// ---------------------------------------------------------------------------
// Solid

void fx_solid_configure_for_ratio(OGL_font_fx*, float, int) {}

void fx_solid_compute_bounds(const OGL_font_fx*, const int* plain_box, const int*, int* out_box)
{
	for (int k = 0; k < 4; ++k)
		out_box[k] = plain_box[k];
}

void fx_solid_composite_bitmap(const OGL_font_fx*, const FT_Bitmap* plain, int plain_x, int plain_y, const FT_Bitmap*,
			       int, int, unsigned char* dst, int bytes_per_pixel, int stride, int width, int height)
{
	write_bitmap(plain, plain_x, plain_y, dst, bytes_per_pixel, stride, width, height, 0);
}

// ---------------------------------------------------------------------------
// Outline

void fx_outline_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size)
{
	fx->param = ratio;
	fx->stroke_ratio = ratio;
	// The margin is the stroke width in pixels, rounded up: 20 pixels at ratio 0.06 gives
	// ceil(1.2) = 2.
	fx->margin_x = fx->margin_y = int(std::ceil(float(pixel_size) * ratio));
}

void fx_outline_compute_bounds(const OGL_font_fx*, const int* plain_box, const int* stroke_box, int* out_box)
{
	// The union of the fill and stroke boxes, with minima in slots 0 and 1 and maxima in slots 2
	// and 3.
	out_box[0] = std::min(plain_box[0], stroke_box[0]);
	out_box[1] = std::min(plain_box[1], stroke_box[1]);
	out_box[2] = std::max(plain_box[2], stroke_box[2]);
	out_box[3] = std::max(plain_box[3], stroke_box[3]);
}

void fx_outline_composite_bitmap(const OGL_font_fx*, const FT_Bitmap* plain, int plain_x, int plain_y,
				 const FT_Bitmap* stroke, int stroke_x, int stroke_y, unsigned char* dst,
				 int bytes_per_pixel, int stride, int width, int height)
{
	write_bitmap(plain, plain_x, plain_y, dst, bytes_per_pixel, stride, width, height, 0);
	write_bitmap(stroke, stroke_x, stroke_y, dst, bytes_per_pixel, stride, width, height, 1);
	// The knockout below reads the stroke from the second byte of each pixel.
	if (bytes_per_pixel < 2)
		return;
	// The stroke band takes over from the fill where they overlap.
	for (int y = 0; y < height; ++y) {
		unsigned char* p = dst + size_t(y) * size_t(stride);
		// Fill is scaled down by stroke coverage: a full stroke of 255 clears it, and a stroke of
		// 128 over a fill of 200 leaves 200 * 127 / 255 = 99.
		for (int x = 0; x < width; ++x, p += bytes_per_pixel)
			if (p[1])
				p[0] = static_cast<unsigned char>(p[0] * (255 - p[1]) / 255);
	}
}

// ---------------------------------------------------------------------------
// Blur

void fx_blur_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size)
{
	// The ratio becomes a sigma in pixels: 20 pixels at 0.1 gives sigma 2, so reach and margin are
	// 4.
	fx->param = float(pixel_size) * ratio;
	fx->margin_x = fx->margin_y = blur_reach(fx->param);
}

void fx_blur_compute_bounds(const OGL_font_fx* fx, const int* plain_box, const int*, int* out_box)
{
	const int r = blur_reach(fx->param);
	// The box grows by the reach on every side so the blurred edge stays inside it.
	out_box[0] = plain_box[0] - r;
	out_box[1] = plain_box[1] - r;
	out_box[2] = plain_box[2] + r;
	out_box[3] = plain_box[3] + r;
}

void fx_blur_composite_bitmap(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y, const FT_Bitmap*,
			      int, int, unsigned char* dst, int bytes_per_pixel, int stride, int width, int height)
{
	write_bitmap(plain, plain_x, plain_y, dst, bytes_per_pixel, stride, width, height, 0);
	const float sigma = fx->param;
	const int reach = blur_reach(sigma);
	// Without a spread (sigma 0) there is no kernel: the plain bitmap stays.
	if (reach == 0 || width <= 0 || height <= 0)
		return;

	std::vector<float> g(size_t(2 * reach + 1));
	float sum = 0.0f;
	const float norm = std::sqrt(2.0f * float(M_PI) * sigma * sigma);
	for (int o = -reach; o <= reach; ++o) {
		const float v = std::exp(float(o * o) / (-2.0f * sigma * sigma)) / norm;
		g[size_t(o + reach)] = v;
		sum += v;
	}
	// Weights are fixed point out of 256, so the later shift by 8 turns each weighted sum back
	// into a byte.
	std::vector<int> w(g.size());
	for (size_t k = 0; k < g.size(); ++k)
		w[k] = std::max(0, int(g[k] / sum * 256.0f));
	// Weights that rounded to nothing at both ends are dropped.
	size_t first = 0, last = w.size();
	// The kernel is symmetric, so only the last end is checked and both ends are trimmed together;
	// at least one weight remains.
	while (last - first > 1 && w[last - 1] == 0) {
		++first;
		--last;
	}
	// For example, reach 4 gives 9 weights; if both outer ones are 0, 7 remain and half is 3.
	const int half = int(last - first) / 2;
	const int* weight = w.data() + first;

	// The horizontal pass goes into this one-byte-per-pixel buffer, so it never reads its own
	// output.
	std::vector<unsigned char> tmp(size_t(width) * size_t(height), 0);
	for (int y = 0; y < height; ++y) {
		const unsigned char* row = dst + size_t(y) * size_t(stride);
		for (int x = 0; x < width; ++x) {
			int s = 0;
			// Samples past the row's ends count as zero, which fades coverage near the box edges.
			for (int k = -half; k <= half; ++k) {
				const int xx = x + k;
				if (xx >= 0 && xx < width)
					s += row[size_t(xx) * size_t(bytes_per_pixel)] * weight[k + half];
			}
			tmp[size_t(y) * size_t(width) + size_t(x)] = static_cast<unsigned char>(s >> 8);
		}
	}
	// The vertical pass reads the horizontal result and writes channel 0 back into the box.
	for (int y = 0; y < height; ++y) {
		unsigned char* row = dst + size_t(y) * size_t(stride);
		for (int x = 0; x < width; ++x) {
			int s = 0;
			for (int k = -half; k <= half; ++k) {
				const int yy = y + k;
				if (yy >= 0 && yy < height)
					s += tmp[size_t(yy) * size_t(width) + size_t(x)] * weight[k + half];
			}
			row[size_t(x) * size_t(bytes_per_pixel)] = static_cast<unsigned char>(s >> 8);
		}
	}
}

// ---------------------------------------------------------------------------
// Shiny

void fx_shiny_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size)
{
	// A font of no pixel size has no rows to shade: its step stays 0, so the
	// plain coverage is kept.
	const float step = pixel_size > 0 ? 255.0f * ratio * 2.0f / float(pixel_size) : 0.0f;
	// The step is the shade added per row away from the middle: ratio 0.5 at 32 pixels gives about
	// 7.97.
	fx->param = std::isfinite(step) ? step : 0.0f;
	fx->margin_x = fx->margin_y = 0;
}

void fx_shiny_compute_bounds(const OGL_font_fx*, const int* plain_box, const int*, int* out_box)
{
	for (int k = 0; k < 4; ++k)
		out_box[k] = plain_box[k];
}

void fx_shiny_composite_bitmap(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y,
			       const FT_Bitmap*, int, int, unsigned char* dst, int bytes_per_pixel, int stride,
			       int width, int height)
{
	write_bitmap(plain, plain_x, plain_y, dst, bytes_per_pixel, stride, width, height, 0);
	if (bytes_per_pixel < 2)
		return;
	// Shade grows with distance from the middle row.
	const int middle = height / 2;
	for (int i = 0; i < height; ++i) {
		// Beyond 512 either way every pixel ends at the same clamp.
		const int shade = int(std::clamp(float(std::abs(i - middle)) * fx->param, -512.0f, 512.0f));
		unsigned char* p = dst + size_t(i) * size_t(stride);
		for (int x = 0; x < width; ++x, p += bytes_per_pixel) {
			const int v = p[0];
			// Shade moves coverage from channel 0 to channel 1: v 200 with shade 50 leaves 150 and
			// 50, and a shade above v moves all of v.
			const int c0 = std::clamp(v - shade, 0, 255);
			p[0] = static_cast<unsigned char>(c0);
			p[1] = static_cast<unsigned char>(std::max(v - c0, 0));
		}
	}
}
