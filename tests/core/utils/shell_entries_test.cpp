// The shell's entries as the layers below it see them: the plain defaults
// that act without the shell, and the handlers that replace them.

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

struct PlainAlertCase {
	const char* name;
	int mode;
	bool unattended;
	int status;	// the child's exit status; 10 when the alert returned
	bool logged;	// the log box was written
	bool on_stderr; // the texts went to standard error
};

// In a child whose log and standard error go to files of the test.
TEST(PlainAlert, EndsAsItsModeSays)
{
	const PlainAlertCase cases[] = {
		{"language picker", 0, false, 10, false, true},
		{"warning", 1, false, 10, true, true},
		{"fatal", 2, false, 0, true, true},
		{"fatal with its location", 3, false, 1, true, true},
		{"unattended warning", 1, true, 10, true, false},
		{"unattended fatal", 2, true, 1, true, false},
		{"unattended fatal with its location", 3, true, 1, true, false},
	};
	for (const PlainAlertCase& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		const int status = run_in_child([&] {
			if (!freopen((dir / "stderr.txt").c_str(), "w", stderr))
				_exit(20);
			const char* argv[] = {"prog", "--qa_script=x"};
			cmdline.parse(c.unattended ? 2 : 1, argv);
			aviorel_log_start();
			xer.open(dir / "log.txt");
			__MACIBM_alert(0, "First", "Second", "", "Fourth", c.mode, "some/folder/file.cpp", 42);
			aviorel_log_flush();
			xer.close();
			_exit(10);
		});
		EXPECT_EQ(status, c.status);
		const std::string log = read_file(dir / "log.txt");
		EXPECT_EQ(log.find("E/SYS: | First\n") != std::string::npos, c.logged) << log;
		EXPECT_EQ(log.find("E/SYS: | (file.cpp:42)\n") != std::string::npos, c.logged) << log;
		EXPECT_EQ(read_file(dir / "stderr.txt") == "First\nSecond\n\nFourth\n", c.on_stderr);
	}
}

std::string g_seen;

TEST(ShellHandlers, ReplaceTheDefaultsAndNullRestoresThem)
{
	MACIBM_handlers h;
	h.alert = [](const std::string& t1, const std::string&, const std::string&, const std::string&,
		     MACIBM_alert_mode_t mode, const char*, int) { g_seen = t1 + " " + std::to_string(mode); };
	h.finishup = [](int full) { g_seen = "finish-up " + std::to_string(full); };
	h.check_deferred_alerts = [] { return 7; };
	h.cmnd_get_all = [](std::vector<std::string>& paths, std::vector<std::string>& descriptions) {
		paths = {"sim/a"};
		descriptions = {"A."};
	};
	MACIBM_set_handlers(h);

	MACIBM_alert("Fatal?", "", "", "", 3);
	EXPECT_EQ(g_seen, "Fatal? 3"); // the handler decides; the process goes on
	MACIBM_finishup(1);
	EXPECT_EQ(g_seen, "finish-up 1");
	EXPECT_EQ(THREAD_check_deferred_alerts(), 7);
	std::vector<std::string> paths, descriptions;
	cmnd_get_all(paths, descriptions);
	EXPECT_EQ(paths, std::vector<std::string>{"sim/a"});
	EXPECT_EQ(MACIBM_get_handlers().finishup, h.finishup);

	MACIBM_set_handlers(MACIBM_handlers());
	EXPECT_EQ(THREAD_check_deferred_alerts(), 0);
	cmnd_get_all(paths, descriptions);
	EXPECT_TRUE(paths.empty());
	std::vector<std::string> names{"stale"};
	cmnd_get_cmds_in_path("sim/", names);
	EXPECT_TRUE(names.empty());
}

void* note_thread(void* arg)
{
	*static_cast<int*>(arg) = THREAD_is_main_thread() ? 2 : 1;
	return nullptr;
}

TEST(ShellThreads, PlainStartAndTheMainThread)
{
	EXPECT_EQ(THREAD_is_inited(), 0);
	EXPECT_EQ(THREAD_is_main_thread(), 0);
	THREAD_mark_inited(1);
	EXPECT_EQ(THREAD_is_inited(), 1);
	EXPECT_EQ(THREAD_is_main_thread(), 1);

	int seen = 0;
	pthread_t t1, t2, t3;
	THREAD_create(note_thread, &seen, &t1, &t2, &t3, 0);
	EXPECT_TRUE(pthread_equal(t1, t2) && pthread_equal(t1, t3));
	pthread_join(t1, nullptr);
	EXPECT_EQ(seen, 1); // another thread than the main one

	THREAD_mark_inited(0);
	EXPECT_EQ(THREAD_is_inited(), 0);
}

} // namespace
