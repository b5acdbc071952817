// Folder creation before an install and deletion of the files the product no
// longer uses, with the folders they leave empty. Nothing here ever reaches
// outside dest_dir_path: paths come from downloaded data, so each is checked
// by the rules of UTL_path_safety.h, on the folders as they are on disk.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_path_safety.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_translate.h"

namespace {

// Folders make_dirs created in this run (not those that were there), so that a
// stopped fresh install can remove exactly what the installer made.
std::vector<std::string> s_created_folders;

// Cuts `path` at its last '/', dropping the '/' and what follows.
std::string parent_of(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folders the files to install need (relative, without their final
// '/'), parents first.
std::set<std::string> needed_folders()
{
	std::set<std::string> folders;
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		const file_version_struct& v = h.versions.back();
		if (!v.download || !ins_passes_filter(v))
			continue;
		for (std::string f = parent_of(v.path); !f.empty(); f = parent_of(f))
			folders.insert(f);
	}
	return folders;
}

// Whether a destination held a copy before this installer first made
// anything in it. Once make_dirs has made the copy's folders the folder
// looks like a copy whatever it held, so the answer is taken before, and
// kept (through a stopped install and a second visit of the install page)
// until an install into it completes. The answer is the folder's own, not
// its spelling's: it is found by where a path leads, so that another
// spelling, a link to the folder or its new name after a rename find it, and
// a folder put in the place of one gets its own.
//
// Nothing stays open on the folder once no install runs into it (a disk
// holding it could not be unmounted), so its inode number may pass to a
// folder made after it is gone: a folder is known by its device, inode and
// birth time. Where the file system keeps no birth time, the inode is
// trusted only while the destination's lock holds the folder open; once it
// is let go, such an answer reads "no copy", which deletes nothing.
//
// A folder's birth time can change under the installer: an overlay copies a
// folder of its lower layer up when anything is first made in it (make_dirs'
// first folder, a file the install writes), and the copy is born then (with
// a birth time where the lower layer kept none), on the same device and
// inode. The answer on the folder the lock holds follows it, whenever it is
// looked for and when the lock goes: the descriptor is that folder, whatever
// it says of itself now.
//
// Once the lock goes, the folder may come back as another: an overlay over
// two file systems numbers a folder anew when the kernel drops it from its
// cache, a sync or restore tool moves the contents into a new folder of the
// same name, a disk is plugged in again on another device. So the folders
// the installer made in this run never count when the question is asked
// (they are known by their identity, which a move keeps, and where the file
// system keeps birth times by their name and birth on their device, which
// an overlay numbering them anew keeps), and a "no copy" answer holds, for
// whatever folder stands there, until an install into it completes, at the
// place (where the destination's path leads) and at the path as the user
// gave it (a link of the user's may follow the folder when a move copies it
// elsewhere, every folder in it new). A "copy" answer is the folder's
// alone: a folder put in the place of a copy, or one a link was led to, is
// asked itself. Unsure means "no copy", which deletes nothing.
struct folder_id {
	dev_t dev = 0;
	ino_t ino = 0;
	bool born_known = false;
	int64_t born_sec = 0;
	uint32_t born_nsec = 0;

	bool same_inode(const folder_id& o) const { return dev == o.dev && ino == o.ino; }
	bool operator==(const folder_id& o) const
	{
		return same_inode(o) && born_known == o.born_known &&
		       (!born_known || (born_sec == o.born_sec && born_nsec == o.born_nsec));
	}
};

// The identity of the folder `path` leads to (relative to `dir_fd`; an empty
// path names `dir_fd` itself); false when there is none.
bool identify(int dir_fd, const char* path, folder_id& out)
{
	struct statx stx;
	const int flags = *path ? 0 : AT_EMPTY_PATH;
	if (statx(dir_fd, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &stx) != 0 || !S_ISDIR(stx.stx_mode))
		return false;
	out.dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
	out.ino = stx.stx_ino;
	out.born_known = (stx.stx_mask & STATX_BTIME) != 0;
	out.born_sec = out.born_known ? stx.stx_btime.tv_sec : 0;
	out.born_nsec = out.born_known ? stx.stx_btime.tv_nsec : 0;
	return true;
}

struct copy_verdict {
	folder_id id;
	bool holds_copy = false;
};
std::vector<copy_verdict> s_verdicts;

// The destination paths whose folder held no copy: where each leads
// (resolved, so however it is spelt) and each as the user gave it (before
// its links are followed).
std::vector<std::string> s_no_copy_paths;

// The two forms of `path` kept in s_no_copy_paths: its place, and the path
// itself as written.
std::vector<std::string> no_copy_keys(const std::string& path)
{
	return {UTL_path_resolve(path), UTL_path_normal(path)};
}

// Every folder make_dirs and delete_files made in this run, with its name,
// until an install into the destination holding it completes.
struct made_folder {
	folder_id id;
	std::string name;
};
std::vector<made_folder> s_made_folders;

// The last name of `path`, without slashes.
std::string name_of(std::string path)
{
	while (!path.empty() && path.back() == '/')
		path.pop_back();
	return path.substr(path.rfind('/') + 1);
}

// Whether the folder `now`, named `name`, is one the installer made: by its
// identity, or, where the file system keeps birth times, by its name and its
// birth on its device, since a file system may number a folder anew (an
// overlay over two file systems does when the kernel drops the folder from
// its cache). A birth time alone is no proof: it ticks coarsely, and a
// copy's folder copied up by the overlay while the installer made folders
// beside it is born in the same tick.
bool is_made_folder(const made_folder& made, const folder_id& now, const std::string& name)
{
	const folder_id& was = made.id;
	return was == now || (was.born_known && now.born_known && was.dev == now.dev && was.born_sec == now.born_sec &&
			      was.born_nsec == now.born_nsec && made.name == name);
}

// Whether `path` leads to a folder the installer made.
bool was_made(const std::string& path)
{
	folder_id id;
	if (!identify(AT_FDCWD, path.c_str(), id))
		return false;
	const std::string name = name_of(path);
	return std::any_of(s_made_folders.begin(), s_made_folders.end(),
			   [&](const made_folder& made) { return is_made_folder(made, id, name); });
}

// The advisory lock on the destination: an open descriptor of the folder,
// locked with flock, and the folder's identity as last seen through it.
int s_lock_fd = -1;
folder_id s_lock_id;

// The answer on the folder the lock holds moves to what the folder says of
// itself now. Any other answer on its inode belonged to a folder gone.
void follow_locked_folder()
{
	folder_id now;
	if (s_lock_fd < 0 || !identify(s_lock_fd, "", now) || now == s_lock_id)
		return;
	bool followed = false, holds_copy = false;
	std::erase_if(s_verdicts, [&](const copy_verdict& v) {
		if (v.id == s_lock_id) {
			followed = true;
			holds_copy = v.holds_copy;
			return true;
		}
		return v.id.same_inode(now);
	});
	if (followed)
		s_verdicts.push_back({now, holds_copy});
	s_lock_id = now;
}

copy_verdict* verdict_for(const folder_id& folder)
{
	for (copy_verdict& v : s_verdicts)
		if (v.id == folder)
			return &v;
	return nullptr;
}

bool is_no_copy_path(const std::string& key)
{
	return std::find(s_no_copy_paths.begin(), s_no_copy_paths.end(), key) != s_no_copy_paths.end();
}

// The answer kept on the folder `path` leads to: "no copy" by its place or
// by the path as given, else its own; none when neither was kept.
std::optional<bool> kept_answer(const std::string& path)
{
	follow_locked_folder();
	for (const std::string& key : no_copy_keys(path))
		if (is_no_copy_path(key))
			return false;
	folder_id id;
	if (const copy_verdict* v = identify(AT_FDCWD, path.c_str(), id) ? verdict_for(id) : nullptr)
		return v->holds_copy;
	return std::nullopt;
}

// Whether `folder` holds a copy by what it holds now, the folders this
// installer made left out.
bool holds_copy_now(const std::string& folder)
{
	return UTL_holds_copy(folder, [&](const std::string& name) { return was_made(folder + name); });
}

bool holds_copy(const std::string& path)
{
	const std::optional<bool> kept = kept_answer(path);
	return kept ? *kept : holds_copy_now(path);
}

// Keeps `holds_copy` as the answer on the open folder `dir_fd`: a first
// answer, or "no copy" over one kept. An answer on a folder that had its
// inode before goes.
void keep_verdict(int dir_fd, bool holds_copy)
{
	folder_id id;
	if (!identify(dir_fd, "", id))
		return;
	if (copy_verdict* v = verdict_for(id)) {
		v->holds_copy = v->holds_copy && holds_copy;
		return;
	}
	std::erase_if(s_verdicts, [&](const copy_verdict& v) { return v.id.same_inode(id); });
	s_verdicts.push_back({id, holds_copy});
}

err_code_t make_one(const std::string& folder)
{
	const err_code_t e = make_folder(folder);
	if (err_is_ok(e)) {
		std::string f = folder;
		if (f.back() != '/')
			f += '/';
		s_created_folders.push_back(f);
		if (folder_id id; identify(AT_FDCWD, f.c_str(), id))
			s_made_folders.push_back({id, name_of(f)});
	}
	return e;
}

} // namespace

err_code_t ins_lock_destination()
{
	// Held already on the folder dest_dir_path leads to (however spelt; not
	// one since renamed, with another put in its place).
	struct stat held, dest;
	if (s_lock_fd >= 0 && fstat(s_lock_fd, &held) == 0 && stat(dest_dir_path.c_str(), &dest) == 0 &&
	    held.st_dev == dest.st_dev && held.st_ino == dest.st_ino)
		return k_no_err;
	ins_release_destination();
	const int fd = open(dest_dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return err_last_errno();
	if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		const err_code_t e = errno == EWOULDBLOCK ? k_err_ins_busy : err_last_errno();
		close(fd);
		aviorel_log_write(3, "INS", "%s: %s", dest_dir_path.c_str(), error_str(e).c_str());
		return e;
	}
	s_lock_fd = fd;
	s_lock_id = folder_id();
	identify(fd, "", s_lock_id);
	return k_no_err;
}

void ins_release_destination()
{
	follow_locked_folder(); // the last the descriptor tells of the folder
	if (s_lock_fd >= 0)
		close(s_lock_fd); // closing the last descriptor releases the lock
	s_lock_fd = -1;
	// Nothing holds a folder's inode now: an answer that cannot tell its
	// folder from a later one by its birth time is the safe one.
	for (copy_verdict& v : s_verdicts)
		if (!v.id.born_known)
			v.holds_copy = false;
}

bool ins_inside_dest(const std::string& rel)
{
	return !dest_dir_path.empty() && !UTL_path_inside_fault(dest_dir_path, rel, false, UTL_links_owner_out);
}

void make_dir_error(const std::string& path, err_code_t code)
{
	__MACIBM_alert(
		0,
		UTL_translate_string("I am unable to install or update Aviorel. An error occurred while creating new "
				     "folders. Make sure you are installing to a directory that you have access to!",
				     0),
		UTL_translate_string("Error: ", 0) + error_str(code),
		UTL_translate_string("Install Location: ", 0) + dest_dir_path,
		UTL_translate_string("Install Path:", 0) + path, 1, __FILE__, __LINE__);
}

namespace {

// A folder creation that failed leaves nothing it made behind: no install
// runs into the destination, so its lock goes, and the folders it created go
// again, deepest first (only empty ones can).
err_code_t undo_made_folders(err_code_t e)
{
	ins_release_destination();
	for (auto it = s_created_folders.rbegin(); it != s_created_folders.rend(); ++it)
		delete_file(*it);
	s_created_folders.clear();
	return e;
}

void system_folder_error(const std::string& path)
{
	__MACIBM_alert(0, ins_system_folder_refusal(), UTL_translate_string("Install Location: ", 0) + path, "", "", 1,
		       __FILE__, __LINE__);
}

} // namespace

std::string ins_system_folder_refusal()
{
	return UTL_translate_string("I will not install or update Aviorel in this folder: it is the root folder, "
				    "your home folder or a folder of the system. Please pick a folder of its own "
				    "for Aviorel.",
				    0);
}

err_code_t make_dirs()
{
	s_created_folders.clear();
	if (!is_path_full(dest_dir_path) || dest_dir_path.back() != '/') {
		// An empty or relative destination would resolve against the working
		// directory.
		const err_code_t e = err_from_errno(EINVAL);
		make_dir_error(dest_dir_path, e);
		return e;
	}
	// The root, the home and the system's folders are never a destination.
	if (UTL_is_system_folder(dest_dir_path)) {
		system_folder_error(dest_dir_path);
		return err_from_errno(EPERM);
	}

	// Asked before anything is made in it; kept for the place and the path
	// as given at once, and for the folder once it exists.
	const bool held_copy = holds_copy(dest_dir_path);
	if (!held_copy)
		for (const std::string& key : no_copy_keys(dest_dir_path))
			if (!is_no_copy_path(key))
				s_no_copy_paths.push_back(key);

	// The destination chain, from the first folder below the root down.
	const std::string dest = dest_dir_path.substr(0, dest_dir_path.size() - 1);
	for (size_t slash = dest.find('/', 1);; slash = dest.find('/', slash + 1)) {
		const std::string prefix = slash == std::string::npos ? dest : dest.substr(0, slash);
		if (!prefix.empty()) {
			const err_code_t e = make_one(prefix);
			if (show_make_dir_err(e)) {
				make_dir_error(prefix, e);
				return undo_made_folders(e);
			}
		}
		if (slash == std::string::npos)
			break;
	}

	if (const err_code_t e = ins_lock_destination(); !err_is_ok(e)) {
		make_dir_error(dest_dir_path, e);
		return undo_made_folders(e);
	}
	keep_verdict(s_lock_fd, held_copy);

	// The folders of the files to install, parents first. Where a file that
	// is to be deleted stands in the place of one (a file that became a
	// folder), that folder and those inside it are made by delete_files,
	// once the file is gone.
	std::set<std::string> going;
	for (const file_history_struct& h : sim_info.files)
		if (!h.versions.empty() && h.versions.back().delete_)
			going.insert(h.versions.back().path);
	std::set<std::string> deferred;
	for (const std::string& f : needed_folders()) {
		const std::string full = dest_dir_path + f;
		const std::string parent = parent_of(f);
		if (deferred.count(parent)) {
			deferred.insert(f);
			continue;
		}
		err_code_t e = k_no_err;
		if (!ins_inside_dest(f + "/"))
			e = err_from_errno(ELOOP); // a link on the way would lead outside
		else
			e = make_one(full);
		if (e == err_from_errno(EEXIST) && !dir_exists(full)) {
			if (going.count(f)) {
				deferred.insert(f);
				continue;
			}
			e = err_from_errno(ENOTDIR); // a file the install does not replace
		}
		if (show_make_dir_err(e)) {
			make_dir_error(full, e);
			return undo_made_folders(e);
		}
	}

	for (const char* std_folder : {"Output/", "Output/FMS plans", "Output/logbooks", "Output/replays",
				       "Output/situations", "Resources/", "Output/preferences"}) {
		const err_code_t e = make_one(dest_dir_path + std_folder);
		if (show_make_dir_err(e))
			make_dir_error(dest_dir_path + std_folder, e);
	}

	// Real folders stand where the plug-in frameworks need symbolic links
	// (the links come with the product's files): move them out of the way.
	const std::string plugins = dest_dir_path + "Resources/plugins/";
	const char* const frameworks[] = {"QORN.framework/", "QORNWidgets.framework/"};
	for (const char* fw : frameworks) {
		const std::string versions = plugins + fw + "Versions/";
		if (!is_sim_link(versions + "Current", nullptr))
			rename_file(versions, "Current", "_Current");
	}
	for (const char* fw : frameworks) {
		const std::string folder = plugins + fw;
		if (!is_sim_link(folder + "Resources", nullptr))
			rename_file(folder, "Resources", "_Resources");
	}
	return k_no_err;
}

void delete_files()
{
	if (dest_dir_path.empty())
		return;
	// Files go only from a folder that holds a copy: never from the root, a
	// home or a system folder, never from a folder that merely holds a path
	// the product once used, nor one that only the folders make_dirs made
	// make look like a copy.
	if (!holds_copy(dest_dir_path)) {
		// Said only where the release deletes something (not on every new
		// install).
		const auto deletes = [](const file_history_struct& h) {
			return !h.versions.empty() && h.versions.back().delete_;
		};
		if (std::any_of(sim_info.files.begin(), sim_info.files.end(), deletes))
			aviorel_log_write(1, "INS",
					  "Not deleting the files Aviorel no longer uses: %s does not hold a copy of "
					  "Aviorel.\n",
					  dest_dir_path.c_str());
		return;
	}
	if (!err_is_ok(ins_lock_destination()))
		return; // another installer works here: it is not this one's to change
	std::set<std::string> folders;
	for (file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		file_version_struct& v = h.versions.back();
		if (!v.delete_)
			continue;
		const std::string full = dest_dir_path + v.path;
		const err_code_t code = ins_inside_dest(v.path) ? delete_file(full) : err_from_errno(ELOOP);
		aviorel_log_write(1, "INS", "Deleting file %s: %s\n", full.c_str(), error_str(code).c_str());
		std::string folder;
		get_path_with_path(folder, full);
		while (folder.size() > dest_dir_path.size()) {
			folders.insert(folder);
			folder.pop_back();
			get_path_with_path(folder, folder);
		}
		v.sig_have = "NONE";
		v.match = 0;
	}
	// Children before their parents; a folder a file to install needs stays.
	const std::set<std::string> needed = needed_folders();
	for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
		const std::string rel = it->substr(dest_dir_path.size());
		if (needed.count(rel.substr(0, rel.size() - 1)) || !ins_inside_dest(rel))
			continue;
		std::vector<std::string> names;
		std::vector<file_type_t> kinds;
		if (opensave_getitems(*it, file_type_t(2), names, kinds) == 0) {
			const err_code_t code = delete_file(*it);
			aviorel_log_write(1, "INS", "Deleting file %s: %s\n", it->c_str(), error_str(code).c_str());
		}
	}

