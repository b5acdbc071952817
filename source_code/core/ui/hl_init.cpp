#include "core/ui/hl_init.h"

#include <map>

#include "core/memory/UTL_memory.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "platform/WIN_api.h"

namespace {

std::string log_file_path()
{
	const std::string given = cmdline.get_option("--log_path");
	if (!given.empty())
		return given;
	return WIN_desktop_folder() + "Aviorel Installer Log.txt";
}

void write_log_header()
{
	xer << k_installer_version << "\n";
	std::map<std::string, std::string> options;
	cmdline.get_options(options);
	for (const auto& [key, value] : options)
		xer << "Option: " << key << (value.empty() ? "" : "=") << value << "\n";
	xer.flush();
}

} // namespace

void MACIBM_init(int argc, const char** argv)
{
	cmdline.init_unix(argc, argv);
	app_path.clear();
	if (!IsSimACrashReporter()) {
		aviorel_log_start();
		UTL_init_reserve_fund();
		xer.open(log_file_path(), std::ios::out | std::ios::trunc);
		xer.setf(std::ios::fixed);
		write_log_header();
	}
	THREAD_init();
}

void MACIBM_finishup(int)
{
	aviorel_dump_log_to_disk();
	xer.close();
}
