/*
 * Builds the interface palette at static initialisation and applies its display rule. The
 * constructor zeroes the whole object, fills both gamma tables for a display gamma of 2.2, copies
 * the default runs into rgb and sets tint to 1. Until col_assign changes entries or other code
 * sets red_mode or green_mode, a palette colour comes out as its default. display_rgb copies an
 * entry, multiplies entries 0 to 42 by tint and hands the result to display_modes, which the end
 * of a frame also calls on its own.
 */
#include "core/OGL/OGL_colr.h"

#include <cassert>
#include <cmath>
#include <cstring>

colr_class colr;

namespace {

// Entry i of the table that takes an 8-bit value made for gamma `made_for` to
// the display gamma `display`, in single precision as the tables are defined.
unsigned char gamma_entry(int i, float made_for, float display)
{
	// Example for made_for 1.8: e = 1.8 / 2.2 ≈ 0.818, and i = 128 gives x ≈ 0.502, p ≈ 0.569 and
	// the entry 145. For made_for 2.2, e is 1 and the table maps each i to itself. Index 0 is set
	// to 0 explicitly.
	const float x = float(i) / 255.0f;
	const float e = made_for / display;
	const float p = i == 0 ? 0.0f : std::pow(x, e);
	return static_cast<unsigned char>(int(double(p) * 255.0 + 0.5));
}

// The default palette; entries not listed stay black.
struct entry_run {
	int first, last;
	float r, g, b;
};

// Runs are inclusive, so {29, 30, ...} sets entries 29 and 30. Indices absent here (11, 12, 14,
// ...) keep the zero left by the constructor's memset.
const entry_run kDefaults[] = {
	{0, 0, 1, 1, 1},
	{1, 1, 1, 0.2f, 0.2f},
	{2, 2, 1, 1, 0.2f},
	{3, 3, 0.7f, 0.7f, 0.7f},
	{4, 4, 0.8f, 0, 0},
	{5, 5, 1, 1, 0},
	{6, 6, 0.3f, 0.3f, 0.3f},
	{7, 7, 0.2f, 0, 0},
	{8, 8, 1, 0.8f, 0.2f},
	{9, 9, 0.1f, 0.1f, 0.1f},
	{10, 10, 0, 0.8f, 0},
	{13, 13, 0, 0.4f, 0},
	{15, 15, 0.4f, 0.4f, 1},
	{17, 17, 0, 0, 0.6f},
	{18, 18, 0.5f, 0.55f, 0.6f},
	{19, 19, 0.2f, 0.2f, 0.25f},
	{20, 20, 0.9f, 0.9f, 0.9f},
	{21, 21, 0.8f, 0.1f, 0.1f},
	{22, 22, 0.88f, 0.88f, 1},
	{23, 23, 0.84f, 0.75f, 0.63f},
	{24, 24, 0.9f, 0.9f, 0.9f},
	{25, 25, 0.1f, 0.1f, 0.1f},
	{27, 27, 0.9f, 0.9f, 0.9f},
	{29, 30, 1, 1, 1},
	{31, 32, 0.9f, 0.9f, 1},
	{33, 34, 0.84f, 0.75f, 0.63f},
	{36, 39, 1, 1, 1},
	{40, 41, 0.84f, 0.75f, 0.63f},
	{42, 42, 1, 1, 1},
	{61, 61, 1, 1, 1},
	{62, 62, 0.4f, 1, 0.4f},
	{63, 63, 1, 0.4f, 0.4f},
	{64, 64, 1, 1, 0.6f},
	{65, 65, 0.7f, 0.7f, 1},
	{66, 66, 1, 0.5f, 0},
	{67, 67, 0.8f, 0.8f, 0.8f},
	{68, 68, 0, 1, 0},
	{69, 69, 1, 0.2f, 0.2f},
	{70, 70, 1, 1, 0.2f},
	{71, 71, 0.4f, 0.4f, 1},
	{72, 72, 0.5f, 0.3f, 0},
	{73, 73, 0.5f, 0.5f, 0.5f},
	{74, 74, 0, 0.6f, 0},
	{75, 75, 0.6f, 0.2f, 0},
	{76, 76, 1, 1, 0},
	{77, 77, 0.2f, 0.2f, 0.8f},
	{78, 78, 1, 0.4f, 0},
	{79, 79, 0.2f, 0.2f, 0.2f},
	{80, 80, 0, 0.2f, 0},
	{81, 81, 1, 0, 0},
	{82, 82, 0.6f, 0.6f, 0},
	{83, 83, 0.15f, 0.15f, 0.6f},
	{84, 84, 1, 0.9f, 0.4f},
	{86, 86, 0, 0.1f, 0},
	{87, 87, 1, 0.2f, 1},
	{88, 88, 0.5f, 0, 0.5f},
	{89, 89, 1, 0, 1},
	{90, 90, 0, 1, 1},
	{91, 91, 1, 1, 0},
	{106, 106, 0.5f, 0.5f, 0.4f},
	{107, 107, 1, 0.3f, 0},
	{108, 108, 0.5f, 0.5f, 0.4f},
	{109, 109, 0.8f, 0.8f, 0.7f},
	{110, 110, 0, 0.6f, 0.2f},
	{111, 111, 1, 1, 0.9f},
};

float clamp(float v, float lo, float hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

colr_class::colr_class()
{
	// Every field starts at zero, including red_mode, green_mode and caret_alpha; the later steps
	// overwrite only what they name.
	memset(static_cast<void*>(this), 0, sizeof(*this));
	gamma = 2.2f;
	for (int i = 0; i < 256; ++i) {
		gamma_lut_18[i] = gamma_entry(i, 1.8f, gamma);
		gamma_lut_22[i] = gamma_entry(i, 2.2f, gamma);
	}
	for (const entry_run& e : kDefaults)
		for (int i = e.first; i <= e.last; ++i) {
			rgb[i][0] = e.r;
			rgb[i][1] = e.g;
			rgb[i][2] = e.b;
		}
	// A tint of 1 leaves entries 0 to 42 at their defaults.
	tint[0] = tint[1] = tint[2] = 1.0f;
}

void colr_class::col_assign(int index, float r, float g, float b)
{
	// Checked twice: the assert stops debug builds, and the test keeps release builds from writing
	// outside rgb.
	assert(index >= 0 && index < k_colr_entries);
	if (index < 0 || index >= k_colr_entries)
		return;
	rgb[index][0] = r;
	rgb[index][1] = g;
	rgb[index][2] = b;
}

void colr_class::display_modes(float c[3]) const
{
	if (red_mode > 0.0f) {
		// Example with red_mode 0.25 on (0.2, 0.4, 0.6): L = 1, so red moves to 0.2 + 0.5 × 0.8 =
		// 0.6, green to 0.4 - 0.5 × 0.4 = 0.2 and blue to 0.3. With red_mode 0.5 or more, every
		// channel reaches (L, 0, 0).
		const float l = clamp(c[0] + c[1] + c[2], 0.01f, 1.0f);
		const float target[3] = {l, 0.0f, 0.0f};
		for (int k = 0; k < 3; ++k) {
			const float moved = c[k] + 2.0f * red_mode * (target[k] - c[k]);
			// Never past the target, never back beyond where it started.
			c[k] = c[k] <= target[k] ? clamp(moved, c[k], target[k]) : clamp(moved, target[k], c[k]);
		}
	} else if (green_mode) {
		// The sum is taken before red and blue are cleared; a red_mode above zero takes precedence
		// over green_mode.
		c[1] = clamp(c[0] + c[1] + c[2], 0.01f, 1.0f);
		c[0] = c[2] = 0.0f;
	}
}

void colr_class::display_rgb(int index, float out[3]) const
{
	out[0] = rgb[index][0];
	out[1] = rgb[index][1];
	out[2] = rgb[index][2];
	// Only entries 0 to 42 are tinted; the others keep their stored colour.
	if (index <= 42) {
		out[0] *= tint[0];
		out[1] *= tint[1];
		out[2] *= tint[2];
	}
	display_modes(out);
}
