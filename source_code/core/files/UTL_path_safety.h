#ifndef UTL_PATH_SAFETY_H
#define UTL_PATH_SAFETY_H

// The one set of rules for paths and link targets that come from outside (a
// file directory, a zip entry, a link stored in an archive): they are used
// only when they stay inside the folder they are meant for. The zip
// extractor, the install writer, folder creation and deletion and the
// checksum reader all ask here.
//
//   A path: not empty, not absolute, no NUL, no ".." component.
//   Where it leads is decided on the real tree, as the system will resolve
//   it: every link already on the way is followed, and no step may leave the
//   folder. The item a path names is replaced or removed, never written
//   through, so only its folders are followed unless asked.
//   A link's target: not empty, not absolute, no NUL, and its ".."
//   components all before its first name, so that what it resolves to cannot
//   change when a link it passes through is later replaced by another that
//   stays inside; then resolved on the real tree from the link's own folder
//   like a path, no step leaving the folder.
//
// A folder the user owns (an installed copy) may hold links of the user's
// own that lead out of it, such as scenery moved to another disk. Links made
// from archives are never among them: by the rule for targets above, no link
// made here ever leads out of the folder it was made in, nor comes to lead
// out when links inside change. So where a folder is the user's, a link among
// a path's folders that leads out is the user's choice and is followed; the
// rest of the path must then stay inside the folder it leads to, by the same
// rules. A link's target never passes through such a link.
//
// Each check returns null when the path may be used, else why not, as a
// short text for the log. Nothing here changes the disk.

#include <string>

// How the links already on a path's way are taken.
enum UTL_path_links {
	UTL_links_stay_inside, // no step may leave the folder
	UTL_links_owner_out,   // a folder link leading out is the owner's, and followed
};

// The textual rule for a path below a folder. `separators` are the characters
// that divide components ('/' and, for names written on Windows, '\\').
const char* UTL_path_fault(const std::string& rel, const char* separators = "/");

// Whether `rel` (which passed UTL_path_fault), below the folder `base`, stays
// inside it on the real tree. With `follow_leaf` false its last component is
// not followed. A missing component ends what can be looked at; the rest
// stays inside by the textual rule.
const char* UTL_path_beneath_fault(const std::string& base, const std::string& rel, bool follow_leaf,
				   UTL_path_links links = UTL_links_stay_inside);

// Both rules for a path below `base`.
const char* UTL_path_inside_fault(const std::string& base, const std::string& rel, bool follow_leaf = false,
				  UTL_path_links links = UTL_links_stay_inside);

// Whether a link made at `link_rel` below `base` with `target` leads inside
// `base` (or to it). `links` is how the link's own folders are taken; with
// UTL_links_owner_out the target must stay inside the folder the owner's
// links lead the link's folder to.
const char* UTL_link_target_fault(const std::string& base, const std::string& link_rel, const std::string& target,
				  UTL_path_links links = UTL_links_stay_inside);

#endif
