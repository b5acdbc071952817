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

// One step: 0 working, 1 done (stages gone), 2 a check failed (see checksum_get_error).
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
// (after a warning alert).
err_code_t make_dirs();
void make_dir_error(const std::string& path, err_code_t code);
// Deletes the files marked for deletion and the folders they leave empty.
void delete_files();
// Whether `rel` (relative to dest_dir_path) stays inside it by the rules of
// UTL_path_safety.h: its folders are followed on disk, the item it names is
// not (it is replaced or removed, never written through); a path ending in
// '/' names a folder, which is followed.
bool ins_inside_dest(const std::string& rel);
// The folders make_dirs created in its last run (parents first).
const std::vector<std::string>& ins_created_folders();

// ---- Install driver ----

// One step of the install: 0 working, 1 finished (chain gone), 2 the next
// chosen file is on another disc, 3 a request failed for good
// (install_files_get_error), 4 a download must be retried and no server is
// awake. `disk` is -1 for the network.
int install_files(int& next_index, int disk, int& done_index);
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

// Keep or overwrite (delete) a file the user changed: 1 this file, 2 keep it,
// 3 cancel the installation, 4 every such file of its folder, 5 keep every
// such file of its folder.
int select_alert(const std::string& path, int is_delete);
// Stop or continue: 1 the first button, 0 the second, 3 left unanswered.
int abort_alert(const std::string& title, const std::string& label1, const std::string& text1,
		const std::string& label2, const std::string& text2);
// This installer is too old for the server's data: says so, opens the page of
// the newest installer and quits.
void new_format(int demo);
// Answers the prompts without a window (unattended drivers and tests); empty
// functions restore the prompts.
void ins_set_prompt_answers(std::function<int(const std::string& path, int is_delete)> select,
			    std::function<int(const std::string& title)> abort);

#endif
