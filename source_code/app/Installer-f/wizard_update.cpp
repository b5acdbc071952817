// The update wizard and its own pages: welcome, copy picker, disk space and
// result. The shared pages between them (install information, checksum,
// install run) are built with this wizard's flags and texts.

#include <cerrno>
#include <string>
#include <utility>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_texts.h"
#include "app/Installer-f/wizard_update.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/butn.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_translate.h"

const char* const k_update_beta_label = "|Check for new betas as well as updates. Leave this off unless you want to "
					"participate in the Aviorel beta program!";

namespace {

std::string tr(const std::string& english)
{
	return UTL_translate_string(english, 0);
}

// A shared page as this wizard builds it: the wizard's rule runs first
// whenever the page opens.
template <class Page>
class update_page : public Page {
public:
	// The remaining constructor arguments go unchanged to the shared page. The wizard pointer is
	// kept with its own type, so open can call page_opening without a cast.
	template <class... Args>
	explicit update_page(net_update_wizard* wizard_, Args&&... args)
	    : Page(wizard_, std::forward<Args>(args)...), wizard(wizard_)
	{
	}
	wizard_func* open() override
	{
		// page_opening runs before the page's own open, so a DVD source is cleared and
		// dest_dir_path is filled before the shared page reads them.
		wizard->page_opening();
		return Page::open();
	}

	net_update_wizard* wizard;
};

// No page works on an empty folder, which would be the working directory:
// the wizard's last page reports it.
wizard_func* fail_without_folder(wizard_collection* owner)
{
	// EINVAL marks the missing folder, and its text is stored so that net_done can show it.
	// Returning the last page jumps straight to the result.
	owner->error = err_from_errno(EINVAL);
	owner->error_text = error_str(owner->error);
	return owner->pages.back();
}

} // namespace

// ---------------------------------------------------------------------------
// The wizard

net_update_wizard::net_update_wizard(const std::string& folder_, wizard_func* parent_)
    : wizard_collection(parent_), folder(folder_)
{
	// Without a parent the wizard needs its own welcome page; without a folder the user has to
	// pick the copy.
	if (!parent_)
		pages.push_back(new net_start(this));
	if (folder.empty())
		pages.push_back(new net_pick_dest(this));

	any_get_install_info_net_msgs info;
	info.title = tr("Search for Updates");
	info.contacting = tr(std::string("I am contacting ") + k_maker_web_site + " to find an update server.");
	info.downloading = tr("I am downloading patch info from %1:server name%.");
	info.progress = tr("I am checking the net for the latest version of Aviorel 10 right now, and I am "
			   "%1:progress%% done checking.");
	pages.push_back(new update_page<any_get_install_info_net>(this, false, false, true, info));

	any_checksum_msgs scan;
	scan.title = tr("Checking Installed Files");
	scan.scanning = tr("I am scanning %1:folder path% to see what files need updating.");
	pages.push_back(new update_page<any_checksum>(this, any_checksum_config{1, 1, 1, 0}, scan));

	pages.push_back(new net_check_disk(this));

	any_run_install_msgs run;
	run.stop_question =
		tr("Are you sure you want to stop the update? Aviorel 10 will not be usable until the update "
		   "is finished.  You can resume the update later.");
	run.stop_button = tr("Stop");
	run.stop_object = tr("the update.");
	run.continue_button = tr("Continue");
	run.continue_object = tr("the update process.");
	run.title = tr("Updating");
	run.disc_title.clear(); // the update never reads a DVD
	run.error_intro = tr("An error occurred during update:");
	run.error_options = tr("You can continue with the update and attempt to repair the damaged files later, or you "
			       "can stop the update and try again later.");
	run.error_stop_button = tr("Cancel");
	run.error_stop_object = tr("the update.");
	run.error_continue_button = tr("Continue");
	run.error_continue_object = tr("the update.");
	pages.push_back(new update_page<any_run_install>(this, 0, run));

	pages.push_back(new net_done(this));
}

net_update_wizard::~net_update_wizard() = default;

void net_update_wizard::page_opening()
{
	// Only a DVD source is reset; any other source stays as it was.
	if (sim_info.src == ins_src_dvd)
		sim_info.src = ins_src_none;
	// This only fills an empty dest_dir_path, so a copy that is already chosen is kept.
	if (parent && !folder.empty() && dest_dir_path.empty())
		dest_dir_path = folder;
}

// ---------------------------------------------------------------------------
// Welcome

net_start::net_start(net_update_wizard* wizard_) : wizard_func(wizard_, "Welcome"), wizard(wizard_) {}

wizard_func* net_start::open()
{
	wizard->page_opening();
	// all_aerocases is refilled each time the welcome page opens, so the picker's wording and
	// choices reflect the copies found now.
	UTL_locate_all_aviorels(all_aerocases);
	return this;
}

