#ifndef INS_COMMON_H
#define INS_COMMON_H

// The installer engine's operations on the shared records (sim_info, stg,
// dest_dir_path): the install filter and the scenery tiles, the checksum pass,
// the choice of files, folder creation and deletion, the install driver and
// the engine's prompts. All run on the main thread; the long ones are driven
// by one non-blocking call per frame.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/UTL_errors.h"

struct file_version_struct;
struct ins_file_result;

// ---- Install filter and scenery tiles ----

void set_install_filter(int want_sim, int want_scenery, int want_split);
// The one test every engine operation applies to a file's current version.
bool ins_passes_filter(const file_version_struct& v);
// After a directory was read: zero the size totals and fill stg.offered.
void init_directory();
void scenery_take_all();
void scenery_take_none();
// `preset` non-zero: the default regions; 0: what dest_dir_path already has.
void scenery_from_install(int preset);

// ---- Checksum pass ----

// What checksum_directory returns.
enum {
	k_checksum_working = 0,
	k_checksum_done = 1,   // the stages are gone
	k_checksum_failed = 2, // a file could not be checked (checksum_get_error)
};
// One step of the pass.
int checksum_directory(int& next_index, int exists_only, float& progress);
int checksum_directory_kill();
err_code_t checksum_get_error(std::string& path);

// ---- Choosing files and disk sizes ----

// Marks every file to download or delete. With `ask`, a file the user changed
// is put to the user (select_alert). 0 when the user cancelled, else 1.
int choose_files(int ask);
// choose_files(0), then stg's download and install totals and file counts.
void recalc_disk_sizes();
// The folder part of a path: up to and including the last '/' that is not its
// final character ("a/b/c.txt" gives "a/b/", "c.txt" gives "").
void get_path_with_path(std::string& out, const std::string& path);

// ---- Folder creation and deletion ----

// Creates the destination chain, the folders of the files to install and the
// product's standard folders. 0, or the first required folder's failure
// (after a warning alert), with the folders it made removed again. A
// destination that is not absolute, the root, the home and the system's
// folders (UTL_is_system_folder) are refused with an alert saying so.
err_code_t make_dirs();
void make_dir_error(const std::string& path, err_code_t code);
// What the user is told of such a folder, translated; the alert and the
// destination page add "Install Location: " and the folder.
std::string ins_system_folder_refusal();
// Deletes the files marked for deletion and the folders they leave empty;
// only in a folder that holds a copy (UTL_holds_copy), else nothing (and a
// log line when there was something to delete). Whether it does is asked
// before make_dirs first makes anything in the folder, and that answer holds,
// for the folder however it is reached, until an install into it completes
// (ins_install_completed); where make_dirs never ran, it is asked now. The
// folders the installer made in this run never count as a copy's. The
// answer follows the folder while the lock holds it, also when the file
// system changes the folder's birth time (an overlay copying it up); once
// the lock is let go (ins_release_destination) the folder is told from a
// later one on its inode number by its birth time, and where the file
// system keeps none the answer becomes "no copy". A "no copy" answer also
// holds for the place (where dest_dir_path leads) and for dest_dir_path as
// given (before its links are followed), whatever folder stands there: the
// same folder may come back as another inode or device, or elsewhere with
// the user's link following it.
void delete_files();
// An install into dest_dir_path completed: the folder holds what was
// installed (the folders made for it count now), and whether it holds a copy
// is asked anew.
void ins_install_completed();
// Whether `rel` (relative to dest_dir_path) stays inside it by the rules of
// UTL_path_safety.h: its folders are followed on disk, the item it names is
// not (it is replaced or removed, never written through); a path ending in
// '/' names a folder, which is followed. The copy is the user's: a link of
// the user's among its folders that leads elsewhere (scenery on another
// disk) is followed, and the path must stay inside where it leads.
bool ins_inside_dest(const std::string& rel);
// The folders make_dirs created in its last run (parents first); none after
// a run that failed.
const std::vector<std::string>& ins_created_folders();
// Two installers must not work in one copy at once (the installer started
// twice): make_dirs, delete_files and the install chain each take an
// advisory lock on dest_dir_path, held until the install chain is torn down
// (or ins_release_destination). 0, or k_err_ins_busy when another process
// holds it.
err_code_t ins_lock_destination();
// No install runs into the destination now (it completed, was stopped or
// never started): lets go of the lock, so that nothing stays open on the
// folder (a disk holding it can be unmounted).
void ins_release_destination();

