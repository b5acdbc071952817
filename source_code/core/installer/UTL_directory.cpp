// The file directory "directory.txt": every file of a release with all the
// versions its path has had.
//
//   I
//   1004 version
//   INSTALLER
//   PRODUCT_KEY 1
//   DIR Custom Scenery/
//   DISK 0
//   FILE <flags> <size> <lon0> <lat0> <lon1> <lat1> <download KB> <install KB> <md5|GONE> <path>
//
// A version-1000 FILE line is: <ignored> <os> <size> <download KB>
// <install KB> <md5|GONE> <path>, and its flags come from the path.
//
// Every entry is checked as it is read: the engine later joins its path to
// the install folder to checksum, write and delete the file, so a path that
// could reach outside that folder fails the whole read (k_read_path_outside),
// and so do sizes and disc numbers no real release has (k_read_bad_entry),
// which the wizard would show and add up.
//
//   1. Tile names and short numbers (find_sector, str_to_int)
//   2. Checking an entry
//   3. Reading the file

#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/installer/UTL_installer.h"
#include "core/installer/UTL_installer_scan.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_log.h"

// ---------------------------------------------------------------------------
// 1. Tile names and short numbers

int str_to_int(const std::string& text)
{
	size_t i = 0;
	if (!text.empty() && (text[0] == '+' || text[0] == '-'))
		i = 1;
	const size_t digits = text.size() - i;
	if (text.empty() || digits < 1 || digits > 9)
		return -1;
	int value = 0;
	for (; i < text.size(); ++i) {
		if (text[i] < '0' || text[i] > '9')
			return -1;
		value = value * 10 + (text[i] - '0');
	}
	return text[0] == '-' ? -value : value;
}

namespace {

bool is_sign(char c)
{
	return c == '+' || c == '-';
}
bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

} // namespace

bool find_sector(int& lon_index, int& lat_index, const std::string& path)
{
	// The last component; a final '/' belongs to it.
	const std::string name = UTL_path_leaf(path);
	if (name.size() < 7)
		return false;

	// "+47-122": latitude sign and two digits, longitude sign and three.
	if (!is_sign(name[0]) || !is_digit(name[1]) || !is_digit(name[2]))
		return false;
	lat_index = (str_to_int(name.substr(0, 3)) + 90) / 10;
	if (!is_sign(name[3]) || !is_digit(name[4]) || !is_digit(name[5]) || !is_digit(name[6]))
		return false;
	lon_index = (str_to_int(name.substr(3, 4)) + 180) / 10;
	return lat_index >= 0 && lat_index < k_tiles_lat && lon_index >= 0 && lon_index < k_tiles_lon;
}

// ---------------------------------------------------------------------------
// 2. Checking an entry

