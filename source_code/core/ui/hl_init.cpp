#include "core/ui/hl_init.h"

#include <cstdint>
#include <cstdio>
#include <curl/curl.h>

#include <unistd.h>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/tman.h"
#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/butn.h"
#include "core/ui/cmnd.h"
#include "core/ui/hl_alert.h"
#include "core/ui/hl_delegate.h"
#include "core/ui/hl_display.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_lang.h"
#include "core/ui/hl_log_header.h"
#include "core/ui/hl_thread.h"
#include "core/ui/keys.h"
#include "core/ui/pref.h"
#include "core/ui/mbar.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_stat.h"
#include "platform/WIN_events.h"
#include "platform/WIN_folders.h"

int plot_init_lights = 0;

namespace {

// The application's callback record, registered for the life of the process.
aviorel_app_delegate s_app_delegate;

// The window layer, the main GL window and what draws into it; a window that
// cannot be made ends the program with the graphics alert.
void start_graphics()
{
	WIN_initialize(reno.alias_req);
	WIN_set_app_deleate(&s_app_delegate);
	if (wins.is_full)
		MACIBM_go_full_screen(2);
	if (!cons.cons_make(0))
		MACIBM_alert("I could not set up the graphics for Aviorel! I hope your monitor is at 1024x768 or "
			     "higher! It must be!",
			     "You do not meet the system requirements or you do not have OpenGL drivers or you entered "
			     "a bad resolution in Aviorel!",
			     "You need at least 256 meg of RAM, 16 meg of VRAM, and OpenGl drivers for your 3-D "
			     "accelerator card!",
			     "If you reset the resolution, you can try launching Aviorel again, since I am resetting "
			     "Aviorel to default resolution now.",
			     2);
	OGL_pix_specs(0);
	g_vbo.init(131072, 32768);
	g_draw_context.init(1048576, 16384);
	cons.set_num_cons(cons.sec_mon_inuse + 1);
	reno.reno_init();
	const uintptr_t at = reinterpret_cast<uintptr_t>(scratch_array_storage);
	scratch_array = scratch_array_storage + (16 - at % 16) % 16;
	tman.TEX_init();
	if (IsSimACrashReporter())
		glExt.kill_threaded_avail_for_orvid();
}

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
	h.unfocus_any = BTN_shell_unfocus_any;
	h.mbar_check_point = [](int x, int y) { return mbar.mbar_check_point(x, y); };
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
	// The header, and the machine facts in mnw: the platform tag among them,
	// which HTTP threads read unlocked, so it is written before any worker.
	MACIBM_log_header(xer);
	THREAD_init();
	wins.x_res_wind = 800;
	wins.y_res_wind = 600;
	reno.tex_res = 5;
	reno.alias_req = 0;
	mnw.lang = -1;
	mnw.lang = UTL_get_default_language();
	start_graphics();
	THREAD_make_workers();
	mbar.mbar_nuke_menus(1);
	wins.start_win(-1);
	OGL_pix_specs(0);
	ogl_inited = 1;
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
	keys.keys_io(0);
	MACIBM_setupforlang();
}

void MACIBM_shell_finishup(int full)
{
	if (full) {
		// An unattended run leaves the user's settings as they were.
		if (!UTL_cmdline::no_alerts()) {
			pref.IO_set(11, 1, false, false);
			keys.keys_io(1);
		}
		THREAD_shutdown();
	}
	MACIBM_setres(0);
	if (cons.get_num_cons() == 2)
		cons.cons_nuke(1);
	cons.cons_nuke(0);
	PCSBSocket::ShutdownNetworking();
	aviorel_dump_log_to_disk();
	xer.close();
	// Last of all: no transfer is left once the orderly shut-down runs.
	if (full)
		curl_global_cleanup();
}
