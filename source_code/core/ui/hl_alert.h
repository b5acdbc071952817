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

#include <string>

#include "core/utils/UTL_shell.h"

void MACIBM_shell_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			MACIBM_alert_mode_t mode, const char* file, int line);

#endif
