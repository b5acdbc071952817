// The file directory reader on arbitrary bytes: never a crash, and whatever it
// accepts is safe to join to the install folder.

#include "core/installer/UTL_installer.h"
#include "core/utils/APP_settings.h"
#include "fuzz_support.h"

namespace {

// Accepts a relative path only: rejects empty, absolute or slash-ended paths and any backslash,
// colon or NUL. The third character of the search set is the NUL, which is why it is built with an
// explicit length of 3.
bool path_is_safe(const std::string& p)
{
	if (p.empty() || p[0] == '/' || p.back() == '/' ||
	    p.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
		return false;
	// Wrapping the path in slashes lets a single search find a `..` part anywhere: "a/../b"
	// becomes "/a/../b/", and ".." alone becomes "/../".
	return ("/" + p + "/").find("/../") == std::string::npos;
}

// The range of tile indices a scenery entry may name, checked for both of its corner tiles.
bool in_grid(int lon, int lat)
{
	return lon >= 0 && lon < k_tiles_lon && lat >= 0 && lat < k_tiles_lat;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_trap_alerts();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string path = fuzz_write("directory.txt", data, size);
	sim_info_struct info;
	// The input's length parity picks the source, so one corpus covers both the disc rules and the
	// server rules.
	const ins_data_src src = size % 2 ? ins_src_dvd : ins_src_servers;
	const int result = UTL_read_directory(path, info, src);
	fuzz_check(result == k_read_ok || result == k_read_bad_header || result == k_read_bad_entry ||
			   result == k_read_path_outside || result == k_read_bad_path ||
			   result == k_read_path_too_long || result == k_read_too_large,
		   "result code");
	// A read that fails part way must not leave the entries it had already parsed.
	fuzz_check(result == k_read_ok || info.files.empty(), "a failed read leaves no files");
	for (const file_history_struct& h : info.files) {
		fuzz_check(!h.versions.empty(), "no empty history");
		for (const file_version_struct& v : h.versions) {
			fuzz_check(path_is_safe(v.path), "only safe paths");
			// Every version in a history carries the same path as its last one.
			fuzz_check(v.path == h.versions.back().path, "one path per history");
			fuzz_check(!v.scenery || (in_grid(v.lon0, v.lat0) && in_grid(v.lon1, v.lat1)),
				   "tiles in the grid");
			fuzz_check(v.os >= 0 && v.os <= 3, "os 0..3");
			// Only entries read from a DVD carry a disc number; any other source leaves -1.
			fuzz_check(src == ins_src_dvd || v.disk == -1, "disc -1 off a DVD");
			fuzz_check(src != ins_src_dvd || (v.disk >= 0 && v.disk <= k_dir_max_disk), "discs of a set");
			fuzz_check(v.download_kb >= 0 && v.download_kb <= k_dir_max_kb && v.install_kb >= 0 &&
					   v.install_kb <= k_dir_max_kb,
				   "sizes of real files");
		}
	}
	return 0;
}
