// The world map's decision, no window: which tiles a press and a drag paint
// and with what value, the two buttons, and the sizes recomputed after every
// change, over stg's grids and a directory of scenery files.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "app/Installer-f/engine_fixture.h"
#include "app/Installer-f/wizard_map.h"

using namespace test_support;

namespace {

using tile = std::pair<int, int>; // longitude index, latitude index
using tiles = std::set<tile>;

tiles wanted_tiles()
{
	tiles out;
	for (int i = 0; i < k_tiles_lon; ++i)
		for (int j = 0; j < k_tiles_lat; ++j)
			if (stg.wanted[i][j])
				out.insert({i, j});
	return out;
}

tiles block(int i0, int j0, int i1, int j1)
{
	tiles out;
	for (int i = i0; i <= i1; ++i)
		for (int j = j0; j <= j1; ++j)
			out.insert({i, j});
	return out;
}

// The centre of a tile, in interface units.
std::pair<float, float> centre(int i, int j)
{
	return {float(k_map_left + k_map_tile * i + 7), float(k_map_bottom + k_map_tile * j + 7)};
}

// One frame of input. `frame` 0 takes the next frame number; a gap in the
// numbers is a frame in which the map was not drawn.
struct step {
	enum kind { down, drag, up, none, all } what;
	float x = 0, y = 0;
	int frame = 0;
};

class WorldMap : public EngineTest {
protected:
	void SetUp() override
	{
		EngineTest::SetUp();
		g_world_map_press = world_map_press();
		frame_no = 100;
	}

	// Runs the steps as UTIL_world_map's decision runs them; returns, per
	// step, whether it changed anything.
	std::vector<bool> run(const std::vector<step>& steps)
	{
		std::vector<bool> changed;
		for (const step& s : steps) {
			frame_no = s.frame ? s.frame : frame_no + 1;
			world_map_input in;
			in.mouse_x = s.x;
			in.mouse_y = s.y;
			in.btn_down = s.what == step::down;
			in.btn_held = s.what == step::down || s.what == step::drag;
			in.frame = frame_no;
			const bool painted = world_map_paint(in, g_world_map_press, stg.wanted);
			changed.push_back(world_map_commit(painted, s.what == step::none, s.what == step::all));
		}
		return changed;
	}

