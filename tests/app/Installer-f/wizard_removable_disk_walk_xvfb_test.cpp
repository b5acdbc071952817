// The wizards on a removable disk, walked in the real program by a playback
// file against a generated release served by two nginx on 127.0.0.1. The
// program runs in a mount namespace of its own in which /run is a file
// system of the test's and a disk of its own is mounted below
// /run/media/pat/, as removable disks are. An install or an update into the
// disk, stopped, lets go of it: the disk is unmounted while the program
// still runs. A folder below /run/media/pat/ on which no disk is mounted is
// refused by the destination page.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/system_sandbox.h"
#include "walk_fixture.h"

using namespace walk_test;

namespace {

const std::string k_disk = "/run/media/pat/disk";
const std::vector<std::string> k_run = {"/run"};

// The servers send the release's files below Resources/ a byte a second a
// connection (the list and the directory at full speed): an install that
// cannot end while a walk runs, however fast this machine.
const char* const k_crawling_files = "location ^~ /Aviorel_10_final/Resources/ { limit_rate 1; }";

// The stop-or-continue prompt's Stop.
constexpr prompt_button_place k_stop = k_abort_first_at;

// The install page while the files come in (never ready: Next stays off
// until it ends): its state and shot, then Back.
std::string back_while_installing(int run_step)
{
	return "99 0 10 3 wait( " + std::to_string(run_step) +
	       " 0 120 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n99 0 13 2 press( 1 120 )\n";
}

// Holds until the result page (never reached here): the run waits there
// for the test.
std::string hold_for_the_test(int result_step)
{
	return "99 0 10 3 wait( " + std::to_string(result_step) + " 0 250 )\n";
}

size_t count_of(const std::string& text, const std::string& what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		++n;
	return n;
}

// Plays `walk` in `box` and, once its `states` state lines are out (the walk
// then holds), unmounts the disk from inside the program's namespace, sees
// the program still run, and ends it with SIGTERM. The umount's output, or
// "" when it succeeded.
std::string stop_then_unmount(Walk& w, const SystemSandbox& box, const std::string& walk, size_t states,
			      const std::string& first_args = "")
{
	w.r.runner = box.runner();
	std::string umount = "never tried";
	const bool reached = run_playback_at_marker(
		w.r, walk, [&](const std::string& out) { return count_of(out, "AVIOREL_STATE ") >= states; },
		[&](pid_t pid) {
			const CommandResult r = run_command(
				"nsenter -t " + std::to_string(pid) + " -m umount " + shell_quote(k_disk), true);
			umount = r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.out;
			if (kill(pid, 0) != 0)
				umount += " (the program had ended)";
			kill(pid, SIGTERM);
		},
		w.server_args(), 270, first_args);
	EXPECT_TRUE(reached) << w.report();
	w.r.expect_status = 128 + SIGTERM;
	check_end(w.r);
	return umount;
}

// A new copy on the disk (its Desktop): the destination page takes it, the
// install starts; Back and Stop while the files come in leave the wizard on
// the scenery page, and the disk can be unmounted.
TEST(RemovableDiskWalk, AStoppedInstallLetsTheDiskBeUnmounted)
{
	if (!SystemSandbox::available(k_run) || run_command("command -v nsenter").status != 0)
		GTEST_SKIP() << "needs root, a private mount namespace (unshare -m) and nsenter";
	Walk w("", false, k_crawling_files);
	SystemSandbox box(k_run, {k_disk});
	write_file(w.r.home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + k_disk + "\"\n");
	const int k_step_scenery = 4, k_step_run = 5, k_step_result = 6;
	const std::string walk = walk_file("full_welcome_next") + walk_file("full_destination_agreement") +
				 page("99 0 12 1 ready( 120 )\n99 0 18 1 advance( 120 )\n") +
				 back_while_installing(k_step_run) + prompt(k_abort_win, k_stop) +
				 at_step(k_step_scenery, "") + hold_for_the_test(k_step_result);
	EXPECT_EQ(stop_then_unmount(w, box, walk, 7), "") << w.report();
	w.keep_shots("removable_disk_install_stopped", 7);

	const std::vector<std::string> states = w.r.states();
	ASSERT_EQ(states.size(), 7u) << w.titles_text();
	EXPECT_EQ(field(states[1], "body"), "I will create the folder 'Aviorel 10' inside the folder '" + k_disk +
						    "/'.\\n\\n(The folder Aviorel 10 will appear on your desktop.)")
		<< states[1];
	EXPECT_EQ(field(states[1], "next"), "1");
	EXPECT_EQ(field(states[4], "title"), "Installing Aviorel") << w.titles_text();
	EXPECT_EQ(field(states[5], "win"), "997");
	EXPECT_EQ(field(states[6], "title"), field(states[3], "title")) << w.titles_text();
}

// The older release on the disk, updated; Back and Stop while the files come
// in leave the wizard on Check Disk Space, and the disk can be unmounted.
TEST(RemovableDiskWalk, AStoppedUpdateLetsTheDiskBeUnmounted)
{
	if (!SystemSandbox::available(k_run) || run_command("command -v nsenter").status != 0)
		GTEST_SKIP() << "needs root, a private mount namespace (unshare -m) and nsenter";
	Walk w("", false, k_crawling_files);
	SystemSandbox box(k_run, {k_disk});
	const std::string copy = k_disk + "/Aviorel 10/";
	run_command("mkdir -p " + shell_quote(box.seed_folder(1) + "Aviorel 10") + " && cp -a " +
		    shell_quote(w.rel / "old/.") + " " + shell_quote(box.seed_folder(1) + "Aviorel 10"));
	const int k_step_check_disk = 3, k_step_run = 4, k_step_result = 5;
	const std::string walk = page("99 0 18 1 advance( 120 )\n") +
				 at_step(k_step_check_disk, "99 0 13 2 press( 2 120 )\n") +
				 back_while_installing(k_step_run) + prompt(k_abort_win, k_stop) +
				 at_step(k_step_check_disk, "") + hold_for_the_test(k_step_result);
	EXPECT_EQ(stop_then_unmount(w, box, walk, 5, "-path " + shell_quote(copy)), "") << w.report();
	w.keep_shots("removable_disk_update_stopped", 5);

	const std::vector<std::string> states = w.r.states();
	ASSERT_EQ(states.size(), 5u) << w.titles_text();
	EXPECT_EQ(field(states[0], "title"), "Aviorel 10 Web Updater") << w.titles_text();
	EXPECT_EQ(field(states[2], "title"), "Updating") << w.titles_text();
	EXPECT_EQ(field(states[3], "win"), "997");
	EXPECT_EQ(field(states[4], "title"), "Check Disk Space") << w.titles_text();
	EXPECT_EQ(field(states[4], "win"), "0");
}

// A folder below /run/media/pat/ on which no disk is mounted is /run's own:
// the destination page refuses it at once, with Next off; on the disk
// beside it the page takes the new folder.
TEST(RemovableDiskWalk, TheDestinationPageRefusesAFolderOnNoDisk)
{
	if (!SystemSandbox::available(k_run))
		GTEST_SKIP() << "needs root and a private mount namespace (unshare -m)";
	Walk w("");
	SystemSandbox box(k_run, {k_disk});
	run_command("mkdir -p " + shell_quote(box.seed_folder(0) + "media/pat/NEW"));
	w.r.runner = box.runner();
	write_file(w.r.home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/run/media/pat/NEW\"\n");
	// The page is not ready (Next is off): its state as it becomes current.
	w.run(walk_file("full_welcome_next") + "99 0 10 3 wait( 2 0 120 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n" +
		      "99 0 2 0 quit( )\n",
	      w.server_args());
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("removable_disk_not_a_disk", 2);
	const std::vector<std::string> states = w.r.states();
	ASSERT_EQ(states.size(), 2u) << w.titles_text();
	EXPECT_EQ(field(states[1], "body"),
		  "I will not install or update Aviorel in this folder: it is the root folder, your home folder or "
		  "a folder of the system. Please pick a folder of its own for Aviorel.\\n\\nInstall Location: "
		  "/run/media/pat/NEW/Aviorel 10/")
		<< states[1];
	EXPECT_EQ(field(states[1], "next"), "0");
	EXPECT_EQ(box.after().find("/run/media/pat/NEW/Aviorel 10"), std::string::npos) << box.after();
}

} // namespace
