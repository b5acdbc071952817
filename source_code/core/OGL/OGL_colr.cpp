#include "core/OGL/OGL_colr.h"

#include <cmath>
#include <cstring>

colr_class colr;

namespace {

// Entry i of the table that takes an 8-bit value made for gamma `made_for` to
// the display gamma `display`, in single precision as the tables are defined.
unsigned char gamma_entry(int i, float made_for, float display)
{
	const float x = float(i) / 255.0f;
	const float e = made_for / display;
	const float p = i == 0 ? 0.0f : std::pow(x, e);
	return static_cast<unsigned char>(int(double(p) * 255.0 + 0.5));
}

} // namespace

colr_class::colr_class()
{
	memset(static_cast<void*>(this), 0, sizeof(*this));
	gamma = 2.2f;
	for (int i = 0; i < 256; ++i) {
		gamma_lut_18[i] = gamma_entry(i, 1.8f, gamma);
		gamma_lut_22[i] = gamma_entry(i, 2.2f, gamma);
	}
	tint[0] = tint[1] = tint[2] = 1.0f;
}
