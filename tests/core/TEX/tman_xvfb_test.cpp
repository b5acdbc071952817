// Textures on a real context (Mesa under Xvfb): what the manager uploads, read
// back with glGetTexLevelParameteriv and glGetTexImage, for PNG, BMP and DXT1
// files and the start-up textures; a slot drawn with OGL_2dquad; and the
// interface art loaded the way the shell and the wizard load it, checked
// texel by texel against an independent decode (texel row 0 is the file's
// last row) and drawn into screenshots in <build>/test_screens/.

#include <gtest/gtest.h>

#include <png.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_immediate.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/files/xmap.h"
#include "core/utils/UTL_shell_globals.h"
#include "image_fixtures.h"
#include "support/gl_window.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

const int W = k_gl_window_width, H = k_gl_window_height;

typedef std::vector<unsigned char> Bytes;

// A PNG file decoded without gamma handling, top row first, 8 bits a sample.
struct Decoded {
	int width = 0, height = 0, channels = 0;
	Bytes pixels;
	const unsigned char* at(int x, int y_from_top) const
	{
		return &pixels[(size_t(y_from_top) * size_t(width) + size_t(x)) * size_t(channels)];
	}
};

// Plain data only between the recovery point and libpng's calls.
bool read_whole(png_structp png, png_infop info, FILE* f)
{
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_init_io(png, f);
	png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
	return true;
}

Decoded decode_png_file(const std::string& path)
{
	Decoded out;
	FILE* f = fopen(path.c_str(), "rb");
	if (!f)
		return out;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (!read_whole(png, info, f)) {
		png_destroy_read_struct(&png, &info, nullptr);
		fclose(f);
		return out;
	}
	out.width = int(png_get_image_width(png, info));
	out.height = int(png_get_image_height(png, info));
	out.channels = png_get_channels(png, info);
	png_bytepp rows = png_get_rows(png, info);
	const size_t row_bytes = size_t(out.width) * size_t(out.channels);
	out.pixels.resize(row_bytes * size_t(out.height));
	for (int y = 0; y < out.height; ++y)
		memcpy(&out.pixels[row_bytes * size_t(y)], rows[y], row_bytes);
	png_destroy_read_struct(&png, &info, nullptr);
	fclose(f);
	return out;
}

class GLTextures : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_GL_WINDOW();
		saved_colr_ = colr;
		wins = wins_class{};
		wins.pix_w = W;
		wins.pix_h = H;
		wins.cur_win = 0;
		OGL_pix_specs(0);
		g_vbo.init(131072, 32768);
		standard_ogl_state();
		scratch_array = scratch_array_storage;
		reno.tex_res = 5; // full resolution, as the shell sets it
		tman.TEX_init();
		ASSERT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
	}
	void TearDown() override
	{
		for (size_t i = 0; i < tman.slots.size(); ++i) {
			TEX_obj* t = tman.slots[i];
			if (!t)
				continue;
			if (i < tman_first_dynamic_slot) {
				tman.unload_texture(int(i));
			} else {
				t->ref_count = 1;
				t->release_kill();
			}
		}
		tman.slots.clear();
		tman.path_to_slot.clear();
		// The blank grey's name is never deleted with its object.
		glExt.glDeleteTextures(1, &g_blank_gray);
		g_blank_gray = 0;
		TEX_reset_bind();
		OGL_release_static_gl_objects();
		colr = saved_colr_;
		reno.tex_res = 0;
		EXPECT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
	}

	// Level `level` of the slot's texture: its size and its texels in
	// `format` (GL_RGBA, GL_RGB or GL_ALPHA), bottom row first.
	struct Level {
		int width = 0, height = 0;
		Bytes texels;
	};
	static Level read_level(int slot, int level, GLenum format)
	{
		tman.bind_ref(slot, 0, 0);
		Level l;

		glExt.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
		glExt.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
		const size_t bpp = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
		l.texels.assign(size_t(l.width) * size_t(l.height) * bpp, 0xEE);
		glExt.glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, l.texels.data());
		return l;
	}
	static GLint level_param(int slot, int level, GLenum which)
	{
		tman.bind_ref(slot, 0, 0);
		GLint v = -1;
		glExt.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &v);
		return v;
	}

	// Reads the frame, writes it as <name>.png and shows it.
	void grab(const std::string& name)
	{
		frame_ = gl_read_pixels(0, 0, W, H);
		std::printf("screenshot: %s\n", write_png_screenshot(name, W, H, frame_).c_str());
		gl_swap();
	}
	const unsigned char* pixel(int x, int y) const { return &frame_[(size_t(y) * W + size_t(x)) * 4]; }

	static void clear_to(float r, float g, float b)
	{
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(r, g, b, 1.0f);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
	}
	// The slot's image (its own size within the uploaded one) drawn into the
	// rectangle, untinted.
	static void draw_slot(int slot, float x, float y, float w, float h, float image_w, float image_h)
	{
		colr.col_assign(112, 1, 1, 1);
		const float s = image_w / tman.tex_dx_tot(slot), t = image_h / tman.tex_dy_tot(slot);
		OGL_2dquad(slot, 112, 1.0f, x, y, 0, 0, x, y + h, 0, t, x + w, y + h, s, t, x + w, y, s, 0, 1, 1);
	}

	TempDir dir_;
	colr_class saved_colr_;
	Bytes frame_;
};

