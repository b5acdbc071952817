// The checksum page: runs the engine's checksum pass over dest_dir_path, one
// non-blocking step per frame, and moves on by itself when the pass is
// complete. A file that cannot be checked ends the page; the wizard keeps the
// file's path as its error text.

#include <cerrno>
#include <string>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_pages.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"

any_checksum::any_checksum(wizard_collection* owner_, const any_checksum_config& config, const any_checksum_msgs& msgs_)
    : wizard_func(owner_, "Scan Existing Files"), want_sim(config.want_sim), want_scenery(config.want_scenery),
      want_split(config.want_split), exists_only(config.exists_only), msgs(msgs_)
{
}

wizard_func* any_checksum::open()
{
	next_index = 0;
	running = 0;
	set_install_filter(want_sim, want_scenery, want_split);
	return this;
}

wizard_func* any_checksum::go(wizard_screen& screen)
{
	screen.title = msgs.title;
	screen.body = UTL_string_sub(msgs.scanning, dest_dir_path);
	screen.back = owner->prev_for_step(this);
	screen.next = nullptr;

	// An empty folder would be the working directory: no pass over it.
	if (dest_dir_path.empty()) {
		owner->error = err_from_errno(EINVAL);
		owner->error_text = error_str(owner->error);
		return owner->pages.back();
	}

	float progress = 0;
	const int r = checksum_directory(next_index, exists_only, progress);
	if (r == k_checksum_done) {
		running = 0;
		return owner->next_for_step(this);
	}
	if (r == k_checksum_failed) {
		running = 0;
		owner->error = checksum_get_error(owner->error_text);
		checksum_directory_kill();
		return owner->pages.back();
	}
	running = 1;
	screen.progress_text =
		UTL_string_sub(UTL_translate_string("Scanning %1:number% of %2:total% files.", 0),
			       stl_printf("%d", next_index), stl_printf("%d", int(sim_info.files.size())));
	screen.progress = progress;
	return this;
}

void any_checksum::close()
{
	if (running)
		checksum_directory_kill();
	running = 0;
}

int any_checksum::skip_back()
{
	return 1;
}
