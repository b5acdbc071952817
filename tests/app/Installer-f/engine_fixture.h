#ifndef TESTS_ENGINE_FIXTURE_H
#define TESTS_ENGINE_FIXTURE_H

// What the engine's tests share: the builders of sim_info's records, and one
// fixture that sets the engine's globals before a test and resets them after.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_md5.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/alert_hook.h"
#include "support/test_support.h"
#include "support/zip_writer.h"

namespace test_support {

// ---------------------------------------------------------------------------
// Records

// The current version of file `index` of sim_info.
inline file_version_struct& current(size_t index)
{
	return sim_info.files.at(index).versions.back();
}

// Appends to sim_info a file at `path` that the directory wants as
// `sig_want` and that was found as `sig_have`, with older versions before it
// signed `older`. Returns its current version.
inline file_version_struct& add_file(const std::string& path, const std::string& sig_want = "GONE",
				     const std::string& sig_have = "", std::initializer_list<const char*> older = {})
{
	file_history_struct h;
	for (const char* sig : older) {
		file_version_struct old;
		old.path = path;
		old.sig_want = sig;
		h.versions.push_back(old);
	}
	file_version_struct v;
	v.path = path;
	v.sig_want = sig_want;
	v.sig_have = sig_have;
	h.versions.push_back(v);
	sim_info.files.push_back(h);
	return sim_info.files.back().versions.back();
}

// A file whose content is `content`: its signature and sizes come from it.
inline file_version_struct& add_file_holding(const std::string& path, const std::string& content)
{
	file_version_struct& v = add_file(path, UTL_md5_hex(content.data(), content.size()));
	v.install_kb = v.download_kb = float(content.size()) / 1000.0f;
	return v;
}

// Makes `folder` (ending in '/') hold a copy as the copy test sees one: its
// four folders. Files are deleted only in such a folder.
inline void lay_out_copy_folders(const std::string& folder)
{
	for (const char* f : {"Airfoils", "Instructions", "Output", "Resources"})
		run_command("mkdir -p " + shell_quote(folder + f));
}

// The index of the file added last.
inline int last_file()
{
	return int(sim_info.files.size()) - 1;
}

// ---------------------------------------------------------------------------
// Archives and the writing stages

// A zip archive, its entries given as "name=text" pairs; a name ending in
// "@" is stored as a link to text.
inline std::vector<char> make_zip_bytes(const std::vector<std::pair<std::string, std::string>>& entries)
{
	std::vector<ZipEntry> zip;
	for (const auto& [name, text] : entries) {
		const bool link = !name.empty() && name.back() == '@';
		zip.push_back({link ? name.substr(0, name.size() - 1) : name, text,
			       link ? ZipEntry::link : ZipEntry::file, 0640});
	}
	const std::string bytes = zip_bytes(zip);
	EXPECT_FALSE(bytes.empty());
	return std::vector<char>(bytes.begin(), bytes.end());
}

// Runs one blob through the unpacking and writing stages of the install
// chain and returns the writer's result.
inline std::unique_ptr<ins_file_result> unpack_and_write(ins_encoded_file* blob)
{
	UTL_atomic_fifo<ins_encoded_file*> encoded(4);
	UTL_atomic_fifo<ins_decoded_file*> decoded(4);
	UTL_atomic_fifo<ins_file_result*> results(4);
	UTL_byte_budget budget(1 << 30);
	ins_file_result* r = nullptr;
	{
		ins_decompressor unpack(&encoded, &decoded);
		ins_hd_writer writer(&decoded, &results, &budget);
		encoded.write(blob, -1);
		EXPECT_TRUE(results.read(r, 10000));
	}
	return std::unique_ptr<ins_file_result>(r);
}

// A downloaded blob serving `tickets`, as a reader hands it on.
inline ins_encoded_file* make_blob(std::vector<int> tickets, const std::vector<char>& data)
{
	auto* b = new ins_encoded_file;
	b->tickets = std::move(tickets);
	b->data = data;
	b->source = "http://127.0.0.1/test";
	return b;
}

// ---------------------------------------------------------------------------
// Fixture

// Each test starts from empty records (sim_info, server_list, stg installing
// for Linux), the destination `dest` (a fresh folder), every file taking part
// (set_install_filter(1, 1, 1)), prompts without answers, the frame clock at
// 0 and the plain alert; whatever checksum pass or install it left running
// is stopped afterwards and the records emptied again.
class EngineTest : public testing::Test {
protected:
	void SetUp() override
	{
		reset();
		dest_dir_path = dest.path();
	}
	void TearDown() override
	{
		checksum_directory_kill();
		install_files_kill();
		reset();
	}

	static void reset()
	{
		sim_info = sim_info_struct();
		server_list = UTL_server_info_list();
		stg = stg_class();
		stg.os = 3;
		dest_dir_path.clear();
		set_install_filter(1, 1, 1);
		ins_set_prompt_answers(nullptr, nullptr);
		xtim.elapsed = 0;
		set_alert_hook(nullptr);
	}

	TempDir dest;
};

} // namespace test_support

#endif
