// Zip extraction.
//
// Sections:
//   1. The in-memory source (zip_mem_file)
//   2. Checks on what an archive asks for (sizes; names and link targets
//      go through UTL_path_safety.h)
//   3. One entry (unpacking and CRC check, unzip_file, unzip_symlink)
//   4. The whole archive (zip_to_file_common and its two forms)

#include "core/files/UTL_zip.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_file.h"
#include "core/files/UTL_file_replace.h"
#include "core/files/UTL_path_safety.h"
#include "core/files/UTL_paths.h"
#include "core/memory/UTL_memory.h"
#include "core/thread/UTL_time.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_string.h"

namespace {

constexpr err_code_t k_err_zip_bad = err_make(err_family_zip, UNZ_BADZIPFILE);
// Entries pass through memory in blocks of this size on their way to disk.
constexpr uint64_t k_unpack_block = 1048576;

std::string code_text(err_code_t code)
{
	return stl_printf("%d:%d", err_family_of(code), err_value_of(code));
}

std::string full(std::string path)
{
	set_path_to_full(path);
	return path;
}

} // namespace

// 1. The in-memory source

namespace {

zip_mem_file& source(voidpf stream)
{
	return *static_cast<zip_mem_file*>(stream);
}

voidpf mem_open(voidpf opaque, const char*, int)
{
	return opaque;
}

uLong mem_read(voidpf, voidpf stream, void* buf, uLong n)
{
	zip_mem_file& m = source(stream);
	if (m.pos >= m.size)
		return 0;
	const uLong take = std::min<uLong>(n, m.size - m.pos);
	memcpy(buf, static_cast<const char*>(m.data) + m.pos, take);
	m.pos += take;
	return take;
}

uLong mem_write(voidpf, voidpf, const void*, uLong)
{
	return 0;
}

long mem_tell(voidpf, voidpf stream)
{
	return long(source(stream).pos);
}

long mem_seek(voidpf, voidpf stream, uLong offset, int origin)
{
	zip_mem_file& m = source(stream);
	if (origin == ZLIB_FILEFUNC_SEEK_SET)
		m.pos = offset;
	else if (origin == ZLIB_FILEFUNC_SEEK_CUR)
		m.pos += offset;
	else if (origin == ZLIB_FILEFUNC_SEEK_END)
		m.pos = m.size + offset;
	return 0;
}

int mem_close(voidpf, voidpf)
{
	return 0;
}

int mem_error(voidpf, voidpf)
{
	return 0;
}

} // namespace

zip_mem_file::zip_mem_file(const void* data_, unsigned long size_) : data(data_), size(size_), pos(0)
{
	io.zopen_file = mem_open;
	io.zread_file = mem_read;
	io.zwrite_file = mem_write;
	io.ztell_file = mem_tell;
	io.zseek_file = mem_seek;
	io.zclose_file = mem_close;
	io.zerror_file = mem_error;
	io.opaque = this;
}

// 2. Checks on what an archive asks for

namespace {

// Deflate shrinks data at most 1032 to 1, a stored entry not at all, and no
// entry is larger than its archive: claims beyond that are refused before
// anything is allocated for them.
bool sizes_are_plausible(const unz_file_info64& info, uint64_t archive_size)
{
	if (info.compressed_size > archive_size)
		return false;
	if (info.compression_method == 0)
		return info.uncompressed_size <= info.compressed_size;
	return info.uncompressed_size / 1032 <= info.compressed_size + 64;
}

} // namespace

// 3. One entry