// ---- Install driver ----

// What install_files returns.
enum {
	k_install_working = 0,
	k_install_done = 1,	 // the chain is gone
	k_install_next_disc = 2, // the next chosen file is on another disc
	k_install_failed = 3,	 // a request failed for good (install_files_get_error)
	k_install_no_server = 4, // a download must be retried and no server is awake
};
// One step of the install. `disk` is -1 for the network.
int install_files(int& next_index, int disk, int& done_index);
// The file the install is at: the first chosen file whose result has not
// come back, every chosen file before it being written (or failed for good).
// `done_index` runs ahead of it, to the files requested; this follows what
// is on disk. The file list's size once every file is; -1 before the first
// install.
int install_files_front();
// What the install does with a result of its chain, by its errors alone.
enum ins_retry_action {
	ins_take_result,   // nothing a second attempt can cure: it stands, success or failure
	ins_retry_network, // a network fault: requested again, without limit
	ins_retry_corrupt, // a damaged download while retries remain: requested again
	ins_halt_corrupt,  // a damaged download with no retry left: the install stops
};
// The retry rule. A damaged download (a failed MD5 check or unzip, in the
// result or any file of it) may be retried while `bad_downloads` (those
// retried so far) is below 5 or under 2% of `results` (those taken so far,
// this one included).
ins_retry_action ins_retry_rule(const ins_file_result& result, int bad_downloads, int results);
int install_files_kill();
err_code_t install_files_get_error(std::string& msg, bool clear);
void install_get_download_rates(std::vector<std::pair<std::string, float>>& rates, float& done_kb, float& total_kb);
int get_slot_set(int index, std::vector<int>& tickets);
// The name of a file's archive on the source by its packing.
std::string suffix_for_file(const std::string& path, int index);
// After a stopped fresh install: removes the files the last install created
// where nothing stood before, then the folders make_dirs created, when empty.
void install_remove_created();
// The simulator's application inside a copy.
extern std::string launch_app_name;

// ---- Prompts ----

// The answers of select_alert.
enum {
	k_select_replace = 1,	     // overwrite (or delete) this file
	k_select_keep = 2,	     // keep it
	k_select_cancel = 3,	     // cancel the installation; also when left unanswered
	k_select_replace_folder = 4, // every such file of its folder
	k_select_keep_folder = 5,    // keep every such file of its folder
};
// Keep or overwrite (delete) a file the user changed.
int select_alert(const std::string& path, int is_delete);
// The answers of abort_alert: its first button, its second, or none.
enum { k_abort_first = 1, k_abort_second = 0, k_abort_unanswered = 3 };
// Stop or continue.
int abort_alert(const std::string& title, const std::string& label1, const std::string& text1,
		const std::string& label2, const std::string& text2);
// This installer is too old for the server's data: says so, opens the page of
// the newest installer and quits.
void new_format(int demo);
// Answers the prompts without a window (unattended drivers and tests); empty
// functions restore the prompts.
void ins_set_prompt_answers(std::function<int(const std::string& path, int is_delete)> select,
			    std::function<int(const std::string& title)> abort);
// The drawn prompts. The wizard, which sits above the engine and draws them
// in its window, installs them at start-up; select_alert and abort_alert
// forward to them unless answers were set above. A null member (and a prompt
// that finds no window) answers 3.
struct ins_prompt_handlers {
	int (*select)(const std::string& path, int is_delete) = nullptr;
	int (*abort)(const std::string& title, const std::string& label1, const std::string& text1,
		     const std::string& label2, const std::string& text2) = nullptr;
};
void ins_set_prompt_handlers(const ins_prompt_handlers& handlers);

#endif
