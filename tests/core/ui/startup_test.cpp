// Start-up's pieces that need no window: the interface colours, the start-up
// panel's geometry, the mount handler, the case-sensitivity mark, what the
// shell hands the layers below; screenshot names and buffers.

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/GUI/GUI_host.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/TEX/tman.h"
#include "core/ui/butn.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/mbar.h"
#include "core/ui/qtim.h"
#include "platform/window/WIN_events.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

TEST(Startup, InterfaceColoursComeFromTheirSwatches)
{
	// A 512 by 160 RGBA image of zeros; each swatch below is placed by byte offset, stepping 16384
	// bytes (eight 2048-byte rows) down per entry.
	std::vector<unsigned char> image(512 * 160 * 4, 0);
	// Writes red, green and blue only, leaving alpha at 0.
	auto put = [&](size_t at, unsigned char r, unsigned char g, unsigned char b) {
		image[at] = r, image[at + 1] = g, image[at + 2] = b;
	};
	// Five swatches for entries 43 to 47: full red, blue 51 i, so i = 2 gives 102 / 255 = 0.4.
	for (int i = 0; i < 5; ++i)
		put(318716 - 16384 * i, 255, 0, 51 * i);
	// Entry 53 is absent from this list because its swatch is placed on its own at byte 237100.
	const int second[] = {49, 50, 51, 52, 54, 55, 56};
	for (int i = 0; i < 7; ++i)
		put(236796 - 16384 * i, 0, 255, 30 * i);
	put(237100, 102, 204, 255);
	// The highest byte written is 318716 + 2, so the image needs at least 318719 bytes.
	ASSERT_GE(image.size(), 318719u);
	ASSERT_TRUE(MACIBM_take_interface_colours(image.data(), image.size()));
	for (int i = 0; i < 5; ++i) {
		EXPECT_FLOAT_EQ(colr.rgb[43 + i][0], 1.0f);
		EXPECT_FLOAT_EQ(colr.rgb[43 + i][2], 51.0f * i / 255.0f);
	}
	for (int i = 0; i < 7; ++i)
		EXPECT_FLOAT_EQ(colr.rgb[second[i]][2], 30.0f * i / 255.0f) << second[i];
	// 102 / 255 and 204 / 255 from the swatch at 237100.
	EXPECT_FLOAT_EQ(colr.rgb[53][0], 0.4f);
	EXPECT_FLOAT_EQ(colr.rgb[53][1], 0.8f);
	// 48: the mean of 44 and 47.
	EXPECT_FLOAT_EQ(colr.rgb[48][2], (51.0f + 204.0f) / 2 / 255.0f);
}

TEST(Startup, AnImageTooSmallForTheSwatchesChangesNoColour)
{
	// A copy of the global table, to show the failed call leaves entries 43 to 56 as they were.
	const colr_class before = colr;
	// One byte short of the 318719 the swatches reach, filled with 200 so any read would change a
	// colour.
	std::vector<unsigned char> image(318718, 200);
	EXPECT_FALSE(MACIBM_take_interface_colours(image.data(), image.size()));
	for (int e = 43; e <= 56; ++e)
		for (int c = 0; c < 3; ++c)
			EXPECT_EQ(colr.rgb[e][c], before.rgb[e][c]);
}

TEST(Startup, ThePanelsProgressBarFillsByValueOrByCalls)
{
	// -1 means no sub-window: the panel takes the whole window.
	wins.cur_win = -1;
	int calls = 0;
	const float half = 0.5f, none = 0.0f, over = 3.0f;
	struct Row {
		const float* value;
		float want;
	} rows[] = {{&half, 0.5f}, {&none, 0.02f}, {&over, 1.0f}, {nullptr, 0.02f}, {nullptr, 0.02f}};
	for (const Row& r : rows) {
		const MACIBM_init_panel l = MACIBM_show_init_layout(r.value, calls);
		EXPECT_FLOAT_EQ(l.progress, r.want);
		EXPECT_FLOAT_EQ(l.bar_x0, 8);
		EXPECT_FLOAT_EQ(l.bar_x1, 1016);
		EXPECT_FLOAT_EQ(l.bar_y, 15);
		// The fill's end is 8 + 1008 × progress, so 0.5 ends at 512.
		EXPECT_FLOAT_EQ(l.bar_xf, 8 + 1008 * r.want);
	}
	// Only the two null-value calls raised the count; 50 calls then give 0.5.
	EXPECT_EQ(calls, 2);
	calls = 50;
	EXPECT_FLOAT_EQ(MACIBM_show_init_layout(nullptr, calls).progress, 0.5f);
	// Inside a sub-window the panel stays where the window is.
	wins.cur_win = 0;
	wins.win_x = 100;
	wins.win_y = 40;
	const MACIBM_init_panel l = MACIBM_show_init_layout(&half, calls);
	// With the window at (100, 40) the panel is offset to (-90, -9).
	EXPECT_FLOAT_EQ(l.panel_x, -90);
	EXPECT_FLOAT_EQ(l.panel_y, -9);
	wins.win_x = wins.win_y = 0;
}

