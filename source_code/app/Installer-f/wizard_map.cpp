// The world map tile picker.
//
//   decision   world_map_paint, world_map_commit: presses, drags and buttons
//              over the tile grids, no GL
//   drawing    UTIL_world_map: the map, the tiles' overlays, the drag
//              rectangle and the two buttons, around the decision

#include "app/Installer-f/wizard_map.h"

#include <algorithm>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_driver.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_immediate.h"
#include "core/TEX/tman.h"
#include "core/utils/UTL_shell_globals.h"

world_map_press g_world_map_press;

namespace {

float tile_left(int i)
{
	return float(k_map_left + k_map_tile * i);
}

float tile_bottom(int j)
{
	return float(k_map_bottom + k_map_tile * j);
}

} // namespace

// ---------------------------------------------------------------------------
// Decision

bool world_map_paint(const world_map_input& in, world_map_press& press, int (&wanted)[k_tiles_lon][k_tiles_lat])
{
	// A press counts only while the map has been drawn in every frame since
	// the frame it began in; otherwise o_x and o_y belong to another gesture.
	const bool continuous = in.frame == press.last_frame + 1;
	press.last_frame = in.frame;

	if (in.btn_down) {
		press.o_x = in.mouse_x;
		press.o_y = in.mouse_y;
		press.armed = 1;
		// The tile under the press, edges included: on a shared edge the
		// tile visited last (higher longitude, then higher latitude) decides.
		for (int i = 0; i < k_tiles_lon; ++i)
			for (int j = 0; j < k_tiles_lat; ++j) {
				const float l = tile_left(i), b = tile_bottom(j);
				if (in.mouse_x >= l && in.mouse_x <= l + k_map_tile && in.mouse_y >= b &&
				    in.mouse_y <= b + k_map_tile)
					press.o_use = wanted[i][j] ? 0 : 1;
			}
	} else if (!in.btn_held || !continuous) {
		press.armed = 0;
	}
	if (!in.btn_held || !press.armed)
		return false;

	// Every tile strictly overlapping the rectangle from the press to the
	// mouse; a press exactly on a grid line overlaps none.
	const float rl = std::min(press.o_x, in.mouse_x), rr = std::max(press.o_x, in.mouse_x);
	const float rb = std::min(press.o_y, in.mouse_y), rt = std::max(press.o_y, in.mouse_y);
	bool changed = false;
	for (int i = 0; i < k_tiles_lon; ++i) {
		const float l = tile_left(i);
		if (!(l + k_map_tile > rl && l < rr))
			continue;
		for (int j = 0; j < k_tiles_lat; ++j) {
			const float b = tile_bottom(j);
			if (!(b + k_map_tile > rb && b < rt))
				continue;
			// Only a real change counts: a held drag repaints the same tiles
			// every frame, and each change costs a recomputation of the sizes.
			if (wanted[i][j] != press.o_use) {
				wanted[i][j] = press.o_use;
				changed = true;
			}
		}
	}
	return changed;
}

bool world_map_commit(bool changed, bool take_none, bool take_all)
{
	if (take_none) {
		scenery_take_none();
		changed = true;
	}
	if (take_all) {
		scenery_take_all();
		changed = true;
	}
	if (changed)
		recalc_disk_sizes();
	return changed;
}

// ---------------------------------------------------------------------------
// Drawing

world_map_input world_map_input_now()
{
	world_map_input in;
	in.mouse_x = mnw.mouse_x;
	in.mouse_y = mnw.mouse_y;
	in.btn_down = mnw.btn_down[0];
	in.btn_held = mnw.btn_held[0];
	in.frame = xtim.frame_count;
	return in;
}

void world_map_draw(const world_map_input& in, const world_map_press& press)
{
	// Positions are window coordinates: the sub-window's origin is added.
	const float ox = wins.win_x, oy = wins.win_y;
	const float tex_w = 512.0f, tex_h = 1024.0f;
	const float map_w = float(k_map_tile * k_tiles_lon), map_h = float(k_map_tile * k_tiles_lat);

	OGL_set_legacy_shader(1, 1, 1, 1, 1, 1);
	tman.bind_ref(k_map_slot, 0, 0);
	OGL_glBegin(GL_QUADS);
	OGL_Color4f(1, 1, 1, 1);
	const float s1 = map_w / tex_w, t1 = map_h / tex_h;
	OGL_TexCoord2f(0, 0);
	OGL_Vertex2f(ox + k_map_left, oy + k_map_bottom);
	OGL_TexCoord2f(0, t1);
	OGL_Vertex2f(ox + k_map_left, oy + k_map_bottom + map_h);
	OGL_TexCoord2f(s1, t1);
	OGL_Vertex2f(ox + k_map_left + map_w, oy + k_map_bottom + map_h);
	OGL_TexCoord2f(s1, 0);
	OGL_Vertex2f(ox + k_map_left + map_w, oy + k_map_bottom);

	// Each offered tile: its overlay, offered or wanted, over its square.
	float rgba[4];
	OGL_palette_color(61, 1, rgba);
	OGL_Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
	for (int i = 0; i < k_tiles_lon; ++i)
		for (int j = 0; j < k_tiles_lat; ++j) {
			if (!stg.offered[i][j])
				continue;
			const float l = ox + tile_left(i), b = oy + tile_bottom(j);
			const float r = l + k_map_tile, t = b + k_map_tile;
			const int row = (stg.wanted[i][j] ? k_map_row_wanted : k_map_row_offered) + k_map_tile * j;
			const float sl = float(k_map_tile * i) / tex_w, sr = float(k_map_tile * i + k_map_tile) / tex_w;
			const float tb = float(row) / tex_h, tt = float(row + k_map_tile) / tex_h;
			OGL_TexCoord2f(sl, tb);
			OGL_Vertex2f(l, b);
			OGL_TexCoord2f(sl, tt);
			OGL_Vertex2f(l, t);
			OGL_TexCoord2f(sr, tt);
			OGL_Vertex2f(r, t);
			OGL_TexCoord2f(sr, tb);
			OGL_Vertex2f(r, b);
		}
	OGL_glEnd();

	// The rectangle of the drag under way (none for a press the map ignores).
	if (in.btn_held && press.armed) {
		OGL_set_legacy_shader(1, 0, 1, 1, 1, 1);
		OGL_Color4f(0, 0, 0, 0.5f);
		OGL_glBegin(GL_LINE_LOOP);
		OGL_Vertex2f(ox + in.mouse_x, oy + in.mouse_y);
		OGL_Vertex2f(ox + press.o_x, oy + in.mouse_y);
		OGL_Vertex2f(ox + press.o_x, oy + press.o_y);
		OGL_Vertex2f(ox + in.mouse_x, oy + press.o_y);
		OGL_glEnd();
	}
}

// ---------------------------------------------------------------------------
// The page's call

void UTIL_world_map()
{
	const world_map_input in = world_map_input_now();
	const bool changed = world_map_paint(in, g_world_map_press, stg.wanted);
	world_map_draw(in, g_world_map_press);

	// The two buttons under the map, right-aligned with the bottom bar:
	// select none, then select all to its left.
	int none_width = 0;
	const bool take_none =
		interface_rect(k_bar_right, k_map_buttons_y, k_rect_no_scenery, -1, &none_width, 1, k_col_normal) != 0;
	const bool take_all = interface_rect(float(k_bar_right - none_width - 5), k_map_buttons_y, k_rect_all_scenery,
					     -1, nullptr, 1, k_col_normal) != 0;
	world_map_commit(changed, take_none, take_all);
}
