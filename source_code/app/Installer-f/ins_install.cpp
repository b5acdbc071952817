// The install driver: builds the install chain (readers, decompressor,
// writer), feeds it the files choose_files marked for download, collects the
// results, asks again for downloads that a second attempt can cure, and tears
// the chain down at the end or on cancel. Main thread only; every queue
// operation here uses a zero time-out except while tearing down.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Installer-f/UTL_main_wait.h"
#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_file_replace.h"
#include "core/installer/UTL_installer.h"
#include "core/sockets/UTL_http.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"

std::string launch_app_name;

namespace {

enum { k_request_queue = 400, k_encoded_queue = 400, k_decoded_queue = 32, k_result_queue = 32 };

// The install chain. Members are destroyed in the reverse of their order
// here, which is the order the chain comes down in: the readers first (each
// stage stops and joins its workers as it dies), then the unpacker, the
// writer, the queues from the first to the last, and the byte budget.
struct install_chain {
	std::unique_ptr<UTL_byte_budget> budget;
	std::unique_ptr<UTL_atomic_fifo<ins_file_result*>> out_fifo;
	std::unique_ptr<UTL_atomic_fifo<ins_decoded_file*>> decode_fifo;
	std::unique_ptr<UTL_atomic_fifo<ins_encoded_file*>> encode_fifo;
	std::unique_ptr<UTL_atomic_fifo<ins_req_file*>> in_fifo;
	std::unique_ptr<ins_hd_writer> hd_writer;
	std::unique_ptr<ins_decompressor> decompressor;
	std::vector<std::unique_ptr<ins_url_reader>> net_readers;
	std::unique_ptr<ins_dvd_reader> dvd_reader;

	~install_chain()
	{
		// The readers share one input queue, so a marker written for one
		// reader may be taken by another's thread: every reader's markers
		// are written before the first reader is joined.
		for (const auto& r : net_readers)
			if (!r->markers_sent)
				r->send_end_markers();
		// Then the readers, the last made first, before the members below.
		while (!net_readers.empty())
			net_readers.pop_back();
	}
};

// The chain of the install in progress; null between installs. Only
// nuke_any_pipeline deletes it: a chain still running when the program exits
// is left to the end of the process, not joined by a static destructor.
install_chain* s_chain = nullptr;
std::list<ins_req_file*> s_retry_list;
int s_tickets_in = 0;
int s_tickets_out = 0;
int s_bad_dl = 0;
float s_down_tot = 0;
float s_down_now = 0;
err_code_t install_err_num = k_no_err;
std::string install_err_msg;
// Files the writer created where nothing stood before, in this install.
std::vector<std::string> s_created_files;
// The install's front: every chosen file before it is written (or failed for
// good); -1 before the first install. s_finished marks the files whose
// result came back.
int s_front = -1;
std::vector<char> s_finished;

file_version_struct& current_version(int index)
{
	return sim_info.files[size_t(index)].versions.back();
}

// A run that was killed while writing leaves its temporary files beside the
// files it was replacing (those files are intact). The next install writes
// the same files again, so the folders of the files to download are the
// places to clear. Only names of the installer's own temporary files, of a
// process that is gone, are removed: nothing of the user's, and nothing of
// another install in progress.
void remove_stale_temp_files()
{
	std::set<std::string> folders{dest_dir_path};
	for (const file_history_struct& h : sim_info.files) {
		if (h.versions.empty() || !h.versions.back().download)
			continue;
		std::string folder;
		get_path_with_path(folder, dest_dir_path + h.versions.back().path);
		folders.insert(folder);
	}
	for (const std::string& folder : folders) {
		if (folder.size() < dest_dir_path.size() || !ins_inside_dest(folder.substr(dest_dir_path.size()) + "x"))
			continue;
		std::error_code ec;
		for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
			const int owner = FILE_temp_name_owner(entry.path().filename().string());
			if (owner <= 0 || owner == getpid())
				continue;
			if (kill(owner, 0) == 0 || errno == EPERM)
				continue; // its process lives: not a leftover
			if (!entry.is_directory(ec))
				delete_file(entry.path().string());
		}
	}
}

