#ifndef UTL_SHELL_GLOBALS_H
#define UTL_SHELL_GLOBALS_H

// The process's shared records, read by the layers below the shell and by the
// shell and wizard above: the base folder of relative paths, the log stream,
// the input and machine record `mnw`, the frame clock `xtim`, the window
// geometry `wins` and the installer settings `stg` (its fields in
// APP_settings.h, for the files that use them). They are defined here, in the
// core, so that every layer's programs and tests have them; they are built
// before the program's entry runs. The shell's own GL windows, `cons`, are
// its alone (core/ui/hl_cons.h).
//
// Who writes them:
//   app_path, g_case_sensitive  the shell's start-up (MACIBM_set_app_path)
//   xer                         opened and closed by the shell; the log writes
//   mnw                         the shell: its event handlers and frame clock
//                               (input), its start-up (`platform`, the machine
//                               facts), its language picker (`lang`)
//   xtim                        the shell's xtim_update, once a frame; the
//                               graphics layer's OGL_sbuff adds to `swap_time`
//   wins                        the shell (start_win: the sub-window; its
//                               display and preferences: the window sizes);
//                               the graphics layer's OGL_pix_specs derives
//                               the interface frame (`ui_*`, `vp_*`)
//   stg                         the wizard's pages and the install engine
// The two methods here that the shell defines, wins_class::start_win and
// xtim_class::xtim_update, are the shell's to call: the layers below only
// read these records.

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

extern std::string app_path;
extern std::ofstream xer;
extern int g_case_sensitive;

// ---------------------------------------------------------------------------
// The per-frame input and machine record. Button arrays: 0 left, 1 right.
// Positions are interface units from the current sub-window's origin, y up.
// Main thread, except `platform`, which worker threads read: it is written at
// start-up before any worker exists and never again.
struct mnw_class {
	float mouse_x = 0, mouse_y = 0;
	float press_x = 0, press_y = 0; // the press that last opened a menu
	int btn_down[2] = {};		// went down this frame
	int btn_short_click[2] = {};	// went up this frame within 0.25 s of its press
	int btn_dbl_click[2] = {};	// went down within the double-click interval of the previous press
	int btn_up[2] = {};		// went up this frame
	int btn_held[2] = {};		// held down
	int btn_held_quarter[2] = {};	// held for more than 0.25 s
	int btn_held_second[2] = {};	// held for more than 1 s
	float btn_press_time[2] = {};	// the frame clock's elapsed at the last press
	float last_input_time = 0;	// elapsed at the last press or move of more than 0.5 units
	int wheel_steps = 0;		// wheel steps no toolkit widget took, summed
	int key_went_down = 0;		// a key went down this frame
	int typed_char = 0;		// last character below 128 from a key press
	int key_held = 0;		// 1 from a key-down to the next key-up
	int lang = 0;			// interface language: row of kLangInfo, -1 none
	int cursor = 0;			// this frame's cursor shape code, 0 the arrow
	int new_disc = 0;		// a volume was mounted
	int new_joy = 0;		// an input device came or went
	char platform[256] = {};	// platform tag, for the HTTP user agent
	char cpu_desc[256] = {};	// processor description
	int ram_gb = 0;
	int sim_64bit = 0;
	int page_size = 0;
	int keylist_up = 1;
	int dump_untran_strings = 0; // record untranslated texts
	int keys_off = 0;	     // the key handler skips key bindings (never set)
	int prefs_found = 0;
};
extern mnw_class mnw;

// ---------------------------------------------------------------------------
// The frame clock. `elapsed` (real seconds since the first frame) is the one
// "now" of the program; worker threads read it without a lock, the main
// thread writes it once a frame (xtim_update). Everything else is the main
// thread's.
class xtim_class {
public:
	int first_frame = 1; // until the end of the first frame the wizard drew
	int frame_count = 0;
	int year = 0, month = 0, day = 0; // local calendar: year - 2000, month 1-12
	float time_rate = 1.0f;		  // frame time to time step (0: no step)
	float frame_time = 0.02f;	  // smoothed frame time, seconds
	float gl_frame_time = 0.0f;	  // averaged real frame period (the wizard's pacing)
	float dt = 0.02f;		  // this frame's time step
	float swap_time = 0.0f;		  // seconds spent presenting since the last 1-second tick
	float busy_frame_time = 0.0f;
	std::atomic<float> elapsed{0.0f};
	float sim_time = 0.0f; // sum of dt
	float run_time = 0.0f; // sum of dt
	float zulu_time = 82800.0f;
	float hour_time = 0.0f;
	float local_time = 57600.0f;
	int use_real_clock = 0;
	float day_of_year = 90.0f;
	int hour_clock_on = 0;
	int sim_ot[9] = {}; // once-per-period flags on sim_time: 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.025 s
	int act_ot[9] = {}; // the same on elapsed

	// The per-frame update; the end-of-frame hook calls it once a turn.
	void xtim_update();

	// Hours and minutes truncated, seconds fractional: 3725.5 gives 1, 2, 5.5.
	static void xtim_hrs_min_sec(float seconds, float& hrs, float& min, float& sec);

	// Microseconds since the first call in the process (that call gives 0),
	// by the window layer's clock; the shell defines it beside xtim_update.
	static double microsecs();
};
extern xtim_class xtim;

struct stg_class;
extern stg_class stg;

// ---------------------------------------------------------------------------
// Window geometry and the GL windows, read by the graphics layer and the shell.

// The window geometry: the current sub-window (id, origin and size in
// interface units, y up from the window's lower-left corner) and the window in
// pixels, with the 1024 by 768 interface frame that OGL_pix_specs derives from
// it. Zero at load; no constructor.
class wins_class {
public:
	// Makes `id` current: its size (and title) from the sub-window table,
	// centred in the window; no press or wheel carries over. The result is
	// the menu bar's popup reset's, used by nobody.
	int start_win(int id);

	int start_win_id; // id given to the last start_win
	int cur_win;	  // current sub-window: -1 start-up, 0 the full window, 993 to 1005 modal
	int mouse_win;	  // sub-window of the last mouse event
	float win_x, win_y;
	float win_w, win_h;
	int is_full;
	int x_res_wind, y_res_wind;
	int x_res_full, y_res_full, hz_full;
	int pix_w, pix_h;		// the window's size in pixels
	float ui_cx, ui_cy;		// centre of the interface frame in pixels
	float ui_margin_x, ui_margin_y; // the frame's margins in the window
	float vp_x, vp_y, vp_w, vp_h;	// the 2-D viewport (left, bottom, right, top)
	float ui_scale;			// pixels per interface unit
};
extern wins_class wins;

#endif
