// The installer's entry (main.cpp runs these in order):
//   1. Command-line readers ("--os", "-path", "--mountinfo")
//   2. Leaving the product DVD
//   3. The wizard's start

#include "app/Installer-f/wizard_entry.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "app/Installer-f/wizard_scenery.h"
#include "app/Installer-f/full_install_wizard.h"
#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_update.h"
#include "app/Installer-f/wizard_dvd.h"
#include "app/Installer-f/wizard_framework.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/pref.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_folders.h"

int go_scenery = 0;

void APP_handlemenu(int) {}

// ---------------------------------------------------------------------------
// 1. Command-line readers

int entry_os_from_option(const std::string& value, int os)
{
	static const char* const k_names[] = {"ALL", "APL", "IBM", "LIN"};
	for (int i = 0; i < 4; ++i)
		if (value == k_names[i])
			return i;
	return os;
}

entry_path_choice entry_read_path(int argc, const char* const* argv, int get_beta, const std::string& launch_name)
{
	entry_path_choice c;
	c.launch_name = launch_name;
	c.get_beta = get_beta;
	std::string path;
	if (argc > 2 && argv[1] && argv[2] && strcmp(argv[1], "-path") == 0)
		path = argv[2];

	if (path.size() > 3 && path.compare(0, 3, "SCN") == 0) {
		c.scenery = 1;
		path.erase(0, 3);
	}
	if (!path.empty())
		c.get_beta = 0;
	if (path.size() > 3 && path.compare(0, 3, "BTA") == 0) {
		c.get_beta = 1;
		path.erase(0, 3);
	}
	if (!path.empty() && path.back() != '/') {
		c.launch_name = UTL_path_leaf(path);
		path = UTL_path_parent(path);
	}
	c.folder = path;
	return c;
}

std::string entry_absolute_folder(const std::string& folder, const std::string& working_folder)
{
	if (folder.empty() || folder[0] == '/' || working_folder.empty())
		return folder;
	std::string out = working_folder;
	if (out.back() != '/')
		out += '/';
	// "./" and doubled '/' say nothing; ".." stays, as written.
	size_t at = 0;
	while (at < folder.size()) {
		size_t slash = folder.find('/', at);
		const bool last = slash == std::string::npos;
		if (last)
			slash = folder.size();
		const std::string part = folder.substr(at, slash - at);
		if (!part.empty() && part != ".")
			out += part + (last ? "" : "/");
		at = slash + 1;
	}
	return out;
}

entry_wizard_kind entry_choose_wizard(const std::string& folder, int scenery)
{
	if (folder.empty())
		return entry_full_install;
	return scenery ? entry_scenery : entry_update;
}

std::string entry_mountinfo_option(int argc, const char* const* argv)
{
	static const char k_key[] = "--mountinfo=";
	for (int i = 1; i < argc; ++i)
		if (argv[i] && strncmp(argv[i], k_key, sizeof k_key - 1) == 0)
			return argv[i] + sizeof k_key - 1;
	return std::string();
}

std::string entry_last_component(const std::string& path)
{
	return UTL_path_leaf(path);
}

// ---------------------------------------------------------------------------
// 2. Leaving the product DVD

void entry_leave_dvd(int argc, const char* const* argv)
{
	std::string temp, bundle;
	get_OS_abs_path(os_dir_temp, temp);
	get_OS_abs_path(os_dir_this_app_bundle, bundle);

	const std::string mountinfo = entry_mountinfo_option(argc, argv);
	if (!mountinfo.empty())
		WIN_set_mountinfo_path(mountinfo);
	sim_info.dvd_path = UTIL_locate_dvd_by_root_file("dvd_version.txt");

	// A disc may hold a folder whose name merely begins like the program's:
	// only a program inside the disc's own folder tree runs from it.
	if (sim_info.dvd_path.empty() || temp.empty() || !UTIL_runs_from_dvd(bundle, sim_info.dvd_path))
		return;
	const std::string copy = temp + entry_last_component(bundle);
	copy_file_recursive(bundle, copy);
	// Ends the process (status 1) once the copy runs; on failure the
	// installer goes on from the disc.
	launch_app(copy, "", 0, 0);
}

