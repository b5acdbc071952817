// The checksum pass: finds out what is on disk under dest_dir_path before the
// engine decides what to download and delete. Driven from the main thread by
// one non-blocking call per frame; the reading and hashing run on the stages
// of the checksum chain.

#include <memory>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "app/Installer-f/UTL_main_wait.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"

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
