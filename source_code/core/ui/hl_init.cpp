#include "core/ui/hl_init.h"

#include <cstdint>
#include <cstdio>
#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <sys/statfs.h>
#include <unistd.h>

#include "core/GUI/GUI_host.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_text.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_file_replace.h"
#include "core/files/UTL_paths.h"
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
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_stat.h"
#include "platform/window/WIN_events.h"
#include "platform/WIN_folders.h"

int plot_init_lights = 0;

namespace {

const char* const k_interface_image = "RESOURCE:interface.png";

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
	if (!MACIBM_make_main_window(k_main_window_width, k_main_window_height))
		MACIBM_alert("I could not set up the graphics for Aviorel! I hope your monitor is at 1024x768 or "
			     "higher! It must be!",
			     "You do not meet the system requirements or you do not have OpenGL drivers or you entered "
			     "a bad resolution in Aviorel!",
			     "You need at least 256 meg of RAM, 16 meg of VRAM, and OpenGl drivers for your 3-D "
			     "accelerator card!",
			     "If you reset the resolution, you can try launching Aviorel again, since I am resetting "
			     "Aviorel to default resolution now.",
			     2);
	if (IsSimACrashReporter())
		glExt.kill_threaded_avail_for_orvid();
	THREAD_make_workers();
}

void interface_image_alert()
{
	MACIBM_alert("I cannot open the graphics interface file!",
		     "It seems that you have moved this program out of the Aerocase folder!",
		     "NO! NO! Create a shortcut if you want, but do not move the Aviorel application itself out of the "
		     "Aerocase folder that it came in!",
		     bmp_path, 2);
}

// The map and background, then the interface image decoded into the shared
// image buffer, made a texture and read for its colour swatches.
void load_interface_images()
{
	tman.load_texture(tex_fail_fatal, tman_slot_map, 0x240482, tex_load_now, "RESOURCE:map.png");
	tman.load_texture(tex_fail_fatal, tman_slot_background, 0x240481, tex_load_now, "RESOURCE:background.png");
	xmap_class map(k_interface_image);
	TEX_image_desc d{};
	unsigned char* into = scratch_array;
	if (!map.begin || !TEX_load_png(k_interface_image, &map, into, GL_RGBA, 0, 0, png_alpha_keep, 1, d, nullptr,
					k_scratch_array_bytes)) {
		// The alert blames a moved program; the log says what is wrong
		// with the file (the PNG reader logs a bad image itself).
		if (!map.begin)
			aviorel_log_write(3, "OGL", "The interface image %s cannot be read: %s", k_interface_image,
					  xmap_why_unreadable(k_interface_image).c_str());
		interface_image_alert();
		return;
	}
	scratch_dx = d.width;
	scratch_dy = d.height;
	tman.load_texture(tex_fail_silent, tman_slot_interface, 0x200482, tex_load_now, "scratch_array-interface");
	// Colours are taken only from an image that holds every swatch: never
	// stale values from an earlier image in the buffer.
	if (!MACIBM_take_interface_colours(scratch_array, size_t(d.width) * size_t(d.height) * 4)) {
		aviorel_log_write(3, "OGL",
				  "The interface image %s is %d by %d: too small to hold its colour swatches.",
				  k_interface_image, d.width, d.height);
		interface_image_alert();
	}
}

std::string log_file_path()
{
	const std::string given = cmdline.get_option("--log_path");
	if (!given.empty()) {
		printf("Log path changed to: %s\n", given.c_str());
		return given;
	}
	std::string desktop;
	get_OS_abs_path(os_dir_desktop, desktop);
	return desktop + "Aviorel Installer Log.txt";
}

// The log is a file of this run's own: a link in its place is replaced, never
// written through, and no file of anyone else's is emptied. The stream opens
// the file the descriptor holds, not the name again.
void open_log_file(const std::string& path)
{
	const int fd = FILE_open_fresh(path, 0666);
	if (fd < 0)
		return;
	xer.open("/proc/self/fd/" + std::to_string(fd), std::ios::out | std::ios::trunc);
	close(fd);
}

