// The scenery wizard's and the full-install wizard's own pages on a real
// context (Mesa under Xvfb), each frame drawn as the driver draws it (the
// background, the steps, the title and body, then the page's own drawing) and
// written as a screenshot: the copy picker, the map page over a copy with
// scenery installed, the result pages, and the full install's scenery page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/engine_fixture.h"
#include "app/Installer-f/full_install_wizard.h"
#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_map.h"
#include "app/Installer-f/wizard_scenery.h"
#include "app/Installer-f/wizard_update.h"
#include "support/interface_art.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/TEX_png.h"
#include "core/files/xmap.h"
#include "core/TEX/tman.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/hl_label_art.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_window.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const int W = k_gl_window_width, H = k_gl_window_height;
const std::string sig = "0123456789abcdef0123456789abcdef";
const err_code_t k_net = err_make(err_family_curl, 7); // cannot connect

// A tile's folder name, as the release lays scenery out.
std::string tile_name(int i, int j)
{
	char buf[32]; // room for any two ints
	std::snprintf(buf, sizeof buf, "%+03d%+04d", 10 * j - 90, 10 * i - 180);
	return buf;
}

using test_support::load_interface_art;

class WizardPages : public testing::Test {
protected:
	static void start_drawing()
	{
		wins = wins_class{};
		wins.pix_w = W;
		wins.pix_h = H;
		wins.cur_win = 0;
		OGL_pix_specs(0);
		g_vbo.init(131072, 32768);
		g_draw_context.init(1048576, 16384);
		standard_ogl_state();
		scratch_array = scratch_array_storage;
		reno.tex_res = 5;
		tman.TEX_init();
		// As start-up loads them.
		ASSERT_EQ(tman.load_texture(tex_fail_fatal, k_map_slot, 0x240482, 2, "RESOURCE:map.png"), k_map_slot);
		ASSERT_EQ(tman.load_texture(tex_fail_fatal, 1009, 0x240481, 2, "RESOURCE:background.png"), 1009);
		load_interface_art();
		MACIBM_load_label_art(0);
		colr.col_assign(61, 1, 1, 1);		// the map's overlays as drawn
		colr.col_assign(77, 1.0f, 0.85f, 0.4f); // the current step
	}

	void SetUp() override
	{
		ASSERT_GL_WINDOW();
		// The drawing state and the textures, once for the process: the
		// fonts keep their atlas textures from frame to frame.
		static bool ready = false;
		if (!ready) {
			start_drawing();
			ready = true;
		}
		wins.cur_win = 0;
		sim_info = sim_info_struct();
		stg = stg_class();
		stg.os = 3;
		set_install_filter(1, 1, 1);
		all_aerocases.clear();
		dest_dir_path = dest.path();
		mnw = mnw_class();
		xtim.frame_count = 1000;
		g_world_map_press = world_map_press();
	}
	void TearDown() override
	{
		checksum_directory_kill();
		sim_info = sim_info_struct();
		stg = stg_class();
		all_aerocases.clear();
		dest_dir_path.clear();
		mnw = mnw_class();
	}

	// One frame of `page` with the frame's input in mnw: returns what go
	// returned; the screen it filled is in screen_.
	wizard_func* frame(wizard_func* page, const std::string& shot)
	{
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(0, 0, 0, 1);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
		TEX_reset_bind();
		wizard_frame_io io;
		io.draw_backdrop();
		io.draw_steps(page);
		screen_ = wizard_screen();
		wizard_func* r = page->go(screen_);
		io.draw_texts(screen_);
		if (!shot.empty()) {
			const std::vector<unsigned char> px = gl_read_pixels(0, 0, W, H);
			std::printf("screenshot: %s\n", write_png_screenshot(shot, W, H, px).c_str());
		}
		gl_swap();
		++xtim.frame_count;
		mnw.btn_down[0] = 0;
		return r;
	}
	// A press (held) or nothing at the centre of tile (i, j).
	static void press_tile(int i, int j, bool down)
	{
		mnw.mouse_x = float(k_map_left + k_map_tile * i + 7);
		mnw.mouse_y = float(k_map_bottom + k_map_tile * j + 7);
		mnw.btn_down[0] = down;
		mnw.btn_held[0] = down;
	}

