#ifndef TESTS_DRAWN_FIXTURE_H
#define TESTS_DRAWN_FIXTURE_H

// What the wizard's window tests share: the program's window with the
// interface art loaded as start-up loads it, a presented-frame script that
// pushes events and takes screenshots, and a small wizard around a page under
// test. Header of one test file each (its globals are the file's own).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Installer-f/engine_fixture.h"
#include "app/Installer-f/wizard_framework.h"
#include "app/Installer-f/wizard_prompts.h"
#include "support/interface_art.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_text.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/hl_thread.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_translate.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_window.h"
#include "support/gl_window.h"
#include "support/headless_backend.h"
#include "support/shell_window.h"
#include "support/test_support.h"
#include "support/window_input.h"

namespace test_support {
namespace {

uint64_t g_now_us = 1000000;
uint64_t fake_clock()
{
	return g_now_us;
}

std::vector<std::string> g_shown;
void show(const std::string& text)
{
	g_shown.push_back(text);
}

struct Shot {
	int w = 0, h = 0;
	std::vector<unsigned char> px;
	const unsigned char* at(float x, float y) const
	{
		const int wx = int(wins.win_x + x), wy = int(wins.win_y + y);
		return &px[(size_t(wy) * size_t(w) + size_t(wx)) * 4];
	}
};

Shot snap(const std::string& name)
{
	Shot s;
	s.w = wins.pix_w;
	s.h = wins.pix_h;
	s.px = gl_read_pixels(0, 0, s.w, s.h);
	if (!name.empty())
		write_png_screenshot(name, s.w, s.h, s.px);
	return s;
}

// Pixels of the rectangle (sub-window units) close to palette entry `colour`.
[[maybe_unused]] int near_colour(const Shot& s, int colour, float l, float bot, float r, float t)
{
	float c[4];
	OGL_palette_color(colour, 1, c);
	int n = 0;
	for (float y = bot; y < t; ++y)
		for (float x = l; x < r; ++x) {
			const unsigned char* p = s.at(x, y);
			bool near = true;
			for (int k = 0; k < 3; ++k)
				near = near && std::abs(int(p[k]) - int(c[k] * 255.0f + 0.5f)) <= 40;
			n += near;
		}
	return n;
}

// After each presented frame: the screenshots asked for, then the script.
int g_frame = 0;
std::vector<std::function<void()>> g_script;
std::vector<std::pair<int, std::string>> g_snaps;
std::vector<Shot> g_taken;
std::function<void()> g_on_swap; // after every presented frame, when set
void scripted_swap(WIN_ogl_window* window)
{
	for (const auto& s : g_snaps)
		if (s.first == g_frame)
			g_taken.push_back(snap(s.second));
	WIN_sdl_backend().swap(window);
	g_now_us += 20000;
	const size_t step = size_t(g_frame++);
	if (step < g_script.size() && g_script[step])
		g_script[step]();
	if (g_on_swap)
		g_on_swap();
	// A prompt the script failed to answer: leave it, and fail.
	if (g_frame > 300 && (wins.cur_win == 996 || wins.cur_win == 997)) {
		ADD_FAILURE() << "the prompt is still up after 300 frames";
		wins.start_win(0);
	}
}

// The wizard's backdrop, and no page drawing of its own between frames.
void load_into_window()
{
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 1009, 0x200482, 2, "RESOURCE:background.png"), 1009);
	MACIBM_set_app_update(nullptr);
}

// The window with what start-up loads into it, in the main sub-window.
const WIN_backend g_backend = headless_backend({.swap = scripted_swap, .clock_us = fake_clock, .message_box = show});
[[maybe_unused]] const bool g_window_asked = add_shell_window({.width = 1024,
							       .height = 768,
							       .first_win = 0,
							       .interface_art = true,
							       .alerts_drawn = true,
							       .backend = &g_backend,
							       .loaded = load_into_window});

class DrawnWizard : public EngineTest {
protected:
	void SetUp() override
	{
		EngineTest::SetUp();
		ASSERT_TRUE(shell_window_open()) << "no GL window: is a display there?";
		UTL_translate_install(UTL_translation_dicts(), 1, false);
		wizard_install_prompts();
		wins.start_win(0);
		drain();
		g_shown.clear();
		g_script.clear();
		g_snaps.clear();
		g_taken.clear();
		g_on_swap = nullptr;
		g_frame = 0;
	}
	void TearDown() override
	{
		ins_set_prompt_handlers({});
		g_on_swap = nullptr;
		all_aerocases.clear();
		EXPECT_TRUE(g_shown.empty()) << "a native box: " << g_shown.front();
		EngineTest::TearDown();
	}

	static WIN_ogl_window* window() { return cons.con_window[0]; }
	static void turn() { MACIBM_event_proc_once(); }
	static void drain()
	{
		for (int i = 0; i < 500 && WIN_test_pending_events() > 0; ++i)
			turn();
	}
	static int px(float x) { return int(wins.win_x + x); }
	static int py(float y) { return wins.pix_h - int(wins.win_y + y); }
	static void push_click(float x, float y)
	{
		WIN_test_push_mouse_move(window(), px(x), py(y));
		WIN_test_push_mouse_button(window(), px(x), py(y), 0, 1);
		WIN_test_push_mouse_button(window(), px(x), py(y), 0, 0);
	}

	// Frames of a page in the full window until the queued events are taken:
	// background, then the page's go; the screen of the last frame.
	static wizard_screen page_frames(wizard_func* page, int frames = 1)
	{
		wizard_screen s;
		for (int i = 0; i < frames || (WIN_test_pending_events() > 0 && i < 40); ++i) {
			s = wizard_screen();
			OGL_plot_back_col();
			page->go(s);
			turn();
		}
		return s;
	}
};

// The wizard's last page: stays where it is.
class end_page : public wizard_func {
public:
	explicit end_page(wizard_collection* owner) : wizard_func(owner, "End") {}
	wizard_func* go(wizard_screen&) override { return this; }
};

struct test_wizard : wizard_collection {
	test_wizard() : wizard_collection(nullptr) {}
	template <class Page>
	Page* with(Page* page)
	{
		pages.push_back(page);
		pages.push_back(new end_page(this));
		return page;
	}
};

} // namespace
} // namespace test_support

#endif
