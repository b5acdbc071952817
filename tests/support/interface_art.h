#ifndef TEST_SUPPORT_INTERFACE_ART_H
#define TEST_SUPPORT_INTERFACE_ART_H

// The interface image as start-up loads it, for tests that draw widgets in a
// real window: decoded into the shared image buffer, its colour pixels taken
// into the palette, the buffer uploaded into slot 989.

#include <gtest/gtest.h>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_procs.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/files/xmap.h"

namespace test_support {

inline void load_interface_art()
{
	xmap_class map("RESOURCE:interface.png");
	TEX_image_desc d{};
	unsigned char* into = scratch_array;
	ASSERT_EQ(TEX_load_png("RESOURCE:interface.png", &map, into, GL_RGBA, 0, 0, png_alpha_keep, 1, d, nullptr,
			       k_scratch_array_bytes),
		  1);
	scratch_dx = d.width;
	scratch_dy = d.height;
	const auto assign = [](int entry, int offset) {
		colr.col_assign(entry, scratch_array[offset] / 255.0f, scratch_array[offset + 1] / 255.0f,
				scratch_array[offset + 2] / 255.0f);
	};
	for (int i = 0; i < 5; ++i)
		assign(43 + i, 318716 - 16384 * i);
	const int second[] = {49, 50, 51, 52, 54, 55, 56};
	for (int i = 0; i < 7; ++i)
		assign(second[i], 236796 - 16384 * i);
	assign(53, 237100);
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 989, 0x200482, 2, "scratch_array-interface"), 989);
}

} // namespace test_support

#endif
