// The drawn parts of the shared pages in a real window (Mesa under Xvfb),
// with the interface art loaded as start-up loads it: the engine's two
// prompts answered by real clicks through the window layer's test seam, the
// agreement's tick, and the copies picker with a stub folder chooser. Each
// scene is written to test_screens/ to be looked at.
//
// The prompts run their own loops: a script run after each presented frame
// pushes the events and takes the screenshots.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/Installer-f/drawn_fixture.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_run_sim.h"
#include "app/Installer-f/wizard_update.h"
#include "core/files/UTL_file.h"
#include "core/ui/butn.h"
#include "support/desktop_env.h"

using namespace test_support;

namespace {

class DrawnPages : public DrawnWizard {
protected:
	void SetUp() override
	{
		DrawnWizard::SetUp();
		btn_being_clicked = 0;
		btn_x_center = btn_y_center = -1;
	}
};

// ---------------------------------------------------------------------------
// The keep-or-overwrite prompt

TEST_F(DrawnPages, SelectAlertEachButtonsAnswer)
{
	struct row {
		int is_delete;
		float x, y;
		int answer;
	} rows[] = {
		{0, 90, 40, 1},	 {0, 90, 20, 2},  {0, 310, 40, 4}, {0, 310, 20, 5},
		{0, 590, 20, 3}, {1, 310, 40, 4}, {1, 310, 20, 5}, {1, 90, 40, 1},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(testing::Message() << r.is_delete << " " << r.answer);
		g_frame = 0;
		g_script = {[r] { push_click(r.x, r.y); }};
		EXPECT_EQ(select_alert("/home/pat/Aviorel 10/Resources/plugins/a.txt", r.is_delete), r.answer);
		EXPECT_EQ(wins.cur_win, 0);
		EXPECT_LT(g_frame, 20);
	}
}

TEST_F(DrawnPages, SelectAlertLongPathWrapsAndLeavingAnswersThree)
{
	std::string path = "/home/pat/";
	while (path.size() < 260)
		path += "a rather long folder name/";
	path += "modified file.txt";
	for (int is_delete : {0, 1}) {
		g_frame = 0;
		g_taken.clear();
		g_snaps = {{1, is_delete ? "prompt_select_delete" : "prompt_select_overwrite"}};
		// Left another way (here: another sub-window made current).
		g_script = {nullptr, [] { wins.start_win(0); }};
		EXPECT_EQ(select_alert(path, is_delete), k_select_cancel);
		EXPECT_EQ(wins.cur_win, 0);
		ASSERT_EQ(g_taken.size(), 1u);
		wins.start_win(996);
		// The path runs over three lines: text reaches well below the first.
		EXPECT_GT(near_colour(g_taken[0], 52, 20, 100, 700, 120), 20) << "first line";
		EXPECT_GT(near_colour(g_taken[0], 52, 20, 60, 700, 80), 20) << "wrapped path and question";
		wins.start_win(0);
	}
}

// A path of many lines keeps the question above the buttons: the path is
// shortened in its middle, and nothing is drawn under the buttons' row.
TEST_F(DrawnPages, SelectAlertPathOfManyLinesKeepsTheQuestionAboveTheButtons)
{
	std::string path = "/home/pat/";
	while (path.size() < 900)
		path += "a_rather_long_folder_name/";
	path += "modified file.txt";
	g_frame = 0;
	g_taken.clear();
	g_snaps = {{1, "prompt_select_long_path"}};
	g_script = {nullptr, [] { wins.start_win(0); }};
	EXPECT_EQ(select_alert(path, 0), k_select_cancel);
	ASSERT_EQ(g_taken.size(), 1u);
	wins.start_win(996);
	EXPECT_GT(near_colour(g_taken[0], 52, 20, 51, 700, 66), 20) << "the question, above the buttons";
	EXPECT_EQ(near_colour(g_taken[0], 52, 702, 0, 748, 48), 0) << "text beside and under the buttons";
	wins.start_win(0);
}

// ---------------------------------------------------------------------------
// The stop-or-continue prompt

TEST_F(DrawnPages, AbortAlertUpperLowerAndLeft)
{
	struct row {
		const char* name;
		std::function<void()> act;
		int answer;
	} rows[] = {
		{"prompt_abort", [] { push_click(96, 56); }, k_abort_first},
		{"", [] { push_click(96, 31); }, k_abort_second},
		{"", [] { wins.start_win(0); }, k_abort_unanswered},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.answer);
		g_frame = 0;
		g_taken.clear();
		g_snaps = {{1, r.name}};
		g_script = {nullptr, r.act};
		EXPECT_EQ(
			abort_alert("Are you sure you want to stop the update? Aviorel 10 will not be usable until the "
				    "update is finished.  You can resume the update later.",
				    "Stop", "the update.", "Continue", "the update process."),
			r.answer);
		EXPECT_EQ(wins.cur_win, 0);
	}
}