TEST(Startup, TheProgressBarEndsInsideANarrowerWindow)
{
	// The bar's right end stays 8 units inside the window: 1016 in a window
	// 1024 units wide or wider, 792 in the 800-pixel window, 392 at scale 2.
	const int saved_w = wins.pix_w;
	const float saved_scale = wins.ui_scale;
	wins.cur_win = -1;
	struct Row {
		int pix_w;
		float scale, want_x1;
	} rows[] = {{1024, 1, 1016}, {1280, 1, 1016}, {800, 1, 792}, {800, 2, 392}, {2048, 2, 1016}};
	for (const Row& r : rows) {
		wins.pix_w = r.pix_w;
		wins.ui_scale = r.scale;
		int calls = 0;
		// At full progress the filled end equals the bar's right end.
		const float full = 1.0f;
		const MACIBM_init_panel l = MACIBM_show_init_layout(&full, calls);
		EXPECT_FLOAT_EQ(l.bar_x1, r.want_x1) << r.pix_w << " at " << r.scale;
		EXPECT_FLOAT_EQ(l.bar_xf, r.want_x1);
	}
	wins.pix_w = saved_w;
	wins.ui_scale = saved_scale;
}

// The shell fills what the layers below ask of it: the toolkit's host record,
// the texture manager's start-up panel and the window the graphics layer
// presents.
TEST(Startup, TheShellFillsWhatTheLayersBelowAskOfIt)
{
	MACIBM_install_handlers();
	EXPECT_EQ(tman.show_init, &MACIBM_show_init);
	const cons_class saved_cons = cons;
	// Addresses of two globals, used only to tell which console window is returned.
	WIN_ogl_window* const fake[2] = {reinterpret_cast<WIN_ogl_window*>(&cons),
					 reinterpret_cast<WIN_ogl_window*>(&tman)};
	cons.con_window[0] = fake[0];
	cons.con_window[1] = fake[1];
	ASSERT_NE(OGL_sbuff_window, nullptr);
	// `OGL_sbuff_window` must follow `cons.cur_con`, checked in both orders.
	for (int i : {1, 0}) {
		cons.cur_con = i;
		EXPECT_EQ(OGL_sbuff_window(), fake[i]);
	}
	cons = saved_cons;
	const GUI_host host = GUI_get_host();
	EXPECT_EQ(host.unfocus_any, &BTN_unfocus_any);
	ASSERT_NE(host.mbar_check_point, nullptr);
	// No menu or popup is open, so the point check finds nothing.
	mbar.mbar_nuke_menus(1);
	mbar.open_menu = -1;
	EXPECT_EQ(host.mbar_check_point(200, 280), 0);
	int selected = 0, scroll = 0;
	// A three-row popup at (200, 300) now covers (200, 280), so the same check returns 1.
	mbar.mbar_fill_popup(200, 300, 60, {"a", "b", "c"}, &selected, &scroll);
	EXPECT_EQ(host.mbar_check_point(200, 280), 1);
	mbar.mbar_nuke_menus(1);
	mbar.open_menu = -1;
	// All hooks are cleared so later tests start without them.
	MACIBM_set_handlers({});
	tman.show_init = nullptr;
	OGL_sbuff_window = nullptr;
	GUI_get_host() = GUI_host{};
}

TEST(Startup, TheMountHandlerRaisesNewDiscAndPassesTheEventOn)
{
	mnw.new_disc = 0;
	EXPECT_EQ(APL_AppEvents(nullptr), WIN_event_not_handled);
	EXPECT_EQ(mnw.new_disc, 1);
}

