// Drives the installer engine exactly as the update wizard does, without a
// window: fetches the server list from the lookup host and the zipped file
// directory (or reads a product DVD), checksums the destination, chooses the
// files (answering the modified-file question by a flag), makes the folders,
// deletes obsolete files, and runs the install chain to the end, calling the
// engine once per frame at the wizard's pace. A harness for tests and
// benchmarks, not a feature of the product.
//
// Prints "Insert disc N" when the install asks for another disc, and at the
// end one line:
//   result=OK|ERROR files=N bytes=N seconds=S peak_rss_kb=N [error=...]
// where files and bytes count what this run wrote into the folder, and the
// error names the file, URL or folder that failed.
// Exit status: 0 installed, 1 failed, 2 cancelled, 3 bad arguments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/WIN_folders.h"

namespace {

const char k_usage[] = "usage: engine_driver --dest=DIR [options]\n"
		       "Installs or updates the copy of the simulator in DIR the way the update wizard does.\n"
		       "\n"
		       "  --dest=DIR                the copy to install or update (made when missing)\n"
		       "  --lookup_host=HOST:PORT   where the server list comes from\n"
		       "  --server=HOST:PORT/BASE/  the download server (replaces the list's servers)\n"
		       "  --add_server=HOST:PORT/BASE/   one more download server (one: given again, the last counts)\n"
		       "  --answer=keep|overwrite|cancel  what to do with files the user changed (keep)\n"
		       "  --fps=N                   frames a second the engine is called at (30)\n"
		       "  --dvd --mountinfo=FILE    install from the product discs listed in FILE\n"
		       "  --log_path=FILE           where the log goes\n"
		       "  --help                    this text\n"
		       "\n"
		       "Prints one line at the end:\n"
		       "  result=OK|ERROR files=N bytes=N seconds=S peak_rss_kb=N [error=...]\n"
		       "Exit status: 0 installed, 1 failed, 2 cancelled, 3 bad arguments.\n";

// The options k_usage names: those that take a value end in '='.
const char* const k_options[] = {"--dest=", "--lookup_host=", "--server=",   "--add_server=", "--answer=", "--fps=",
				 "--dvd",   "--mountinfo=",   "--log_path=", "--help",	      "-h"};

// The first argument that is none of the options (a value-taking option
// without its value counts as unknown); empty when all are known.
std::string unknown_argument(int argc, const char** argv)
{
	for (int i = 1; i < argc; ++i) {
		const std::string a = argv[i];
		bool known = false;
		for (const char* o : k_options) {
			const std::string option = o;
			known = known || (option.back() == '=' ? a.rfind(option, 0) == 0 : a == option);
		}
		if (!known)
			return a;
	}
	return std::string();
}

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
	aviorel_log_flush_if_due();
}

// The last alert's texts: a failing step that warns the user (making the
// folders) names in it what failed.
std::string g_last_alert;
void (*g_shell_alert)(const std::string&, const std::string&, const std::string&, const std::string&,
		      MACIBM_alert_mode_t, const char*, int) = nullptr;

void noting_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
		  MACIBM_alert_mode_t mode, const char* file, int line)
{
	g_last_alert.clear();
	for (const std::string* t : {&t2, &t4})
		if (!t->empty())
			g_last_alert += (g_last_alert.empty() ? "" : "; ") + *t;
	if (g_shell_alert)
		g_shell_alert(t1, t2, t3, t4, mode, file, line);
	else
		MACIBM_plain_alert(t1, t2, t3, t4, mode, file, line);
}

// What this run wrote: the files the install marked installed, and their
// sizes on disk (a link's is the length of its target).
void written(long& files, double& bytes)
{
	files = 0;
	bytes = 0;
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		const file_version_struct& v = h.versions.back();
		if (!v.download || !v.match)
			continue;
		struct stat st;
		if (lstat((dest_dir_path + v.path).c_str(), &st) != 0)
			continue;
		++files;
		bytes += double(st.st_size);
	}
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
	written(files, bytes);
	const double seconds = std::chrono::duration<double>(clock_type::now() - g_start).count();
	printf("result=%s files=%ld bytes=%.0f seconds=%.3f peak_rss_kb=%ld%s%s\n", ok ? "OK" : "ERROR", files, bytes,
	       seconds, peak_rss_kb(), error.empty() ? "" : " error=", error.c_str());
	fflush(stdout);
	MACIBM_finishup(1);
	return status;
}

// Fetches one URL with a transfer of its own, polled once per frame. On
// failure `error` says what failed and where.
bool fetch(const std::string& url, const std::string& dest, bool unzip, std::string& error)
{
	UTL_http_get_file transfer(url, dest, unzip, "", nullptr);
	while (!transfer.is_done())
		end_frame();
	if (transfer.is_ok())
		return true;
	ins_err e;
	INS_SET_ERR(e, transfer.get_error(), url, 1);
	error = ins_err_text(e);
	return false;
}

// What a reader's result means to the user.
std::string read_failure(int result, const std::string& what, const std::string& path)
{
	switch (result) {
	case k_read_cannot_open:
		return "the " + what + " " + path + " cannot be read";
	case k_read_bad_header:
		return "the " + what + " " + path +
		       " is of a kind this installer does not know; a newer installer is needed";
	case k_read_bad_entry:
		return "the " + what + " " + path +
		       " holds an entry that cannot be installed safely (the log names it)";
	default:
		return "the " + what + " " + path + " cannot be used (" + std::to_string(result) + ")";
	}
}

