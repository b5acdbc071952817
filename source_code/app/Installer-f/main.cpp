// The program's entry: leave the product DVD, start the shell, choose the
// wizard and run frames until the application quits (wizard_entry.h).

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_entry.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_init.h"
#include "platform/WIN_events.h"

int main(int argc, const char** argv)
{
	entry_leave_dvd(argc, argv);
	MACIBM_init(argc, argv);
	entry_start_wizard(argc, argv);
	MACIBM_set_app_update(APP_update);
	wizard_driver_install_close_handler();
	WIN_run_app([] { MACIBM_pre_event_proc(); }, MACIBM_post_event_proc);
	MACIBM_finishup(1);
	return 0;
}
