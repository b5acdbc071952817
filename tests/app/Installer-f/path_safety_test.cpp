// The table of hostile paths and links (tests/support/hostile_paths.h) run
// against each part of the engine that takes paths from outside: the writer
// of the install chain, folder creation, deletion and the checksum reader.
// Whatever a case asks, nothing beside the destination changes.

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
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

	// Runs `act` for every case in a fresh scene whose base is the
	// destination; `links` whether the case's link (rather than its path)
	// is what `act` is given.
	template <typename Act>
	void each_case(bool links, Act act)
	{
		for (const HostilePath& c : hostile_paths()) {
			if (!c.link_target.empty() != links)
				continue;
			SCOPED_TRACE(c.name);
			HostileScene scene;
			scene.prepare(c);
			dest_dir_path = scene.base();
			sim_info = sim_info_struct();
			const std::string before = scene.surroundings();
			act(c, scene);
			EXPECT_EQ(scene.surroundings(), before);
		}
	}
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
	TempDir work;
	each_case(true, [&](const HostilePath& c, const HostileScene&) {
		add_file_holding(c.path, c.link_target).packing = k_pack_zip;
		const std::string leaf = c.path.substr(c.path.rfind('/') + 1);
		const auto r = unpack_and_write(make_blob({0}, make_zip_bytes(work, {{leaf + "@", c.link_target}})));
		ASSERT_EQ(r->files.size(), 1u);
		EXPECT_TRUE(r->files[0].err.is_set());
		EXPECT_NE(access((dest_dir_path + c.path).c_str(), F_OK), 0) << "a link was left behind";
	});
}

TEST_F(HostilePaths, MakingFoldersMakesNoneOutside)
{
	each_case(false, [](const HostilePath& c, const HostileScene& scene) {
		std::string path = scene.expand(c.path);
		add_file(path + (path.back() == '/' ? "" : "/") + "evil/file.txt", "aaaa", "NONE").download = 1;
		EXPECT_NE(make_dirs(), k_no_err);
	});
}

TEST_F(HostilePaths, DeletingDeletesNothingOutside)
{
	each_case(false, [](const HostilePath& c, const HostileScene& scene) {
		std::string path = scene.expand(c.path);
		if (path.back() == '/')
			path += "precious";
		add_file(path, "GONE", "abcd").delete_ = 1;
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
		for (int frame = 0; frame < 10000 && (r = checksum_directory(next, 0, progress)) == 0; ++frame)
			usleep(1000);
		EXPECT_EQ(r, 1);
		// Read or not, what lies outside never counts as the installed file.
		for (const char* outside_text : {"precious", "precious too", "and this"})
			EXPECT_NE(current(0).sig_have, UTL_md5_hex(outside_text, strlen(outside_text)));
	});
}

} // namespace
