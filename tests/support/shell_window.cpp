/*
 * Registers a gtest global environment that performs start-up's window steps once, before the
 * first test, and undoes them after the last. add_shell_window allows one request per program and
 * throws on a second. g_open records whether the window was made, and both shell_window_open and
 * TearDown rely on it. SetUp keeps start-up's order: handlers, backend, resources, threads, render
 * settings, window layer, window, art, sub-window, then the program's own loading.
 */
#include "support/shell_window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_reno.h"
#include "core/files/UTL_paths.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/hl_thread.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/window/WIN_backend.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_events.h"
#include "support/interface_art.h"
#include "support/test_support.h"

namespace test_support {

namespace {

bool g_open = false;

class ShellWindowEnvironment : public testing::Environment {
public:
	explicit ShellWindowEnvironment(const ShellWindow& w) : w_(w) {}

	void SetUp() override
	{
		MACIBM_install_handlers();
		WIN_use_backend(w_.backend);
		UTL_set_resource_folder(resource_folder());
		THREAD_init();
		reno.tex_res = 5;
		reno.alias_req = 0;
		WIN_initialize(reno.alias_req);
		g_open = MACIBM_make_main_window(w_.width, w_.height);
		// Without a window (no display), the art, the sub-window and `loaded` are skipped, and
		// fixtures see shell_window_open() false.
		if (!g_open)
			return;
		if (w_.interface_art) {
			load_interface_art();
			mnw.lang = 0;
			MACIBM_load_label_art(0);
			last_lang = 0;
		}
		mbar.mbar_nuke_menus(1);
		wins.start_win(w_.first_win);
		OGL_pix_specs(0);
		if (w_.alerts_drawn)
			ogl_inited = 1;
		if (w_.loaded)
			w_.loaded();
	}

	void TearDown() override
	{
		// The console is torn down only when the window was made.
		if (g_open)
			cons.cons_nuke(0);
		g_open = false;
		ogl_inited = 0;
		THREAD_shutdown();
		WIN_terminate();
		MACIBM_set_handlers({});
		// Cleared only after WIN_terminate, so termination still runs through the test's backend.
		WIN_use_backend(nullptr);
	}

private:
	// A copy of the request; the backend it points to stays owned by the test program.
	ShellWindow w_;
};

} // namespace

bool add_shell_window(const ShellWindow& window)
{
	static bool added = false;
	if (added)
		throw std::logic_error("one shell window per test program");
	added = true;
	// gtest takes ownership of the environment and runs it around the whole test run.
	testing::AddGlobalTestEnvironment(new ShellWindowEnvironment(window));
	return true;
}

bool shell_window_open()
{
	return g_open;
}

} // namespace test_support