// ---------------------------------------------------------------------------
// Uploads

TEST_F(GLTextures, APngIsUploadedBottomRowFirstInTheLowerLeftOfItsPowerOfTwo)
{
	fixtures::PngSpec s;
	s.width = 300;
	s.height = 200;
	s.colour = PNG_COLOR_TYPE_RGBA;
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
			s.samples.insert(s.samples.end(), {uint8_t(x), uint8_t(y), uint8_t(x * 7 + y), 255});
	write_file(dir_ / "ramp.png", fixtures::make_png(s));
	// Raw: no gamma and no edge cleaning, so the bytes come through as stored.
	ASSERT_EQ(tman.load_texture(tex_fail_fatal, 30, 0x400482, 2, dir_ / "ramp.png"), 30);
	const Level l = read_level(30, 0, GL_RGBA);
	ASSERT_EQ(l.width, 512);
	ASSERT_EQ(l.height, 256);
	int wrong = 0;
	for (int r = 0; r < 256; ++r)
		for (int x = 0; x < 512; ++x) {
			const unsigned char* t = &l.texels[(size_t(r) * 512 + size_t(x)) * 4];
			const int y = 199 - r; // the file's row
			const unsigned char want[4] = {
				uint8_t(x < 300 && r < 200 ? x : 0), uint8_t(x < 300 && r < 200 ? y : 0),
				uint8_t(x < 300 && r < 200 ? x * 7 + y : 0), uint8_t(x < 300 && r < 200 ? 255 : 0)};
			if (memcmp(t, want, 4) != 0)
				++wrong;
		}
	EXPECT_EQ(wrong, 0);
	EXPECT_EQ(level_param(30, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
}

TEST_F(GLTextures, ABmpIsUploadedWithItsRowsAndTheGammaOfItsFiles)
{
	// 4 x 4, bottom row first as BMP stores it, blue, green, red.
	std::vector<uint8_t> bgr;
	for (int i = 0; i < 16; ++i)
		bgr.insert(bgr.end(), {uint8_t(16 * i), uint8_t(200 - 8 * i), uint8_t(i * 13 + 5)});
	write_file(dir_ / "rows.bmp", fixtures::make_bmp(4, 4, bgr));
	ASSERT_EQ(tman.load_texture(tex_fail_fatal, 31, 0x481, 2, dir_ / "rows.bmp"), 31);
	const Level l = read_level(31, 0, GL_RGB);
	ASSERT_EQ(l.width, 4);
	ASSERT_EQ(l.height, 4);
	for (int i = 0; i < 16; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(l.texels[size_t(i) * 3 + 0], colr.gamma_lut_18[bgr[size_t(i) * 3 + 2]]);
		EXPECT_EQ(l.texels[size_t(i) * 3 + 1], colr.gamma_lut_18[bgr[size_t(i) * 3 + 1]]);
		EXPECT_EQ(l.texels[size_t(i) * 3 + 2], colr.gamma_lut_18[bgr[size_t(i) * 3 + 0]]);
	}
}

TEST_F(GLTextures, ADxt1FileIsUploadedCompressedAndUpsideDown)
{
	const std::string ext = glExt.extensions ? glExt.extensions : "";
	ASSERT_NE(ext.find("GL_EXT_texture_compression_s3tc"), std::string::npos) << "the GL cannot take S3TC data";
	// 8 x 8, top row first as DDS stores it: four quadrants of four colours,
	// then each smaller level of one colour.
	const uint8_t quad[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
	Bytes top(8 * 8 * 4);
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			memcpy(&top[(size_t(y) * 8 + size_t(x)) * 4], quad[(y / 4) * 2 + x / 4], 4);
	std::string data;
	for (int side = 8; side >= 1; side /= 2) {
		Bytes level(size_t(side) * size_t(side) * 4);
		for (size_t p = 0; p < level.size(); p += 4)
			memcpy(&level[p], side == 8 ? &top[p] : quad[side % 3], 4);
		Bytes blocks(size_t(squish::GetStorageRequirements(side, side, squish::kDxt1)));
		squish::CompressImage(level.data(), side, side, blocks.data(), squish::kDxt1);
		data.append(reinterpret_cast<const char*>(blocks.data()), blocks.size());
	}
	write_file(dir_ / "quads.dds", fixtures::make_dds(8, 8, "DXT1", 0x4, true, false, data));
	ASSERT_EQ(tman.load_texture(tex_fail_fatal, 32, 0x442, 2, dir_ / "quads.dds"), 32);
	EXPECT_EQ(level_param(32, 0, GL_TEXTURE_COMPRESSED), 1);
	EXPECT_EQ(level_param(32, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
	EXPECT_EQ(level_param(32, 3, GL_TEXTURE_WIDTH), 1);

	// Level 0 as the GL decodes it is the file's image turned upside down.
	Bytes decoded(8 * 8 * 4);
	squish::DecompressImage(decoded.data(), 8, 8, data.data(), squish::kDxt1);
	const Level l = read_level(32, 0, GL_RGBA);
	ASSERT_EQ(l.width, 8);
	int wrong = 0;
	for (int r = 0; r < 8; ++r)
		if (memcmp(&l.texels[size_t(r) * 32], &decoded[size_t(7 - r) * 32], 32) != 0)
			++wrong;
	EXPECT_EQ(wrong, 0);
	// The bottom-left texel is the file's bottom-left quadrant: blue.
	EXPECT_EQ(l.texels[0], 0);
	EXPECT_EQ(l.texels[2], 255);
}

TEST_F(GLTextures, TheStartUpTexturesHoldTheirPixels)
{
	const Level grey = read_level(3, 0, GL_RGB);
	ASSERT_EQ(grey.width, 2);
	EXPECT_EQ(grey.texels, Bytes(12, 0x82));
	EXPECT_EQ(GLuint(tman.slots[3]->gl_name.load()), g_blank_gray);

	// The anti-aliased lines: level 0 holds a disc in its left half and a
	// square in its right half; level 8 is one texel of 128.
	const Level lines = read_level(5, 0, GL_ALPHA);
	ASSERT_EQ(lines.width, 256);
	ASSERT_EQ(lines.height, 128);
	auto a = [&](int col, int row) { return int(lines.texels[size_t(row) * 256 + size_t(col)]); };
	EXPECT_EQ(a(31, 31), 255); // the disc's centre, at x = y = 0.5
	EXPECT_EQ(a(0, 0), 0);
	EXPECT_EQ(a(127, 127), 0);
	EXPECT_EQ(a(128 + 10, 10), 255); // inside the square
	EXPECT_EQ(a(128 + 100, 10), 0);
	// The disc's edge ramps over about one texel.
	int partial = 0;
	for (int c = 0; c < 128; ++c)
		if (a(c, 31) > 0 && a(c, 31) < 255)
			++partial;
	EXPECT_GE(partial, 1);
	EXPECT_LE(partial, 4);
	EXPECT_EQ(read_level(5, 8, GL_ALPHA).texels, Bytes{128});
	EXPECT_EQ(read_level(5, 7, GL_ALPHA).texels, (Bytes{128, 128}));

	// Black and white are missing here: they bind as the blank grey.
	TEX_reset_bind();
	tman.bind_ref(1, 0, 0);
	EXPECT_EQ(o_tex_2d[0], int(g_blank_gray));
}

TEST_F(GLTextures, AReloadOfTheSameSizeKeepsItsNameAndShowsTheNewPixels)
{
	fixtures::PngSpec s;
	s.width = s.height = 4;
	s.colour = PNG_COLOR_TYPE_RGB;
	s.samples.assign(48, 10);
	write_file(dir_ / "a.png", fixtures::make_png(s));
	s.samples.assign(48, 200);
	write_file(dir_ / "b.png", fixtures::make_png(s));
	ASSERT_EQ(tman.load_texture(tex_fail_fatal, 33, 0x400481, 2, dir_ / "a.png"), 33);
	const int name = tman.slots[33]->gl_name;
	ASSERT_EQ(tman.load_texture(tex_fail_fatal, 33, 0x400481, 2, dir_ / "b.png"), 33);
	EXPECT_EQ(tman.slots[33]->gl_name, name);
	EXPECT_EQ(read_level(33, 0, GL_RGB).texels, Bytes(48, 200));
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(GLTextures, ATexturedQuadOfASlotShowsItsTexture)
{
	// 2 x 2, top row first in the file: blue, white over red, green.
	fixtures::PngSpec s;
	s.width = s.height = 2;
	s.colour = PNG_COLOR_TYPE_RGB;
	s.samples = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
	write_file(dir_ / "four.png", fixtures::make_png(s));
	ASSERT_EQ(tman.load_texture(tex_fail_fatal, 34, 0x400481, 2, dir_ / "four.png"), 34);

	clear_to(0, 0, 0);
	TEX_reset_bind();
	draw_slot(34, 200, 200, 200, 200, 2, 2);
	grab("tman_slot_quad");
	auto is = [&](int x, int y, int r, int g, int b) {
		const unsigned char* p = pixel(x, y);
		return p[0] == r && p[1] == g && p[2] == b;
	};
	EXPECT_TRUE(is(250, 250, 255, 0, 0));
	EXPECT_TRUE(is(350, 250, 0, 255, 0));
	EXPECT_TRUE(is(250, 350, 0, 0, 255));
	EXPECT_TRUE(is(350, 350, 255, 255, 255));
	EXPECT_TRUE(is(150, 150, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// The interface art, loaded as the shell and the wizard load it

struct Art {
	const char* file;
	int slot;
	int flags;
};

TEST_F(GLTextures, TheInterfaceArtLoadsRightWayUpWithItsColours)
{
	// The shell: the interface image through the scratch image, slot 989.
	{
		xmap_class map("RESOURCE:interface.png");
		ASSERT_NE(map.begin, nullptr);
		TEX_image_desc d{};
		unsigned char* into = scratch_array;
		ASSERT_EQ(TEX_load_png("RESOURCE:interface.png", &map, into, GL_RGBA, 0, 0, png_alpha_keep, 1, d,
				       nullptr, k_scratch_array_bytes),
			  1);
		scratch_dx = d.width;
		scratch_dy = d.height;
		ASSERT_EQ(tman.load_texture(tex_fail_silent, 989, 0x200482, 2, "scratch_array-interface"), 989);
	}
	// The shell's map and background, the wizard's label art.
	const Art art[] = {{"interface.png", 989, 0x200482},
			   {"map.png", 1008, 0x240482},
			   {"background.png", 1009, 0x240481},
			   {"elements_English.png", 990, 0x240482}};
	for (const Art& a : art) {
		if (a.slot == 989)
			continue;
		ASSERT_EQ(tman.load_texture(tex_fail_fatal, a.slot, a.flags, 2, std::string("RESOURCE:") + a.file),
			  a.slot);
	}

	for (const Art& a : art) {
		SCOPED_TRACE(a.file);
		const Decoded file = decode_png_file(resource_folder() + a.file);
		ASSERT_GT(file.width, 0);
		const bool rgba = (a.flags & 0xF) == 2;
		const Level l = read_level(a.slot, 0, rgba ? GL_RGBA : GL_RGB);
		ASSERT_EQ(l.width, file.width);
		ASSERT_EQ(l.height, file.height);
		// Texel row r is the file's row height - 1 - r; the art's gAMA says the
		// display gamma, so colours come through unchanged. Transparent
		// texels may have taken their neighbours' colour.
		const int bpp = rgba ? 4 : 3;
		int wrong = 0;
		for (int r = 0; r < l.height; ++r)
			for (int x = 0; x < l.width; ++x) {
				const unsigned char* t =
					&l.texels[(size_t(r) * size_t(l.width) + size_t(x)) * size_t(bpp)];
				const unsigned char* f = file.at(x, file.height - 1 - r);
				const int fa = file.channels == 4 ? f[3] : 255;
				if (rgba && t[3] != fa)
					++wrong;
				else if (fa != 0 && memcmp(t, f, 3) != 0)
					++wrong;
			}
		EXPECT_EQ(wrong, 0);
	}

	// Each drawn whole, at one texel a pixel where it fits, over grey.
	for (const Art& a : art) {
		clear_to(0.3f, 0.3f, 0.3f);
		TEX_reset_bind();
		const float iw = tman.tex_dx_tot(a.slot), ih = tman.tex_dy_tot(a.slot);
		const float k = std::min({1.0f, float(W) / iw, float(H) / ih});
		draw_slot(a.slot, 0, 0, iw * k, ih * k, iw, ih);
		grab(std::string("tman_art_") + std::string(a.file).substr(0, std::string(a.file).size() - 4));
	}
}

} // namespace
