// The wizard's record types for the "--playback" test harness.

#include "app/Installer-f/wizard_playback.h"

#include <algorithm>
#include <cstdio>

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_framework.h"
#include "app/Installer-f/wizard_pages.h"
#include "core/ui/hl_delegate.h"
#include "core/ui/playback.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_shell.h"
#include "core/ui/hl_cons.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/WIN_app.h"
#include "platform/WIN_folders.h"
#include "platform/window/WIN_backend.h"

namespace {

enum {
	k_wait = 10,
	k_disc = 11,
	k_ready = 12,
	k_press = 13,
	k_choose = 14,
	k_click = 15,
	k_text = 16,
	k_key = 17,
	k_advance = 18,
	k_next_page = 19,
	k_drag = 20,
};

// A drag's moves between its press and its release.
const int k_drag_moves = 4;

// The bound of the values a record gives: far beyond any window, page or
// character code, and far from overflowing what is computed from them.
const int k_value_limit = 1 << 24;

std::string s_mountinfo;
// The page the walk's last next_page hold found.
const wizard_func* s_walk_page = nullptr;

// The hold in progress: when it started, and its input's progress.
float s_since = 0;
bool s_pushed = false;
bool s_moved = false; // a click's pointer move is pushed
int s_drag_step = 0;  // the drag's events given so far
int s_pushed_frame = 0;

float value(const interaction& r, size_t i, float otherwise = 0)
{
	return i < r.values.size() ? r.values[i] : otherwise;
}

// A value as an int, clamped to what its use can take: a page step, a
// sub-window, a key or character code.
int int_value(const interaction& r, size_t i, float otherwise = 0)
{
	return interaction_int(value(r, i, otherwise), -k_value_limit, k_value_limit);
}

// A point of the current sub-window, clamped far outside any window, as a
// window pixel.
int pixel(float units)
{
	return interaction_int(units, -k_value_limit, k_value_limit);
}

WIN_ogl_window* main_window()
{
	return cons.con_window[0];
}

// Input for the main window, posted into the window system's queue as the
// user makes it.
void post(const WIN_input& input)
{
	WIN_backend_in_use().post_input(main_window(), input);
}

void post_move(int x, int y)
{
	post({.kind = WIN_input_kind::mouse_move, .x = x, .y = y});
}

// The left button pressed and released at the point.
void post_left_click(int x, int y)
{
	for (int down : {1, 0})
		post({.kind = WIN_input_kind::mouse_button, .x = x, .y = y, .button = 0, .down = down});
}

// The named key pressed and released.
void post_key_press(const char* name)
{
	const WIN_backend& backend = WIN_backend_in_use();
	const int scancode = backend.scancode(name);
	for (int down : {1, 0})
		post({.kind = WIN_input_kind::key,
		      .down = down,
		      .scancode = scancode,
		      .keycode = backend.keycode(scancode)});
}

// Out of time: say where the run stands and end it failing.
bool timed_out(const interaction& r, size_t seconds_at)
{
	const float limit = value(r, seconds_at, 30);
	if (xtim.elapsed.load() - s_since < limit)
		return false;
	std::string line = "AVIOREL_TIMEOUT " + std::to_string(r.type);
	for (float v : r.values) {
		char b[32];
		snprintf(b, sizeof b, " %g", double(v));
		line += b;
	}
	playback_fail(playback_state_line() + "\n" + line);
	return true;
}

// Input pushed into the window system's queue is taken when the queue is
// empty and a frame ran after the one that took the last event.
bool input_taken()
{
	if (WIN_backend_in_use().pending_events() > 0) {
		s_pushed_frame = xtim.frame_count;
		return false;
	}
	return xtim.frame_count > s_pushed_frame + 1;
}

void push_click(float x, float y_down)
{
	post_move(pixel(x), pixel(y_down));
	post_left_click(pixel(x), pixel(y_down));
}

// A point of sub-window 0 (y up) as a window pixel (y down).
float window_y(float y_up)
{
	return float(wins.pix_h) - y_up;
}

bool page_is_step(int step)
{
	if (!wizard_is_page(g_wizard))
		return false;
	if (step < 0)
		return true;
	const wizard_collection* w = g_wizard->owner;
	return w && step < int(w->pages.size()) && w->pages[size_t(step)] == g_wizard;
}

// An install that waits for the user to change discs, with its question
// drawn (the frame that found the disc wanting still shows the install).
bool asks_for_disc()
{
	const auto* run = dynamic_cast<const any_run_install*>(g_wizard);
	return run && run->running && run->waiting_for_disc && wizard_last_screen().title == run->msgs.disc_title;
}

// The page is ready for the walk: the main screen, the page current for two
// frames, and Next (or the Quit in its place) enabled, a choice offered or
// another disc asked for.
bool page_ready()
{
	const wizard_screen& s = wizard_last_screen();
	return wins.cur_win == 0 && wizard_is_page(g_wizard) && wizard_page_frames() >= 2 &&
	       (s.next != nullptr || !s.choice_labels.empty() || asks_for_disc());
}

// Each hold below answers true once its record is done, false to be asked
// again next frame (timed_out ends the run when a record waits too long).

// wait( step win seconds ): the page at `step` of its wizard (-1 any page)
// is current in sub-window `win`.
bool hold_wait(const interaction& r)
{
	if (page_is_step(int_value(r, 0, -1)) && wins.cur_win == int_value(r, 1))
		return true;
	return timed_out(r, 2);
}

// next_page( seconds ): a page other than the one the last next_page found
// has been current for two frames.
bool hold_next_page(const interaction& r)
{
	if (wins.cur_win == 0 && wizard_is_page(g_wizard) && g_wizard != s_walk_page && wizard_page_frames() >= 2) {
		s_walk_page = g_wizard;
		return true;
	}
	return timed_out(r, 0);
}

// ready( seconds ): the page is ready for the walk.
bool hold_ready(const interaction& r)
{
	if (page_ready())
		return true;
	return timed_out(r, 0);
}

void box_centre(const wizard_bar_box& b, float& x, float& y)
{
	x = (b.box[0] + b.box[2]) / 2;
	y = (b.box[1] + b.box[3]) / 2;
}

// Where advance( seconds ) presses: Next (or the Quit in its place) when
// enabled, else the first choice.
bool advance_target(float& x, float& y)
{
	if (!page_ready())
		return false;
	bool found = false;
	for (const wizard_bar_box& b : wizard_last_bar())
		if (b.position == k_bar_next && b.enabled) {
			box_centre(b, x, y);
			found = true;
		}
	if (!found && !wizard_last_screen().choice_labels.empty()) {
		wizard_choice_centre(0, x, y);
		found = true;
	}
	return found;
}

// Where press( image seconds ) presses: the enabled bar button showing
// `image`.
bool press_target(const interaction& r, float& x, float& y)
{
	bool found = false;
	for (const wizard_bar_box& b : wizard_last_bar())
		if (b.image == int_value(r, 0, -1) && b.enabled && wins.cur_win == 0) {
			box_centre(b, x, y);
			found = true;
		}
	return found;
}

// Where choose( index seconds ) presses: the choice button `index`.
bool choose_target(const interaction& r, float& x, float& y)
{
	const int i = int_value(r, 0, -1);
	if (wins.cur_win != 0 || i < 0 || size_t(i) >= wizard_last_screen().choice_labels.size() ||
	    wizard_page_frames() < 2)
		return false;
	wizard_choice_centre(i, x, y);
	return true;
}

// press, choose and advance: a click on a button of the main screen.
bool hold_button(const interaction& r)
{
	const size_t seconds_at = r.type == k_advance ? 0 : 1;
	if (!s_pushed) {
		// A page that went on by itself since next_page found it: the walk
		// goes on with the page it went to.
		if (r.type == k_advance && s_walk_page && g_wizard != s_walk_page)
			return true;
		float x = 0, y = 0;
		const bool found = r.type == k_advance ? advance_target(x, y)
				   : r.type == k_press ? press_target(r, x, y)
						       : choose_target(r, x, y);
		if (!found)
			return timed_out(r, seconds_at);
		// The pointer goes there first; the press follows once a frame
		// has run with it, and only while the target is still there, so
		// a page that goes on by itself meanwhile is not clicked.
		if (!s_moved) {
			post_move(pixel(x), pixel(window_y(y)));
			s_moved = true;
			s_pushed_frame = xtim.frame_count;
			return false;
		}
		if (!input_taken())
			return timed_out(r, seconds_at);
		post_left_click(pixel(x), pixel(window_y(y)));
		s_pushed = true;
		s_pushed_frame = xtim.frame_count;
	}
	return input_taken() || timed_out(r, seconds_at);
}

// key( code ): Return, Escape, Tab or Backspace pressed and released; false
// for a key it does not know.
bool push_key(int code)
{
	const char* name = code == 13	? "Return"
			   : code == 27 ? "Escape"
			   : code == 9	? "Tab"
			   : code == 8	? "Backspace"
					: nullptr;
	if (!name)
		return false;
	post_key_press(name);
	return true;
}

// click( x y ), text( characters... ) and key( code ): input pushed once,
// done when the window has taken it.
bool hold_input(const interaction& r)
{
	if (!s_pushed) {
		if (r.type == k_click) {
			push_click(wins.win_x + value(r, 0), window_y(wins.win_y + value(r, 1)));
		} else if (r.type == k_text) {
			std::string t;
			for (float v : r.values)
				t += char(interaction_int(v, 0, 255));
			post({.kind = WIN_input_kind::text, .text = t.c_str()});
		} else if (!push_key(int_value(r, 0))) {
			return true; // an unknown key: nothing to press
		}
		s_pushed = true;
		s_pushed_frame = xtim.frame_count;
	}
	return input_taken() || timed_out(r, 99);
}

// drag( x0 y0 x1 y1 ): the press, the moves, then the release, each taken by
// a frame before the next. They go in as the window's played-back records
// do: live pointer moves are dropped while a playback runs.
bool hold_drag(const interaction& r)
{
	if (s_drag_step > 0 && !input_taken())
		return timed_out(r, 99);
	if (s_drag_step > k_drag_moves + 1)
		return true;
	const float f = float(std::min(s_drag_step, k_drag_moves)) / k_drag_moves;
	const int x = pixel(wins.win_x + value(r, 0) + f * (value(r, 2) - value(r, 0)));
	const int y = pixel(window_y(wins.win_y + value(r, 1) + f * (value(r, 3) - value(r, 1))));
	aviorel_window_delegate* d = cons.con_delegate[0];
	if (s_drag_step == 0)
		aviorel_window_delegate::mouse_down(d, x, y, 0);
	else if (s_drag_step <= k_drag_moves)
		d->mouse_move_internal(x, y, true);
	else
		aviorel_window_delegate::mouse_up(d, x, y, 0);
	++s_drag_step;
	s_pushed_frame = xtim.frame_count;
	return false;
}

bool hold(const interaction& r, bool first)
{
	if (first) {
		s_since = xtim.elapsed.load();
		s_pushed = false;
		s_moved = false;
		s_drag_step = 0;
		s_pushed_frame = xtim.frame_count;
	}
	switch (r.type) {
	case k_wait:
		return hold_wait(r);
	case k_next_page:
		return hold_next_page(r);
	case k_ready:
		return hold_ready(r);
	case k_press:
	case k_choose:
	case k_advance:
		return hold_button(r);
	case k_click:
	case k_text:
	case k_key:
		return hold_input(r);
	case k_drag:
		return hold_drag(r);
	default:
		return true;
	}
}

void disc(const interaction& r)
{
	const int n = int_value(r, 0);
	WIN_set_mountinfo_path(n == 0 || s_mountinfo.empty() ? s_mountinfo : s_mountinfo + std::to_string(n));
	mnw.new_disc = 1;
}

std::string page_title()
{
	return wizard_is_page(g_wizard) ? wizard_last_screen().title : std::string();
}

// The settings General Preferences changes, then the page.
std::string page_fields()
{
	return "os=" + std::to_string(stg.os) + " lang=" + std::to_string(mnw.lang) +
	       (wizard_is_page(g_wizard) ? " " + wizard_state_fields(wizard_last_screen()) : std::string());
}

// One line for each page drawn first after it became current: the run's
// record of the pages it showed.
void print_page_shown(const wizard_func* page, const wizard_screen& screen)
{
	int step = -1;
	if (const wizard_collection* w = page->owner) {
		const auto at = std::find(w->pages.begin(), w->pages.end(), page);
		if (at != w->pages.end())
			step = int(at - w->pages.begin());
	}
	std::string title = screen.title;
	std::replace_if(
		title.begin(), title.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
	printf(k_playback_page_prefix "frame=%d step=%d title=%s\n", xtim.frame_count, step, title.c_str());
	fflush(stdout);
}

} // namespace

void wizard_playback_install(const std::string& mountinfo)
{
	s_mountinfo = mountinfo;
	for (int type : {k_wait, k_ready, k_press, k_choose, k_click, k_text, k_key, k_advance, k_next_page, k_drag})
		playback_add_hold_type(type, hold);
	playback_add_type(k_disc, disc);
	playback_set_state_texts(page_title, nullptr, page_fields);
	wizard_set_page_shown_hook(print_page_shown);
}