	// The release's scenery: three files in each tile of `tiles`, those of
	// `installed` present in the copy.
	void scenery(const std::vector<std::pair<int, int>>& tiles, const std::vector<std::pair<int, int>>& installed)
	{
		for (auto [i, j] : tiles) {
			const bool have =
				std::find(installed.begin(), installed.end(), std::pair{i, j}) != installed.end();
			for (const char* leaf : {"a.dsf", "b.dsf"}) {
				const std::string path =
					"Global Scenery/Pack/Earth nav data/" + tile_name(i, j) + "/" + leaf;
				file_version_struct& v = add_file(path, sig, have ? sig : "NONE");
				v.scenery = 1;
				v.lon0 = v.lon1 = i;
				v.lat0 = v.lat1 = j;
				v.download_kb = 2000;
				v.install_kb = 5000;
				if (have) {
					fs::create_directories(fs::path(dest.path() + path).parent_path());
					write_file(dest.path() + path, "scenery");
				}
			}
		}
		init_directory();
	}

	// A sub-wizard's first page; one without pages leaves the user on `here`.
	static wizard_func* first_page(const wizard_collection* w, wizard_func* here)
	{
		return w->pages.empty() ? here : w->pages.front();
	}
	template <typename T>
	static T* page_of(const wizard_collection& w)
	{
		for (wizard_func* p : w.pages)
			if (T* t = dynamic_cast<T*>(p))
				return t;
		return nullptr;
	}

	TempDir dest;
	wizard_screen screen_;
};

// ---------------------------------------------------------------------------
// Scenery wizard

TEST_F(WizardPages, SceneryWithAFolderWelcomesThenThePickerHandsOver)
{
	add_remove_scenery_wizard wizard(dest.path(), nullptr);
	auto* welcome = dynamic_cast<add_remove_scenery_standalone_start*>(wizard.pages.front());
	ASSERT_NE(welcome, nullptr);
	EXPECT_EQ(frame(welcome, "scenery_welcome"), welcome);
	EXPECT_EQ(screen_.title, "Aviorel 10 Installer");
	EXPECT_EQ(screen_.body,
		  "Welcome to the Aviorel 10 Installer / Updater.  I will guide you through the process of "
		  "adding and removing scenery.");
	EXPECT_EQ(screen_.back, nullptr);
	EXPECT_EQ(screen_.next, wizard.pages[1]);
	EXPECT_EQ(screen_.show_prefs, 1);

	// The picker takes the folder over in its first frame; only its title.
	auto* picker = page_of<dvd_pick_scenery>(wizard);
	ASSERT_NE(picker, nullptr);
	dest_dir_path.clear();
	EXPECT_EQ(frame(picker, ""), wizard.next_for_step(picker));
	EXPECT_EQ(dest_dir_path, dest.path());
	EXPECT_EQ(screen_.title, "Select Aviorel 10 to Add or Remove Scenery");
	EXPECT_EQ(screen_.body, "");
	EXPECT_EQ(picker->skip_back(), 1);

	// Back from the map passes over the picker (and the pages that skip
	// themselves) to the welcome page; the result page has no Back.
	auto* map = page_of<dvd_edit_scenery>(wizard);
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(wizard.prev_for_step(map), welcome);
	auto* done = page_of<dvd_done_scenery>(wizard);
	ASSERT_NE(done, nullptr);
	EXPECT_EQ(frame(done, ""), done);
	EXPECT_EQ(screen_.back, nullptr);
	EXPECT_EQ(screen_.next, k_wizard_quit);
}

TEST_F(WizardPages, SceneryFromTheWelcomePagePicksACopy)
{
	full_install_wizard full(nullptr);
	add_remove_scenery_wizard& wizard = *full.scenery;
	EXPECT_EQ(page_of<add_remove_scenery_standalone_start>(wizard), nullptr);
	EXPECT_EQ(wizard.parent, full.pages.front());
	auto* picker = page_of<dvd_pick_scenery>(wizard);
	ASSERT_NE(picker, nullptr);
	EXPECT_EQ(picker->skip_back(), 0);

	// No copy known and none picked: Next disabled.
	dest_dir_path.clear();
	EXPECT_EQ(frame(picker, ""), picker);
	EXPECT_EQ(screen_.next, nullptr);
	EXPECT_EQ(screen_.body, "I found the following copy of Aviorel 10 to add scenery to.");

	// Exactly one copy: selected at once.
	all_aerocases = {dest.path()};
	EXPECT_EQ(frame(picker, "scenery_picker_one_copy"), picker);
	EXPECT_EQ(dest_dir_path, dest.path());
	EXPECT_EQ(screen_.next, wizard.next_for_step(picker));

	// Two copies: the longer question.
	all_aerocases = {dest.path(), "/home/u/Aviorel 10 (2)/"};
	frame(picker, "scenery_picker_two_copies");
	EXPECT_EQ(screen_.body,
		  "You have more than one copy of Aviorel 10 installed on this computer.  Please pick which "
		  "copy of Aviorel 10 you would like to add scenery to.");
}

