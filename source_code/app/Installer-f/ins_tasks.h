#ifndef INS_TASKS_H
#define INS_TASKS_H

// The items that travel through the engine's two worker chains and the
// stages that turn them into one another.
//
//   install chain:  ins_req_file -> [reader] -> ins_encoded_file
//                   -> [ins_decompressor] -> ins_decoded_file
//                   -> [ins_hd_writer] -> ins_file_result
//   checksum pass:  ins_checksum_req -> [ins_checksum_reader]
//                   -> ins_checksum_data -> [ins_checksum_calc]
//                   -> ins_checksum_result
//
// Files are named by their index in sim_info's file list (a "ticket"). Every
// stage turns each input into exactly one output, deletes its input, and
// reports failures inside the output's error record instead of stopping.

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "core/utils/UTL_errors.h"

// The error record every item carries. `code` 0 means clear; the other fields
// count only when it is set.
struct ins_err {
	err_code_t code = k_no_err;
	std::string name;	    // the URL, the path, or for a failed MD5 check path + "-" + the MD5 found
	int kind = 0;		    // 0 DVD read, 1 download, 2 unpack or verify, 3 local disk
	const char* file = nullptr; // source file and line that raised it
	int line = 0;

	bool is_set() const { return !err_is_ok(code); }
	void set(err_code_t c, const std::string& n, int k, const char* f, int l)
	{
		code = c;
		name = n;
		kind = k;
		file = f;
		line = l;
	}
};

#define INS_SET_ERR(rec, code, name, kind) (rec).set((code), (name), (kind), __FILE__, __LINE__)

// The engine's one error line: "Error processing %s: %s (%s:%d)" at priority 3
// under "INS", then a flush. Clear records and cancellations are not logged.
void log_err(const ins_err& e);
// What the user reads for an error record: the text of its code with the
// file or URL it concerns ("Download failed with http error: 404 for URL
// http://...", "No space left on device. ... (/path/of/the/file)").
std::string ins_err_text(const ins_err& e);

// Install chain.

// Every install item carries the bytes it took from the chain's byte budget
// (taken by the reader before it fetches, given back by the writer).
struct ins_req_file {
	std::vector<int> tickets; // one file, or every chosen file of one folder archive
	std::string path;	  // below the server's base, or the full path on the DVD
	ins_err err;
};

struct ins_encoded_file {
	std::vector<int> tickets;
	std::vector<char> data; // emptied whenever err is set
	std::string source;	// the URL or DVD path the bytes came from
	ins_err err;
	uint64_t budget_bytes = 0;
};

struct one_decoded_file {
	int ticket = 0;
	std::vector<char> data; // for a link, its target text
	int date[6] = {};	// seconds, minutes, hours, day 1..31, month 0..11, full year (local time)
	uint16_t mode = 0;	// Unix mode; (mode & 0xA000) == 0xA000 is a link; 0 unknown
	ins_err err;
};

struct ins_decoded_file {
	std::vector<int> tickets;
	std::vector<one_decoded_file> files;
	ins_err err;
	uint64_t budget_bytes = 0;
};

struct one_file_result {
	int ticket = 0;
	ins_err err;
	bool created = false; // nothing stood at the file's path before the writer wrote it
};

struct ins_file_result {
	std::vector<one_file_result> files;
	ins_err err;
	std::vector<int> tickets;
};

// Checksum pass.

struct ins_checksum_req {
	int index = 0;
	int exists_only = 0;
};

struct ins_checksum_data {
	int index = 0;
	int exists_only = 0;
	int present = 0;	// 1 when the file or link exists
	std::vector<char> data; // the whole file, or a link's target text
	ins_err err;
	// A large file is not read here: the calculator reads and hashes it in
	// pieces from this path, so its size never decides what memory is used.
	std::string stream_path;
	uint64_t budget_bytes = 0; // taken from the chain's byte budget, given back by the calculator
};

struct ins_checksum_result {
	int index = 0;
	ins_err err;
};

// ---------------------------------------------------------------------------
// Stages

#include "app/Installer-f/UTL_byte_budget.h"
#include "app/Installer-f/UTL_fifo_processor.h"

// Files up to this size are read whole by the checksum reader; larger ones are
// read and hashed in a stream by a calculator. The checksum chain holds at most
// the budget in whole files at once.
enum : uint64_t { k_checksum_whole_file_bytes = 16u << 20, k_checksum_budget_bytes = 256u << 20 };

// Looks at one installed file per request: whether it exists and, unless only
// existence is asked for, its bytes (or a link's target text), each whole file
// taken from the byte budget.
class ins_checksum_reader : public UTL_fifo_processor<ins_checksum_req*, ins_checksum_data*> {
public:
	ins_checksum_reader(UTL_atomic_fifo<ins_checksum_req*>* in, UTL_atomic_fifo<ins_checksum_data*>* out,
			    UTL_byte_budget* budget);
	~ins_checksum_reader() override;
	// From now on nothing more is read: each request comes back cancelled.
	void cancel();

protected:
	float process(ins_checksum_req* const& in, ins_checksum_data*& out) override;

private:
	void read_file(const std::string& path, ins_checksum_data* d);
	UTL_byte_budget* budget_;
	std::atomic<int> cancelled_{0};
};

