// A stopped fresh install takes away what it made, and only that: the
// engine run in this process against nginx on 127.0.0.1.

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "core/files/UTL_file.h"
#include "support/nginx_server.h"

using namespace test_support;

namespace {

class RemoveCreated : public EngineTest {};

TEST_F(RemoveCreated, TakesAwayTheInstallsFilesAndFoldersButNothingThatWasThere)
{
	TempDir www;
	const std::string copy = dest / "copy/";
	run_command("mkdir -p " + shell_quote(copy + "A") + " " + shell_quote(www / "rel/A/B"));
	write_file(copy + "keep.txt", "the user's");
	write_file(copy + "A/mine.txt", "also the user's");

	sim_info.src = ins_src_servers;
	sim_info.release_folder = "rel";
	for (const char* path : {"A/x.txt", "A/B/y.txt", "C/z.txt"}) {
		const std::string content = std::string("content of ") + path;
		const std::string served = www / ("rel/" + std::string(path));
		run_command("mkdir -p " + shell_quote(served.substr(0, served.rfind('/'))));
		write_file(served, content);
		file_version_struct& v = add_file_holding(path, content);
		v.sig_have = "NONE";
		v.download = 1;
		v.disk = -1;
	}
	NginxServer server(www.path());
	server_list.servers.push_back({"127.0.0.1:" + std::to_string(server.port()), "/", "local"});
	dest_dir_path = copy;

	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0, r = 0;
	// A frame every 10 ms until the install ends, bounded by time (a loaded
	// machine runs fewer frames a second), never by a count of frames.
	wait_until([&] { return (r = install_files(next, -1, done)) != 0; }, 300, [] { usleep(10000); });
	ASSERT_EQ(r, 1);
	ASSERT_TRUE(file_exists(copy + "A/B/y.txt"));

	install_remove_created();
	EXPECT_FALSE(file_exists(copy + "A/x.txt"));
	EXPECT_FALSE(dir_exists(copy + "A/B"));
	EXPECT_FALSE(dir_exists(copy + "C"));
	EXPECT_FALSE(dir_exists(copy + "Output"));
	// What stood there before the install stays.
	EXPECT_EQ(read_file(copy + "keep.txt"), "the user's");
	EXPECT_EQ(read_file(copy + "A/mine.txt"), "also the user's");
	EXPECT_TRUE(dir_exists(copy));
}

} // namespace
