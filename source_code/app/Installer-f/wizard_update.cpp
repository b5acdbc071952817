#include "app/Installer-f/wizard_update.h"

#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_translate.h"

net_update_wizard::net_update_wizard(const std::string& folder_, wizard_func* parent_)
	: wizard_collection(parent_), folder(folder_)
{
	if (!parent_)
		pages.push_back(new net_start(this));
}

net_update_wizard::~net_update_wizard() = default;

// ---------------------------------------------------------------------------
// The welcome page

net_start::net_start(net_update_wizard* wizard_) : wizard_func(wizard_, "Welcome"), wizard(wizard_) {}

wizard_func* net_start::open()
{
	UTL_locate_all_aviorels(all_aerocases);
	return this;
}

wizard_func* net_start::go(wizard_screen& screen)
{
	dest_dir_path = wizard->folder;
	screen.title = UTL_translate_string("Aviorel 10 Web Updater", 0);
	screen.body = UTL_translate_string(
		"I will guide you through the process of updating your copy of Aviorel 10 to the latest version.", 0);
	screen.show_prefs = 1;
	screen.back = wizard->prev_for_step(this);
	screen.next = wizard->next_for_step(this);
	return this;
}
