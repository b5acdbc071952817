/*
 * Projects functions on the sphere onto 16 spherical-harmonic coefficients by summing over a
 * shared set of sample directions, each of which carries its 16 basis values. SH_make_basis keeps
 * sh_samples as long as its size matches "sh/sample_count". When the size differs,
 * SH_make_monte_carlo_samples rebuilds the set: SH_generate_random lays out the spiral, the
 * southern samples are optionally dropped, and SH_set_weights fills the basis values.
 * SH_make_basis then accumulates f times each basis value and scales the sums. SH_make_basis_rgb
 * does this once per channel and, in debug mode, draws and uploads a picture that compares each
 * function with its reconstruction.
 */
#include "core/TEX/SH_sample.h"

#include <cmath>

#include "core/TEX/tman.h"
#include "core/utils/UTL_stat.h"

// Samples stay here between calls, so only a change in the wanted count pays for a rebuild.
std::vector<SH_sample> sh_samples;
// The program calls nothing here: it links this file by the name of
// sh_sample_count (source_code/CMakeLists.txt), for these statistics.
UTL_stat sh_sample_count("sh/sample_count", 5, 100.0f);
UTL_stat sh_debug("sh/debug", 5, 0.0f);
UTL_stat sh_kill_below_horizon("sh/kill_below_horizon", 5, 0.0f);

namespace {

// Writes the 16 basis values for a unit direction: b[0] is constant, b[1] to b[3] are linear in x,
// y and z, b[4] to b[8] are quadratic and b[9] to b[15] are cubic. For example, (0, 0, 1) gives
// b[0] = 0.282094, b[3] = 0.488602, b[4] = 0.630782, b[9] = 0.746352 and 0 everywhere else.
void basis_at(float x, float y, float z, float* b)
{
	const float x2 = x * x, y2 = y * y, z2 = z * z;
	b[0] = 0.282094f;
	b[1] = 0.488602f * x;
	b[2] = 0.488602f * y;
	b[3] = 0.488602f * z;
	b[4] = 0.315391f * (2 * z2 - x2 - y2);
	b[5] = 1.092548f * y * z;
	b[6] = 1.092548f * z * x;
	b[7] = 1.092548f * x * y;
	b[8] = 0.546274f * (x2 - y2);
	b[9] = 0.373176f * z * (2 * z2 - 3 * x2 - 3 * y2);
	b[10] = 0.590043f * y * (3 * x2 - y2);
	b[11] = 0.590043f * x * (x2 - 3 * y2);
	b[12] = 1.445305f * z * (x2 - y2);
	b[13] = 2.890611f * x * y * z;
	b[14] = 0.457045f * y * (4 * z2 - x2 - y2);
	b[15] = 0.457045f * x * (4 * z2 - x2 - y2);
}

unsigned char to_byte(float v)
{
	// Truncates rather than rounds, then clamps: 0.5 gives 127, -0.2 gives 0, and 1.3 gives 331,
	// which becomes 255.
	const int i = int(v * 255.0f);
	return static_cast<unsigned char>(i < 0 ? 0 : i > 255 ? 255 : i);
}

// Two halves of 512 pixels make the 1024-pixel width, and one row per latitude step makes the
// 256-pixel height.
enum { k_spectrum_width = 1024, k_spectrum_height = 256, k_spectrum_flags = 0x600C01 };

// The debugging picture: latitude by row, longitude by column; the functions
// on the left half, the values rebuilt from their coefficients on the right.
// False when there is no scratch image to draw it into.
bool draw_debug_spectrum(SH_func f[3], void* ref[3], float* coef[3])
{
	// With no scratch image nothing is drawn, and scratch_dx and scratch_dy keep their values.
	if (!scratch_array)
		return false;
	const float deg = 3.14159265f / 180.0f;
	for (int r = 0; r < 256; ++r) {
		// 0.703125 degrees is 180/256 per row and 360/512 per column, so rows run from -90 to just
		// under +90 latitude and columns from -180 to just under +180 longitude; row 128 is the
		// equator.
		const float lat = (r * 0.703125f - 90.0f) * deg;
		for (int c = 0; c < 512; ++c) {
			const float lon = (c * 0.703125f - 180.0f) * deg;
			const float dir[3] = {std::cos(lon) * std::cos(lat), std::sin(lon) * std::cos(lat),
					      std::sin(lat)};
			float b[16];
			basis_at(dir[0], dir[1], dir[2], b);
			// Pixel (r, c) starts at 3 × (r × 1024 + c), and the matching pixel on the right half
			// is 512 pixels further along the same row.
			unsigned char* left = scratch_array + (size_t(r) * 1024 + size_t(c)) * 3;
			unsigned char* right = left + 512 * 3;
			for (int k = 0; k < 3; ++k) {
				float rebuilt = 0.0f;
				for (int i = 0; i < 16; ++i)
					rebuilt += coef[k][i] * b[i];
				left[k] = to_byte(f[k](dir, ref[k]));
				right[k] = to_byte(rebuilt);
			}
		}
	}
	// Records the picture's size in the scratch globals only after every pixel is written.
	scratch_dx = k_spectrum_width;
	scratch_dy = k_spectrum_height;
	return true;
}

} // namespace