// A failure naming a long path keeps the question above the buttons.
TEST_F(DrawnPages, AbortAlertLongPathStaysAboveTheButtons)
{
	const std::string path = "/home/pat/" + std::string(3000, 'x') + "/file.bin";
	g_frame = 0;
	g_taken.clear();
	g_snaps = {{1, "prompt_abort_long_path"}};
	g_script = {nullptr, [] { wins.start_win(0); }};
	EXPECT_EQ(
		abort_alert(
			"An error occurred during update:\n\nCould not write " + path +
				".\n\nYou can continue with the update and attempt to repair the damaged files later, "
				"or you can stop the update and try again later.",
			"Cancel", "the update.", "Continue", "the update."),
		k_abort_unanswered);
	ASSERT_EQ(g_taken.size(), 1u);
	wins.start_win(997);
	EXPECT_GT(near_colour(g_taken[0], 52, 20, 150, 680, 170), 20) << "the title";
	EXPECT_EQ(near_colour(g_taken[0], 52, 320, 0, 680, 68), 0) << "the title over the buttons' row";
	wins.start_win(0);
}

// ---------------------------------------------------------------------------
// The agreement

TEST_F(DrawnPages, AgreementNextOneFrameAfterTheTickKeptAcrossBack)
{
	test_wizard w;
	see_eula* page = w.with(new see_eula(&w, 0, 1));
	EXPECT_EQ(stg.send_analytics, 1);
	wizard_screen s = page_frames(page);
	EXPECT_EQ(s.next, nullptr);
	EXPECT_EQ(s.title, "End User License Agreement");
	snap("page_eula");

	push_click(250, 329);
	// The frames that take the press and the release: the tick lands in the
	// release's frame, whose Next was decided before the box was drawn.
	// One frame at a time: events the X server adds must not run two frames
	// in one step and hide the frame the tick landed in.
	int frames = 0;
	while (!page->agreed && frames < 40) {
		s = wizard_screen();
		OGL_plot_back_col();
		page->go(s);
		turn();
		++frames;
	}
	ASSERT_EQ(page->agreed, 1);
	EXPECT_EQ(s.next, nullptr);
	s = page_frames(page);
	EXPECT_EQ(s.next, w.pages[1]);
	snap("page_eula_agreed");

	// Back and again: the tick stays.
	page->close();
	page->open();
	s = page_frames(page);
	EXPECT_EQ(s.next, w.pages[1]);

	// Learn More opens the explanation in the browser (a stub that logs).
	TempDir bin;
	write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + bin / "opened" + "'\n");
	chmod((bin / "xdg-open").c_str(), 0755);
	ScopedEnv env; // put back however the test ends
	env.set("PATH", bin.path() + ":" + getenv("PATH"));
	push_click(710, 185);
	wait_until([&] { return file_exists(bin / "opened"); }, 60,
		   [&] {
			   page_frames(page);
			   usleep(10000);
		   });
	EXPECT_EQ(read_file(bin / "opened"),
		  "http://lookup.aviorel.invalid/_lookup_10_/installer_about_analytics.html\n");
}

// ---------------------------------------------------------------------------
// The run-simulator wizard and the copies picker

