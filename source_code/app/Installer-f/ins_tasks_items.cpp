#include "app/Installer-f/ins_tasks.h"

#include "core/utils/UTL_log.h"
#include "core/utils/UTL_string.h"

void log_err(const ins_err& e)
{
	if (!e.is_set() || e.code == k_err_cancelled)
		return;
	const std::string line = stl_printf("Error processing %s: %s (%s:%d)", e.name.c_str(), error_str(e.code).c_str(),
					    e.file ? e.file : "", e.line);
	aviorel_log_write(3, "INS", "%s", line.c_str());
	aviorel_log_flush();
}
