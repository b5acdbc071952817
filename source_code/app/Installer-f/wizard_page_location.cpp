// Where the simulator is or will be:
//   1. any_pick_install, the install-location page of a new copy (a parent
//      folder from the folder chooser, a name typed in, a check that the
//      folder can be made there, and the disk-space report);
//   2. UTIL_pick_install, the copies picker other pages draw (a radio button
//      per known copy and "Find It" for one the list lacks);
//   3. path_is_to_a_sim, the test whether a folder holds a copy.

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_texts.h"
#include "core/OGL/OGL_text.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/butn.h"
#include "core/ui/butn_text.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_translate.h"
#include "platform/window/WIN_dialogs.h"

namespace {

// The disk operations every page instance shares; its members start null, so each fs_ helper below
// falls through to the real file call until set_location_fs puts a replacement in.
any_pick_install::location_fs s_fs;

bool fs_dir_exists(const std::string& path)
{
	return s_fs.dir_exists ? s_fs.dir_exists(path) : dir_exists(path);
}

err_code_t fs_make_folder(const std::string& path)
{
	return s_fs.make_folder ? s_fs.make_folder(path) : make_folder(path);
}

err_code_t fs_delete_file(const std::string& path)
{
	return s_fs.delete_file ? s_fs.delete_file(path) : delete_file(path);
}

// The folder chooser's answer, or empty when the user cancelled. When no
// chooser could be started the user is told so, and what to install.
std::string pick_folder(const std::string& title, const std::string& message, const std::string& prompt,
			const std::string& initial)
{
	std::string why_not;
	// A null answer with an empty why_not is a plain cancel and stays silent; a null answer with
	// text in why_not means no chooser could be started, which is logged and shown to the user.
	char* picked = WIN_pick_folder(title.c_str(), message.c_str(), prompt.c_str(),
				       initial.empty() ? nullptr : initial.c_str(), &why_not);
	if (!picked) {
		if (!why_not.empty()) {
			aviorel_log_write(3, "INS", "No folder chooser could be started: %s\n", why_not.c_str());
			MACIBM_alert(UTL_translate_string(
					     "Aviorel Installer could not open a window to choose a folder.", 0),
				     UTL_translate_string("Please install zenity (or kdialog) and try again.", 0),
				     UTL_string_sub(UTL_translate_string("(The technical problem was: %1:cryptic error "
									 "message%.)",
									 0),
						    why_not),
				     "", 1);
		}
		return std::string();
	}
	// The answer is copied before free releases the chooser's buffer, so the returned string owns
	// its own text.
	std::string out = picked;
	free(picked);
	return out;
}

} // namespace

// ---------------------------------------------------------------------------
// 1. The install-location page

void any_pick_install::set_location_fs(const location_fs& fs)
{
	// All three operations are replaced together, and any member left null returns that operation
	// to the real file call.
	s_fs = fs;
}

any_pick_install::any_pick_install(wizard_collection* owner_, int require_space_, int no_scenery_,
				   const any_pick_install_msgs& msgs_)
    : wizard_func(owner_, "Pick Destination"), no_scenery(no_scenery_), msgs(msgs_), require_space(require_space_)
{
	// The Desktop is the starting parent, so the desktop note in location_body shows until the
	// user picks another folder.
	get_OS_abs_path(os_dir_desktop, default_folder);
	parent_folder = default_folder;
	install_name = UTL_string_sub(UTL_translate_string("%1:install name%", 0), msgs.install_name);
}

wizard_func* any_pick_install::open()
{
	// Forces a fresh analysis on the next go, because the disk may have changed while another page
	// was showing.
	dirty = 1;
	return this;
}

// The checks run cheapest first: the name, the system-folder test, existence, and only then a real
// make and delete. For example, a name such as "a:b" returns k_location_bad_name without touching
// the disk.
int any_pick_install::analyze_install_location(const std::string& name, const std::string& path)
{
	if (name.find_first_of("/\\:") != std::string::npos)
		return k_location_bad_name;
	// Never a destination (make_dirs refuses it too, as the last guard):
	// said here, where the folder is chosen, and nothing is tried there.
	if (UTL_is_system_folder(path))
		return k_location_system;
	// An existing folder is reported and left alone; the probe below only deletes a folder it has
	// just made.
	if (fs_dir_exists(path))
		return k_location_exists;
	const err_code_t made = fs_make_folder(path);
	if (!err_is_ok(made)) {
		// Only EACCES and EROFS get messages of their own; every other failure is logged and
		// becomes k_location_other.
		if (made == err_from_errno(EACCES))
			return k_location_no_access;
		if (made == err_from_errno(EROFS))
			return k_location_read_only;
		aviorel_log_write(3, "INS", "Attempting to validate the install path %s returned error %s.\n",
				  path.c_str(), error_str(made).c_str());
		return k_location_other;
	}
	// If the probe folder cannot be removed, the empty folder stays on disk and the result is
	// reported as k_location_other.
	const err_code_t removed = fs_delete_file(path);
	if (!err_is_ok(removed)) {
		aviorel_log_write(3, "INS", "Attempting to post-validate the install path %s returned error %s.\n",
				  path.c_str(), error_str(removed).c_str());
		return k_location_other;
	}
	return k_location_ok;
}

