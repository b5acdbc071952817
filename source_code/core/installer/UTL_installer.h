#ifndef UTL_INSTALLER_H
#define UTL_INSTALLER_H

// The installer's shared records and globals, the readers of the server
// list, the file directory and the product DVD that fill them, and the list of
// installed copies. Everything here belongs to the main thread, except that a
// running checksum or install chain writes the `sig_have` and `match` of the
// file versions its items name.

#include <functional>
#include <string>
#include <vector>

// Where the files of `sim_info` come from.
enum ins_data_src {
	ins_src_none = 0,    // nothing read yet
	ins_src_servers = 1, // the download servers of the server list
	ins_src_dvd = 2,     // the product DVD
	ins_src_cdn = 3	     // the content-network server list; fetched like 1
};

// Packing of a file on its source.
enum {
	k_pack_plain = 0x00,  // the file itself
	k_pack_zip = 0x40,    // the file alone in a zip archive
	k_pack_7zip = 0x80,   // a 7-Zip archive
	k_pack_folder = 0xC0, // one zip archive holding the file's whole folder
	k_pack_mask = 0xC0
};

// The scenery sets a file belongs to.
enum {
	k_region_regional = 0x10, // the regional scenery set
	k_region_global = 0x20,	  // the global scenery set
	k_region_mask = 0x30
};

// One version of one file as a directory lists it, and what the engine
// decided about it.
struct file_version_struct {
	int os = 0;	 // 0 every system, 1 Mac, 2 Windows, 3 Linux
	int region = 0;	 // k_region_* bits
	int packing = 0; // k_pack_*
	int size = 0;	 // carried, not used for any decision
	float download_kb = 0;
	float install_kb = 0;
	std::string sig_want; // MD5 in lower-case hex, or "GONE"
	std::string path;     // relative to the product folder, never ending in '/'
	int disk = 0;	      // disc of a DVD set, from 0; -1 for the network
	int scenery = 0;
	int lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0; // inclusive tile range on the 36 by 18 grid
	std::string sig_have; // MD5 of the local file, "NONE" when absent, empty until checked
	int match = 0;
	int download = 0;
	int delete_ = 0; // the file is to be deleted ("delete" is a keyword)
	float progress_start = 0;
};

// One installable path: its versions oldest first; the last is current.
struct file_history_struct {
	std::vector<file_version_struct> versions;
};

// What the chosen source offers.
struct sim_info_struct {
	int dir_version = 0; // 1000 or 1004 once read; -1 while the wizard fetches one
	ins_data_src src = ins_src_none;
	std::string dvd_path;	    // root of the product DVD, ending in '/'
	std::string release_folder; // the release's folder on the source
	std::vector<file_history_struct> files;
	int product_kind = 0; // 2: the disc set carries global scenery only
};

// One download server: a file's URL is "http://" + host + base_path +
// release folder + "/" + archive name.
struct UTL_server_info {
	std::string host;
	std::string base_path;
	std::string display_name;
};

// The contents of a server-list file.
struct UTL_server_info_list {
	int list_version = 0;
	std::string beta_folder;
	std::string final_folder;
	std::string demo_folder;
	int beta_version = 0;
	int final_version = 0;
	int demo_version = 0;
	std::string beta_installer_word, beta_installer_text;
	std::string final_installer_word, final_installer_text;
	std::vector<UTL_server_info> servers;
};

extern sim_info_struct sim_info;
extern UTL_server_info_list server_list;
extern std::string temp_path;	  // the run's private temporary folder, ending in '/'
extern std::string dest_dir_path; // the copy being installed or updated, ending in '/'
extern std::string cmd_line_path; // the folder given after -path
extern std::vector<std::string> all_aerocases; // installed copies found on this machine

// Results of the readers of the installer's text files.
enum {
	k_read_ok = 0,
	k_read_cannot_open = 3,
	k_read_bad_header = 5, // another type or a version this installer does not know
	// The directory holds an entry that cannot be installed safely: a path
	// that is empty, absolute, climbs out with "..", holds a NUL, '\\' or ':',
	// or names a folder; a tile outside the grid; or a folder-packed file
	// without a folder. The log names the line and the reason.
	k_read_bad_entry = 8
};

// Reads a server list into `list`, then applies the command-line options
// "--install_name", "--server", "--add_server" and "--server_clone".
int UTL_read_server_list(const std::string& path, UTL_server_info_list& list);

// Reads a file directory (versions 1000 and 1004) into `info` for source `src`.
int UTL_read_directory(const std::string& path, sim_info_struct& info, ins_data_src src);
// The 10-degree tile of a scenery file from its name, such as "+47-122.dsf".
// The outputs are written even when the result is false.
bool find_sector(int& lon_index, int& lat_index, const std::string& path);
// A short signed decimal text (sign, then 1 to 9 digits); -1 when it is not one.
int str_to_int(const std::string& text);

// ---- The product DVD ----

// Results of UTL_read_dvd_directory besides those above.
enum {
	k_dvd_nothing_read = 1, // the disc was read before, or its version file names no release folder
	k_dvd_no_disc = 6,	// no mounted product DVD holds "dvd_version.txt"
	k_dvd_bad_version = 7	// the version file cannot be opened, its header is wrong, or
				// its release folder would lead off the disc
};

// The root (ending in '/') of the first mounted volume named exactly
// "AVIOREL10" that `accept` accepts (non-zero), or empty. Volumes come from
// WIN_mounted_volumes, in mount order.
std::string UTL_locate_dvd(const std::function<int(const std::string& root)>& accept);
// 1 when root + the key file (set by UTL_read_dvd_directory to
// "dvd_version.txt") is a regular file that can be mapped, else 0.
int dvd_has_file(const std::string& root);
// Finds the disc when `info` has no dvd_path yet, reads its version file into
// the release folder, narrows the interface languages to its LANG lines, then
// unpacks the release's "directory.txt.zip" into temp_path and reads it for
// source 2. A disc is read once: with a release folder set, 1 at once. An
// archive that cannot be unpacked is fatal (a mode-2 alert).
int UTL_read_dvd_directory(sim_info_struct& info);

// ---- The installed copies ----

// The folders listed in "aviorel_install_10.txt" in the preferences folder
// that exist, in file order, duplicates kept. The file is never changed here.
void UTL_locate_all_aviorels(std::vector<std::string>& out);
// Appends `folder` as a line of that file unless a line equals it exactly.
void UTL_register_aviorel(const std::string& folder);

#endif
