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

#endif
