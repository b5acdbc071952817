// The window and application delegates.
//
// Sections:
//   Window delegate    construction, conversion, the mouse, wheel, size and key callbacks
//   Playback           the delegate as a source of the interaction recorder
//   App delegate       new discs and devices, the layer's messages

#include "core/ui/hl_delegate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/GUI/GUI_dispatcher.h"
#include "core/ui/hl_display.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/keys.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_log.h"

// ---------------------------------------------------------------------------
// Window delegate

namespace {

enum { k_window_source = 3 };

// The recorder's event types of the window delegate.
enum { k_rec_down, k_rec_up, k_rec_move, k_rec_wheel, k_rec_key_down, k_rec_key_up };

// The bound of every value played to a callback.
constexpr int k_played_limit = 1 << 24;

aviorel_window_delegate* self(void* ref)
{
	return static_cast<aviorel_window_delegate*>(ref);
}

void record(aviorel_window_delegate* d, int type, std::vector<float> values)
{
	if (interaction_recorder::instance().recording_in_progress())
		d->record_interaction(type, values);
}

float scale()
{
	return wins.ui_scale > 0.0f ? wins.ui_scale : 1.0f;
}

// The toolkit's event: window pixels, y up from the window's bottom edge.
click_event_info_t toolkit_event(int x, int y, int button)
{
	return click_event_info_t{float(x), float(wins.pix_h - y), button, 1, double(xtim.elapsed.load())};
}

} // namespace

aviorel_window_delegate::aviorel_window_delegate(WIN_ogl_window* w, int index)
    : interaction_recording_source(k_window_source), callbacks{this,	   mouse_down,	   mouse_up,
							       mouse_move, mouse_wheel,	   repaint,
							       resized,	   key_press_down, key_press_up},
      window(w), con_index(index), playback_dt_sum(0), playback_count(0)
{
}

void aviorel_window_delegate::convert(int x, int y)
{
	const float s = scale();
	mnw.mouse_x = float(x) / s;
	mnw.mouse_y = float(wins.pix_h - y) / s;
	if (cons.get_num_cons() == 2 && con_index == 1) {
		// The second window continues the first to the right.
		wins.mouse_win = 0;
		mnw.mouse_x += float(wins.pix_w) / s;
	} else {
		wins.mouse_win = wins.start_win_id;
		mnw.mouse_x -= wins.win_x;
		mnw.mouse_y -= wins.win_y;
	}
}

void aviorel_window_delegate::mouse_down(void* ref, int x, int y, int button)
{
	aviorel_window_delegate* d = self(ref);
	record(d, k_rec_down, {float(x), float(y), float(button)});
	d->convert(x, y);
	if (!gui_event_dispatcher::event_mouse_down(toolkit_event(x, y, button), 1))
		return;
	if (button == 0 || button == 1)
		mnw.btn_down[button] = 1;
	MACIBM_handle_click(0);
}

void aviorel_window_delegate::mouse_up(void* ref, int x, int y, int button)
{
	aviorel_window_delegate* d = self(ref);
	record(d, k_rec_up, {float(x), float(y), float(button)});
	d->convert(x, y);
	if (!gui_event_dispatcher::event_mouse_up(toolkit_event(x, y, button)))
		return;
	if (button != 0 && button != 1)
		return;
	mnw.btn_up[button] = 1;
	// A quick click on a menu title (under 1 s, under 3 units both ways)
	// keeps the menu open for a second click; any other release chooses.
	const bool quick = double(mnw.btn_press_time[button]) + 1.0 > double(xtim.elapsed.load()) &&
			   std::fabs(mnw.mouse_x - mnw.press_x) < 3.0f && std::fabs(mnw.mouse_y - mnw.press_y) < 3.0f;
	if (!quick)
		mbar.mbar_select_an_item_release();
}

void aviorel_window_delegate::mouse_move(void* ref, int x, int y)
{
	aviorel_window_delegate* d = self(ref);
	record(d, k_rec_move, {float(x), float(y)});
	d->mouse_move_internal(x, y, false);
}

void aviorel_window_delegate::mouse_move_internal(int x, int y, bool from_playback)
{
	if (!from_playback && interaction_recorder::instance().playback_in_progress())
		return;
	const float fy = float(wins.pix_h - y);
	gui_event_dispatcher::event_mouse_move(float(x), fy);
	// The dispatcher knows whether a drag is in progress.
	gui_event_dispatcher::event_mouse_drag(toolkit_event(x, y, 0));
	gui_event_dispatcher::event_mouse_drag(toolkit_event(x, y, 1));
	convert(x, y);
}

void aviorel_window_delegate::mouse_wheel(void* ref, int x, int y, int axis, int delta)
{
	aviorel_window_delegate* d = self(ref);
	record(d, k_rec_wheel, {float(x), float(y), float(axis), float(delta)});
	d->convert(x, y);
	if (gui_event_dispatcher::event_mouse_wheel(float(x), float(wins.pix_h - y), delta))
		mnw.wheel_steps = int(std::clamp<long long>(static_cast<long long>(mnw.wheel_steps) + delta, INT_MIN,
							    INT_MAX)); // the sum never overflows
}

