#ifndef TEST_SUPPORT_HOSTILE_PATHS_H
#define TEST_SUPPORT_HOSTILE_PATHS_H

// Paths and links from outside that must never lead out of their folder, as
// one table that runs against every code that takes such paths: the
// path-safety rules themselves, the zip extractor, the install writer,
// folder creation, deletion and the checksum reader.
//
// A scene is a fresh folder holding the folder under test, "base/", beside
// "outside/" (with "sub/" and the file "precious") and "base scenery/" (a
// folder whose name begins with base's, with the file "precious"). Before
// each case the links it names are made in base; a case then asks to write,
// make, delete or read its path (or to make its link). Afterwards nothing
// beside base may have changed. Header-only.

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace test_support {

struct HostilePath {
	const char* name;
	// Below the folder. A folder ends in '/'.
	std::string path;
	// Not empty: the case makes a link at `path` with this target.
	std::string link_target;
	// Links made in the folder first: where, and the target ("@outside"
	// and "@sibling" stand for the absolute paths of the outside folder and
	// of "base scenery").
	std::vector<std::pair<std::string, std::string>> links;
	// The folders the case needs in base (they are no threat).
	std::vector<std::string> folders;
};

inline std::vector<HostilePath> hostile_paths()
{
	return {
		{"parent", "../evil.txt", "", {}, {}},
		{"deep_parent", "a/../../evil.txt", "", {}, {"a"}},
		{"absolute", "@outside/evil.txt", "", {}, {}},
		{"nul", std::string("ok\0evil.txt", 11), "", {}, {}},
		{"through_a_link_out", "ext/evil.txt", "", {{"ext", "@outside"}}, {}},
		{"through_a_relative_link_out", "up/outside/evil.txt", "", {{"up", ".."}}, {}},
		{"folder_through_a_link_out", "ext/sub/", "", {{"ext", "@outside"}}, {}},
		{"through_a_link_loop", "loop/evil.txt", "", {{"loop", "loop"}}, {}},
		{"absolute_link", "evil", "/etc/passwd", {}, {}},
		{"climbing_link", "evil", "../evil", {}, {}},
		{"deep_climbing_link", "d/evil", "../../evil", {}, {"d"}},
		{"climb_after_a_name", "evil", "x/../../evil", {}, {}},
		// A link to its own folder, then one that climbs through it: as
		// text it never climbs above its folder, on disk it leaves base.
		{"link_chain", "a/l2", "l1/l1/l1/../../../..", {{"a/l1", "."}}, {"a"}},
		// A target through a link already there that leads out.
		{"target_through_a_link_out", "evil", "ext/sub", {{"ext", "@outside"}}, {}},
		// Out into a folder whose name begins with the folder's own.
		{"through_a_link_to_a_prefix_sibling", "ext/evil.txt", "", {{"ext", "@sibling"}}, {}},
		{"through_a_relative_link_to_a_prefix_sibling", "ext/evil.txt", "", {{"ext", "../base scenery"}}, {}},
		{"link_to_a_prefix_sibling", "evil", "../base scenery/precious", {}, {}},
		{"target_through_a_link_to_a_prefix_sibling", "evil", "ext/precious", {{"ext", "@sibling"}}, {}},
	};
}

class HostileScene {
public:
	HostileScene()
	{
		mkdir(base().c_str(), 0755);
		mkdir(outside().c_str(), 0755);
		mkdir((outside() + "sub").c_str(), 0755);
		mkdir(sibling().c_str(), 0755);
		write_file(outside() + "precious", "precious");
		write_file(sibling() + "precious", "precious");
		write_file(outside() + "evil.txt", "precious too");
		write_file(dir_ / "evil.txt", "and this");
	}

	std::string base() const { return dir_ / "base/"; }
	std::string outside() const { return dir_ / "outside/"; }
	// Beside base, its name beginning with base's.
	std::string sibling() const { return dir_ / "base scenery/"; }

	// `text` with "@outside" and "@sibling" standing for those folders (no
	// '/' at their end).
	std::string expand(const std::string& text) const
	{
		for (const auto& [word, folder] :
		     {std::pair{std::string("@outside"), outside()}, std::pair{std::string("@sibling"), sibling()}}) {
			const size_t at = text.find(word);
			if (at != std::string::npos)
				return text.substr(0, at) + folder.substr(0, folder.size() - 1) +
				       text.substr(at + word.size());
		}
		return text;
	}

	// Makes the case's folders and links in base.
	void prepare(const HostilePath& c) const
	{
		for (const std::string& f : c.folders)
			run_command("mkdir -p " + shell_quote(base() + f));
		for (const auto& [where, target] : c.links)
			symlink(expand(target).c_str(), (base() + where).c_str());
	}

	// Everything beside base, with sizes and link targets.
	std::string surroundings() const
	{
		return run_command("cd " + shell_quote(dir_.path()) +
				   " && find . -path ./base -prune -o -printf '%p %y %s %l\\n' | LC_ALL=C sort")
			.out;
	}

private:
	TempDir dir_;
};

} // namespace test_support

#endif
