#ifndef UTL_SHELL_GLOBALS_H
#define UTL_SHELL_GLOBALS_H

// The application shell's records that the layers below it read: the base
// folder of relative paths, the log stream, the input and machine record
// `mnw`, the frame clock `xtim` and the installer settings `stg` (its fields
// in APP_settings.h, for the files that use them). The shell fills them; they
// are built before the program's entry runs.

#include <atomic>
#include <fstream>
#include <string>

extern std::string app_path;
extern std::ofstream xer;
extern int g_case_sensitive;

// The per-frame input and machine record. Only the fields the core and the
// engine use exist so far; the window layer adds the input fields.
struct mnw_class {
	int lang = -1;		     // interface language: row of kLangInfo, -1 none
	int new_disc = 0;	     // a volume was mounted
	char platform[256] = {};     // platform tag, for the HTTP user agent
	char cpu_desc[256] = {};     // processor description (set_mnw_cpu)
	int ram_gb = 0;		     // installed memory class in GB
	int sim_64bit = 0;
	int page_size = 0;
	int keylist_up = 1;
	int dump_untran_strings = 0; // record untranslated texts
	int prefs_found = 0;
};
extern mnw_class mnw;

// The frame clock. `elapsed` (real seconds since the first frame) is the one
// "now" of the program; worker threads read it without a lock.
class xtim_class {
public:
	std::atomic<float> elapsed{0.0f};
	float swap_time = 0.0f;

	// Hours and minutes truncated, seconds fractional.
	static void xtim_hrs_min_sec(float seconds, float& hrs, float& min, float& sec);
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

struct WIN_ogl_window;
class OGL_context;
class aviorel_window_delegate;

// The application's GL windows ("consoles"): window 0 is the main window,
// window 1 a second one; each with the state cache of its GL context (window
// 0's is __g_gl). Zero at load.
class cons_class {
public:
	int cur_con;				     // the window drawn into
	WIN_ogl_window* con_window[2];		     // null when absent
	aviorel_window_delegate* con_delegate[2];    // each window's event delegate
	OGL_context* con_context[2];		     // the GL state cache of each window
	int sec_mon_inuse;			     // second-monitor flag
};
extern cons_class cons;

#endif
