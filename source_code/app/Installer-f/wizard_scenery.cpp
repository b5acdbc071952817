// The scenery wizard.
//
//   wizard     the page list with the shared pages' flags and texts
//   pages      welcome, copy picker, map, result
//   texts      scenery_result_text: the result page's words by what was done

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_map.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_scenery.h"
#include "app/Installer-f/wizard_texts.h"
#include "app/Installer-f/wizard_update.h"

#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/butn.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_translate.h"

namespace {

std::string tr(const char* english)
{
	return UTL_translate_string(english, 0);
}

// The shared pages' texts are built from pieces.
[[maybe_unused]] std::string tr(const std::string& english)
{
	return UTL_translate_string(english.c_str(), 0);
}

const char* const k_beta_label =
	"|Check for new betas as well as updates. Leave this off unless you want to participate "
	"in the Aviorel beta program!";

} // namespace

// ---------------------------------------------------------------------------
// Wizard

add_remove_scenery_wizard::add_remove_scenery_wizard(const std::string& folder_, wizard_func* parent_)
    : wizard_collection(parent_), folder(folder_)
{
	// prev_for_step and next_for_step walk this list, so the push order below is the page order.
	// The welcome page is first only when a folder was given.
	if (!folder.empty())
		pages.push_back(new add_remove_scenery_standalone_start(this));
	any_get_install_info_net_msgs info;
	info.title = tr("Search for Updates");
	// The sentence is put together before translation, so the lookup key includes
	// k_maker_web_site's value. This is why tr also takes a std::string.
	info.contacting = tr(std::string("I am contacting ") + k_maker_web_site + " to find an update server.");
	info.downloading = tr("I am downloading patch info from %1:server name%.");
	info.progress = tr("I am downloading product information and I am %1:progress%% done checking.");
	pages.push_back(new any_get_install_info_net(this, true, false, false, info));
	pages.push_back(new dvd_pick_scenery(this, folder));
	any_checksum_msgs sums;
	sums.title = tr("Scanning Aviorel 10 for Installed Scenery");
	sums.scanning =
		tr("I am scanning %1:install folder% to see what scenery you already have installed.\n\nNote: I "
		   "am only checking for the scenery that comes with Aviorel.  This scan will not show any custom "
		   "scenery add-ons that you have installed.");
	any_checksum_config config;
	// The scan skips the simulator files and only asks whether each scenery file exists, not
	// whether its contents match.
	config.want_sim = 0;
	config.want_scenery = 1;
	config.want_split = 1;
	config.exists_only = 1;
	pages.push_back(new any_checksum(this, config, sums));
	pages.push_back(new dvd_edit_scenery(this));
	any_run_install_msgs run;
	run.stop_question =
		tr("Are you sure you want to stop scenery installation?  You can add or remove more scenery "
		   "later.");
	run.stop_button = tr("Stop");
	run.stop_object = tr("the scenery install.");
	run.continue_button = tr("Continue");
	run.continue_object = tr("the scenery install.");
	run.title = tr("Installing New Scenery");
	// This is the title used when the run has to ask for another disc, which the scenery install
	// may need.
	run.disc_title = tr("Installing Scenery - Please change DVDs");
	run.error_intro = tr("An error occurred during scenery installation:");
	run.error_options =
		tr("You can continue with the installation and attempt to reinstall the damaged files later, "
		   "or you can stop the installation");
	run.error_stop_button = tr("Stop");
	run.error_stop_object = tr("the scenery install.");
	run.error_continue_button = tr("Continue");
	run.error_continue_object = tr("the scenery install.");
	pages.push_back(new any_run_install(this, 0, run));
	pages.push_back(new dvd_done_scenery(this));
}

add_remove_scenery_wizard::~add_remove_scenery_wizard() = default;

// ---------------------------------------------------------------------------
// Welcome

add_remove_scenery_standalone_start::add_remove_scenery_standalone_start(wizard_collection* wizard)
    : wizard_func(wizard, "Welcome")
{
}

wizard_func* add_remove_scenery_standalone_start::go(wizard_screen& screen)
{
	screen.title = tr("Aviorel 10 Installer");
	screen.show_prefs = 1;
	screen.body =
		tr("Welcome to the Aviorel 10 Installer / Updater.  I will guide you through the process of adding "
		   "and removing scenery.");
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	return this;
}

// ---------------------------------------------------------------------------
// Copy picker

dvd_pick_scenery::dvd_pick_scenery(wizard_collection* wizard, const std::string& folder_)
    : wizard_func(wizard, "Select Aviorel"), folder(folder_)
{
}

wizard_func* dvd_pick_scenery::go(wizard_screen& screen)
{
	screen.title = tr("Select Aviorel 10 to Add or Remove Scenery");
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	// With a folder this frame draws nothing. dest_dir_path is set and the following page is
	// returned at once, and skip_back makes Back pass over the page again.
	if (!folder.empty()) {
		dest_dir_path = folder;
		return owner->next_for_step(this);
	}
	// A lone copy is preselected, but the picker still runs so the user sees which copy will be
	// changed. If dest_dir_path is still empty afterwards, Next is withheld.
	if (all_aerocases.size() == 1)
		dest_dir_path = all_aerocases[0];
	UTIL_pick_install();
	if (dest_dir_path.empty())
		screen.next = nullptr;
	// Two or more copies get the please-pick wording; one or none get the found-this-copy wording.
	if (all_aerocases.size() >= 2)
		screen.body = tr("You have more than one copy of Aviorel 10 installed on this computer.  ") +
			      tr("Please pick which copy of Aviorel 10 you would like to add scenery to.");
	else
		screen.body = tr("I found the following copy of Aviorel 10 to add scenery to.");
	return this;
}

