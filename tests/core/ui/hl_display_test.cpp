// Display modes through the window layer, on Xvfb's one screen.

#include <gtest/gtest.h>

#include "core/ui/hl_display.h"
#include "platform/window/WIN_events.h"

namespace {

TEST(DisplayModes, BeforeTheVideoSystemStartsEverythingReadsZero)
{
	int x = 9, y = 9, w = 9, h = 9, depth = 9, hz = 9;
	UTL_get_monitor_res(0, &x, &y, &w, &h, &depth, &hz);
	EXPECT_EQ(x + y + w + h + depth + hz, 0);
	EXPECT_FALSE(UTL_set_monitor_res(0, 1280, 1024, 32, 60));
}

TEST(DisplayModes, XvfbReportsItsScreenAndNoOtherModeCanBeSet)
{
	WIN_initialize(0);
	// The video system goes down again, so that a case after this one finds
	// it as the process began.
	struct Down {
		~Down() { WIN_terminate(); }
	} down;
	int x = -1, y = -1, w = 0, h = 0, depth = 0, hz = -1;
	UTL_get_monitor_res(0, &x, &y, &w, &h, &depth, &hz);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(w, 1280);
	EXPECT_EQ(h, 1024);
	EXPECT_EQ(depth, 32);
	EXPECT_GE(hz, 0);
	int w2 = 0, h2 = 0, depth2 = 0, hz2 = -1;
	MACIBM_get_res_now(w2, h2, depth2, hz2);
	EXPECT_EQ(w2, 1280);
	EXPECT_EQ(h2, 1024);
	EXPECT_EQ(depth2, 32);
	EXPECT_EQ(hz2, hz);
	UTL_get_monitor_res(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); // null outputs are skipped

	// No such mode; and the display's own mode with no window to carry it.
	EXPECT_FALSE(UTL_set_monitor_res(0, 1234, 567, 32, hz));
	EXPECT_FALSE(UTL_set_monitor_res(0, 1280, 1024, 32, hz));
	UTL_restore_monitor_res(0); // puts back the mode it had: a no-op here
	UTL_restore_monitor_res(1); // never switched: nothing
	UTL_get_monitor_res(0, nullptr, nullptr, &w, &h, &depth, nullptr);
	EXPECT_EQ(w, 1280);
	EXPECT_EQ(depth, 32);
}

} // namespace