namespace {

// Why an entry cannot be installed, and the reader's result that says so;
// no reason when it can.
struct entry_fault_t {
	int result = k_read_ok;
	const char* reason = nullptr;
	explicit operator bool() const { return reason != nullptr; }
};

entry_fault_t outside(const char* reason)
{
	return {k_read_path_outside, reason};
}
entry_fault_t bad_path(const char* reason)
{
	return {k_read_bad_path, reason};
}
entry_fault_t malformed(const char* reason)
{
	return {k_read_bad_entry, reason};
}

// The path is relative to the install folder and names a file.
entry_fault_t path_fault(const std::string& path)
{
	if (path.empty())
		return bad_path("the path is empty");
	if (path[0] == '/')
		return outside("the path is absolute");
	if (path.back() == '/')
		return bad_path("the path names a folder, not a file");
	if (path.size() >= PATH_MAX)
		return {k_read_path_too_long, "the path is longer than the system allows"};
	// One pass, a component at a time: separators other than '/', and ".",
	// ".." or nothing as a whole component (such a path names no file the
	// folders make room for). Every path of the directory comes through
	// here, so the ordinary characters are skipped by a table.
	static constexpr auto k_stop = [] {
		std::array<bool, 256> t{};
		t['/'] = t['\\'] = t[':'] = t[0] = true;
		return t;
	}();
	const unsigned char* p = reinterpret_cast<const unsigned char*>(path.data());
	const unsigned char* const end = p + path.size();
	for (const unsigned char* component = p;; component = ++p) {
		while (p < end && !k_stop[*p])
			++p;
		if (p < end && *p != '/')
			return bad_path("the path holds a NUL, '\\' or ':'");
		const size_t length = size_t(p - component);
		if (length == 0)
			return bad_path("the path has an empty component");
		if (component[0] == '.' && (length == 1 || (length == 2 && component[1] == '.')))
			return length == 1 ? bad_path("the path has a \".\" component")
					   : outside("the path climbs out of its folder with \"..\"");
		if (p == end)
			return {};
	}
}

bool tile_in_grid(int lon, int lat)
{
	return lon >= 0 && lon < k_tiles_lon && lat >= 0 && lat < k_tiles_lat;
}

// NaN fails both comparisons.
bool size_is_real(float kb)
{
	return kb >= 0 && double(kb) <= k_dir_max_kb;
}

entry_fault_t entry_fault(const file_version_struct& v)
{
	if (const entry_fault_t fault = path_fault(v.path))
		return fault;
	if (v.scenery && (!tile_in_grid(v.lon0, v.lat0) || !tile_in_grid(v.lon1, v.lat1)))
		return malformed("a scenery tile lies outside the 36 by 18 grid");
	// A folder archive is named after the file's folder.
	if (v.packing == k_pack_folder && v.path.find('/') == std::string::npos)
		return malformed("a folder-packed file has no folder");
	if (!size_is_real(v.download_kb) || !size_is_real(v.install_kb))
		return malformed("a size is negative or larger than any file can be");
	return {};
}

// The scenery set, packing and tile of a version-1000 file, from its path.
void derive_v1000_flags(file_version_struct& v)
{
	static const char* const scenery_marks[] = {"Global Scenery/", "/-global overlays-/", "/-global terrain-/",
						    "/default scenery/DSF 820"};
	v.region = 0;
	v.packing = k_pack_zip;
	v.scenery = 0;
	v.lon0 = v.lat0 = v.lon1 = v.lat1 = 0;
	for (const char* mark : scenery_marks) {
		if (v.path.find(mark) == std::string::npos)
			continue;
		v.region = k_region_mask;
		v.packing = k_pack_plain;
		if (find_sector(v.lon0, v.lat0, v.path)) {
			v.scenery = 1;
			v.lon1 = v.lon0;
			v.lat1 = v.lat0;
		} else {
			v.lon0 = v.lat0 = 0;
		}
		return;
	}
}

int line_number(const xmap_class& m, const unsigned char* at)
{
	int n = 1;
	for (const unsigned char* p = m.begin; p < at; ++p)
		n += *p == '\n';
	return n;
}

} // namespace

// ---------------------------------------------------------------------------
// 3. Reading the file

namespace {

// The fields of one FILE line, up to its path, by the file's version.
void read_file_fields(xmap_class& m, int dir_version, file_version_struct& v, bool& clipped)
{
	if (dir_version == 1004) {
		const int flags = ins_scan_int(m, clipped);
		v.os = flags & 3;
		v.scenery = (flags & 8) ? 1 : 0;
		v.region = flags & k_region_mask;
		v.packing = flags & k_pack_mask;
		v.size = ins_scan_int(m, clipped);
		v.lon0 = ins_scan_int(m, clipped);
		v.lat0 = ins_scan_int(m, clipped);
		v.lon1 = ins_scan_int(m, clipped);
		v.lat1 = ins_scan_int(m, clipped);
	} else {
		ins_scan_int(m, clipped);
		const int os = ins_scan_int(m, clipped);
		v.os = os < 0 ? 0 : os > 3 ? 3 : os;
		v.size = ins_scan_int(m, clipped);
	}
	v.download_kb = ins_scan_decimal(m, clipped);
	v.install_kb = ins_scan_decimal(m, clipped);
	ins_scan_word(m, v.sig_want);
}

} // namespace

namespace {

int read_directory(const std::string& path, sim_info_struct& info, ins_data_src src);

} // namespace

int UTL_read_directory(const std::string& path, sim_info_struct& info, ins_data_src src)
{
	try {
		return read_directory(path, info, src);
	} catch (const std::bad_alloc&) {
		// More entries than this machine's memory holds: no real directory.
		info.files = decltype(info.files)();
		info.dir_version = 0;
		aviorel_log_write(3, "INS", "Directory %s refused: there is not enough memory to read it.",
				  path.c_str());
		aviorel_log_flush();
		return k_read_too_large;
	}
}