std::string request_path(int index, int disk)
{
	const std::string archive = suffix_for_file(current_version(index).path, index);
	if (disk == -1)
		return sim_info.release_folder + "/" + archive;
	return sim_info.dvd_path + sim_info.release_folder + "/" + archive;
}

ins_req_file* make_request(const std::vector<int>& tickets, int disk)
{
	ins_req_file* r = new ins_req_file;
	r->tickets = tickets;
	r->path = request_path(*std::min_element(tickets.begin(), tickets.end()), disk);
	return r;
}

void build_any_pipeline()
{
	s_chain = new install_chain;
	install_chain& c = *s_chain;
	c.in_fifo = std::make_unique<UTL_atomic_fifo<ins_req_file*>>(k_request_queue);
	c.encode_fifo = std::make_unique<UTL_atomic_fifo<ins_encoded_file*>>(k_encoded_queue);
	c.decode_fifo = std::make_unique<UTL_atomic_fifo<ins_decoded_file*>>(k_decoded_queue);
	c.out_fifo = std::make_unique<UTL_atomic_fifo<ins_file_result*>>(k_result_queue);
	c.budget = std::make_unique<UTL_byte_budget>(k_install_budget_bytes);

	remove_stale_temp_files();

	if (sim_info.src == ins_src_dvd) {
		c.dvd_reader = std::make_unique<ins_dvd_reader>(c.in_fifo.get(), c.encode_fifo.get(), c.budget.get());
	} else {
		for (const UTL_server_info& server : server_list.servers)
			c.net_readers.push_back(std::make_unique<ins_url_reader>(
				c.in_fifo.get(), c.encode_fifo.get(), "http://" + server.host + server.base_path,
				c.budget.get()));
	}
	c.decompressor = std::make_unique<ins_decompressor>(c.encode_fifo.get(), c.decode_fifo.get());
	c.hd_writer = std::make_unique<ins_hd_writer>(c.decode_fifo.get(), c.out_fifo.get(), c.budget.get());

	s_tickets_out = s_tickets_in = s_bad_dl = 0;
	s_down_now = 0;
	s_down_tot = 0;
	s_created_files.clear();
	for (const file_history_struct& h : sim_info.files)
		if (!h.versions.empty() && h.versions.back().download)
			s_down_tot += h.versions.back().download_kb;
	s_finished.assign(sim_info.files.size(), 0);
	s_front = 0;
}

// The front moves past the files whose results came back, and past those
// not chosen.
void advance_front()
{
	const int count = int(sim_info.files.size());
	while (s_front < count && (s_finished[size_t(s_front)] || sim_info.files[size_t(s_front)].versions.empty() ||
				   !current_version(s_front).download))
		++s_front;
}

void finish_tickets(const ins_file_result& r)
{
	for (const int ticket : r.tickets)
		if (ticket >= 0 && size_t(ticket) < s_finished.size())
			s_finished[size_t(ticket)] = 1;
	advance_front();
}

void nuke_any_pipeline()
{
	// Nothing reaches the chain while it comes down.
	install_chain* chain = s_chain;
	s_chain = nullptr;
	delete chain;
	ins_release_destination();
}

void note_created(const ins_file_result* r)
{
	for (const one_file_result& f : r->files)
		if (f.created && !f.err.is_set())
			s_created_files.push_back(dest_dir_path + current_version(f.ticket).path);
}

bool every_reader_asleep()
{
	for (const auto& r : s_chain->net_readers)
		if (!r->is_sleeping())
			return false;
	return true;
}

void set_error(err_code_t code)
{
	install_err_num = code;
	install_err_msg = error_str(code);
}

// The error with the file or URL it concerns.
void set_error(const ins_err& e)
{
	install_err_num = e.code;
	install_err_msg = ins_err_text(e);
}

} // namespace

std::string suffix_for_file(const std::string& path, int index)
{
	switch (current_version(index).packing) {
	case k_pack_plain:
		return path;
	case k_pack_zip:
		return path + ".zip";
	case k_pack_7zip:
		return path + ".7z";
	case k_pack_folder: {
		std::string folder;
		get_path_with_path(folder, path);
		if (!folder.empty())
			folder.pop_back();
		return folder + ".zip";
	}
	default:
		return path;
	}
}

