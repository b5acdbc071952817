// The world map drawn on a real context (Mesa under Xvfb) with the committed
// "map.png" loaded as the program loads it: each offered tile shows its
// overlay from the texture's "offered" or "wanted" rows at its map position,
// the rest shows the map itself, north up and east to the right.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/wizard_map.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/tman.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_window.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

const int W = k_gl_window_width, H = k_gl_window_height;

class WorldMapDrawn : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_GL_WINDOW();
		wins = wins_class{};
		wins.pix_w = W;
		wins.pix_h = H;
		wins.cur_win = 0;
		OGL_pix_specs(0);
		g_vbo.init(131072, 32768);
		standard_ogl_state();
		scratch_array = scratch_array_storage;
		reno.tex_res = 5;
		tman.TEX_init();
		// As the program loads the map at start-up.
		ASSERT_EQ(tman.load_texture(tex_fail_fatal, k_map_slot, 0x240482, 2, "RESOURCE:map.png"), k_map_slot);
		colr.col_assign(61, 1, 1, 1);
		stg = stg_class();
		g_world_map_press = world_map_press();
		read_texture();
	}
	void TearDown() override
	{
		tman.unload_texture(k_map_slot);
		for (size_t i = 0; i < tman.slots.size(); ++i)
			if (TEX_obj* t = tman.slots[i]) {
				if (i < tman_first_dynamic_slot) {
					tman.unload_texture(int(i));
				} else {
					t->ref_count = 1;
					t->release_kill();
				}
			}
		tman.slots.clear();
		tman.path_to_slot.clear();
		glExt.glDeleteTextures(1, &g_blank_gray);
		g_blank_gray = 0;
		TEX_reset_bind();
		OGL_release_static_gl_objects();
		reno.tex_res = 0;
		stg = stg_class();
	}

	void read_texture()
	{
		tman.bind_ref(k_map_slot, 0, 0);
		glExt.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tex_w_);
		glExt.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &tex_h_);
		texels_.assign(size_t(tex_w_) * size_t(tex_h_) * 4, 0);
		glExt.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data());
	}
	// Texel (s, t) of the map texture, t from the bottom.
	const unsigned char* texel(int s, int t) const
	{
		return &texels_[(size_t(t) * size_t(tex_w_) + size_t(s)) * 4];
	}

	// One frame of the map with the given input; the frame is read back.
	void draw(const world_map_input& in, const std::string& shot)
	{
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
		TEX_reset_bind();
		world_map_paint(in, g_world_map_press, stg.wanted);
		world_map_draw(in, g_world_map_press);
		frame_ = gl_read_pixels(0, 0, W, H);
		std::printf("screenshot: %s\n", write_png_screenshot(shot, W, H, frame_).c_str());
		gl_swap();
	}
	const unsigned char* pixel(int x, int y) const { return &frame_[(size_t(y) * W + size_t(x)) * 4]; }

	// The pixel drawn at texel offset (dx, dy) inside tile (i, j), against
	// the texel of the region whose first row is `row0`.
	::testing::AssertionResult tile_shows(int i, int j, int row0) const
	{
		for (int dy : {1, 7, 12})
			for (int dx : {1, 7, 12}) {
				const unsigned char* p =
					pixel(k_map_left + k_map_tile * i + dx, k_map_bottom + k_map_tile * j + dy);
				const unsigned char* t = texel(k_map_tile * i + dx, row0 + k_map_tile * j + dy);
				for (int c = 0; c < 3; ++c)
					if (std::abs(int(p[c]) - int(t[c])) > 2)
						return ::testing::AssertionFailure()
						       << "tile (" << i << ", " << j << ") at +" << dx << "+" << dy
						       << " shows " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
						       << " where row " << row0 << " has " << int(t[0]) << ","
						       << int(t[1]) << "," << int(t[2]);
			}
		return ::testing::AssertionSuccess();
	}
	// The map picture's colour in the middle of a tile: land is green over
	// blue, water and ice are not.
	bool land(int i, int j) const
	{
		const unsigned char* p = pixel(k_map_left + k_map_tile * i + 7, k_map_bottom + k_map_tile * j + 7);
		return p[1] > p[2];
	}

	int tex_w_ = 0, tex_h_ = 0;
	std::vector<unsigned char> texels_, frame_;
};

