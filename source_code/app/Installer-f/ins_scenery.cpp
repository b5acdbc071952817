// The install filter and the scenery tile grids of stg.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/APP_settings.h"

namespace {

int g_want_sim = 1;
int g_want_scenery = 1;
int g_want_regional = 0;
int g_want_global = 0;

// The default selection: three areas of longitude and latitude indices.
struct tile_area {
	int lon0, lon1, lat0, lat1;
};
const tile_area k_default_areas[] = {{5, 12, 12, 16}, {17, 19, 13, 15}, {29, 33, 5, 8}};

} // namespace

void set_install_filter(int want_sim, int want_scenery, int want_split)
{
	g_want_sim = want_sim;
	g_want_scenery = want_scenery;
	g_want_regional = g_want_global = want_split ? 1 : 0;
}

bool ins_passes_filter(const file_version_struct& v)
{
	if ((v.region & k_region_regional) && !g_want_regional)
		return false;
	if ((v.region & k_region_global) && !g_want_global)
		return false;
	if (v.scenery && !g_want_scenery)
		return false;
	if (!v.scenery && !g_want_sim)
		return false;
	return v.os == 0 || v.os == stg.os;
}

void init_directory()
{
	stg.download_kb = stg.install_kb = 0;
	stg.files_to_get = stg.files_to_delete = 0;
	for (auto& column : stg.offered)
		for (int& cell : column)
			cell = 0;
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		const file_version_struct& v = h.versions.back();
		if (!v.scenery)
			continue;
		// Tile ranges come from downloaded data: only cells on the grid count,
		// and the range is cut to the grid before it is walked, so that a
		// range reaching INT_MAX neither overflows nor takes forever.
		const int lon1 = std::min(v.lon1, k_tiles_lon - 1), lat1 = std::min(v.lat1, k_tiles_lat - 1);
		for (int lon = std::max(v.lon0, 0); lon <= lon1; ++lon)
			for (int lat = std::max(v.lat0, 0); lat <= lat1; ++lat)
				stg.offered[lon][lat] = 1;
	}
}

void scenery_take_all()
{
	for (int lon = 0; lon < k_tiles_lon; ++lon)
		for (int lat = 0; lat < k_tiles_lat; ++lat)
			stg.wanted[lon][lat] = stg.offered[lon][lat];
}

void scenery_take_none()
{
	for (auto& column : stg.wanted)
		for (int& cell : column)
			cell = 0;
}

void scenery_from_install(int preset)
{
	scenery_take_none();
	if (preset) {
		for (const tile_area& a : k_default_areas)
			for (int lon = a.lon0; lon <= a.lon1; ++lon)
				for (int lat = a.lat0; lat <= a.lat1; ++lat)
					stg.wanted[lon][lat] = 1;
		return;
	}

	const std::string scenery = dest_dir_path + "Global Scenery/";
	std::vector<std::string> packs;
	std::vector<file_type_t> kinds;
	if (opensave_getitems(scenery, file_type_file, packs, kinds) <= 0)
		return;
	std::vector<std::string> names;
	std::vector<file_type_t> name_kinds;
	for (size_t p = 0; p < packs.size(); ++p) {
		if (kinds[p] != file_type_folder)
			continue;
		const std::string nav = scenery + packs[p] + "/Earth nav data/";
		if (!dir_exists(nav))
			continue; // a pack without navigation data has no tiles to offer
		for (int lon = 0; lon < k_tiles_lon; ++lon)
			for (int lat = 0; lat < k_tiles_lat; ++lat) {
				char tile[16];
				snprintf(tile, sizeof tile, "%+03d%+04d/", 10 * lat - 90, 10 * lon - 180);
				if (opensave_getitems(nav + tile, file_type_file, names, name_kinds) > 0)
					stg.wanted[lon][lat] = 1;
			}
	}
}
