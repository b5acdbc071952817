// The checksum pass: finds out what is on disk under dest_dir_path before the
// engine decides what to download and delete. Driven from the main thread by
// one non-blocking call per frame; the reading and hashing run on the stages
// of the checksum chain.

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "app/Installer-f/UTL_main_wait.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_log.h"

namespace {

enum { k_checksum_queue_size = 128 };

// The checksum chain. Members are destroyed in the reverse of their order
// here, which is the order the chain comes down in: the reader first (while
// it waits for its worker, the calculators go on draining the data queue),
// then the calculators, the queues from the first to the last, and the byte
// budget.
struct checksum_chain {
	std::unique_ptr<UTL_byte_budget> budget;
	std::unique_ptr<UTL_atomic_fifo<ins_checksum_result*>> result_fifo;
	std::unique_ptr<UTL_atomic_fifo<ins_checksum_data*>> data_fifo;
	std::unique_ptr<UTL_atomic_fifo<ins_checksum_req*>> req_fifo;
	std::unique_ptr<ins_checksum_calc> calc;
	std::unique_ptr<ins_checksum_reader> reader;
};

// The chain of the pass in progress; null between passes. Only
// tear_down_pass deletes it: a pass still running when the program exits is
// left to the end of the process, not joined by a static destructor.
checksum_chain* s_checksum = nullptr;
int s_checksum_in = 0;
int s_checksum_out = 0;
err_code_t checksum_err_num = k_no_err;
std::string checksum_err_msg;

void build_pass()
{
	s_checksum = new checksum_chain;
	checksum_chain& c = *s_checksum;
	c.req_fifo = std::make_unique<UTL_atomic_fifo<ins_checksum_req*>>(k_checksum_queue_size);
	c.data_fifo = std::make_unique<UTL_atomic_fifo<ins_checksum_data*>>(k_checksum_queue_size);
	c.result_fifo = std::make_unique<UTL_atomic_fifo<ins_checksum_result*>>(k_checksum_queue_size);
	c.budget = std::make_unique<UTL_byte_budget>(k_checksum_budget_bytes);
	c.reader = std::make_unique<ins_checksum_reader>(c.req_fifo.get(), c.data_fifo.get(), c.budget.get());
	c.calc = std::make_unique<ins_checksum_calc>(c.data_fifo.get(), c.result_fifo.get(), c.budget.get());
	s_checksum_out = s_checksum_in = 0;
}

// Nothing reaches the chain while it comes down.
void tear_down_pass()
{
	checksum_chain* chain = s_checksum;
	s_checksum = nullptr;
	delete chain;
}

// The simulator's application comes executable in its archive; a copy that
// lost the permission (carried on a FAT stick, say) cannot be started, and
// since its contents are current no download would bring the permission
// back. After a full pass has found it current, whoever may read it may
// execute it again. It is the one file of the release known to be
// executable without its archive.
void restore_launcher_permission()
{
	if (launch_app_name.empty())
		return;
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty())
			continue;
		const file_version_struct& v = h.versions.back();
		if (v.path != launch_app_name || !v.match || v.sig_want == "GONE" || !ins_passes_filter(v) ||
		    !ins_inside_dest(v.path))
			continue;
		const std::string path = dest_dir_path + v.path;
		// Only the copy's own file: never through a link put in its place,
		// never a file with other hard links (one of them may be outside the
		// copy). What is checked is the descriptor that is changed.
		const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0) {
			if (errno == ELOOP)
				aviorel_log_write(2, "INS",
						  "Not restoring the execute permission of %s: it is a symbolic link",
						  path.c_str());
			continue;
		}
		struct stat st;
		if (fstat(fd, &st) != 0) {
			close(fd);
			continue;
		}
		const mode_t had = st.st_mode & 07777;
		const mode_t missing = ((had & 0444) >> 2) & ~had;
		// Never a set-id program made here: those bits go.
		const mode_t wanted = (had & 0777) | missing;
		if (missing == 0) {
			// nothing to restore
		} else if (!S_ISREG(st.st_mode)) {
			aviorel_log_write(2, "INS", "Not restoring the execute permission of %s: it is not a file",
					  path.c_str());
		} else if (st.st_nlink != 1) {
			aviorel_log_write(
				2, "INS",
				"Not restoring the execute permission of %s: it is a file with %lu hard links",
				path.c_str(), static_cast<unsigned long>(st.st_nlink));
		} else if (fchmod(fd, wanted) == 0) {
			aviorel_log_write(1, "INS", "Restored the execute permission of %s (mode %04o to %04o)",
					  path.c_str(), unsigned(had), unsigned(wanted));
		} else {
			aviorel_log_write(3, "INS", "Could not restore the execute permission of %s: %s", path.c_str(),
					  error_str(err_last_errno()).c_str());
		}
		close(fd);
	}
}

} // namespace

int checksum_directory(int& next_index, int exists_only, float& progress)
{
	const int count = int(sim_info.files.size());
	if (!dir_exists(dest_dir_path)) {
		// The folder went away under a running pass: end that pass cleanly
		// rather than leave its threads behind.
		checksum_directory_kill();
		for (file_history_struct& h : sim_info.files) {
			if (h.versions.empty())
				continue;
			file_version_struct& v = h.versions.back();
			v.sig_have = "NONE";
			v.match = v.sig_want == "NONE" ? 1 : 0;
		}
		return k_checksum_done;
	}

	if (!s_checksum)
		build_pass();

	for (int i = next_index; i < count; ++i) {
		const ins_version_list& versions = sim_info.files[size_t(i)].versions;
		if (!versions.empty() && ins_passes_filter(versions.back())) {
			ins_checksum_req* req = new ins_checksum_req;
			req->index = i;
			req->exists_only = exists_only;
			if (!s_checksum->req_fifo->write(req, 0)) {
				delete req; // the queue is full: this file goes on a later call
				break;
			}
			++s_checksum_in;
		}
		next_index = i + 1;
	}
	progress = count > 0 ? float(next_index) / float(count) : 0.0f;

	ins_checksum_result* r = nullptr;
	while (s_checksum->result_fifo->read(r, 0)) {
		++s_checksum_out;
		log_err(r->err);
		if (r->err.is_set()) {
			checksum_err_num = r->err.code;
			checksum_err_msg = r->err.name;
			delete r;
			return k_checksum_failed;
		}
		delete r;
	}

	if (next_index < count || s_checksum_in != s_checksum_out)
		return k_checksum_working;
	tear_down_pass();
	if (!exists_only)
		restore_launcher_permission();
	return k_checksum_done;
}

int checksum_directory_kill()
{
	if (!s_checksum)
		return 1;
	// What is queued is answered here; what the stages hold comes back
	// cancelled at once, so the stop takes moments, whatever the files.
	s_checksum->reader->cancel();
	s_checksum->calc->cancel();
	for (ins_checksum_req* req = nullptr; s_checksum->req_fifo->read(req, 0);) {
		delete req;
		++s_checksum_out;
	}
	while (s_checksum_out < s_checksum_in) {
		ins_checksum_result* r = nullptr;
		UTL_main_wait([&](int slice_ms) { return s_checksum->result_fifo->read(r, slice_ms); });
		log_err(r->err);
		delete r;
		++s_checksum_out;
	}
	tear_down_pass();
	return 1;
}

err_code_t checksum_get_error(std::string& path)
{
	path = checksum_err_msg;
	return checksum_err_num;
}
