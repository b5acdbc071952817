// The table of hostile paths and links (tests/support/hostile_paths.h) run
// against each part of the engine that takes paths from outside: the writer
// of the install chain, folder creation, deletion and the checksum reader.
// Whatever a case asks, nothing beside the destination changes.
//
// In an installed copy the links among its folders are either the product's
// (made by the writer from an archive, which never makes one that leads out)
// or the user's own (scenery moved to another disk), which are followed. So
// here a case's links are made as the product's archives would make them,
// through the writer; a second table holds the user's own links.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "core/files/UTL_file.h"
#include "support/hostile_paths.h"

using namespace test_support;

namespace {

class HostilePaths : public EngineTest {
protected:
	void SetUp() override
	{
		EngineTest::SetUp();
		set_alert_hook([](const std::string&) {});
	}

	// Makes a link at `where` (below the destination) the way an archive of
	// the product would: through the writer. True when it was made.
	bool make_link_from_archive(const std::string& where, const std::string& target)
	{
		const sim_info_struct saved = sim_info;
		sim_info = sim_info_struct();
		add_file_holding(where, target).packing = k_pack_zip;
		const std::string leaf = where.substr(where.rfind('/') + 1);
		const auto r = unpack_and_write(make_blob({0}, make_zip_bytes({{leaf + "@", target}})));
		sim_info = saved;
		return r->files.size() == 1 && !r->files[0].err.is_set();
	}

	// Runs `act` for every case in a fresh scene whose base is the
	// destination; `links` whether the case's link (rather than its path)
	// is what `act` is given. The case's links come from archives.
	template <typename Act>
	void each_case(bool links, Act act)
	{
		for (const HostilePath& c : hostile_paths()) {
			if (!c.link_target.empty() != links)
				continue;
			SCOPED_TRACE(c.name);
			HostileScene scene;
			HostilePath folders_only = c;
			folders_only.links.clear();
			scene.prepare(folders_only);
			dest_dir_path = scene.base();
			sim_info = sim_info_struct();
			const std::string before = scene.surroundings();
			for (const auto& [where, target] : c.links)
				make_link_from_archive(where, scene.expand(target));
			act(c, scene);
			EXPECT_EQ(scene.surroundings(), before);
		}
	}

	TempDir work;
};

TEST_F(HostilePaths, TheWriterWritesNoFileOutside)
{
	each_case(false, [](const HostilePath& c, const HostileScene& scene) {
		std::string path = scene.expand(c.path);
		if (path.back() == '/')
			path += "evil.txt";
		add_file_holding(path, "evil").packing = k_pack_plain;
		const auto r = unpack_and_write(make_blob({0}, {'e', 'v', 'i', 'l'}));
		ASSERT_EQ(r->files.size(), 1u);
		EXPECT_TRUE(r->files[0].err.is_set());
	});
}

TEST_F(HostilePaths, TheWriterMakesNoLinkLeadingOutside)
{
	each_case(true, [&](const HostilePath& c, const HostileScene& scene) {
		const bool made = make_link_from_archive(c.path, c.link_target);
		if (c.links.empty()) {
			// Refused by its own target.
			EXPECT_FALSE(made);
			EXPECT_NE(access((dest_dir_path + c.path).c_str(), F_OK), 0) << "a link was left behind";
		} else if (made) {
			// The links it would pass through were refused in their turn,
			// so it leads where nothing is yet, inside.
			char real[PATH_MAX];
			EXPECT_TRUE(realpath((dest_dir_path + c.path).c_str(), real) == nullptr ||
				    std::string(real).rfind(scene.base(), 0) == 0)
				<< real;
		}
	});
}

TEST_F(HostilePaths, MakingFoldersMakesNoneOutside)
{
	each_case(false, [](const HostilePath& c, const HostileScene& scene) {
		std::string path = scene.expand(c.path);
		add_file(path + (path.back() == '/' ? "" : "/") + "evil/file.txt", "aaaa", "NONE").download = 1;
		const err_code_t e = make_dirs();
		// Without links of its own, a case is refused by its text alone.
		if (c.links.empty()) {
			EXPECT_NE(e, k_no_err);
		}
	});
}

TEST_F(HostilePaths, DeletingDeletesNothingOutside)
{
	each_case(false, [](const HostilePath& c, const HostileScene& scene) {
		std::string path = scene.expand(c.path);
		if (path.back() == '/')
			path += "precious";
		add_file(path, "GONE", "abcd").delete_ = 1;
		lay_out_copy_folders(dest_dir_path); // only a copy's files are deleted
		delete_files();
	});
}

TEST_F(HostilePaths, TheChecksumReaderReadsNothingOutside)
{
	each_case(false, [](const HostilePath& c, const HostileScene& scene) {
		std::string path = scene.expand(c.path);
		if (path.back() == '/')
			path += "precious";
		add_file(path, "0123456789abcdef0123456789abcdef");
		int next = 0, r = 0;
		float progress = 0;
		wait_until([&] { return (r = checksum_directory(next, 0, progress)) != 0; }, 300, [] { usleep(1000); });
		EXPECT_EQ(r, 1);
		// Read or not, what lies outside never counts as the installed file.
		for (const char* outside_text : {"precious", "precious too", "and this"})
			EXPECT_NE(current(0).sig_have, UTL_md5_hex(outside_text, strlen(outside_text)));
	});
}

// The user's own links to folders elsewhere (made by the user, not by an
// archive): the engine works through them, as the copy's files live there.
// A link an archive makes is still held to the folder the user's link leads
// to.
struct UsersLink {
	const char* name;
	std::string link;   // below the destination, a folder
	std::string target; // "@outside", "@sibling": the scene's folders
	std::string lands;  // the folder it leads to, as the target is written
};

std::vector<UsersLink> users_links()
{
	return {
		{"absolute", "Custom Scenery", "@outside/sub", "@outside/sub"},
		{"relative", "Custom Scenery", "../outside/sub", "@outside/sub"},
		{"deeper", "Resources/plugins", "@outside/sub", "@outside/sub"},
		// A folder beside the copy whose name begins with the copy's
		// ("Aviorel 10" and "Aviorel 10 scenery") is outside it all the same.
		{"to_a_prefix_sibling", "Custom Scenery", "@sibling", "@sibling"},
		{"relative_to_a_prefix_sibling", "Custom Scenery", "../base scenery", "@sibling"},
	};
}

class UsersLinks : public HostilePaths {
protected:
	template <typename Act>
	void each_link(Act act)
	{
		for (const UsersLink& u : users_links()) {
			SCOPED_TRACE(u.name);
			HostileScene scene;
			lands = scene.expand(u.lands) + "/";
			dest_dir_path = scene.base();
			sim_info = sim_info_struct();
			const std::string link = scene.base() + u.link;
			run_command("mkdir -p " + shell_quote(link.substr(0, link.rfind('/'))));
			ASSERT_EQ(symlink(scene.expand(u.target).c_str(), link.c_str()), 0);
			act(u, scene);
		}
	}