namespace {

// Unpacks the current entry a block at a time, handing each block to `take`
// (which returns an error code), then closes the entry, which checks the
// CRC. Data shorter than the entry's size is 5:20002.
template <class Take>
err_code_t unpack_entry(unzFile zip, const unz_file_info64& info, Take&& take, int& line)
{
	int rc = unzOpenCurrentFile(zip);
	if (rc != UNZ_OK) {
		line = __LINE__;
		return err_make(err_family_zip, rc);
	}
	const uint64_t size = info.uncompressed_size;
	const size_t block_size = size_t(std::min<uint64_t>(std::max<uint64_t>(size, 1), k_unpack_block));
	char* block = static_cast<char*>(malloc_can_fail(block_size));
	if (!block) {
		unzCloseCurrentFile(zip);
		line = __LINE__;
		return err_from_errno(ENOMEM);
	}
	uint64_t got = 0;
	err_code_t err = k_no_err;
	while (got < size) {
		const int n = unzReadCurrentFile(zip, block, unsigned(std::min<uint64_t>(size - got, block_size)));
		if (n <= 0)
			break;
		err = take(block, size_t(n));
		if (!err_is_ok(err)) {
			line = __LINE__;
			break;
		}
		got += uint64_t(n);
	}
	free(block);
	if (err_is_ok(err) && got < size) {
		line = __LINE__;
		err = k_err_zip_short;
	}
	rc = unzCloseCurrentFile(zip);
	if (err_is_ok(err) && rc != UNZ_OK) {
		line = __LINE__;
		err = err_make(err_family_zip, rc);
	}
	return err;
}

// The entry's date read as local time, daylight saving found by mktime.
time_t entry_time(const tm_unz& d)
{
	tm t = UTL_local_time(time(nullptr));
	t.tm_sec = int(d.tm_sec);
	t.tm_min = int(d.tm_min);
	t.tm_hour = int(d.tm_hour);
	t.tm_mday = int(d.tm_mday);
	t.tm_mon = int(d.tm_mon);
	t.tm_year = int(d.tm_year) - 1900;
	t.tm_isdst = -1;
	return UTL_time_from_local(t);
}

// The stored Unix mode less the umask (an archive does not decide that its
// files are writable by everyone); archives that keep none (made on
// Windows, say) get 0644 less the umask, and a program they replace stays
// executable.
mode_t entry_mode(const unz_file_info64& info, const std::string& dest)
{
	mode_t mode = mode_t(info.external_fa >> 16) & 0777;
	if (mode == 0) {
		mode = 0644;
		struct stat old;
		if (lstat(dest.c_str(), &old) == 0 && S_ISREG(old.st_mode))
			mode |= old.st_mode & 0111;
	}
	return mode & ~FILE_umask();
}

err_code_t write_plain_file(unzFile zip, const unz_file_info64& info, const std::string& dest, int& line)
{
	// The data goes to a new file beside the destination, renamed over it
	// only once the entry is whole and its CRC right: a damaged entry never
	// touches the file already there.
	FILE_replacement out;
	err_code_t err = out.create(dest, 0600);
	if (!err_is_ok(err)) {
		line = __LINE__;
		return err;
	}
	err = unpack_entry(
		zip, info, [&](const char* data, size_t n) { return out.write(data, n); }, line);
	if (!err_is_ok(err))
		return err;
	if (fchmod(out.fd(), entry_mode(info, dest)) != 0) {
		line = __LINE__;
		return err_last_errno();
	}
	if (info.external_fa != 0) {
		const time_t when = entry_time(info.tmu_date);
		const struct timespec times[2] = {{when, 0}, {when, 0}};
		if (futimens(out.fd(), times) != 0) {
			line = __LINE__;
			return err_last_errno();
		}
	}
	err = out.commit();
	if (!err_is_ok(err))
		line = __LINE__;
	return err;
}

err_code_t write_link(unzFile zip, const unz_file_info64& info, const std::string& dest, const std::string& out_dir,
		      int& line)
{
	if (info.uncompressed_size >= PATH_MAX) {
		line = __LINE__;
		return k_err_zip_bad;
	}
	std::string target;
	err_code_t err = unpack_entry(
		zip, info,
		[&](const char* data, size_t n) {
			target.append(data, n);
			return k_no_err;
		},
		line);
	if (!err_is_ok(err))
		return err;
	const char* fault =
		dest.compare(0, out_dir.size(), out_dir) != 0 ? "it lies outside the output folder" : nullptr;
	if (!fault)
		fault = UTL_link_target_fault(out_dir, dest.substr(out_dir.size()), target);
	if (fault) {
		xer_printf("Refusing the zip link %s to %s: %s\n", dest.c_str(), target.c_str(), fault);
		line = __LINE__;
		return k_err_zip_bad;
	}
	// Made under a temporary name and renamed into place, so it replaces
	// whatever file or link held the name.
	std::string tmp;
	for (int attempt = 0;; ++attempt) {
		tmp = FILE_temp_name_beside(dest);
		if (symlink(target.c_str(), tmp.c_str()) == 0)
			break;
		if (errno != EEXIST || attempt == 100) {
			line = __LINE__;
			return err_last_errno();
		}
	}
	if (rename(tmp.c_str(), dest.c_str()) != 0) {
		err = err_last_errno();
		unlink(tmp.c_str());
		line = __LINE__;
		return err;
	}
	return k_no_err;
}

} // namespace

