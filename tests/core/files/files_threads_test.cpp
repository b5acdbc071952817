// The file layer from several threads at once, as the install pipeline's
// stages and the HTTP threads use it.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/files/UTL_file.h"
#include "core/files/UTL_zip.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Four threads each write their own payload to the same file ten times. The file left at the end
// must equal exactly one payload whole, so no two writes interleaved and none was cut short.
TEST(FilesThreads, WritersOfOneFileNeverMixTheirData)
{
	TempDir t;
	const std::string path = t / "shared.bin";
	std::vector<std::vector<char>> payloads;
	// The lengths run from 300000 to 300003, so the payloads differ from one another in size as
	// well as in content.
	for (unsigned i = 0; i < 4; ++i)
		payloads.push_back(random_bytes(300000 + i, i + 1));
	std::vector<std::thread> writers;
	for (unsigned i = 0; i < payloads.size(); ++i)
		writers.emplace_back([&, i] {
			for (int round = 0; round < 10; ++round)
				EXPECT_EQ(FILE_buffer_to_disk_uncached(path, payloads[i]), k_no_err);
		});
	for (std::thread& w : writers)
		w.join();
	std::vector<char> result;
	ASSERT_EQ(FILE_disk_to_buffer_uncached(path, result), k_no_err);
	bool one_of_them = false;
	for (const std::vector<char>& p : payloads)
		one_of_them = one_of_them || p == result;
	EXPECT_TRUE(one_of_them);
	// Only the target is left in the folder, with no temporary or partial file from any of the
	// forty writes beside it.
	EXPECT_EQ(run_command("ls -A " + shell_quote(t.path())).out, "shared.bin\n");
}

// Four threads unpack the same archive bytes into separate folders at once, and each result must
// match the source tree under diff -r.
TEST(FilesThreads, ExtractionsFromMemoryRunSideBySide)
{
	TempDir t;
	ASSERT_EQ(run_command("mkdir -p " + t / "src/sub && cd " + t / "src" +
			      " && seq 1 20000 > sub/numbers.txt && echo a > a.txt && zip -q -r " + t / "a.zip" + " .")
			  .status,
		  0);
	const std::string bytes = read_file(t / "a.zip");
	std::vector<std::thread> workers;
	for (int i = 0; i < 4; ++i)
		workers.emplace_back([&, i] {
			const std::string out = t / ("out" + std::to_string(i) + "/");
			ASSERT_EQ(make_folder(out), k_no_err);
			EXPECT_EQ(mem_to_file(bytes.data(), bytes.size(), out, nullptr, 0), k_no_err);
		});
	for (std::thread& w : workers)
		w.join();
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(run_command("diff -r " + t / "src " + t / ("out" + std::to_string(i))).status, 0);
}

} // namespace