TEST_F(DrawnPages, RunSimOneCopyLaunchesUnseenNoneWaitsForFindIt)
{
	// One copy: the page asks for the launch without drawing.
	run_sim_wizard one(nullptr, 0);
	all_aerocases = {dest.path()};
	dest_dir_path.clear();
	wizard_screen s;
	EXPECT_EQ(one.pages[0]->go(s), k_wizard_run_sim);
	EXPECT_EQ(dest_dir_path, dest.path());

	// None: Next stays off until Find It finds a copy.
	for (const char* f : {"Airfoils/", "Instructions/", "Output/", "Resources/"})
		ASSERT_TRUE(err_is_ok(make_folder(dest / f)));
	TempDir bin;
	write_file(bin / "zenity", "#!/bin/sh\nprintf '%s' '" + dest / "Resources" + "'\n");
	chmod((bin / "zenity").c_str(), 0755);
	ScopedEnv env; // put back however the test ends
	env.set("PATH", bin.path() + ":" + getenv("PATH"));
	// No session bus: the stub is the chooser, not the desktop's portal.
	env.no_session_bus();
	TempDir config;
	env.set("XDG_CONFIG_HOME", config.path());

	all_aerocases.clear();
	dest_dir_path.clear();
	run_sim_wizard none(nullptr, 0);
	s = page_frames(none.pages[0]);
	EXPECT_EQ(s.next, nullptr);
	EXPECT_EQ(s.body, "You have more than one copy of Aviorel 10 installed on this computer.  Please pick which "
			  "copy of Aviorel 10 you would like to run.");
	snap("page_run_sim_none");

	// Find It: right of the question, 3 above it.
	const std::string question = "Is the copy of Aviorel 10 you're looking for missing from this list?";
	const float w = OGL_measure_string(question);
	push_click(w > 400 ? 685 : 285 + w, 403);
	// The chooser is a child process: on a loaded machine it takes a while.
	// The frame that takes its answer enables Next; a frame after it (one
	// page_frames call may run several) finds the one copy and launches it.
	wait_until([] { return !dest_dir_path.empty(); }, 60, [&] { s = page_frames(none.pages[0]); });
	EXPECT_TRUE(s.next == k_wizard_run_sim || s.next == k_wizard_quit);
	EXPECT_EQ(dest_dir_path, dest.path());
	ASSERT_EQ(all_aerocases.size(), 1u);
	wizard_screen after;
	EXPECT_EQ(none.pages[0]->go(after), k_wizard_run_sim);
}

// ---------------------------------------------------------------------------
// The install-location page and the update wizard's copy picker

TEST_F(DrawnPages, LocationPageChecksAtOnceAndShowsTheSpaceReport)
{
	add_file_holding("Resources/a.txt", std::string(5000, 'a'));
	sim_info.release_folder = "Aviorel_10_final";
	test_wizard w;
	any_pick_install_msgs msgs;
	msgs.install_name = "Aviorel 10";
	msgs.name_prompt = "Please type a name for the new folder.";
	msgs.space_ok = "You have enough free disk space to install Aviorel 10 with the selected scenery.";
	msgs.space_short = "You do not have enough free disk space.";
	any_pick_install* page = w.with(new any_pick_install(&w, 1, 0, msgs));
	page->parent_folder = dest.path();
	ASSERT_EQ(page->open(), page);
	wizard_screen s = page_frames(page);
	snap("page_location");
	EXPECT_EQ(s.title, "Pick Install Destination for Aviorel_10_final.");
	EXPECT_EQ(dest_dir_path, dest / "Aviorel 10/");
	EXPECT_EQ(s.body, "I will create the folder 'Aviorel 10' inside the folder '" + dest.path() + "'.");
	EXPECT_EQ(s.next, w.pages[1]);
	EXPECT_GT(stg.install_kb, 0);
	EXPECT_FALSE(dir_exists(dest / "Aviorel 10/"));

	// The folder there already: Next off.
	ASSERT_TRUE(err_is_ok(make_folder(dest / "Aviorel 10/")));
	page->open();
	s = page_frames(page);
	snap("page_location_exists");
	EXPECT_EQ(page->location_result, k_location_exists);
	EXPECT_EQ(s.next, nullptr);

	// Typing into the name field checks again: a colon is refused.
	push_click(600, 203);
	page_frames(page, 3);
	WIN_test_push_text(window(), ":");
	for (int i = 0; i < 40 && page->install_name.find(':') == std::string::npos; ++i)
		s = page_frames(page);
	s = page_frames(page);
	snap("page_location_bad_name");
	EXPECT_EQ(page->location_result, k_location_bad_name);
	EXPECT_EQ(s.body, "Please pick a name for your Aviorel folder that does not contain the slashes or the : "
			  "character.");
	EXPECT_EQ(s.next, nullptr);

	// An empty name: the prompt, Next off, the parent as the folder.
	page->install_name.clear();
	s = page_frames(page);
	EXPECT_EQ(s.body, "Please type a name for the new folder.");
	EXPECT_EQ(s.next, nullptr);
	EXPECT_EQ(dest_dir_path, dest.path());
}

