// "Change Destination" on the install-location page, pressed in the
// program's window: with the real folder chooser (zenity, answered by a
// user's keys through xdotool) the folder chosen becomes the place of the new
// folder; with no chooser at all an alert and a log line say so and what to
// install. Each scene is written to test_screens/ to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/Installer-f/drawn_fixture.h"
#include "app/Installer-f/wizard_pages.h"
#include "core/files/UTL_file.h"
#include "core/ui/hl_alert.h"
#include "support/desktop_env.h"
#include "support/gtk_chooser.h"
#include "support/log_capture.h"

using namespace test_support;

namespace {

std::vector<std::string> g_alerts;
void record_alert(const std::string& text)
{
	g_alerts.push_back(text);
}

class ChangeDestination : public DrawnWizard {
protected:
	void SetUp() override
	{
		DrawnWizard::SetUp();
		// No session bus (so no portal), GTK's settings in memory.
		env.no_session_bus();
		env.set("GSETTINGS_BACKEND", "memory");
		env.set("HOME", home.path());
		g_alerts.clear();
		// The alerts are the shell's own, drawn in the window; the test sees
		// their texts first.
		MACIBM_handlers h = MACIBM_get_handlers();
		h.alert = [](const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			     MACIBM_alert_mode_t mode, const char* file, int line) {
			record_alert(t1 + "\n" + t2 + "\n" + t3 + "\n" + t4);
			MACIBM_shell_alert(t1, t2, t3, t4, mode, file, line);
		};
		MACIBM_set_handlers(h);

		sim_info.release_folder = "Aviorel_10_final";
		any_pick_install_msgs msgs;
		msgs.install_name = "Aviorel 10";
		msgs.name_prompt = "Please type a name for the new folder.";
		msgs.folder_prompt = "Pick a folder to install Aviorel 10 into.";
		msgs.space_ok = "You have enough free disk space.";
		msgs.space_short = "You do not have enough free disk space.";
		page = w.with(new any_pick_install(&w, 0, 0, msgs));
		page->parent_folder = dest.path();
		page->open();
		page_frames(page, 2);
	}
	// The button's centre, as the page places it.
	void press_change_destination() { push_click(290, 203); }

	test_wizard w;
	any_pick_install* page = nullptr;
	TempDir home, elsewhere;
	ScopedEnv env;
};

TEST_F(ChangeDestination, TheFolderChosenInTheChooserIsWhereTheNewFolderGoes)
{
	const std::string chosen = elsewhere / "For Aviorel";
	ASSERT_TRUE(err_is_ok(make_folder(chosen + "/")));
	bool answered = false;
	std::thread user([&] {
		answered = answer_gtk_chooser("Select Destination - Pick a folder to install Aviorel 10 into.", chosen);
	});
	// The button fires on the release; the chooser is then up inside that
	// frame until the user answers.
	press_change_destination();
	wait_until([&] { return page->parent_folder != dest.path(); }, 90, [&] { page_frames(page); });
	user.join();
	ASSERT_TRUE(answered);
	const wizard_screen s = page_frames(page, 2);
	snap("page_location_chosen");
	EXPECT_EQ(page->parent_folder, chosen + "/");
	EXPECT_EQ(dest_dir_path, chosen + "/Aviorel 10/");
	EXPECT_EQ(s.body.rfind("I will create the folder 'Aviorel 10' inside the folder '" + chosen + "/'.", 0), 0u)
		<< s.body;
	EXPECT_EQ(s.next, w.pages[1]);
	EXPECT_TRUE(g_alerts.empty());
}

TEST_F(ChangeDestination, WithNoChooserAnAlertAndTheLogSaySo)
{
	TempDir no_tools;
	env.set("PATH", no_tools.path());
	LogCapture log;
	// The alert is drawn in the window; the user reads it, snapped, and
	// presses Return.
	bool snapped = false;
	g_on_swap = [&] {
		if (wins.cur_win != 994)
			return;
		if (!snapped) {
			snap("alert_no_folder_chooser");
			snapped = true;
		}
		WIN_test_push_key(window(), WIN_test_scancode("Return"), '\r', 0, 1, 0);
		WIN_test_push_key(window(), WIN_test_scancode("Return"), '\r', 0, 0, 0);
	};
	press_change_destination();
	wizard_screen s;
	wait_until([&] { return snapped && wins.cur_win == 0; }, 60, [&] { s = page_frames(page); });
	g_on_swap = nullptr;
	s = page_frames(page, 2);
	const std::string why = "no session bus; zenity: not installed; kdialog: not installed";
	ASSERT_EQ(g_alerts.size(), 1u);
	EXPECT_EQ(g_alerts[0], "Aviorel Installer could not open a window to choose a folder.\n"
			       "Please install zenity (or kdialog) and try again.\n"
			       "(The technical problem was: " +
				       why + ".)\n");
	EXPECT_TRUE(snapped);
	EXPECT_TRUE(log.contains("No folder chooser could be started: " + why + "\n")) << log.text();
	// Nothing changed: the page goes on as before.
	EXPECT_EQ(page->parent_folder, dest.path());
	EXPECT_EQ(wins.cur_win, 0);
	EXPECT_EQ(s.next, w.pages[1]);
}

} // namespace
