// The scenery tile grids of stg and the install filter.

#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <filesystem>

#include "app/Installer-f/engine_fixture.h"
#include "core/utils/UTL_log.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// A well-formed 32-hex-digit digest, so every FILE record passes the reader's checksum field.
const std::string md5a = "0123456789abcdef0123456789abcdef";

// A grid position as a lon index and a lat index; the defaulted == lets vectors of cells be
// compared in EXPECT_EQ, and << prints one in a failure.
struct cell {
	int lon, lat;
	bool operator==(const cell&) const = default;
};
std::ostream& operator<<(std::ostream& o, const cell& c)
{
	return o << "(" << c.lon << ", " << c.lat << ")";
}

// Lists the nonzero cells by lon, then by lat within it, the order in which the expected vectors
// below are written.
std::vector<cell> cells_of(const int (&grid)[k_tiles_lon][k_tiles_lat])
{
	std::vector<cell> out;
	for (int lon = 0; lon < k_tiles_lon; ++lon)
		for (int lat = 0; lat < k_tiles_lat; ++lat)
			if (grid[lon][lat])
				out.push_back({lon, lat});
	return out;
}

void fill(int (&grid)[k_tiles_lon][k_tiles_lat], int value)
{
	for (auto& column : grid)
		for (int& c : column)
			c = value;
}

class Scenery : public EngineTest {
protected:
	static void SetUpTestSuite() { aviorel_log_start(); }
	// Writes a directory file with the three header lines the reader needs before the body and
	// requires it to be read into sim_info.
	void read_directory(const std::string& body)
	{
		write_file(dest / "directory.txt", "I\n1004 version\nINSTALLER\n" + body);
		ASSERT_EQ(UTL_read_directory(dest / "directory.txt", sim_info, ins_src_cdn), k_read_ok);
	}
	// A FILE record of flags, a tile range from lon0/lat0 to lon1/lat1 and the path; flag 8 is
	// what the test below offers as scenery, flag 0 is not.
	static std::string file_line(int flags, int lon0, int lat0, int lon1, int lat1, const std::string& path)
	{
		return "FILE " + std::to_string(flags) + " 1 " + std::to_string(lon0) + " " + std::to_string(lat0) +
		       " " + std::to_string(lon1) + " " + std::to_string(lat1) + " 1 1 " + md5a + " " + path + "\n";
	}
};

TEST_F(Scenery, OfferedTilesComeFromTheCurrentVersionsOfSceneryFiles)
{
	// a.dsf spans lon 10 to 11 at lat 12, giving (10, 12) and (11, 12); c.dsf keeps its tile
	// despite the extra flag bits; e.dsf's newest version has flag 0, so (3, 3) stays off.
	read_directory(file_line(8, 10, 12, 11, 12, "Global Scenery/+30-080/a.dsf") +
		       // Corners of the grid.
		       file_line(8, 0, 0, 0, 0, "Global Scenery/-90-180/b.dsf") +
		       file_line(8 | 0x30 | 2, 35, 17, 35, 17, "Global Scenery/+80+170/c.dsf") +
		       // Not scenery: its tile fields mean nothing.
		       file_line(0, 20, 5, 20, 5, "Resources/d.txt") +
		       // Only the newest version of a path counts.
		       file_line(8, 3, 3, 3, 3, "Global Scenery/e.dsf") +
		       file_line(0, 0, 0, 0, 0, "Global Scenery/e.dsf"));
	// Stale totals and offers, so the test sees init_directory clear them.
	stg.download_kb = stg.install_kb = 5;
	stg.files_to_get = stg.files_to_delete = 5;
	fill(stg.offered, 1);

	init_directory();
	EXPECT_EQ(cells_of(stg.offered), (std::vector<cell>{{0, 0}, {10, 12}, {11, 12}, {35, 17}}));
	EXPECT_EQ(stg.download_kb + stg.install_kb, 0.0f);
	EXPECT_EQ(stg.files_to_get + stg.files_to_delete, 0);

	fill(stg.wanted, 1);
	scenery_take_all();
	EXPECT_EQ(cells_of(stg.wanted), cells_of(stg.offered));
	scenery_take_none();
	EXPECT_TRUE(cells_of(stg.wanted).empty());

	// A directory without scenery offers nothing, so taking all takes none.
	read_directory(file_line(0, 0, 0, 0, 0, "a.txt"));
	init_directory();
	scenery_take_all();
	EXPECT_TRUE(cells_of(stg.offered).empty());
	EXPECT_TRUE(cells_of(stg.wanted).empty());
}

