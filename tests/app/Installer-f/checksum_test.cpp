// The checksum pass over a real folder, driven as the wizard drives it: one
// non-blocking call per frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "support/log_capture.h"

using namespace test_support;

namespace {

int thread_count()
{
	std::ifstream f("/proc/self/status");
	std::string line;
	while (std::getline(f, line))
		if (line.rfind("Threads:", 0) == 0)
			return std::stoi(line.substr(8));
	return -1;
}

std::string md5sum(const std::string& path)
{
	return run_command("md5sum " + shell_quote(path)).out.substr(0, 32);
}

// Calls the pass once per "frame" until it reports something other than
// working; returns that and the number of calls. Bounded by time (a loaded
// machine runs fewer frames a second), not by a count of calls.
int drive(int& next, int exists_only, float& progress, int* calls = nullptr)
{
	int r = 0, n = 0;
	wait_until(
		[&] {
			++n;
			return (r = checksum_directory(next, exists_only, progress)) != 0;
		},
		300, [] { usleep(1000); });
	if (calls)
		*calls = n;
	return r;
}

// The pass over `dest`, driven as the wizard drives it.
class ChecksumPass : public EngineTest {};

TEST_F(ChecksumPass, SignaturesMatchMd5sumAcrossSizesNamesAndKinds)
{
	const size_t piece = 16u << 20;
	const std::pair<const char*, size_t> files[] = {
		{"empty.txt", 0},	  {"a/b/65535.bin", 65535},	  {"a/b/65536.bin", 65536},
		{"a/b/65537.bin", 65537}, {"with blank name.dat", 10},	  {"Ünïcødé/файл.txt", 100},
		{"big/piece.bin", piece}, {"big/piece+1.bin", piece + 1}, {"big/three.bin", 2 * piece + 12345},
	};
	for (auto [name, size] : files) {
		const std::string path = dest / name;
		run_command("mkdir -p " + shell_quote(path.substr(0, path.rfind('/'))));
		std::vector<char> data = random_bytes(size, unsigned(size));
		write_file(path, std::string(data.begin(), data.end()));
		add_file(name);
	}
	ASSERT_EQ(symlink("../no/such/target", (dest / "dangling").c_str()), 0);
	add_file("dangling");
	add_file("missing.txt", "NONE");
	mkdir((dest / "folder_not_file").c_str(), 0755);
	add_file("folder_not_file");

	int next = 0;
	float progress = 0;
	ASSERT_EQ(drive(next, 0, progress), 1);
	EXPECT_EQ(progress, 1.0f);
	for (size_t i = 0; i < std::size(files); ++i)
		EXPECT_EQ(current(i).sig_have, md5sum(dest / files[i].first)) << files[i].first;
	const size_t n = std::size(files);
	EXPECT_EQ(current(n).sig_have, UTL_md5_hex("../no/such/target", 17)); // a link is its target text
	EXPECT_EQ(current(n + 1).sig_have, "NONE");
	EXPECT_EQ(current(n + 1).match, 1); // wanted absent, is absent
	EXPECT_EQ(current(n + 2).sig_have, "NONE");
}

TEST_F(ChecksumPass, UnreadableFileCarriesItsErrorAndThePassGoesOn)
{
	write_file(dest / "before.txt", "x");
	ASSERT_EQ(mkfifo((dest / "fifo").c_str(), 0644), 0);
	write_file(dest / "after.txt", "y");
	add_file("before.txt");
	add_file("fifo");
	add_file("after.txt");
	current(1).sig_have = "old";

	int next = 0;
	float progress = 0;
	ASSERT_EQ(drive(next, 0, progress), 2);
	std::string path;
	const err_code_t e = checksum_get_error(path);
	EXPECT_EQ(path, dest / "fifo");
	EXPECT_EQ(err_family_of(e), 4);
	ASSERT_EQ(drive(next, 0, progress), 1); // carries on where it stopped
	EXPECT_EQ(current(0).sig_have, md5sum(dest / "before.txt"));
	EXPECT_EQ(current(1).sig_have, "old"); // neither present nor modified: untouched
	EXPECT_EQ(current(2).sig_have, md5sum(dest / "after.txt"));
	// The error stays until another replaces it.
	EXPECT_EQ(checksum_get_error(path), e);
}

TEST_F(ChecksumPass, ExistsOnlyTakesTheWantedSignature)
{
	write_file(dest / "here.txt", "abc");
	ASSERT_EQ(symlink("nowhere", (dest / "dangling").c_str()), 0);
	mkdir((dest / "dir").c_str(), 0755);
	add_file("here.txt", "0123456789abcdef0123456789abcdef");
	add_file("dangling", "ffffffffffffffffffffffffffffffff");
	add_file("dir", "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee");
	add_file("gone.txt", "GONE");
	write_file(dest / "gone.txt", "still here");
	int next = 0;
	float progress = 0;
	ASSERT_EQ(drive(next, 1, progress), 1);
	EXPECT_EQ(current(0).sig_have, "0123456789abcdef0123456789abcdef");
	EXPECT_EQ(current(0).match, 1);
	EXPECT_EQ(current(1).sig_have, "NONE"); // its target is missing
	EXPECT_EQ(current(2).sig_have, "NONE"); // a folder is no file
	EXPECT_EQ(current(3).sig_have, "GONE");
	EXPECT_EQ(current(3).match, 1);
}

TEST_F(ChecksumPass, FilteredFilesKeepTheirState)
{
	add_file("sim.txt");
	add_file("scenery.dsf");
	current(1).scenery = 1;
	current(1).sig_have = "untouched";
	write_file(dest / "sim.txt", "s");
	set_install_filter(1, 0, 0);
	int next = 0;
	float progress = 0;
	ASSERT_EQ(drive(next, 0, progress), 1);
	EXPECT_EQ(current(0).sig_have, md5sum(dest / "sim.txt"));
	EXPECT_EQ(current(1).sig_have, "untouched");
}

std::string numbered(int i)
{
	std::string name = "f";
	name += std::to_string(i);
	return name;
}

TEST_F(ChecksumPass, ManyFilesQueueAcrossFramesAndProgressRises)
{
	for (int i = 0; i < 300; ++i) {
		write_file(dest / numbered(i), numbered(i));
		add_file(numbered(i));
	}
	int next = 0, calls = 0;
	float progress = 0;
	std::vector<float> seen;
	int r = 0;
	wait_until(
		[&] {
			if ((r = checksum_directory(next, 0, progress)) != 0)
				return true;
			++calls;
			if (seen.empty() || seen.back() != progress)
				seen.push_back(progress);
			return false;
		},
		300, [] { usleep(1000); });
	ASSERT_EQ(r, 1);
	EXPECT_GT(calls, 1);
	EXPECT_GT(seen.size(), 1u); // progress rose in steps as the request queue drained
	EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
	for (int i = 0; i < 300; ++i)
		ASSERT_EQ(current(size_t(i)).sig_have, UTL_md5_hex(numbered(i).data(), numbered(i).size()));
}

TEST_F(ChecksumPass, MissingDestinationMarksEverythingAbsentWithoutThreads)
{
	add_file("x", "NONE");
	add_file("y", "0123");
	current(1).scenery = 1; // no filter applies here
	dest_dir_path = dest / "no_such_folder/";
	const int threads = thread_count();
	int next = 0;
	float progress = -1;
	EXPECT_EQ(checksum_directory(next, 0, progress), 1);
	EXPECT_EQ(thread_count(), threads);
	EXPECT_EQ(progress, -1.0f);
	EXPECT_EQ(current(0).sig_have, "NONE");
	EXPECT_EQ(current(0).match, 1);
	EXPECT_EQ(current(1).sig_have, "NONE");
	EXPECT_EQ(current(1).match, 0);
}

TEST_F(ChecksumPass, EmptyListFinishesOnTheFirstCall)
{
	int next = 0;
	float progress = -1;
	EXPECT_EQ(checksum_directory(next, 0, progress), 1);
	EXPECT_EQ(progress, 0.0f);
}

TEST_F(ChecksumPass, KillMidwayLeavesNoThreadAndAFreshPassWorks)
{
	for (int i = 0; i < 400; ++i) {
		write_file(dest / std::to_string(i), std::string(size_t(i) * 100, 'q'));
		add_file(std::to_string(i));
	}
	std::thread([] {}).join(); // a sanitizer's own helper thread, if any, is up now
	const int threads = thread_count();
	int next = 0;
	float progress = 0;
	EXPECT_EQ(checksum_directory(next, 0, progress), 0);
	EXPECT_GT(thread_count(), threads);
	EXPECT_EQ(checksum_directory_kill(), 1);
	EXPECT_EQ(thread_count(), threads);
	next = 0;
	ASSERT_EQ(drive(next, 0, progress), 1);
	EXPECT_EQ(current(399).sig_have, md5sum(dest / "399"));
	EXPECT_EQ(thread_count(), threads);
}

// The simulator's application that lost its execute permission (a copy
// carried on a FAT stick) while its contents are current: a full pass gives
// the permission back to whoever may read it, and logs it, so that no update
// is needed to start the copy again. Nothing else is touched: never a file
// outside the copy through a link of either kind (logged, saying why), and a
// set-id bit goes.
TEST_F(ChecksumPass, TheCurrentLauncherGetsItsExecutePermissionBack)
{
	const std::string launcher = "#!/bin/sh\necho started\n";
	enum { itself, symbolic_link, hard_link };
	struct row {
		const char* what;
		const char* launch_name;
		mode_t before;
		int exists_only;
		bool changed;	     // the file differs from the release's
		int link;	     // the launcher's place holds a link to a file beside the copy
		mode_t after;	     // of the file (the one beside the copy for a link)
		const char* refused; // why the log says it was not restored
	} rows[] = {
		{"read by all", "Aviorel", 0644, 0, false, itself, 0755, nullptr},
		{"read by its owner", "Aviorel", 0600, 0, false, itself, 0700, nullptr},
		{"executable already", "Aviorel", 0755, 0, false, itself, 0755, nullptr},
		{"set-uid and set-gid", "Aviorel", 06644, 0, false, itself, 0755, nullptr},
		{"an existence-only pass", "Aviorel", 0644, 1, false, itself, 0644, nullptr},
		{"contents changed", "Aviorel", 0644, 0, true, itself, 0644, nullptr},
		{"another application launched", "Other", 0644, 0, false, itself, 0644, nullptr},
		{"a link in its place", "Aviorel", 0644, 0, false, symbolic_link, 0644, "it is a symbolic link"},
		{"a hard link in its place", "Aviorel", 0644, 0, false, hard_link, 0644,
		 "it is a file with 2 hard links"},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		TearDown();
		TempDir copy, beside;
		dest_dir_path = copy.path();
		const std::string file = r.link != itself ? beside / "Aviorel" : copy / "Aviorel";
		write_file(file, r.changed ? "mine" : launcher);
		ASSERT_EQ(chmod(file.c_str(), r.before), 0);
		if (r.link == symbolic_link) {
			ASSERT_EQ(symlink(file.c_str(), (copy / "Aviorel").c_str()), 0);
			add_file("Aviorel", UTL_md5_hex(file.data(), file.size()));
		} else {
			if (r.link == hard_link) {
				ASSERT_EQ(link(file.c_str(), (copy / "Aviorel").c_str()), 0);
			}
			add_file_holding("Aviorel", launcher);
		}
		add_file_holding("Resources/readme.txt", "x");
		run_command("mkdir -p " + shell_quote(copy / "Resources"));
		write_file(copy / "Resources/readme.txt", "x");
		chmod((copy / "Resources/readme.txt").c_str(), 0644);
		launch_app_name = r.launch_name;
		LogCapture log;
		int next = 0;
		float progress = 0;
		EXPECT_EQ(drive(next, r.exists_only, progress), 1);
		launch_app_name.clear();
		struct stat st;
		ASSERT_EQ(stat(file.c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, r.after);
		ASSERT_EQ(stat((copy / "Resources/readme.txt").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, 0644u);
		char line[160];
		snprintf(line, sizeof line, "I/INS: Restored the execute permission of %s (mode %04o to %04o)",
			 (copy / "Aviorel").c_str(), unsigned(r.before), unsigned(r.after));
		EXPECT_EQ(log.contains(line), r.after != r.before) << log.text();
		if (r.refused) {
			EXPECT_TRUE(log.contains("W/INS: Not restoring the execute permission of " + copy / "Aviorel" +
						 ": " + r.refused))
				<< log.text();
		}
		EXPECT_EQ(log.count("execute permission"), r.after != r.before || r.refused ? 1u : 0u) << log.text();
	}
}

// A stop ends the pass at once, however much it still had to read and hash
// (here sixteen files of 4 GiB, without blocks on disk: minutes of hashing).
TEST_F(ChecksumPass, AStopEndsThePassWithoutReadingOn)
{
	for (int i = 0; i < 16; ++i) {
		const std::string name = "big/" + std::to_string(i) + ".bin";
		run_command("mkdir -p " + shell_quote(dest / "big") + " && truncate -s 4G " + shell_quote(dest / name));
		add_file(name, "0123456789abcdef0123456789abcdef");
	}
	int next = 0;
	float progress = 0;
	ASSERT_EQ(checksum_directory(next, 0, progress), 0);
	ASSERT_EQ(next, 16); // every request is queued
	const auto t0 = std::chrono::steady_clock::now();
	EXPECT_EQ(checksum_directory_kill(), 1);
	EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
}

} // namespace
