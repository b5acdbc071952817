#ifndef WIZARD_TEXTS_H
#define WIZARD_TEXTS_H

// Numbers put in front of the user: the disk-space report of the pages that
// choose what to install, durations in one unit, and sizes. Sizes are in
// kilobytes of 1000 bytes. Every word goes through the translation layer.
// (Integers as text: int_to_str, core/utils/UTL_int_to_str.h.)

#include <cstdint>
#include <string>

// The measured download rate of the file directory, in bytes per second; 0
// until the install-information page has timed one. Decides whether the
// report shows a download time.
extern float s_cdn_rate_bytes_sec;

// "%.1f GB" of kb / 1,000,000 above 1,000,000 KB, else "%.0f MB" of kb / 1000.
std::string UTIL_size_text(float kb);

// A duration with one unit: whole seconds below 120 s, whole minutes below
// 7200 s, else whole hours (also for NaN), in the language's plural wording.
// The count is clamped to the int range, NaN counting as 0.
std::string get_time_str_one_unit(float seconds);

// What UTIL_disk_space shows and answers, decided apart from the drawing.
struct disk_space_report {
	bool drawn = false; // false: the volume could not be queried and nothing is shown
	int result = 1;	    // 1 when the free space exceeds the space needed
	std::string text;   // the report, when drawn
};

// The report for a volume of `total_bytes` with `free_bytes` free (`queried`
// false when the volume could not be queried), `needed_kb` to install,
// `download_kb` to download at `rate_bytes_sec` (0: not measured, no
// download line). The status line is `ok_text` unless more is needed than is
// free; the result is 1 only when more is free than needed, so at equality
// the report says `ok_text` and the answer is 0.
disk_space_report UTIL_disk_space_decide(bool queried, uint64_t total_bytes, uint64_t free_bytes, float needed_kb,
					 float download_kb, float rate_bytes_sec, const std::string& ok_text,
					 const std::string& short_text);

// The report for the volume of dest_dir_path, with stg's install_kb and
// download_kb and s_cdn_rate_bytes_sec.
disk_space_report UTIL_disk_space_report(const std::string& ok_text, const std::string& short_text);

// That report drawn in the current sub-window; returns its result (1 without
// drawing when the volume cannot be queried).
int UTIL_disk_space(const std::string& ok_text, const std::string& short_text);

#endif
