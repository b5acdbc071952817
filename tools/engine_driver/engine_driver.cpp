// Drives the installer engine exactly as the update wizard does, without a
// window: fetches the server list from the lookup host and the zipped file
// directory (or reads a product DVD), checksums the destination, chooses the
// files (answering the modified-file question by a flag), makes the folders,
// deletes obsolete files, and runs the install chain to the end, calling the
// engine once per frame at the wizard's pace. A harness for tests and
// benchmarks, not a feature of the product.
//
//   engine_driver --dest=DIR [--lookup_host=HOST:PORT] [--server=HOST:PORT/BASE/]
//                 [--add_server=...] [--answer=overwrite|keep|cancel] [--fps=30]
//                 [--dvd --mountinfo=FILE] [--log_path=FILE]
//
// Prints "Insert disc N" when the install asks for another disc, and at the
// end one line:
//   result=OK|ERROR files=N bytes=N seconds=S peak_rss_kb=N [error=...]
// Exit status: 0 installed, 1 failed, 2 cancelled, 3 bad arguments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/WIN_folders.h"

namespace {

using clock_type = std::chrono::steady_clock;

clock_type::duration g_frame;
clock_type::time_point g_start;

// One frame of the wizard: the frame clock moves on, deferred worker alerts
// are shown, and the rest of the frame's time passes.
void end_frame()
{
	static clock_type::time_point next = clock_type::now();
	next += g_frame;
	std::this_thread::sleep_until(next);
	if (clock_type::now() > next + g_frame)
		next = clock_type::now();
	xtim.elapsed = std::chrono::duration<float>(clock_type::now() - g_start).count();
	THREAD_check_deferred_alerts();
}

long peak_rss_kb()
{
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	return u.ru_maxrss;
}

int finish(bool ok, const std::string& error, int status)
{
	long files = 0;
	double bytes = 0;
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty() || !h.versions.back().download)
			continue;
		++files;
		bytes += double(h.versions.back().install_kb) * 1000.0;
	}
	const double seconds = std::chrono::duration<double>(clock_type::now() - g_start).count();
	printf("result=%s files=%ld bytes=%.0f seconds=%.3f peak_rss_kb=%ld%s%s\n", ok ? "OK" : "ERROR", files, bytes,
	       seconds, peak_rss_kb(), error.empty() ? "" : " error=", error.c_str());
	fflush(stdout);
	MACIBM_finishup(1);
	return status;
}

// Fetches one URL with a transfer of its own, polled once per frame.
err_code_t fetch(const std::string& url, const std::string& dest, bool unzip)
{
	UTL_http_get_file transfer(url, dest, unzip, "", nullptr);
	while (!transfer.is_done())
		end_frame();
	return transfer.is_ok() ? k_no_err : transfer.get_error();
}

std::string g_next_archive; // what the disc being looked for must hold

int disc_holds_next_file(const std::string& root)
{
	return file_exists(root + g_next_archive) ? 1 : 0;
}

int read_network_source(std::string& error)
{
	const std::string list_path = temp_path + "server_list_10.txt";
	err_code_t e = fetch(UTL_lookup_url("/_lookup_10_/server_list_10.txt"), list_path, false);
	if (!err_is_ok(e)) {
		error = "server list: " + error_str(e);
		return 1;
	}
	int r = UTL_read_server_list(list_path, server_list);
	if (r != 0 || server_list.servers.empty()) {
		error = "server list unreadable (" + std::to_string(r) + ")";
		return 1;
	}
	sim_info.files.clear();
	sim_info.dvd_path.clear();
	sim_info.release_folder = stg.get_beta ? server_list.beta_folder : server_list.final_folder;
	sim_info.src = ins_src_none;
	sim_info.product_kind = 0;
	sim_info.dir_version = -1;
	const UTL_server_info& server = server_list.servers[size_t(stg.server_idx)];
	e = fetch("http://" + server.host + server.base_path + sim_info.release_folder + "/directory.txt.zip",
		  temp_path + "directory.txt", true);
	if (!err_is_ok(e)) {
		error = "directory: " + error_str(e);
		return 1;
	}
	r = UTL_read_directory(temp_path + "directory.txt", sim_info, ins_src_servers);
	if (r != 0) {
		error = "directory unreadable (" + std::to_string(r) + ")";
		return 1;
	}
	return 0;
}

