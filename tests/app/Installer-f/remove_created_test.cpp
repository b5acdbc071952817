// A stopped fresh install takes away what it made, and only that: the
// engine run in this process against nginx on 127.0.0.1.

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/Installer-f/ins_common.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_md5.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

TEST(RemoveCreated, TakesAwayTheInstallsFilesAndFoldersButNothingThatWasThere)
{
	TempDir www, home;
	const std::string dest = home / "copy/";
	run_command("mkdir -p " + shell_quote(dest + "A") + " " + shell_quote(www / "rel/A/B"));
	write_file(dest + "keep.txt", "the user's");
	write_file(dest + "A/mine.txt", "also the user's");

	sim_info = sim_info_struct();
	sim_info.src = ins_src_servers;
	sim_info.release_folder = "rel";
	for (const char* path : {"A/x.txt", "A/B/y.txt", "C/z.txt"}) {
		const std::string content = std::string("content of ") + path;
		const std::string served = www / ("rel/" + std::string(path));
		run_command("mkdir -p " + shell_quote(served.substr(0, served.rfind('/'))));
		write_file(served, content);
		file_version_struct v;
		v.path = path;
		v.sig_want = UTL_md5_hex(content.data(), content.size());
		v.sig_have = "NONE";
		v.download = 1;
		v.disk = -1;
		v.install_kb = v.download_kb = float(content.size()) / 1000.0f;
		file_history_struct h;
		h.versions.push_back(v);
		sim_info.files.push_back(h);
	}
	NginxServer server(www.path());
	server_list = UTL_server_info_list();
	server_list.servers.push_back({"127.0.0.1:" + std::to_string(server.port()), "/", "local"});
	dest_dir_path = dest;
	stg.os = 3;
	set_install_filter(1, 1, 1);

	ASSERT_EQ(make_dirs(), k_no_err);
	int next = 0, done = 0, r;
	for (int frames = 0; (r = install_files(next, -1, done)) == 0 && frames < 3000; ++frames)
		usleep(10000);
	ASSERT_EQ(r, 1);
	ASSERT_TRUE(file_exists(dest + "A/B/y.txt"));

	install_remove_created();
	EXPECT_FALSE(file_exists(dest + "A/x.txt"));
	EXPECT_FALSE(dir_exists(dest + "A/B"));
	EXPECT_FALSE(dir_exists(dest + "C"));
	EXPECT_FALSE(dir_exists(dest + "Output"));
	// What stood there before the install stays.
	EXPECT_EQ(read_file(dest + "keep.txt"), "the user's");
	EXPECT_EQ(read_file(dest + "A/mine.txt"), "also the user's");
	EXPECT_TRUE(dir_exists(dest));

	sim_info = sim_info_struct();
	server_list = UTL_server_info_list();
	dest_dir_path.clear();
}

} // namespace
