#include "core/files/UTL_path_safety.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A system resolves at most this many links in one path.
constexpr int k_max_links = 40;

std::deque<std::string> components(const std::string& path, const char* separators = "/")
{
	std::deque<std::string> out;
	size_t start = 0;
	while (start <= path.size()) {
		const size_t end = std::min(path.find_first_of(separators, start), path.size());
		out.push_back(path.substr(start, end - start));
		start = end + 1;
	}
	return out;
}

bool is_name(const std::string& part)
{
	return !part.empty() && part != "." && part != "..";
}

bool is_inside(const std::string& at, const std::string& base)
{
	if (base == "/")
		return true;
	return at.compare(0, base.size(), base) == 0 && (at.size() == base.size() || at[base.size()] == '/');
}

std::string parent_of(const std::string& at)
{
	const size_t slash = at.rfind('/');
	return slash == 0 || slash == std::string::npos ? "/" : at.substr(0, slash);
}

std::string joined(const std::string& at, const std::string& name)
{
	return at == "/" ? "/" + name : at + "/" + name;
}

// Follows components through the real tree from `at` (a real path inside
// `base`, itself real) the way the system resolves a path, never leaving
// `base`. Past a component that does not exist nothing can be looked at: the
// rest must be names.
class beneath_walk {
public:
	explicit beneath_walk(std::string base) : base_(std::move(base)) {}

	// Links met from now on that lead out of the folder are the owner's:
	// followed, the folder becoming the one they lead to.
	void follow_owner_links(bool follow) { owner_links_ = follow; }

	const char* walk(std::string& at, std::deque<std::string> parts, bool follow_last)
	{
		bool missing = false;
		while (!parts.empty()) {
			const std::string part = parts.front();
			parts.pop_front();
			if (part.empty() || part == ".")
				continue;
			if (part == "..") {
				if (missing)
					return "it climbs out of a folder that does not exist yet";
				at = parent_of(at);
				if (!is_inside(at, base_))
					return "it climbs out of the folder";
				continue;
			}
			const std::string next = joined(at, part);
			if (missing || (parts.empty() && !follow_last)) {
				at = next;
				continue;
			}
			struct stat st;
			if (lstat(next.c_str(), &st) != 0) {
				// Absent, or not to be looked into (a file, a folder
				// without search permission): whatever uses the path
				// meets the same wall and reports it.
				missing = true;
				at = next;
				continue;
			}
			if (!S_ISLNK(st.st_mode)) {
				at = next;
				continue;
			}
			if (++links_ > k_max_links)
				return "its links go round in a loop";
			if (owner_links_) {
				char real[PATH_MAX];
				if (realpath(next.c_str(), real) && !is_inside(real, base_)) {
					base_ = real;
					at = real;
					continue;
				}
			}
			char buf[PATH_MAX];
			const ssize_t n = readlink(next.c_str(), buf, sizeof buf);
			if (n <= 0 || size_t(n) >= sizeof buf)
				return "a link on its way cannot be read";
			const std::string target(buf, size_t(n));
			if (target[0] == '/') {
				// Resolution would start again at the root: out of the
				// folder at once, wherever it ends.
				if (base_ != "/")
					return "a link on its way is absolute";
				at.assign(1, '/');
			}
			std::deque<std::string> more = components(target);
			parts.insert(parts.begin(), more.begin(), more.end());
		}
		return nullptr;
	}

private:
	std::string base_;
	int links_ = 0;
	bool owner_links_ = false;
};

// The real path of an existing folder, or empty.
std::string real_folder(const std::string& path)
{
	char buf[PATH_MAX];
	if (!realpath(path.empty() ? "." : path.c_str(), buf))
		return std::string();
	struct stat st;
	if (stat(buf, &st) != 0 || !S_ISDIR(st.st_mode))
		return std::string();
	return buf;
}

} // namespace

const char* UTL_path_fault(const std::string& rel, const char* separators)
{
	if (rel.empty())
		return "the path is empty";
	if (rel[0] == '/')
		return "the path is absolute";
	if (rel.find('\0') != std::string::npos)
		return "the path holds a NUL";
	for (const std::string& part : components(rel, separators))
		if (part == "..")
			return "the path climbs out of its folder with \"..\"";
	return nullptr;
}

const char* UTL_path_beneath_fault(const std::string& base, const std::string& rel, bool follow_leaf,
				   UTL_path_links links)
{
	const std::string real_base = real_folder(base);
	if (real_base.empty())
		return "the folder does not exist";
	std::string at = real_base;
	beneath_walk walk(real_base);
	walk.follow_owner_links(links == UTL_links_owner_out);
	return walk.walk(at, components(rel), follow_leaf);
}

const char* UTL_path_inside_fault(const std::string& base, const std::string& rel, bool follow_leaf,
				  UTL_path_links links)
{
	if (const char* fault = UTL_path_fault(rel))
		return fault;
	return UTL_path_beneath_fault(base, rel, follow_leaf, links);
}

const char* UTL_link_target_fault(const std::string& base, const std::string& link_rel, const std::string& target,
				  UTL_path_links links)
{
	if (target.empty())
		return "the link's target is empty";
	if (target[0] == '/')
		return "the link's target is absolute";
	if (target.find('\0') != std::string::npos)
		return "the link's target holds a NUL";
	bool named = false;
	for (const std::string& part : components(target)) {
		if (part == ".." && named)
			return "the link's target climbs with \"..\" after a name";
		named = named || is_name(part);
	}
	if (const char* fault = UTL_path_fault(link_rel))
		return fault;

	const std::string real_base = real_folder(base);
	if (real_base.empty())
		return "the folder does not exist";
	beneath_walk walk(real_base);
	std::deque<std::string> folder = components(link_rel);
	folder.pop_back(); // the link itself
	std::string at = real_base;
	walk.follow_owner_links(links == UTL_links_owner_out);
	if (const char* fault = walk.walk(at, folder, true))
		return fault;
	walk.follow_owner_links(false);
	return walk.walk(at, components(target), true);
}