	// Folders that stood behind a deleted file (a file that became a
	// folder): made now. One that still cannot be made fails its files'
	// writes, which name it.
	for (const std::string& f : needed) {
		const std::string full = dest_dir_path + f;
		if (dir_exists(full) || !ins_inside_dest(f + "/"))
			continue;
		const err_code_t e = make_one(full);
		if (show_make_dir_err(e))
			aviorel_log_write(3, "INS", "Making folder %s: %s\n", full.c_str(), error_str(e).c_str());
	}
}

const std::vector<std::string>& ins_created_folders()
{
	return s_created_folders;
}

void ins_install_completed()
{
	follow_locked_folder();
	for (const std::string& key : no_copy_keys(dest_dir_path))
		std::erase(s_no_copy_paths, key);
	if (folder_id id; identify(AT_FDCWD, dest_dir_path.c_str(), id))
		std::erase_if(s_verdicts, [&](const copy_verdict& v) { return v.id == id; });
	// The folders it made are the copy's own now, and count; those made in
	// other destinations still do not.
	std::vector<std::string> names;
	std::vector<file_type_t> kinds;
	opensave_getitems(dest_dir_path, file_type_all, names, kinds);
	for (const std::string& name : names)
		if (folder_id id; identify(AT_FDCWD, (dest_dir_path + name).c_str(), id))
			std::erase_if(s_made_folders, [&, leaf = name_of(name)](const made_folder& made) {
				return is_made_folder(made, id, leaf);
			});
}
