#ifndef HL_ALERT_H
#define HL_ALERT_H

// The program's one alert.
//   mode 0: language picker; 1: warning, returns once dismissed;
//   2: fatal, orderly short shut-down, exit status 0;
//   3: fatal showing the source location, exit status 1.
// Raised on a worker thread it is not shown but handed to the main thread
// (THREAD_send_exception); fatal modes then end the calling worker.

#include <string>

typedef int MACIBM_alert_mode_t;

void __MACIBM_alert(int reserved, const std::string& t1, const std::string& t2, const std::string& t3,
		    const std::string& t4, MACIBM_alert_mode_t mode, const char* file, int line);

// The caller's source file and line.
#define MACIBM_alert(t1, t2, t3, t4, mode) __MACIBM_alert(0, (t1), (t2), (t3), (t4), (mode), __FILE__, __LINE__)

// A failed internal check: a mode-3 alert naming the expression and function.
#define rel_assert(expr)                                                                                              \
	do {                                                                                                          \
		if (!(expr))                                                                                          \
			__MACIBM_alert(0,                                                                             \
				       "rel_assert Error! Possibly an out of range vector! Attach the debugger and see " \
				       "who called this!",                                                            \
				       #expr, __func__, "Please report this to Merovan.", 3, __FILE__, __LINE__);       \
	} while (0)

// The location text of an alert: "(" file name without folders ":" line ")".
std::string MACIBM_alert_location(const char* file, int line);
// The alert's box in the log (priority 3, tag "SYS"): a rule, one "| %s" line
// per text and one for the location, and the rule again.
void MACIBM_alert_log_box(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			  const std::string& location);

#endif
