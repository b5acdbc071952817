// The full-install wizard.
//
//   wizard     the page list with the shared pages' flags and texts, and the
//              three sub-wizards
//   pages      welcome, scenery, result

#include "app/Installer-f/full_install_wizard.h"
#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_dvd.h"
#include "app/Installer-f/wizard_map.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_run_sim.h"
#include "app/Installer-f/wizard_scenery.h"
#include "app/Installer-f/wizard_texts.h"
#include "app/Installer-f/wizard_update.h"

#include <thread>

#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/butn.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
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

// The first page of a sub-wizard, for a choice: a choice with no page would
// end the program, so a sub-wizard without pages leaves the user on `here`.
wizard_func* first_page(const wizard_collection* w, wizard_func* here)
{
	return w == nullptr || w->pages.empty() ? here : w->pages.front();
}

} // namespace

// ---------------------------------------------------------------------------
// Wizard

full_install_wizard::full_install_wizard(wizard_func* parent_) : wizard_collection(parent_)
{
	dvd_start* start = new dvd_start(this);
	pages.push_back(start);
	any_get_install_info_net_msgs info;
	info.title = tr("Search for Updates");
	info.contacting = tr(std::string("I am contacting ") + k_maker_web_site + " to find an update server.");
	info.downloading = tr("I am downloading patch info from %1:server name%.");
	info.progress = tr("I am downloading product information and I am %1:progress%% done checking.");
	pages.push_back(new any_get_install_info_net(this, true, false, false, info));

	any_pick_install_msgs where;
	where.install_name = "Aviorel 10";
	where.name_prompt = tr("Please pick a name for your Aviorel 10 installation...");
	where.folder_prompt = tr("Pick a folder to install Aviorel 10 into.");
	where.space_ok = tr("You have enough free disk space to install Aviorel 10 at this location.");
	where.space_short =
		tr("You do not have enough free disk space to install Aviorel 10 at this location.  You can "
		   "install to a different location, or save disk space by installing only some of the "
		   "global scenery.");
	pages.push_back(new any_pick_install(this, 0, 0, where));

	pages.push_back(new see_eula(this, 0, 1));
	pages.push_back(new dvd_scenery_install(this));
	any_run_install_msgs run;
	run.stop_question = tr("Are you sure you want to cancel the installation?  This will delete the partially "
			       "installed copy of Aviorel 10.");
	run.stop_button = tr("Cancel");
	run.stop_object = tr("the installation and delete partial installation.");
	run.continue_button = tr("Continue");
	run.continue_object = tr("the installation process.");
	run.title = tr("Installing Aviorel");
	run.disc_title = tr("Installing Scenery - Please change DVDs");
	run.error_intro = tr("An error occurred during installation:");
	run.error_options =
		tr("You can continue with the installation and attempt to repair the damaged files later, or "
		   "you can cancel the installation.");
	run.error_stop_button = tr("Cancel");
	run.error_stop_object = tr("the install.");
	run.error_continue_button = tr("Continue");
	run.error_continue_object = tr("the install.");
	pages.push_back(new any_run_install(this, 1, run));
	pages.push_back(new dvd_done_install(this));

	update = std::make_unique<net_update_wizard>(std::string(), start);
	run_sim = std::make_unique<run_sim_wizard>(start, 1);
	scenery = std::make_unique<add_remove_scenery_wizard>(std::string(), start);
}

// Defined here, where the sub-wizards' types are complete.
full_install_wizard::~full_install_wizard() = default;

// ---------------------------------------------------------------------------
// Welcome

dvd_start::dvd_start(full_install_wizard* wizard_) : wizard_func(wizard_, "Welcome"), wizard(wizard_) {}

wizard_func* dvd_start::open()
{
	UTL_locate_all_aviorels(all_aerocases);
	dest_dir_path.clear();
	return this;
}

