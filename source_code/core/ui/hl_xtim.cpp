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
#include "core/ui/butn.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "platform/WIN_events.h"
#include "platform/window/WIN_backend.h"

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

void xtim_class::xtim_update()
{
	static float start_time = 0;
	static float last_time_FM = 0, last_time_UI = 0, last_time_GL = 0;
	static float dclick_time = 0;
	static float mx = 999, my = 999;
	static float prev_locl_time = 0;
	static bool prev_locl_set = false;
	static float sim_last[9] = {}, act_last[9] = {};
	static bool first_call = true;

	// 1-3. The count and the real time since the first update.
	frame_count += 1;
	const float seconds = float(microsecs() / 1000000.0);
	if (first_call)
		start_time = seconds;
	const float now = seconds - start_time;
	elapsed.store(now);

	// 4. Frame time and time step.
	const bool two_windows = cons.get_num_cons() == 2;
	if (wins.cur_win == 0 || two_windows) {
		const float d = clamp_frame(now - last_time_FM);
		frame_time = 0.75f * frame_time + 0.25f * d;
		last_time_FM = now;
		dt = frame_time * time_rate;
		if (time_rate != 0.0f)
			dt = clamp_frame(dt);
		last_time_UI = now;
	} else if (MACIBM_subwin(wins.cur_win).modal) {
		last_time_FM = last_time_UI = now;
	} else {
		last_time_FM = now;
		frame_time = dt = clamp_frame(now - last_time_UI);
		last_time_UI = now;
	}

	// 5. The averaged real frame period, modal windows included.
	gl_frame_time = 0.875f * gl_frame_time + 0.125f * (now - last_time_GL);
	last_time_GL = now;

	// 6-8. Once-per-period flags; the 1-second tick.
	once_per_period(sim_time, sim_last, sim_ot);
	once_per_period(now, act_last, act_ot);
	if (act_ot[k_one_second]) {
		busy_frame_time = (1.0f - swap_time) * gl_frame_time;
		swap_time = 0;
	}

	// 9-10. The mouse buttons.
	if (first_call)
		dclick_time = WIN_get_double_click_time();
	for (int b = 0; b < 2; ++b) {
		const double press = mnw.btn_press_time[b];
		mnw.btn_held_quarter[b] = mnw.btn_held[b] && double(now) > press + 0.25;
		mnw.btn_held_second[b] = mnw.btn_held[b] && double(now) > press + 1.0;
		mnw.btn_dbl_click[b] = mnw.btn_down[b] && mnw.btn_press_time[b] + dclick_time > now;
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

	// 11. Pointer activity.
	if (std::fabs(mx - mnw.mouse_x) > 0.5f || std::fabs(my - mnw.mouse_y) > 0.5f)
		mnw.last_input_time = now;
	mx = mnw.mouse_x;
	my = mnw.mouse_y;

	// 12. The pulsing palette colours and the caret's blink.
	const float s = 0.8f + 0.2f * std::sin(15.0f * now);
	colr.col_assign(92, s, s, s);
	colr.col_assign(93, s, 0.5f * s, 0);
	colr.col_assign(94, s, 0.3f * s, 0.3f * s);
	colr.col_assign(95, 0.3f * s, 0.3f * s, s);
	colr.col_assign(96, 0.2f * s, 0.8f * s, 0.2f * s);
	colr.col_assign(97, 0.7f * s, 0.7f * s, 0.2f * s);
	colr.caret_alpha = s;

	// 13. Accumulated time.
	run_time += dt;
	sim_time += dt;
	zulu_time = wrap(zulu_time + dt, 86400.0f);
	local_time = zulu_time;
	if (hour_clock_on)
		hour_time = wrap(hour_time + dt, 3600.0f);

	// 14. The calendar.
	const time_t t = time(nullptr);
	tm local{};
	localtime_r(&t, &local);
	year = local.tm_year - 100;
	month = local.tm_mon + 1;
	day = local.tm_mday;

	// 15. Following the real clock.
	if (time_rate != 0.0f && use_real_clock) {
		tm utc{};
		gmtime_r(&t, &utc);
		const float secs = float(utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec);
		if (std::fabs(secs - zulu_time) > 2.0f)
			zulu_time = secs;
		else
			zulu_time = zulu_time * (1.0f - dt) + secs * dt;
		local_time = zulu_time;
		float days = 0;
		for (int m = 0; m < utc.tm_mon; ++m)
			days += float(days_in_month[m]);
		day_of_year = days + float(utc.tm_mday) - 1.0f;
		if (local_time > 86400.0f) {
			local_time -= 86400.0f;
			day_of_year += 1.0f;
		}
		if (local_time < 0.0f) {
			local_time += 86400.0f;
			day_of_year -= 1.0f;
		}
	}

	// 16. Midnight, forwards or backwards.
	if (!prev_locl_set) {
		prev_locl_time = local_time;
		prev_locl_set = true;
	}
	if (prev_locl_time > 86160.0f && local_time < 240.0f)
		day_of_year = wrap_day(std::trunc(day_of_year) + 1.0f);
	else if (prev_locl_time < 240.0f && local_time > 86160.0f)
		day_of_year = wrap_day(std::trunc(day_of_year) - 1.0f);
	prev_locl_time = local_time;

	first_call = false;
}