int read_dvd_source(std::string& error)
{
	WIN_set_mountinfo_path(cmdline.get_option("--mountinfo"));
	const int r = UTL_read_dvd_directory(sim_info);
	if (r != 0) {
		error = "DVD unreadable (" + std::to_string(r) + ")";
		return 1;
	}
	return 0;
}

} // namespace

int main(int argc, const char** argv)
{
	// Start-up makes the program's GL window; the harness runs where there is
	// no display, so the window is drawn off screen (unless the caller chose
	// a video driver).
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	// Alerts are only logged: nobody is there to answer them.
	std::vector<const char*> args(argv, argv + argc);
	args.push_back("--qa_script=engine_driver");
	MACIBM_init(int(args.size()), args.data());

	const int fps = cmdline.has_option("--fps") ? std::stoi(cmdline.get_option("--fps")) : 30;
	g_frame = std::chrono::microseconds(1000000 / (fps > 0 ? fps : 30));
	g_start = clock_type::now();
	dest_dir_path = cmdline.get_option("--dest");
	if (dest_dir_path.empty()) {
		fprintf(stderr, "engine_driver: --dest=DIR is required\n");
		return 3;
	}
	if (dest_dir_path.back() != '/')
		dest_dir_path += '/';
	get_OS_abs_path(os_dir_temp, temp_path);
	stg.os = 3;
	set_install_filter(1, 1, 1);
	const std::string answer = cmdline.get_option("--answer");
	const int reply = answer == "overwrite" ? 1 : answer == "cancel" ? 3 : 2;
	ins_set_prompt_answers([reply](const std::string&, int) { return reply; }, nullptr);

	std::string error;
	const bool dvd = cmdline.has_option("--dvd");
	if ((dvd ? read_dvd_source(error) : read_network_source(error)) != 0)
		return finish(false, error, 1);
	init_directory();
	scenery_take_all();

	int next = 0;
	float progress = 0;
	for (int r; (r = checksum_directory(next, 0, progress)) != k_checksum_done;) {
		if (r == k_checksum_failed) {
			std::string path;
			const err_code_t e = checksum_get_error(path);
			checksum_directory_kill();
			return finish(false, "checksum: " + path + ": " + error_str(e), 1);
		}
		end_frame();
	}

	if (!choose_files(1))
		return finish(false, "cancelled", 2);
	if (!err_is_ok(make_dirs()))
		return finish(false, "folders could not be made", 1);
	UTL_register_aviorel(dest_dir_path);
	delete_files();

	next = 0;
	int done = 0;
	int disk = dvd ? 0 : -1;
	for (;;) {
		const int r = install_files(next, disk, done);
		if (r == k_install_done)
			break;
		if (r == k_install_next_disc) {
			const file_version_struct& v = sim_info.files[size_t(next)].versions.back();
			printf("Insert disc %d\n", v.disk + 1);
			fflush(stdout);
			g_next_archive = sim_info.release_folder + "/" + suffix_for_file(v.path, next);
			const std::string root = UTL_locate_dvd(disc_holds_next_file);
			if (root.empty()) {
				install_files_kill();
				return finish(false, "disc " + std::to_string(v.disk + 1) + " not found", 1);
			}
			sim_info.dvd_path = root;
			disk = v.disk;
			continue;
		}
		if (r == k_install_failed) {
			std::string msg;
			install_files_get_error(msg, false);
			install_files_kill();
			return finish(false, msg, 1);
		}
		end_frame();
	}
	return finish(true, "", 0);
}
