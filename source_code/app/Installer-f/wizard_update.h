#ifndef WIZARD_UPDATE_H
#define WIZARD_UPDATE_H

// The update wizard: brings an installed copy up to date from the download
// servers. Built by the entry for a folder given with "-path" (no parent),
// and by the full-install and scenery wizards.
//
// Built so far: the welcome page, which the wizard has only when it has no
// parent. The copy picker, the shared pages, the disk-space and result pages
// come with the wizard's other pages.

#include <string>

#include "app/Installer-f/wizard_framework.h"

class net_update_wizard : public wizard_collection {
public:
	net_update_wizard(const std::string& folder, wizard_func* parent);
	~net_update_wizard() override;

	std::string folder; // the copy to update; empty: the user picks it
};

// The welcome page ("Welcome"): names the copy to update (dest_dir_path =
// the wizard's folder, every frame) and holds the beta opt-in.
class net_start : public wizard_func {
public:
	explicit net_start(net_update_wizard* wizard);
	wizard_func* go(wizard_screen& screen) override;
	// Reads the installed copies again.
	wizard_func* open() override;

	net_update_wizard* wizard;
};

#endif