	std::string lands; // where the case's link leads, ending in '/'
};

TEST_F(UsersLinks, TheWriterWritesThroughThem)
{
	each_link([&](const UsersLink& u, const HostileScene&) {
		add_file_holding(u.link + "/tile.dsf", "scenery").packing = k_pack_plain;
		const auto r = unpack_and_write(make_blob({0}, {'s', 'c', 'e', 'n', 'e', 'r', 'y'}));
		ASSERT_EQ(r->files.size(), 1u);
		EXPECT_FALSE(r->files[0].err.is_set()) << error_str(r->files[0].err.code);
		EXPECT_EQ(read_file(lands + "tile.dsf"), "scenery");
		EXPECT_TRUE(is_sim_link(dest_dir_path + u.link, nullptr)); // the link stays the user's
	});
}

TEST_F(UsersLinks, FoldersAreMadeDeletedAndReadThroughThem)
{
	each_link([&](const UsersLink& u, const HostileScene&) {
		write_file(lands + "old.dsf", "old");
		write_file(lands + "kept.dsf", "kept");
		add_file(u.link + "/new/deep/tile.dsf", "aaaa", "NONE").download = 1;
		add_file(u.link + "/old.dsf", "GONE", "abcd").delete_ = 1;
		add_file_holding(u.link + "/kept.dsf", "kept");
		lay_out_copy_folders(dest_dir_path);
		EXPECT_EQ(make_dirs(), k_no_err);
		EXPECT_TRUE(dir_exists(lands + "new/deep"));
		delete_files();
		EXPECT_FALSE(file_exists(lands + "old.dsf"));
		int next = 0, r = 0;
		float progress = 0;
		wait_until([&] { return (r = checksum_directory(next, 0, progress)) != 0; }, 300, [] { usleep(1000); });
		EXPECT_EQ(r, 1);
		EXPECT_EQ(current(2).match, 1); // read where it lives
	});
}

TEST_F(UsersLinks, AnArchivesLinkStaysInsideTheFolderTheyLeadTo)
{
	each_link([&](const UsersLink& u, const HostileScene&) {
		EXPECT_TRUE(make_link_from_archive(u.link + "/current", "new"));
		EXPECT_FALSE(make_link_from_archive(u.link + "/up", "../precious"));
		EXPECT_FALSE(make_link_from_archive(u.link + "/far", "../../precious"));
		// Nor does a target pass through the user's link.
		EXPECT_FALSE(make_link_from_archive("through", u.link + "/x"));
		EXPECT_TRUE(is_sim_link(lands + "current", nullptr));
		EXPECT_FALSE(is_sim_link(lands + "up", nullptr));
	});
}

} // namespace
