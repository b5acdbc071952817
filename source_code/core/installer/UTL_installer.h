#ifndef UTL_INSTALLER_H
#define UTL_INSTALLER_H

// The installer's shared records and globals, the readers of the server
// list, the file directory and the product DVD that fill them, and the list of
// installed copies. Everything here belongs to the main thread, except that a
// running checksum or install chain writes the `sig_have` and `match` of the
// file versions its items name.

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Where the files of `sim_info` come from.
enum ins_data_src {
	ins_src_none = 0,    // nothing read yet
	ins_src_servers = 1, // the download servers of the server list
	ins_src_dvd = 2,     // the product DVD
	ins_src_cdn = 3	     // the content-network server list; fetched like 1
};

// Packing of a file on its source.
enum {
	k_pack_plain = 0x00,  // the file itself
	k_pack_zip = 0x40,    // the file alone in a zip archive
	k_pack_7zip = 0x80,   // a 7-Zip archive
	k_pack_folder = 0xC0, // one zip archive holding the file's whole folder
	k_pack_mask = 0xC0
};

// The scenery sets a file belongs to.
enum {
	k_region_regional = 0x10, // the regional scenery set
	k_region_global = 0x20,	  // the global scenery set
	k_region_mask = 0x30
};

// A file's signature: its MD5 in lower-case hex (32 characters), "GONE",
// "NONE" or empty. Held inside the record, so that a directory of hundreds
// of thousands of files costs no allocation per signature; it reads and
// compares like a string. A word longer than 39 characters (no signature
// at all) keeps its first 39: it still equals no MD5.
class ins_sig {
public:
	enum { k_capacity = 39 };
	// Only the used part of the text is written or copied: records with
	// signatures are made and moved by the hundred thousand.
	ins_sig() { text_[0] = 0; }
	ins_sig(const ins_sig& o) { assign(o.text_, o.size_); }
	ins_sig& operator=(const ins_sig& o) { return assign(o.text_, o.size_); }
	ins_sig(const char* s) { assign(s, strlen(s)); }
	ins_sig(const std::string& s) { assign(s.data(), s.size()); }
	ins_sig& operator=(const char* s) { return assign(s, strlen(s)); }
	ins_sig& operator=(const std::string& s) { return assign(s.data(), s.size()); }
	ins_sig& assign(const char* s, size_t n)
	{
		size_ = uint8_t(n < size_t(k_capacity) ? n : size_t(k_capacity));
		memmove(text_, s, size_);
		text_[size_] = 0;
		return *this;
	}
	const char* c_str() const { return text_; }
	const char* data() const { return text_; }
	size_t size() const { return size_; }
	bool empty() const { return size_ == 0; }
	operator std::string() const { return std::string(text_, size_); }
	friend bool operator==(const ins_sig& a, const ins_sig& b)
	{
		return a.size_ == b.size_ && memcmp(a.text_, b.text_, a.size_) == 0;
	}
	friend bool operator==(const ins_sig& a, const char* b)
	{
		return strlen(b) == a.size_ && memcmp(a.text_, b, a.size_) == 0;
	}
	friend bool operator==(const ins_sig& a, const std::string& b)
	{
		return b.size() == a.size_ && memcmp(a.text_, b.data(), a.size_) == 0;
	}
	friend std::ostream& operator<<(std::ostream& os, const ins_sig& s) { return os << s.c_str(); }

private:
	char text_[k_capacity + 1];
	uint8_t size_ = 0;
};

// One version of one file as a directory lists it, and what the engine
// decided about it.
struct file_version_struct {
	int os = 0;	 // 0 every system, 1 Mac, 2 Windows, 3 Linux
	int region = 0;	 // k_region_* bits
	int packing = 0; // k_pack_*
	int size = 0;	 // carried, not used for any decision
	float download_kb = 0;
	float install_kb = 0;
	ins_sig sig_want; // MD5 in lower-case hex, or "GONE"
	std::string path; // relative to the product folder, never ending in '/'
	int disk = 0;	  // disc of a DVD set, from 0; -1 for the network
	int scenery = 0;
	int lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0; // inclusive tile range on the 36 by 18 grid
	ins_sig sig_have;			    // MD5 of the local file, "NONE" when absent, empty until checked
	int match = 0;
	int download = 0;
	int delete_ = 0; // the file is to be deleted ("delete" is a keyword)
	float progress_start = 0;
};