std::string any_pick_install::parent_from_chooser(const std::string& picked)
{
	// For example, "/home/u" becomes "/home/u/", while "/" stays "/" so the path never gets a
	// double slash.
	return picked == "/" ? picked : picked + "/";
}

std::string any_pick_install::location_body(int result) const
{
	// An empty name shows the name prompt, whatever the last result was.
	if (install_name.empty())
		return msgs.name_prompt;
	switch (result) {
	case k_location_bad_name:
		return UTL_translate_string(
			"Please pick a name for your Aviorel folder that does not contain the slashes "
			"or the : character.",
			0);
	case k_location_no_access:
		return UTL_string_sub(
			UTL_translate_string("You do not have permission to install Aviorel to the location "
					     "'%1:parent folder%'.\n\nPlease pick a new installation "
					     "location.",
					     0),
			parent_folder);
	case k_location_read_only:
		return UTL_string_sub(
			UTL_translate_string("The location '%1:parent folder%' is on a read-only DVD-ROM or "
					     "drive.\n\nPlease pick a new installation location.",
					     0),
			parent_folder);
	case k_location_exists:
		return UTL_string_sub(UTL_translate_string("The folder '%1:install name%' already exists inside the "
							   "folder '%2:parent folder%'.\n\nPlease change the install "
							   "name or destination.",
							   0),
				      install_name, parent_folder);
	case k_location_system: // in the words the install refuses such a folder with
		return ins_system_folder_refusal() + "\n\n" + UTL_translate_string("Install Location: ", 0) +
		       parent_folder + install_name + "/";
	case k_location_ok: {
		std::string body = UTL_string_sub(
			UTL_translate_string("I will create the folder '%1:install name%' inside the folder '%2:parent "
					     "folder%'.",
					     0),
			install_name, parent_folder);
		// This is a plain string comparison, so the note only appears when the parent matches the
		// stored Desktop path exactly.
		if (parent_folder == default_folder)
			body += UTL_string_sub(
				UTL_translate_string("\n\n(The folder %1:install name% will appear on your desktop.)",
						     0),
				install_name);
		return body;
	}
	default:
		return UTL_string_sub(UTL_translate_string("Aviorel cannot be installed to the location '%1:parent "
							   "folder%'.\n\nPlease pick a new installation location.",
							   0),
				      parent_folder);
	}
}

wizard_func* any_pick_install::go(wizard_screen& screen)
{
	screen.title = UTL_string_sub(UTL_translate_string("Pick Install Destination for %1:install%.", 0),
				      sim_info.release_folder);
	screen.back = owner->prev_for_step(this);
	screen.next = owner->next_for_step(this);

	const std::string change = UTL_translate_string("Change Destination", 0);
	// The button is 21 units wider than its translated label, and the x of the name field at 728
	// depends on this width.
	const int button_width = int(OGL_measure_string(change) + 21);
	if (BTN_action(290, 203, float(button_width), 0, 1, change, "-")) {
		const std::string picked =
			pick_folder(UTL_translate_string("Select Destination", 0), msgs.folder_prompt,
				    UTL_translate_string("Select", 0), parent_folder);
		if (!picked.empty()) {
			parent_folder = parent_from_chooser(picked);
			dirty = 1;
		}
	}

	const std::string label = UTL_translate_string("Install Name:", 0);
	// For example, a button 121 wide and a label 80 wide give x = 60.5 + 310 + 80 = 450 after
	// truncation, which leaves a field 310 wide.
	const int x = int(0.5f * float(button_width) + 310.0f + float(int(OGL_measure_string(label))));
	if (BTN_enterstring(float(x), 200, &install_name, 256, "-" + label, float(760 - x), 0))
		dirty = 1;

	if (install_name.empty()) {
		// With no name, the destination is the parent itself and Next stays disabled.
		dest_dir_path = parent_folder;
		screen.next = nullptr;
		screen.body = msgs.name_prompt;
		return this;
	}

	// dest_dir_path is rebuilt on every frame, but the disk analysis below runs only after a
	// change.
	dest_dir_path = parent_folder + install_name + "/";
	if (dirty) {
		dirty = 0;
		// The analysis runs once per change, not once per frame, because it creates and removes a
		// folder on disk.
		location_result = analyze_install_location(install_name, dest_dir_path);
		if (location_result == k_location_ok) {
			// When no_scenery is set, both scenery flags of the filter are 0.
			const int w = no_scenery ? 0 : 1;
			set_install_filter(1, w, w);
			// The folder is not there yet: the first step marks every file
			// absent and ends the pass.
			int index = 0;
			float progress = 0;
			int r;
			// A failed pass is stopped with checksum_directory_kill, and the scenery choice and
			// disk sizes below are still recalculated.
			while ((r = checksum_directory(index, 0, progress)) != k_checksum_done) {
				if (r == k_checksum_failed) {
					checksum_directory_kill();
					break;
				}
			}
			// The scenery choice is cleared and then rebuilt from the install filter before
			// recalc_disk_sizes, so the space report matches the chosen files.
			scenery_take_none();
			scenery_from_install(1);
			recalc_disk_sizes();
		}
	}

	screen.body = location_body(location_result);
	if (location_result != k_location_ok) {
		screen.next = nullptr;
		return this;
	}
	// A shortage disables Next only when require_space is set; otherwise the report shows and Next
	// stays enabled.
	if (!UTIL_disk_space(msgs.space_ok, msgs.space_short) && require_space)
		screen.next = nullptr;
	return this;
}

