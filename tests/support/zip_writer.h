#ifndef TEST_SUPPORT_ZIP_WRITER_H
#define TEST_SUPPORT_ZIP_WRITER_H

// Zip archives for the tests, written by minizip as a Unix zip tool writes
// them: each entry a name (any bytes, a NUL included), its data, and what it
// is (a file, a folder or a link, by the Unix mode in its external
// attributes), deflated unless stored.

#include <string>
#include <vector>

namespace test_support {

struct ZipEntry {
	enum Kind { file, folder, link };
	std::string name;
	std::string data; // a link's target
	Kind kind = file;
	unsigned mode = 0644; // permission bits (a link's are 0777)
	bool stored = false;  // not deflated
};

// The archive's bytes; an empty text when minizip fails.
std::string zip_bytes(const std::vector<ZipEntry>& entries);
// Writes the archive to `path`; false on failure.
bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries);

} // namespace test_support

#endif
