// The window's close button quits the application when no close handler is
// set (a process of its own: the quit flag is never cleared).

#include <gtest/gtest.h>

#include "platform/window/WIN_events.h"
#include "platform/window/WIN_window.h"
#include "support/window_input.h"

namespace {

WIN_ogl_window* g_window = nullptr;
int g_turns = 0;

void close_on_third_turn()
{
	if (++g_turns == 3)
		WIN_test_push_close(g_window);
}

TEST(CloseButton, QuitsTheLoopWithoutAHandler)
{
	WIN_initialize(0);
	g_window = WIN_ogl_window_create(0, 0, 320, 240, 320, 240, 0, nullptr);
	ASSERT_NE(g_window, nullptr) << "no OpenGL window: is a display there?";
	EXPECT_EQ(WIN_is_app_done(), 0);
	// Whatever the window system sends first, the close request comes after
	// the third turn and ends the loop within the turns it takes to drain.
	WIN_run_app(nullptr, close_on_third_turn);
	EXPECT_EQ(WIN_is_app_done(), 1);
	EXPECT_GE(g_turns, 4);
	EXPECT_LT(g_turns, 1000);
	WIN_ogl_window_destroy(g_window);
}

} // namespace
