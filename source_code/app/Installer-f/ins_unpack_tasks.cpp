// The second and third stages of the install chain: the decompressor unpacks
// each blob in memory and checks every file against its MD5 from the
// directory; the writer puts the files (or links) in place under
// dest_dir_path and marks them installed.

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <new>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_file_replace.h"
#include "core/files/UTL_path_safety.h"
#include "core/files/UTL_paths.h"
#include "core/files/UTL_zip.h"
#include "core/installer/UTL_installer.h"
#include "core/thread/UTL_time.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_md5.h"

namespace {

// An archive that is not what it claims (lying sizes, a link that leaves the
// destination) is refused like a damaged one.
const err_code_t k_err_bad_archive = err_make(err_family_zip, UNZ_BADZIPFILE);

file_version_struct& current_version(int index)
{
	return sim_info.files[size_t(index)].versions.back();
}

void log_raw_zip_err(const std::string& name, const std::vector<char>& blob)
{
	aviorel_log_write(3, "INS", "%s: Original DL blob size: %zd", name.c_str(), ssize_t(blob.size()));
	if (!blob.empty())
		aviorel_log_write(3, "INS", "Raw file checksum: %s\n", UTL_md5_hex(blob.data(), blob.size()).c_str());
}

void local_now(int date[6])
{
	const tm t = UTL_local_time(time(nullptr));
	const int fields[6] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year + 1900};
	for (int i = 0; i < 6; ++i)
		date[i] = fields[i];
}

// Bytes of a size in kilobytes from the directory: each may be as large as
// any file, and together they add up past any integer. Capped where two of
// them still add up without wrapping (and the conversion is defined).
constexpr uint64_t k_expected_bytes_cap = UINT64_MAX / 2;

uint64_t bytes_of_kb(double kb)
{
	const double bytes = std::max(kb, 0.0) * 1000.0 + double(k_size_slack_bytes);
	return bytes >= double(k_expected_bytes_cap) ? k_expected_bytes_cap : uint64_t(bytes);
}

uint64_t expected_install_bytes(int ticket)
{
	return bytes_of_kb(current_version(ticket).install_kb);
}

// Unpacks the entries of the archive that belong to the item's tickets.
void unpack_archive(const ins_encoded_file& blob, ins_decoded_file& item)
{
	std::map<std::string, int> by_leaf;
	for (int t : item.tickets)
		by_leaf[UTL_path_leaf(current_version(t).path)] = t;

	zip_mem_file source(blob.data.data(), blob.data.size());
	unzFile zip = unzOpen2(nullptr, &source.io);
	if (!zip) {
		INS_SET_ERR(item.err, k_err_zip_open, blob.source, 2);
		log_raw_zip_err(blob.source, blob.data);
		return;
	}
	auto fail = [&](err_code_t code) {
		INS_SET_ERR(item.err, code, blob.source, 2);
		log_raw_zip_err(blob.source, blob.data);
	};

	for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
		unz_file_info64 info;
		char name[256];
		r = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
		if (r != UNZ_OK) {
			fail(err_make(err_family_zip, r));
			break;
		}
		if (info.size_filename >= sizeof name)
			continue; // a name that does not fit matches no file
		auto match = by_leaf.find(name);
		if (match == by_leaf.end())
			continue;

		one_decoded_file f;
		f.ticket = match->second;
		const tm_unz& d = info.tmu_date;
		const int date[6] = {int(d.tm_sec),  int(d.tm_min), int(d.tm_hour),
				     int(d.tm_mday), int(d.tm_mon), int(d.tm_year)};
		std::copy(date, date + 6, f.date);
		f.mode = uint16_t(info.external_fa >> 16);

		// Deflate shrinks data at most 1032 to 1 and no entry is larger
		// than its archive; nor may a file be bigger than the directory
		// says it is. Such claims are refused before anything is allocated.
		const bool plausible =
			info.compressed_size <= blob.data.size() &&
			(info.compression_method == 0 ? info.uncompressed_size <= info.compressed_size
						      : info.uncompressed_size / 1032 <= info.compressed_size + 64);
		if (!plausible || info.uncompressed_size > expected_install_bytes(f.ticket)) {
			fail(k_err_bad_archive);
		} else if ((r = unzOpenCurrentFile(zip)) != UNZ_OK) {
			fail(err_make(err_family_zip, r));
		} else {
			f.data.resize(size_t(info.uncompressed_size));
			size_t got = 0;
			int n = 0;
			// unzReadCurrentFile takes at most 4 GiB - 1 at a time.
			while (got < f.data.size()) {
				const unsigned chunk = unsigned(std::min<size_t>(f.data.size() - got, 1u << 30));
				n = unzReadCurrentFile(zip, f.data.data() + got, chunk);
				if (n <= 0)
					break;
				got += size_t(n);
			}
			if (got == f.data.size()) {
				if ((r = unzCloseCurrentFile(zip)) != UNZ_OK) {
					fail(err_make(err_family_zip, r));
					f.data.clear();
				}
			} else {
				fail(n < 0 ? err_make(err_family_zip, n) : k_err_ins_short_read);
				f.data.clear();
				unzCloseCurrentFile(zip);
			}
		}
		item.files.push_back(std::move(f));
	}
	unzClose(zip);
}

} // namespace

