// The list of installed copies: "aviorel_install_10.txt" in the preferences
// folder, one folder per line as it was registered (absolute, normally ending
// in '/'). The installer ends each line it writes with LF; when reading, CR
// and NUL end a line too, and a line is read in pieces of at most 2047 bytes.
//
// Registering only ever appends one line with one write, so the list is never
// rewritten and a failed registration cannot lose the folders already listed.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_file.h"
#include "core/files/UTL_file_replace.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_log.h"

namespace {

const char* const k_list_name = "aviorel_install_10.txt";
enum { k_line_buffer = 2048 };

// The preferences folder, made when missing; empty when there is none.
std::string prefs_folder()
{
	std::string prefs;
	get_OS_abs_path(os_dir_prefs, prefs);
	return prefs;
}

// The list for reading, or null. Only a regular file: a FIFO in its place
// must not hang the installer.
FILE* open_list(const std::string& path)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return nullptr;
	struct stat st;
	FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
	if (!f)
		close(fd);
	return f;
}

// Calls `take` with every line of `f`, cut at its first LF, CR or NUL, until
// `take` returns false.
template <class Take> void for_each_line(FILE* f, Take take)
{
	char buf[k_line_buffer];
	while (fgets(buf, sizeof buf, f)) {
		buf[strcspn(buf, "\r\n")] = 0;
		if (!take(std::string(buf)))
			return;
	}
}

// Whether `folder` reads back from the list as the same single line.
bool fits_one_line(const std::string& folder)
{
	return !folder.empty() && folder.size() < k_line_buffer &&
	       folder.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Appends `line` and LF to the list at `path`, created (mode 0600) when
// absent. A last line that lacks its line end gets one first, so that the
// two do not run together.
bool append_line(const std::string& path, const std::string& line)
{
	const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
	if (fd < 0)
		return false;
	struct stat st;
	bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
	std::string text = line + '\n';
	char last = '\n';
	if (ok && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n' && last != '\r')
		text.insert(text.begin(), '\n');
	ok = ok && err_is_ok(FILE_write_all(fd, text.data(), text.size()));
	return close(fd) == 0 && ok;
}

} // namespace

void UTL_locate_all_aviorels(std::vector<std::string>& out)
{
	out.clear();
	const std::string prefs = prefs_folder();
	if (prefs.empty()) {
		xer_write("WARNING: registration of this aerocase folder failed!\n");
		return;
	}
	FILE* f = open_list(prefs + k_list_name);
	if (!f)
		return;
	// Folders that are gone are left out, but stay listed in the file.
	for_each_line(f, [&](const std::string& line) {
		if (!line.empty() && dir_exists(line))
			out.push_back(line);
		return true;
	});
	fclose(f);
}

void UTL_register_aviorel(const std::string& folder)
{
	const std::string prefs = prefs_folder();
	if (prefs.empty()) {
		xer_write("WARNING: I was unable to register this copy of Aviorel; the Aviorel updater may not be able to "
			  "find and update Aviorel!  (I could not locate the user's preferences folder.)\n");
		return;
	}
	// A folder that cannot come back as one line would list a wrong folder.
	if (!fits_one_line(folder)) {
		xer_write("WARNING: I cannot register this copy of Aviorel: the name of its folder is empty, longer than "
			  "2047 bytes or holds a line break.\n");
		return;
	}
	const std::string path = prefs + k_list_name;
	if (FILE* f = open_list(path)) {
		bool listed = false;
		for_each_line(f, [&](const std::string& line) {
			listed = line == folder; // exact: "/a/b" and "/a/b/" are two lines
			return !listed;
		});
		fclose(f);
		if (listed)
			return;
	}
	if (!append_line(path, folder))
		xer_write("WARNING: I could not write to the file " + path +
			  " to register this copy of Aviorel for the Aviorel updater.\n");
}
