/*
 * Defines the shared records and splits a count of seconds into whole hours, whole minutes and
 * leftover seconds.
 */
#include "core/utils/UTL_shell_globals.h"

#include "core/utils/APP_settings.h"

std::string app_path;
std::ofstream xer;
int g_case_sensitive = 0;
mnw_class mnw;
xtim_class xtim;
stg_class stg;
wins_class wins;

void xtim_class::xtim_hrs_min_sec(float seconds, float& hrs, float& min, float& sec)
{
	hrs = float(int(seconds / 3600.0f));
	min = float(int(seconds / 60.0f)) - 60.0f * hrs;
	sec = seconds - 3600.0f * hrs - 60.0f * min;
}
