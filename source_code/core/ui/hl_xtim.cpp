// The frame clock's per-frame update.
//
// Frame time and time step, by the current sub-window and the number of GL
// windows:
//   smoothed  sub-window 0, or two windows: the frame's gap, clamped to
//             [1/999.9, 1/19.9] s, goes into frame_time at a quarter weight;
//             dt follows frame_time times time_rate (clamped unless 0)
//   frozen    a modal sub-window (991 to 1006): frame_time and dt kept; both
//             gaps restart from this frame, so the first update after the
//             window closes measures from its last frame
//   direct    any other sub-window (-1 at start-up): the clamped gap itself
// gl_frame_time averages the real, unclamped gap in every case.

#include <cmath>
#include <ctime>

#include "core/OGL/OGL_colr.h"
#include "core/thread/UTL_time.h"
#include "core/ui/butn.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "platform/window/WIN_backend.h"
#include "platform/window/WIN_events.h"

namespace {

const float k_min_frame = 0.0010001f;	// 1 / 999.9 s
const float k_max_frame = 0.050251257f; // 1 / 19.9 s

const int days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The nine periods of the once-per-period flags, in seconds.
const float k_periods[9] = {10.0f, 5.0f, 2.0f, 1.0f, 0.5f, 0.2f, 0.1f, 0.05f, 0.025f};
enum { k_one_second = 3 };

float clamp_frame(float d)
{
	return d < k_min_frame ? k_min_frame : d > k_max_frame ? k_max_frame : d;
}

// Each flag fires in a frame in which its period has passed since it last
// fired; a clock that went backwards fires too.
void once_per_period(float now, float last[9], int flags[9])
{
	for (int i = 0; i < 9; ++i) {
		flags[i] = 0;
		if (std::fabs(now - last[i]) > k_periods[i]) {
			flags[i] = 1;
			last[i] = now;
		}
	}
}

float wrap(float v, float period)
{
	while (v < 0.0f)
		v += period;
	while (v > period)
		v -= period;
	return v;
}

float wrap_day(float d)
{
	while (d < 0.0f)
		d += 360.0f;
	while (d > 359.0f)
		d -= 360.0f;
	return d;
}

} // namespace

double xtim_class::microsecs()
{
	static const uint64_t init_call = WIN_backend_in_use().clock_us();
	return double(int64_t(WIN_backend_in_use().clock_us() - init_call));
}

