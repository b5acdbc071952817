// The mapped-file reader.
//
//   1. Opening and closing a view (retry, close, the three kinds of memory)
//   2. Cursor helpers and text scanners
//   3. Binary scanners
//   4. The header check
//   5. Writing a header (ouf_open, ouf_close) and the recorder's handle

#include "core/files/xmap.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"

namespace {

std::atomic<int> granularity{0};

// The one byte an empty view points at: begin must not be null for an open
// view, and mmap refuses a length of 0.
unsigned char s_empty_view[1];

void scan_past_end_alert(const std::string& path)
{
	MACIBM_alert("Trying to scan beyond the end of the file!", path, "", "", 1);
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Opening and closing a view

std::string xmap_why_unreadable(const std::string& path)
{
	std::string full = path;
	if (UTL_path_is_resource(full)) {
		if (full.empty() || full[0] == '/' || full.find("..") != std::string::npos)
			return "it names no file among the application's resources";
		full = UTL_resource_folder() + full;
	} else {
		set_path_to_full(full);
	}
	return FILE_why_unreadable(full);
}

xmap_class::xmap_class(const std::string& p, int offset, int length)
{
	if (!p.empty())
		retry(p, offset, length);
}

xmap_class::~xmap_class()
{
	close();
}

void xmap_class::set_granularity(int bytes)
{
	granularity.store(bytes, std::memory_order_relaxed);
}

unsigned char* xmap_class::retry(const std::string& p, int offset, int length)
{
	const int gran = granularity.load(std::memory_order_relaxed);
	const int slack = gran > 0 && offset > 0 ? offset % gran : 0;

	path = p;
	std::string work = p;
	const bool resource = UTL_path_is_resource(work);
	if (!resource && !is_path_full(work)) {
		// Relative paths are relative to the application; one that holds the
		// application's own folder was made absolute by mistake somewhere.
		if (!app_path.empty() && work.size() >= app_path.size() && work.find(app_path) != std::string::npos)
			MACIBM_alert("retry: We are getting a file string that is not Aerocase relative!",
				     "This is illegal! All paths must be Aerocase relative!",
				     "The path in question is:", work, 3);
		for (char c : work)
			if (c == '\\' || c == ':')
				MACIBM_alert("OOPS!", "I got a bad dirchar! I only want '/'!",
					     "The path in question is:", work, 3);
	}

	close();
	if (offset < 0 || length < 0)
		return nullptr;

	std::string full = work;
	if (resource)
		full = UTL_resource_get_file(work);
	else
		set_path_to_full(full);
	if (full.empty())
		return nullptr;

	// Non-blocking, so that a FIFO where a file was expected cannot hang the
	// open; anything but a regular file is refused like a missing one.
	const int f = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (f < 0)
		return nullptr;
	struct stat st;
	if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
		::close(f);
		return nullptr;
	}
	fd = f;

	const off_t map_offset = off_t(offset) - slack;
	const off_t available = st.st_size - map_offset;
	off_t map_length = length == 0 ? available : off_t(length) + slack;
	if (length == 0 && map_length < 1 && offset > 0) {
		xer_printf("Warning: remaining file space is %lld and offset is %d for file %s\n",
			   (long long)map_length, offset, full.c_str());
		xer_flush();
	}
	// Never map past the end of the file: touching such pages would fault.
	if (map_length > available)
		map_length = available;
	if (map_length < 1) {
		begin = cursor = end = s_empty_view;
		return begin;
	}

	// Every reader goes through its whole file: the pages are mapped in one
	// go rather than at one fault each.
	void* m = mmap(nullptr, size_t(map_length), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, map_offset);
	if (m == MAP_FAILED) {
		const int e = errno;
		xer_printf("Mem file error.  Err=%d, file=%s\n", e, full.c_str());
		xer_flush();
		::close(fd);
		fd = -1;
		if (e == ENOMEM)
			UTL_total_mem_fail_msg();
		return nullptr;
	}
	begin = static_cast<unsigned char*>(m);
	end = begin + map_length;
	cursor = begin + (slack < map_length ? slack : map_length);
	return begin;
}

int xmap_class::close()
{
	if (begin && !borrowed) {
		if (fd != -1) {
			if (begin != s_empty_view && end > begin)
				munmap(begin, size_t(end - begin));
		} else if (begin != s_empty_view) {
			free(begin);
		}
	}
	int result = -1;
	if (fd != -1)
		result = ::close(fd);
	begin = cursor = end = nullptr;
	fd = -1;
	borrowed = 0;
	return result;
}

void xmap_class::adopt_heap_block(unsigned char* block, size_t length)
{
	close();
	if (!block)
		return;
	begin = cursor = block;
	end = block + length;
}

void xmap_class::borrow(const unsigned char* data, size_t length)
{
	close();
	if (!data)
		return;
	// The view never writes through these pointers.
	begin = cursor = const_cast<unsigned char*>(data);
	end = begin + length;
	borrowed = 1;
}

// ---------------------------------------------------------------------------
// 2. Cursor helpers and text scanners

bool xmap_class::TXT_str_scan_match(const char* word, int eol_ok, char alt_end)
{
	skip_blanks();
	unsigned char* const mark = cursor;
	const unsigned char* w = reinterpret_cast<const unsigned char*>(word);
	while (*w && cursor < end && *cursor == *w) {
		++cursor;
		++w;
	}
	if (*w == 0) {
		if (cursor < end && xmap_is_blank(*cursor))
			return true;
		if (eol_ok && (cursor >= end || xmap_is_eol(*cursor)))
			return true;
		if (alt_end && cursor < end && *cursor == static_cast<unsigned char>(alt_end))
			return true;
	}
	cursor = mark;
	return false;
}

void xmap_class::TXT_str_scan_eoln(std::string* out)
{
	skip_blanks();
	const unsigned char* const start = cursor;
	skip_to_eol();
	if (out)
		out->assign(reinterpret_cast<const char*>(start), size_t(cursor - start));
	skip_white();
}

// ---------------------------------------------------------------------------
// 3. Binary scanners

bool xmap_class::bin_take(void* out, size_t bytes)
{
	if (!cursor || size_t(end - cursor) < bytes) {
		scan_past_end_alert(path);
		memset(out, 0, bytes);
		return false;
	}
	unsigned char* o = static_cast<unsigned char*>(out);
	for (size_t i = 0; i < bytes; ++i)
		o[i] = swap ? cursor[bytes - 1 - i] : cursor[i];
	cursor += bytes;
	return true;
}

int xmap_class::BIN_int_scan()
{
	int32_t v;
	bin_take(&v, sizeof v);
	return v;
}

short xmap_class::BIN_shr_scan()
{
	int16_t v;
	bin_take(&v, sizeof v);
	return v;
}

long xmap_class::BIN_lon_scan()
{
	int32_t v; // a file's long is 4 bytes whatever the machine's is
	bin_take(&v, sizeof v);
	return v;
}

// ---------------------------------------------------------------------------
// 4. The header check

namespace {

// The version: an optional '-', an optional '+', then every character up to
// white or the end taken as a digit (no digit test). False when the value does
// not fit an int: such a header is refused rather than wrapped.
bool scan_version(xmap_class& m, int& out)
{
	int64_t sign = 1, value = 0;
	if (m.cursor < m.end && *m.cursor == '-') {
		sign = -1;
		++m.cursor;
	}
	if (m.cursor < m.end && *m.cursor == '+') {
		sign = 1;
		++m.cursor;
	}
	bool fits = true;
	for (; m.cursor < m.end && !xmap_is_white(*m.cursor); ++m.cursor) {
		if (!fits)
			continue;
		value = value * 10 + (int64_t(*m.cursor) - '0');
		if (value > INT32_MAX || value < -int64_t(INT32_MAX))
			fits = false;
	}
	out = fits ? int(sign * value) : 0;
	return fits;
}

bool version_listed(const int* versions, int version)
{
	for (const int* v = versions; v && *v; ++v)
		if (*v == version)
			return true;
	return false;
}

} // namespace

int xmap_class::check_file(int type, const int* versions, const char* keyword, std::string* rest)
{
	if (type != k_xmap_binary && type != k_xmap_text) {
		MACIBM_alert("Bad check_file type!", path, "", "", 3);
		return 0;
	}
	if (!begin || begin == end)
		return 0;
	cursor = begin;

	int version = 0;
	if (type == k_xmap_binary) {
		const unsigned char c = *cursor++;
		if (c != 'a' && c != 'i')
			return 0;
		swap = c == 'a';
		version = BIN_int_scan();
	} else {
		if (end - begin > 3 && begin[0] == 0xEF && begin[1] == 0xBB && begin[2] == 0xBF)
			cursor += 3;
		unsigned char c = 0;
		if (cursor < end)
			c = *cursor++;
		else
			scan_past_end_alert(path);
		skip_blanks();
		skip_to_eol();
		skip_white();
		if (c != 'I' && c != 'A')
			return 0;
		skip_blanks();
		const bool fits = scan_version(*this, version);
		skip_blanks();
		const unsigned char* const rest_start = cursor;
		skip_to_eol();
		if (rest)
			rest->assign(reinterpret_cast<const char*>(rest_start), size_t(cursor - rest_start));
		skip_white();
		if (!fits)
			return 0;
	}

	if (!version_listed(versions, version))
		return 0;
	if (!keyword)
		return version;

	skip_blanks();
	unsigned char* const mark = cursor;
	const unsigned char* k = reinterpret_cast<const unsigned char*>(keyword);
	while (*k && cursor < end && *cursor == *k) {
		++cursor;
		++k;
	}
	if (*k != 0 || (cursor < end && !xmap_is_white(*cursor))) {
		cursor = mark;
		return 0;
	}
	skip_blanks();
	skip_to_eol();
	skip_white();
	return version;
}

// ---------------------------------------------------------------------------
// 5. Writing a header, and the recorder's handle

namespace {

// Streams opened by ouf_open, with the temporary file each one writes and the
// file it is to replace.
struct ouf_target {
	std::string temp;
	std::string final;
};
std::mutex s_ouf_lock;
std::map<std::ofstream*, ouf_target> s_ouf_open;

// Forgets the stream's earlier target, removing its unfinished temporary file.
void ouf_discard(std::ofstream* f)
{
	std::lock_guard<std::mutex> guard(s_ouf_lock);
	auto it = s_ouf_open.find(f);
	if (it == s_ouf_open.end())
		return;
	unlink(it->second.temp.c_str());
	s_ouf_open.erase(it);
}

// One attempt: a fresh temporary file beside `full`, opened on `f`, with the
// header written.
bool ouf_attempt(std::ofstream* f, const std::string& full, int type, int version, const std::string& notice)
{
	f->clear();
	if (f->is_open())
		f->close();
	f->clear();
	ouf_discard(f);

	std::string temp = full + ".XXXXXX";
	const int tfd = mkstemp(temp.data()); // mode 0600: the file may hold a proxy password
	if (tfd < 0) {
		f->setstate(std::ios::failbit);
		return false;
	}
	::close(tfd);

	if (type == k_xmap_binary) {
		f->open(temp, std::ios::out | std::ios::trunc | std::ios::binary);
		const int32_t v = version;
		f->put('i');
		f->write(reinterpret_cast<const char*>(&v), sizeof v);
	} else {
		f->open(temp, std::ios::out | std::ios::trunc);
		f->setf(std::ios::fixed, std::ios::floatfield);
		*f << "I\n" << version << " version";
		if (notice != "no-copyright-string")
			*f << notice;
		*f << "\n";
	}
	if (!*f) {
		f->close();
		unlink(temp.c_str());
		f->setstate(std::ios::failbit);
		return false;
	}
	std::lock_guard<std::mutex> guard(s_ouf_lock);
	s_ouf_open[f] = ouf_target{temp, full};
	return true;
}

} // namespace

bool ouf_open(std::ofstream* f, std::string p, int type, int version, std::string notice)
{
	if (type != k_xmap_binary && type != k_xmap_text) {
		MACIBM_alert("Bad ouf_open type!", p, "", "", 3);
		return false;
	}
	std::string full = p;
	set_path_to_full(full);
	if (full.size() > 3)
		for (size_t i = full.size() - 3; i < full.size(); ++i)
			if (full[i] >= 'A' && full[i] <= 'Z')
				full[i] = char(full[i] - 'A' + 'a');

	if (ouf_attempt(f, full, type, version, notice))
		return true;
	// The last folder may be missing: make it (one level) and try once more.
	if (const std::string folder = UTL_path_parent(p); !folder.empty())
		make_folder(folder);
	if (ouf_attempt(f, full, type, version, notice))
		return true;

	MACIBM_alert(UTL_translate_string("I could not save the file! Could the directory that the file sits in be "
					  "missing? Or flagged as READ-ONLY by the operating system? (Windows "
					  "machines typically do this).",
					  0),
		     full,
		     UTL_translate_string("Could the file be flagged as read-only? This happens in Windows if you "
					  "copy it from a CD!",
					  0),
		     UTL_translate_string("Try putting this app in the background and then flag the file as NOT "
					  "read-only, or creating the folder listed in the path above.",
					  0),
		     1);
	return false;
}

bool ouf_close(std::ofstream* f)
{
	ouf_target target;
	bool ours = false;
	{
		std::lock_guard<std::mutex> guard(s_ouf_lock);
		auto it = s_ouf_open.find(f);
		if (it != s_ouf_open.end()) {
			target = it->second;
			s_ouf_open.erase(it);
			ours = true;
		}
	}
	if (f->is_open())
		f->close();
	const bool written = !f->fail();
	if (!ours)
		return written;
	if (written) {
		// On disk before the rename, so a crash leaves the old file or the
		// whole new one.
		const int tfd = ::open(target.temp.c_str(), O_RDONLY | O_CLOEXEC);
		if (tfd >= 0) {
			fsync(tfd);
			::close(tfd);
		}
		if (rename(target.temp.c_str(), target.final.c_str()) == 0)
			return true;
	}
	unlink(target.temp.c_str());
	return false;
}

void io_file::xmap_io_close()
{
	if (mode == 1)
		ouf_close(&out); // a failed close leaves the stream's fail bit set
	else if (mode == 0)
		close();
}
