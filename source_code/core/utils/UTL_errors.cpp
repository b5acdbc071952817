/*
 * Turns packed error codes into user-facing text. A code carries a family in its top 4 bits and a
 * value that is read sign-extended. error_str picks its source in a fixed order: libcurl's own
 * text for family 1, then the fixed tables of this file (translated), then an HTTP message, then
 * the system's errno description, and finally a bare "Error family:value". The errno helpers make
 * sure a recorded failure never packs to the zero success code.
 */
#include "core/utils/UTL_errors.h"

#include <cerrno>
#include <cstring>
#include <curl/curl.h>

#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"

// A cancelled operation is reported in the errno family, so it reads with the errno texts.
const err_code_t k_err_cancelled = err_make(err_family_errno, ECANCELED);

err_code_t err_from_errno(int e)
{
	// An errno of 0 would pack to k_no_err, which means success, so it is replaced by EIO.
	return err_make(err_family_errno, e != 0 ? e : EIO);
}

err_code_t err_last_errno()
{
	return err_from_errno(errno);
}

namespace {

struct err_text {
	int value;
	const char* text;
};

// Values are negative. They survive packing because err_value_of sign-extends the 28 bits, so
// err_make(3, -43) reads back -43 and matches its entry here.
const err_text k_macos_texts[] = {
	{-5000, "You have insufficient privileges for this operation"},
	{-120, "directory not found"},
	{-108, "Out of memory (memory is full)"},
	{-61, "Write permissions error - perhaps you do not have enough access to a directory"},
	{-60, "bad master directory block"},
	{-57, "Not a macintosh disk"},
	{-56, "no such drive"},
	{-54, "Permissions error - perhaps you do not have access to a directory"},
	{-53, "A needed volume is offline"},
	{-52, "get file position error"},
	{-51, "refnum error"},
	{-50, "param err"},
	{-49, "File already open with write permissions by another application"},
	{-48, "duplicate file name"},
	{-47, "A file is in use by another application"},
	{-46, "Hard disk is locked"},
	{-45, "File locked"},
	{-44, "A disk is write protected"},
	{-43, "File not found"},
	{-42, "Too many files open"},
	{-41, "Memory is full"},
	{-40, "position error"},
	{-39, "end of file"},
	{-38, "file not open"},
	{-37, "bad name"},
	{-36, "An internal I/O error occurred"},
	{-35, "no such volume"},
	{-34, "The disk is full"},
	{-33, "Directory is full"},
};

// Family 4 carries the Linux errno, so each text is keyed by the errno's name:
// the user sees the text that matches the error's meaning.
const err_text k_errno_texts[] = {
	{EPERM, "Operation not permitted. Perhaps you do not have access to a directory or file system"},
	{ENOENT, "No such file or directory"},
	{ESRCH, "No such process"},
	{EINTR, "Interrupted system call"},
	{EIO, "Input/output error"},
	{ENXIO, "Device not configured"},
	{E2BIG, "Argument list too long"},
	{ENOEXEC, "Exec format error"},
	{EBADF, "Bad file descriptor"},
	{ECHILD, "No child processes"},
	{EDEADLK, "Resource deadlock avoided"},
	{ENOMEM, "Out of memory"},
	{EACCES, "Permission denied. Perhaps you do not have access to a directory or file system"},
	{EFAULT, "Bad address"},
	{EBUSY, "Device busy"},
	{EEXIST, "File exists"},
	{EXDEV, "Cross-device link"},
	{ENODEV, "Operation not supported by device"},
	{ENOTDIR, "Not a directory"},
	{EISDIR, "Is a directory"},
	{EINVAL, "Invalid argument"},
	{ENFILE, "Too many open files in system"},
	{EMFILE, "Too many open files"},
	{ENOTTY, "Inappropriate ioctl for device"},
	{EFBIG, "File too large"},
	{ENOSPC, "No space left on device. Perhaps your hard drive is full"},
	{ESPIPE, "Illegal seek"},
	{EROFS, "The destination file system is read-only"},
	{EMLINK, "Too many links"},
	{EPIPE, "Broken pipe"},
	{EDOM, "Numerical argument out of domain"},
	{ERANGE, "Result too large"},
	{EAGAIN, "Resource temporarily unavailable"},
	{ENAMETOOLONG, "File name too long"},
	{ENOTEMPTY, "Directory not empty"},
	{ENOLCK, "No locks available"},
	{ENOSYS, "Function not implemented"},
	{EILSEQ, "Wide character encoding error"},
};

// minizip results, all negative. Family-5 values 20001 and 20002 are looked up in the installer
// table instead (see fixed_text).
const err_text k_zip_texts[] = {
	{-105, "zip CRC error"},    {-104, "zlib internal error"}, {-103, "bad zip file"},
	{-102, "zlib param error"}, {-100, "end of zip archive"},
};

// 7-Zip results, matched exactly as stored.
const err_text k_7zip_texts[] = {
	{1, "7-Zip data error"},
	{3, "7-Zip CRC error"},
	{6, "7-Zip archive error"},
	{0x4001, "7-zip unimplemented operation"},
	{0x4005, "7-zip failure"},
	{0x7000E, "7-Zip is out of memory"},
	{0x70057, "7-zip internal invalid argument"},
};

// The installer's own numbers. The codes built by name in the header (20002, 20013, 20016) have
// entries here.
const err_text k_installer_texts[] = {
	{20001, "We were unable to open a zip file. It may be missing or damaged"},
	{20002, "We were unable to read from a zip file (short-read error). It may be missing or damaged"},
	{20003, "We were unable to create a zip file"},
	{20004, "We were unable to write to a zip file. It may be missing or damaged"},
	{20005,
	 "We cannot compress a zip file because its source file resource fork is more than 2 GB. The source file is probably damaged"},
	{20006, "We could not open a file to read from it"},
	{20007, "We were unable to connct to the network due to an internal reconnect error"},
	{20008, "We wre unable to connect to the network due to a bad state error"},
	{20009, "We could not allocate a connection to the network"},
	{20010, "We could not write the incoming file from the web to disk"},
	{20011, "We could not find the server over the network"},
	{20012, "Part of the downloaded zip file is corrupted (the resource fork header is bad)"},
	{20013, "Another installer is already installing or updating this copy of Aviorel. Wait until it has finished, "
		"then try again"},
	{20016, "The downloaded file has corrupt contents."},
};

// The results of the readers of the server list and the file directory
// (k_read_* of the installer's services), for the lists the wizard downloads.
const err_text k_reader_texts[] = {
	{3, "We could not open the list we downloaded from the server"},
	{8, "The server's file list is malformed"},
	{9, "The server's file list holds a path that leads outside the copy of Aviorel"},
	{10, "The server's file list holds a path that is not a valid file name"},
	{11, "The server's file list holds a path longer than this system allows"},
	{12, "The server's file list is too large for this computer's memory"},
};

// Linear search of a fixed table. The first entry with a matching value wins, and nullptr means
// the table has no text for that value.
template <size_t N>
const char* find_text(const err_text (&table)[N], int value)
{
	for (const err_text& t : table)
		if (t.value == value)
			return t.text;
	return nullptr;
}

// The untranslated fixed text for a family and value, or nullptr. Families 1 (libcurl) and 2
// (HTTP) have no table here and always fall to the default case.
const char* fixed_text(int family, int value)
{
	switch (family) {
	case err_family_macos:
		return find_text(k_macos_texts, value);
	case err_family_errno:
		return find_text(k_errno_texts, value);
	case err_family_zip:
		// The unpacking stage's "cannot open" and "short read" mean what
		// the installer's own codes of the same numbers mean.
		if (value == 20001 || value == 20002)
			return find_text(k_installer_texts, value);
		return find_text(k_zip_texts, value);
	case err_family_7zip:
		return find_text(k_7zip_texts, value);
	case err_family_installer:
		return find_text(k_installer_texts, value);
	case err_family_reader:
		return find_text(k_reader_texts, value);
	default:
		return nullptr;
	}
}

} // namespace

std::string error_str(err_code_t code)
{
	// Success yields an empty string, not a message.
	if (err_is_ok(code))
		return std::string();
	const int family = err_family_of(code);
	const int value = err_value_of(code);
	if (family == err_family_curl)
		return curl_easy_strerror(static_cast<CURLcode>(value));
	if (const char* text = fixed_text(family, value))
		return UTL_translate_string(text, 0);
	if (family == err_family_http)
		return UTL_translate_string("Download failed with http error: ", 0) + std::to_string(value);
	// An errno without a text of ours: the system's own description (in
	// English, whatever the locale), so no failure reads as a bare number.
	if (family == err_family_errno && value > 0)
		if (const char* text = strerrordesc_np(value))
			return text;
	// The last resort when no text is known: family 6 with value 2, for example, gives "Error
	// 6:2".
	return stl_printf("Error %d:%d", family, value);
}
