#ifndef FULL_INSTALL_WIZARD_H
#define FULL_INSTALL_WIZARD_H

// The full-install wizard: what the installer shows when started without a
// folder. Its welcome page reads the installed copies when it opens and
// looks for a product DVD every frame while no source is known.
//
// Built so far: the welcome page. The pages of a new install and the
// sub-wizards its choices lead to come with the wizard's other pages.

#include "app/Installer-f/wizard_framework.h"

class full_install_wizard : public wizard_collection {
public:
	explicit full_install_wizard(wizard_func* parent);
	~full_install_wizard() override;
};

// The welcome page ("Welcome").
class dvd_start : public wizard_func {
public:
	explicit dvd_start(full_install_wizard* wizard);
	wizard_func* go(wizard_screen& screen) override;
	// Reads the installed copies again and empties dest_dir_path.
	wizard_func* open() override;

	full_install_wizard* wizard;
};

#endif
