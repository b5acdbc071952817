// A table in a real window (Mesa under Xvfb): a pushed controller holds a
// tree whose table shows a small model; a press offered to the dispatcher, as
// the window delegate offers it, starts editing a text cell that has a
// disclosure triangle, whose width comes from "disclose.png" loaded through
// the texture manager from the working folder. The test draws the table
// itself (the toolkit's drawing is not part of it): cell texts, the triangles
// and the editor through OGLE_Draw; the edited cell must hold text pixels. A
// screenshot goes to <build>/test_screens/.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/GUI/GUI_table.h"
#include "core/GUI/GUI_utils.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_text.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_window.h"
#include "support/test_support.h"
#include "table_fakes.h"

using namespace test_support;
using namespace gui_test;

namespace {

const int W = k_gl_window_width, H = k_gl_window_height;

// Palette entries the drawing uses.
enum { k_back = 100, k_grid = 101, k_text = 0, k_orange = 66, k_tri = 112 };

// A 16 by 16 right-pointing triangle, white on transparent, bottom row first.
std::vector<unsigned char> triangle_pixels()
{
	std::vector<unsigned char> p(16 * 16 * 4, 0);
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 16; ++x) {
			const int half = 8 - std::abs(y - 8);
			if (x >= 3 && x - 3 < half) {
				unsigned char* px = &p[size_t((y * 16 + x) * 4)];
				px[0] = px[1] = px[2] = px[3] = 255;
			}
		}
	return p;
}

class TableWindow : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_GL_WINDOW();
		saved_colr_ = colr;
		wins = wins_class{};
		wins.pix_w = W;
		wins.pix_h = H;
		wins.win_w = W;
		wins.win_h = H;
		wins.cur_win = 0;
		wins.ui_scale = 1;
		OGL_pix_specs(0);
		g_vbo.init(131072, 32768);
		standard_ogl_state();
		scratch_array = scratch_array_storage;
		reno.tex_res = 5;
		tman.TEX_init();
		colr.col_assign(k_back, 0.10f, 0.12f, 0.16f);
		colr.col_assign(k_grid, 0.35f, 0.38f, 0.45f);
		colr.col_assign(k_text, 1, 1, 1);
		colr.col_assign(k_orange, 1, 0.5f, 0);
		colr.col_assign(k_tri, 1, 1, 1);

		// The interface images of the working folder.
		char buf[4096];
		ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
		old_cwd_ = buf;
		ASSERT_EQ(chdir(dir_.path().c_str()), 0);
		std::filesystem::create_directories("Resources/bitmaps/interface");
		const std::vector<unsigned char> tri = triangle_pixels();
		ASSERT_TRUE(write_png_to_disk("Resources/bitmaps/interface/disclose.png", 16, 16, 4, tri.data()));
		s_tex_map.clear();
	}
	void TearDown() override
	{
		gui_widget_controller::controller_stack.clear();
		gui_forget_popup_focus(gui_get_popup_focus());
		s_tex_map.clear();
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
		glExt.glDeleteTextures(1, &g_blank_gray);
		g_blank_gray = 0;
		TEX_reset_bind();
		OGL_release_static_gl_objects();
		colr = saved_colr_;
		reno.tex_res = 0;
		EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
	}

	// The whole table drawn as a user would see it: the grid, each cell's
	// shown text (the edited one through the editor), the triangles.
	void draw(pnl_table& t, fake_content& model)
	{
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(0, 0, 0, 1);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
		standard_ogl_state();
		OGL_fillrect(k_back, 1, 0, 0, W, H);
		OGL_string(k_text, float(t.bounds[0]), float(t.bounds[3]) + 12, "Scenery packages", 9999, 1, 0, 1);
		const res_info_t* tri = fetch_resource("disclose.png", true);
		for (int r = 0; r < model.rows; ++r)
			for (int c = 0; c < model.columns; ++c) {
				float cell[4];
				t.cell_rect(c, r, cell);
				OGL_line(k_grid, 1, cell[0], cell[1], cell[2], cell[1]);
				OGL_line(k_grid, 1, cell[0], cell[1], cell[0], cell[3]);
				pnl_cell_content content;
				model.get_cell(c, r, &content);
				float left = cell[0] + 10.0f * float(content.indent);
				if (content.disclosure) {
					const float tw = float(tri->tex->src_width), th = float(tri->tex->src_width);
					const float s = tw / tman.tex_dx_tot(tri->tex->slot),
						    tt = th / tman.tex_dy_tot(tri->tex->slot);
					const float y0 = cell[1] + 0.5f * (t.row_height - th);
					OGL_2dquad(tri->tex->slot, k_tri, 1, left, y0, 0, 0, left, y0 + th, 0, tt,
						   left + tw, y0 + th, s, tt, left + tw, y0, s, 0, 1, 1);
					left += 0.5f * tw;
				}
				if (t.editing && c == t.edit_column && r == t.edit_row) {
					OGL_nest_scissors keep;
					OGL_scissors_win(cell[0], cell[1], cell[2] - cell[0], cell[3] - cell[1]);
					OGLE_Draw(t.editor.rec(), 1);
					continue;
				}
				OGL_string(k_text, left + 4, cell[1] + 0.3f * t.row_height, t.format_content(content),
					   9999, 0, 0, 1);
			}
		OGL_line(k_grid, 1, float(t.bounds[0]), float(t.bounds[3]), float(t.bounds[2]), float(t.bounds[3]));
		OGL_line(k_grid, 1, float(t.bounds[2]), float(t.bounds[1]), float(t.bounds[2]), float(t.bounds[3]));
		OGL_current_ctx()->set_scissor_test(false);
	}

	// Pixels in the rectangle (window pixels) much brighter than the
	// background: the ink of white text.
	static int ink(const std::vector<unsigned char>& frame, const float r[4])
	{
		int n = 0;
		for (int y = int(r[1]) + 1; y < int(r[3]) - 1; ++y)
			for (int x = int(r[0]) + 1; x < int(r[2]) - 1; ++x) {
				const unsigned char* p = &frame[(size_t(y) * W + size_t(x)) * 4];
				if (p[0] > 200 && p[1] > 170 && p[2] > 120)
					++n;
			}
		return n;
	}

	TempDir dir_;
	std::string old_cwd_;
	colr_class saved_colr_;
};

