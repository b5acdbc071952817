#ifndef WIZARD_PAGES_H
#define WIZARD_PAGES_H

// The pages the wizards share, each driven by the per-frame driver
// (wizard_driver.h) on the main thread:
//
//   1. Install information (any_get_install_info_net): the server list and
//      the release's file directory from the net.
//   2. Install location (any_pick_install): the folder of a new copy; the
//      copies picker (UTIL_pick_install) the other wizards draw in their own
//      pages, and the test whether a folder holds a copy (path_is_to_a_sim).
//   3. Checksum (any_checksum): what an installed copy holds.
//   4. Agreement (see_eula): the end-user agreement and the usage-data choice.
//   5. Install run (any_run_install): choose, make folders, delete, install,
//      with the next-disc, error and stop questions.
//
// Each wizard fills the pages' message records with texts it translated when
// it was built; a page shows them as they are. A page whose work fails keeps
// the error in its wizard and goes to the wizard's last page, which reports
// it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/wizard_framework.h"
#include "core/utils/UTL_errors.h"

class UTL_http_get_file;
struct UTL_server_info_list;

// ---------------------------------------------------------------------------
// 1. Install information

struct any_get_install_info_net_msgs {
	std::string title;	 // the page title
	std::string contacting;	 // the body while the server list comes in
	std::string downloading; // the body while the directory comes in: "%1:server name%"
	std::string progress;	 // the caption while the directory comes in: "%1:progress%"
};

// The server-list and directory download, one non-blocking step at a time.
class download_directory {
public:
	enum state_t {
		k_start,
		k_fetching_list,
		k_fetching_directory,
		k_done,
		k_failed,
		k_installer_too_old,
	};

	download_directory(bool demo, bool cdn_mode, bool beta);
	// Deletes the transfers it still holds: a running one is cancelled and
	// its thread waited for.
	~download_directory();
	download_directory(const download_directory&) = delete;
	download_directory& operator=(const download_directory&) = delete;

	// One step; never waits on the network.
	void do_work();

	std::unique_ptr<UTL_http_get_file> list_transfer;
	std::unique_ptr<UTL_http_get_file> directory_transfer;
	int state = k_start;
	err_code_t error = k_no_err; // set in k_failed
	bool demo = false;
	bool cdn_mode = false;
	bool beta = false;
};

class any_get_install_info_net : public wizard_func {
public:
	any_get_install_info_net(wizard_collection* owner, bool cdn_mode, bool demo, bool beta_allowed,
				 const any_get_install_info_net_msgs& msgs);
	// Passes over itself (the next page) while the files come from a DVD.
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
	// Cancels a download under way.
	void close() override;
	int skip_back() override;

	std::unique_ptr<download_directory> dir; // null when none is under way
	bool cdn_mode;
	bool demo;
	bool beta_allowed;
	any_get_install_info_net_msgs msgs;
};

// The release folder the directory is taken from: beta when `beta`, else demo
// when `demo`, else final (beta wins over demo).
std::string UTIL_release_folder(const UTL_server_info_list& list, bool beta, bool demo);
// The bar while the server list comes in, in percent (0 to 25), from the
// transfer's progress (negative: length unknown).
float UTIL_list_percent(bool started, float transfer_progress);
// The bar while the directory comes in, in percent (25 to 100).
float UTIL_directory_percent(float transfer_progress);

// ---------------------------------------------------------------------------
// 2. Install location

struct any_pick_install_msgs {
	std::string install_name;  // the new folder's default name
	std::string name_prompt;   // the body while the name is empty
	std::string folder_prompt; // the folder chooser's message
	std::string space_ok;	   // the disk-space report's enough-space text
	std::string space_short;   // ... and its too-little-space text
};

// What analyze_install_location finds.
enum {
	k_location_ok = 0,	  // the folder can be made
	k_location_bad_name = 1,  // the name holds '/', '\' or ':'
	k_location_no_access = 2, // permission denied
	k_location_read_only = 3, // read-only volume
	k_location_exists = 4,	  // the folder is there already
	k_location_other = 5,	  // any other failure
	k_location_system = 6,	  // the root, the home or a system folder
};

class any_pick_install : public wizard_func {
public:
	any_pick_install(wizard_collection* owner, int require_space, int no_scenery,
			 const any_pick_install_msgs& msgs);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;

	// Whether the folder `path` (parent + name + '/') can be made: tries to
	// make it and removes it again, so nothing is left behind. The root, the
	// home and the system's folders (UTL_is_system_folder) are refused
	// without a try, as the install would refuse them.
	static int analyze_install_location(const std::string& name, const std::string& path);

	// The disk operations of the check, which tests replace (null members:
	// the real ones).
	struct location_fs {
		bool (*dir_exists)(const std::string& path) = nullptr;
		err_code_t (*make_folder)(const std::string& path) = nullptr;
		err_code_t (*delete_file)(const std::string& path) = nullptr;
	};
	static void set_location_fs(const location_fs& fs);

