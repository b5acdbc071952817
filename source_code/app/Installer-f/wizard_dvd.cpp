#include "app/Installer-f/wizard_dvd.h"

#include <cstdlib>

#include "app/Installer-f/ins_common.h"
#include "core/files/UTL_file.h"
#include "core/files/xmap.h"
#include "core/installer/UTL_installer.h"

int current_disk = -2;
int want_file_disk = 0;

std::string wizard_dvd::key_file;

int wizard_dvd::dvd_has_file(const std::string& root)
{
	xmap_class m(root + key_file, 0, 0);
	return m.begin ? 1 : 0;
}

std::string UTIL_locate_dvd_by_root_file(const std::string& file)
{
	wizard_dvd::key_file = file;
	return UTL_locate_dvd(wizard_dvd::dvd_has_file);
}

int UTIL_scan_dvd()
{
	const int result = UTL_read_dvd_directory(sim_info);
	if (result != k_read_ok)
		return result;
	current_disk = 0;
	init_directory();
	return result;
}

int UTIL_verify_disk()
{
	// The index comes from the install pipeline; one outside the list names
	// no file and so no disc.
	if (want_file_disk < 0 || size_t(want_file_disk) >= sim_info.files.size() ||
	    sim_info.files[size_t(want_file_disk)].versions.empty())
		return 0;
	const file_version_struct& v = sim_info.files[size_t(want_file_disk)].versions.back();
	if (v.disk == -1) {
		current_disk = -1;
		return 1;
	}

	const std::string relative = sim_info.release_folder + "/" + suffix_for_file(v.path, want_file_disk);
	wizard_dvd::key_file = relative;
	const std::string volume = UTL_locate_dvd(wizard_dvd::dvd_has_file);
	// Without a volume the path would be relative and resolve against the
	// working folder, which is no disc.
	if (volume.empty() || !file_exists(volume + relative))
		return 0;
	current_disk = v.disk;
	sim_info.dvd_path = volume;
	return 1;
}

namespace {

// The canonical form of an existing path, or empty.
std::string resolved(const std::string& path)
{
	if (path.empty())
		return std::string();
	char* p = realpath(path.c_str(), nullptr);
	if (!p)
		return std::string();
	std::string out = p;
	free(p);
	return out;
}

} // namespace

bool UTIL_runs_from_dvd(const std::string& app_path, const std::string& dvd_root)
{
	const std::string app = resolved(app_path);
	std::string root = resolved(dvd_root);
	if (app.empty() || root.empty())
		return false;
	if (app == root)
		return true;
	if (root.back() != '/')
		root += '/';
	return app.compare(0, root.size(), root) == 0;
}
