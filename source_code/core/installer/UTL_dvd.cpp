// The product DVD: finding a mounted disc of the set and reading its version
// file and file directory into sim_info.
//
// Every disc of the set is a volume named "AVIOREL10". The first disc holds at
// its root the version file:
//
//   I
//   1000 version
//   DVD
//   VERSION 10.36
//   LANG en
//   LANG de
//
// VERSION names the release folder on the disc (the last such line wins);
// under it lies the zipped directory "directory.txt.zip", which is unpacked
// into the run's temporary folder and read like a downloaded one.
//
//   1. Finding the disc (UTL_locate_dvd, dvd_has_file)
//   2. Reading the version file
//   3. Reading the disc (UTL_read_dvd_directory)

#include <cerrno>
#include <cstdlib>

#include "core/files/UTL_file.h"
#include "core/files/UTL_zip.h"
#include "core/files/xmap.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_translate.h"
#include "core/utils/UTL_translate_file.h"
#include "platform/WIN_folders.h"

namespace {

const char* const k_volume_name = "AVIOREL10";
const char* const k_version_file = "dvd_version.txt";

// The file dvd_has_file looks for. The wizard keeps its own for its disc checks.
std::string key_file;

} // namespace

// ---------------------------------------------------------------------------
// 1. Finding the disc

std::string UTL_locate_dvd(const std::function<int(const std::string& root)>& accept)
{
	for (const std::string& point : WIN_mounted_volumes()) {
		// The volume's name is the last component of its mount point, compared
		// exactly: "AVIOREL10 1" or "aviorel10" is another volume.
		std::string path = point;
		while (path.size() > 1 && path.back() == '/')
			path.pop_back();
		if (path.substr(path.rfind('/') + 1) != k_volume_name)
			continue;
		const std::string root = path + '/';
		if (accept(root))
			return root;
	}
	return std::string();
}

int dvd_has_file(const std::string& root)
{
	xmap_class m(root + key_file, 0, 0);
	return m.begin ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 2. Reading the version file

namespace {

// Why the release folder a version file names cannot be used, or null. It is
// joined to the disc's root to find the directory archive, so it must stay
// on the disc.
const char* release_folder_fault(const std::string& folder)
{
	if (folder[0] == '/')
		return "it is absolute";
	size_t component = 0;
	for (size_t i = 0; i <= folder.size(); ++i) {
		const char c = i < folder.size() ? folder[i] : '/';
		if (c == '\\' || c == ':' || c == 0)
			return "it holds a NUL, '\\' or ':'";
		if (c == '/') {
			if (i - component == 2 && folder[component] == '.' && folder[component + 1] == '.')
				return "it climbs out with \"..\"";
			component = i + 1;
		}
	}
	return nullptr;
}

// The VERSION value of the version file at `path` into `release_folder`
// (unchanged when there is none). False when the file cannot be mapped or
// its header is not that of a version file.
bool read_version_file(const std::string& path, std::string& release_folder)
{
	xmap_class m(path, 0, 0);
	static const int versions[] = {1000, 0};
	if (!m.begin || !m.check_file(k_xmap_text, versions, "DVD", nullptr))
		return false;
	while (!m.at_end()) {
		if (m.TXT_str_scan_match("VERSION", 1, 0)) {
			m.TXT_str_scan_eoln(&release_folder);
		} else {
			m.skip_to_eol();
			m.skip_white();
		}
	}
	return true;
}

// Ends the program: the directory of the disc cannot be unpacked.
[[noreturn]] void unpack_failed(err_code_t code, const std::string& archive)
{
	MACIBM_alert(UTL_translate_string("DVD scan: The installer cannot extract a file.", 0),
		     UTL_string_sub(UTL_translate_string("Error: %1:message%.", 0), error_str(code)),
		     UTL_string_sub(UTL_translate_string("Compressed File: %1:file%.", 0), archive),
		     UTL_string_sub(UTL_translate_string("Destination Path: %1:file%.", 0), temp_path), 2);
	abort(); // a fatal alert does not return
}

} // namespace

// ---------------------------------------------------------------------------
// 3. Reading the disc

int UTL_read_dvd_directory(sim_info_struct& info)
{
	if (info.dvd_path.empty()) {
		key_file = k_version_file;
		info.dvd_path = UTL_locate_dvd(dvd_has_file);
		if (info.dvd_path.empty())
			return k_dvd_no_disc;
	}
	if (!info.release_folder.empty())
		return k_dvd_nothing_read;

	const std::string version_path = info.dvd_path + k_version_file;
	if (!read_version_file(version_path, info.release_folder))
		return k_dvd_bad_version;
	if (!info.release_folder.empty()) {
		if (const char* fault = release_folder_fault(info.release_folder)) {
			aviorel_log_write(3, "INS", "DVD %s: the release folder \"%s\" of %s is refused: %s.",
					  info.dvd_path.c_str(), info.release_folder.c_str(), k_version_file, fault);
			info.release_folder.clear();
			return k_dvd_bad_version;
		}
	}
	UTL_limit_lang(version_path);
	if (info.release_folder.empty())
		return k_dvd_nothing_read;

	// Without a temporary folder the archive would be unpacked into the
	// working folder. And the directory read below must be the disc's: one
	// left in the temporary folder by an earlier download must not stand in.
	const std::string archive = info.dvd_path + info.release_folder + "/directory.txt.zip";
	const std::string directory = temp_path + "directory.txt";
	if (temp_path.empty())
		unpack_failed(err_from_errno(ENOENT), archive);
	delete_file(directory);
	const err_code_t code = zip_to_file_common(&archive, nullptr, 0, temp_path, nullptr, 0, k_zip_directory_max);
	if (!err_is_ok(code))
		unpack_failed(code, archive);

	info.product_kind = 1;
	return UTL_read_directory(directory, info, ins_src_dvd);
}
