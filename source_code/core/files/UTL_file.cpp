// File and folder operations.
//
// Sections:
//   1. Helpers
//   2. Tests (file_exists, dir_exists, is_sim_link)
//   3. Single files and folders (copy_file, delete_file, make_folder, ...)
//   4. Whole files (FILE_buffer_to_disk_uncached, FILE_disk_to_buffer_uncached)
//   5. Volumes (get_free_space)
//   6. Listings (opensave_getitems, opensave_takeit)
//   7. Trees (copy_file_recursive, recursive_delete_folder)
//   8. Processes and devices (launch_app, eject_dvd)

#include "core/files/UTL_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

#include "core/files/UTL_file_replace.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "platform/WIN_folders.h"
#include "platform/WIN_process.h"

// 1. Helpers

namespace {

constexpr size_t k_copy_block = 1048576;

std::string full(std::string path)
{
	set_path_to_full(path);
	return path;
}

// Drops one trailing '/', but keeps the root folder "/".
std::string without_slash(std::string path)
{
	if (path.size() > 1 && path.back() == '/')
		path.pop_back();
	return path;
}

// The listing's order: characters compared after tolower, a name before any
// longer name it begins. Names equal but for case keep a fixed order too.
bool name_less(const std::string& a, const std::string& b)
{
	const size_t n = std::min(a.size(), b.size());
	for (size_t i = 0; i < n; ++i) {
		const int ca = tolower((unsigned char)a[i]);
		const int cb = tolower((unsigned char)b[i]);
		if (ca != cb)
			return ca < cb;
	}
	if (a.size() != b.size())
		return a.size() < b.size();
	return a < b;
}

bool ends_with_nocase(const std::string& s, const char* suffix)
{
	const size_t n = strlen(suffix);
	return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

} // namespace

// 2. Tests

std::string FILE_why_unreadable(const std::string& path)
{
	// Not blocking on a FIFO; a folder opens for reading, so it is told by
	// its kind.
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		const int e = errno;
		return e == ENOENT || e == ENOTDIR ? "there is no such file"
		       : e == EACCES || e == EPERM ? "no permission to read it"
						   : strerror(e);
	}
	struct stat st;
	std::string why;
	if (fstat(fd, &st) != 0)
		why = strerror(errno);
	else if (S_ISDIR(st.st_mode))
		why = "it is a folder";
	else if (!S_ISREG(st.st_mode))
		why = "it is not a plain file";
	close(fd);
	return why;
}

