#ifndef FULL_INSTALL_WIZARD_H
#define FULL_INSTALL_WIZARD_H

// The full-install wizard: what the installer shows when started without a
// folder. It installs a new copy from the product DVD when one is mounted,
// else from the download servers; with copies installed its welcome page is a
// menu that also leads to running the simulator, the scenery wizard, the
// update wizard and a second install. Main thread only.
//
//   welcome -> install information (passes over itself for a DVD) ->
//   install location -> agreement -> scenery -> install run -> result
//
// The sub-wizards are built with the wizard, each with the welcome page as
// parent, and live until the program ends; the result page replaces the
// update sub-wizard by one for the copy just installed.

#include <memory>

#include "app/Installer-f/wizard_framework.h"

class net_update_wizard;
class run_sim_wizard;
class add_remove_scenery_wizard;

class full_install_wizard : public wizard_collection {
public:
	explicit full_install_wizard(wizard_func* parent);
	~full_install_wizard() override;

	// The sub-wizards, torn down in the reverse of this order before the
	// base deletes the pages (their parent is the welcome page).
	std::unique_ptr<net_update_wizard> update;
	std::unique_ptr<run_sim_wizard> run_sim;
	std::unique_ptr<add_remove_scenery_wizard> scenery;
};

// The welcome page ("Welcome"): a menu when copies are installed, else the
// new install. A disc of global scenery alone (its directory's product kind
// 2) offers a copy only its scenery, and without a copy tells the user to
// install the simulator first.
class dvd_start : public wizard_func {
public:
	explicit dvd_start(full_install_wizard* wizard);
	wizard_func* go(wizard_screen& screen) override;
	// Reads the installed copies again and empties dest_dir_path.
	wizard_func* open() override;

	full_install_wizard* wizard;
	// UTIL_scan_dvd found nothing readable: not asked again until a disc
	// comes, so a bad disc is not read and logged every frame.
	int scan_failed = 0;
};

// The scenery page ("Select Scenery"): the map and the disk space.
class dvd_scenery_install : public wizard_func {
public:
	explicit dvd_scenery_install(wizard_collection* wizard);
	// Completes the checksum pass over the new folder, then the sizes.
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
};

// The result page ("Finish").
class dvd_done_install : public wizard_func {
public:
	explicit dvd_done_install(full_install_wizard* wizard);
	// Replaces the update sub-wizard by one for dest_dir_path.
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
	// Clears the wizard's error, so a later run starts clean.
	void close() override;

	full_install_wizard* wizard;
};

#endif
