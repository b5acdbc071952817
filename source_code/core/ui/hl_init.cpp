#include "core/ui/hl_init.h"

#include <cstdio>
#include <curl/curl.h>

#include <unistd.h>

#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/cmnd.h"
#include "core/ui/hl_alert.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_lang.h"
#include "core/ui/hl_log_header.h"
#include "core/ui/hl_thread.h"
#include "core/ui/pref.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_stat.h"
#include "platform/WIN_folders.h"

namespace {

std::string log_file_path()
{
	const std::string given = cmdline.get_option("--log_path");
	if (!given.empty())
		return given;
	return WIN_desktop_folder() + "Aviorel Installer Log.txt";
}

} // namespace

void MACIBM_install_handlers()
{
	MACIBM_handlers h;
	h.alert = MACIBM_shell_alert;
	h.finishup = MACIBM_shell_finishup;
	h.thread_create = THREAD_shell_create;
	h.check_deferred_alerts = THREAD_shell_check_deferred_alerts;
	h.cmnd_get_all = [](std::vector<std::string>& paths, std::vector<std::string>& descriptions) {
		paths = cmnd.paths;
		descriptions = cmnd.descriptions;
	};
	h.cmnd_get_cmds_in_path = [](const std::string& prefix, std::vector<std::string>& out) {
		cmnd.get_cmds_in_path(prefix, out);
	};
	MACIBM_set_handlers(h);
}

void MACIBM_init(int argc, const char** argv)
{
	MACIBM_install_handlers();
	cmdline.init_unix(argc, argv);
	app_path.clear();
	if (!IsSimACrashReporter()) {
		aviorel_log_start();
		UTL_init_reserve_fund();
	}
	mnw.page_size = int(sysconf(_SC_PAGESIZE));
	xmap_class::set_granularity(mnw.page_size);
	// In crash-reporter mode there is no log file: the header goes to the
	// unopened stream, and the machine facts are stored all the same.
	if (!IsSimACrashReporter())
		xer.open(log_file_path(), std::ios::out | std::ios::trunc);
	xer.setf(std::ios::fixed);
	MACIBM_log_header(xer);
	THREAD_init();
	mnw.lang = UTL_get_default_language();
	// The window layer and GL set-up come between these two once they exist.
	THREAD_make_workers();
	// Networking: the start-up hook, libcurl, then the HTTP client.
	if (!PCSBSocket::StartupNetworking())
		MACIBM_alert("I could not initialize network services.",
			     "You can still fly, but you will not be able to use multiplayer or other network features.",
			     "", "", 1);
	curl_global_init(CURL_GLOBAL_ALL);
	UTL_http_init();
	UTL_stat::init_stats();
	UTL_remote_cmd::init_remote_cmds();
	UTL_profiler_init();
	MACIBM_setupforlang();
}

void MACIBM_shell_finishup(int full)
{
	if (full) {
		// An unattended run leaves the user's settings as they were.
		if (!UTL_cmdline::no_alerts())
			pref.IO_set(11, 1, false, false);
		THREAD_shutdown();
	}
	PCSBSocket::ShutdownNetworking();
	aviorel_dump_log_to_disk();
	xer.close();
	// Last of all: no transfer is left once the orderly shut-down runs.
	if (full)
		curl_global_cleanup();
}
