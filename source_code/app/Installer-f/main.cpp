// The program's entry: leave the product DVD, start the shell, choose the
// wizard and run frames until the application quits (wizard_entry.h).

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_entry.h"
#include "app/Installer-f/wizard_playback.h"
#include "app/Installer-f/wizard_prompts.h"
#include "core/ui/hl_alert.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_init.h"
#include "core/ui/mbar.h"
#include "core/ui/playback.h"
#include "core/utils/UTL_cmdline.h"
#include "platform/window/WIN_events.h"

int main(int argc, const char** argv)
{
	// SIGTERM and SIGINT end the run in order, like Quit.
	WIN_install_quit_signals();
	entry_leave_dvd(argc, argv);
	MACIBM_init(argc, argv);
	wizard_install_prompts();
	// The test harness: a playback file drives the program; its state line
	// shows the page the driver drew last, and the wizard's walks wait for
	// pages. Loaded before the wizard starts, so that a walk may expect an
	// alert the start raises.
	const std::string playback = cmdline.get_option("--playback");
	if (!playback.empty()) {
		wizard_playback_install(entry_mountinfo_option(argc, argv));
		if (!MACIBM_start_playback(playback)) {
			MACIBM_finishup(0);
			return MACIBM_exit_status(1);
		}
	}
	entry_start_wizard(argc, argv);
	MACIBM_set_app_update(APP_update);
	MACIBM_set_app_handlemenu(APP_handlemenu);
	wizard_driver_install_close_handler();
	WIN_run_app([] { MACIBM_pre_event_proc(); }, MACIBM_post_event_proc);
	wizard_driver_close_at_exit();
	MACIBM_finishup(1);
	// 128 + the signal that ended the run; 1 for a walk that failed.
	return MACIBM_exit_status(0);
}