int get_slot_set(int index, std::vector<int>& tickets)
{
	tickets.clear();
	if (current_version(index).packing != k_pack_folder) {
		tickets.push_back(index);
		return index + 1;
	}
	std::string folder;
	get_path_with_path(folder, current_version(index).path);
	const int count = int(sim_info.files.size());
	int i = index;
	for (; i < count; ++i) {
		const file_version_struct& v = current_version(i);
		if (!v.download)
			continue;
		std::string other;
		get_path_with_path(other, v.path);
		if (v.packing != k_pack_folder || other != folder)
			break;
		tickets.push_back(i);
	}
	return i;
}

ins_retry_action ins_retry_rule(const ins_file_result& r, int bad_downloads, int results)
{
	if (r.err.is_set() && UTL_http_is_error_bad_net(r.err.code))
		return ins_retry_network;
	const auto corrupt = [](err_code_t c) { return c == k_err_ins_corrupt || err_family_of(c) == err_family_zip; };
	bool damaged = corrupt(r.err.code);
	for (const one_file_result& f : r.files)
		damaged = damaged || corrupt(f.err.code);
	if (!damaged)
		return ins_take_result;
	return bad_downloads < 5 || bad_downloads * 50 < results ? ins_retry_corrupt : ins_halt_corrupt;
}

namespace {

// Queues the chosen files of `disk` from `next_index` on, as far as the
// request queue takes them without waiting.
void queue_requests(int& next_index, int disk, int& done_index)
{
	while (!s_retry_list.empty() && s_chain->in_fifo->write(s_retry_list.front(), 0)) {
		s_retry_list.pop_front();
		++s_tickets_in;
	}
	const int count = int(sim_info.files.size());
	while (next_index < count && !current_version(next_index).download)
		++next_index;
	done_index = std::max(done_index, next_index);
	while (next_index < count) {
		const file_version_struct& v = current_version(next_index);
		if (v.disk != disk)
			break;
		if (!v.download) {
			++next_index;
			continue;
		}
		std::vector<int> tickets;
		const int after = get_slot_set(next_index, tickets);
		ins_req_file* req = make_request(tickets, disk);
		if (!s_chain->in_fifo->write(req, 0)) {
			delete req;
			break;
		}
		++s_tickets_in;
		next_index = after;
	}
}

// Asks again for what `r` served; k_install_no_server when no reader is awake
// to take it.
int request_again(const ins_file_result& r, int disk)
{
	ins_req_file* again = make_request(r.tickets, disk);
	if (s_chain->in_fifo->write(again, 0))
		++s_tickets_in;
	else
		s_retry_list.push_back(again);
	if (s_chain->net_readers.empty() || every_reader_asleep()) {
		set_error(r.err);
		return k_install_no_server;
	}
	return k_install_working;
}

// Takes one result off the chain: k_install_working to go on, else the
// status install_files returns.
int take_result(const ins_file_result& r, int disk, int& done_index)
{
	++s_tickets_out;
	note_created(&r);
	const ins_retry_action action = ins_retry_rule(r, s_bad_dl, s_tickets_out);
	if (action == ins_retry_network) {
		log_err(r.err);
		return request_again(r, disk);
	}
	if (action == ins_retry_corrupt) {
		log_err(r.err);
		aviorel_log_write(3, "INS", "We will retry the file to see if we can get a clean download.");
		++s_bad_dl;
		return request_again(r, disk);
	}

	log_err(r.err);
	const ins_err* failure = r.err.is_set() ? &r.err : nullptr;
	for (const one_file_result& f : r.files) {
		log_err(f.err);
		if (!failure && f.err.is_set())
			failure = &f.err;
	}
	finish_tickets(r);
	if (failure) {
		if (action == ins_halt_corrupt)
			aviorel_log_write(3, "INS", "Halting on our %d bad DL of %d tickets.\n", s_bad_dl,
					  s_tickets_out);
		set_error(*failure);
		return k_install_failed;
	}
	for (const one_file_result& f : r.files) {
		if (current_version(f.ticket).download) {
			s_down_now += current_version(f.ticket).download_kb;
			done_index = std::max(done_index, f.ticket);
		}
	}
	return k_install_working;
}

} // namespace