TEST(Startup, TheApplicationPathIsTheFolderHoldingTheProgram)
{
	std::string exe, app, folder;
	// Modes 0, 1 and 2 give the program, the application and the folder holding it, each a prefix
	// of the one before.
	MACIBM_set_app_path(&exe, 0);
	MACIBM_set_app_path(&app, 1);
	MACIBM_set_app_path(&folder, 2);
	EXPECT_EQ(exe.rfind(app + "/", 0), 0u) << exe << " " << app;
	EXPECT_EQ(app.rfind(folder, 0), 0u);
	EXPECT_EQ(folder.back(), '/');
	EXPECT_EQ(app.find('/', folder.size()), std::string::npos);
}

TEST(Startup, OnlyAVolumeThatAnswersMarksTheCaseSensitivity)
{
	const int saved = g_case_sensitive;
	TempDir dir;
	struct Row {
		std::string path;
		int want;
	} rows[] = {
		{dir / "no such folder/x", 0}, // cannot be asked: says nothing
		{"", 0},
		{dir.path(), 1},	 // ext4, overlay or tmpfs tell case apart
		{dir / "gone again", 1}, // never set back to 0
	};
	// Starts from 0 so each row shows whether the call set the mark; once set it stays.
	g_case_sensitive = 0;
	for (const Row& r : rows) {
		MACIBM_note_case_sensitivity(r.path);
		EXPECT_EQ(g_case_sensitive, r.want) << "'" << r.path << "'";
	}
	g_case_sensitive = saved;
}

class ScreenshotNames : public testing::Test {
protected:
	void SetUp() override
	{
		// The screenshot names are looked up in the working folder, so each test runs inside its
		// own temporary folder and TearDown goes back.
		ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
		ASSERT_EQ(chdir(dir.path().c_str()), 0);
	}
	void TearDown() override { ASSERT_EQ(chdir(saved), 0); }
	TempDir dir;
	char saved[4096];
};

TEST_F(ScreenshotNames, ScreenshotsTakeTheFirstFreeNumber)
{
	struct Row {
		std::vector<const char*> present;
		const char* want;
	} rows[] = {{{}, "Aerocase_1.png"},
		    {{"Aerocase_2.png"}, "Aerocase_1.png"},
		    {{"Aerocase_1.png", "Aerocase_2.png"}, "Aerocase_3.png"},
		    {{"Aerocase_1.mov"}, "Aerocase_1.png"}};
	for (const Row& r : rows) {
		// Each row's files are made and then removed, keeping rows apart; a .mov file does not
		// take a .png number.
		for (const char* f : r.present)
			write_file(dir / f, "x");
		std::string path;
		gimme_png_mov_paths(".png", path, "ignored");
		EXPECT_EQ(path, r.want);
		for (const char* f : r.present)
			unlink((dir / f).c_str());
	}
}

TEST(Screenshot, BuffersAndCrops)
{
	struct Row {
		int W, H;
		bool can_allocate;
		qtim_shot_plan want;
	} rows[] = {
		{1024, 768, true, {0, 0, 1024, 768, 0}},	 {5000, 3000, true, {452, 0, 4096, 3000, 36864000}},
		{5000, 3000, false, {1476, 476, 2048, 2048, 0}}, {0, 600, true, {0, 0, 0, 600, 0}},
		{2365, 2365, true, {0, 0, 2365, 2365, 0}}, // 16,779,675 bytes: over the shared buffer
	};
	// 2365 × 2365 × 3 = 16,779,675 bytes.
	rows[4].want.alloc_bytes = size_t(2365) * 2365 * 3;
	for (const Row& r : rows) {
		SCOPED_TRACE(std::to_string(r.W) + "x" + std::to_string(r.H));
		const qtim_shot_plan p = qtim_plan_screenshot(r.W, r.H, r.can_allocate);
		EXPECT_EQ(p.x, r.want.x);
		EXPECT_EQ(p.y, r.want.y);
		EXPECT_EQ(p.w, r.want.w);
		EXPECT_EQ(p.h, r.want.h);
		EXPECT_EQ(p.alloc_bytes, r.want.alloc_bytes);
	}
	// The widest row at 1365 rows, 16,773,120 bytes, fits the shared scratch buffer.
	EXPECT_LE(size_t(4096) * 1365 * 3, size_t(k_scratch_array_bytes));
}

} // namespace