	int frame_no = 100;
};

TEST_F(WorldMap, PressesAndDragsPaintTiles)
{
	const float line_x = float(k_map_left + 5 * k_map_tile);   // between tiles 4 and 5
	const float line_y = float(k_map_bottom + 1 * k_map_tile); // between rows 0 and 1
	struct row {
		const char* what;
		tiles before;
		std::vector<step> steps;
		tiles after;
		int o_use; // after the steps
	} rows[] = {
		{"a click toggles a tile on",
		 {},
		 {{step::down, centre(7, 9).first, centre(7, 9).second},
		  {step::up, centre(7, 9).first, centre(7, 9).second}},
		 {{7, 9}},
		 1},
		{"a second click toggles it back",
		 {},
		 {{step::down, 255, 157}, {step::up, 255, 157}, {step::down, 255, 157}, {step::up, 255, 157}},
		 {},
		 0},
		{"a drag paints the covered block with the opposite of the first tile",
		 {},
		 {{step::down, 300, 200}, {step::drag, 350, 240}, {step::drag, 400, 300}, {step::up, 400, 300}},
		 block(3, 3, 10, 10),
		 1},
		{"the same drag from a wanted tile clears the block",
		 block(0, 0, 20, 12),
		 {{step::down, 300, 200}, {step::drag, 400, 300}, {step::up, 400, 300}},
		 [] {
			 tiles t = block(0, 0, 20, 12);
			 for (const tile& c : block(3, 3, 10, 10))
				 t.erase(c);
			 return t;
		 }(),
		 0},
		{"a drag back towards the press keeps what it painted",
		 {},
		 {{step::down, 300, 200}, {step::drag, 400, 300}, {step::drag, 310, 210}, {step::up, 310, 210}},
		 block(3, 3, 10, 10),
		 1},
		{"a press on a grid line: the last tile decides and nothing is painted",
		 {{4, 0}},
		 {{step::down, line_x, 157}, {step::up, line_x, 157}},
		 {{4, 0}},
		 1},
		{"a press on a grid line then a drag paints with the last tile's opposite",
		 {{5, 0}},
		 {{step::down, line_x, 157}, {step::drag, 330, 160}, {step::up, 330, 160}},
		 {},
		 0},
		{"a press on a corner: the tile of highest longitude, then latitude, decides",
		 {{5, 1}},
		 {{step::down, line_x, line_y}, {step::up, line_x, line_y}},
		 {{5, 1}},
		 0},
		{"the map's outer edge counts as inside",
		 {},
		 {{step::down, 752, 402}, {step::drag, 745, 395}, {step::up, 745, 395}},
		 {{35, 17}},
		 1},
		{"a press outside, then a drag, paints with the previous value",
		 {},
		 {{step::down, 255, 157},
		  {step::up, 255, 157},
		  {step::down, 100, 100},
		  {step::drag, 270, 170},
		  {step::up, 270, 170}},
		 block(0, 0, 1, 1),
		 1},
		{"tiles that are not offered are painted too",
		 {},
		 {{step::down, centre(3, 5).first, centre(3, 5).second}, {step::up, 0, 0}},
		 {{3, 5}},
		 1},
		{"a press that began in a frame without the map paints nothing",
		 {},
		 {{step::down, 255, 157},
		  {step::up, 255, 157},	      // o_x, o_y from an earlier gesture
		  {step::drag, 400, 12, 200}, // held into the page's first frame
		  {step::drag, 400, 300},
		  {step::up, 400, 300}},
		 {{0, 0}},
		 1},
		{"a frame without the map in the middle of a drag ends it",
		 {},
		 {{step::down, 300, 200, 300},
		  {step::drag, 300, 200, 302},
		  {step::drag, 400, 300},
		  {step::up, 400, 300}},
		 {{3, 3}},
		 1},
		{"held from the very first frame, with no press ever seen",
		 {},
		 {{step::drag, 500, 300}, {step::drag, 700, 400}},
		 {},
		 0},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		SetUp();
		for (const tile& t : r.before)
			stg.wanted[t.first][t.second] = 1;
		run(r.steps);
		EXPECT_EQ(wanted_tiles(), r.after);
		EXPECT_EQ(g_world_map_press.o_use, r.o_use);
		TearDown();
	}
}

TEST_F(WorldMap, OnlyFramesThatChangeATileCountAsChanges)
{
	const std::vector<bool> changed = run({{step::down, 300, 200},
					       {step::drag, 300, 200}, // the same rectangle again
					       {step::drag, 302, 203}, // still tile (3, 3)
					       {step::drag, 320, 203}, // reaches (4, 3)
					       {step::up, 320, 203}});
	EXPECT_EQ(changed, (std::vector<bool>{true, false, false, true, false}));
}

// Sizes: one scenery file in each of a few tiles, none installed yet.
TEST_F(WorldMap, EveryChangeRecomputesTheSizes)
{
	const tile offered[] = {{5, 13}, {6, 13}, {20, 9}, {30, 6}};
	for (const tile& t : offered) {
		file_version_struct& v = add_file("Global Scenery/pack/tile " + std::to_string(t.first) + "_" +
							  std::to_string(t.second) + ".dsf",
						  "0123456789abcdef0123456789abcdef", "NONE");
		v.scenery = 1;
		v.lon0 = v.lon1 = t.first;
		v.lat0 = v.lat1 = t.second;
		v.download_kb = 1000;
		v.install_kb = 3000;
	}
	add_file("Aviorel", "0123456789abcdef0123456789abcdef", "NONE").install_kb = 7;
	init_directory();
	recalc_disk_sizes();
	EXPECT_EQ(stg.install_kb, 7);

	// Select all: wanted equals offered.
	EXPECT_EQ(run({{step::all}}), std::vector<bool>{true});
	EXPECT_EQ(wanted_tiles(), (tiles{std::begin(offered), std::end(offered)}));
	EXPECT_EQ(stg.files_to_get, 5);
	EXPECT_FLOAT_EQ(stg.download_kb, 4000);
	EXPECT_FLOAT_EQ(stg.install_kb, 12007);

	// A click takes one tile out.
	run({{step::down, centre(20, 9).first, centre(20, 9).second}, {step::up, 0, 0}});
	EXPECT_EQ(stg.files_to_get, 4);
	EXPECT_FLOAT_EQ(stg.install_kb, 9007);

	// Select none clears every tile, offered or not.
	stg.wanted[0][0] = 1;
	EXPECT_EQ(run({{step::none}}), std::vector<bool>{true});
	EXPECT_EQ(wanted_tiles(), tiles{});
	EXPECT_EQ(stg.files_to_get, 1);
	EXPECT_FLOAT_EQ(stg.install_kb, 7);

	// A drag over two offered tiles adds both.
	run({{step::down, centre(5, 13).first, centre(5, 13).second},
	     {step::drag, centre(6, 13).first, centre(6, 13).second},
	     {step::up, 0, 0}});
	EXPECT_EQ(wanted_tiles(), (tiles{{5, 13}, {6, 13}}));
	EXPECT_EQ(stg.files_to_get, 3);
	EXPECT_FLOAT_EQ(stg.download_kb, 2000);
}

} // namespace