bool file_exists(const std::string& path)
{
	struct stat st;
	return stat(full(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool dir_exists(const std::string& path)
{
	struct stat st;
	return stat(full(without_slash(path)).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_sim_link(const std::string& path, std::string* target)
{
	const std::string p = full(path);
	// Link texts of any length: the buffer grows until the text fits.
	std::string buf(512, '\0');
	for (;;) {
		const ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
		if (n < 0)
			return false;
		if (size_t(n) < buf.size()) {
			if (target)
				target->assign(buf.data(), size_t(n));
			return true;
		}
		buf.resize(buf.size() * 2);
	}
}

// 3. Single files and folders

namespace {

// Copies from one descriptor to another: in the kernel where the file
// systems allow it (one call for as much as the kernel moves at once, so a
// large file costs a call per 2 GiB, not one per block), else through a
// buffer of 1 MiB.
err_code_t copy_data(int in, int out)
{
	posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
	for (;;) {
		const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(SSIZE_MAX) & ~size_t(0xFFFFF), 0);
		if (n > 0)
			continue;
		if (n == 0)
			return k_no_err;
		if (errno == EINTR)
			continue;
		if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
			return err_last_errno();
		break; // not offered here: carry on from the current offsets
	}
	std::vector<char> block(k_copy_block);
	for (;;) {
		const ssize_t n = read(in, block.data(), block.size());
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return err_last_errno();
		if (n == 0)
			return k_no_err;
		if (err_code_t err = FILE_write_all(out, block.data(), size_t(n)); !err_is_ok(err))
			return err;
	}
}

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO from blocking
// the open; anything but a regular file is refused.
int open_regular(const std::string& path, struct stat& st, err_code_t& err)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		err = err_last_errno();
		return -1;
	}
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		err = fstat(fd, &st) != 0 ? err_last_errno() : err_from_errno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
		close(fd);
		return -1;
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	return fd;
}

} // namespace

err_code_t copy_file(const std::string& src, const std::string& dst)
{
	const std::string from = full(src);
	const std::string to = full(dst);
	struct stat st;
	err_code_t err = k_no_err;
	const int in = open_regular(from, st, err);
	if (in < 0)
		return err; // the destination is not touched
	FILE_replacement out;
	err = out.create(to, 0600);
	if (err_is_ok(err))
		err = copy_data(in, out.fd());
	close(in);
	if (err_is_ok(err) && fchmod(out.fd(), st.st_mode & 0777) != 0)
		err = err_last_errno();
	if (err_is_ok(err))
		err = out.commit();
	return err;
}

err_code_t delete_file(const std::string& path)
{
	if (path.empty())
		return err_from_errno(ENOENT);
	std::string p = full(path);
	int rc;
	if (p.back() == '/') {
		p.pop_back();
		rc = rmdir(p.c_str());
	} else {
		rc = unlink(p.c_str());
	}
	return rc == 0 ? k_no_err : err_last_errno();
}

err_code_t make_folder(const std::string& path)
{
	return mkdir(full(without_slash(path)).c_str(), 0755) == 0 ? k_no_err : err_last_errno();
}

err_code_t rename_file(const std::string& folder, const std::string& old_name, const std::string& new_name)
{
	const std::string from = full(folder + old_name);
	const std::string to = full(folder + new_name);
	return rename(from.c_str(), to.c_str()) == 0 ? k_no_err : err_last_errno();
}

bool show_make_dir_err(err_code_t code)
{
	return !(err_is_ok(code) || code == err_from_errno(EEXIST) || code == err_make(err_family_macos, -48));
}

bool show_del_err(err_code_t)
{
	return false;
}

// 4. Whole files

err_code_t FILE_buffer_to_disk_uncached(const std::string& path, const std::vector<char>& data)
{
	const std::string p = full(path);
	struct stat old;
	const bool replacing = lstat(p.c_str(), &old) == 0 && S_ISREG(old.st_mode);
	FILE_replacement out;
	err_code_t err = out.create(p, 0660);
	if (err_is_ok(err) && replacing && fchmod(out.fd(), old.st_mode & 0777) != 0)
		err = err_last_errno();
	if (err_is_ok(err))
		err = out.write(data.data(), data.size());
	if (err_is_ok(err)) {
		// Starts the write-back and lets the pages go once written.
		posix_fadvise(out.fd(), 0, 0, POSIX_FADV_DONTNEED);
		err = out.commit();
	}
	return err;
}

err_code_t FILE_disk_to_buffer_uncached(const std::string& path, std::vector<char>& out)
{
	std::vector<char>().swap(out);
	struct stat st;
	err_code_t err = k_no_err;
	const int fd = open_regular(full(path), st, err);
	if (fd < 0)
		return err;
	const off_t size = lseek(fd, 0, SEEK_END);
	if (size < 0 || lseek(fd, 0, SEEK_SET) != 0) {
		err = err_last_errno();
		close(fd);
		return err;
	}
	out.resize(size_t(size));
	err = FILE_read_all(fd, out.data(), out.size());
	if (err_is_ok(err))
		posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
	if (close(fd) != 0 && err_is_ok(err))
		err = err_last_errno();
	if (!err_is_ok(err))
		std::vector<char>().swap(out);
	return err;
}

// 5. Volumes

err_code_t get_free_space(const std::string& path, uint64_t* total, uint64_t* free_bytes)
{
	// The folder part: everything before the last component, a trailing
	// '/' belonging to that component. The root has none: it is its own.
	std::string folder = path == "/" ? path : UTL_path_parent(path);
	set_path_to_full(folder);
	struct statvfs sv;
	if (statvfs(folder.empty() ? "." : folder.c_str(), &sv) != 0)
		return err_last_errno();
	if (total)
		*total = uint64_t(sv.f_frsize) * uint64_t(sv.f_blocks);
	if (free_bytes)
		*free_bytes = uint64_t(sv.f_frsize) * uint64_t(sv.f_bavail);
	return k_no_err;
}

// 6. Listings

namespace {

struct doc_kind {
	const char* suffix;
	file_type_t kind;
};

const doc_kind k_doc_kinds[] = {
	{".ACF", file_type_acf}, {".AFL", file_type_afl}, {".WPN", file_type_wpn},   {".OBJ", file_type_obj},
	{".WAV", file_type_wav}, {".SIT", file_type_sit}, {".REP", file_type_rep},   {".TXT", file_type_txt},
	{".FMS", file_type_fms}, {".FDR", file_type_fdr}, {".BMP", file_type_image}, {".PNG", file_type_image},
	{".PSS", file_type_pss}, {".IXN", file_type_ixn}, {".inst", file_type_inst},
};

bool starts_with_nocase_over_shorter(const std::string& a, const char* b)
{
	return strncasecmp(a.c_str(), b, std::min(a.size(), strlen(b))) == 0;
}

} // namespace

int opensave_takeit(const std::string& folder, const std::string& name, file_type_t filter, file_type_t& kind)
{
	if (name.empty() || name == "." || name == "..")
		return 0;
	if (filter == file_type_all)
		return 1;
	if (name[0] == '.')
		return 0;
	if (filter == file_type_file)
		return 1;

	if (filter >= file_type_acf && filter <= file_type_image) {
		if ((kind == file_type_folder && strcasecmp(name.c_str(), "earth nav data") == 0) ||
		    (kind != file_type_folder && !folder.empty() &&
		     (strcasecmp(name.c_str(), "library.txt") == 0 ||
		      strcasecmp(name.c_str(), "dont_search_here.txt") == 0)))
			return 2;
	}
	for (const doc_kind& d : k_doc_kinds)
		if (ends_with_nocase(name, d.suffix))
			kind = d.kind;
	const std::string path = folder + name;

	if (kind == file_type_folder) {
		if (name.compare(0, 14, "Global Scenery") == 0 || name.compare(0, 14, "custom scenery") == 0)
			return 0;
		for (const char* skip : {"resources", "plugins", "liveries", "cockpit"})
			if (strcasecmp(name.c_str(), skip) == 0)
				return 0;
		switch (int(filter)) {
		case 3:
		case 16:
		case 17:
		case 12:
		case 13:
		case 14:
		case 15:
		case 18:
		case 19:
			return 1;
		case 4:
			if (strncasecmp(path.c_str(), "airfoils", 8) == 0)
				return 1;
			break;
		case 5:
			if (strncasecmp(path.c_str(), "weapons", 7) == 0)
				return 1;
			break;
		case 8:
		case 9:
		case 10:
		case 11:
		case 20: {
			const char* where = filter == 8	   ? "Output/situations"
					    : filter == 9  ? "Output/replays"
					    : filter == 10 ? "Output/logbooks"
					    : filter == 11 ? "Output/FMS plans"
							   : "Output/interactions";
			if (starts_with_nocase_over_shorter(path, where))
				return 1;
			break;
		}
		default:
			break;
		}
		return kind == filter ? 1 : 0;
	}
	if (filter == file_type_inst)
		return kind == file_type_inst || kind == file_type_acf ? 1 : 0;
	return kind == filter ? 1 : 0;
}

int opensave_getitems(const std::string& folder, file_type_t filter, std::vector<std::string>& names,
		      std::vector<file_type_t>& kinds)
{
	names.clear();
	kinds.clear();
	if (filter == file_type_none || filter == file_type_commands) {
		if (filter == file_type_commands)
			cmnd_get_cmds_in_path(folder, names);
		for (std::string& n : names) {
			kinds.push_back(filter);
			if (!n.empty() && n.back() == '/') {
				n.pop_back();
				kinds.back() = file_type_folder;
			}
		}
		return int(names.size());
	}

	const std::string dir_path = full(folder);
	if (dir_path.size() > 1 && dir_path.back() != '/')
		MACIBM_alert("Working path does not appear to be a directory!",
			     "This is not consistent with my labelling practices!",
			     "I need to end all paths with the directory indicator!", folder, 3);
	DIR* dir = opendir(dir_path.empty() ? "." : dir_path.c_str());
	if (!dir)
		return 0;
	while (const dirent* e = readdir(dir)) {
		const std::string name = e->d_name;
		if (name.find_first_of("\\:/") != std::string::npos) {
			aviorel_log_write(2, "SYS",
					  "Found file or folder with a dirchar in filename: %s. I'm ignoring this "
					  "file or folder and wont list it in the file listing",
					  name.c_str());
			continue;
		}
		struct stat st;
		if (stat((dir_path + name).c_str(), &st) != 0)
			continue;
		file_type_t kind = S_ISDIR(st.st_mode) ? file_type_folder : file_type_file;
		const int take = opensave_takeit(folder, name, filter, kind);
		if (take == 2) {
			names.clear();
			kinds.clear();
			break;
		}
		if (take == 1) {
			names.push_back(name);
			kinds.push_back(kind);
		}
	}
	closedir(dir);

	std::vector<size_t> order(names.size());
	for (size_t i = 0; i < order.size(); ++i)
		order[i] = i;
	std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return name_less(names[a], names[b]); });
	std::vector<std::string> sorted_names;
	std::vector<file_type_t> sorted_kinds;
	for (size_t i : order) {
		sorted_names.push_back(std::move(names[i]));
		sorted_kinds.push_back(kinds[i]);
	}
	names.swap(sorted_names);
	kinds.swap(sorted_kinds);
	return int(names.size());
}

