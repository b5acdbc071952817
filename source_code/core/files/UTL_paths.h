#ifndef UTL_PATHS_H
#define UTL_PATHS_H

// How the system names files and folders: '/' is the only separator, a folder
// path ends in '/', a path not starting with '/' is relative to `app_path`
// (empty while the program runs, so to the working directory), and a path
// starting with "RESOURCE:" names a file among the bundle's resources.

#include <string>

// Folder layout of an installed product, and a few defaults.
extern const std::string app_name;
extern const std::string version_string;
extern const std::string version_string_short;
extern const std::string rsrc_path;
extern const std::string out_path;
extern const std::string bmp_path;
extern const std::string sound_path;
extern const std::string prefs_path;
extern const std::string cache_path;
extern const std::string data_path;
extern const std::string reg_path;
extern const std::string spa_path;
extern const std::string stor_path;
extern const std::string custom_data_path;
extern const std::string cert_path;
extern const std::string wpn_path;
extern const std::string acf_path;
extern const std::string apt_path_def;
extern const std::string acf_path_def;
extern const int ran_nums_05;
extern const int ran_nums_03;
extern const int ran_nums_06;

enum os_dir_type {
	os_dir_this_app = 0,	    // the program's folder, which is its bundle
	os_dir_this_app_bundle = 1, // the same folder without the trailing '/'
	os_dir_desktop = 2,
	os_dir_default_apps = 3, // the same folder as os_dir_desktop
	os_dir_temp = 4,	 // private to the user and the run
	os_dir_prefs = 5	 // the user's preferences folder
};

// The absolute path of a standard folder, in the system's path form and ending
// in '/' (the bundle excepted). Empty for any other value, or when the system
// cannot give the folder.
void get_OS_abs_path(os_dir_type which, std::string& out);

// The running desktop toolkit's version, for the graphics workarounds that
// old toolkits needed: a constant above every version they name.
double UTL_cocoa_get_appkit_version();

// Whether `path` is absolute: it starts with '/'.
bool is_path_full(const std::string& path);
// Makes `path` absolute against `app_path`; on a case-sensitive volume also
// repairs the letter case of its components (findPath).
void set_path_to_full(std::string& path);
// Repairs the letter case of a path in place; the length never changes.
void findPath(char* path);
// Brings a path from the system or the user into the system's form: malformed
// UTF-8 is read as Mac OS Roman, and every '\\' and ':' becomes '/'.
void set_path_to_right_dirchars(std::string& path);

// The one way the system reads a path. Its folder part runs up to and
// including the last '/' that is not its final character; its leaf is the
// rest (a folder path's leaf keeps its '/'), so folder part + leaf is always
// the path:
//   "a/b/c.txt" = "a/b/" + "c.txt"    "a/b/" = "a/" + "b/"    "/x" = "/" + "x"
//   "c.txt" = "" + "c.txt"            "/" = "" + "/"          "//" = "/" + "/"
std::string UTL_path_parent(const std::string& path);
std::string UTL_path_leaf(const std::string& path);
// `path` as written, without its "." and empty components, each ".." taking
// away the name before it, and no final '/': "/a/./b//../c/" gives "/a/c". An
// absolute path never climbs above "/"; a relative one keeps the ".." it
// cannot take away, and is "." when nothing is left.
std::string UTL_path_normal(const std::string& path);
// Where `path` leads on disk: its links resolved as the system resolves them
// (a relative path from the working folder) for as far as it exists, then
// the rest as written (UTL_path_normal). So a link followed by folders not
// made yet names the place where they would be made.
std::string UTL_path_resolve(const std::string& path);

// True (and the prefix removed) when `path` starts with "RESOURCE:".
bool UTL_path_is_resource(std::string& path);
// The absolute path of a bundle resource, empty when there is no such file.
std::string UTL_resource_get_file(const std::string& name);
// The folder that holds the bundle's resources, ending in '/'. Tests point it
// at a folder of their own.
std::string UTL_resource_folder();
void UTL_set_resource_folder(const std::string& folder);

#endif
