// The folder chooser for real on the test's own X server, answered by a
// user's keys (xdotool): zenity, and the desktop portal's GTK chooser
// (xdg-desktop-portal with its GTK backend) on a session bus the test starts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/window/WIN_dialogs.h"
#include "support/desktop_env.h"
#include "support/gtk_chooser.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const char* const k_title = "Select Destination";
const char* const k_message = "Pick a folder to install Aviorel 10 into.";
// What the dialog's window is called: the message joins the title.
const std::string k_window = std::string(k_title) + " - " + k_message;

class RealChooser : public testing::Test {
protected:
	void SetUp() override
	{
		// No session bus but the one a test starts; GTK keeps its settings in
		// memory (it would look for a bus to store them on).
		env.no_session_bus();
		env.unset("XDG_CURRENT_DESKTOP");
		env.set("GSETTINGS_BACKEND", "memory");
		env.set("HOME", home.path());
		fs::create_directories(start);
		fs::create_directories(chosen);
	}

	// The chooser, answered with `answer` (empty: cancelled) by a user on
	// another thread; "<none>" for no folder.
	std::string pick(const std::string& answer, std::string* why_not)
	{
		bool answered = false;
		std::thread user([&] { answered = answer_gtk_chooser(k_window, answer); });
		char* got = WIN_pick_folder(k_title, k_message, "Select", start.c_str(), why_not);
		user.join();
		EXPECT_TRUE(answered) << "no chooser titled \"" << k_window << "\" was answered";
		const std::string out = got ? got : "<none>";
		free(got);
		return out;
	}

	ScopedEnv env;
	TempDir home, dir;
	const std::string start = dir / "start";
	const std::string chosen = dir / "chosen place";
};

TEST_F(RealChooser, ZenityShowsTheMessageInItsTitleAndGivesTheFolderTyped)
{
	ASSERT_FALSE(find_executable("zenity").empty()) << "zenity is not installed";
	std::string why_not = "untouched";
	EXPECT_EQ(pick(chosen, &why_not), chosen);
	EXPECT_EQ(why_not, "untouched");
}

TEST_F(RealChooser, ZenityCancelledGivesNoFolder)
{
	std::string why_not = "untouched";
	EXPECT_EQ(pick("", &why_not), "<none>");
	EXPECT_EQ(why_not, "untouched"); // a cancel is no failure
}

// The portal's dialog takes the confirm button's text: the call on the bus
// (seen by dbus-monitor) carries it, with the title and the message, and
// asks for a folder.
TEST_F(RealChooser, ThePortalsChooserTakesTheTitleMessageAndConfirmButton)
{
	ASSERT_TRUE(fs::exists("/usr/libexec/xdg-desktop-portal")) << "xdg-desktop-portal is not installed";
	ASSERT_TRUE(fs::exists("/usr/libexec/xdg-desktop-portal-gtk")) << "xdg-desktop-portal-gtk is not installed";
	// A GNOME session's bus: the portal it starts picks its GTK backend.
	env.set("XDG_CURRENT_DESKTOP", "GNOME");
	TestBus bus("--session");
	ASSERT_FALSE(bus.address().empty()) << "no dbus-daemon";
	env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
	const std::string monitor_out = home / "monitor.out";
	const pid_t monitor = spawn_child({find_executable("dbus-monitor"), "--address", bus.address(),
					   "interface='org.freedesktop.portal.FileChooser'"},
					  monitor_out);
	ASSERT_TRUE(wait_until([&] { return read_file(monitor_out).find("NameAcquired") != std::string::npos; }));
	std::string why_not = "untouched";
	EXPECT_EQ(pick(chosen, &why_not), chosen);
	EXPECT_EQ(why_not, "untouched");
	stop_child(monitor);
	const std::string call = read_file(monitor_out);
	EXPECT_NE(call.find("member=OpenFile"), std::string::npos) << call;
	EXPECT_NE(call.find("string \"" + k_window + "\""), std::string::npos) << call;
	for (const char* option : {"string \"accept_label\"\n         variant             string \"Select\"",
				   "string \"directory\"\n         variant             boolean true"})
		EXPECT_NE(call.find(option), std::string::npos) << option << "\n" << call;
}

} // namespace
