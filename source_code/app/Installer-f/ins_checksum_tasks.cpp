// The two stages of the checksum pass: the reader looks at each installed
// file, the calculators compute its MD5 and record it in sim_info.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_md5.h"

int ins_worker_count()
{
	return std::clamp(UTL_count_processors(), 1, 8);
}

namespace {

file_version_struct& current_version(int index)
{
	return sim_info.files[size_t(index)].versions.back();
}

void md5_feed(MD5_CTX& ctx, const char* data, size_t size)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
	while (size > 0) {
		const unsigned piece = size > 0x40000000u ? 0x40000000u : unsigned(size);
		MD5UpdateWide(&ctx, p, piece);
		p += piece;
		size -= piece;
	}
}

// Hashes a large file through a small buffer of this thread's, dropping what
// it read from the cache as it goes; gives up once `cancelled` is set.
err_code_t md5_stream(MD5_CTX& ctx, const std::string& path, const std::atomic<int>& cancelled)
{
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return err_last_errno();
	posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
	static thread_local std::vector<char> buffer(4u << 20);
	off_t done = 0;
	err_code_t e = k_no_err;
	for (;;) {
		if (cancelled.load()) {
			e = k_err_cancelled;
			break;
		}
		const ssize_t n = read(fd, buffer.data(), buffer.size());
		if (n < 0) {
			if (errno == EINTR)
				continue;
			e = err_last_errno();
			break;
		}
		if (n == 0)
			break;
		md5_feed(ctx, buffer.data(), size_t(n));
		posix_fadvise(fd, done, n, POSIX_FADV_DONTNEED);
		done += n;
	}
	close(fd);
	return e;
}

} // namespace

// ---------------------------------------------------------------------------
// Reader

ins_checksum_reader::ins_checksum_reader(UTL_atomic_fifo<ins_checksum_req*>* in,
					 UTL_atomic_fifo<ins_checksum_data*>* out, UTL_byte_budget* budget)
    : UTL_fifo_processor(1, in, out, nullptr, "Checksum Reader"), budget_(budget)
{
	start();
}

ins_checksum_reader::~ins_checksum_reader()
{
	stop();
}

void ins_checksum_reader::cancel()
{
	cancelled_.store(1);
}

float ins_checksum_reader::process(ins_checksum_req* const& in, ins_checksum_data*& out)
{
	ins_checksum_data* d = new ins_checksum_data;
	d->index = in->index;
	d->exists_only = in->exists_only;
	out = d;
	const std::string path = dest_dir_path + current_version(in->index).path;
	delete in;

	std::string target;
	if (cancelled_.load()) {
		INS_SET_ERR(d->err, k_err_cancelled, path, 3);
	} else if (!ins_inside_dest(current_version(d->index).path)) {
		// Its folders lead out of the destination: whatever lies there is
		// not the installed file, which counts as absent.
	} else if (d->exists_only) {
		d->present = file_exists(path) ? 1 : 0;
	} else if (is_sim_link(path, &target)) {
		d->data.assign(target.begin(), target.end());
		d->present = 1;
	} else {
		read_file(path, d);
	}
	return 0;
}

void ins_checksum_reader::read_file(const std::string& path, ins_checksum_data* d)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		if (errno == ENOENT || errno == ENOTDIR)
			return; // absent
		INS_SET_ERR(d->err, err_last_errno(), path, 3);
		return;
	}
	if (S_ISDIR(st.st_mode))
		return; // a folder where a file belongs: the file is absent
	if (!S_ISREG(st.st_mode)) {
		// A FIFO, socket or device cannot be read as a product file (and
		// opening a FIFO would block the chain).
		INS_SET_ERR(d->err, err_from_errno(ENODEV), path, 3);
		return;
	}
	const uint64_t size = uint64_t(st.st_size);
	if (size > k_checksum_whole_file_bytes) {
		d->present = 1;
		d->stream_path = path;
		return;
	}
	d->budget_bytes = budget_->acquire(size);
	const err_code_t e = FILE_disk_to_buffer_uncached(path, d->data);
	if (err_is_ok(e)) {
		d->present = 1;
	} else {
		d->data.clear();
		// Gone since the look, or a folder: absent, not an error.
		if (e != err_from_errno(ENOENT) && e != err_from_errno(EINVAL) && e != err_from_errno(EISDIR))
			INS_SET_ERR(d->err, e, path, 3);
	}
}

// ---------------------------------------------------------------------------
// Calculator

ins_checksum_calc::ins_checksum_calc(UTL_atomic_fifo<ins_checksum_data*>* in,
				     UTL_atomic_fifo<ins_checksum_result*>* out, UTL_byte_budget* budget)
    : UTL_fifo_processor(ins_worker_count(), in, out, nullptr, "Checksum calc"), budget_(budget)
{
	start();
}

ins_checksum_calc::~ins_checksum_calc()
{
	stop();
}

void ins_checksum_calc::cancel()
{
	cancelled_.store(1);
}

void ins_checksum_calc::store_signature(int index, int present, int exists_only, const std::string& md5)
{
	file_version_struct& v = current_version(index);
	v.sig_have = "NONE";
	if (present && exists_only)
		v.sig_have = v.sig_want;
	else if (present)
		v.sig_have = md5;
	v.match = v.sig_have == v.sig_want ? 1 : 0;
}

float ins_checksum_calc::process(ins_checksum_data* const& in, ins_checksum_result*& out)
{
	ins_checksum_result* r = new ins_checksum_result;
	r->index = in->index;
	r->err = in->err;
	out = r;
	if (!r->err.is_set() && cancelled_.load())
		INS_SET_ERR(r->err, k_err_cancelled, current_version(in->index).path, 3);
	if (!r->err.is_set()) {
		std::string md5;
		if (in->present && !in->exists_only) {
			MD5_CTX ctx;
			MD5Init(&ctx);
			if (in->stream_path.empty()) {
				md5_feed(ctx, in->data.data(), in->data.size());
			} else {
				const err_code_t e = md5_stream(ctx, in->stream_path, cancelled_);
				if (!err_is_ok(e))
					INS_SET_ERR(r->err, e, in->stream_path, 3);
			}
			MD5Final(&ctx);
			md5 = UTL_md5_digest_hex(ctx);
		}
		if (!r->err.is_set())
			store_signature(in->index, in->present, in->exists_only, md5);
	}
	budget_->release(in->budget_bytes);
	delete in;
	return 0;
}
