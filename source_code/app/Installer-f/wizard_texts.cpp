/*
 * Formats the numbers the install pages show: sizes in MB or GB, durations in a single unit, and
 * the disk-space report. UTIL_disk_space_decide builds the report from the figures it is given,
 * without touching the disk or the screen. UTIL_disk_space_report supplies the volume of
 * dest_dir_path, stg's sizes and the global s_cdn_rate_bytes_sec. UTIL_disk_space draws the result
 * and returns its answer.
 */
#include "app/Installer-f/wizard_texts.h"

#include <climits>
#include <cmath>
#include <string>

#include "core/OGL/OGL_text.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/hl_globals.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"

float s_cdn_rate_bytes_sec = 0;

namespace {

// A count for the texts: truncated toward zero, clamped to the int range
// (a float-to-int conversion of a value outside it is undefined), NaN as 0.
int count_of(double x)
{
	if (std::isnan(x))
		return 0;
	if (x >= double(INT_MAX))
		return INT_MAX;
	if (x <= double(INT_MIN))
		return INT_MIN;
	return int(x);
}

// The report goes at (220, 130) of the current sub-window in palette colour
// 54, wrapped at 560, standard font, left-aligned, opaque.
void draw_disk_space_report(const std::string& text)
{
	OGL_string(54, 220, 130, text, 560, 0, 0, 1);
}

} // namespace

std::string UTIL_size_text(float kb)
{
	// Examples: 2,500,000 KB gives "2.5 GB". Exactly 1,000,000 KB is not above the bound and gives
	// "1000 MB". 1,200 KB gives "1 MB".
	if (kb > 1000000.0f)
		return stl_printf("%.1f GB", double(kb) / 1000000.0);
	return stl_printf("%.0f MB", double(kb) / 1000.0);
}

std::string get_time_str_one_unit(float seconds)
{
	const double s = seconds;
	const char* one;
	const char* many;
	double units;
	// Examples: 90 s gives "90 seconds"; 150 s gives "2 minutes" (2.5 truncated); 7200 s gives "2
	// hours".
	if (s < 120) {
		units = s;
		one = "%1:seconds% second";
		many = "%1:seconds% seconds";
	} else if (s < 7200) {
		units = s / 60;
		one = "%1:minutes% minute";
		many = "%1:minutes% minutes";
	} else { // also NaN, which compares false above
		units = s / 3600;
		one = "%1:hours% hour";
		many = "%1:hours% hours";
	}
	const int n = count_of(units);
	return UTL_string_sub(UTL_translate_plural(n, one, many), std::to_string(n));
}

disk_space_report UTIL_disk_space_decide(bool queried, uint64_t total_bytes, uint64_t free_bytes, float needed_kb,
					 float download_kb, float rate_bytes_sec, const std::string& ok_text,
					 const std::string& short_text)
{
	disk_space_report r;
	if (!queried)
		return r;
	// Bytes are divided by 1000 as integers before the float conversion, so the remainder is
	// dropped; 1,999 bytes count as 1 KB.
	const float total_kb = float(total_bytes / 1000);
	const float free_kb = float(free_bytes / 1000);
	const std::string& status = needed_kb > free_kb ? short_text : ok_text;
	if (rate_bytes_sec > 0) {
		r.text = UTL_string_sub(
			UTL_translate_string(
				"Disk size: %1:total disk space%\nFree disk space: %2:free disk space%\nDisk "
				"space needed to install: %3:required disk space%\nDownload size: "
				"%4:download size% (%5:download time%)\n\n%6:status message%",
				0),
			UTIL_size_text(total_kb), UTIL_size_text(free_kb), UTIL_size_text(needed_kb),
			UTIL_size_text(download_kb),
			get_time_str_one_unit(float(1000.0 * double(download_kb) / double(rate_bytes_sec))), status);
	} else {
		r.text = UTL_string_sub(
			UTL_translate_string(
				"Disk size: %1:total disk space%\nFree disk space: %2:free disk space%\nDisk "
				"space needed to install: %3:required disk space%\n\n%4:status message%",
				0),
			UTIL_size_text(total_kb), UTIL_size_text(free_kb), UTIL_size_text(needed_kb), status);
	}
	r.drawn = true;
	r.result = free_kb > needed_kb ? 1 : 0;
	return r;
}

disk_space_report UTIL_disk_space_report(const std::string& ok_text, const std::string& short_text)
{
	uint64_t total = 0, free_bytes = 0;
	const bool queried = err_is_ok(get_free_space(dest_dir_path, &total, &free_bytes));
	return UTIL_disk_space_decide(queried, total, free_bytes, stg.install_kb, stg.download_kb, s_cdn_rate_bytes_sec,
				      ok_text, short_text);
}

int UTIL_disk_space(const std::string& ok_text, const std::string& short_text)
{
	const disk_space_report r = UTIL_disk_space_report(ok_text, short_text);
	if (r.drawn)
		draw_disk_space_report(r.text);
	return r.result;
}