std::string g_next_archive; // what the disc being looked for must hold

int disc_holds_next_file(const std::string& root)
{
	return file_exists(root + g_next_archive) ? 1 : 0;
}

int read_network_source(std::string& error)
{
	const std::string list_path = temp_path + "server_list_10.txt";
	const std::string list_url = UTL_lookup_url("/_lookup_10_/server_list_10.txt");
	if (!fetch(list_url, list_path, false, error)) {
		error = "server list: " + error;
		return 1;
	}
	int r = UTL_read_server_list(list_path, server_list);
	if (r != 0) {
		error = read_failure(r, "server list from", list_url);
		return 1;
	}
	if (server_list.servers.empty()) {
		error = "the server list from " + list_url + " names no download server";
		return 1;
	}
	sim_info.files.clear();
	sim_info.dvd_path.clear();
	sim_info.release_folder = stg.get_beta ? server_list.beta_folder : server_list.final_folder;
	sim_info.src = ins_src_none;
	sim_info.product_kind = 0;
	sim_info.dir_version = -1;
	const UTL_server_info& server = server_list.servers[size_t(stg.server_idx)];
	const std::string directory_url =
		"http://" + server.host + server.base_path + sim_info.release_folder + "/directory.txt.zip";
	if (!fetch(directory_url, temp_path + "directory.txt", true, error)) {
		error = "directory: " + error;
		return 1;
	}
	r = UTL_read_directory(temp_path + "directory.txt", sim_info, ins_src_servers);
	if (r != 0) {
		error = read_failure(r, "directory from", directory_url);
		return 1;
	}
	return 0;
}

int read_dvd_source(std::string& error)
{
	WIN_set_mountinfo_path(cmdline.get_option("--mountinfo"));
	const int r = UTL_read_dvd_directory(sim_info);
	switch (r) {
	case 0:
		return 0;
	case k_dvd_no_disc:
		error = "no product disc is mounted";
		break;
	case k_dvd_bad_version:
		error = "the product disc's dvd_version.txt cannot be used";
		break;
	default:
		error = read_failure(r, "directory on the disc at", sim_info.dvd_path);
		break;
	}
	return 1;
}

int drive()
{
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
			return finish(false, "checksum: " + error_str(e) + " (" + path + ")", 1);
		}
		end_frame();
	}

	if (!choose_files(1))
		return finish(false, "cancelled", 2);
	if (const err_code_t e = make_dirs(); !err_is_ok(e))
		return finish(false, "making the folders: " + (g_last_alert.empty() ? error_str(e) : g_last_alert), 1);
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

} // namespace

int main(int argc, const char** argv)
{
	for (int i = 1; i < argc; ++i)
		if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
			fputs(k_usage, stdout);
			return 0;
		}
	// A mistyped option would otherwise be ignored and its default used.
	if (const std::string bad = unknown_argument(argc, argv); !bad.empty()) {
		fprintf(stderr, "engine_driver: unknown option \"%s\" (see --help)\n", bad.c_str());
		return 3;
	}
	// Start-up makes the program's GL window; the harness runs where there is
	// no display, so the window is drawn off screen (unless the caller chose
	// a video driver).
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	// Alerts are only logged: nobody is there to answer them.
	std::vector<const char*> args(argv, argv + argc);
	args.push_back("--qa_script=engine_driver");
	MACIBM_init(int(args.size()), args.data());
	MACIBM_handlers handlers = MACIBM_get_handlers();
	g_shell_alert = handlers.alert;
	handlers.alert = noting_alert;
	MACIBM_set_handlers(handlers);

	int fps = 30;
	if (cmdline.has_option("--fps")) {
		const std::string text = cmdline.get_option("--fps");
		char* end = nullptr;
		const long v = strtol(text.c_str(), &end, 10);
		if (text.empty() || *end != '\0' || v < 1 || v > 1000) {
			fprintf(stderr,
				"engine_driver: --fps takes a whole number of frames a second from 1 to 1000, not \"%s\"\n",
				text.c_str());
			return 3;
		}
		fps = int(v);
	}
	g_frame = std::chrono::microseconds(1000000 / fps);
	g_start = clock_type::now();
	dest_dir_path = cmdline.get_option("--dest");
	if (dest_dir_path.empty()) {
		fprintf(stderr, "engine_driver: --dest=DIR is required (see --help)\n");
		return 3;
	}
	if (dest_dir_path.back() != '/')
		dest_dir_path += '/';
	const std::string answer = cmdline.get_option("--answer");
	if (cmdline.has_option("--answer") && answer != "keep" && answer != "overwrite" && answer != "cancel") {
		fprintf(stderr, "engine_driver: --answer takes keep, overwrite or cancel, not \"%s\"\n",
			answer.c_str());
		return 3;
	}
	get_OS_abs_path(os_dir_temp, temp_path);
	// The program's entry names the simulator's application the same way.
	launch_app_name = app_name;
	stg.os = 3;
	set_install_filter(1, 1, 1);
	const int reply = answer == "overwrite" ? 1 : answer == "cancel" ? 3 : 2;
	ins_set_prompt_answers([reply](const std::string&, int) { return reply; }, nullptr);

	try {
		return drive();
	} catch (const std::bad_alloc&) {
		aviorel_log_write(3, "INS", "Out of memory.");
		aviorel_log_flush();
		return finish(false, "out of memory", 1);
	}
}
