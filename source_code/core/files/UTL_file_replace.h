#ifndef UTL_FILE_REPLACE_H
#define UTL_FILE_REPLACE_H

// Replacing a file safely: the new content goes to a temporary file in the
// destination's own folder, which is renamed over the destination only once it
// is complete. A failed or interrupted write therefore never leaves a
// half-written file where a good one was, and a symbolic link at the
// destination is replaced, never written through.
//
// Also the loops that move a whole buffer through read and write, which a
// single Linux call does not (it moves at most about 2 GiB).

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "core/utils/UTL_errors.h"

class FILE_replacement {
public:
	FILE_replacement() = default;
	~FILE_replacement(); // an uncommitted temporary file is removed
	FILE_replacement(const FILE_replacement&) = delete;
	FILE_replacement& operator=(const FILE_replacement&) = delete;

	// Creates the temporary file beside `dst` (a full path) with `mode`,
	// to which the umask applies.
	err_code_t create(const std::string& dst, mode_t mode);
	int fd() const { return fd_; }
	const std::string& temp_path() const { return tmp_; }
	err_code_t write(const void* data, size_t size);
	// Durable replacement, for many files at once: start_writeback() as
	// each file is complete sets its data on its way to the disk without
	// waiting; sync_data() then waits until it is there (fdatasync), so a
	// power cut after the rename finds the new data, never an empty file.
	void start_writeback();
	err_code_t sync_data();
	// Closes the file and renames it over the destination.
	err_code_t commit();

private:
	std::string dst_;
	std::string tmp_;
	int fd_ = -1;
};

// A name for a temporary file or link in the folder of `dst`, unlikely to be
// in use: the folder, ".aviorel-partial-", the process id, '-' and ten
// random characters (digits and lower-case letters).
std::string FILE_temp_name_beside(const std::string& dst);
// The process id in a file name made by FILE_temp_name_beside (the name
// alone, without its folder), or -1 when the name is not one of those.
int FILE_temp_name_owner(const std::string& name);

// Opens `path` for writing as a file of this run's own, empty: made new, or
// a fresh file renamed over the file or link that held the name, so a link
// there is replaced and never written through, and a file with other names
// is never emptied. Where the folder lets no file be made, a regular file
// there that this user owns, with no other name, is emptied in place. A
// device or a FIFO with a reader is opened as it is ("/dev/null"), not
// emptied. The descriptor (close-on-exec), or -1 with errno set. `mode` is
// subject to the umask.
int FILE_open_fresh(const std::string& path, mode_t mode);

// The process's file-mode creation mask. It is read from /proc/self/status,
// which leaves it as it is: umask() reads it only by setting it, and threads
// making files meanwhile would get the wrong mask. Without /proc, the mask
// the process started with. A mode set with chmod bypasses the mask, so a
// mode that comes from outside (an archive entry's) is masked with this, as
// unzip and tar do.
mode_t FILE_umask();

// Writes or reads all `size` bytes, retrying after interruptions and short
// transfers. A read that meets the end of the file early is a failure too.
err_code_t FILE_write_all(int fd, const void* data, size_t size);
err_code_t FILE_read_all(int fd, void* data, size_t size);

#endif
