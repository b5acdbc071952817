// The two stages of the checksum pass: the reader looks at each installed
// file, the calculators compute its MD5 and record it in sim_info.

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_md5.h"

int ins_worker_count()
{
	return std::clamp(UTL_count_processors(), 1, 8);
}

// The digest of a file that travels in pieces. Pieces are hashed in order by
// whichever calculator holds the next one; the others park theirs here.
struct ins_md5_stream {
	std::mutex lock;
	MD5_CTX ctx;
	int next = 0;	   // the piece to hash next
	bool busy = false; // a calculator is hashing pieces of this file
	std::map<int, ins_checksum_data*> parked;
	ins_err err;	   // the first failure among the pieces

	ins_md5_stream() { MD5Init(&ctx); }
	~ins_md5_stream()
	{
		for (auto& p : parked)
			delete p.second;
	}
};

namespace {

file_version_struct& current_version(int index)
{
	return sim_info.files[size_t(index)].versions.back();
}

void md5_feed(MD5_CTX& ctx, const std::vector<char>& data)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
	size_t left = data.size();
	while (left > 0) {
		const unsigned piece = left > 0x40000000u ? 0x40000000u : unsigned(left);
		MD5UpdateWide(&ctx, p, piece);
		p += piece;
		left -= piece;
	}
}

// Reads up to `size` bytes at the descriptor's position, looping over short reads.
bool read_fully(int fd, char* dst, size_t size, size_t& got)
{
	got = 0;
	while (got < size) {
		const ssize_t n = read(fd, dst + got, size - got);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		if (n == 0)
			break;
		got += size_t(n);
	}
	return true;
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

float ins_checksum_reader::process(ins_checksum_req* const& in, ins_checksum_data*& out)
{
	ins_checksum_data* d = new ins_checksum_data;
	d->index = in->index;
	d->exists_only = in->exists_only;
	out = d;
	const std::string path = dest_dir_path + current_version(in->index).path;
	delete in;

	std::string target;
	if (d->exists_only) {
		d->present = file_exists(path) ? 1 : 0;
	} else if (is_sim_link(path, &target)) {
		d->data.assign(target.begin(), target.end());
		d->present = 1;
	} else {
		read_file(path, out);
	}
	return 0;
}

void ins_checksum_reader::read_file(const std::string& path, ins_checksum_data*& out)
{
	ins_checksum_data* d = out;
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
	if (size <= k_checksum_piece_bytes) {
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
		return;
	}

	// A large file: pieces in order, all but the last written out here.
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		if (errno != ENOENT)
			INS_SET_ERR(d->err, err_last_errno(), path, 3);
		return;
	}
	posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
	auto stream = std::make_shared<ins_md5_stream>();
	off_t offset = 0;
	for (int piece = 0;; ++piece) {
		ins_checksum_data* p = piece == 0 ? d : new ins_checksum_data;
		p->index = d->index;
		p->present = 1;
		p->stream = stream;
		p->piece = piece;
		p->budget_bytes = budget_->acquire(k_checksum_piece_bytes);
		p->data.resize(k_checksum_piece_bytes);
		size_t got = 0;
		const bool ok = read_fully(fd, p->data.data(), p->data.size(), got);
		p->data.resize(ok ? got : 0);
		if (!ok)
			INS_SET_ERR(p->err, err_last_errno(), path, 3);
		posix_fadvise(fd, offset, off_t(got), POSIX_FADV_DONTNEED);
		offset += off_t(got);
		p->last_piece = !ok || got < k_checksum_piece_bytes;
		if (p->last_piece) {
			out = p;
			break;
		}
		out_fifo->write(p, -1);
	}
	close(fd);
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

void ins_checksum_calc::store_signature(int index, int present, int exists_only, const std::string& md5)
{
	file_version_struct& v = current_version(index);
	v.sig_have = "NONE";
	if (present)
		v.sig_have = exists_only ? v.sig_want : md5;
	v.match = v.sig_have == v.sig_want ? 1 : 0;
}

float ins_checksum_calc::process(ins_checksum_data* const& in, ins_checksum_result*& out)
{
	if (in->stream) {
		out = take_piece(in);
		return 0;
	}
	ins_checksum_result* r = new ins_checksum_result;
	r->index = in->index;
	r->err = in->err;
	out = r;
	if (!in->err.is_set()) {
		std::string md5;
		if (in->present && !in->exists_only) {
			MD5_CTX ctx;
			MD5Init(&ctx);
			md5_feed(ctx, in->data);
			MD5Final(&ctx);
			md5 = UTL_md5_digest_hex(ctx);
		}
		store_signature(in->index, in->present, in->exists_only, md5);
	}
	budget_->release(in->budget_bytes);
	delete in;
	return 0;
}

// Parks a piece, or hashes it and every parked piece that follows; the
// calculator that hashes the last piece makes the file's one result.
ins_checksum_result* ins_checksum_calc::take_piece(ins_checksum_data* piece)
{
	std::shared_ptr<ins_md5_stream> st = piece->stream;
	std::unique_lock<std::mutex> lock(st->lock);
	st->parked[piece->piece] = piece;
	if (st->busy)
		return nullptr;
	st->busy = true;
	ins_checksum_result* result = nullptr;
	for (auto it = st->parked.find(st->next); it != st->parked.end(); it = st->parked.find(st->next)) {
		ins_checksum_data* p = it->second;
		st->parked.erase(it);
		lock.unlock();
		if (!p->err.is_set() && !st->err.is_set())
			md5_feed(st->ctx, p->data);
		else if (!st->err.is_set())
			st->err = p->err;
		budget_->release(p->budget_bytes);
		if (p->last_piece) {
			result = new ins_checksum_result;
			result->index = p->index;
			result->err = st->err;
			if (!st->err.is_set()) {
				MD5Final(&st->ctx);
				store_signature(p->index, 1, 0, UTL_md5_digest_hex(st->ctx));
			}
		}
		delete p;
		lock.lock();
		++st->next;
	}
	st->busy = false;
	return result;
}
