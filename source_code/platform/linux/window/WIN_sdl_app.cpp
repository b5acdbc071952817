// The application half of the window layer on SDL: start-up, the modifier
// state and the event pump (the quit flag it tests is the platform's,
// WIN_app.h).
//
// Sections: start-up; modifiers; mount watch; the pump (with the input
// devices' arrivals and removals).
//
// One turn takes one SDL event. Two events are taken together with the one
// polled, because one event per frame would otherwise hold input back:
//   - motion events of one window that follow each other: a burst of motion
//     would keep a press waiting for as many frames as it has events, so only
//     the last position counts;
//   - the text event right behind a key-down: it is the character that key
//     typed, reported with it in one key callback.
// Nothing here waits, and nothing is held across a callback: a callback may
// run a modal loop that turns the pump again.

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/utils/UTL_log.h"
#include "platform/WIN_app.h"
#include "platform/window/WIN_events.h"
#include "platform/WIN_folders.h"
#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

int fsaa_req = 0;
WIN_app_delegate* delegate = nullptr;
bool delegate_set_up = false;

int option_key = 0, shift_key = 0, control_key = 0, capslock_key = 0;

// Our references to SDL's GL library, given back when the layer shuts down
// (SDL frees its GL bookkeeping then).
int gl_library_loads = 0;

WIN_volume_mounted_handler volume_handler = nullptr;
void* volume_user = nullptr;

void (*close_handler)(void*) = nullptr;
void* close_ref = nullptr;
int close_requests = 0;

// Mount points seen at the last look, to tell the new ones.
std::set<std::string> known_mounts;

// SDL's joystick system is up for the device notifications (until SDL goes
// down in WIN_terminate).
bool device_watch_up = false;

} // namespace

// ---------------------------------------------------------------------------
// Start-up

bool WIN_sdl_video_up()
{
	if (SDL_WasInit(SDL_INIT_VIDEO))
		return true;
	// Our own signal handling stays (SDL's would swallow SIGINT and SIGTERM),
	// and closing the window is a request the program answers, not a quit.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	// Only a display the user sees: with none, SDL would fall back to drawing
	// off screen, and the program would run with a window nobody can see. An
	// explicit SDL_VIDEODRIVER (tests, harnesses) still chooses any driver.
	const char* chosen = getenv("SDL_VIDEODRIVER");
	if (!chosen || !*chosen)
		SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		aviorel_log_write(3, "WIN", "Could not start the video system: %s", SDL_GetError());
		return false;
	}
	// The GL library stays loaded for the life of the process, not only while
	// a window exists: windows come and go (tests, a second window) without
	// reloading the driver each time.
	if (SDL_GL_LoadLibrary(nullptr) != 0)
		aviorel_log_write(3, "WIN", "Could not load the OpenGL library: %s", SDL_GetError());
	else
		++gl_library_loads;
	// SDL ends each poll cycle with a marker event that makes the poll report
	// an empty queue once; a turn takes one event, so that would be a turn
	// lost whenever the marker reaches the head.
	SDL_EventState(SDL_POLLSENTINEL, SDL_IGNORE);
	return true;
}

int WIN_sdl_fsaa_req()
{
	return fsaa_req;
}

void WIN_initialize(int req)
{
	fsaa_req = req;
	WIN_sdl_video_up();
}

namespace {

void start_mount_watch()
{
	if (delegate_set_up)
		return;
	delegate_set_up = true;
	// Watch first, then list: a volume mounted in between is reported.
	WIN_mounts_changed();
	for (const std::string& point : WIN_mounted_volumes())
		known_mounts.insert(point);
}

// Input devices coming and going reach the pump as SDL's device events.
// SDL reports every device present when its joystick system starts as
// added: those are taken off the queue unreported.
void start_device_watch()
{
	if (device_watch_up)
		return;
	if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
		aviorel_log_write(2, "WIN", "Input devices will not be reported: %s", SDL_GetError());
		return;
	}
	device_watch_up = true;
	SDL_PumpEvents();
	SDL_FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED);
	SDL_FlushEvents(SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMAPPED);
}

} // namespace

void WIN_set_app_deleate(WIN_app_delegate* d)
{
	start_mount_watch();
	start_device_watch();
	delegate = d;
}

void WIN_install_volume_mounted_handler(WIN_volume_mounted_handler handler, void* user)
{
	start_mount_watch();
	volume_handler = handler;
	volume_user = user;
}

void WIN_terminate()
{
	if (!SDL_WasInit(0))
		return;
	// SDL unloads the libraries it loaded (GL, X, D-Bus); a reference of our
	// own to every library mapped now keeps them, so what they keep for the
	// process (driver state, caches) still belongs to a mapped library.
	dl_iterate_phdr(
		[](dl_phdr_info* info, size_t, void*) {
			if (info->dlpi_name && info->dlpi_name[0])
				(void)dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
			return 0;
		},
		nullptr);
	for (; gl_library_loads > 0; --gl_library_loads)
		SDL_GL_UnloadLibrary();
	SDL_Quit();
	device_watch_up = false;
}

// ---------------------------------------------------------------------------
// Modifiers

int WIN_has_shiftkey()
{
	return shift_key;
}

void WIN_set_close_handler(void (*handler)(void* ref), void* ref)
{
	close_handler = handler;
	close_ref = ref;
}

void WIN_sdl_close_request()
{
	++close_requests;
	if (close_handler)
		close_handler(close_ref);
	else
		WIN_quit_app();
}

int WIN_close_requests()
{
	return close_requests;
}