uint64_t ins_expected_download_bytes(const std::vector<int>& tickets)
{
	double kb = 0;
	if (!tickets.empty() && current_version(tickets.front()).packing == k_pack_folder) {
		// A folder archive holds every file of its folder, whichever of them
		// the request wants: its size is what the directory announces for
		// all of them. They are listed together, so the walk is short.
		const int first = tickets.front();
		std::string folder;
		get_path_with_path(folder, current_version(first).path);
		const auto same_archive = [&](int i) {
			const file_version_struct& v = current_version(i);
			std::string other;
			get_path_with_path(other, v.path);
			return v.packing == k_pack_folder && other == folder;
		};
		int lo = first, hi = first;
		while (lo > 0 && same_archive(lo - 1))
			--lo;
		while (hi + 1 < int(sim_info.files.size()) && same_archive(hi + 1))
			++hi;
		for (int i = lo; i <= hi; ++i)
			kb += std::max(current_version(i).download_kb, 0.0f);
		// Tickets outside that run (a directory that splits a folder) still
		// count for themselves.
		for (int t : tickets)
			if (t < lo || t > hi)
				kb += std::max(current_version(t).download_kb, 0.0f);
	} else {
		for (int t : tickets)
			kb += std::max(current_version(t).download_kb, 0.0f);
	}
	return bytes_of_kb(kb);
}

uint64_t ins_expected_install_bytes(const std::vector<int>& tickets)
{
	uint64_t bytes = 0;
	for (int t : tickets)
		bytes = std::min(bytes + expected_install_bytes(t), k_expected_bytes_cap);
	return bytes;
}

// ---------------------------------------------------------------------------
// Decompressor

ins_decompressor::ins_decompressor(UTL_atomic_fifo<ins_encoded_file*>* in, UTL_atomic_fifo<ins_decoded_file*>* out)
    : UTL_fifo_processor(ins_worker_count(), in, out, nullptr, "Decompress")
{
	start();
}

ins_decompressor::~ins_decompressor()
{
	stop();
}

void ins_decompressor::cancel()
{
	cancelled_.store(1);
}

