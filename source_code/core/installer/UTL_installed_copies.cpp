// The list of installed copies: "aviorel_install_10.txt" in the preferences
// folder, one folder per line as it was registered (absolute, normally ending
// in '/'). The installer ends each line it writes with LF; when reading, CR
// and NUL end a line too, and a line is read in pieces of at most 2047 bytes.
//
// The list is the file of that name, never what a link there points to.
// Registering writes the whole list anew to a temporary file beside it and
// renames that over the old one, as the preference files are written: a
// failed registration leaves the old list whole, and nothing is ever written
// through a link.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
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

// The list for reading, or null. Only a regular file, not through a link: a
// FIFO in its place must not hang the installer.
FILE* open_list(const std::string& path)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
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
template <class Take>
void for_each_line(FILE* f, Take take)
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

// A list larger than this is no list the installer wrote: it is left alone.
constexpr off_t k_list_max_bytes = off_t(16) << 20;

// The whole list as it stands (empty when there is none, or only a link in
// its place), or false when it cannot be read.
bool read_list(const std::string& path, std::string& text)
{
	text.clear();
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
	if (fd < 0)
		return errno == ENOENT || errno == ELOOP;
	struct stat st;
	bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= k_list_max_bytes;
	if (ok) {
		text.resize(size_t(st.st_size));
		ok = err_is_ok(FILE_read_all(fd, text.data(), text.size()));
	}
	close(fd);
	return ok;
}

// The list at `path` with `line` and LF after it, written whole to a new file
// (mode 0600) renamed over the old one. A last line that lacks its line end
// gets one first, so that the two do not run together.
bool write_with_line(const std::string& path, std::string text, const std::string& line)
{
	if (!text.empty() && text.back() != '\n' && text.back() != '\r')
		text += '\n';
	text += line + '\n';
	FILE_replacement out;
	return err_is_ok(out.create(path, 0600)) && err_is_ok(out.write(text.data(), text.size())) &&
	       err_is_ok(out.sync_data()) && err_is_ok(out.commit());
}

// Whether `f` (normal, no final '/') lies on a disk mounted below
// /run/media/<user>/, where removable and second disks are mounted: a folder
// below the user's folder there whose nearest existing folder is on another
// device than the user's folder. /run/media and the user's folder in it are
// no disk's: they hold only the mount points, on /run, and so does a folder
// made there that no disk is mounted on.
bool on_a_mounted_disk(const std::string& f)
{
	static const std::string media = "/run/media/";
	if (f.compare(0, media.size(), media) != 0)
		return false;
	const size_t user_end = f.find('/', media.size());
	if (user_end == std::string::npos || user_end == media.size() || user_end + 1 >= f.size())
		return false;
	struct stat user;
	if (stat(f.substr(0, user_end).c_str(), &user) != 0)
		return false;
	// The folder itself, or the nearest of its folders that exists (a copy
	// not made yet), followed where a link leads.
	for (std::string p = f; p.size() > user_end; p.erase(p.rfind('/'))) {
		struct stat st;
		if (stat(p.c_str(), &st) == 0)
			return S_ISDIR(st.st_mode) && st.st_dev != user.st_dev;
		if (errno != ENOENT)
			return false;
	}
	return false;
}

bool system_folder_as_is(const std::string& f, const std::vector<std::string>& homes)
{
	static const char* const k_top[] = {"/",
					    "/bin",
					    "/boot",
					    "/dev",
					    "/etc",
					    "/home",
					    "/lib",
					    "/lib32",
					    "/lib64",
					    "/libx32",
					    "/lost+found",
					    "/media",
					    "/mnt",
					    "/opt",
					    "/proc",
					    "/root",
					    "/run",
					    "/sbin",
					    "/snap",
					    "/srv",
					    "/sys",
					    "/tmp",
					    "/usr",
					    "/var",
					    "/usr/local",
					    "/usr/share",
					    "/usr/src",
					    "/usr/games",
					    "/var/lib",
					    "/var/log",
					    "/var/cache",
					    "/var/tmp",
					    "/var/spool",
					    "/var/mail",
					    "/var/opt",
					    "/var/local",
					    "/usr/local/bin",
					    "/usr/local/lib",
					    "/usr/local/sbin",
					    "/usr/local/share",
					    "/usr/local/etc",
					    "/usr/local/include",
					    "/usr/local/src",
					    "/usr/local/games"};
	// The system's own trees, each from its root down.
	static const char* const k_system_trees[] = {
		"/bin",	    "/boot",	  "/dev",	"/etc",	       "/lib",	       "/lib32",      "/lib64",
		"/libx32",  "/proc",	  "/run",	"/sbin",       "/sys",	       "/usr/bin",    "/usr/sbin",
		"/usr/lib", "/usr/lib32", "/usr/lib64", "/usr/libx32", "/usr/libexec", "/usr/include"};
	for (const char* top : k_top)
		if (f == top)
			return true;
	for (const char* tree : k_system_trees) {
		const size_t n = strlen(tree);
		if (f.compare(0, n, tree) == 0 && (f.size() == n || f[n] == '/') && !on_a_mounted_disk(f))
			return true;
	}
	for (const std::string& home : homes)
		if (f == home)
			return true;
	return false;
}

