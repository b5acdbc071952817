/*
 * Builds zip archives with minizip, giving each entry a Unix mode so it reads as a file, folder or
 * link. Names holding NUL are written with 'X' for each NUL. A byte search over the finished
 * archive then puts those names right. zip_bytes does all of this in a temporary folder and
 * returns the archive's contents.
 */
#include "support/zip_writer.h"

#include <sys/stat.h>
#include <zlib.h>

#include <zip.h>

#include "support/test_support.h"

namespace test_support {

namespace {

// Version made by: Unix (3), zip 2.0.
constexpr uLong k_made_by_unix = (3u << 8) | 20u;

unsigned long unix_mode(const ZipEntry& e)
{
	switch (e.kind) {
	case ZipEntry::folder:
		// Only the permission bits of mode are kept, so a folder with mode 0755 gives
		// S_IFDIR|0755.
		return S_IFDIR | (e.mode & 07777);
	case ZipEntry::link:
		return S_IFLNK | 0777;
	default:
		return S_IFREG | (e.mode & 07777);
	}
}

// A name with a NUL goes in with 'X' in its place; the bytes are mended
// afterwards, since minizip takes C strings.
std::string stand_in(const std::string& name)
{
	std::string s = name;
	for (char& c : s)
		if (c == '\0')
			c = 'X';
	return s;
}

bool write_entries(const std::string& path, const std::vector<ZipEntry>& entries)
{
	zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
	if (!z)
		return false;
	bool ok = true;
	for (const ZipEntry& e : entries) {
		zip_fileinfo info{};
		info.tmz_date = {0, 0, 12, 1, 5, 2015}; // 2015-06-01 12:00
		// The Unix mode goes in the upper 16 bits of the external attributes.
		info.external_fa = unix_mode(e) << 16;
		// Method 0 stores the data, so folders and links are never deflated.
		const int method = e.stored || e.kind != ZipEntry::file ? 0 : Z_DEFLATED;
		// Once a step fails, later entries make no further minizip calls, but zipClose still runs.
		ok = ok && zipOpenNewFileInZip4_64(z, stand_in(e.name).c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
						   method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
						   Z_DEFAULT_STRATEGY, nullptr, 0, k_made_by_unix, 0, 0) == ZIP_OK;
		ok = ok && (e.data.empty() || zipWriteInFileInZip(z, e.data.data(), unsigned(e.data.size())) == ZIP_OK);
		ok = ok && zipCloseFileInZip(z) == ZIP_OK;
	}
	return zipClose(z, nullptr) == ZIP_OK && ok;
}

} // namespace

bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries)
{
	if (!write_entries(path, entries))
		return false;
	bool mended = false;
	std::string bytes = read_file(path);
	for (const ZipEntry& e : entries) {
		const std::string in = stand_in(e.name);
		if (in == e.name)
			continue;
		// Each 'X' turns back into one NUL, so lengths and offsets in the archive stay the same.
		// Every occurrence is replaced, covering both the local header's copy and the central
		// directory's.
		for (size_t at = bytes.find(in); at != std::string::npos; at = bytes.find(in, at + in.size()))
			bytes.replace(at, in.size(), e.name);
		mended = true;
	}
	if (mended)
		write_file(path, bytes);
	return true;
}

std::string zip_bytes(const std::vector<ZipEntry>& entries)
{
	// The folder and the written archive are removed when dir dies, after the bytes have been
	// read.
	const TempDir dir;
	const std::string path = dir / "a.zip";
	return write_zip(path, entries) ? read_file(path) : std::string();
}

} // namespace test_support
