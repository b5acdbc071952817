#ifndef UTL_FILE_H
#define UTL_FILE_H

// File and folder operations. Paths are in the system's form (UTL_paths.h) and
// go through set_path_to_full before they touch the disk. Failures come back
// as err_code_t, nearly always family 4 with the errno of the failed call
// (a failure that left errno at 0 reads as EIO); nothing here throws.
//
// Files are replaced, never rewritten in place: new content goes to a
// temporary name in the destination's folder and is renamed over it once
// complete (UTL_file_replace.h).

#include <cstdint>
#include <string>
#include <vector>

#include "core/utils/UTL_errors.h"

// Both the filter of opensave_getitems and the kind it reports per entry.
enum file_type_t {
	file_type_file = 0,   // filter: every entry not starting with '.'
	file_type_folder = 1, // kind only
	file_type_all = 2,    // filter: hidden entries too
	file_type_acf = 3,    // 3 to 13, 16, 17, 20: document kinds by name
	file_type_afl = 4,
	file_type_wpn = 5,
	file_type_obj = 6,
	file_type_wav = 7,
	file_type_sit = 8,
	file_type_rep = 9,
	file_type_txt = 10,
	file_type_fms = 11,
	file_type_fdr = 12,
	file_type_image = 13, // ".BMP" and ".PNG"
	file_type_inst = 16,
	file_type_pss = 17,
	file_type_none = 18,	 // filter: an empty listing
	file_type_commands = 19, // filter: the registered command paths under a prefix
	file_type_ixn = 20
};

// Tests. Links are followed by file_exists and dir_exists.
bool file_exists(const std::string& path); // exists and is not a folder
bool dir_exists(const std::string& path);  // one trailing '/' allowed
// True when `path` is a symbolic link; its text goes to `target` when given.
bool is_sim_link(const std::string& path, std::string* target);
// Why the file at `path` cannot be read, in words for a log line or a
// message: "there is no such file", "it is a folder", "it is not a plain
// file", "no permission to read it", or the system's text; empty when it can
// be opened for reading. (An empty file can be read.)
std::string FILE_why_unreadable(const std::string& path);

// Single files and folders.
// Copies the content and the permission bits; `dst` is replaced only when the
// whole copy succeeded, and is never created when `src` cannot be read.
err_code_t copy_file(const std::string& src, const std::string& dst);
// A path ending in '/' removes an empty folder; any other path a file or link.
err_code_t delete_file(const std::string& path);
// One level, mode 0755; an existing folder gives 4:EEXIST.
err_code_t make_folder(const std::string& path);
err_code_t rename_file(const std::string& folder, const std::string& old_name, const std::string& new_name);
// Whether a result of make_folder is a real failure (an existing folder is not).
bool show_make_dir_err(err_code_t code);
// Whether a failed deletion is worth telling the user: never.
bool show_del_err(err_code_t code);

// Whole files, leaving the file-system cache as it found it. A written file
// keeps the mode of the file it replaces (new files: 0660 less the umask).
err_code_t FILE_buffer_to_disk_uncached(const std::string& path, const std::vector<char>& data);
// Regular files only; `out` is left empty on failure.
err_code_t FILE_disk_to_buffer_uncached(const std::string& path, std::vector<char>& out);

// Size and free space of the volume holding the folder part of `path` (a
// folder path measures its parent, "/" the root's own volume). The free
// space is what the user may use.
err_code_t get_free_space(const std::string& path, uint64_t* total, uint64_t* free_bytes);

// Lists `folder` (ending in '/'; a folder path without it is a fatal error)
// into parallel name and kind lists, sorted by name, case ignored, a name
// before any longer name it begins. Returns the count; 0 when the folder
// cannot be read.
int opensave_getitems(const std::string& folder, file_type_t filter, std::vector<std::string>& names,
		      std::vector<file_type_t>& kinds);
// Whether a listing keeps an entry: 0 no, 1 yes (with `kind` perhaps changed
// from the name), 2 abandon the whole listing.
int opensave_takeit(const std::string& folder, const std::string& name, file_type_t filter, file_type_t& kind);

// Trees. The copy follows links; the deletion never does (a link is removed,
// not what it points to). Both stop at the first failure and undo nothing.
err_code_t copy_file_recursive(const std::string& src, const std::string& dst);
err_code_t recursive_delete_folder(const std::string& folder); // ends in '/'

// Starts the application at `app` (with "-path" and `arg` when `arg` is not
// empty) and ends this process: at once with status 1 when `clean_exit` is 0,
// after the orderly shut-down with status 0 otherwise. Returns -1 only when
// the application could not be started. `reserved` is unused.
int launch_app(const std::string& app, const std::string& arg, int clean_exit, int reserved);
// Unmounts and ejects the disk holding `path`, waiting at most 10 seconds.
// Only a failure to read the volume is reported; a refusal is printed.
err_code_t eject_dvd(const std::string& path);

#endif
