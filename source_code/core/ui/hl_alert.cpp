#include "core/ui/hl_alert.h"

#include <cstdlib>

#include "core/thread/UTL_thread.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_exce.h"
#include "core/utils/UTL_log.h"
#include "platform/WIN_app.h"

namespace {

int in_alert = 0;

[[noreturn]] void fatal_exit(int status)
{
	MACIBM_finishup(0);
	WIN_quit_app();
	exit(status);
}

} // namespace

void MACIBM_alert_log_box(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			  const std::string& location)
{
	static const char* const rule = "+-------------------------------------------------------------------------------";
	aviorel_log_write(3, "SYS", "%s", rule);
	for (const std::string* t : {&t1, &t2, &t3, &t4, &location})
		aviorel_log_write(3, "SYS", "| %s", t->c_str());
	aviorel_log_write(3, "SYS", "%s", rule);
}

std::string MACIBM_alert_location(const char* file, int line)
{
	std::string name = file ? file : "";
	const size_t slash = name.rfind('/');
	if (slash != std::string::npos)
		name = name.substr(slash + 1);
	return "(" + name + ":" + std::to_string(line) + ")";
}

void __MACIBM_alert(int, const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
		    MACIBM_alert_mode_t mode, const char* file, int line)
{
	if (THREAD_is_inited() && !THREAD_is_main_thread()) {
		exce_class e(t1, t2, t3, t4, file, line, mode);
		THREAD_send_exception(e);
		return;
	}

	const std::string location = MACIBM_alert_location(file, line);

	if (cmdline.has_option("--fps_test") || cmdline.has_option("--qa_script")) {
		MACIBM_alert_log_box(t1, t2, t3, t4, location);
		aviorel_log_flush();
		if (mode == 2 || mode == 3)
			exit(1);
		return;
	}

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