int dvd_pick_scenery::skip_back()
{
	// Returns 1 only when a folder was given, since going back onto this page would just forward
	// again.
	return folder.empty() ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Map

dvd_edit_scenery::dvd_edit_scenery(wizard_collection* wizard) : wizard_func(wizard, "Select New Scenery") {}

// Entering the map loads the selection from the copy's installed scenery and then recomputes the
// disk sizes. The map and the disk report therefore start from what is on disk.
wizard_func* dvd_edit_scenery::open()
{
	scenery_from_install(0);
	recalc_disk_sizes();
	return this;
}

wizard_func* dvd_edit_scenery::go(wizard_screen& screen)
{
	UTIL_world_map();
	screen.body =
		tr("Click on the world map to select what scenery you would like to install.  Scenery that you "
		   "deselect will be removed; scenery that you select will be installed.  If you fly into an area "
		   "with no scenery installed, you will see only ocean.");
	screen.title = tr("Select Scenery");
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	// Next is withheld whenever UTIL_disk_space answers 0, which includes free space exactly equal
	// to the need. If the volume cannot be queried, the answer is 1 and Next stays.
	if (!UTIL_disk_space(tr("You have enough free disk space to install this scenery."),
			     tr("You do not have enough free disk space to install this scenery.")))
		screen.next = nullptr;
	return this;
}

// ---------------------------------------------------------------------------
// Result

dvd_done_scenery::dvd_done_scenery(wizard_collection* wizard) : wizard_func(wizard, "Finish") {}

// Defined here, where the update wizard's type is complete.
dvd_done_scenery::~dvd_done_scenery() = default;

wizard_func* dvd_done_scenery::go(wizard_screen& screen)
{
	screen.title = tr("Finished With Add/Remove Scenery");
	// The wording follows the files_to_get and files_to_delete counts left by the install run,
	// together with the wizard's error.
	screen.body = scenery_result_text(stg.files_to_get, stg.files_to_delete, owner->error);
	if (!err_is_ok(owner->error)) {
		UTIL_show_failure(screen, owner->error_text);
	} else {
		// The update wizard is built once, with this wizard's parent and a non-empty folder, so it
		// has neither a welcome page nor a picker. Its first page is install information.
		if (!update)
			update = std::make_unique<net_update_wizard>(dest_dir_path, owner->parent);
		// One update wizard serves every run of this wizard: it works on the
		// copy just changed, never on the one of an earlier run.
		update->folder = dest_dir_path;
		screen.choice_labels.push_back(tr("Check For Updates"));
		// A choice with no page would end the program.
		screen.choice_targets.push_back(update->pages.empty() ? this : update->pages.front());
		screen.choice_labels.push_back(tr("Run Aviorel Now"));
		screen.choice_targets.push_back(k_wizard_run_sim);
		BTN_bool(250, 100, &stg.get_beta, tr(k_beta_label), 0);
	}
	// Back returns to this wizard's parent, not to the install run, and Next quits.
	screen.back = owner->parent;
	screen.next = k_wizard_quit;
	return this;
}

void dvd_done_scenery::close()
{
	// Both the code and the text are reset, so the next pass does not show this run's failure.
	owner->error = k_no_err;
	owner->error_text.clear();
}

// ---------------------------------------------------------------------------
// Texts

std::string scenery_result_text(int files_to_get, int files_to_delete, err_code_t error)
{
	// Only positive counts count as work; zero counts fall through to the "updating" wording.
	// Example: get 3, delete 0, with a bad-network error, gives "errors while installing" followed
	// by the check-your-connection sentence.
	const bool get = files_to_get > 0, del = files_to_delete > 0;
	if (error != k_no_err) {
		std::string body;
		if (get && del)
			body = tr("There were errors while adding and removing your scenery.");
		else if (get)
			body = tr("There were errors while installing your scenery.");
		else if (del)
			body = tr("There were errors while removing your scenery.");
		else
			body = tr("There were errors while updating your scenery.");
		// This chooses between the connection advice and the try-later advice. Both begin with two
		// spaces so they join the first sentence.
		if (UTL_http_is_error_bad_net(error))
			body += tr(
				"  Some of your scenery may not be usable.  Please check your internet connection and try "
				"again, or contact Merovan tech support for help.");
		else
			body += tr("  Some of your scenery may not be usable.  Please try the installer again later or "
				   "contact Merovan tech support for help.");
		return body;
	}
	if (get && del)
		return tr("I have successfully added and removed scenery to match your choices on the map.");
	if (get)
		return tr("I have successfully installed more scenery to match your choices on the map.");
	if (del)
		return tr("I have successfully removed scenery to match your choices on the map.");
	return tr("I have successfully updated scenery to match your choices on the map.");
}
