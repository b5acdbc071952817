// Path constants and path handling.
//
// Sections:
//   1. Shared path constants
//   2. Absolute paths and case repair (is_path_full, set_path_to_full, findPath)
//   3. The system's path form (set_path_to_right_dirchars, Mac OS Roman)
//   4. Reading a path (folder part, leaf, normal form, where it leads)
//   5. System folders (get_OS_abs_path)
//   6. Bundle resources

#include "core/files/UTL_paths.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"
#include "platform/WIN_folders.h"

// 1. Shared path constants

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

// 2. Absolute paths and case repair

double UTL_cocoa_get_appkit_version()
{
	return 2000.0;
}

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

// Case repair: each component, left to right, takes the spelling of the first
// entry of its folder that matches it when case is ignored. The repair stops
// at the first folder that cannot be read or holds no such entry.
void findPath(char* path)
{
	struct stat st;
	if (!path || !*path || stat(path, &st) == 0)
		return;
	const size_t len = strlen(path);
	size_t start = 0;
	while (start < len) {
		while (start < len && path[start] == '/')
			++start;
		if (start == len)
			return;
		size_t end = start;
		while (end < len && path[end] != '/')
			++end;

		// The folder that should hold the component: "." for the first
		// component of a relative path, "/" for that of an absolute one.
		const std::string before(path, start > 0 ? start - 1 : 0);
		const bool at_root = before.find_first_not_of('/') == std::string::npos;
		const char* folder = start == 0 ? "." : at_root ? "/" : before.c_str();
		DIR* dir = opendir(folder);
		if (!dir)
			return;
		const size_t n = end - start;
		bool found = false;
		while (const dirent* e = readdir(dir)) {
			if (strlen(e->d_name) == n && strncasecmp(e->d_name, path + start, n) == 0) {
				memcpy(path + start, e->d_name, n);
				found = true;
				break;
			}
		}
		closedir(dir);
		if (!found || end == len)
			return;
		start = end;
	}
}

// 3. The system's path form

namespace {

// Mac OS Roman bytes 0x80 to 0xFF as Unicode code points (0xDB is the euro
// sign, as in current Mac OS; 0xF0 the Apple logo in the private use area).
const char16_t k_mac_roman_high[128] = {
	0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
	0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
	0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
	0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
	0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
	0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
	0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
	0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
	0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
	0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

void append_utf8(std::string& out, char16_t c)
{
	if (c < 0x80) {
		out += char(c);
	} else if (c < 0x800) {
		out += char(0xC0 | (c >> 6));
		out += char(0x80 | (c & 0x3F));
	} else {
		out += char(0xE0 | (c >> 12));
		out += char(0x80 | ((c >> 6) & 0x3F));
		out += char(0x80 | (c & 0x3F));
	}
}

// The text up to its first zero byte, read as Mac OS Roman, in UTF-8.
std::string mac_roman_to_utf8(const std::string& s)
{
	std::string out;
	out.reserve(s.size() * 2);
	for (const char ch : s) {
		const unsigned char c = (unsigned char)ch;
		if (c == 0)
			break;
		append_utf8(out, c < 0x80 ? char16_t(c) : k_mac_roman_high[c - 0x80]);
	}
	return out;
}

} // namespace

void set_path_to_right_dirchars(std::string& path)
{
	if (path.empty())
		return;
	if (!UTL_is_utf8_shaped(path)) {
		// Not UTF-8: a name from an old Mac archive or volume.
		path = mac_roman_to_utf8(path);
		if (path.empty())
			return;
	}
	for (char& c : path)
		if (c == '\\' || c == ':')
			c = '/';
}

// 4. Reading a path

std::string UTL_path_parent(const std::string& path)
{
	// The last '/' that is not the path's final character.
	const size_t slash = path.size() < 2 ? std::string::npos : path.rfind('/', path.size() - 2);
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string UTL_path_leaf(const std::string& path)
{
	return path.substr(UTL_path_parent(path).size());
}

namespace {

std::deque<std::string> path_components(const std::string& path)
{
	std::deque<std::string> parts;
	for (size_t at = 0; at <= path.size();) {
		const size_t slash = std::min(path.find('/', at), path.size());
		parts.push_back(path.substr(at, slash - at));
		at = slash + 1;
	}
	return parts;
}

// The system follows at most this many links in one path.
constexpr int k_max_links = 40;

std::string real_path(const std::string& path)
{
	char* real = realpath(path.c_str(), nullptr);
	const std::string out = real ? real : "";
	free(real);
	return out;
}

} // namespace

std::string UTL_path_normal(const std::string& path)
{
	const bool absolute = is_path_full(path);
	std::vector<std::string> names;
	for (const std::string& part : path_components(path)) {
		if (part == "..") {
			if (!names.empty() && names.back() != "..")
				names.pop_back();
			else if (!absolute)
				names.push_back(part);
		} else if (!part.empty() && part != ".") {
			names.push_back(part);
		}
	}
	std::string out;
	for (const std::string& name : names)
		out += (out.empty() && !absolute ? "" : "/") + name;
	if (out.empty())
		return absolute ? "/" : ".";
	return out;
}

std::string UTL_path_resolve(const std::string& path)
{
	std::string at = is_path_full(path) ? "/" : real_path(".");
	if (at.empty())
		return UTL_path_normal(path); // the working folder is gone
	std::deque<std::string> parts = path_components(path);
	int links = 0;
	while (!parts.empty()) {
		const std::string part = parts.front();
		parts.pop_front();
		if (part.empty() || part == ".")
			continue;
		const std::string next = at == "/" ? "/" + part : at + "/" + part;
		if (const std::string real = real_path(next); !real.empty()) {
			at = real;
			continue;
		}
		// Not there (yet), or a link whose target is not: where the link
		// leads is where the rest would be made.
		struct stat st;
		char target[PATH_MAX];
		ssize_t n = 0;
		if (part != ".." && lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ++links <= k_max_links &&
		    (n = readlink(next.c_str(), target, sizeof target)) > 0 && size_t(n) < sizeof target) {
			if (target[0] == '/')
				at = "/";
			const std::deque<std::string> more = path_components(std::string(target, size_t(n)));
			parts.insert(parts.begin(), more.begin(), more.end());
			continue;
		}
		at = UTL_path_normal(next);
	}
	return at;
}

// 5. System folders

void get_OS_abs_path(os_dir_type which, std::string& out)
{
	out.clear();
	switch (which) {
	case os_dir_this_app:
		out = WIN_app_folder();
		break;
	case os_dir_this_app_bundle:
		// The program's folder is its bundle; named without the '/'.
		out = WIN_app_folder();
		if (out.size() > 1)
			out.pop_back();
		set_path_to_right_dirchars(out);
		return;
	case os_dir_desktop:
	case os_dir_default_apps:
		out = WIN_desktop_folder();
		break;
	case os_dir_temp:
		out = WIN_temp_folder();
		break;
	case os_dir_prefs:
		out = WIN_prefs_folder();
		break;
	default:
		return;
	}
	// A folder the platform cannot give stays empty rather than naming the
	// working directory by accident.
	if (out.empty())
		return;
	if (out.back() != '/')
		out += '/';
	set_path_to_right_dirchars(out);
}

// 6. Bundle resources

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
