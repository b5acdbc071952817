#ifndef SH_SAMPLE_H
#define SH_SAMPLE_H

// Projection of functions on the unit sphere onto the real spherical
// harmonics of bands 0 to 3 (16 coefficients), by averaging over a fixed set
// of well-spread sample directions.
//
// Tunables: "sh/sample_count" (100), "sh/debug" (0) and
// "sh/kill_below_horizon" (0: keep the samples with z < 0 too).

#include <vector>

#include "core/utils/UTL_stat.h"

struct SH_sample {
	float x, y, z;	 // unit direction
	float basis[16]; // the 16 basis values at it
};

// A function on the sphere: the direction (x, y, z) and the caller's reference.
typedef float (*SH_func)(const float* dir, void* ref);

// Overwrites the directions of all samples with a golden-angle spiral
// (nothing random, whatever the name says).
void SH_generate_random(std::vector<SH_sample>& samples);
// True when the sample's z is below 0.
bool is_sample_south(const SH_sample& s);
// Replaces `out` with n spiral directions (without the southern ones when
// "sh/kill_below_horizon" is set) and their basis values.
void SH_make_monte_carlo_samples(std::vector<SH_sample>& out, int n);
// Recomputes the basis values of every sample from its direction.
void SH_set_weights(std::vector<SH_sample>& samples);
// coefficient i = 4 pi / (samples) x the sum over the samples of
// f(direction, ref) x basis value i. The shared sample set is rebuilt first
// when its size differs from "sh/sample_count".
void SH_make_basis(SH_func f, float* out16, void* ref);
// SH_make_basis for three functions. With "sh/debug" it also draws the three
// functions and their rebuilt values into the scratch image (1024 x 256, 3
// bytes a pixel) and loads that into texture slot 4 as "debug_spectrum"
// (flags 0x600C01: RGB, clamped, full resolution, no gamma correction).
void SH_make_basis_rgb(SH_func fr, SH_func fg, SH_func fb, void* ref_r, void* ref_g, void* ref_b, float* out_r,
		       float* out_g, float* out_b);

// The shared sample set SH_make_basis uses, empty at start.
extern std::vector<SH_sample> sh_samples;
// The three tunables.
extern UTL_stat sh_sample_count, sh_debug, sh_kill_below_horizon;

#endif
