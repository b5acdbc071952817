// The interface bitmap lookup in a real folder (the working folder is a
// fresh temporary one holding Resources/bitmaps/interface/), with a stub of
// the texture loader that records what it was asked.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/GUI/GUI_utils.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Records one call to the loader, with one field per argument of stub_loader, so a test can check
// the path, mode, flags, load time and slice count the lookup passed on.
struct load_call {
	tex_fail_mode mode;
	int flags;
	tex_load_time when;
	std::string path;
	int slices;
};
// Every loader call in order. SetUp clears it, so size() counts the loads in one test and back()
// is the latest.
std::vector<load_call> g_loads;
// Owns the textures the stub hands out, so the tex pointers held in s_tex_map stay valid until
// TearDown clears the map and then this list.
std::vector<std::unique_ptr<TEX_obj>> g_texes;
// Each new texture gets this as its src_width. SetUp resets it to 32, so a test that changes it
// affects only the loads it makes afterwards.
int g_width = 32;

TEX_obj* stub_loader(tex_fail_mode mode, int flags, tex_load_time when, const std::string& path, int slices)
{
	g_loads.push_back(load_call{mode, flags, when, path, slices});
	g_texes.push_back(std::make_unique<TEX_obj>(0, 0, path, slices, flags, mode));
	g_texes.back()->src_width = g_width;
	return g_texes.back().get();
}

const std::string k_folder = "Resources/bitmaps/interface/";

class BitmapLookup : public testing::Test {
protected:
	void SetUp() override
	{
		char buf[4096];
		ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
		old_cwd_ = buf;
		// The working folder becomes the temporary one, so the relative k_folder path resolves
		// inside it. TearDown changes back to old_cwd_.
		ASSERT_EQ(chdir(dir_.path().c_str()), 0);
		std::filesystem::create_directories(k_folder);
		// Entries left from an earlier test would answer lookups without a load and throw off the
		// counts in g_loads.
		s_tex_map.clear();
		s_frame = 0;
		g_loads.clear();
		g_width = 32;
		// From here the lookup loads through stub_loader. TearDown removes it before the map and
		// the textures are cleared.
		gui_set_resource_loader(stub_loader);
	}
	void TearDown() override
	{
		gui_set_resource_loader(nullptr);
		s_tex_map.clear();
		g_texes.clear();
		EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
	}
	// The stub never reads the file; the lookups only need it to exist, as
	// AMissingFileNotReportedIsNotCached shows.
	static void put(const std::string& name) { write_file(k_folder + name, "image"); }

	TempDir dir_;
	std::string old_cwd_;
};

TEST_F(BitmapLookup, AFileIsLoadedOnceThroughTheTextureManagerAsAProductImage)
{
	put("disclose.png");
	res_info_t* r = fetch_resource("disclose.png", true);
	ASSERT_NE(r, nullptr);
	ASSERT_EQ(g_loads.size(), 1u);
	EXPECT_EQ(g_loads[0].path, "Resources/bitmaps/interface/disclose.png");
	EXPECT_EQ(g_loads[0].mode, 4);
	EXPECT_EQ(g_loads[0].flags, 0x220802);
	EXPECT_EQ(g_loads[0].when, 2);
	EXPECT_EQ(g_loads[0].slices, 1);
	EXPECT_EQ(r->tex, g_texes[0].get());
	EXPECT_EQ(r->scale, 1.0f);
	EXPECT_EQ(r->unused, 0);
	// At scale 1, the width reported is the stub's 32 unchanged.
	EXPECT_EQ(gui_resource_x("disclose.png"), 32);
}

TEST_F(BitmapLookup, PvrAndDdsShareOneEntry)
{
	put("icon.dds");
	res_info_t* p = fetch_resource("icon.pvr", true);
	res_info_t* d = fetch_resource("icon.dds", true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p, d);
	ASSERT_EQ(g_loads.size(), 1u);
	EXPECT_EQ(g_loads[0].path, "Resources/bitmaps/interface/icon.dds");
	EXPECT_EQ(s_tex_map.count("icon.dds"), 1u);
	EXPECT_EQ(s_tex_map.size(), 1u);
}