int install_files(int& next_index, int disk, int& done_index)
{
	if (!s_chain) {
		if (dest_dir_path.empty()) {
			// An empty destination would resolve against the working directory.
			set_error(err_from_errno(EINVAL));
			return k_install_failed;
		}
		if (const err_code_t e = ins_lock_destination(); !err_is_ok(e)) {
			ins_err busy;
			INS_SET_ERR(busy, e, dest_dir_path, 3);
			set_error(busy);
			return k_install_failed;
		}
		printf("Start time: %f\n", double(xtim.elapsed.load()));
		build_any_pipeline();
		advance_front();
	}
	queue_requests(next_index, disk, done_index);

	ins_file_result* r = nullptr;
	while (s_chain->out_fifo->read(r, 0)) {
		const int status = take_result(*r, disk, done_index);
		delete r;
		if (status != k_install_working)
			return status;
	}

	const int count = int(sim_info.files.size());
	if (next_index == count && s_tickets_in == s_tickets_out && s_retry_list.empty()) {
		printf("end time: %f\n", double(xtim.elapsed.load()));
		nuke_any_pipeline();
		ins_install_completed();
		return k_install_done;
	}
	// Re-requests still waiting belong to this disc: they go first.
	if (next_index < count && s_tickets_in == s_tickets_out && s_retry_list.empty() &&
	    current_version(next_index).download && current_version(next_index).disk != disk)
		return k_install_next_disc;
	return k_install_working;
}

int install_files_kill()
{
	if (!s_chain)
		return 1;
	// Every stage lets what it holds pass as cancelled: what was fetched is
	// neither unpacked nor put in place, so the stop takes moments.
	for (const auto& reader : s_chain->net_readers)
		reader->cancel();
	if (s_chain->dvd_reader)
		s_chain->dvd_reader->cancel();
	s_chain->decompressor->cancel();
	s_chain->hd_writer->cancel();
	// Requests no reader has taken yet are answered here: they would come
	// back cancelled, and with no reader at all (an empty server list) they
	// would never come back.
	for (ins_req_file* req = nullptr; s_chain->in_fifo->read(req, 0);) {
		delete req;
		++s_tickets_out;
	}
	while (s_tickets_out < s_tickets_in) {
		ins_file_result* r = nullptr;
		UTL_main_wait([&](int slice_ms) { return s_chain->out_fifo->read(r, slice_ms); });
		note_created(r);
		log_err(r->err);
		for (const one_file_result& f : r->files)
			log_err(f.err);
		delete r;
		++s_tickets_out;
	}
	for (ins_req_file* req : s_retry_list)
		delete req;
	s_retry_list.clear();
	nuke_any_pipeline();
	return 1;
}

int install_files_front()
{
	return s_front;
}

err_code_t install_files_get_error(std::string& msg, bool clear)
{
	msg = install_err_msg;
	const err_code_t code = install_err_num;
	if (clear) {
		install_err_num = k_no_err;
		install_err_msg.clear();
	}
	return code;
}

void install_get_download_rates(std::vector<std::pair<std::string, float>>& rates, float& done_kb, float& total_kb)
{
	const size_t readers = s_chain ? s_chain->net_readers.size() : 0;
	for (size_t i = 0; i < readers; ++i) {
		ins_url_reader& reader = *s_chain->net_readers[i];
		const std::string name = i < server_list.servers.size() ? server_list.servers[i].display_name : "";
		rates.emplace_back(name, reader.is_sleeping() ? -1.0f : reader.get_dl_rate());
	}
	done_kb = s_down_now;
	total_kb = s_down_tot;
}

void install_remove_created()
{
	for (auto it = s_created_files.rbegin(); it != s_created_files.rend(); ++it)
		delete_file(*it);
	s_created_files.clear();
	const std::vector<std::string>& folders = ins_created_folders();
	// Deepest first; a folder that still holds something (the user's, or
	// what was there before) stays.
	for (auto it = folders.rbegin(); it != folders.rend(); ++it)
		delete_file(*it);
}
