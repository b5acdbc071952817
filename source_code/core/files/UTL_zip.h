#ifndef UTL_ZIP_H
#define UTL_ZIP_H

// Zip extraction through minizip: every entry of an archive, read from a file
// or from memory, is unpacked into a folder, keeping symbolic links,
// permission bits (less the umask) and dates.
//
// Results: 0 when every entry was unpacked, else the first failure, which ends
// the extraction (entries already written stay): family 5 for minizip's codes
// (5:-105 CRC error, 5:-103 bad zip file), 5:20001 for an archive that cannot
// be opened, 5:20002 for entry data shorter than its size, family 4 for a
// system failure (4:ENOMEM when not even a block fits in memory).
//
// Nothing is ever written outside the output folder: an entry whose name or
// link target breaks the rules of UTL_path_safety.h (absolute, climbing out,
// or leading out through the links already there) and an entry whose sizes
// no archive of that size could hold are refused with 5:-103. Each file is unpacked a block at a time into a temporary
// file beside its destination and renamed into place once its data passed the CRC check, so a failing entry leaves the
// file already there untouched, and memory use does not grow with the entry.

#include <cstdint>
#include <minizip/unzip.h>
#include <string>

#include "core/utils/UTL_errors.h"

// A minizip source serving an archive held in memory (not owned, not copied).
struct zip_mem_file {
	zlib_filefunc_def io; // its opaque pointer is the object itself
	const void* data;
	unsigned long size;
	unsigned long pos;

	zip_mem_file(const void* data, unsigned long size);
	zip_mem_file(const zip_mem_file&) = delete; // minizip keeps a pointer to it
	zip_mem_file& operator=(const zip_mem_file&) = delete;
};

// `out_dir` ends in '/' and exists. `first_name`, when given, receives the
// stored name of the first entry. With `rename_first` non-zero the first entry
// is written under the name `first_name` holds on entry, when it holds one.
err_code_t zip_to_file(const std::string& zip_path, const std::string& out_dir, std::string* first_name,
		       int rename_first);
err_code_t mem_to_file(const void* data, unsigned long size, const std::string& out_dir, std::string* first_name,
		       int rename_first);
// The most a zipped file directory (the only archive unpacked whole into a
// folder: from a server or from the disc) may unpack to. A real one is a few
// tens of MB; this bound keeps a hostile archive from filling the disk.
constexpr uint64_t k_zip_directory_max = uint64_t(256) << 20;

// Both: a null `zip_path` reads `data` instead. An archive whose entries
// would unpack to more than `max_unpacked` bytes in all is refused whole
// (4:EFBIG) before anything is written.
err_code_t zip_to_file_common(const std::string* zip_path, const void* data, unsigned long size,
			      const std::string& out_dir, std::string* first_name, int rename_first,
			      uint64_t max_unpacked = UINT64_MAX);

// The current entry of `zip` as a plain file or as a symbolic link at `dest`
// (a path in the output folder `out_dir`, which ends in '/', whose folders
// were checked to lie inside it). The entry's sizes must have been checked.
err_code_t unzip_file(unzFile zip, const unz_file_info64& info, const std::string& dest);
err_code_t unzip_symlink(unzFile zip, const unz_file_info64& info, const std::string& dest, const std::string& out_dir);

#endif
