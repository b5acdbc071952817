#include "core/ui/hl_alert.h"

#include <cstdlib>

#include "core/thread/UTL_thread.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_exce.h"
#include "platform/WIN_app.h"
#include "platform/WIN_dialogs.h"

namespace {

int in_alert = 0;

[[noreturn]] void fatal_exit(int status)
{
	MACIBM_finishup(0);
	WIN_quit_app();
	exit(status);
}

} // namespace

void MACIBM_shell_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			MACIBM_alert_mode_t mode, const char* file, int line)
{
	if (THREAD_is_inited() && !THREAD_is_main_thread()) {
		exce_class e(t1, t2, t3, t4, file, line, mode);
		THREAD_send_exception(e);
		return;
	}

	if (cmdline.has_option("--fps_test") || cmdline.has_option("--qa_script")) {
		// Unattended: nothing is shown; the plain alert logs it and ends
		// the process as the mode says.
		MACIBM_plain_alert(t1, t2, t3, t4, mode, file, line);
		return;
	}
	const std::string location = MACIBM_alert_location(file, line);

	const bool nested = in_alert != 0;
	in_alert = 1;

	// Until the window can draw (and for an alert raised inside another) the
	// native message box stands in for the drawn alert; the window layer that
	// draws it does not exist yet, so the native box serves every alert.
	WIN_standard_alert(t1 + "\n" + t2 + "\n" + t3 + "\n" + t4);

	if (mode != 0 || nested)
		MACIBM_alert_log_box(t1, t2, t3, t4, location);
	if (nested || mode == 3)
		fatal_exit(1);
	if (mode == 2)
		fatal_exit(0);
	in_alert = 0;
}