// 7. Trees

namespace {

using folder_id = std::pair<dev_t, ino_t>;

// `open` holds the folders being copied above this one: a link back to one
// of them would copy the tree into itself without end.
err_code_t copy_tree(const std::string& src, const std::string& dst, std::vector<folder_id>& open)
{
	if (!dir_exists(src))
		return copy_file(src, dst);
	struct stat st;
	if (stat(full(without_slash(src)).c_str(), &st) != 0)
		return err_last_errno();
	const folder_id id{st.st_dev, st.st_ino};
	if (std::find(open.begin(), open.end(), id) != open.end())
		return err_from_errno(ELOOP);
	err_code_t err = make_folder(dst + "/");
	if (show_make_dir_err(err))
		return err;
	// Every entry, whatever its name holds: a folder that cannot be listed
	// in full is a failed copy, not a smaller one.
	DIR* dir = opendir(full(src + "/").c_str());
	if (!dir)
		return err_last_errno();
	std::vector<std::string> names;
	errno = 0;
	while (const dirent* e = readdir(dir)) {
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			names.push_back(e->d_name);
		errno = 0;
	}
	err = errno != 0 ? err_last_errno() : k_no_err;
	closedir(dir);
	if (!err_is_ok(err))
		return err;
	std::sort(names.begin(), names.end(), name_less);
	open.push_back(id);
	for (const std::string& name : names) {
		err = copy_tree(src + "/" + name, dst + "/" + name, open);
		if (!err_is_ok(err))
			break;
	}
	open.pop_back();
	return err;
}

} // namespace