TEST_F(WizardPages, TheMapPageOpensOnTheCopysTilesAndEveryClickCounts)
{
	scenery({{10, 13}, {18, 14}, {20, 9}, {31, 6}}, {{10, 13}, {18, 14}});
	add_remove_scenery_wizard wizard(dest.path(), nullptr);
	auto* map = page_of<dvd_edit_scenery>(wizard);
	ASSERT_NE(map, nullptr);
	ASSERT_EQ(map->open(), map);
	EXPECT_EQ(stg.wanted[10][13], 1);
	EXPECT_EQ(stg.wanted[18][14], 1);
	EXPECT_EQ(stg.wanted[20][9], 0);
	EXPECT_EQ(stg.files_to_get, 0);
	EXPECT_EQ(stg.files_to_delete, 0);

	EXPECT_EQ(frame(map, "scenery_map_opened"), map);
	EXPECT_EQ(screen_.title, "Select Scenery");
	EXPECT_EQ(screen_.next, wizard.next_for_step(map));
	EXPECT_EQ(screen_.back, wizard.pages.front());

	// Add one tile, take another away.
	press_tile(20, 9, true);
	frame(map, "");
	press_tile(20, 9, false);
	frame(map, "");
	press_tile(18, 14, true);
	frame(map, "");
	press_tile(18, 14, false);
	frame(map, "scenery_map_changed");
	EXPECT_EQ(stg.wanted[20][9], 1);
	EXPECT_EQ(stg.wanted[18][14], 0);
	EXPECT_EQ(stg.files_to_get, 2);
	EXPECT_EQ(stg.files_to_delete, 2);
	EXPECT_FLOAT_EQ(stg.download_kb, 4000);

	// More than the volume holds: Next disabled.
	stg.install_kb = 1e15f;
	frame(map, "scenery_map_no_space");
	EXPECT_EQ(screen_.next, nullptr);
}

TEST_F(WizardPages, TheResultPageKeepsOneUpdateWizardForTheCopyJustChanged)
{
	full_install_wizard full(nullptr);
	add_remove_scenery_wizard& wizard = *full.scenery;
	auto* done = page_of<dvd_done_scenery>(wizard);
	ASSERT_NE(done, nullptr);

	const std::string first = dest.path() + "one/", second = dest.path() + "two/";
	dest_dir_path = first;
	stg.files_to_get = 3;
	EXPECT_EQ(frame(done, "scenery_done"), done);
	EXPECT_EQ(screen_.title, "Finished With Add/Remove Scenery");
	EXPECT_EQ(screen_.body, "I have successfully installed more scenery to match your choices on the map.");
	ASSERT_NE(done->update, nullptr);
	net_update_wizard* update = done->update.get();
	EXPECT_EQ(update->parent, full.pages.front());
	EXPECT_EQ(update->folder, first);
	EXPECT_EQ(screen_.choice_labels, (std::vector<std::string>{"Check For Updates", "Run Aviorel Now"}));
	EXPECT_EQ(screen_.choice_targets, (std::vector<wizard_func*>{first_page(update, done), k_wizard_run_sim}));
	EXPECT_EQ(screen_.back, full.pages.front());
	EXPECT_EQ(screen_.next, k_wizard_quit);

	// A second run on another copy: the same update wizard, now for it.
	dest_dir_path = second;
	stg.files_to_get = 0;
	stg.files_to_delete = 2;
	frame(done, "");
	EXPECT_EQ(done->update.get(), update);
	EXPECT_EQ(update->folder, second);
	EXPECT_EQ(screen_.body, "I have successfully removed scenery to match your choices on the map.");

	// An error: the wording by what was to be done and the network, the
	// technical text, no choices; leaving the page clears the error.
	wizard.error = k_net;
	wizard.error_text = "could not connect";
	stg.files_to_get = 1;
	frame(done, "scenery_done_error");
	EXPECT_EQ(screen_.body,
		  scenery_result_text(1, 2, k_net) + "\n\n(The technical problem was: could not connect.)");
	EXPECT_TRUE(screen_.choice_labels.empty());
	done->close();
	EXPECT_EQ(wizard.error, k_no_err);
	EXPECT_EQ(wizard.error_text, "");
}