int s_show_init_calls = 0;

} // namespace

void MACIBM_check_language()
{
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	if (std::find(langs.begin(), langs.end(), mnw.lang) == langs.end())
		mnw.lang = langs.size() == 1 ? langs[0] : -1;
	if (mnw.lang >= 0)
		return;
	// Nothing is kept of the answer: a start that finds no language of the
	// user's asks again.
	mnw.lang = 0;
	__MACIBM_alert(0, "-", "-", "-", "-", 0, __FILE__, __LINE__);
}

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
	tman.show_init = MACIBM_show_init;
	OGL_sbuff_window = [] { return cons.con_window[cons.cur_con]; };
	GUI_host& gui = GUI_get_host();
	gui.unfocus_any = BTN_unfocus_any;
	gui.mbar_check_point = [](int x, int y) { return mbar.mbar_check_point(x, y); };
}

bool MACIBM_make_main_window(int width, int height)
{
	wins.x_res_wind = width;
	wins.y_res_wind = height;
	if (!cons.cons_make(0))
		return false;
	OGL_pix_specs(0);
	g_vbo.init(k_stream_vertex_bytes, k_stream_index_bytes);
	g_draw_context.init(k_draw_vertex_bytes, k_draw_index_bytes);
	cons.set_num_cons(cons.sec_mon_inuse + 1);
	reno.reno_init();
	const uintptr_t at = reinterpret_cast<uintptr_t>(scratch_array_storage);
	scratch_array = scratch_array_storage + (k_scratch_alignment - at % k_scratch_alignment) % k_scratch_alignment;
	tman.TEX_init();
	return true;
}

void MACIBM_init(int argc, const char** argv)
{
	MACIBM_install_handlers();
	cmdline.init_unix(argc, argv);
	MACIBM_set_app_path(&app_path, 2);
	app_path.clear();
	if (!IsSimACrashReporter()) {
		aviorel_log_start();
		UTL_init_reserve_fund();
	}
	WIN_install_volume_mounted_handler(APL_AppEvents, nullptr);
	mnw.page_size = int(sysconf(_SC_PAGESIZE));
	xmap_class::set_granularity(mnw.page_size);
	const std::string log_path = log_file_path();
	// In crash-reporter mode there is no log file: the header goes to the
	// unopened stream, and the machine facts are stored all the same.
	if (!IsSimACrashReporter())
		open_log_file(log_path);
	xer.setf(std::ios::fixed);
	// The header, and the machine facts in mnw: the platform tag among them,
	// which HTTP threads read unlocked, so it is written before any worker.
	MACIBM_log_header(xer);
	THREAD_init();
	reno.tex_res = 5;
	reno.alias_req = 0;
	mnw.lang = -1;
	mnw.lang = UTL_get_default_language();
	start_graphics();
	load_interface_images();
	mbar.mbar_nuke_menus(1);
	wins.start_win(-1);
	OGL_pix_specs(0);
	ogl_inited = 1;
	// The crash reporter's window (this program has none: the hook is empty).
	if (IsSimACrashReporter())
		UTL_crash_report_show_modal_crash_win(cmdline.get_option("--dump_file"),
						      cmdline.get_option("--report_crash"));
	MACIBM_check_language();
	// Networking: the start-up hook, libcurl, then the HTTP client.
	if (!PCSBSocket::StartupNetworking())
		MACIBM_alert(
			"I could not initialize network services.",
			"You can still fly, but you will not be able to use multiplayer or other network features.", "",
			"", 1);
	curl_global_init(CURL_GLOBAL_ALL);
	UTL_http_init();
	pref.IO_set(12, 0, false, false);
	MACIBM_show_init("Will init plugins.", nullptr);
	UTL_stat::init_stats();
	UTL_remote_cmd::init_remote_cmds();
	UTL_profiler_init();
	keys.keys_io(0);
	MACIBM_setupforlang();
	MACIBM_show_init("Starting application.", nullptr);
}