// The grid runs from lon 0 to 35 and lat 0 to 17: -5..0 by 17..40 cuts to (0, 17), 36 lies wholly
// outside, and INT_MIN..INT_MAX fills the whole grid, checked by count.
TEST_F(Scenery, TileRangesBeyondTheGridAreCutToIt)
{
	// Records filled by hand, past the reader's own checks.
	struct {
		int lon0, lat0, lon1, lat1;
		std::vector<cell> offered;
	} cases[] = {
		{-5, 17, 0, 40, {{0, 17}}},
		{35, -3, 99, 0, {{35, 0}}},
		{36, 0, 36, 0, {}},
		{2, 2, 1, 2, {}}, // an empty range
		{INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
	};
	for (const auto& c : cases) {
		sim_info = sim_info_struct();
		file_version_struct v;
		v.scenery = 1;
		v.lon0 = c.lon0, v.lat0 = c.lat0, v.lon1 = c.lon1, v.lat1 = c.lat1;
		// One file entry holding this one version; sim_info is reset first so it is the only
		// entry.
		sim_info.files.push_back({{v}});
		init_directory();
		if (c.lon0 == INT_MIN)
			EXPECT_EQ(cells_of(stg.offered).size(), size_t(k_tiles_lon * k_tiles_lat));
		else
			EXPECT_EQ(cells_of(stg.offered), c.offered) << c.lon0 << " " << c.lat0;
	}
}

// Tile folders are 10-degree cells: +40-080 gives lon (-80+180)/10 = 10 and lat (40+90)/10 = 13,
// and -90-180 gives (0, 0). A folder with anything in it, a subfolder too, counts; an empty one
// does not. The grid is filled first to show it is replaced, not added to.
TEST_F(Scenery, InstalledTilesAreThoseWithNavigationData)
{
	const std::string gs = dest / "Global Scenery/";
	fill(stg.wanted, 1);
	scenery_from_install(0); // no "Global Scenery/" at all
	EXPECT_TRUE(cells_of(stg.wanted).empty());

	fs::create_directories(gs + "Pack A/Earth nav data/+40-080");
	write_file(gs + "Pack A/Earth nav data/+40-080/+44-075.dsf", "x");
	fs::create_directories(gs + "Pack A/Earth nav data/+00+000"); // empty: not installed
	fs::create_directories(gs + "Pack B/Earth nav data/-90-180/sub");
	fs::create_directories(gs + "Pack B/Earth nav data/+80+170");
	write_file(gs + "Pack B/Earth nav data/+80+170/x.dsf", "x");
	fs::create_directories(gs + "Pack C"); // no navigation data
	write_file(gs + "+10+010", "a file, not a pack");
	fill(stg.wanted, 1);
	scenery_from_install(0);
	EXPECT_EQ(cells_of(stg.wanted), (std::vector<cell>{{0, 0}, {10, 13}, {35, 17}}));
}

TEST_F(Scenery, TheDefaultSelectionIsThreeAreas)
{
	scenery_from_install(1);
	const std::vector<cell> on = cells_of(stg.wanted);
	EXPECT_EQ(on.size(), 69u); // 8 x 5 + 3 x 3 + 5 x 4
	// Cells just inside the areas, then cells just outside them.
	for (const cell c : {cell{5, 12}, cell{12, 16}, cell{17, 13}, cell{19, 15}, cell{29, 5}, cell{33, 8}})
		EXPECT_NE(std::find(on.begin(), on.end(), c), on.end()) << c;
	for (const cell c : {cell{4, 12}, cell{12, 17}, cell{20, 13}, cell{33, 9}})
		EXPECT_EQ(std::find(on.begin(), on.end(), c), on.end()) << c;
}

// Regions 0x10 and 0x20 pass only as scenery and only with the split on; a file's os passes when
// it is 0 or equals the asked os, and an asked os of 0 takes only files of os 0.
TEST(InstallFilter, WhichFilesTakePart)
{
	struct {
		int want_sim, want_scenery, want_split, stg_os;
		int os, region, scenery;
		bool passes;
	} cases[] = {
		// set_install_filter(1, 0, 0): plain files of the OS only.
		{1, 0, 0, 1, 1, 0, 0, true},
		{1, 0, 0, 1, 0, 0, 0, true},
		{1, 0, 0, 1, 1, 0, 1, false},
		{1, 0, 0, 1, 1, 0x10, 0, false},
		{1, 0, 0, 1, 1, 0x20, 0, false},
		// set_install_filter(0, 1, 1): scenery only, regional and global too.
		{0, 1, 1, 1, 0, 0x30, 1, true},
		{0, 1, 1, 1, 0, 0x10, 1, true},
		{0, 1, 1, 1, 0, 0, 0, false},
		{0, 1, 1, 1, 0, 0x20, 0, false},
		// Without the split, scenery of a set stays out.
		{1, 1, 0, 1, 0, 0x20, 1, false},
		{1, 1, 0, 1, 0, 0, 1, true},
		// The operating system: its own or 0; with 0 asked, only 0.
		{1, 1, 1, 1, 2, 0, 0, false},
		{1, 1, 1, 2, 2, 0, 0, true},
		{1, 1, 1, 3, 0, 0, 0, true},
		{1, 1, 1, 0, 0, 0, 0, true},
		{1, 1, 1, 0, 3, 0, 0, false},
	};
	// Starts from a fresh stg and at the end resets it again and leaves the filter at (1, 1, 0),
	// so other tests see neither this test's os nor its filter.
	stg = stg_class();
	for (const auto& c : cases) {
		set_install_filter(c.want_sim, c.want_scenery, c.want_split);
		stg.os = c.stg_os;
		file_version_struct v;
		v.os = c.os;
		v.region = c.region;
		v.scenery = c.scenery;
		EXPECT_EQ(ins_passes_filter(v), c.passes)
			<< "filter " << c.want_sim << c.want_scenery << c.want_split << ", asked os " << c.stg_os
			<< ", file os " << c.os << " region " << c.region << " scenery " << c.scenery;
	}
	stg = stg_class();
	set_install_filter(1, 1, 0);
}

} // namespace
