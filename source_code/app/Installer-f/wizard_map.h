#ifndef WIZARD_MAP_H
#define WIZARD_MAP_H

// The world map of 10-degree scenery tiles on the pages that choose scenery:
// 36 by 18 tiles showing what the release offers and what the user wants,
// painted in or out with the mouse, with buttons to select all or no scenery;
// every change has the engine recompute the download and install sizes. Its
// state is stg's `offered` and `wanted` grids ([longitude index][latitude
// index]). Main thread only.
//
// The decision (which tiles a press and drag paint, and with what) is plain
// code over the frame's input, apart from the drawing, so that it can be
// driven without a window:
//
//   frame                          o_x, o_y        o_use            paints
//   left button went down          the mouse       !wanted of the   tiles strictly overlapping the
//   (the map is drawn)                             tile(s) under it rectangle (o, mouse): a press
//                                                  (edges inclusive, inside a tile toggles it, one
//                                                  the last wins)   on a grid line paints nothing
//   held, the press came in a      kept            kept             the same, with o_use
//   frame that drew the map and
//   the map was drawn every frame
//   since
//   held, otherwise (a press       kept            kept             nothing
//   begun on another page, or a
//   frame without the map between)
//   not held                       kept            kept             nothing
//
// A press outside the map keeps o_use, so dragging from there across the map
// paints with the value of the previous press.

#include "core/TEX/tman.h"
#include "core/utils/APP_settings.h"

// Geometry in interface units from the current sub-window's origin, y up.
inline constexpr int k_map_left = 248;	    // x of the map's west edge
inline constexpr int k_map_bottom = 150;    // y of its south edge
inline constexpr int k_map_tile = 14;	    // side of one tile, in units and in texels
inline constexpr int k_map_buttons_y = 122; // bottom of Select All and Select None, under the map
inline constexpr int k_map_slot = tman_slot_map;
// Texture rows (from the bottom) where the map picture and the two overlays
// begin; each tile of an overlay sits at its map position.
inline constexpr int k_map_row_map = 0, k_map_row_offered = 252, k_map_row_wanted = 504;

// The frame's input the map reads (from mnw and the frame clock).
struct world_map_input {
	float mouse_x = 0, mouse_y = 0;
	int btn_down = 0; // the left button went down this frame
	int btn_held = 0; // it is held
	int frame = 0;	  // the frame's number (xtim's frame_count)
};

// What the map keeps between frames.
struct world_map_press {
	float o_x = 0, o_y = 0; // where the left button last went down
	int o_use = 0;		// the value the current drag paints
	int armed = 0;		// the held press began in a frame that drew the map
	int last_frame = -2;	// the last frame that drew the map
};

// One frame of presses and drags over `wanted`; returns whether a tile's
// value changed.
bool world_map_paint(const world_map_input& in, world_map_press& press, int (&wanted)[k_tiles_lon][k_tiles_lat]);

// The rest of a frame's decision on stg: the select-none button, then the
// select-all button (each a change), then, when anything changed this frame,
// the engine's recalc_disk_sizes. Returns whether anything changed.
bool world_map_commit(bool changed, bool take_none, bool take_all);

// This frame's input, from mnw and the frame clock.
world_map_input world_map_input_now();

// Draws the map picture, the overlay of every offered tile (wanted or not)
// and, while a press the map follows is held, the drag's rectangle.
void world_map_draw(const world_map_input& in, const world_map_press& press);

// The map's press state, kept across frames and pages.
extern world_map_press g_world_map_press;

// Draws the map into the current frame and handles it: paints tiles, draws
// the select-all and select-none buttons, recomputes sizes after a change.
// The calling page draws the disk-space report and decides about Next.
void UTIL_world_map();

#endif
