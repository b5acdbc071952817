#ifndef TEST_SUPPORT_SHELL_WINDOW_H
#define TEST_SUPPORT_SHELL_WINDOW_H

// The program's main window for the tests of the shell and the wizard: made
// once per test program, before its first test, by a gtest environment, as
// start-up makes it (MACIBM_make_main_window), and closed after the last
// test. A test program asks for it once, at static initialisation:
//
//   const bool g_window_asked = test_support::add_shell_window({...});
//
// and its fixtures only check shell_window_open(): none makes a window of its
// own, so every case shares the one window, run alone, whole or shuffled.
// Link aviorel_test_shell_window (LIBS of aviorel_test).

struct WIN_backend;

namespace test_support {

struct ShellWindow {
	int width = 800, height = 600;
	// The sub-window started once the window is made (start-up's -1, or the
	// main window 0).
	int first_win = -1;
	// The interface art with its colours, and the label art of English, as
	// start-up loads them (support/interface_art.h).
	bool interface_art = false;
	// Alerts draw in the window (ogl_inited), as from start-up's step 18;
	// otherwise they go to the native message box.
	bool alerts_drawn = false;
	// The window layer's backend installed before anything else (its
	// message box, swap and clock; support/headless_backend.h), kept alive
	// by the test program; null leaves SDL's.
	const WIN_backend* backend = nullptr;
	// Last: what else the test program loads into the window. A failure
	// there fails the set-up of every test.
	void (*loaded)() = nullptr;
};

// Asks for the window (once per test program); returns true.
bool add_shell_window(const ShellWindow& window);
// True once the window exists: false without a display.
bool shell_window_open();

} // namespace test_support

#endif