void MACIBM_set_app_path(std::string* out, app_path_type type)
{
	char exe[PATH_MAX + 1];
	const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
	std::string path = n > 0 ? std::string(exe, size_t(n)) : std::string();
	// The application folder is the one holding the executable.
	if (type != 0) {
		const size_t slash = path.find_last_of('/');
		path = slash == std::string::npos ? std::string() : path.substr(0, slash);
	}
	MACIBM_note_case_sensitivity(path);
	if (type == 2) {
		const size_t slash = path.find_last_of('/');
		path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
	}
	*out = path;
}

void MACIBM_note_case_sensitivity(const std::string& path)
{
	// Only a volume that answers counts: one that cannot be asked (-1) says
	// nothing about letter case.
	if (!path.empty() && MACIBM_volume_case_sensitive(path) == 1)
		g_case_sensitive = 1;
}

int APL_AppEvents(void*)
{
	mnw.new_disc = 1;
	return WIN_event_not_handled;
}

bool MACIBM_take_interface_colours(const unsigned char* pixels, size_t bytes)
{
	if (!pixels || bytes < 318719)
		return false;
	auto take = [pixels](int entry, size_t at) {
		colr.col_assign(entry, pixels[at] / 255.0f, pixels[at + 1] / 255.0f, pixels[at + 2] / 255.0f);
	};
	for (int i = 0; i < 5; ++i)
		take(43 + i, size_t(318716 - 16384 * i));
	const int second[] = {49, 50, 51, 52, 54, 55, 56};
	for (int i = 0; i < 7; ++i)
		take(second[i], size_t(236796 - 16384 * i));
	take(53, 237100);
	colr.col_assign(48, (colr.rgb[44][0] + colr.rgb[47][0]) / 2, (colr.rgb[44][1] + colr.rgb[47][1]) / 2,
			(colr.rgb[44][2] + colr.rgb[47][2]) / 2);
	return true;
}

MACIBM_init_panel MACIBM_show_init_layout(const float* progress, int& calls)
{
	const float ox = wins.cur_win == -1 ? 0.0f : -float(wins.win_x);
	const float oy = wins.cur_win == -1 ? 0.0f : -float(wins.win_y);
	float p = progress ? *progress : float(calls++) / 100.0f;
	p = std::clamp(p, 0.02f, 1.0f);
	MACIBM_init_panel l;
	l.panel_x = ox + 10;
	l.panel_y = oy + 31;
	l.panel_w = 560;
	l.panel_h = 200;
	l.text_x = ox + 22;
	l.text_y = oy + 210;
	l.bar_x0 = ox + 8;
	// The bar spans a 1024-unit window with 8 to spare at each end; a
	// narrower window (the 800 by 600 one start-up makes) would cut its right
	// end off and show it full before start-up ends, so it ends 8 inside.
	const float s = wins.ui_scale > 0.0f ? wins.ui_scale : 1.0f;
	const float window_w = wins.pix_w > 0 ? float(wins.pix_w) / s : 1024.0f;
	l.bar_x1 = ox + std::min(1016.0f, window_w - 8);
	l.bar_y = oy + 15;
	l.bar_xf = l.bar_x0 + (l.bar_x1 - l.bar_x0) * p;
	l.progress = p;
	return l;
}

void MACIBM_show_init(const std::string&, float* progress)
{
	if (!plot_init_lights)
		return;
	const MACIBM_init_panel l = MACIBM_show_init_layout(progress, s_show_init_calls);
	OGL_plot_back_col();
	BTN_frame2(18, l.panel_x, l.panel_y, l.panel_w, l.panel_h, "", 1);
	OGL_string(61, l.text_x, l.text_y, k_maker_web_site, 440, 0, 0, 1);
	BTN_frame1(5, (l.bar_x0 + l.bar_x1) / 2, l.bar_y, l.bar_x1 - l.bar_x0, 61, 1);
	BTN_frame1(6, (l.bar_x0 + l.bar_xf) / 2, l.bar_y, l.bar_xf - l.bar_x0, 61, 1);
	OGL_sbuff();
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
	WIN_terminate();
}
