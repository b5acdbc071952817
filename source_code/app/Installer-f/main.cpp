// The program's entry.

#include <cstdio>

#include "app/Installer-f/wizard_driver.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_init.h"
#include "core/ui/playback.h"
#include "core/ui/pref.h"
#include "core/utils/UTL_cmdline.h"
#include "platform/WIN_events.h"

int main(int argc, const char** argv)
{
	MACIBM_init(argc, argv);
	// The saved settings, read once; the orderly shut-down writes them back.
	pref.IO_set(11, 0, false, false);
	// The test harness: a playback file drives the program.
	const std::string playback = cmdline.get_option("--playback");
	if (!playback.empty() && !MACIBM_start_playback(playback)) {
		MACIBM_finishup(0);
		return 1;
	}
	MACIBM_set_app_update(APP_update);
	WIN_run_app([] { MACIBM_pre_event_proc(); }, MACIBM_post_event_proc);
	MACIBM_finishup(1);
	return 0;
}
