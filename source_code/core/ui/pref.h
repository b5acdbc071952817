#ifndef PREF_H
#define PREF_H

// Preference files: "key value" lines behind the common text-file header,
//
//   I
//   10 version
//   _get_beta 0
//
// read and written whole. The file type names the file and its fixed list of
// keys, each bound to a variable of the program. Reading fills the variables
// whose keys are present and leaves the others alone; "--pref:<key>" on the
// command line wins over the file. Writing replaces the file with the current
// values: a new file is written beside the old one (mode 0600, since it may
// hold a proxy host with credentials) and put in its place only once it is
// whole, so a failed write keeps the old file.
//
// Types: 11 installer settings ("Aviorel Installer.prf" in the user's
// preferences folder), the one file the program reads and writes; 10 screen
// resolution ("Output/preferences/Aviorel Screen Res.prf": the window's
// sizes, the rendering options, the interface language and a few flags) and
// 13 calibration ("Output/preferences/Aviorel Calibration.prf", no keys),
// which nothing in the program reads or writes; 12 none (names the folder
// "Output/preferences/" itself, so nothing is read).

#include <fstream>
#include <map>
#include <string>

typedef int pref_type_t;

// One open preference file, for one read or one write. Writing goes straight
// into the stream.
class scan_class : public std::ofstream {
public:
	// Mode 1 opens `path` for writing and writes the header (and an "UNSAFE"
	// line when `unsafe` is non-zero); mode 0 reads the whole file into
	// `values`. A missing or unreadable file, or one whose header is not "I"
	// (or "A") and version 10, gives no values.
	scan_class(const std::string& path, int mode, int unsafe);
	// Writing: closes the file and, when all of it was written, puts it in
	// place of the old one; otherwise the old file stays and the stream is
	// marked failed.
	~scan_class();
	scan_class(const scan_class&) = delete;
	scan_class& operator=(const scan_class&) = delete;

	// Writing: appends "key value" and a line feed, the value cut before its
	// first CR, LF or NUL so that it cannot start a line of its own; 0.
	// Reading: the value of "--pref:<key>" when the command line holds it
	// (empty without "="), else the file's value; 1 when either was found,
	// else 0 with `value_read` untouched. One string may be passed as both.
	int fetch_or_get(const std::string& value_to_write, std::string& value_read, const std::string& key);
	// The same for an int, written as "%d"; a value read is converted like
	// atoi (blanks, a sign, digits up to any other character; 0 without
	// digits; out-of-range values stop at the int's limits).
	int int_io(int* value, const std::string& key);

	int mode;				   // 1 writing, 0 reading
	std::map<std::string, std::string> values; // read from the file, by key

private:
	void read_file(const std::string& path);
};

class pref_class {
public:
	// Reads (write 0) or writes (write 1) the file of `type`. `unsafe` asks
	// the screen-resolution file for its "UNSAFE" line; the last argument is
	// not used.
	void IO_set(pref_type_t type, int write, bool unsafe, bool);
};

extern pref_class pref;

#endif