wizard_func* dvd_start::go(wizard_screen& screen)
{
	// A disc came: forget the current source, so the disc is read below.
	if (mnw.new_disc) {
		mnw.new_disc = 0;
		sim_info.product_kind = 0;
		sim_info.files.clear();
		sim_info.dvd_path.clear();
		sim_info.release_folder.clear();
		sim_info.src = ins_src_none;
		sim_info.dir_version = 0;
		scan_failed = 0;
	}
	// While no source is known a product DVD is looked for every frame; a
	// disc that could not be read is left alone until another one comes.
	if (sim_info.src == ins_src_none && !scan_failed) {
		const int result = UTIL_scan_dvd();
		if (result != k_read_ok && result != k_dvd_no_disc)
			scan_failed = 1;
	}

	screen.title = tr("Aviorel 10 Installer / Updater");
	screen.back = nullptr;
	screen.next = nullptr;
	screen.show_prefs = 1;
	// A disc of global scenery alone adds scenery to a copy: it can neither
	// update one nor install the simulator.
	const bool scenery_disc = sim_info.src == ins_src_dvd && sim_info.product_kind == 2;
	if (!all_aerocases.empty()) {
		screen.body = tr("You already have Aviorel 10 installed on this computer.  What would you like to do?");
		screen.choice_labels.push_back(tr("Run Aviorel Now"));
		screen.choice_targets.push_back(first_page(wizard->run_sim.get(), this));
		screen.choice_labels.push_back(tr("Add Or Remove Scenery"));
		screen.choice_targets.push_back(first_page(wizard->scenery.get(), this));
		if (!scenery_disc) {
			screen.choice_labels.push_back(tr("Update Aviorel"));
			screen.choice_targets.push_back(first_page(wizard->update.get(), this));
			screen.choice_labels.push_back(tr("Install A Second Copy of Aviorel"));
			screen.choice_targets.push_back(wizard->next_for_step(this));
		}
	} else if (scenery_disc) {
		screen.body =
			tr("Welcome to the Aviorel 10 Installer.  This disc carries global scenery for Aviorel 10, and "
			   "Aviorel 10 itself must be installed first.  Please install Aviorel 10, then start this "
			   "installer again to add the scenery from this disc.");
	} else if (!sim_info.dvd_path.empty() && sim_info.src == ins_src_dvd) {
		// A disc that could not be read leaves its path behind but names no
		// release: it is no source, and the plain welcome shows.
		screen.body =
			UTL_string_sub(tr("Welcome to the Aviorel 10 Installer.  I will guide you through the process "
					  "of installing %1:install name%."),
				       sim_info.release_folder);
		screen.next = wizard->next_for_step(this);
	} else {
		screen.body =
			tr("Welcome to the Aviorel 10 Installer.  I will guide you through the process of installing "
			   "Aviorel 10.");
		screen.next = wizard->next_for_step(this);
	}
	return this;
}

// ---------------------------------------------------------------------------
// Scenery

dvd_scenery_install::dvd_scenery_install(wizard_collection* wizard) : wizard_func(wizard, "Select Scenery") {}

wizard_func* dvd_scenery_install::open()
{
	// The new folder does not exist yet: the pass marks every file absent.
	// It must be complete before the map's sizes mean anything; a file that
	// could not be checked is passed over.
	int index = 0;
	float progress = 0;
	while (checksum_directory(index, 0, progress) != k_checksum_done)
		std::this_thread::yield();
	recalc_disk_sizes();
	return this;
}

wizard_func* dvd_scenery_install::go(wizard_screen& screen)
{
	UTIL_world_map();
	screen.body =
		tr("Please pick the scenery you would like to install now.  You can use this installer to add more "
		   "scenery or remove scenery later.  If you fly into an area with no scenery installed, you will "
		   "see only ocean.\n\nClick on the world map to pick select regions to install.");
	screen.title = tr("Select Scenery");
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	if (!UTIL_disk_space(
		    tr("You have enough free disk space to install Aviorel 10 with the selected scenery."),
		    tr("You do not have enough free disk space to install Aviorel 10 with the selected scenery; "
		       "change the install location to another hard driver or select less scenery.")))
		screen.next = nullptr;
	return this;
}

// ---------------------------------------------------------------------------
// Result

dvd_done_install::dvd_done_install(full_install_wizard* wizard_) : wizard_func(wizard_, "Finish"), wizard(wizard_) {}

wizard_func* dvd_done_install::open()
{
	// The update sub-wizard is replaced while none of its pages is current.
	if (wizard->update)
		for (wizard_func* p : wizard->update->pages)
			rel_assert(p != g_wizard);
	wizard->update = std::make_unique<net_update_wizard>(dest_dir_path, wizard->pages.front());
	return this;
}

wizard_func* dvd_done_install::go(wizard_screen& screen)
{
	screen.back = wizard->pages.front();
	screen.next = k_wizard_quit;
	screen.title = tr("Finished Installing Aviorel");
	if (!err_is_ok(owner->error)) {
		screen.body =
			UTL_http_is_error_bad_net(owner->error)
				? tr("There was a problem installing Aviorel 10.  Please check your internet connection "
				     "and try again, or contact Merovan tech support for help.")
				: tr("There was a problem installing Aviorel 10.  Please try the installer again later "
				     "or contact Merovan tech support for help.");
		UTIL_show_failure(screen, owner->error_text);
		return this;
	}
	screen.body = tr("Installation was successful.");
	if (sim_info.src == ins_src_dvd) {
		screen.choice_labels.push_back(tr("Check For Updates"));
		screen.choice_targets.push_back(first_page(wizard->update.get(), this));
		BTN_bool(250, 100, &stg.get_beta, tr(k_beta_label), 0);
	}
	screen.choice_labels.push_back(tr("Run Aviorel Now"));
	screen.choice_targets.push_back(k_wizard_run_sim);
	return this;
}

void dvd_done_install::close()
{
	owner->error = k_no_err;
	owner->error_text.clear();
}