err_code_t copy_file_recursive(const std::string& src, const std::string& dst)
{
	std::vector<folder_id> open;
	return copy_tree(src, dst, open);
}

err_code_t recursive_delete_folder(const std::string& folder)
{
	const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
	const std::string dir_path = full(base);
	// A link in place of the folder is not entered: what it points to lies
	// outside the tree being deleted.
	struct stat st;
	if (lstat(without_slash(dir_path).c_str(), &st) != 0)
		return err_last_errno();
	if (!S_ISDIR(st.st_mode))
		return err_from_errno(ENOTDIR);
	if (without_slash(dir_path) == "/")
		return err_from_errno(EPERM);

	// Every entry, broken links and odd names included, so that the folder
	// really ends up empty.
	DIR* dir = opendir(dir_path.c_str());
	if (!dir)
		return err_last_errno();
	std::vector<std::string> names;
	while (const dirent* e = readdir(dir))
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			names.push_back(e->d_name);
	closedir(dir);
	std::sort(names.begin(), names.end(), name_less);

	for (const std::string& name : names) {
		const bool is_folder = lstat((dir_path + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
		const err_code_t err =
			is_folder ? recursive_delete_folder(base + name + "/") : delete_file(base + name);
		if (!err_is_ok(err))
			return err;
	}
	return delete_file(base);
}

// 8. Processes and devices

int launch_app(const std::string& app, const std::string& arg, int clean_exit, int)
{
	const std::string path = full(without_slash(app));
	xer_printf("Launching: %s with %s\n", path.c_str(), arg.c_str());
	xer_flush();
	const char* args[] = {"-path", arg.c_str(), nullptr};
	int error = 0;
	if (!WIN_launch_app(path, arg.empty() ? nullptr : args, &error)) {
		// The reason (a launcher that lost its execute permission, say)
		// belongs in the log the user sends, not only on a terminal.
		aviorel_log_write(3, "SYS", "Could not launch %s: %s", path.c_str(),
				  error_str(err_from_errno(error)).c_str());
		aviorel_log_flush();
		return -1;
	}
	if (clean_exit == 0)
		_exit(1);
	MACIBM_finishup(1);
	exit(0);
}

err_code_t eject_dvd(const std::string& path)
{
	struct statvfs sv;
	if (statvfs(path.c_str(), &sv) != 0)
		return err_last_errno();
	WIN_eject_volume(path, 10000);
	return k_no_err;
}
