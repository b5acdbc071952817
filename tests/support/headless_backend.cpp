/*
 * Builds a window backend record for tests that starts from SDL's own. It replaces the swap, the
 * message box and the arrow cursor with two atomic counters and a printer to standard error. The
 * base record is made once, on first use, and use_headless_backend installs it directly.
 * headless_backend copies that base and takes in each entry that is set in its argument, so a test
 * can watch one entry and keep the headless rest.
 */
#include "support/headless_backend.h"

#include <atomic>
#include <cstdio>

namespace test_support {

namespace {

std::atomic<int> s_swaps{0};
std::atomic<int> s_arrow_calls{0};

void count_swap(WIN_ogl_window*)
{
	++s_swaps;
}

void box_to_stderr(const std::string& text)
{
	fprintf(stderr, "%s\n", text.c_str());
	fflush(stderr);
}

void count_arrow()
{
	++s_arrow_calls;
}

// SDL's record with nothing presented or shown: its clock, its window and
// its queue stay.
const WIN_backend& headless()
{
	// Built on the first call only; the static lives until the program ends, so the pointer
	// WIN_use_backend receives stays valid.
	static const WIN_backend b = [] {
		WIN_backend h = WIN_sdl_backend();
		h.name = "headless";
		h.swap = count_swap;
		h.message_box = box_to_stderr;
		h.cursor_to_arrow = count_arrow;
		return h;
	}();
	return b;
}

} // namespace

WIN_backend headless_backend(const WIN_backend& own)
{
	WIN_backend b = headless();
	// An entry that tests false (null or empty) in `own` keeps the headless one. For example,
	// {.message_box = f} yields f alongside the counting swap and cursor.
	const auto take = [&](auto WIN_backend::*entry) {
		if (own.*entry)
			b.*entry = own.*entry;
	};
	take(&WIN_backend::name);
	take(&WIN_backend::window_rect);
	take(&WIN_backend::swap);
	take(&WIN_backend::clock_us);
	take(&WIN_backend::message_box);
	take(&WIN_backend::cursor_to_arrow);
	take(&WIN_backend::post_input);
	take(&WIN_backend::pending_events);
	take(&WIN_backend::scancode);
	take(&WIN_backend::keycode);
	return b;
}

void use_headless_backend()
{
	WIN_use_backend(&headless());
}

int headless_swaps()
{
	return s_swaps.load();
}

int headless_arrow_calls()
{
	return s_arrow_calls.load();
}

} // namespace test_support
