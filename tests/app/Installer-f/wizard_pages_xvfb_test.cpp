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
#include <vector>

#include "app/Installer-f/drawn_fixture.h"
#include "app/Installer-f/wizard_pages.h"
#include "app/Installer-f/wizard_run_sim.h"
#include "core/files/UTL_file.h"
#include "core/ui/butn.h"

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
		{0, 90, 40, 1}, {0, 90, 20, 2}, {0, 310, 40, 4}, {0, 310, 20, 5}, {0, 590, 20, 3},
		{1, 310, 40, 4}, {1, 310, 20, 5}, {1, 90, 40, 1},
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
		EXPECT_EQ(abort_alert("Are you sure you want to stop the update? Aviorel 10 will not be usable until the "
				      "update is finished.  You can resume the update later.",
				      "Stop", "the update.", "Continue", "the update process."),
			  r.answer);
		EXPECT_EQ(wins.cur_win, 0);
	}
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
	int frames = 0;
	while (!page->agreed && frames < 40) {
		s = page_frames(page);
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
	const std::string old_path = getenv("PATH");
	setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
	TempDir config;
	setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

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
	for (int i = 0; i < 40 && s.next == nullptr; ++i)
		s = page_frames(none.pages[0]);
	EXPECT_EQ(s.next, k_wizard_run_sim);
	EXPECT_EQ(dest_dir_path, dest.path());
	ASSERT_EQ(all_aerocases.size(), 1u);

	setenv("PATH", old_path.c_str(), 1);
	unsetenv("XDG_CONFIG_HOME");
}

} // namespace
