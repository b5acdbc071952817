#ifndef WIZARD_SCENERY_H
#define WIZARD_SCENERY_H

// The scenery wizard: adds and removes the scenery tiles of an installed copy.
// The user sees the copy's scenery on the world map, selects the tiles wanted,
// and the install pipeline downloads the tiles added and deletes those taken
// away. Built by the program's entry for a "-path" folder marked for it (no
// parent), and by the full-install wizard (no folder, its welcome page as
// parent). Main thread only.
//
//   [welcome, only with a folder] -> install information -> copy picker
//   (hands over at once with a folder) -> checksum (scenery files, existence
//   only) -> map -> install run -> result

#include <memory>
#include <string>

#include "app/Installer-f/wizard_framework.h"
#include "core/utils/UTL_errors.h"

class net_update_wizard;

class add_remove_scenery_wizard : public wizard_collection {
public:
	add_remove_scenery_wizard(const std::string& folder, wizard_func* parent);
	~add_remove_scenery_wizard() override;

	std::string folder; // the copy to change; empty: the user picks it
};

// The welcome page ("Welcome"), only in a wizard given a folder.
class add_remove_scenery_standalone_start : public wizard_func {
public:
	explicit add_remove_scenery_standalone_start(wizard_collection* wizard);
	wizard_func* go(wizard_screen& screen) override;
};

// The copy picker ("Select Aviorel"): with a folder it sets dest_dir_path to
// it and hands over in its first frame, and Back passes over it.
class dvd_pick_scenery : public wizard_func {
public:
	dvd_pick_scenery(wizard_collection* wizard, const std::string& folder);
	wizard_func* go(wizard_screen& screen) override;
	int skip_back() override;

	std::string folder;
};

// The map ("Select New Scenery"): opens on the tiles the copy holds.
class dvd_edit_scenery : public wizard_func {
public:
	explicit dvd_edit_scenery(wizard_collection* wizard);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
};

// The result ("Finish"): the outcome by what was to be done, "Check For
// Updates" (one update wizard for the rest of the program) and "Run Aviorel
// Now".
class dvd_done_scenery : public wizard_func {
public:
	explicit dvd_done_scenery(wizard_collection* wizard);
	~dvd_done_scenery() override;
	wizard_func* go(wizard_screen& screen) override;
	// Clears the wizard's error, so a later run starts clean.
	void close() override;

	std::unique_ptr<net_update_wizard> update; // built at the first success; kept
};

// The result page's words for what was to be done: G files to get and D to
// delete, after an error `error` (0 for none). With an error: the sentence
// for G and D, then the connection or try-again sentence by the error; without
// one, the success sentence for G and D. Translated.
std::string scenery_result_text(int files_to_get, int files_to_delete, err_code_t error);

#endif
