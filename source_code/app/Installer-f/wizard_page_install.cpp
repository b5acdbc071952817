// The install-run page: has the engine choose the files (asking about those
// the user modified), make the folders, register the copy and delete what the
// release dropped; then steps the install one call per frame, showing the
// file being installed, the progress, the time left and every download
// server's state, asks for the next DVD, offers stop or continue when a file
// fails and before the page is left while installing, and writes a new
// copy's usage-data file once it is installed.
//
// Sections: 1. progress texts; 2. the usage-data file; 3. the page.

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_dvd.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_texts.h"
#include "core/files/UTL_file.h"
#include "core/files/xmap.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/butn.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_process.h"

namespace {

bool in_file_list(int index)
{
	return index >= 0 && size_t(index) < sim_info.files.size() && !sim_info.files[size_t(index)].versions.empty();
}

const file_version_struct& newest(int index)
{
	return sim_info.files[size_t(index)].versions.back();
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Progress texts

std::string UTIL_rate_text(int kb_per_sec)
{
	return UTL_string_sub(UTL_translate_plural(kb_per_sec, "%1:rate% kilobyte/second", "%1:rate% kilobytes/second"),
			      stl_printf("%d", kb_per_sec));
}

void UTIL_show_failure(wizard_screen& screen, const std::string& error_text)
{
	if (BTN_action(500, 300, 150, 0, 1,
		       UTL_translate_string("Contact Support { Click here to go to a web page with contact information "
					    "for Customer Support.",
					    0),
		       "-"))
		WIN_open_url(UTL_lookup_url("/_lookup_10_/installer_support_330.html").c_str());
	screen.body += "\n\n";
	screen.body += UTL_string_sub(
		UTL_translate_string("(The technical problem was: %1:cryptic error message%.)", 0), error_text);
}

install_progress_view UTIL_install_progress(int done_index, const std::vector<std::pair<std::string, float>>& rates,
					    float done_kb, float total_kb)
{
	install_progress_view view;

	if (done_index < 0)
		view.bar = 0;
	else if (in_file_list(done_index))
		view.bar = newest(done_index).progress_start;
	else
		view.bar = 1;
	if (total_kb > 0)
		view.bar = done_kb / total_kb;

	view.caption = in_file_list(done_index) ? UTL_string_sub(UTL_translate_string("Installing: %1:file%", 0),
								 newest(done_index).path)
						: UTL_translate_string("Finishing up...", 0);

	float total_rate = 0;
	bool all_failing = !rates.empty();
	for (const auto& [name, rate] : rates) {
		if (rate >= 0) {
			total_rate += rate;
			all_failing = false;
		}
	}
	const float time_left = done_kb >= total_kb || total_rate == 0 ? 0 : (total_kb - done_kb) / total_rate;

	if (rates.empty()) {
		view.body = UTL_translate_string("Installing files from DVD.", 0);
	} else if (all_failing) {
		view.body = UTL_translate_string(
			"Unable to download. Please check your internet connection.\nThe installer "
			"will try to download again shortly.\nPress the Back button to cancel "
			"installation.\n",
			0);
	} else {
		view.body = UTL_string_sub(
			UTL_translate_plural(
				int(rates.size()),
				"About %1:time% left in the install, downloading at %2:rate% from %3:number% "
				"download server.",
				"About %1:time% left in the install, downloading at %2:rate% from %3:number% "
				"download servers."),
			get_time_str_one_unit(time_left), UTIL_rate_text(int(total_rate)),
			stl_printf("%d", int(rates.size())));
	}

	for (const auto& [name, rate] : rates) {
		if (rate > 0)
			view.body +=
				UTL_string_sub(UTL_translate_string("\n\nDownloading at %1:rate% from %2:server%.", 0),
					       UTIL_rate_text(int(rate)), name);
		else if (rate < 0)
			view.body += UTL_string_sub(
				UTL_translate_string("\n\nUnable to download from server %1:server%.", 0), name);
		else
			view.body += UTL_string_sub(UTL_translate_string("\n\nContacting %1:server%.", 0), name);
	}
	return view;
}

// ---------------------------------------------------------------------------
// 2. The usage-data file

bool UTIL_write_usage_data_file()
{
	std::ofstream f;
	if (!ouf_open(&f, dest_dir_path + "Output/preferences/Aviorel Analytics.prf", k_xmap_text, 10,
		      "no-copyright-string"))
		return false;
	f << "_send_analytics " << (stg.send_analytics ? 2 : 1) << "\n";
	std::string proxy;
	UTL_get_proxy_host(proxy);
	// As the preference files do: a value ends at its first line break, so
	// no host can add a line of its own.
	proxy = proxy.substr(0, proxy.find_first_of(std::string("\r\n\0", 3)));
	if (!proxy.empty())
		f << "_proxy_host " << proxy << "\n";
	return ouf_close(&f);
}

// ---------------------------------------------------------------------------
// 3. The page

any_run_install::any_run_install(wizard_collection* owner_, int fresh_install_, const any_run_install_msgs& msgs_)
    : wizard_func(owner_, "Install"), fresh_install(fresh_install_), msgs(msgs_)
{
}

wizard_func* any_run_install::open()
{
	next_index = done_index = running = waiting_for_disc = 0;
	wizard_func* back = owner->prev_for_step(this);
	if (!wizard_is_page(back))
		back = owner->pages.front();

	// An empty folder would be the working directory: nothing is installed
	// there.
	if (dest_dir_path.empty()) {
		owner->error = err_from_errno(EINVAL);
		owner->error_text = error_str(owner->error);
		return owner->pages.back();
	}
	if (!choose_files(1))
		return back; // the user cancelled in the keep-or-overwrite prompt
	if (!err_is_ok(make_dirs()))
		return back;
	UTL_register_aviorel(dest_dir_path);
	delete_files();
	return this;
}

wizard_func* any_run_install::go(wizard_screen& screen)
{
	screen.title = msgs.title;
	screen.back = owner->prev_for_step(this);
	screen.next = nullptr;

	if (running && waiting_for_disc) {
		screen.title = msgs.disc_title;
		const int disk = in_file_list(want_file_disk) ? newest(want_file_disk).disk + 1 : 0;
		screen.body =
			UTL_string_sub(UTL_translate_string("Please insert DVD number %1:disk number%, then wait a "
							    "few moments for the DVD to be recognized by your "
							    "computer.",
							    0),
				       stl_printf("%d", disk));
		if (mnw.new_disc) {
			mnw.new_disc = 0;
			if (UTIL_verify_disk())
				waiting_for_disc = 0;
		}
		return this;
	}

	running = 1;
	const int r = install_files(next_index, current_disk, done_index);
	switch (r) {
	case k_install_done:
		running = 0;
		if (fresh_install)
			UTIL_write_usage_data_file();
		return owner->next_for_step(this);

	case k_install_next_disc:
		want_file_disk = next_index;
		waiting_for_disc = 1;
		if (!sim_info.dvd_path.empty()) {
			eject_dvd(sim_info.dvd_path);
			sim_info.dvd_path.clear();
		}
		return this;

	case k_install_failed: {
		const int a = UTIL_cancel_install(msgs.error_intro, msgs.error_options, msgs.error_stop_button,
						  msgs.error_stop_object, msgs.error_continue_button,
						  msgs.error_continue_object);
		owner->error = install_files_get_error(owner->error_text, true);
		if (a == 0)
			return this; // go on with the other files; the last page still reports the error
		running = 0;
		install_files_kill();
		// Only what this install made goes: the folder may hold what the
		// user (or another program) put there since it was checked.
		if (fresh_install)
			install_remove_created();
		return owner->next_for_step(this);
	}

	default: { // working, or every server backing off
		std::vector<std::pair<std::string, float>> rates;
		float done_kb = 0, total_kb = 0;
		install_get_download_rates(rates, done_kb, total_kb);
		// The caption names the file the install is at, from what is
		// written: the done index runs ahead to the files requested, and the
		// requests take most files at once.
		const install_progress_view view =
			UTIL_install_progress(install_files_front(), rates, done_kb, total_kb);
		screen.progress = view.bar;
		screen.progress_text = view.caption;
		screen.body = view.body;
		return this;
	}
	}
}

int any_run_install::check_can_close()
{
	return abort_alert(msgs.stop_question, msgs.stop_button, msgs.stop_object, msgs.continue_button,
			   msgs.continue_object);
}

void any_run_install::close()
{
	if (running) {
		install_files_kill();
		if (fresh_install)
			install_remove_created();
	}
	running = 0;
	waiting_for_disc = 0;
	// No install runs into the folder now, however it ended: nothing of
	// this page keeps it open (a disk holding it can be unmounted).
	ins_release_destination();
}

int UTIL_cancel_install(std::string general, std::string options, std::string stop_button, std::string stop_object,
			std::string continue_button, std::string continue_object)
{
	std::string specific;
	install_files_get_error(specific, false);
	const std::string text =
		UTL_string_sub(UTL_translate_string("%1:general error%\n\n%2:specific error%.\n\n%3:options%", 0),
			       general, specific, options);
	return abort_alert(text, stop_button, stop_object, continue_button, continue_object);
}