float WIN_get_double_click_time()
{
	// SDL's own setting (a hint in milliseconds), else its default.
	const char* ms = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
	const int v = ms ? atoi(ms) : 0;
	return float(v > 0 ? v : 500) / 1000.0f;
}

// ---------------------------------------------------------------------------
// Mount watch

namespace {

void look_at_mounts()
{
	if (!delegate_set_up || !WIN_mounts_changed())
		return;
	std::set<std::string> now;
	for (const std::string& point : WIN_mounted_volumes())
		now.insert(point);
	int fresh = 0;
	for (const std::string& point : now)
		fresh += known_mounts.count(point) == 0;
	known_mounts.swap(now);
	for (int i = 0; i < fresh; ++i) {
		if (volume_handler && volume_handler(volume_user) != WIN_event_not_handled)
			continue;
		if (delegate && delegate->got_new_dvd)
			delegate->got_new_dvd(delegate->refcon);
	}
}

// ---------------------------------------------------------------------------
// The pump

// The event at the head of the queue, left there; false when it is empty.
bool peek_head(SDL_Event& out)
{
	return SDL_PeepEvents(&out, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

// Takes the head of the queue, known to be of `type`.
void take_head(SDL_Event& out, Uint32 type)
{
	SDL_PeepEvents(&out, 1, SDL_GETEVENT, type, type);
}

void sample_modifiers(const SDL_Event& ev)
{
	const SDL_Keymod mod =
		(ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) ? SDL_Keymod(ev.key.keysym.mod) : SDL_GetModState();
	option_key = (mod & KMOD_ALT) != 0;
	shift_key = (mod & KMOD_SHIFT) != 0;
	control_key = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
	capslock_key = (mod & KMOD_CAPS) != 0;
}

int button_number(Uint8 sdl_button)
{
	return sdl_button == SDL_BUTTON_LEFT ? 0 : sdl_button == SDL_BUTTON_RIGHT ? 1 : 2;
}

// The delegate of the window an event belongs to; null drops the event.
WIN_ogl_window_delegate* delegate_of(Uint32 window_id, bool or_first = false)
{
	WIN_ogl_window* w = WIN_sdl_window_for(window_id, or_first);
	return w ? w->delegate : nullptr;
}

void dispatch(const SDL_Event& ev, const char* text)
{
	switch (ev.type) {
	case SDL_MOUSEMOTION:
		if (auto d = delegate_of(ev.motion.windowID); d && d->mouse_move)
			d->mouse_move(d->refcon, ev.motion.x, ev.motion.y);
		break;
	case SDL_MOUSEBUTTONDOWN:
		if (auto d = delegate_of(ev.button.windowID); d && d->mouse_down)
			d->mouse_down(d->refcon, ev.button.x, ev.button.y, button_number(ev.button.button));
		break;
	case SDL_MOUSEBUTTONUP:
		if (auto d = delegate_of(ev.button.windowID); d && d->mouse_up)
			d->mouse_up(d->refcon, ev.button.x, ev.button.y, button_number(ev.button.button));
		break;
	case SDL_MOUSEWHEEL:
		if (auto d = delegate_of(ev.wheel.windowID); d && d->mouse_wheel) {
			// Lines, halves away from zero; positive away from the user.
			float lines = ev.wheel.preciseY;
			if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
				lines = -lines;
			d->mouse_wheel(d->refcon, ev.wheel.mouseX, ev.wheel.mouseY, 0, int(lroundf(lines)));
		}
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if (WIN_ogl_window* w = WIN_sdl_window_for(ev.key.windowID, true))
			WIN_sdl_key_event(w, ev.key, text);
		break;
	case SDL_TEXTINPUT:
		if (WIN_ogl_window* w = WIN_sdl_window_for(ev.text.windowID, true))
			WIN_sdl_text_event(w, ev.text.text);
		break;
	case SDL_WINDOWEVENT:
		if (WIN_ogl_window* w = WIN_sdl_window_for(ev.window.windowID, false))
			WIN_sdl_window_event(w, ev.window);
		break;
	case SDL_JOYDEVICEADDED:
	case SDL_JOYDEVICEREMOVED:
		// One call a device that came or went. A game controller is a
		// joystick too: its controller events (when SDL's controller system
		// is up) tell of the same device and are not passed on again.
		if (delegate && delegate->got_new_joy)
			delegate->got_new_joy(delegate->refcon);
		break;
	default:
		break;
	}
}

} // namespace

void WIN_event_loop_once(void (*pre)(), void (*post)())
{
	if (pre)
		pre();

	SDL_Event ev;
	if (SDL_PollEvent(&ev)) {
		SDL_Event next;
		char text[sizeof next.text.text] = {};
		bool has_text = false;
		if (ev.type == SDL_MOUSEMOTION) {
			while (peek_head(next) && next.type == SDL_MOUSEMOTION &&
			       next.motion.windowID == ev.motion.windowID)
				take_head(ev, SDL_MOUSEMOTION);
		} else if (ev.type == SDL_KEYDOWN) {
			if (peek_head(next) && next.type == SDL_TEXTINPUT && next.text.windowID == ev.key.windowID) {
				take_head(next, SDL_TEXTINPUT);
				memcpy(text, next.text.text, sizeof text);
				text[sizeof text - 1] = 0;
				has_text = true;
			}
		}
		sample_modifiers(ev);
		dispatch(ev, has_text ? text : nullptr);
	}
	look_at_mounts();

	if (post)
		post();
}

void WIN_run_app(void (*pre)(), void (*post)())
{
	while (!WIN_is_app_done())
		WIN_event_loop_once(pre, post);
}
