// The rules for paths and links from outside (core/files/UTL_path_safety.h),
// and the table of hostile paths (tests/support/hostile_paths.h) run against
// them and against the zip extractor.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_path_safety.h"
#include "core/files/UTL_zip.h"
#include "support/alert_hook.h"
#include "support/hostile_paths.h"
#include "support/test_support.h"
#include "support/zip_writer.h"

using namespace test_support;

namespace {

const char* fault_of(const HostilePath& c, const HostileScene& scene)
{
	if (!c.link_target.empty())
		return UTL_link_target_fault(scene.base(), c.path, c.link_target);
	return UTL_path_inside_fault(scene.base(), scene.expand(c.path));
}

TEST(PathSafety, EveryHostileCaseIsRefused)
{
	for (const HostilePath& c : hostile_paths()) {
		HostileScene scene;
		scene.prepare(c);
		EXPECT_NE(fault_of(c, scene), nullptr) << c.name;
	}
}

// What products hold, and must keep working.
TEST(PathSafety, OrdinaryPathsAndLinksPass)
{
	const HostilePath cases[] = {
		{"file", "a/b.txt", "", {}, {}},
		{"blank_and_utf8", "Ünïcødé/with blank.txt", "", {}, {}},
		{"dot_components", "a/./b.txt", "", {}, {}},
		{"folder", "a/b/", "", {}, {}},
		{"through_a_link_inside", "cur/x.txt", "", {{"cur", "d"}}, {"d"}},
		{"through_a_link_to_the_folder", "here/x.txt", "", {{"here", "."}}, {}},
		{"through_a_dangling_link", "Current/x.txt", "", {{"Current", "A"}}, {}},
		{"link_down", "down", "d/a.txt", {}, {"d"}},
		{"link_up_one", "d/up", "../top.txt", {}, {"d"}},
		{"link_to_the_folder", "here", ".", {}, {}},
		{"link_with_dot_first", "d/again", "./../d/a.txt", {}, {"d"}},
		{"link_to_what_is_not_there_yet", "Versions/Current", "A", {}, {"Versions"}},
		{"link_through_a_dangling_link",
		 "Resources",
		 "Versions/Current/Resources",
		 {{"Versions/Current", "A"}},
		 {"Versions"}},
		{"link_through_a_link_inside", "l", "cur/x", {{"cur", "d"}}, {"d"}},
	};
	for (const HostilePath& c : cases) {
		HostileScene scene;
		scene.prepare(c);
		const char* fault = fault_of(c, scene);
		EXPECT_EQ(fault, nullptr) << c.name << ": " << fault;
	}
}

TEST(PathSafety, TheTextualRule)
{
	EXPECT_EQ(UTL_path_fault("a/b"), nullptr);
	EXPECT_EQ(UTL_path_fault("a\\..\\b"), nullptr); // one name on Linux
	EXPECT_NE(UTL_path_fault("a\\..\\b", "/\\"), nullptr);
	EXPECT_NE(UTL_path_fault(""), nullptr);
	EXPECT_NE(UTL_path_fault("/a"), nullptr);
	EXPECT_NE(UTL_path_fault("a/.."), nullptr);
	EXPECT_NE(UTL_path_fault(std::string("a\0b", 3)), nullptr);
}

// A folder beside whose name begins with the folder's ("Aviorel 10" and
// "Aviorel 10 scenery") is outside it: a link there is refused where links
// must stay inside, and followed as the user's own where the user's links may
// lead out, what lies past it then held to the folder it leads to.
TEST(PathSafety, AFolderBesideWhoseNameBeginsTheSameIsOutside)
{
	for (const char* target : {"@sibling", "../base scenery"}) {
		SCOPED_TRACE(target);
		HostileScene scene;
		ASSERT_EQ(symlink(scene.expand(target).c_str(), (scene.base() + "ext").c_str()), 0);
		EXPECT_NE(UTL_path_inside_fault(scene.base(), "ext/x.txt"), nullptr);
		EXPECT_NE(UTL_link_target_fault(scene.base(), "ext/l", "x.txt"), nullptr);
		const char* fault = UTL_path_inside_fault(scene.base(), "ext/x.txt", false, UTL_links_owner_out);
		EXPECT_EQ(fault, nullptr) << fault;
		fault = UTL_link_target_fault(scene.base(), "ext/l", "x.txt", UTL_links_owner_out);
		EXPECT_EQ(fault, nullptr) << fault;
		EXPECT_NE(UTL_link_target_fault(scene.base(), "ext/l", "../base/x.txt", UTL_links_owner_out), nullptr);
	}
}

TEST(PathSafety, AMissingFolderOrALinkLoopIsNoWayIn)
{
	TempDir t;
	EXPECT_NE(UTL_path_inside_fault(t / "missing/", "a.txt"), nullptr);
	symlink("b", (t / "a").c_str());
	symlink("a", (t / "b").c_str());
	EXPECT_NE(UTL_path_inside_fault(t.path(), "a/x.txt"), nullptr);
	// The item itself is not followed unless asked.
	EXPECT_EQ(UTL_path_inside_fault(t.path(), "a"), nullptr);
	EXPECT_NE(UTL_path_inside_fault(t.path(), "a", true), nullptr);
}

// The zip extractor, once on an archive file and once on its bytes: each
// case is one entry (a file, a folder or a link); nothing beside the output
// folder changes and the archive is refused.
TEST(PathSafety, TheZipExtractorRefusesEveryHostileCase)
{
	set_alert_hook([](const std::string&) {});
	for (const bool in_memory : {false, true}) {
		for (const HostilePath& c : hostile_paths()) {
			SCOPED_TRACE(std::string(c.name) + (in_memory ? " (in memory)" : ""));
			HostileScene scene;
			scene.prepare(c);
			const std::string before = scene.surroundings();
			TempDir work;
			const std::string name = scene.expand(c.path);
			ZipEntry entry{name, "evil"};
			if (!c.link_target.empty())
				entry = {name, c.link_target, ZipEntry::link};
			else if (name.back() == '/')
				entry = {name, "", ZipEntry::folder, 0755};
			ASSERT_TRUE(write_zip(work / "a.zip", {entry}));
			const std::string bytes = read_file(work / "a.zip");
			const err_code_t e = in_memory
						     ? mem_to_file(bytes.data(), bytes.size(), scene.base(), nullptr, 0)
						     : zip_to_file(work / "a.zip", scene.base(), nullptr, 0);
			EXPECT_FALSE(err_is_ok(e));
			EXPECT_EQ(scene.surroundings(), before);
		}
	}
	set_alert_hook(nullptr);
}

} // namespace
