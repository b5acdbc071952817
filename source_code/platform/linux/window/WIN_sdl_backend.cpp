// The window layer's backend record: SDL's, the default, and the one in use.

#include <atomic>
#include <ctime>

#include "platform/linux/window/WIN_sdl_internal.h"
#include "platform/window/WIN_backend.h"

namespace {

uint64_t monotonic_us()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_nsec) / 1000u;
}

// Defined here rather than beside the clipboard, so that a test may stand in
// for the clipboard's file at link time and still have SDL's record.
void sdl_cursor_to_arrow()
{
	static SDL_Cursor* arrow = nullptr;
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return;
	if (!arrow)
		arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
	if (arrow)
		SDL_SetCursor(arrow);
}

const WIN_backend sdl_backend = {
	.name = "sdl",
	.window_rect = WIN_sdl_window_rect,
	.swap = WIN_sdl_swap,
	.clock_us = monotonic_us,
	.message_box = WIN_sdl_message_box,
	.cursor_to_arrow = sdl_cursor_to_arrow,
	.post_input = WIN_sdl_post_input,
	.pending_events = WIN_sdl_pending_events,
	.scancode = WIN_sdl_scancode,
	.keycode = WIN_sdl_keycode,
};

std::atomic<const WIN_backend*> in_use{&sdl_backend};

} // namespace

const WIN_backend& WIN_sdl_backend()
{
	return sdl_backend;
}

const WIN_backend& WIN_backend_in_use()
{
	return *in_use.load();
}

void WIN_use_backend(const WIN_backend* backend)
{
	in_use.store(backend ? backend : &sdl_backend);
}
