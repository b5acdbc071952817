// The program's entry: leave the product DVD, start the shell, choose the
// wizard and run frames until the application quits (wizard_entry.h).

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_entry.h"
#include "app/Installer-f/wizard_framework.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_init.h"
#include "core/ui/playback.h"
#include "core/utils/UTL_cmdline.h"
#include "platform/WIN_events.h"

int main(int argc, const char** argv)
{
	entry_leave_dvd(argc, argv);
	MACIBM_init(argc, argv);
	entry_start_wizard(argc, argv);
	// The test harness: a playback file drives the program; its state line
	// shows the page the driver drew last.
	const std::string playback = cmdline.get_option("--playback");
	if (!playback.empty()) {
		playback_set_state_texts([]() -> std::string { return wizard_last_screen().title; }, nullptr,
					 []() -> std::string { return wizard_state_fields(wizard_last_screen()); });
		if (!MACIBM_start_playback(playback)) {
			MACIBM_finishup(0);
			return 1;
		}
	}
	MACIBM_set_app_update(APP_update);
	wizard_driver_install_close_handler();
	WIN_run_app([] { MACIBM_pre_event_proc(); }, MACIBM_post_event_proc);
	MACIBM_finishup(1);
	return 0;
}
