#ifndef WIZARD_DVD_H
#define WIZARD_DVD_H

// The product DVDs as the wizard sees them: finding a mounted disc of the set
// (a volume named "AVIOREL10") that holds a given file, reading the disc's
// directory, and making sure the disc that holds the next needed file is the
// one mounted. Built on the engine's UTL_locate_dvd and
// UTL_read_dvd_directory. Main thread only.

#include <string>

// Where the install pipeline reads now: -2 nothing read yet, -1 the download
// servers, 0 or more the DVD of that number (from 0).
extern int current_disk;
// Index in sim_info's file list of the file the install needs next from
// another disc.
extern int want_file_disk;

// The wizard's own disc predicate and its key; the engine keeps a separate
// pair for reading the disc's version file.
namespace wizard_dvd {
// The path, relative to a volume's root, that dvd_has_file looks for; keeps
// the last path asked about.
extern std::string key_file;
// 1 when root + key_file can be opened and mapped read-only, else 0.
int dvd_has_file(const std::string& root);
} // namespace wizard_dvd

// The root (ending in '/') of the first mounted product DVD that holds
// `file`, or empty.
std::string UTIL_locate_dvd_by_root_file(const std::string& file);

// Reads the mounted disc's version file and file directory into sim_info; on
// success current_disk = 0 and the directory's scenery tiles are marked
// offered (init_directory). On failure nothing else changes. Returns what
// UTL_read_dvd_directory returned (k_read_ok, k_dvd_no_disc without a disc).
int UTIL_scan_dvd();

// Whether the disc holding the file at want_file_disk is mounted. A file that
// does not come from a disc switches the pipeline to the network (1). Else the
// first product DVD holding the file's archive under the release folder
// becomes sim_info's DVD path and its number current_disk (1); without one,
// nothing changes (0).
int UTIL_verify_disk();

// Whether the application at `app_path` lies on the disc mounted at
// `dvd_root`: both are resolved with realpath and compared by whole path
// components, so "/media/AVIOREL10x" is not on "/media/AVIOREL10/" and a
// folder above the disc is not on it. False when either cannot be resolved.
bool UTIL_runs_from_dvd(const std::string& app_path, const std::string& dvd_root);

#endif