TEST_F(BitmapLookup, TheTwoXSuffixNeedsABaseOfMoreThanTwoCharacters)
{
	// Here the name without "2x" would be an empty base, so the file is loaded under its full name
	// at scale 1.
	put("2x.png");
	put("a.png");
	g_width = 21;
	res_info_t* two = fetch_resource("2x.png", true);
	ASSERT_NE(two, nullptr);
	EXPECT_EQ(g_loads.back().path, "Resources/bitmaps/interface/2x.png");
	EXPECT_EQ(two->scale, 1.0f);

	// "a2x.png" has the suffix removed and loads "a.png" with scale 0.5. A width of 21 is then
	// reported as 42. The entry is still keyed by the name asked for.
	res_info_t* a = fetch_resource("a2x.png", true);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(g_loads.back().path, "Resources/bitmaps/interface/a.png");
	EXPECT_EQ(a->scale, 0.5f);
	EXPECT_EQ(gui_resource_x("a2x.png"), 42);
	EXPECT_EQ(s_tex_map.count("a2x.png"), 1u);
}

TEST_F(BitmapLookup, ANameWithoutADotGivesAPathEndingInADot)
{
	put("readme.");
	ASSERT_NE(fetch_resource("readme", false), nullptr);
	EXPECT_EQ(g_loads.back().path, "Resources/bitmaps/interface/readme.");
}

TEST_F(BitmapLookup, ACachedNameTouchesNeitherDiskNorLoader)
{
	put("arrow.png");
	res_info_t* first = fetch_resource("arrow.png", true);
	ASSERT_NE(first, nullptr);
	ASSERT_EQ(std::remove((k_folder + "arrow.png").c_str()), 0);
	// With neither the file nor the folder left, only the cache can satisfy the second lookup.
	ASSERT_EQ(rmdir(k_folder.c_str()), 0); // not even the folder is left
	// A cache hit stamps the entry with the current s_frame, so the frame of 9 proves the entry
	// was touched.
	s_frame = 9;
	EXPECT_EQ(fetch_resource("arrow.png", true), first);
	EXPECT_EQ(first->frame, 9);
	EXPECT_EQ(g_loads.size(), 1u);
}

TEST_F(BitmapLookup, AMissingFileNotReportedIsNotCached)
{
	EXPECT_EQ(fetch_resource("later.png", false), nullptr);
	EXPECT_TRUE(s_tex_map.empty());
	EXPECT_TRUE(g_loads.empty());
	put("later.png");
	EXPECT_NE(fetch_resource("later.png", false), nullptr);
	EXPECT_EQ(g_loads.size(), 1u);
}

TEST_F(BitmapLookup, AMissingFileReportedInAnUnattendedRunIsLoggedAndEndsTheProgram)
{
	TempDir logdir;
	aviorel_log_start();
	aviorel_log_flush();
	xer_flush();
	// The unattended failure ends the process, so it runs in a child. The parent checks the
	// child's exit status of 1 and the log file it wrote.
	const int status = run_in_child([&] {
		xer.close();
		xer.clear();
		// The child's log goes into logdir, which the parent reads back after the child ends.
		xer.open(logdir / "log.txt");
		const char* argv[] = {"aviorel", "--qa_script"};
		cmdline.parse(2, argv);
		// Asking for "nope2x.pvr" is reported as "nope2x.dds". The pvr name is mapped to dds as in
		// PvrAndDdsShareOneEntry, and the reported name keeps "2x".
		fetch_resource("nope2x.pvr", true);
		// This line is reached only if fetch_resource returns, which the exit status of 1 shows
		// does not happen.
		std::printf("returned\n");
	});
	EXPECT_EQ(status, 1);
	const std::string log = read_file(logdir / "log.txt");
	EXPECT_NE(log.find("Missing resource: nope2x.dds"), std::string::npos) << log;
	EXPECT_NE(log.find("| !\"We are missing a resource.\"\n"), std::string::npos) << log;
	EXPECT_NE(log.find("| fetch_resource\n"), std::string::npos) << log;
	EXPECT_NE(log.find("(GUI_utils.cpp:"), std::string::npos) << log;
	// The missing name is logged before the failed assertion's text.
	EXPECT_LT(log.find("Missing resource"), log.find("We are missing a resource."));
}

} // namespace