float ins_decompressor::process(ins_encoded_file* const& in, ins_decoded_file*& out)
{
	ins_decoded_file* item = new ins_decoded_file;
	item->tickets = in->tickets;
	item->err = in->err;
	item->budget_bytes = in->budget_bytes;
	out = item;

	if (!in->err.is_set() && cancelled_.load())
		INS_SET_ERR(item->err, k_err_cancelled, in->source, 2);
	const ins_err& failed = in->err.is_set() ? in->err : item->err;
	if (failed.is_set()) {
		for (int t : in->tickets) {
			one_decoded_file f;
			f.ticket = t;
			f.err = failed;
			item->files.push_back(std::move(f));
		}
		delete in;
		return 0;
	}

	bool stored = false;
	for (int t : in->tickets)
		stored = stored || current_version(t).packing == k_pack_plain;
	if (stored && !in->tickets.empty()) {
		one_decoded_file f;
		f.ticket = in->tickets.front();
		f.data = std::move(in->data);
		f.mode = 0644;
		local_now(f.date);
		item->files.push_back(std::move(f));
	} else {
		try {
			unpack_archive(*in, *item);
		} catch (const std::bad_alloc&) {
			// No memory for an entry the directory allows: this request
			// fails, the install and the program go on.
			item->files.clear();
			INS_SET_ERR(item->err, err_from_errno(ENOMEM), in->source, 2);
			aviorel_log_write(3, "INS", "%s: no memory to unpack it", in->source.c_str());
		}
		// A file the archive should hold but does not would otherwise end
		// with no result at all and pass for installed: it fails like a
		// damaged download.
		if (!item->err.is_set())
			for (int t : in->tickets) {
				bool found = false;
				for (const one_decoded_file& f : item->files)
					found = found || f.ticket == t;
				if (found)
					continue;
				one_decoded_file f;
				f.ticket = t;
				INS_SET_ERR(f.err, k_err_ins_corrupt,
					    current_version(t).path + " (not in " + in->source + ")", 2);
				item->files.push_back(std::move(f));
			}
	}

	for (one_decoded_file& f : item->files) {
		if (f.err.is_set())
			continue;
		const std::string md5 = UTL_md5_hex(f.data.data(), f.data.size());
		const file_version_struct& v = current_version(f.ticket);
		if (md5 != v.sig_want) {
			f.data.clear();
			INS_SET_ERR(f.err, k_err_ins_corrupt, v.path + "-" + md5, 2);
		}
	}
	delete in;
	return 0;
}

// ---------------------------------------------------------------------------
// Writer

ins_hd_writer::ins_hd_writer(UTL_atomic_fifo<ins_decoded_file*>* in, UTL_atomic_fifo<ins_file_result*>* out,
			     UTL_byte_budget* budget)
    : UTL_fifo_processor(1, in, out, nullptr, "HDD Writer"), budget_(budget), umask_(FILE_umask())
{
	start();
}

ins_hd_writer::~ins_hd_writer()
{
	stop();
}

void ins_hd_writer::cancel()
{
	cancelled_.store(1);
}

namespace {

// Unix mode bits of an archive entry that name permissions; an entry with
// only type bits (or none) has no permissions of its own.
bool has_permissions(uint16_t mode)
{
	return (mode & 0777) != 0;
}

} // namespace

// Writes one file (or link) under a temporary name beside its place.
err_code_t ins_hd_writer::stage_one(const one_decoded_file& f, const std::string& rel, bool& created, staged& s)
{
	if (!ins_inside_dest(rel))
		return err_from_errno(ELOOP); // a link on the way would lead outside
	const std::string path = dest_dir_path + rel;
	struct stat old;
	const bool existed = lstat(path.c_str(), &old) == 0;
	created = !existed;
	s.path = path;

	struct tm t = {};
	t.tm_sec = f.date[0];
	t.tm_min = f.date[1];
	t.tm_hour = f.date[2];
	t.tm_mday = f.date[3];
	t.tm_mon = f.date[4];
	t.tm_year = f.date[5] - 1900;
	t.tm_isdst = -1;
	const time_t when = UTL_time_from_local(t);
	const struct timespec times[2] = {{when, 0}, {when, 0}};

	if ((f.mode & 0xA000) == 0xA000) {
		const std::string target(f.data.begin(), f.data.end());
		if (const char* fault = UTL_link_target_fault(dest_dir_path, rel, target, UTL_links_owner_out)) {
			aviorel_log_write(3, "INS", "Refusing the link %s to %s: %s", rel.c_str(), target.c_str(),
					  fault);
			return k_err_bad_archive;
		}
		// Made under a temporary name and renamed with its batch, so the
		// old item stays until then. Times are the link's own.
		const std::string tmp = FILE_temp_name_beside(path);
		if (symlink(target.c_str(), tmp.c_str()) != 0)
			return err_last_errno();
		utimensat(AT_FDCWD, tmp.c_str(), times, AT_SYMLINK_NOFOLLOW);
		s.link_tmp = tmp;
		return k_no_err;
	}

	// The archive's permissions less the umask. None in the archive: those
	// the file being replaced has now (never its set-id bits), or, for a new
	// file, ordinary ones less the umask.
	mode_t mode = f.mode & 0777 & ~umask_;
	if (!has_permissions(f.mode))
		mode = existed && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : (0644 & ~umask_);
	auto* file = new FILE_replacement;
	err_code_t e = file->create(path, 0600);
	if (err_is_ok(e))
		e = file->write(f.data.data(), f.data.size());
	if (err_is_ok(e) && fchmod(file->fd(), mode) != 0)
		e = err_last_errno();
	if (!err_is_ok(e)) {
		delete file; // removes the temporary file
		return e;
	}
	futimens(file->fd(), times);
	file->start_writeback();
	s.file = file;
	return k_no_err;
}

