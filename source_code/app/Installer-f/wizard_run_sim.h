#ifndef WIZARD_RUN_SIM_H
#define WIZARD_RUN_SIM_H

// The run-simulator wizard: one page that launches an installed copy. With
// exactly one known copy it launches that copy at once; otherwise it shows
// the copies picker and offers Next as the launch once a copy is chosen.

#include "app/Installer-f/wizard_framework.h"

class run_sim_wizard : public wizard_collection {
public:
	// `demo_wording` non-zero: the page speaks of copies of the demo.
	run_sim_wizard(wizard_func* parent, int demo_wording);
};

class pick_run_sim : public wizard_func {
public:
	pick_run_sim(wizard_collection* owner, int demo_wording);
	// Returns k_wizard_run_sim (the driver launches dest_dir_path's
	// simulator) or itself.
	wizard_func* go(wizard_screen& screen) override;

	int demo_wording;
};

#endif