namespace {

// What the updates remember between frames.
float s_start_time = 0;
float s_last_time_FM = 0, s_last_time_UI = 0, s_last_time_GL = 0;
float s_dclick_time = 0;
float s_mouse_x = 999, s_mouse_y = 999;
float s_prev_locl_time = 0;
bool s_prev_locl_set = false;
float s_sim_last[9] = {}, s_act_last[9] = {};
bool s_first_call = true;

// Frame time and time step by the current sub-window (see the table at the
// top), then the averaged real frame period, modal windows included.
void step_frame_times(xtim_class& t, float now)
{
	const bool two_windows = cons.get_num_cons() == 2;
	if (wins.cur_win == 0 || two_windows) {
		const float d = clamp_frame(now - s_last_time_FM);
		t.frame_time = 0.75f * t.frame_time + 0.25f * d;
		s_last_time_FM = now;
		t.dt = t.frame_time * t.time_rate;
		if (t.time_rate != 0.0f)
			t.dt = clamp_frame(t.dt);
		s_last_time_UI = now;
	} else if (MACIBM_subwin(wins.cur_win).modal) {
		s_last_time_FM = s_last_time_UI = now;
	} else {
		s_last_time_FM = now;
		t.frame_time = t.dt = clamp_frame(now - s_last_time_UI);
		s_last_time_UI = now;
	}

	t.gl_frame_time = 0.875f * t.gl_frame_time + 0.125f * (now - s_last_time_GL);
	s_last_time_GL = now;
}

// The mouse buttons' held, double-click and short-click flags; a press
// starts a hold and takes the keyboard focus away.
void update_buttons(float now)
{
	if (s_first_call)
		s_dclick_time = WIN_get_double_click_time();
	for (int b = 0; b < 2; ++b) {
		const double press = mnw.btn_press_time[b];
		mnw.btn_held_quarter[b] = mnw.btn_held[b] && double(now) > press + 0.25;
		mnw.btn_held_second[b] = mnw.btn_held[b] && double(now) > press + 1.0;
		mnw.btn_dbl_click[b] = mnw.btn_down[b] && mnw.btn_press_time[b] + s_dclick_time > now;
		mnw.btn_short_click[b] = mnw.btn_up[b] && press + 0.25 > double(now);
		if (mnw.btn_down[b]) {
			mnw.btn_held[b] = 1;
			mnw.last_input_time = now;
			mnw.btn_press_time[b] = now;
			BTN_unfocus_any();
		}
		if (mnw.btn_up[b]) {
			mnw.btn_held[b] = 0;
			mnw.btn_held_quarter[b] = 0;
		}
	}
}

// A pointer that moved is input too.
void track_pointer(float now)
{
	if (std::fabs(s_mouse_x - mnw.mouse_x) > 0.5f || std::fabs(s_mouse_y - mnw.mouse_y) > 0.5f)
		mnw.last_input_time = now;
	s_mouse_x = mnw.mouse_x;
	s_mouse_y = mnw.mouse_y;
}

// The pulsing palette colours and the caret's blink.
void pulse_colours(float now)
{
	const float s = 0.8f + 0.2f * std::sin(15.0f * now);
	colr.col_assign(92, s, s, s);
	colr.col_assign(93, s, 0.5f * s, 0);
	colr.col_assign(94, s, 0.3f * s, 0.3f * s);
	colr.col_assign(95, 0.3f * s, 0.3f * s, s);
	colr.col_assign(96, 0.2f * s, 0.8f * s, 0.2f * s);
	colr.col_assign(97, 0.7f * s, 0.7f * s, 0.2f * s);
	colr.caret_alpha = s;
}

// The time of day follows the real clock: a jump of more than 2 seconds is
// taken at once, a smaller gap closed gradually; the day of the year comes
// from the date.
void follow_real_clock(xtim_class& t, time_t now)
{
	const tm utc = UTL_utc_time(now);
	const float secs = float(utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec);
	if (std::fabs(secs - t.zulu_time) > 2.0f)
		t.zulu_time = secs;
	else
		t.zulu_time = t.zulu_time * (1.0f - t.dt) + secs * t.dt;
	t.local_time = t.zulu_time;
	float days = 0;
	for (int m = 0; m < utc.tm_mon; ++m)
		days += float(days_in_month[m]);
	t.day_of_year = days + float(utc.tm_mday) - 1.0f;
	if (t.local_time > 86400.0f) {
		t.local_time -= 86400.0f;
		t.day_of_year += 1.0f;
	}
	if (t.local_time < 0.0f) {
		t.local_time += 86400.0f;
		t.day_of_year -= 1.0f;
	}
}

// The accumulated times, the calendar and the time of day; passing midnight,
// forwards or backwards, turns the day of the year.
void advance_clocks(xtim_class& t)
{
	t.run_time += t.dt;
	t.sim_time += t.dt;
	t.zulu_time = wrap(t.zulu_time + t.dt, 86400.0f);
	t.local_time = t.zulu_time;
	if (t.hour_clock_on)
		t.hour_time = wrap(t.hour_time + t.dt, 3600.0f);

	const time_t now = time(nullptr);
	const tm local = UTL_local_time(now);
	t.year = local.tm_year - 100;
	t.month = local.tm_mon + 1;
	t.day = local.tm_mday;

	if (t.time_rate != 0.0f && t.use_real_clock)
		follow_real_clock(t, now);

	if (!s_prev_locl_set) {
		s_prev_locl_time = t.local_time;
		s_prev_locl_set = true;
	}
	if (s_prev_locl_time > 86160.0f && t.local_time < 240.0f)
		t.day_of_year = wrap_day(std::trunc(t.day_of_year) + 1.0f);
	else if (s_prev_locl_time < 240.0f && t.local_time > 86160.0f)
		t.day_of_year = wrap_day(std::trunc(t.day_of_year) - 1.0f);
	s_prev_locl_time = t.local_time;
}

} // namespace

void xtim_class::xtim_update()
{
	// The count and the real time since the first update.
	frame_count += 1;
	const float seconds = float(microsecs() / 1000000.0);
	if (s_first_call)
		s_start_time = seconds;
	const float now = seconds - s_start_time;
	elapsed.store(now);

	step_frame_times(*this, now);

	// Once-per-period flags; the 1-second tick measures the busy share of
	// the frame.
	once_per_period(sim_time, s_sim_last, sim_ot);
	once_per_period(now, s_act_last, act_ot);
	if (act_ot[k_one_second]) {
		busy_frame_time = (1.0f - swap_time) * gl_frame_time;
		swap_time = 0;
	}

	update_buttons(now);
	track_pointer(now);
	pulse_colours(now);
	advance_clocks(*this);
	s_first_call = false;
}
