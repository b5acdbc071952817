#include "core/files/UTL_paths.h"

#include <cmath>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ui/hl_globals.h"

const std::string app_name = "Aviorel";
const std::string version_string = app_name + " " + "10.40b5";
const std::string version_string_short = version_string;
const std::string rsrc_path = "Resources/";
const std::string out_path = "Output/";
const std::string bmp_path = rsrc_path + "bitmaps/";
const std::string sound_path = rsrc_path + "sounds/";
const std::string prefs_path = out_path + "preferences/";
const std::string cache_path = out_path + "caches/";
const std::string data_path = rsrc_path + "default data/";
const std::string reg_path = out_path + "regions/";
const std::string spa_path = out_path + "spaceships/";
const std::string stor_path = out_path + "Add-On Store/";
const std::string custom_data_path = "Custom Data/";
const std::string cert_path = "RESOURCE:";
const std::string wpn_path = "Weapons/";
const std::string acf_path = "Aircraft/";
const std::string apt_path_def = "KSEA";
const std::string acf_path_def = acf_path + "General Aviation/Cessna 172SP/Cessna_172SP.acf";
const int ran_nums_05 = int(pow(100000.0, 0.5));
const int ran_nums_03 = int(pow(100000.0, 0.3333));
const int ran_nums_06 = int(pow(100000.0, 0.6667));

namespace {

std::mutex s_resource_lock;
std::string s_resource_folder; // empty: beside the executable

std::string executable_folder()
{
	char buf[4096];
	const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
	if (n <= 0)
		return std::string();
	std::string exe(buf, size_t(n));
	return exe.substr(0, exe.rfind('/') + 1);
}

} // namespace

bool is_path_full(const std::string& path)
{
	return !path.empty() && path[0] == '/';
}

void set_path_to_full(std::string& path)
{
	if (!is_path_full(path))
		path = app_path + path;
	if (g_case_sensitive && !path.empty()) {
		// Paths that do not fit the repair buffer are left unrepaired.
		char buf[500];
		if (path.size() < sizeof buf) {
			path.copy(buf, path.size());
			buf[path.size()] = 0;
			findPath(buf);
			path.assign(buf, path.size());
		}
	}
}

bool UTL_path_is_resource(std::string& path)
{
	static const std::string prefix = "RESOURCE:";
	if (path.size() > 8 && path.compare(0, prefix.size(), prefix) == 0) {
		path.erase(0, prefix.size());
		return true;
	}
	return false;
}

std::string UTL_resource_folder()
{
	std::lock_guard<std::mutex> guard(s_resource_lock);
	if (!s_resource_folder.empty())
		return s_resource_folder;
	return executable_folder() + "Resources/";
}

void UTL_set_resource_folder(const std::string& folder)
{
	std::lock_guard<std::mutex> guard(s_resource_lock);
	s_resource_folder = folder;
	if (!s_resource_folder.empty() && s_resource_folder.back() != '/')
		s_resource_folder += '/';
}

std::string UTL_resource_get_file(const std::string& name)
{
	// A resource name never leaves the resource folder.
	if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
		return std::string();
	const std::string path = UTL_resource_folder() + name;
	struct stat st;
	if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
		return std::string();
	return path;
}

// The case repair, the separator repair and the system folders come with the
// file layer.
void findPath(char*) {}
void set_path_to_right_dirchars(std::string&) {}
void get_OS_abs_path(os_dir_type, std::string& out) { out.clear(); }
