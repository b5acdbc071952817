#ifndef WIZARD_ENTRY_H
#define WIZARD_ENTRY_H

// The installer's entry, in the pieces main.cpp runs in order:
//
//   entry_leave_dvd       never run from the product DVD: copy the program off
//                         it into the run's temporary folder, start the copy,
//                         end (status 1)
//   MACIBM_init           the shell (hl_init.h)
//   entry_start_wizard    label art, system folders, the shared records,
//                         "--os", the preference file, "-path", the wizard,
//                         the installed copies, the first page's open chain
//   WIN_run_app           the frame loop, until the application quits
//   MACIBM_finishup(1)
//
// The command-line readers are plain functions of their inputs, so their
// cases are tested as a table. Main thread only.

#include <string>

class wizard_collection;

// 1 when "-path" carried the "SCN" prefix: the scenery wizard.
extern int go_scenery;

// The menu-command hook the menu bar calls when an item is chosen; the
// installer has no menu commands.
void APP_handlemenu(int command);

// "--os": "ALL", "APL", "IBM" and "LIN", compared exactly, give 0 (all), 1
// (Macintosh), 2 (Windows) and 3 (Linux); any other value keeps `os`.
int entry_os_from_option(const std::string& value, int os);

// What "-path" asks for, read only as the first argument pair ("-path" then
// its value):
//   - a value longer than 3 characters that starts with "SCN" selects the
//     scenery wizard, and the prefix goes;
//   - any non-empty value resets the beta opt-in to 0, and then a value longer
//     than 3 characters that starts with "BTA" sets it to 1, and the prefix
//     goes;
//   - a value that does not end in '/' names the simulator's application: its
//     last component becomes the launch name, the folder part (with its '/',
//     or empty) stays.
struct entry_path_choice {
	std::string folder;	 // what cmd_line_path becomes
	std::string launch_name; // what launch_app_name becomes
	int scenery = 0;	 // what go_scenery becomes
	int get_beta = 0;	 // what stg's get_beta becomes
};
entry_path_choice entry_read_path(int argc, const char* const* argv, int get_beta, const std::string& launch_name);

// A "-path" folder as an absolute path: a relative one is taken from
// `working_folder` (absolute), "./" parts and doubled '/' left out; an
// absolute or empty one, or no working folder, as it is.
std::string entry_absolute_folder(const std::string& folder, const std::string& working_folder);

// The three wizards: no folder, the full install; a folder with the scenery
// mark, the scenery wizard; any other folder, the update wizard.
enum entry_wizard_kind { entry_full_install = 0, entry_scenery = 1, entry_update = 2 };
entry_wizard_kind entry_choose_wizard(const std::string& folder, int scenery);

// The value of the first "--mountinfo=FILE" argument, or empty: the mount
// table is needed before the shell has parsed the command line.
std::string entry_mountinfo_option(int argc, const char* const* argv);

// The text after the last '/' of `path`, where a '/' in last place does not
// count (it stays part of the name); the whole path when there is no other
// '/'.
std::string entry_last_component(const std::string& path);

// Finds a mounted product DVD ("AVIOREL10" holding "dvd_version.txt") and
// keeps its root in sim_info's DVD path. When the program itself lies on that
// disc (whole path components after resolving links), copies the program's
// folder into the run's private temporary folder, starts the copy there
// without arguments and ends this process with status 1. Returns when the
// program is to go on where it is: no disc, not on the disc, or the copy
// could not be started.
void entry_leave_dvd(int argc, const char* const* argv);

// After MACIBM_init: the label art, the system folders logged, the shared
// records reset, "--os", the installer preference file, "-path" (made
// absolute; the root, the home or a system folder is refused with an alert,
// and the wizard it asked for lets the user pick the copy), the wizard built
// (it lives until the process ends), the installed copies, and the first page
// opened (g_wizard). Returns the wizard.
wizard_collection* entry_start_wizard(int argc, const char* const* argv);

#endif
