// The DDS reader on arbitrary bytes: never a crash, never an alert; every
// level it describes lies inside the file; and turning the levels upside down
// (with the gamma table, as the texture object does) stays inside them.

#include <cstdlib>
#include <cstring>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_utils.h"
#include "core/files/xmap.h"
#include "fuzz_image_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_trap_alerts();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	xmap_class map;
	map.borrow(data, size);
	unsigned char* pixels = nullptr;
	TEX_image_desc d{};
	d.slices = 1;
	float gamma = 0;
	const int ok = TEX_load_dds("fuzz.dds", &map, pixels, d, gamma);
	fuzz_check(ok == 0 || ok == 1, "result 0 or 1");
	if (!ok)
		return 0;
	fuzz_check_desc(d);
	fuzz_check(gamma == 1.8f || gamma == 2.2f, "gamma 1.8 or 2.2");
	const size_t bytes = TEX_bytes_needed_for_image(d);
	fuzz_check(bytes > 0 && pixels >= data + 128 && pixels + bytes <= data + size, "levels inside the file");
	// Flipping a large image takes long; the small ones exercise every path.
	if (bytes > 1024 * 1024)
		return 0;
	unsigned char* copy = static_cast<unsigned char*>(malloc(bytes));
	memcpy(copy, pixels, bytes);
	TEX_flip_y(d, copy, size % 2 ? colr.gamma_lut_18 : nullptr);
	free(copy);
	return 0;
}