// ---------------------------------------------------------------------------
// 3. The wizard's start

namespace {

void log_system_folders()
{
	static const struct {
		os_dir_type kind;
		const char* key;
	} k_folders[] = {
		{os_dir_this_app, "os_dir_this_app\t\t="},	 {os_dir_desktop, "os_dir_desktop\t\t="},
		{os_dir_default_apps, "os_dir_default_apps\t="}, {os_dir_temp, "os_dir_temp\t\t\t="},
		{os_dir_prefs, "os_dir_prefs\t\t\t="},
	};
	for (const auto& f : k_folders) {
		std::string folder;
		get_OS_abs_path(f.kind, folder);
		xer_write(std::string(f.key) + folder + (f.kind == os_dir_prefs ? "\n\n" : "\n"));
	}
	xer_flush();
}

// The working folder, empty when it cannot be told.
std::string working_folder()
{
	char* cwd = getcwd(nullptr, 0);
	const std::string out = cwd ? cwd : "";
	free(cwd);
	return out;
}

void system_folder_alert(const std::string& folder)
{
	MACIBM_alert(UTL_translate_string("This folder is the root folder, your home folder or a folder of the system. "
					  "It never holds a copy of Aviorel, and I will not install or update Aviorel "
					  "there:",
					  0),
		     folder, UTL_translate_string("Please pick your copy of Aviorel 10 on the next pages.", 0), "", 1);
}

// What the chosen source offers, before any source is chosen.
void reset_sim_info()
{
	sim_info.files.clear();
	sim_info.dvd_path.clear();
	sim_info.release_folder.clear();
	sim_info.dir_version = 0;
	sim_info.src = ins_src_none;
	sim_info.product_kind = 0;
}

} // namespace

wizard_collection* entry_start_wizard(int argc, const char* const* argv)
{
	MACIBM_load_label_art(mnw.lang);
	log_system_folders();
	get_OS_abs_path(os_dir_temp, temp_path);
	reset_sim_info();

	stg.server_idx = 0;
	stg.download_kb = stg.install_kb = 0;
	// The files to install are Linux's unless "--os" says otherwise.
	stg.os = 3;
	if (cmdline.has_option("--os"))
		stg.os = entry_os_from_option(cmdline.get_option("--os"), stg.os);
	launch_app_name = app_name;

	pref.IO_set(11, 0, false, false);

	const entry_path_choice path = entry_read_path(argc, argv, stg.get_beta, launch_app_name);
	// Absolute before anything uses it: the copy is registered and found
	// again from runs started in other folders.
	cmd_line_path = entry_absolute_folder(path.folder, working_folder());
	launch_app_name = path.launch_name;
	go_scenery = path.scenery;
	stg.get_beta = path.get_beta;

	const entry_wizard_kind kind = entry_choose_wizard(cmd_line_path, go_scenery);
	if (UTL_is_system_folder(cmd_line_path)) {
		// Never a copy to update: the user picks the copy instead.
		system_folder_alert(cmd_line_path);
		cmd_line_path.clear();
	}

	wizard_collection* wizard = nullptr;
	switch (kind) {
	case entry_scenery:
		wizard = new add_remove_scenery_wizard(cmd_line_path, nullptr);
		break;
	case entry_update:
		wizard = new net_update_wizard(cmd_line_path, nullptr);
		break;
	case entry_full_install:
		wizard = new full_install_wizard(nullptr);
		break;
	}
	g_wizard = wizard->pages.empty() ? nullptr : wizard->pages[0];

	UTL_locate_all_aviorels(all_aerocases);

	// The open chain: a page may hand over to another as it opens.
	for (wizard_func* p = g_wizard; wizard_is_page(p);) {
		wizard_func* const r = p->open();
		g_wizard = r;
		if (r == p)
			break;
		p = r;
	}
	return wizard;
}
