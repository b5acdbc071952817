#include "app/Installer-f/wizard_scenery.h"

#include "core/utils/UTL_translate.h"

add_remove_scenery_wizard::add_remove_scenery_wizard(const std::string& folder_, wizard_func* parent_)
	: wizard_collection(parent_), folder(folder_)
{
	if (!folder.empty())
		pages.push_back(new add_remove_scenery_standalone_start(this));
}

add_remove_scenery_wizard::~add_remove_scenery_wizard() = default;

// ---------------------------------------------------------------------------
// The welcome page

add_remove_scenery_standalone_start::add_remove_scenery_standalone_start(wizard_collection* wizard)
	: wizard_func(wizard, "Welcome")
{
}

wizard_func* add_remove_scenery_standalone_start::go(wizard_screen& screen)
{
	screen.title = UTL_translate_string("Aviorel 10 Installer", 0);
	screen.show_prefs = 1;
	screen.body = UTL_translate_string("Welcome to the Aviorel 10 Installer / Updater.  I will guide you through the "
					   "process of adding and removing scenery.",
					   0);
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);
	return this;
}
