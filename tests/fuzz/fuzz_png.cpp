// The PNG reader on arbitrary bytes, into its own buffer or a caller's of a
// given capacity, with every layout, alpha mode and padding: never a crash,
// no alert but the reader's refusals, and what it accepts fits the buffer it
// describes.

#include <cstdlib>
#include <vector>

#include "core/TEX/TEX_png.h"
#include "core/files/xmap.h"
#include "fuzz_image_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_trap_alerts({"PNG error!", "PING-FILE ERROR!"});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const unsigned formats[] = {GL_RGB, GL_RGBA, GL_ALPHA, GL_RG};
	const unsigned format = formats[size % 4];
	const png_alpha_mode mode = png_alpha_mode(size / 4 % 3);
	const int pow2 = int(size / 12 % 2);
	const bool caller_buffer = size / 24 % 2;

	xmap_class map;
	map.borrow(data, size);
	std::vector<unsigned char> buffer(caller_buffer ? 64 * 1024 : 0);
	unsigned char* pixels = caller_buffer ? buffer.data() : nullptr;
	TEX_image_desc d{};
	const unsigned long refusals = fuzz_refusal_alerts();
	OGL_normal_mode normal = ogl_normal_unknown;
	const int ok =
		TEX_load_png("fuzz.png", &map, pixels, format, 0, pow2, mode, int(size % 2), d, &normal, buffer.size());
	fuzz_check(ok == 0 || ok == 1, "result 0 or 1");
	fuzz_check(fuzz_refusal_alerts() == refusals || !ok, "an input refused with an alert is not read");
	if (!ok) {
		fuzz_check(pixels == (caller_buffer ? buffer.data() : nullptr), "a refusal hands out nothing");
		return 0;
	}
	fuzz_check_desc(d);
	fuzz_check(normal >= ogl_normal_alpha && normal <= ogl_normal_high_precision, "normal mode 1..4");
	const int bpp = d.format == GL_RGBA ? 4 : d.format == GL_RGB ? 3 : d.format == GL_RG ? 2 : 1;
	const int rows = pow2 ? tex_next_pow2_for_fuzz(d.height) : d.height;
	const size_t bytes = (size_t(d.width) * bpp + size_t(d.pad)) * size_t(rows);
	fuzz_check(!caller_buffer || bytes <= buffer.size(), "fits the caller's buffer");
	fuzz_touch(pixels, bytes);
	if (!caller_buffer)
		free(pixels);
	return 0;
}
