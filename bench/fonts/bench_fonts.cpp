// The glyph atlas against FreeType alone, same program, same faces, runs
// alternated:
//
//   atlas:     the standard and the bold interface font made new (each opens
//              its DejaVu face and the fallback face and preloads the 95
//              printable ASCII glyphs), then 500 CJK code points asked of the
//              standard font, which finds them in its fallback face.
//   freetype:  the same four faces opened at the same size, and the same
//              glyphs loaded with light hinting and rendered to 8-bit
//              coverage (FT_Load_Char, FT_Render_Glyph), nothing kept.
//
// Prints the fastest of RUNS (default 9) runs of each side, the ratio
// (target 1.5 or less) and the atlas bytes the two fonts hold.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/OGL/OGL_font.h"
#include "core/OGL/OGL_text.h"
#include "core/files/UTL_paths.h"

namespace {

const float k_size = 10.5f;
const unsigned k_cjk_first = 0x4E00, k_cjk_count = 500;

double seconds_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

size_t g_atlas_bytes = 0;
size_t g_empty = 0;

double run_atlas()
{
	const auto t0 = std::chrono::steady_clock::now();
	OGL_font regular(OGL_font::char_range_wide), bold(OGL_font::char_range_wide);
	regular.clear("RESOURCE:DejaVuSans.ttf", font_fx_solid, 0.0f, 0.0f, k_size, 1.0f);
	regular.add_face(k_font_fallback_face, k_size);
	bold.clear("RESOURCE:DejaVuSansBold.ttf", font_fx_solid, 0.0f, 0.0f, k_size, 1.0f);
	bold.add_face(k_font_fallback_face, k_size);
	for (unsigned c = k_cjk_first; c < k_cjk_first + k_cjk_count; ++c)
		regular.require_char(c);
	const double t = seconds_since(t0);
	g_atlas_bytes = size_t(regular.width) * size_t(regular.height) * size_t(regular.bytes_per_pixel()) +
			size_t(bold.width) * size_t(bold.height) * size_t(bold.bytes_per_pixel());
	g_empty = 0;
	for (const OGL_font* f : {&regular, &bold})
		for (const auto& [c, g] : f->glyphs)
			g_empty += g.empty != 0;
	return t;
}

FT_Face open(FT_Library lib, const char* name)
{
	FT_Face face = nullptr;
	if (FT_New_Face(lib, UTL_resource_get_file(name).c_str(), 0, &face) ||
	    FT_Set_Char_Size(face, 0, FT_F26Dot6(k_size * 64.0f), 72, 72)) {
		std::fprintf(stderr, "cannot open %s\n", name);
		std::exit(1);
	}
	return face;
}

void render(FT_Face face, unsigned c)
{
	if (FT_Load_Char(face, c, FT_LOAD_TARGET_LIGHT) == 0)
		FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
}

double run_freetype(FT_Library lib)
{
	const auto t0 = std::chrono::steady_clock::now();
	FT_Face regular = open(lib, "DejaVuSans.ttf"), regular_fb = open(lib, "TT_NewRodin-B.TTF");
	FT_Face bold = open(lib, "DejaVuSansBold.ttf"), bold_fb = open(lib, "TT_NewRodin-B.TTF");
	for (unsigned c = 32; c <= 126; ++c)
		render(regular, c);
	for (unsigned c = 32; c <= 126; ++c)
		render(bold, c);
	for (unsigned c = k_cjk_first; c < k_cjk_first + k_cjk_count; ++c)
		render(regular_fb, c);
	const double t = seconds_since(t0);
	for (FT_Face f : {regular, regular_fb, bold, bold_fb})
		FT_Done_Face(f);
	return t;
}

} // namespace

int main()
{
	UTL_set_resource_folder(std::string(AVIOREL_BINARY_DIR) + "/Resources/");
	const char* env = std::getenv("RUNS");
	const int runs = env ? std::max(1, std::atoi(env)) : 9;
	FT_Library lib;
	if (FT_Init_FreeType(&lib))
		return 1;
	double atlas = 1e9, freetype = 1e9;
	run_atlas(); // FreeType's own start and the page cache, for both sides
	run_freetype(lib);
	for (int r = 0; r < runs; ++r) {
		atlas = std::min(atlas, run_atlas());
		freetype = std::min(freetype, run_freetype(lib));
	}
	FT_Done_FreeType(lib);
	const double ratio = atlas / freetype;
	std::printf("glyphs: 2 x 95 ASCII + %u CJK through the fallback face\n", k_cjk_count);
	std::printf("atlas     %8.3f ms\n", atlas * 1e3);
	std::printf("freetype  %8.3f ms\n", freetype * 1e3);
	std::printf("ratio     %8.3f (target <= 1.5)\n", ratio);
	std::printf("atlas bytes %zu (two 1024-wide one-channel atlases), empty entries %zu\n", g_atlas_bytes, g_empty);
	return ratio <= 1.5 ? 0 : 2;
}