TEST_F(WorldMapDrawn, TilesSampleTheirOverlayRows)
{
	ASSERT_EQ(tex_w_, 512);
	ASSERT_EQ(tex_h_, 1024);
	// Offered and not wanted, offered and wanted, not offered.
	const int offered_only[][2] = {{20, 9}, {3, 5}, {0, 0}, {35, 17}};
	const int wanted[][2] = {{21, 9}, {4, 5}, {35, 0}, {0, 17}};
	for (auto& t : offered_only)
		stg.offered[t[0]][t[1]] = 1;
	for (auto& t : wanted)
		stg.offered[t[0]][t[1]] = stg.wanted[t[0]][t[1]] = 1;
	stg.wanted[10][13] = 1; // wanted, not offered: the map shows through

	draw(world_map_input(), "wizard_map_overlays");
	for (auto& t : offered_only)
		EXPECT_TRUE(tile_shows(t[0], t[1], k_map_row_offered));
	for (auto& t : wanted)
		EXPECT_TRUE(tile_shows(t[0], t[1], k_map_row_wanted));
	for (auto& t : std::vector<std::vector<int>>{{10, 13}, {22, 9}, {17, 0}, {17, 17}})
		EXPECT_TRUE(tile_shows(t[0], t[1], k_map_row_map));
	// Outside the map: the background.
	for (auto [x, y] : {std::pair{k_map_left - 2, 200},
			    {k_map_left + 14 * 36 + 1, 200},
			    {400, k_map_bottom + 14 * 18 + 1},
			    {400, k_map_bottom - 2}})
		EXPECT_NEAR(int(pixel(x, y)[1]), 77, 1) << x << ", " << y;
}

TEST_F(WorldMapDrawn, NorthIsUpAndEastIsRight)
{
	draw(world_map_input(), "wizard_map_plain");
	EXPECT_TRUE(land(20, 9)) << "0-10 N, 20-30 E: central Africa";
	EXPECT_FALSE(land(3, 5)) << "30-40 S, 150-140 W: the South Pacific";
	EXPECT_TRUE(land(10, 13)) << "40-50 N, 80-70 W: the north-east of America";
	EXPECT_FALSE(land(15, 9)) << "0-10 N, 30-20 W: the Atlantic";
	EXPECT_FALSE(land(17, 16)) << "70-80 N, 10-0 W: the Greenland Sea";
	EXPECT_TRUE(land(27, 15)) << "60-70 N, 90-100 E: Siberia";
	EXPECT_FALSE(land(27, 3)) << "50-60 S, 90-100 E: the Southern Ocean";
}

TEST_F(WorldMapDrawn, AClickSwitchesTheTileToTheWantedRowInTheSameFrame)
{
	stg.offered[20][9] = 1;
	world_map_input in;
	in.mouse_x = k_map_left + 14 * 20 + 7;
	in.mouse_y = k_map_bottom + 14 * 9 + 7;
	in.btn_down = in.btn_held = 1;
	in.frame = 1;
	draw(in, "wizard_map_click");
	EXPECT_EQ(stg.wanted[20][9], 1);
	EXPECT_TRUE(tile_shows(20, 9, k_map_row_wanted));
}

TEST_F(WorldMapDrawn, ADragShowsItsRectangle)
{
	for (int i = 0; i < 36; ++i)
		for (int j = 0; j < 18; ++j)
			stg.offered[i][j] = 1;
	world_map_input in;
	in.mouse_x = 300;
	in.mouse_y = 200;
	in.btn_down = in.btn_held = 1;
	in.frame = 1;
	draw(in, "wizard_map_drag_start");
	in.btn_down = 0;
	in.mouse_x = 400;
	in.mouse_y = 300;
	in.frame = 2;
	draw(in, "wizard_map_drag");
	EXPECT_TRUE(tile_shows(6, 6, k_map_row_wanted));
	EXPECT_TRUE(tile_shows(12, 6, k_map_row_offered));
	// The rectangle's edge darkens the tile it crosses.
	const unsigned char* edge = pixel(350, 300);
	const unsigned char* beside = pixel(350, 303);
	EXPECT_LT(int(edge[0]) + edge[1] + edge[2], int(beside[0]) + beside[1] + beside[2]);
}

} // namespace
