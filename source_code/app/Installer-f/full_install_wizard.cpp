#include "app/Installer-f/full_install_wizard.h"

#include "app/Installer-f/wizard_dvd.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"

full_install_wizard::full_install_wizard(wizard_func* parent_) : wizard_collection(parent_)
{
	pages.push_back(new dvd_start(this));
}

full_install_wizard::~full_install_wizard() = default;

// ---------------------------------------------------------------------------
// The welcome page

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
		sim_info.files.clear();
		sim_info.dvd_path.clear();
		sim_info.release_folder.clear();
		sim_info.src = ins_src_none;
		sim_info.dir_version = 0;
	}
	if (sim_info.src == ins_src_none)
		UTIL_scan_dvd();

	screen.title = UTL_translate_string("Aviorel 10 Installer / Updater", 0);
	screen.back = nullptr;
	screen.next = nullptr;
	screen.show_prefs = 1;
	if (!all_aerocases.empty()) {
		screen.body = UTL_translate_string(
			"You already have Aviorel 10 installed on this computer.  What would you like to do?", 0);
		screen.choice_labels.push_back(UTL_translate_string("Install A Second Copy of Aviorel", 0));
		screen.choice_targets.push_back(wizard->next_for_step(this));
	} else if (!sim_info.dvd_path.empty()) {
		screen.body = UTL_string_sub(UTL_translate_string("Welcome to the Aviorel 10 Installer.  I will guide you "
								  "through the process of installing %1:install name%.",
								  0),
					     sim_info.release_folder);
		screen.next = wizard->next_for_step(this);
	} else {
		screen.body = UTL_translate_string("Welcome to the Aviorel 10 Installer.  I will guide you through the "
						   "process of installing Aviorel 10.",
						   0);
		screen.next = wizard->next_for_step(this);
	}
	return this;
}