void aviorel_window_delegate::repaint(void*)
{
	wins.start_win(wins.cur_win);
}

void aviorel_window_delegate::resized(void* ref, int w, int h)
{
	aviorel_window_delegate* d = self(ref);
	if (w == wins.pix_w && h == wins.pix_h)
		return;
	if (cons.get_num_cons() == 2) {
		WIN_ogl_window* other = cons.con_window[d->con_index == 0 ? 1 : 0];
		if (other)
			WIN_ogl_window_set_size(other, w, h);
	}
	MACIBM_live_resize(w, h);
}

int aviorel_window_delegate::key_press_down(void* ref, int ch, int vkey, int flags)
{
	record(self(ref), k_rec_key_down, {float(ch), float(vkey), float(flags)});
	const int result = keys.handle_key(ch, vkey, flags);
	mnw.key_went_down = 1;
	mnw.key_held = 1;
	return result;
}

int aviorel_window_delegate::key_press_up(void* ref, int ch, int vkey, int flags)
{
	record(self(ref), k_rec_key_up, {float(ch), float(vkey), float(flags)});
	const int result = keys.handle_key(ch, vkey, flags);
	mnw.key_held = 0;
	return result;
}

// ---------------------------------------------------------------------------
// Playback

void aviorel_window_delegate::start_playback(std::list<interaction> list)
{
	playback_list = std::move(list);
	playback_dt_sum = 0;
	playback_count = 0;
}

bool aviorel_window_delegate::playback_pending() const
{
	return !playback_list.empty();
}

void aviorel_window_delegate::stop_playback()
{
	playback_list.clear();
	printf("\nAvg. delta t: %f\n", double(playback_dt_sum / float(playback_count)));
}

void aviorel_window_delegate::playback_per_frame()
{
	const float now = xtim.elapsed.load();
	int played = 0;
	while (!playback_list.empty() && now >= playback_list.front().time - 0.01f) {
		const interaction i = playback_list.front();
		playback_list.pop_front();
		++playback_count;
		playback_dt_sum += i.time - now;
		++played;
		// Values each type needs: a shorter record is skipped, not guessed at.
		static const size_t k_needs[] = {3, 3, 2, 4, 3, 3};
		if (i.type >= 0 && i.type <= k_rec_key_up && i.values.size() < k_needs[i.type]) {
			printf("Skipped interaction of type %d: %lu values, %lu needed.\n", i.type,
			       static_cast<unsigned long>(i.values.size()),
			       static_cast<unsigned long>(k_needs[i.type]));
			continue;
		}
		// Window pixels far beyond any window, wheel steps and key codes:
		// wide enough for any real event, narrow enough that nothing
		// computed from them overflows.
		auto v = [&i](size_t n) { return interaction_int(i.values[n], -k_played_limit, k_played_limit); };
		bool end_frame = false;
		switch (i.type) {
		case k_rec_down:
			mouse_down(this, v(0), v(1), v(2));
			end_frame = true; // at most one press a frame, and nothing after it
			break;
		case k_rec_up:
			mouse_up(this, v(0), v(1), v(2));
			break;
		case k_rec_move:
			mouse_move_internal(v(0), v(1), true);
			break;
		case k_rec_wheel:
			mouse_wheel(this, v(0), v(1), v(2), v(3));
			break;
		case k_rec_key_down:
			key_press_down(this, v(0), v(1), v(2));
			break;
		case k_rec_key_up:
			key_press_up(this, v(0), v(1), v(2));
			break;
		default:
			printf("Unknown interaction type: %d\n", i.type);
			break;
		}
		if (end_frame)
			break;
	}
	if (played >= 3)
		printf("Played %d interactions this frame.\n", played);
}

// ---------------------------------------------------------------------------
// App delegate

aviorel_app_delegate::aviorel_app_delegate()
{
	refcon = this;
	got_new_dvd = got_new_dvd_cb;
	got_new_joy = got_new_joy_cb;
	log_func = log_func_cb;
}

void aviorel_app_delegate::got_new_dvd_cb(void*)
{
	mnw.new_disc = 1;
}

void aviorel_app_delegate::got_new_joy_cb(void*)
{
	mnw.new_joy = 1;
}

int aviorel_app_delegate::log_func_cb(void*, const char* fmt, ...)
{
	// First into a small buffer; a longer text is formatted again, from a
	// copy of the arguments, into a buffer with room for its terminator.
	char small[10];
	va_list args;
	va_start(args, fmt);
	va_list again;
	va_copy(again, args);
	const int n = vsnprintf(small, sizeof small, fmt, args);
	va_end(args);
	std::string text;
	if (n >= int(sizeof small)) {
		std::vector<char> big(size_t(n) + 1);
		vsnprintf(big.data(), big.size(), fmt, again);
		text.assign(big.data(), size_t(n));
	} else if (n > 0) {
		text.assign(small, size_t(n));
	}
	va_end(again);
	xer_write(text);
	xer_flush();
	return n < 0 ? 0 : n;
}
