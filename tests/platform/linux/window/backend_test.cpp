// The window layer's backend record: SDL's until another is installed, and
// the layer's public functions call through the record in use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/WIN_backend.h"
#include "platform/window/WIN_clipboard.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_window.h"

namespace {

// Calls made through the recording backend, in order; SetUp clears it.
std::vector<std::string> g_calls;

// Each entry either logs a line or returns a fixed value, so a test can tell which backend served
// a call. For example, swap logs "swap window" for a non-null window and "swap" for null.
const WIN_backend g_recording = {
	.name = "recording",
	.window_rect = [](WIN_ogl_window*, int r[4]) { r[0] = r[1] = r[2] = r[3] = 7; },
	.swap = [](WIN_ogl_window* w) { g_calls.push_back(w ? "swap window" : "swap"); },
	.clock_us = [] { return uint64_t(42); },
	.message_box = [](const std::string& t) { g_calls.push_back("box " + t); },
	.cursor_to_arrow = [] { g_calls.push_back("arrow"); },
	.post_input = [](WIN_ogl_window*, const WIN_input&) { g_calls.push_back("input"); },
	.pending_events = [] { return 3; },
	.scancode = [](const char*) { return 5; },
	.keycode = [](int) { return 6; },
};

class Backend : public testing::Test {
protected:
	void SetUp() override { g_calls.clear(); }
	// Null puts SDL's backend back, so the next test starts from the default.
	void TearDown() override { WIN_use_backend(nullptr); }
};

TEST_F(Backend, SdlIsInUseUntilAnotherIsInstalledAndNullPutsItBack)
{
	EXPECT_EQ(&WIN_backend_in_use(), &WIN_sdl_backend());
	EXPECT_STREQ(WIN_sdl_backend().name, "sdl");
	WIN_use_backend(&g_recording);
	EXPECT_EQ(&WIN_backend_in_use(), &g_recording);
	WIN_use_backend(nullptr);
	EXPECT_EQ(&WIN_backend_in_use(), &WIN_sdl_backend());
}

TEST_F(Backend, EverySdlEntryIsSet)
{
	const WIN_backend& b = WIN_sdl_backend();
	EXPECT_TRUE(b.window_rect && b.swap && b.clock_us && b.message_box && b.cursor_to_arrow && b.post_input &&
		    b.pending_events && b.scancode && b.keycode);
	// Two readings in a row: the later one must not be smaller.
	const uint64_t a = b.clock_us(), later = b.clock_us();
	EXPECT_GE(later, a);
}

TEST_F(Backend, ThePublicFunctionsCallTheRecordInUse)
{
	WIN_use_backend(&g_recording);
	int window = 0;
	// The pointer only has to be non-null; the recording swap never reads it.
	WIN_ogl_window_swap(reinterpret_cast<WIN_ogl_window*>(&window));
	WIN_standard_alert("text");
	WIN_set_cursor_to_arrow();
	// The log shows each public function reached the installed record, in call order.
	EXPECT_EQ(g_calls, (std::vector<std::string>{"swap window", "box text", "arrow"}));
}

} // namespace