err_code_t unzip_file(unzFile zip, const unz_file_info64& info, const std::string& dest)
{
	const std::string path = full(dest);
	int line = 0;
	const err_code_t err = write_plain_file(zip, info, path, line);
	if (!err_is_ok(err))
		xer_printf("Zip to file failed with error %s. file = %s line = %d. inFile=%s.\n",
			   code_text(err).c_str(), __FILE__, line, path.c_str());
	return err;
}

err_code_t unzip_symlink(unzFile zip, const unz_file_info64& info, const std::string& dest, const std::string& out_dir)
{
	const std::string path = full(dest);
	int line = 0;
	const err_code_t err = write_link(zip, info, path, full(out_dir), line);
	if (!err_is_ok(err))
		xer_printf("Zip to symlink failed with error %s. file = %s line = %d. inFile=%s.\n",
			   code_text(err).c_str(), __FILE__, line, path.c_str());
	return err;
}

// 4. The whole archive

namespace {

err_code_t report(err_code_t err, int line, const std::string& zip_path, const std::string& out_dir)
{
	xer_printf("Zip to file failed with error err = %s. file = %s line = %d. zip_file=%s, out_dir=%s.\n",
		   code_text(err).c_str(), __FILE__, line, zip_path.c_str(), out_dir.c_str());
	return err;
}

// Unpacks the current entry, stored as `name`, under `write_name` in
// `out_dir`.
err_code_t extract_entry(unzFile zip, const unz_file_info64& info, const std::string& name,
			 const std::string& write_name, uint64_t archive_size, const std::string& out_dir, int& line)
{
	if (name.compare(0, 8, "__MACOSX") == 0)
		return k_no_err; // Finder's resource-fork shadows
	// Archives made on Windows may separate folders with '\\'.
	const char* fault = UTL_path_fault(write_name, "/\\");
	if (!fault)
		fault = UTL_path_beneath_fault(full(out_dir), write_name, false);
	if (fault) {
		xer_printf("Refusing the zip entry %s: %s\n", write_name.c_str(), fault);
		line = __LINE__;
		return k_err_zip_bad;
	}
	const std::string dest = out_dir + write_name;
	err_code_t err = k_no_err;

	if (!name.empty() && name.back() == '/') {
		err = make_folder(dest);
		if (show_make_dir_err(err)) {
			line = __LINE__;
			return err;
		}
		return k_no_err;
	}
	if (!sizes_are_plausible(info, archive_size)) {
		xer_printf("Refusing the zip entry %s: sizes %llu and %llu do not fit an archive of %llu bytes\n",
			   name.c_str(), (unsigned long long)info.uncompressed_size,
			   (unsigned long long)info.compressed_size, (unsigned long long)archive_size);
		line = __LINE__;
		return k_err_zip_bad;
	}
	line = __LINE__;
	if (((info.external_fa >> 16) & 0xA000) == 0xA000)
		return unzip_symlink(zip, info, dest, out_dir);
	return unzip_file(zip, info, dest);
}

} // namespace

