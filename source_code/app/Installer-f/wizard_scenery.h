#ifndef WIZARD_SCENERY_H
#define WIZARD_SCENERY_H

// The scenery wizard: adds and removes scenery tiles of an installed copy.
// Built by the entry for a folder given with the "SCN" mark (no parent), and
// by the full-install wizard with no folder.
//
// Built so far: the welcome page, which the wizard has only when it was given
// a folder. The copy picker, the map and the result page come with the
// wizard's other pages.

#include <string>

#include "app/Installer-f/wizard_framework.h"

class add_remove_scenery_wizard : public wizard_collection {
public:
	add_remove_scenery_wizard(const std::string& folder, wizard_func* parent);
	~add_remove_scenery_wizard() override;

	std::string folder; // the copy to change; empty: the user picks it
};

// The welcome page ("Welcome").
class add_remove_scenery_standalone_start : public wizard_func {
public:
	explicit add_remove_scenery_standalone_start(wizard_collection* wizard);
	wizard_func* go(wizard_screen& screen) override;
};

#endif