namespace {

// Fails the whole read: the log names the line and the reason.
int refuse(sim_info_struct& info, const std::string& path, int line, const entry_fault_t& fault,
	   const std::string& what)
{
	aviorel_log_write(3, "INS", "Directory %s, line %d refused: %s: \"%s\".", path.c_str(), line, fault.reason,
			  what.c_str());
	info.files.clear();
	info.dir_version = 0;
	return fault.result;
}

int read_directory(const std::string& path, sim_info_struct& info, ins_data_src src)
{
	info.dir_version = 0;
	info.files.clear();
	info.src = src;
	int disk = src == ins_src_dvd ? 0 : -1;
	std::string prefix;

	xmap_class m(path, 0, 0);
	if (!m.begin)
		return k_read_cannot_open;
	static const int versions[] = {1000, 1004, 0};
	info.dir_version = m.check_file(k_xmap_text, versions, "INSTALLER", nullptr);
	if (!info.dir_version)
		return k_read_bad_header;

	// Room for one entry a line, made once: the list never moves while it
	// fills.
	size_t lines = 1;
	for (const unsigned char* p = m.cursor;
	     (p = static_cast<const unsigned char*>(memchr(p, '\n', size_t(m.end - p)))) != nullptr; ++p)
		++lines;
	info.files.reserve(lines);

	int clipped_lines = 0, first_clipped_line = 0;
	while (!m.at_end()) {
		const unsigned char* const line = m.cursor;
		bool clipped = false;
		if (m.TXT_str_scan_match("FILE", 0, 0)) {
			file_version_struct v;
			read_file_fields(m, info.dir_version, v, clipped);
			const char* rest;
			size_t rest_length;
			ins_scan_rest(m, rest, rest_length);
			// A path beyond the system's limit is refused before it is
			// built: a long DIR prefix would otherwise be copied into
			// every line that follows it.
			if (prefix.size() + rest_length >= PATH_MAX) {
				aviorel_log_write(
					3, "INS",
					"Directory %s, line %d refused: the path is longer than the system allows "
					"(%zu bytes).",
					path.c_str(), line_number(m, line), prefix.size() + rest_length);
				info.files.clear();
				info.dir_version = 0;
				return k_read_path_too_long;
			}
			v.path.reserve(prefix.size() + rest_length);
			v.path.assign(prefix).append(rest, rest_length);
			v.disk = disk;
			if (info.dir_version == 1000)
				derive_v1000_flags(v);
			if (const entry_fault_t fault = entry_fault(v))
				return refuse(info, path, line_number(m, line), fault, v.path);
			// Consecutive lines of one path are the versions of one entry.
			if (info.files.empty() || info.files.back().versions.back().path != v.path)
				info.files.emplace_back();
			info.files.back().versions.push_back(std::move(v));
			m.skip_white();
		} else if (m.TXT_str_scan_match("DIR", 0, 0)) {
			m.TXT_str_scan_eoln(&prefix);
		} else if (m.TXT_str_scan_match("DISK", 0, 0)) {
			// Disc numbers mean something only on a DVD, where -1 would
			// send the files to the network.
			if (src == ins_src_dvd) {
				disk = ins_scan_int(m, clipped);
				if (disk < 0 || disk > k_dir_max_disk)
					return refuse(info, path, line_number(m, line),
						      malformed("the disc number is negative or beyond any set"),
						      std::to_string(disk));
			}
			ins_next_line(m);
		} else if (m.TXT_str_scan_match("PRODUCT_KEY", 0, 0)) {
			info.product_kind = ins_scan_int(m, clipped);
			ins_next_line(m);
		} else {
			ins_next_line(m);
		}
		// Counting lines is slow: only the first such line is looked up.
		if (clipped && clipped_lines++ == 0)
			first_clipped_line = line_number(m, line);
	}
	if (clipped_lines)
		aviorel_log_write(
			2, "INS",
			"Directory %s: numbers too long for their field were clamped on %d line(s), the first "
			"being line %d.",
			path.c_str(), clipped_lines, first_clipped_line);
	return k_read_ok;
}

} // namespace