// ---------------------------------------------------------------------------
// Full-install wizard

TEST_F(WizardPages, TheNewInstallsSceneryPageStartsFromAFullChecksum)
{
	scenery({{10, 13}, {20, 9}}, {});
	add_file("Resources/a.txt", sig, "").install_kb = 10;
	dest_dir_path = dest.path() + "Aviorel 10/"; // not made yet
	scenery_from_install(1);		     // as the location page leaves it
	full_install_wizard wizard(nullptr);
	auto* page = page_of<dvd_scenery_install>(wizard);
	ASSERT_NE(page, nullptr);
	ASSERT_EQ(page->open(), page);
	// Every file was found absent: the default regions' tile and the program.
	for (const file_history_struct& h : sim_info.files)
		EXPECT_EQ(h.versions.back().sig_have, "NONE") << h.versions.back().path;
	EXPECT_EQ(stg.wanted[10][13], 1);
	EXPECT_EQ(stg.files_to_get, 3);

	EXPECT_EQ(frame(page, "full_scenery"), page);
	EXPECT_EQ(screen_.title, "Select Scenery");
	EXPECT_NE(screen_.next, nullptr);
	press_tile(20, 9, true);
	frame(page, "");
	press_tile(20, 9, false);
	frame(page, "full_scenery_changed");
	EXPECT_EQ(stg.files_to_get, 5);

	stg.install_kb = 1e15f;
	frame(page, "full_scenery_no_space");
	EXPECT_EQ(screen_.next, nullptr);
}

TEST_F(WizardPages, TheInstallsResultPageReplacesTheUpdateWizard)
{
	full_install_wizard wizard(nullptr);
	auto* done = page_of<dvd_done_install>(wizard);
	ASSERT_NE(done, nullptr);
	net_update_wizard* before = wizard.update.get();
	ASSERT_NE(before, nullptr);
	EXPECT_EQ(before->folder, "");

	dest_dir_path = dest.path();
	g_wizard = done;
	ASSERT_EQ(done->open(), done);
	ASSERT_NE(wizard.update, nullptr);
	EXPECT_EQ(wizard.update->folder, dest.path());
	EXPECT_EQ(wizard.update->parent, wizard.pages.front());

	// From the net: only the launch.
	sim_info.src = ins_src_cdn;
	frame(done, "full_done_net");
	EXPECT_EQ(screen_.title, "Finished Installing Aviorel");
	EXPECT_EQ(screen_.body, "Installation was successful.");
	EXPECT_EQ(screen_.choice_labels, std::vector<std::string>{"Run Aviorel Now"});
	EXPECT_EQ(screen_.back, wizard.pages.front());
	EXPECT_EQ(screen_.next, k_wizard_quit);

	// From the DVD: the update check first, and the beta box.
	sim_info.src = ins_src_dvd;
	frame(done, "full_done_dvd");
	EXPECT_EQ(screen_.choice_labels, (std::vector<std::string>{"Check For Updates", "Run Aviorel Now"}));
	EXPECT_EQ(screen_.choice_targets,
		  (std::vector<wizard_func*>{first_page(wizard.update.get(), done), k_wizard_run_sim}));

	// A failure: the network wording, no choices.
	wizard.error = k_net;
	wizard.error_text = "could not connect";
	frame(done, "full_done_error");
	EXPECT_EQ(screen_.body,
		  "There was a problem installing Aviorel 10.  Please check your internet connection and try "
		  "again, or contact Merovan tech support for help.\n\n(The technical problem was: could not "
		  "connect.)");
	EXPECT_TRUE(screen_.choice_labels.empty());
	done->close();
	EXPECT_EQ(wizard.error, k_no_err);
	g_wizard = nullptr;
}