// ---------------------------------------------------------------------------
// 2. The copies picker

int UTIL_find_copy(const std::string& picked)
{
	// Kept so that a folder holding no copy leaves dest_dir_path as it was.
	const std::string old = dest_dir_path;
	dest_dir_path = picked == "/" ? picked : picked + "/";
	// Walks up from the picked folder. For example, "/a/b/c" tests "/a/b/c/", "/a/b/", "/a/" and
	// "/", then stops when the parent comes out empty.
	for (;;) {
		if (path_is_to_a_sim()) {
			// Re-listing all_aerocases makes the found copy appear as a radio button on the next
			// frame.
			UTL_register_aviorel(dest_dir_path);
			UTL_locate_all_aviorels(all_aerocases);
			return 1;
		}
		// Up one level: drop the last component with its '/'.
		std::string parent = dest_dir_path;
		if (!parent.empty() && parent.back() == '/')
			parent.pop_back();
		const size_t slash = parent.rfind('/');
		parent = slash == std::string::npos ? std::string() : parent.substr(0, slash + 1);
		// The equality test stops the loop if a step fails to shorten the path.
		if (parent.empty() || parent == dest_dir_path)
			break;
		dest_dir_path = parent;
	}
	// The alert names the folder as the user picked it, not the last level tried.
	MACIBM_alert(
		UTL_translate_string("You selected the folder path:", 0), picked,
		UTL_translate_string("But it does not appear to be an installed copy of Aviorel 10.", 0),
		UTL_translate_string("Please be sure to select the folder that contains the Aviorel application.", 0),
		1);
	dest_dir_path = old;
	return 0;
}

void UTIL_pick_install()
{
	const int n = int(all_aerocases.size());
	// A single known copy becomes the destination when none is set yet.
	if (n == 1 && dest_dir_path.empty())
		dest_dir_path = all_aerocases[0];

	for (int i = 0; i < n; ++i) {
		// The checked state is recomputed from dest_dir_path each frame, so only the matching copy
		// shows checked; buttons step down 25 units from y 400.
		int checked = all_aerocases[size_t(i)] == dest_dir_path ? 1 : 0;
		if (BTN_bool(250, float(400 - 25 * i), &checked, "|-" + all_aerocases[size_t(i)], 1))
			dest_dir_path = all_aerocases[size_t(i)];
	}

	// The question sits under the last button, with an extra 25-unit gap for a single copy. For
	// example, three copies put it at y 325 and one copy at y 350.
	const float question_y = float(400 - 25 * n - (n == 1 ? 25 : 0));
	const std::string question =
		n == 1 ? UTL_translate_string("Are you looking for a different copy of Aviorel 10 on your computer?", 0)
		       : UTL_translate_string("Is the copy of Aviorel 10 you're looking for missing from this list?",
					      0);
	OGL_string(54, 230, question_y, question, 400, 0, 0, 1);
	const float question_width = OGL_measure_string(question);
	// Find It sits 55 units past the end of the question, which starts at x 230; text wider than
	// 400 wraps, so the button goes to the fixed x of 685.
	const float find_x = question_width > 400 ? 685 : 285 + question_width;
	if (BTN_action(find_x, question_y + 3, 100, 0, 1, UTL_translate_string("Find It", 0), "-")) {
		const std::string picked = pick_folder(UTL_translate_string("Select Aviorel 10", 0),
						       UTL_translate_string("Select Your Copy of Aviorel 10.", 0),
						       UTL_translate_string("Select", 0), dest_dir_path);
		// The result is not needed here: on failure UTIL_find_copy has already warned the user and
		// restored dest_dir_path.
		if (!picked.empty())
			UTIL_find_copy(picked);
	}
}

// ---------------------------------------------------------------------------
// 3. Is it a copy?

int path_is_to_a_sim()
{
	// The root, the home and the system's folders never count, whatever they
	// hold.
	return UTL_holds_copy(dest_dir_path) ? 1 : 0;
}