TEST_F(TableWindow, APressThroughTheDispatcherEditsATextCellWithATriangle)
{
	// The model: names with triangles, sizes, check boxes.
	fake_content model(3, 4);
	const char* names[] = {"Europe", "North America", "Asia", "Africa"};
	for (int r = 0; r < 4; ++r) {
		pnl_cell_content& n = model.cell(0, r);
		n.kind = pnl_cell_text;
		n.text = names[3 - r]; // rows count from the bottom
		n.disclosure = 1;
		n.indent = r == 1 ? 1 : 0;
		n.editable = 1;
		n.expandable = 1;
		pnl_cell_content& s = model.cell(1, r);
		s.kind = pnl_cell_int;
		s.value = 1200 + 345 * r;
		s.editable = 1;
		pnl_cell_content& b = model.cell(2, r);
		b.kind = 7;
		b.value = r % 2;
		b.editable = 1;
	}

	gui_widget root;
	root.bounds[2] = W;
	root.bounds[3] = H;
	pnl_table table(&model, 24, &root);
	const int b[4] = {200, 300, 700, 420};
	table.set_bounds(b);
	table.column_rights = {260, 400, 500};
	gui_widget_controller controller;
	controller.top_widget = &root;
	gui_widget_controller::controller_stack.push_back(&controller);

	// Four rows of 24 at the top of 120 leave a spare 24 below them:
	// "North America" is row 2, from 300 + 24 + 48 = 372 to 396; its
	// content starts past the triangle's half width.
	const click_event_info_t press{260, 384, 0, 1, double(xtim.elapsed.load())};
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(press, 1), 0);
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], &table);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_up(press), 0);
	ASSERT_EQ(table.editing, 1);
	EXPECT_EQ(table.edit_column, 0);
	EXPECT_EQ(table.edit_row, 2);
	EXPECT_EQ(table.edit_text, "North America");
	EXPECT_EQ(gui_resource_x("disclose.png"), 16);
	EXPECT_EQ(table.edit_indent, 8);
	EXPECT_TRUE(table.keyboard.focus_request);
	int s = -1, e = -1;
	OGLE_GetSelection(table.editor.rec(), &s, &e);
	EXPECT_EQ(s, 0);
	EXPECT_EQ(e, 13);
	EXPECT_EQ(s_tex_map.size(), 1u);
	EXPECT_EQ(s_tex_map.begin()->second.tex->name, "Resources/bitmaps/interface/disclose.png");

	draw(table, model);
	const std::vector<unsigned char> frame = gl_read_pixels(0, 0, W, H);
	std::printf("screenshot: %s\n", write_png_screenshot("gui_table_edit", W, H, frame).c_str());
	gl_swap();

	float edited[4], other[4], empty_row[4];
	table.cell_rect(0, 2, edited);
	edited[0] += table.edit_indent;
	table.cell_rect(1, 2, other);
	table.cell_rect(2, 2, empty_row);
	EXPECT_GT(ink(frame, edited), 40) << "the editor drew no text";
	EXPECT_GT(ink(frame, other), 20) << "the cell text is missing";
	// The edited cell shows its selection: orange pixels behind the text.
	int orange = 0;
	for (int y = int(edited[1]) + 2; y < int(edited[3]) - 2; ++y)
		for (int x = int(edited[0]) + 2; x < int(edited[2]) - 2; ++x) {
			const unsigned char* p = &frame[(size_t(y) * W + size_t(x)) * 4];
			orange += p[0] > 100 && p[1] > 40 && p[1] < p[0] - 30 && p[2] < 90;
		}
	EXPECT_GT(orange, 50);
	EXPECT_EQ(ink(frame, empty_row), 0); // check boxes show no text
	EXPECT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
	gui_widget_controller::controller_stack.clear();
}

} // namespace
