#ifndef WIN_POWER_H
#define WIN_POWER_H

// Keeping the machine awake while downloading.

#include <string>

// Keeping the machine from sleeping while idle: a systemd-logind "sleep:idle"
// inhibitor, held by a child process until WIN_sleep_inhibit_end (or until
// this process ends). Without a reachable logind nothing is taken: false, and
// `why_not` (when given) says why. Never fails anything else.
struct WIN_sleep_inhibitor {
	int pid = 0;
	int fd = -1;
};
bool WIN_sleep_inhibit_begin(const std::string& who, const std::string& why, WIN_sleep_inhibitor* out,
			     std::string* why_not);
void WIN_sleep_inhibit_end(WIN_sleep_inhibitor* h);

#endif