// The user's home folder as $HOME and as the account gives it.
std::vector<std::string> home_folders()
{
	std::vector<std::string> homes;
	if (const char* h = getenv("HOME"); h && *h == '/') {
		homes.push_back(UTL_path_normal(h));
		homes.push_back(UTL_path_resolve(h));
	}
	if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
		homes.push_back(UTL_path_normal(pw->pw_dir));
		homes.push_back(UTL_path_resolve(pw->pw_dir));
	}
	return homes;
}

} // namespace

bool UTL_is_system_folder(const std::string& folder)
{
	if (!is_path_full(folder))
		return false;
	// As written, and where it leads: a link into a system tree followed by
	// folders not made yet leads into that tree.
	const std::vector<std::string> homes = home_folders();
	return system_folder_as_is(UTL_path_normal(folder), homes) ||
	       system_folder_as_is(UTL_path_resolve(folder), homes);
}

bool UTL_holds_copy(const std::string& folder, const std::function<bool(const std::string& name)>& not_evidence)
{
	// A relative folder would be whatever the working folder holds.
	if (!is_path_full(folder) || folder.back() != '/' || UTL_is_system_folder(folder))
		return false;
	std::vector<std::string> names;
	std::vector<file_type_t> kinds;
	if (opensave_getitems(folder, file_type_file, names, kinds) <= 0)
		return false;
	bool airfoils = false, instructions = false, output = false, resources = false;
	for (size_t i = 0; i < names.size() && i < kinds.size(); ++i) {
		const std::string& name = names[i];
		if (kinds[i] != file_type_folder || (not_evidence && not_evidence(name)))
			continue;
		airfoils = airfoils || name.find("Airfoils") != std::string::npos;
		instructions = instructions || name.find("Instructions") != std::string::npos;
		output = output || name.find("Output") != std::string::npos;
		resources = resources || name.find("Resources") != std::string::npos;
	}
	return airfoils && instructions && output && resources;
}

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
	// Folders that are gone are left out, but stay listed in the file; so
	// are the root, the home and the system's folders, never a copy, and a
	// line that is not absolute, which would name a folder of whatever
	// folder the installer runs in.
	for_each_line(f, [&](const std::string& line) {
		if (is_path_full(line) && dir_exists(line) && !UTL_is_system_folder(line))
			out.push_back(line);
		return true;
	});
	fclose(f);
}

void UTL_register_aviorel(const std::string& folder)
{
	const std::string prefs = prefs_folder();
	if (prefs.empty()) {
		xer_write(
			"WARNING: I was unable to register this copy of Aviorel; the Aviorel updater may not be able to "
			"find and update Aviorel!  (I could not locate the user's preferences folder.)\n");
		return;
	}
	// A folder that cannot come back as one line would list a wrong folder.
	if (!fits_one_line(folder)) {
		xer_write(
			"WARNING: I cannot register this copy of Aviorel: the name of its folder is empty, longer than "
			"2047 bytes or holds a line break.\n");
		return;
	}
	const std::string path = prefs + k_list_name;
	std::string text;
	const bool readable = read_list(path, text);
	if (readable) {
		bool listed = false;
		FILE* f = text.empty() ? nullptr : fmemopen(text.data(), text.size(), "r");
		if (f) {
			for_each_line(f, [&](const std::string& line) {
				listed = line == folder; // exact: "/a/b" and "/a/b/" are two lines
				return !listed;
			});
			fclose(f);
		}
		if (listed)
			return;
	}
	if (!readable || !write_with_line(path, text, folder))
		xer_write("WARNING: I could not write to the file " + path +
			  " to register this copy of Aviorel for the Aviorel updater.\n");
}