// The versions of one path, oldest first, used as a vector of them. Nearly
// every path has one version: that one is held inside the list itself, so a
// directory's histories make no allocation of their own; more versions go
// to the heap together.
class ins_version_list {
public:
	using value_type = file_version_struct;
	using iterator = file_version_struct*;
	using const_iterator = const file_version_struct*;

	ins_version_list() = default;
	ins_version_list(std::initializer_list<file_version_struct> init)
	{
		reserve(init.size());
		for (const file_version_struct& v : init)
			push_back(v);
	}
	ins_version_list(const ins_version_list& o)
	{
		reserve(o.size_);
		for (const file_version_struct& v : o)
			push_back(v);
	}
	ins_version_list(ins_version_list&& o) noexcept { take(o); }
	ins_version_list& operator=(const ins_version_list& o)
	{
		if (this != &o) {
			clear();
			reserve(o.size_);
			for (const file_version_struct& v : o)
				push_back(v);
		}
		return *this;
	}
	ins_version_list& operator=(ins_version_list&& o) noexcept
	{
		if (this != &o) {
			release();
			take(o);
		}
		return *this;
	}
	~ins_version_list() { release(); }

	size_t size() const { return size_; }
	bool empty() const { return size_ == 0; }
	file_version_struct* data() { return heap_ ? heap_ : local(); }
	const file_version_struct* data() const { return heap_ ? heap_ : local(); }
	iterator begin() { return data(); }
	iterator end() { return data() + size_; }
	const_iterator begin() const { return data(); }
	const_iterator end() const { return data() + size_; }
	file_version_struct& operator[](size_t i) { return data()[i]; }
	const file_version_struct& operator[](size_t i) const { return data()[i]; }
	file_version_struct& front() { return data()[0]; }
	const file_version_struct& front() const { return data()[0]; }
	file_version_struct& back() { return data()[size_ - 1]; }
	const file_version_struct& back() const { return data()[size_ - 1]; }

	void push_back(const file_version_struct& v) { emplace_back(v); }
	void push_back(file_version_struct&& v) { emplace_back(std::move(v)); }
	template <typename... Args>
	file_version_struct& emplace_back(Args&&... args)
	{
		if (size_ == capacity_) {
			// Made before the versions move: it may be copied from one.
			file_version_struct made(std::forward<Args>(args)...);
			reserve(capacity_ * 2);
			new (data() + size_) file_version_struct(std::move(made));
		} else {
			new (data() + size_) file_version_struct(std::forward<Args>(args)...);
		}
		return data()[size_++];
	}
	void reserve(size_t n)
	{
		if (n <= capacity_)
			return;
		auto* grown = static_cast<file_version_struct*>(::operator new(n * sizeof(file_version_struct)));
		for (size_t i = 0; i < size_; ++i) {
			new (grown + i) file_version_struct(std::move(data()[i]));
			data()[i].~file_version_struct();
		}
		if (heap_)
			::operator delete(heap_);
		heap_ = grown;
		capacity_ = uint32_t(n);
	}
	void clear()
	{
		for (size_t i = 0; i < size_; ++i)
			data()[i].~file_version_struct();
		size_ = 0;
	}

private:
	file_version_struct* local() { return reinterpret_cast<file_version_struct*>(local_); }
	const file_version_struct* local() const { return reinterpret_cast<const file_version_struct*>(local_); }
	void release()
	{
		clear();
		if (heap_)
			::operator delete(heap_);
		heap_ = nullptr;
		capacity_ = 1;
	}
	// Takes `o`'s versions, leaving it empty; this one holds none.
	void take(ins_version_list& o)
	{
		if (o.heap_) {
			heap_ = o.heap_;
			capacity_ = o.capacity_;
			size_ = o.size_;
			o.heap_ = nullptr;
			o.capacity_ = 1;
			o.size_ = 0;
		} else {
			for (size_t i = 0; i < o.size_; ++i)
				push_back(std::move(o.local()[i]));
			o.clear();
		}
	}

