// The install-information page: fetches the server list from the lookup
// service, picks the release folder, then fetches the release's zipped file
// directory from the chosen download server and reads it into sim_info. The
// transfers run on their own threads; the page polls them once per frame.

#include <string>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_dvd.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_texts.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_int_to_str.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_lookup.h"

namespace {

// A reader's result other than 0 and 5 after a good transfer: family 8, the
// reader's result as the value.
err_code_t reader_error(int result)
{
	return err_make(err_family_reader, result);
}

// stg's server index names no server of the list (an empty list, or an index
// from an earlier, longer one).
constexpr err_code_t k_err_no_such_server = err_make(err_family_installer, 20011);

} // namespace

// ---------------------------------------------------------------------------
// The download

download_directory::download_directory(bool demo_, bool cdn_mode_, bool beta_)
    : demo(demo_), cdn_mode(cdn_mode_), beta(beta_)
{
}

// Defined here, where the transfer's type is complete.
download_directory::~download_directory() = default;

void download_directory::do_work()
{
	switch (state) {
	case k_start:
		list_transfer = std::make_unique<UTL_http_get_file>(
			UTL_lookup_url(cdn_mode ? "/_lookup_10_/server_list_cdn.txt"
						: "/_lookup_10_/server_list_10.txt"),
			temp_path + "server_list_10.txt", false, "", nullptr);
		state = k_fetching_list;
		break;

	case k_fetching_list: {
		if (!list_transfer->is_done())
			break;
		if (!list_transfer->is_ok()) {
			error = list_transfer->get_error();
			list_transfer.reset();
			state = k_failed;
			break;
		}
		list_transfer.reset();
		const int r = UTL_read_server_list(temp_path + "server_list_10.txt", server_list);
		if (r == k_read_bad_header) {
			state = k_installer_too_old;
			break;
		}
		if (r != k_read_ok) {
			error = reader_error(r);
			state = k_failed;
			break;
		}
		sim_info.files.clear();
		sim_info.dvd_path.clear();
		sim_info.release_folder.clear();
		sim_info.src = ins_src_none;
		sim_info.product_kind = 0;
		sim_info.dir_version = -1;
		sim_info.release_folder = UTIL_release_folder(server_list, beta, demo);
		if (stg.server_idx < 0 || size_t(stg.server_idx) >= server_list.servers.size()) {
			error = k_err_no_such_server;
			state = k_failed;
			break;
		}
		const UTL_server_info& server = server_list.servers[size_t(stg.server_idx)];
		const std::string url = UTL_url_escape("http://" + server.host + server.base_path) +
					UTL_url_encode_path(sim_info.release_folder + "/directory.txt.zip");
		directory_transfer =
			std::make_unique<UTL_http_get_file>(url, temp_path + "directory.txt", true, "", nullptr);
		state = k_fetching_directory;
		break;
	}

	case k_fetching_directory: {
		if (!directory_transfer->is_done())
			break;
		if (!directory_transfer->is_ok()) {
			error = directory_transfer->get_error();
			directory_transfer.reset();
			state = k_failed;
			break;
		}
		if (cdn_mode)
			s_cdn_rate_bytes_sec = directory_transfer->get_dl_rate();
		directory_transfer.reset();
		const int r = UTL_read_directory(temp_path + "directory.txt", sim_info,
						 cdn_mode ? ins_src_cdn : ins_src_servers);
		if (r == k_read_ok) {
			state = k_done;
			current_disk = -1;
			if (cdn_mode)
				init_directory();
		} else if (r == k_read_bad_header) {
			state = k_installer_too_old;
		} else {
			error = reader_error(r);
			state = k_failed;
		}
		break;
	}

	default: // done, failed, installer too old: nothing more to do
		break;
	}
}

// ---------------------------------------------------------------------------
// What the page shows

std::string UTIL_release_folder(const UTL_server_info_list& list, bool beta, bool demo)
{
	if (beta)
		return list.beta_folder;
	if (demo)
		return list.demo_folder;
	return list.final_folder;
}

float UTIL_list_percent(bool started, float transfer_progress)
{
	if (!started || transfer_progress < 0)
		return 0;
	if (transfer_progress > 100)
		return 25;
	return 0.25f * transfer_progress;
}

float UTIL_directory_percent(float transfer_progress)
{
	if (transfer_progress < 0)
		return 25;
	if (transfer_progress > 100)
		return 100;
	return 25 + 0.75f * transfer_progress;
}

// ---------------------------------------------------------------------------
// The page

any_get_install_info_net::any_get_install_info_net(wizard_collection* owner_, bool cdn_mode_, bool demo_,
						   bool beta_allowed_, const any_get_install_info_net_msgs& msgs_)
    : wizard_func(owner_, "Check Servers"), cdn_mode(cdn_mode_), demo(demo_), beta_allowed(beta_allowed_), msgs(msgs_)
{
}

wizard_func* any_get_install_info_net::open()
{
	if (sim_info.src == ins_src_dvd)
		return owner->next_for_step(this);
	return this;
}

wizard_func* any_get_install_info_net::go(wizard_screen& screen)
{
	screen.title = msgs.title;
	screen.back = owner->prev_for_step(this);
	screen.next = nullptr;
	if (!dir)
		dir = std::make_unique<download_directory>(demo, cdn_mode, beta_allowed && stg.get_beta);

	switch (dir->state) {
	case download_directory::k_start:
	case download_directory::k_fetching_list:
		screen.body = msgs.contacting;
		screen.progress = UTIL_list_percent(dir->list_transfer != nullptr,
						    dir->list_transfer ? dir->list_transfer->get_progress() : 0) *
				  0.01f;
		dir->do_work();
		return this;

	case download_directory::k_fetching_directory: {
		const float percent = UTIL_directory_percent(dir->directory_transfer->get_progress());
		std::string whole;
		int_to_str(int(percent), &whole, 1, str_format_none, 0);
		screen.progress_text = UTL_string_sub(msgs.progress, whole);
		screen.progress = percent * 0.01f;
		const size_t idx = size_t(stg.server_idx);
		screen.body = UTL_string_sub(msgs.downloading, idx < server_list.servers.size()
								       ? server_list.servers[idx].display_name
								       : std::string());
		dir->do_work();
		return this;
	}

	case download_directory::k_done:
		dir.reset();
		return owner->next_for_step(this);

	case download_directory::k_failed:
		owner->error = dir->error;
		owner->error_text = error_str(dir->error);
		dir.reset();
		return owner->pages.back();

	default: // the installer is too old: say so, open the newer installer's page, quit
		new_format(demo);
		return this;
	}
}

void any_get_install_info_net::close()
{
	dir.reset();
}

int any_get_install_info_net::skip_back()
{
	return 1;
}