// Turns file bytes into the file's local signature (MD5 in hex), stores it
// with the match flag in the file's current version and passes a result on.
class ins_checksum_calc : public UTL_fifo_processor<ins_checksum_data*, ins_checksum_result*> {
public:
	ins_checksum_calc(UTL_atomic_fifo<ins_checksum_data*>* in, UTL_atomic_fifo<ins_checksum_result*>* out,
			  UTL_byte_budget* budget);
	~ins_checksum_calc() override;
	// From now on nothing more is hashed or recorded: each item comes back
	// cancelled, and a large file being hashed is given up.
	void cancel();

protected:
	float process(ins_checksum_data* const& in, ins_checksum_result*& out) override;

private:
	void store_signature(int index, int present, int exists_only, const std::string& md5);
	UTL_byte_budget* budget_;
	std::atomic<int> cancelled_{0};
};

// ---- Install chain ----

// Bytes of file data (downloaded and unpacked) the install chain may hold at
// once, and the most a single request may hold beyond what the directory
// announced for it (servers and archives may lie about sizes).
enum : uint64_t { k_install_budget_bytes = 512u << 20, k_size_slack_bytes = 1u << 20 };

// The bytes a request may take: what the directory announces for what it
// fetches (for a folder archive, every file of the folder, wanted or not) and
// for the files it installs, plus slack. Readers refuse bodies larger than
// the download part and the decompressor refuses entries larger than their
// file's install size.
uint64_t ins_expected_download_bytes(const std::vector<int>& tickets);
uint64_t ins_expected_install_bytes(const std::vector<int>& tickets);

// Downloads each request over HTTP from one download server. Every reader of
// the chain takes requests from the same queue. A network error pauses the
// reader (longer after each failure) so the other servers carry on.
class ins_url_reader : public UTL_fifo_processor<ins_req_file*, ins_encoded_file*> {
public:
	ins_url_reader(UTL_atomic_fifo<ins_req_file*>* in, UTL_atomic_fifo<ins_encoded_file*>* out,
		       const std::string& server, UTL_byte_budget* budget);
	~ins_url_reader() override;
	// Ends a transfer in progress and any pause at once; every request
	// still to come back is answered with the cancel code.
	void cancel();
	float get_dl_rate();

protected:
	float process(ins_req_file* const& in, ins_encoded_file*& out) override;
	void cleanup() override;

private:
	struct impl;
	impl* d_;
};

// Reads each request's file from the product DVD.
class ins_dvd_reader : public UTL_fifo_processor<ins_req_file*, ins_encoded_file*> {
public:
	ins_dvd_reader(UTL_atomic_fifo<ins_req_file*>* in, UTL_atomic_fifo<ins_encoded_file*>* out,
		       UTL_byte_budget* budget);
	~ins_dvd_reader() override;
	void cancel();

protected:
	float process(ins_req_file* const& in, ins_encoded_file*& out) override;

private:
	std::atomic<int> cancelled_{0};
	UTL_byte_budget* budget_;
};

// Unpacks each blob in memory and checks every file's MD5 against the directory.
class ins_decompressor : public UTL_fifo_processor<ins_encoded_file*, ins_decoded_file*> {
public:
	ins_decompressor(UTL_atomic_fifo<ins_encoded_file*>* in, UTL_atomic_fifo<ins_decoded_file*>* out);
	~ins_decompressor() override;
	// From now on blobs pass through without being unpacked, each file
	// failing with the cancel code: a stopped install ends quickly.
	void cancel();

protected:
	float process(ins_encoded_file* const& in, ins_decoded_file*& out) override;

private:
	std::atomic<int> cancelled_{0};
};

class FILE_replacement;

// Writes the verified files (or links) under dest_dir_path and marks them
// installed in sim_info. Durably, in batches: each file is written under a
// temporary name beside it; once a batch is complete (enough files or bytes,
// or nothing more to write for a moment) every file's data is flushed to the
// disk and only then are they renamed into place, so a power cut leaves each
// file old or new, never empty. A request's result goes on once its files
// are in place.
class ins_hd_writer : public UTL_fifo_processor<ins_decoded_file*, ins_file_result*> {
public:
	ins_hd_writer(UTL_atomic_fifo<ins_decoded_file*>* in, UTL_atomic_fifo<ins_file_result*>* out,
		      UTL_byte_budget* budget);
	~ins_hd_writer() override;
	// From now on nothing more is put in place: files waiting in the batch
	// and every later one fail with the cancel code.
	void cancel();

	// A batch is put in place at the latest when it holds this many
	// results, files or bytes, or when it is this old and nothing more is
	// waiting to be written.
	enum : uint64_t {
		k_batch_results = 32,
		k_batch_files = 256,
		k_batch_bytes = 64u << 20,
		k_batch_ms = 100,
	};

protected:
	float process(ins_decoded_file* const& in, ins_file_result*& out) override;
	int before_wait() override;
	void cleanup() override;

private:
	// A file or link written under its temporary name, waiting for its batch.
	struct staged {
		FILE_replacement* file = nullptr; // a file (owned); null for a link
		std::string link_tmp;		  // a link's temporary name
		std::string path;		  // where it goes
		ins_file_result* result = nullptr;
		size_t index = 0; // its file result in `result`
	};
	err_code_t stage_one(const one_decoded_file& f, const std::string& rel, bool& created, staged& s);
	void commit_batch();
	UTL_byte_budget* budget_;
	const mode_t umask_; // read where the chain is built, on the main thread
	std::vector<staged> staged_;
	std::vector<ins_file_result*> held_; // results waiting for their files
	uint64_t staged_bytes_ = 0;
	uint64_t batch_start_us_ = 0;
	std::atomic<int> cancelled_{0};
};

// Worker threads of the stages that spread over the processors.
int ins_worker_count();

#endif
