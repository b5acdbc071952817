// The wizard driver's frame in a real window (Mesa under Xvfb), with the
// interface art, label art and background loaded as start-up loads them:
// the progress fill's ends, the bottom-bar labels per language and the
// looks of a button, each probed against another state of the same frame
// and written to test_screens/ to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_framework.h"
#include "support/interface_art.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_reno.h"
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
#include "platform/window/WIN_events.h"
#include "support/gl_window.h"
#include "support/shell_window.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

struct Shot {
	int w = 0, h = 0;
	std::vector<unsigned char> px;
	const unsigned char* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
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

// Pixels of the rectangle [l, r) x [b, t) that differ by more than 24 in a
// channel.
int differing(const Shot& a, const Shot& b, int l, int bot, int r, int t)
{
	int n = 0;
	for (int y = bot; y < t; ++y)
		for (int x = l; x < r; ++x)
			for (int c = 0; c < 3; ++c)
				if (std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])) > 24) {
					++n;
					break;
				}
	return n;
}

// A page that asks for what the test sets.
class still_page : public wizard_func {
public:
	explicit still_page(wizard_collection* w) : wizard_func(w, "Still") {}
	wizard_func* go(wizard_screen& s) override
	{
		s = screen;
		return this;
	}
	wizard_screen screen;
};

// Draws for real; starts nothing.
class drawing_io : public wizard_frame_io {
public:
	void sleep_ms(int) override {}
	void prefs() override {}
	void quit() override {}
	int launch(const std::string&) override { return -1; }
	void launch_failed(const std::string&) override {}
};

// The window with what start-up loads into it and the wizard's backdrop, in
// the main sub-window.
void load_backdrop()
{
	tman.load_texture(tex_fail_silent, 1009, 0x200482, 2, "RESOURCE:background.png");
}
[[maybe_unused]] const bool g_window_asked =
	add_shell_window({.first_win = 0, .interface_art = true, .alerts_drawn = true, .loaded = load_backdrop});

class DriverDraws : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(shell_window_open()) << "no GL window: is a display there?";
		wizard.pages = {page};
		page->screen = wizard_screen();
		page->screen.title = "A page";
		page->screen.next = page; // enabled
		g_wizard = page;
		xtim.gl_frame_time = 0.05f;
		mnw.lang = 0;
		mouse(600, 300, 0, 0);
	}
	void TearDown() override { g_wizard = nullptr; }

	static void mouse(float x, float y, int down, int held)
	{
		mnw.mouse_x = x;
		mnw.mouse_y = y;
		mnw.btn_down[0] = down;
		mnw.btn_held[0] = held;
	}
	// One frame of the driver; the shot before the swap.
	Shot frame(const std::string& name)
	{
		if (mnw.lang != last_lang) {
			MACIBM_load_label_art(mnw.lang);
			last_lang = mnw.lang;
		}
		standard_ogl_state();
		drawing_io io;
		wizard_frame(io);
		Shot s = snap(name);
		OGL_sbuff();
		return s;
	}

	wizard_collection wizard{nullptr};
	still_page* page = new still_page(&wizard);
};

TEST_F(DriverDraws, TheProgressFillEndsAt260Point8And760)
{
	page->screen.progress = -1;
	const Shot none = frame("");
	page->screen.progress = 0;
	page->screen.progress_text = "Checking files";
	const Shot p0 = frame("wizard_progress_0");
	page->screen.progress = 0.5f; // 240 + 520 * 0.52 = 510.4
	const Shot half = frame("wizard_progress_half");
	page->screen.progress = 1;
	const Shot full = frame("wizard_progress_1");

	// The track (and its fill) lie on y 155; the caption under it.
	EXPECT_GT(differing(none, p0, 240, 145, 760, 170), 500);
	EXPECT_GT(differing(none, p0, 242, 112, 400, 132), 20); // the caption
	// Filled at least to 260.8 in every state (the fill's rounded end starts
	// a few units before its end); beyond it only as far as the progress
	// says. Rows through the fill's middle.
	EXPECT_EQ(differing(p0, full, 244, 153, 258, 157), 0);
	EXPECT_GT(differing(p0, full, 262, 153, 754, 157), 1500);
	EXPECT_EQ(differing(half, full, 262, 153, 505, 157), 0);
	EXPECT_GT(differing(half, full, 512, 153, 754, 157), 800);
	// Nothing beyond the track.
	EXPECT_EQ(differing(p0, full, 770, 140, 790, 170), 0);
}

TEST_F(DriverDraws, BarLabelsPerLanguageSixAndSevenAsEnglish)
{
	const Shot en = frame("wizard_bar_lang_0");
	mnw.lang = 1;
	const Shot fr = frame("wizard_bar_lang_1");
	mnw.lang = 6;
	const Shot l6 = frame("wizard_bar_lang_6");
	mnw.lang = 7;
	const Shot l7 = frame("");
	mnw.lang = 0;
	frame("");
	EXPECT_GT(differing(en, fr, 0, 5, 800, 40), 100);
	EXPECT_EQ(differing(en, l6, 0, 5, 800, 40), 0);
	EXPECT_EQ(differing(en, l7, 0, 5, 800, 40), 0);
}

TEST_F(DriverDraws, NextNormalHoveredPressedDisabledAndItsMargin)
{
	// English Next: label 669 to 770, body 659 to 780, y 12 to 34.
	const Shot away = frame("wizard_next_normal");
	mouse(720, 20, 0, 0);
	const Shot hovered = frame("wizard_next_hovered");
	mouse(720, 20, 0, 1);
	const Shot pressed = frame("wizard_next_pressed");
	mouse(775, 20, 0, 0); // the right margin
	const Shot margin = frame("");
	mouse(600, 300, 0, 0);
	page->screen.next = nullptr;
	const Shot disabled = frame("wizard_next_disabled");

	EXPECT_GT(differing(away, hovered, 669, 12, 770, 34), 50);
	EXPECT_GT(differing(hovered, pressed, 669, 12, 770, 34), 50);
	EXPECT_GT(differing(away, disabled, 659, 8, 781, 38), 50);
	EXPECT_EQ(differing(away, margin, 640, 0, 800, 50), 0);
	// The other buttons keep their looks.
	EXPECT_EQ(differing(away, pressed, 0, 0, 500, 50), 0);
}

} // namespace
