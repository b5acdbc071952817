// Choosing files: for every file of the chosen version, whether to download
// it (new or replaced), delete it, or leave it alone, asking the user before
// overwriting or deleting a file the user changed; and the disk totals.

#include <algorithm>
#include <string>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_log.h"

void get_path_with_path(std::string& out, const std::string& path)
{
	out = UTL_path_parent(path);
}

namespace {

// Whether any wanted tile lies in the file's rectangle (an empty or
// off-grid rectangle holds none).
bool in_wanted_tile(const file_version_struct& v)
{
	const int lon0 = std::max(v.lon0, 0), lon1 = std::min(v.lon1, int(k_tiles_lon) - 1);
	const int lat0 = std::max(v.lat0, 0), lat1 = std::min(v.lat1, int(k_tiles_lat) - 1);
	for (int lon = lon0; lon <= lon1; ++lon)
		for (int lat = lat0; lat <= lat1; ++lat)
			if (stg.wanted[lon][lat])
				return true;
	return false;
}

bool matches_any_version(const file_history_struct& h, const std::string& sig)
{
	for (const file_version_struct& v : h.versions)
		if (v.sig_want == sig)
			return true;
	return false;
}

bool listed(const std::vector<std::string>& folders, const std::string& folder)
{
	return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

} // namespace

int choose_files(int ask)
{
	std::vector<std::string> overwrite_every, keep_every;
	for (file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		file_version_struct& v = h.versions.back();
		v.download = v.delete_ = 0;
		if (!ins_passes_filter(v))
			continue;

		bool gone = v.sig_want == "GONE";
		const bool present = v.sig_have != "NONE";
		const bool unwanted_tile = v.scenery && !in_wanted_tile(v);
		if (unwanted_tile)
			gone = true;
		const bool same = present && v.sig_want == v.sig_have && !unwanted_tile;

		int d;
		if (!present) {
			d = unwanted_tile ? 0 : !gone;
		} else if (same) {
			d = 0;
		} else if (matches_any_version(h, v.sig_have) || !ask) {
			d = 1; // an unchanged copy of something the product shipped, or no questions
		} else {
			// Built only here: the map recomputes the choice over the whole
			// directory at every change, and most files never get this far.
			const std::string full = dest_dir_path + v.path;
			std::string folder;
			get_path_with_path(folder, full);
			if (listed(overwrite_every, folder)) {
				d = 1;
			} else if (listed(keep_every, folder)) {
				d = 0;
			} else {
				xer_printf("File: %s  sig_want=%s  sig_have=%s\n", full.c_str(), v.sig_want.c_str(),
					   v.sig_have.c_str());
				switch (select_alert(full, gone)) {
				case k_select_replace:
					d = 1;
					break;
				case k_select_keep:
					d = 0;
					break;
				case k_select_replace_folder:
					overwrite_every.push_back(folder);
					d = 1;
					break;
				case k_select_keep_folder:
					keep_every.push_back(folder);
					d = 0;
					break;
				default:
					return 0; // cancel the whole installation
				}
			}
		}
		v.download = d && !gone;
		v.delete_ = d && gone;
	}

	float total = 0;
	for (const file_history_struct& h : sim_info.files)
		if (!h.versions.empty() && h.versions.back().download)
			total += h.versions.back().install_kb;
	float running = 0;
	for (file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		file_version_struct& v = h.versions.back();
		v.progress_start = total > 0 ? running / total : 0.5f;
		if (v.download)
			running += v.install_kb;
	}
	return 1;
}

void recalc_disk_sizes()
{
	choose_files(0);
	stg.download_kb = stg.install_kb = 0;
	stg.files_to_get = stg.files_to_delete = 0;
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		const file_version_struct& v = h.versions.back();
		if (v.download) {
			stg.download_kb += v.download_kb;
			stg.install_kb += v.install_kb;
			++stg.files_to_get;
		}
		if (v.delete_)
			++stg.files_to_delete;
	}
}
