#include "core/ui/hl_globals.h"

std::string app_path;
std::ofstream xer;
int ogl_inited = 0;
int g_case_sensitive = 0;
float wx = 0, wy = 0;
stls_class stls;
mnw_class mnw;
xtim_class xtim;
wins_class wins;
cons_class cons;
stg_class stg;

void xtim_class::xtim_hrs_min_sec(float seconds, float& hrs, float& min, float& sec)
{
	hrs = float(int(seconds / 3600.0f));
	min = float(int(seconds / 60.0f)) - 60.0f * hrs;
	sec = seconds - 3600.0f * hrs - 60.0f * min;
}