void SH_generate_random(std::vector<SH_sample>& samples)
{
	const float n = float(samples.size());
	// The spiral's axis is y: the values of y are evenly spaced from -1 + 1/n to 1 - 1/n, and each
	// sample turns a further 2.3999634 radians around that axis. With n = 4, y is -0.75, -0.25,
	// 0.25 and 0.75. An empty vector skips the loop, so n = 0 is never divided by.
	for (size_t i = 0; i < samples.size(); ++i) {
		const float fi = float(i);
		const float angle = 2.3999634f * fi;
		const float y = fi * 2.0f / n - 1.0f + (2.0f / n) * 0.5f;
		const float r = std::sqrt(1.0f - y * y);
		samples[i].x = std::cos(angle) * r;
		samples[i].y = y;
		samples[i].z = r * std::sin(angle);
	}
}

bool is_sample_south(const SH_sample& s)
{
	return s.z < 0.0f;
}

void SH_set_weights(std::vector<SH_sample>& samples)
{
	for (SH_sample& s : samples)
		basis_at(s.x, s.y, s.z, s.basis);
}

void SH_make_monte_carlo_samples(std::vector<SH_sample>& out, int n)
{
	out.clear();
	// A negative n builds no samples. The directions are copied into `out` without basis values,
	// which SH_set_weights then fills for the kept samples only.
	std::vector<SH_sample> all(size_t(n > 0 ? n : 0));
	SH_generate_random(all);
	// The cull tests z while the spiral's axis is y, so the dropped samples are those on one side
	// of the spiral's axis, not one end of it.
	const bool kill_south = sh_kill_below_horizon.value != 0.0f;
	for (const SH_sample& s : all)
		if (!kill_south || !is_sample_south(s))
			out.push_back(s);
	SH_set_weights(out);
}

void SH_make_basis(SH_func f, float* out16, void* ref)
{
	// The float tunable is truncated, and the set is rebuilt whenever the current sample count
	// differs from it.
	const int wanted = int(sh_sample_count.value);
	if (int(sh_samples.size()) != wanted)
		SH_make_monte_carlo_samples(sh_samples, wanted);
	for (int i = 0; i < 16; ++i)
		out16[i] = 0.0f;
	// An empty set leaves all 16 coefficients at 0.
	if (sh_samples.empty())
		return;
	for (const SH_sample& s : sh_samples) {
		const float dir[3] = {s.x, s.y, s.z};
		const float v = f(dir, ref);
		for (int i = 0; i < 16; ++i)
			out16[i] += v * s.basis[i];
	}
	// 12.566371 is 4π, the sphere's area, shared evenly among the samples. For f = 1 and 100
	// samples, out16[0] = 4π/100 × 100 × 0.282094 ≈ 3.5449.
	const float norm = 12.566371f / float(sh_samples.size());
	for (int i = 0; i < 16; ++i)
		out16[i] *= norm;
}

void SH_make_basis_rgb(SH_func fr, SH_func fg, SH_func fb, void* ref_r, void* ref_g, void* ref_b, float* out_r,
		       float* out_g, float* out_b)
{
	// The three calls share sh_samples, and only the first of them can rebuild it.
	SH_make_basis(fr, out_r, ref_r);
	SH_make_basis(fg, out_g, ref_g);
	SH_make_basis(fb, out_b, ref_b);
	if (sh_debug.value != 0.0f) {
		SH_func f[3] = {fr, fg, fb};
		void* ref[3] = {ref_r, ref_g, ref_b};
		float* coef[3] = {out_r, out_g, out_b};
		// Loaded as an RGB texture at full resolution, clamped and raw.
		if (draw_debug_spectrum(f, ref, coef))
			tman.load_texture_mem_idx(tman_slot_sh_debug, k_spectrum_flags, scratch_array, k_spectrum_width,
						  k_spectrum_height, 1, "debug_spectrum");
	}
}
