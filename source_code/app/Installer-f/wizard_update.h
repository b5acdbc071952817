#ifndef WIZARD_UPDATE_H
#define WIZARD_UPDATE_H

// The update wizard: brings an installed copy up to date over the net.
//
//   [net_start] -> [net_pick_dest] -> install information -> checksum ->
//   net_check_disk -> install run -> net_done
//
// The welcome page is there only without a parent, the copy picker only
// without a folder. The wizard works from the download servers only: when it
// is entered while the files come from a DVD, that source is set aside, so
// its install-information page always fetches. A wizard with a parent and a
// folder has no page that sets dest_dir_path: when one of its pages opens
// while dest_dir_path is empty, it takes the wizard's folder; otherwise it
// keeps the copy just worked on.

#include <string>

#include "app/Installer-f/wizard_framework.h"

class net_update_wizard : public wizard_collection {
public:
	// `folder`: the copy to update, or empty to let the user pick one.
	// `parent`: where Back leads from the first page and the result page.
	net_update_wizard(const std::string& folder, wizard_func* parent);
	~net_update_wizard() override;

	// What every page of the wizard does as it opens (see above).
	void page_opening();

	std::string folder;
};

class net_start : public wizard_func {
public:
	explicit net_start(net_update_wizard* wizard);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;

	net_update_wizard* wizard;
};

class net_pick_dest : public wizard_func {
public:
	explicit net_pick_dest(net_update_wizard* wizard);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
};

class net_check_disk : public wizard_func {
public:
	explicit net_check_disk(net_update_wizard* wizard);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
};

class net_done : public wizard_func {
public:
	explicit net_done(net_update_wizard* wizard);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
	// Clears the wizard's error, so a later run starts clean.
	void close() override;
};

// The beta check box of the welcome and picker pages.
extern const char* const k_update_beta_label;

#endif