	// The body for a location result (also the name prompt when `name` is
	// empty), as the page shows it.
	std::string location_body(int result) const;
	// The chooser's answer as the parent folder: '/' appended unless it is
	// "/" itself.
	static std::string parent_from_chooser(const std::string& picked);

	std::string default_folder; // the Desktop, ending in '/'
	std::string parent_folder;  // where the new folder goes, ending in '/'
	std::string install_name;
	int dirty = 1;
	int no_scenery;
	any_pick_install_msgs msgs;
	int require_space;
	int location_result = k_location_other;
};

// The installed copies as radio buttons and a "Find It" button, drawn in the
// caller's page; may change dest_dir_path, the copies list and all_aerocases.
void UTIL_pick_install();
// What Find It does with a folder the chooser gave: the copy it lies in
// becomes dest_dir_path and joins the copies list (1); none: the warning
// alert and dest_dir_path as it was (0).
int UTIL_find_copy(const std::string& picked);
// 1 when dest_dir_path holds an installed copy: folders whose names contain
// "Airfoils", "Instructions", "Output" and "Resources".
int path_is_to_a_sim();

// ---------------------------------------------------------------------------
// 3. Checksum

struct any_checksum_config {
	int want_sim;	  // the simulator's own files
	int want_scenery; // scenery files
	int want_split;	  // regional and global files
	int exists_only;  // only test that each file exists
};

struct any_checksum_msgs {
	std::string title;
	std::string scanning; // the body: "%1" is the folder
};

class any_checksum : public wizard_func {
public:
	any_checksum(wizard_collection* owner, const any_checksum_config& config, const any_checksum_msgs& msgs);
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
	// Stops a pass under way.
	void close() override;
	int skip_back() override;

	int next_index = 0;
	int running = 0;
	int want_sim;
	int want_scenery;
	int want_split;
	int exists_only;
	any_checksum_msgs msgs;
};

// ---------------------------------------------------------------------------
// 4. Agreement

// The "I agree" box's place, in units of sub-window 0, y up.
inline constexpr int k_eula_agree_x = 250, k_eula_agree_y = 325;

class see_eula : public wizard_func {
public:
	see_eula(wizard_collection* owner, int beta_option, int analytics_option);
	wizard_func* go(wizard_screen& screen) override;

	int agreed = 0;
	int beta_option;
	int analytics_option;
};

// The agreement's body: its four paragraphs, each translated.
std::string UTIL_eula_text();

// ---------------------------------------------------------------------------
// 5. Install run

struct any_run_install_msgs {
	std::string stop_question;
	std::string stop_button;
	std::string stop_object;
	std::string continue_button;
	std::string continue_object;
	std::string title;
	std::string disc_title;
	std::string error_intro;
	std::string error_options;
	std::string error_stop_button;
	std::string error_stop_object;
	std::string error_continue_button;
	std::string error_continue_object;
};

class any_run_install : public wizard_func {
public:
	any_run_install(wizard_collection* owner, int fresh_install, const any_run_install_msgs& msgs);
	// Chooses the files (asking about modified ones), makes the folders,
	// registers the copy and deletes what the release dropped; the previous
	// page when the user cancels or a folder cannot be made.
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
	// The stop-or-continue question: 0 keeps the page.
	int check_can_close() override;
	// Stops an install under way; a stopped new copy loses what this install
	// created.
	void close() override;

	int next_index = 0;
	int done_index = 0;
	int running = 0;
	int waiting_for_disc = 0;
	int fresh_install;
	any_run_install_msgs msgs;
};

// The error prompt: 1 stop, 0 continue, 3 not shown or closed another way.
int UTIL_cancel_install(std::string general, std::string options, std::string stop_button, std::string stop_object,
			std::string continue_button, std::string continue_object);

// What the install page shows while it installs, from the engine's progress.
struct install_progress_view {
	float bar = 0;
	std::string caption;
	std::string body;
};
// `rates`: each download server's name and rate in KB/s (negative: backing
// off, 0: no data yet; none for a DVD); `done_index`: the highest finished
// file.
install_progress_view UTIL_install_progress(int done_index, const std::vector<std::pair<std::string, float>>& rates,
					    float done_kb, float total_kb);
// "N kilobyte(s)/second" for a whole number of KB/s.
std::string UTIL_rate_text(int kb_per_sec);

// A result page's failure, after the page's own words in screen.body: the
// Contact Support button (it opens the support page) and the technical text.
void UTIL_show_failure(wizard_screen& screen, const std::string& error_text);

// The new copy's usage-data preference file ("Output/preferences/Aviorel
// Analytics.prf" in dest_dir_path): the opt-in and the proxy host. Written
// whole beside the old file and renamed over it, mode 0600. False when it
// could not be written (the writer has warned).
bool UTIL_write_usage_data_file();

#endif