// Whole frames of the driver with the program's own drawing: the welcome
// page with copies installed, then the new install's scenery page with its
// bottom bar under the map's two buttons. What the driver asked drawn is
// recorded, and each frame is compared with the backdrop alone.
class quiet_io : public wizard_frame_io {
public:
	void sleep_ms(int) override {}
	void quit() override { ++quits; }
	void draw_texts(const wizard_screen& screen) override
	{
		title = screen.title;
		body = screen.body;
		wizard_frame_io::draw_texts(screen);
	}
	int choice(int index, const std::string& label) override
	{
		choices.push_back(label);
		return wizard_frame_io::choice(index, label);
	}
	int quits = 0;
	std::string title, body;
	std::vector<std::string> choices;
};

TEST_F(WizardPages, DriverFramesOfTheWelcomeAndSceneryPages)
{
	scenery({{10, 13}, {18, 14}, {20, 9}, {31, 6}, {7, 11}, {25, 11}}, {});
	full_install_wizard wizard(nullptr);
	quiet_io io;
	const auto clear = [] {
		OGL_current_ctx()->set_scissor_test(false);
		glExt.glClearColor(0, 0, 0, 1);
		glExt.glClear(GL_COLOR_BUFFER_BIT);
		TEX_reset_bind();
	};
	// The backdrop alone, as every page has it.
	clear();
	io.draw_backdrop();
	const std::vector<unsigned char> backdrop = gl_read_pixels(0, 0, W, H);
	gl_swap();
	auto shot = [&](const std::string& name) {
		io.choices.clear();
		clear();
		wizard_frame(io);
		const std::vector<unsigned char> px = gl_read_pixels(0, 0, W, H);
		std::printf("screenshot: %s\n", write_png_screenshot(name, W, H, px).c_str());
		gl_swap();
		++xtim.frame_count;
		return px;
	};
	// Pixels of the rectangle (interface units) that differ from the
	// backdrop.
	const auto drawn = [&](const std::vector<unsigned char>& px, int l, int b, int r, int t) {
		int n = 0;
		for (int y = b; y < t; ++y)
			for (int x = l; x < r; ++x) {
				const size_t at = (size_t(int(wins.win_y) + y) * W + size_t(int(wins.win_x) + x)) * 4;
				n += std::abs(int(px[at]) - int(backdrop[at])) +
					     std::abs(int(px[at + 1]) - int(backdrop[at + 1])) +
					     std::abs(int(px[at + 2]) - int(backdrop[at + 2])) >
				     48;
			}
		return n;
	};

	all_aerocases = {dest.path()};
	g_wizard = wizard.pages.front();
	const std::vector<unsigned char> welcome = shot("full_welcome_copies");
	EXPECT_EQ(g_wizard, wizard.pages.front());
	EXPECT_EQ(io.quits, 0);
	EXPECT_EQ(io.title, "Aviorel 10 Installer / Updater");
	EXPECT_EQ(io.body, "You already have Aviorel 10 installed on this computer.  What would you like to do?");
	EXPECT_EQ(io.choices, (std::vector<std::string>{"Run Aviorel Now", "Add Or Remove Scenery", "Update Aviorel",
							"Install A Second Copy of Aviorel"}));
	// The title, the body and the four choices are drawn over the backdrop.
	EXPECT_GT(drawn(welcome, 0, 0, 1024, 768), 4000);

	auto* page = page_of<dvd_scenery_install>(wizard);
	ASSERT_NE(page, nullptr);
	dest_dir_path = dest.path() + "Aviorel 10/";
	scenery_from_install(1);
	wizard_open_chain(page);
	ASSERT_EQ(g_wizard, page);
	const std::vector<unsigned char> map = shot("full_scenery_frame");
	EXPECT_EQ(g_wizard, page);
	EXPECT_EQ(io.quits, 0);
	EXPECT_EQ(io.title, "Select Scenery");
	EXPECT_EQ(io.body.rfind("Please pick the scenery you would like to install now.", 0), 0u) << io.body;
	EXPECT_TRUE(io.choices.empty());
	// The world map covers its 36 by 18 tiles.
	const int map_w = 36 * k_map_tile, map_h = 18 * k_map_tile;
	EXPECT_GT(drawn(map, k_map_left, k_map_bottom, k_map_left + map_w, k_map_bottom + map_h), map_w * map_h / 2);
	g_wizard = nullptr;
}

} // namespace