TEST_F(DrawnPages, CopyPickerWordingAndNextOnlyWithACopy)
{
	end_page parent(nullptr);
	net_update_wizard w("", &parent);
	net_pick_dest* pick = dynamic_cast<net_pick_dest*>(w.pages[0]);
	ASSERT_NE(pick, nullptr);
	all_aerocases.clear();
	dest_dir_path.clear();
	wizard_screen s = page_frames(pick);
	EXPECT_EQ(s.title, "Pick Destination");
	EXPECT_EQ(s.body, "I found the following copy of Aviorel 10 to update.");
	EXPECT_EQ(s.next, nullptr);
	EXPECT_EQ(s.back, &parent);
	EXPECT_EQ(s.show_prefs, 1);

	// One copy: chosen at once.
	all_aerocases = {"/copies/one/"};
	s = page_frames(pick);
	EXPECT_EQ(dest_dir_path, "/copies/one/");
	EXPECT_EQ(s.next, w.pages[1]);

	// Two: the other wording, and a click on the second's radio button.
	all_aerocases = {"/copies/one/", "/copies/two/"};
	s = page_frames(pick);
	snap("page_update_pick_two");
	EXPECT_EQ(s.body, "You have more than one copy of Aviorel 10 installed on this computer.  Please select which "
			  "copy of Aviorel 10 you would like to update.");
	push_click(250, 379);
	for (int i = 0; i < 40 && dest_dir_path != "/copies/two/"; ++i)
		s = page_frames(pick);
	EXPECT_EQ(dest_dir_path, "/copies/two/");
	dest_dir_path.clear();
}

// ---------------------------------------------------------------------------
// The install-location page and the system's folders

// "Change Destination" to a system folder: the page refuses the new folder
// there at once, with the text the install would refuse it with, Next off;
// nothing is made there.
TEST_F(DrawnPages, LocationPageRefusesASystemFolder)
{
	sim_info.release_folder = "Aviorel_10_final";
	test_wizard w;
	any_pick_install_msgs msgs;
	msgs.install_name = "Aviorel 10";
	msgs.name_prompt = "Please type a name for the new folder.";
	any_pick_install* page = w.with(new any_pick_install(&w, 0, 0, msgs));
	for (const std::string chosen : {"/usr/lib", "/etc"}) {
		SCOPED_TRACE(chosen);
		page->parent_folder = any_pick_install::parent_from_chooser(chosen);
		ASSERT_EQ(page->open(), page);
		const wizard_screen s = page_frames(page);
		EXPECT_EQ(page->location_result, k_location_system);
		EXPECT_EQ(dest_dir_path, chosen + "/Aviorel 10/");
		EXPECT_EQ(s.body, "I will not install or update Aviorel in this folder: it is the root folder, your "
				  "home folder or a folder of the system. Please pick a folder of its own for "
				  "Aviorel.\n\nInstall Location: " +
					  dest_dir_path);
		EXPECT_EQ(s.next, nullptr);
		EXPECT_FALSE(dir_exists(dest_dir_path));
	}
	snap("page_location_system_folder");
	dest_dir_path.clear();
}

} // namespace