float ins_hd_writer::process(ins_decoded_file* const& in, ins_file_result*& out)
{
	ins_file_result* result = new ins_file_result;
	result->err = in->err;
	result->tickets = in->tickets;
	out = nullptr; // goes on with its batch
	result->files.reserve(in->files.size());
	if (staged_.empty() && held_.empty())
		batch_start_us_ = UTL_microseconds();
	for (const one_decoded_file& f : in->files) {
		one_file_result fr;
		fr.ticket = f.ticket;
		fr.err = f.err;
		if (!fr.err.is_set() && cancelled_.load())
			INS_SET_ERR(fr.err, k_err_cancelled, dest_dir_path + current_version(f.ticket).path, 3);
		if (!fr.err.is_set()) {
			const file_version_struct& v = current_version(f.ticket);
			staged s;
			const err_code_t e = stage_one(f, v.path, fr.created, s);
			if (!err_is_ok(e)) {
				INS_SET_ERR(fr.err, e, dest_dir_path + v.path, 3);
				fr.created = false;
			} else {
				s.result = result;
				s.index = result->files.size();
				staged_.push_back(std::move(s));
				staged_bytes_ += f.data.size();
			}
		}
		result->files.push_back(fr);
	}
	held_.push_back(result);
	budget_->release(in->budget_bytes);
	delete in;
	if (held_.size() >= k_batch_results || staged_.size() >= k_batch_files || staged_bytes_ >= k_batch_bytes)
		commit_batch();
	return 0;
}

int ins_hd_writer::before_wait()
{
	if (held_.empty())
		return -1;
	const uint64_t age_ms = (UTL_microseconds() - batch_start_us_) / 1000;
	if (age_ms >= k_batch_ms || cancelled_.load()) {
		commit_batch();
		return -1;
	}
	return int(k_batch_ms - age_ms);
}

void ins_hd_writer::cleanup()
{
	commit_batch();
}

// Flushes the data of every staged file, then puts each in place and marks
// it installed; then passes the batch's results on.
void ins_hd_writer::commit_batch()
{
	const bool cancelled = cancelled_.load() != 0;
	auto fail = [&](staged& s, err_code_t e) {
		one_file_result& fr = s.result->files[s.index];
		INS_SET_ERR(fr.err, e, s.path, 3);
		fr.created = false;
	};
	if (!cancelled)
		for (staged& s : staged_)
			if (s.file)
				if (const err_code_t e = s.file->sync_data(); !err_is_ok(e))
					fail(s, e);
	for (staged& s : staged_) {
		one_file_result& fr = s.result->files[s.index];
		if (cancelled)
			fail(s, k_err_cancelled);
		if (fr.err.is_set()) {
			if (!s.link_tmp.empty())
				unlink(s.link_tmp.c_str());
		} else if (s.file) {
			// The data is on the disk: the page cache need not keep it.
			posix_fadvise(s.file->fd(), 0, 0, POSIX_FADV_DONTNEED);
			if (const err_code_t e = s.file->commit(); !err_is_ok(e))
				fail(s, e);
		} else if (rename(s.link_tmp.c_str(), s.path.c_str()) != 0) {
			fail(s, err_last_errno());
			unlink(s.link_tmp.c_str());
		}
		delete s.file; // removes the temporary file unless it was put in place
		if (!fr.err.is_set()) {
			file_version_struct& v = current_version(fr.ticket);
			v.sig_have = v.sig_want;
			v.match = 1;
		}
	}
	staged_.clear();
	staged_bytes_ = 0;
	for (ins_file_result* r : held_)
		out_fifo->write(r, -1);
	held_.clear();
}