wizard_func* net_start::go(wizard_screen& screen)
{
	// This runs on every frame. With no folder it empties dest_dir_path, dropping any earlier
	// copy, so the picker has to choose again.
	dest_dir_path = wizard->folder;
	screen.title = tr("Aviorel 10 Web Updater");
	screen.body =
		tr("I will guide you through the process of updating your copy of Aviorel 10 to the latest version.");
	screen.show_prefs = 1;
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	BTN_bool(250, 400, &stg.get_beta, tr(k_update_beta_label), 0);
	return this;
}

// ---------------------------------------------------------------------------
// Copy picker

net_pick_dest::net_pick_dest(net_update_wizard* wizard_) : wizard_func(wizard_, "Pick Destination") {}

wizard_func* net_pick_dest::open()
{
	static_cast<net_update_wizard*>(owner)->page_opening();
	return this;
}

wizard_func* net_pick_dest::go(wizard_screen& screen)
{
	screen.title = tr("Pick Destination");
	screen.show_prefs = 1;
	if (all_aerocases.size() >= 2)
		screen.body = tr("You have more than one copy of Aviorel 10 installed on this computer.  ") +
			      tr("Please select which copy of Aviorel 10 you would like to update.");
	else
		screen.body = tr("I found the following copy of Aviorel 10 to update.");
	UTIL_pick_install();
	BTN_bool(250, 100, &stg.get_beta, tr(k_update_beta_label), 0);
	screen.back = owner->prev_for_step(this);
	// Next stays null until the picker has left a copy in dest_dir_path.
	screen.next = dest_dir_path.empty() ? nullptr : owner->next_for_step(this);
	return this;
}

// ---------------------------------------------------------------------------
// Disk space

net_check_disk::net_check_disk(net_update_wizard* wizard_) : wizard_func(wizard_, "Check Disk Space") {}

wizard_func* net_check_disk::open()
{
	static_cast<net_update_wizard*>(owner)->page_opening();
	// The sizes are computed only when there is a folder; otherwise go ends the wizard with an
	// error.
	if (!dest_dir_path.empty()) {
		scenery_from_install(0);
		recalc_disk_sizes();
	}
	return this;
}

wizard_func* net_check_disk::go(wizard_screen& screen)
{
	screen.title = tr("Check Disk Space");
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	// This is checked before the counts so that an empty folder is reported as an error. Otherwise
	// both counts could be zero and the copy would be called up to date.
	if (dest_dir_path.empty())
		return fail_without_folder(owner);
	// Nothing to download and nothing to delete: straight to the result.
	if (stg.files_to_get == 0 && stg.files_to_delete == 0)
		return owner->pages.back();

	// An answer of 0, meaning free space does not exceed the need, withholds Next and swaps in the
	// not-enough-space text. A volume that cannot be queried answers 1 and the update goes on.
	const int ok = UTIL_disk_space(tr("You have enough free disk space to update Aviorel 10"),
				       tr("You do not have enough free disk space to update Aviorel 10."));
	if (ok) {
		screen.body =
			UTL_string_sub(tr("You are about to download %1:download size% of compressed data to update "
					  "to %2:install name%."),
				       UTIL_size_text(stg.download_kb), sim_info.release_folder);
	} else {
		screen.next = nullptr;
		screen.body =
			tr("There is a newer version of Aviorel 10 available, but you do not have enough free disk "
			   "space to download and install the update.\n\nPlease free some space on your hard drive.");
	}
	return this;
}

// ---------------------------------------------------------------------------
// Result

net_done::net_done(net_update_wizard* wizard_) : wizard_func(wizard_, "Finish") {}

wizard_func* net_done::open()
{
	static_cast<net_update_wizard*>(owner)->page_opening();
	return this;
}

wizard_func* net_done::go(wizard_screen& screen)
{
	// Back leads to the wizard's parent and Next quits, whatever the outcome.
	screen.back = owner->parent;
	screen.next = k_wizard_quit;
	screen.title = tr("Finshed Web Update");

	// The error is checked first, because the counts from a failed run do not say what was
	// actually done.
	if (!err_is_ok(owner->error)) {
		screen.body =
			UTL_http_is_error_bad_net(owner->error)
				? tr("There was a problem updating Aviorel.  Please check your internet connection "
				     "and try again, or contact Merovan tech support for help.")
				: tr("There was a problem updating Aviorel.  Please try the updater again later or "
				     "contact Merovan tech support for help.");
		UTIL_show_failure(screen, owner->error_text);
		return this;
	}

	// Any file to add or delete means the copy was changed. Both counts at zero mean the checksum
	// found nothing to do.
	if (stg.files_to_get != 0 || stg.files_to_delete != 0)
		screen.body = UTL_string_sub(tr("I have finished updating %1:install path%."), dest_dir_path);
	else
		screen.body = UTL_string_sub(tr("This copy of Aviorel (%1:install path%) is already up to date."),
					     dest_dir_path);
	screen.choice_labels.push_back(tr("Fly Aviorel Now"));
	screen.choice_targets.push_back(k_wizard_run_sim);
	return this;
}

void net_done::close()
{
	owner->error = k_no_err;
	owner->error_text.clear();
}
