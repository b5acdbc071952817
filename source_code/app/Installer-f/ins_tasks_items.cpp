#include "app/Installer-f/ins_tasks.h"

#include "core/utils/UTL_log.h"
#include "core/utils/UTL_string.h"

void log_err(const ins_err& e)
{
	if (!e.is_set() || e.code == k_err_cancelled)
		return;
	const std::string line = stl_printf("Error processing %s: %s (%s:%d)", e.name.c_str(),
					    error_str(e.code).c_str(), e.file ? e.file : "", e.line);
	aviorel_log_write(3, "INS", "%s", line.c_str());
	aviorel_log_flush();
}

std::string ins_err_text(const ins_err& e)
{
	if (!e.is_set())
		return std::string();
	// A name of absurd length (a hostile URL) is cut: the message stays
	// readable and the log line whole.
	std::string name = e.name;
	if (name.size() > 300)
		name = name.substr(0, 300) + "...";
	switch (err_family_of(e.code)) {
	case err_family_curl:
		return "Download failed with error: " + error_str(e.code) + " for URL " + name;
	case err_family_http:
		return stl_printf("Download failed with http error: %d for URL %s", err_value_of(e.code), name.c_str());
	default:
		return name.empty() ? error_str(e.code) : error_str(e.code) + " (" + name + ")";
	}
}