	file_version_struct* heap_ = nullptr;
	uint32_t size_ = 0;
	uint32_t capacity_ = 1;
	alignas(file_version_struct) unsigned char local_[sizeof(file_version_struct)];
};

// One installable path: its versions oldest first; the last is current.
struct file_history_struct {
	ins_version_list versions;
};

// Storage for the file list. A directory's list runs to tens of megabytes:
// a block of 2 MiB or more is mapped on its own and asks for the system's
// large pages, so filling it takes a few page faults instead of thousands.
// Smaller blocks come from the ordinary heap.
void* ins_big_block_alloc(size_t bytes);
void ins_big_block_free(void* p, size_t bytes);

template <typename T>
struct ins_big_allocator {
	using value_type = T;
	ins_big_allocator() = default;
	template <typename U>
	ins_big_allocator(const ins_big_allocator<U>&)
	{
	}
	T* allocate(size_t n) { return static_cast<T*>(ins_big_block_alloc(n * sizeof(T))); }
	void deallocate(T* p, size_t n) { ins_big_block_free(p, n * sizeof(T)); }
	friend bool operator==(const ins_big_allocator&, const ins_big_allocator&) { return true; }
};

// What the chosen source offers.
struct sim_info_struct {
	int dir_version = 0; // 1000 or 1004 once read; -1 while the wizard fetches one
	ins_data_src src = ins_src_none;
	std::string dvd_path;	    // root of the product DVD, ending in '/'
	std::string release_folder; // the release's folder on the source
	std::vector<file_history_struct, ins_big_allocator<file_history_struct>> files;
	int product_kind = 0; // 2: the disc set carries global scenery only
};

// One download server: a file's URL is "http://" + host + base_path +
// release folder + "/" + archive name.
struct UTL_server_info {
	std::string host;
	std::string base_path;
	std::string display_name;
};

// The contents of a server-list file.
struct UTL_server_info_list {
	int list_version = 0;
	std::string beta_folder;
	std::string final_folder;
	std::string demo_folder;
	int beta_version = 0;
	int final_version = 0;
	int demo_version = 0;
	std::string beta_installer_word, beta_installer_text;
	std::string final_installer_word, final_installer_text;
	std::vector<UTL_server_info> servers;
};

extern sim_info_struct sim_info;
extern UTL_server_info_list server_list;
extern std::string temp_path;		       // the run's private temporary folder, ending in '/'
extern std::string dest_dir_path;	       // the copy being installed or updated, ending in '/'
extern std::string cmd_line_path;	       // the folder given after -path
extern std::vector<std::string> all_aerocases; // installed copies found on this machine

// Results of the readers of the installer's text files. A downloaded list
// that cannot be read fails with the family-8 code whose value is the
// result, and each result has its own text for the user (error_str). A
// directory refused for its entries leaves no files; the log names the line
// and the reason.
enum {
	k_read_ok = 0,
	k_read_cannot_open = 3,
	k_read_bad_header = 5, // another type or a version this installer does not know
	// An entry no real release has: a size that is negative or larger than
	// any file can be (k_dir_max_kb), a tile outside the grid, a
	// folder-packed file without a folder, or (on a DVD) a disc number
	// outside 0 to k_dir_max_disk.
	k_read_bad_entry = 8,
	k_read_path_outside = 9,   // a path that is absolute or climbs out with ".."
	k_read_bad_path = 10,	   // a path that is empty, names a folder, has an empty or "."
				   // component, or holds a NUL, '\\' or ':'
	k_read_path_too_long = 11, // a path longer than the system's path limit
	k_read_too_large = 12	   // more entries than this machine's memory holds
};

