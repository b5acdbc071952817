#ifndef HL_ALERT_H
#define HL_ALERT_H

// The program's one alert, as the shell shows it. Every layer raises it
// through __MACIBM_alert (core/utils/UTL_shell.h), which the shell points
// here at start-up.
//   mode 0: language picker; 1: warning, returns once dismissed;
//   2: fatal, orderly short shut-down, exit status 0;
//   3: fatal showing the source location, exit status 1.
// Raised on a worker thread it is not shown but handed to the main thread
// (THREAD_send_exception); fatal modes then end the calling worker.
//
// On the main thread, once the GL window is up (`ogl_inited`), it is drawn in
// the modal sub-window 994 (420 by 260) while the event loop turns; before
// that, and for an alert raised inside another, the native message box shows
// the four texts. Return dismisses it, Escape too except in the picker; a run
// that ends from outside (a quit asked for after it came up, SIGTERM or
// SIGINT, a failed walk of the test harness) or the window's close button
// dismiss it as well. In a run with "--playback" an alert the walk did not
// expect ends the run at once (status 1, nothing saved, a line naming it). The
// fatal modes end with the log box, MACIBM_finishup(0), WIN_quit_app and
// _exit (static destructors never run behind workers still writing); a nested
// alert ends with status 1 whatever its mode. Unattended runs ("--fps_test",
// "--qa_script") only log; their fatal modes flush the log and _exit(1).

#include <functional>
#include <string>
#include <vector>

#include "core/utils/UTL_shell.h"

void MACIBM_shell_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			MACIBM_alert_mode_t mode, const char* file, int line);

// What the fourth text means: a link ("http://" and more) becomes a "Learn
// More" button; "[ label ]" (more than 5 bytes) renames the dismiss button;
// anything else is a fourth line of text.
struct MACIBM_alert_fourth {
	bool link;
	bool button_label;
	std::string label; // the button's label when button_label
};
MACIBM_alert_fourth MACIBM_alert_read_fourth(const std::string& t4);

// The status the process ends with: 128 + the signal that asked the program
// to end, else 1 when a walk of the test harness failed, else `status`.
int MACIBM_exit_status(int status);

// The drawn alert's layout. Its texts (t1 to t4 and, in mode 3, the location
// line) stand at their own heights (215, 175, 135, 95, 55), except that a
// text goes a line and a half below the last line of the one above when that
// one reaches lower, and empty texts take no room. No text takes more than
// k_alert_max_lines lines, and while the last one would run below the panel
// the text with the most lines gives one up: such a text (a long path) is
// shortened in its middle to the lines it keeps.
struct MACIBM_alert_text {
	std::string text;
	float y; // the first baseline
};
struct MACIBM_alert_measure {
	float line_step = 0;					 // from one wrapped line's baseline to the next
	float lowest = 0;					 // the lowest baseline inside the panel
	std::function<int(const std::string&)> lines_of;	 // lines the text wraps into
	std::function<std::string(const std::string&, int)> fit; // the text shortened to that many lines
};
constexpr int k_alert_max_lines = 4;
std::vector<MACIBM_alert_text> MACIBM_alert_layout(std::vector<MACIBM_alert_text> texts, const MACIBM_alert_measure& m);

#endif