namespace {

// What the entries of `zip` claim to unpack to, in all (their data never
// exceeds the claim: unpacking stops there).
uint64_t claimed_total(unzFile zip)
{
	uint64_t total = 0;
	for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
		unz_file_info64 info;
		if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
			break;
		total += info.uncompressed_size;
		if (total < info.uncompressed_size)
			return UINT64_MAX;
	}
	return total;
}

} // namespace

err_code_t zip_to_file_common(const std::string* zip_path, const void* data, unsigned long size,
			      const std::string& out_dir, std::string* first_name, int rename_first,
			      uint64_t max_unpacked)
{
	std::string path;
	uint64_t archive_size = size;
	zip_mem_file mem(data, size);
	unzFile zip;
	if (zip_path) {
		path = full(*zip_path);
		zip = unzOpen64(path.c_str());
		struct stat st;
		archive_size = stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
	} else {
		zip = unzOpen2("", &mem.io);
	}
	const std::string folder = out_dir.empty() || out_dir.back() == '/' ? out_dir : out_dir + "/";
	if (!zip) {
		xer_printf("OK I am about to report that I could not open a zip file for extraction!\n"
			   "That incoming file is %s\nIn c-form, it is %s\nThe size is %zu\n",
			   path.c_str(), path.c_str(), path.size());
		return report(k_err_zip_open, __LINE__, path, folder);
	}

	// An archive without entries has nothing to make current.
	unz_global_info64 global;
	if (unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry == 0) {
		unzClose(zip);
		return k_no_err;
	}
	if (max_unpacked != UINT64_MAX) {
		const uint64_t total = claimed_total(zip);
		if (total > max_unpacked) {
			xer_printf("Refusing the archive: its entries would unpack to %llu bytes, more than %llu\n",
				   (unsigned long long)total, (unsigned long long)max_unpacked);
			unzClose(zip);
			return report(err_from_errno(EFBIG), __LINE__, path, folder);
		}
	}
	int rc = unzGoToFirstFile(zip);
	for (bool first = true; rc == UNZ_OK; first = false) {
		unz_file_info64 info;
		std::string name;
		rc = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
		if (rc == UNZ_OK && info.size_filename > 0) {
			// Names of any length are read whole (at most 64 KiB by the format).
			name.resize(info.size_filename);
			rc = unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr,
						     0);
		}
		if (rc != UNZ_OK) {
			xer_printf("unzGetCurrentFileInfo err != UNZ_OK! err=%d\n", rc);
			unzClose(zip);
			return report(err_make(err_family_zip, rc), __LINE__, path, folder);
		}
		std::string write_name = name;
		if (first && first_name) {
			if (rename_first && !first_name->empty())
				write_name = *first_name;
			*first_name = name;
		}
		int line = 0;
		const err_code_t err = extract_entry(zip, info, name, write_name, archive_size, folder, line);
		if (!err_is_ok(err)) {
			xer_printf("UNZIP zip_to_file failed with err=%s\n", code_text(err).c_str());
			unzClose(zip);
			return report(err, line, path, folder);
		}
		rc = unzGoToNextFile(zip);
	}
	unzClose(zip);
	if (rc == UNZ_END_OF_LIST_OF_FILE)
		return k_no_err;
	return report(err_make(err_family_zip, rc), __LINE__, path, folder);
}

err_code_t zip_to_file(const std::string& zip_path, const std::string& out_dir, std::string* first_name,
		       int rename_first)
{
	return zip_to_file_common(&zip_path, nullptr, 0, out_dir, first_name, rename_first);
}

err_code_t mem_to_file(const void* data, unsigned long size, const std::string& out_dir, std::string* first_name,
		       int rename_first)
{
	return zip_to_file_common(nullptr, data, size, out_dir, first_name, rename_first);
}
