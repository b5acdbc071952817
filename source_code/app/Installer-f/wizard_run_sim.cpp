// The run-simulator wizard and its one page.

#include "app/Installer-f/wizard_run_sim.h"

#include <string>

#include "app/Installer-f/wizard_pages.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_translate.h"

run_sim_wizard::run_sim_wizard(wizard_func* parent_, int demo_wording) : wizard_collection(parent_)
{
	pages.push_back(new pick_run_sim(this, demo_wording));
}

pick_run_sim::pick_run_sim(wizard_collection* owner_, int demo_wording_)
    : wizard_func(owner_, "Run Aviorel"), demo_wording(demo_wording_)
{
}

wizard_func* pick_run_sim::go(wizard_screen& screen)
{
	screen.title = UTL_translate_string("Run Aviorel", 0);
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);

	// With exactly one copy known there is nothing to pick. That copy becomes dest_dir_path and
	// k_wizard_run_sim is returned in the first frame, so the page is never drawn.
	if (all_aerocases.size() == 1) {
		dest_dir_path = all_aerocases[0];
		return k_wizard_run_sim;
	}
	UTIL_pick_install();
	// Next stays null until the picker leaves a folder in dest_dir_path. Once it does, Next leads
	// to the launch rather than to a following step.
	screen.next = dest_dir_path.empty() ? nullptr : k_wizard_run_sim;

	if (demo_wording)
		screen.body =
			UTL_translate_string(
				"You have more than one copy of the Aviorel 10 demo installed on this computer.  ", 0) +
			UTL_translate_string("Please pick which copy of the Aviorel 10 demo you would like to run.", 0);
	else
		screen.body = UTL_translate_string(
				      "You have more than one copy of Aviorel 10 installed on this computer.  ", 0) +
			      UTL_translate_string("Please pick which copy of Aviorel 10 you would like to run.", 0);
	return this;
}