// The largest size in kilobytes (1000 bytes) a directory may give a file,
// downloaded or installed: the largest file Linux can hold, 2^63 - 1 bytes.
constexpr double k_dir_max_kb = 9223372036854775.807;
// The highest disc number of a DVD set (counted from 0).
constexpr int k_dir_max_disk = 999;

// Reads a server list into `list`, then applies the command-line options
// "--install_name", "--server", "--add_server" and "--server_clone".
int UTL_read_server_list(const std::string& path, UTL_server_info_list& list);

// Reads a file directory (versions 1000 and 1004) into `info` for source `src`.
int UTL_read_directory(const std::string& path, sim_info_struct& info, ins_data_src src);
// The 10-degree tile of a scenery file from its name, such as "+47-122.dsf".
// The outputs are written even when the result is false.
bool find_sector(int& lon_index, int& lat_index, const std::string& path);
// A short signed decimal text (sign, then 1 to 9 digits); -1 when it is not one.
int str_to_int(const std::string& text);

// ---- The product DVD ----

// Results of UTL_read_dvd_directory besides those above.
enum {
	k_dvd_nothing_read = 1, // the disc was read before, or its version file names no release folder
	k_dvd_no_disc = 6,	// no mounted product DVD holds "dvd_version.txt"
	k_dvd_bad_version = 7	// the version file cannot be opened, its header is wrong, or
				// its release folder would lead off the disc
};

// The root (ending in '/') of the first mounted volume named exactly
// "AVIOREL10" that `accept` accepts (non-zero), or empty. Volumes come from
// WIN_mounted_volumes, in mount order.
std::string UTL_locate_dvd(const std::function<int(const std::string& root)>& accept);
// 1 when root + the key file (set by UTL_read_dvd_directory to
// "dvd_version.txt") is a regular file that can be mapped, else 0.
int dvd_has_file(const std::string& root);
// Finds the disc when `info` has no dvd_path yet, reads its version file into
// the release folder, narrows the interface languages to its LANG lines, then
// unpacks the release's "directory.txt.zip" into temp_path and reads it for
// source 2. A disc is read once: with a release folder set, 1 at once. An
// archive that cannot be unpacked is fatal (a mode-2 alert).
int UTL_read_dvd_directory(sim_info_struct& info);

// ---- The installed copies ----

// The folders listed in "aviorel_install_10.txt" in the preferences folder
// that are absolute, exist and are no system folder (below), in file order,
// duplicates kept. The file is never changed here.
void UTL_locate_all_aviorels(std::vector<std::string>& out);
// Adds `folder` as a line of that file unless a line equals it exactly: the
// whole list is written anew beside it and renamed into place, never through
// a link in its place.
void UTL_register_aviorel(const std::string& folder);

// The root folder, the user's home folder itself ($HOME, and the account's
// home), the system's top folders (/bin, /etc, /usr, /var, /tmp, /home, ...)
// and the trees that hold only the system's own files, from their roots down
// (/etc, /proc, /sys, /dev, /boot, /bin, /sbin, /lib*, /run, /usr/bin,
// /usr/sbin, /usr/lib*, /usr/libexec, /usr/include): never a destination and
// never a copy to update. The disks mounted below /run/media/<user>/ are no
// system's: a folder there is one (/run/media and /run/media/<user> stay
// refused). `folder` is absolute, with or without its final
// '/'; it is judged as written and where it leads on disk (UTL_path_resolve:
// a link into such a tree followed by a folder not made yet is inside it).
bool UTL_is_system_folder(const std::string& folder);
// Whether `folder` (absolute, ending in '/') holds an installed copy: no
// system folder, and its folders include names holding "Airfoils",
// "Instructions", "Output" and "Resources" (one name may count for several).
// Only in such a folder are files deleted; a relative folder never holds one.
// A folder for which `not_evidence` (given the folder's name inside `folder`)
// answers true does not count: the installer's own, made in this run.
bool UTL_holds_copy(const std::string& folder,
		    const std::function<bool(const std::string& name)>& not_evidence = nullptr);

#endif
