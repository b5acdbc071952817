#ifndef TEST_SUPPORT_GTK_CHOOSER_H
#define TEST_SUPPORT_GTK_CHOOSER_H

// A real GTK folder chooser (zenity's, or the desktop portal's GTK backend's)
// answered as a user would, with xdotool on the test's X server: found by its
// window title, given the folder in its location field, confirmed with
// Return; or cancelled with Escape. Header-only; needs xdotool and a display.

#include <string>
#include <vector>

#include "support/test_support.h"

namespace test_support {

// xdotool's --name takes a regular expression: the title's own characters
// are matched as they are.
inline std::string whole_title_pattern(const std::string& title)
{
	std::string out = "^";
	for (char c : title) {
		if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
			out += '\\';
		out += c;
	}
	return out + "$";
}

// The id of the shown window with exactly this title; empty when there is
// none.
inline std::string shown_window_titled(const std::string& title)
{
	const CommandResult r = run_command("xdotool search --onlyvisible --name " +
					    shell_quote(whole_title_pattern(title)) + " 2>/dev/null");
	if (r.status != 0 || r.out.empty())
		return std::string();
	return r.out.substr(0, r.out.find('\n'));
}

// Whether the window `id` has the keyboard focus (xdotool's keys go there).
inline bool has_focus(const std::string& id)
{
	const CommandResult r = run_command("xdotool getwindowfocus 2>/dev/null");
	return r.status == 0 && r.out.substr(0, r.out.find('\n')) == id;
}

// Waits for the chooser titled `title` and answers it: `folder` (absolute,
// plain ASCII: the keys are typed one by one) is chosen, or the chooser is
// cancelled when `folder` is empty. True once the window is gone, within
// `seconds` in all. Keys go only to the chooser: each step first makes sure
// it has the focus, so a chooser that went meanwhile takes no key meant for
// it to another window (the program's, behind it). A window can be shown
// before it takes keys, and GTK gives no sign of a key taken: the chooser
// then stays, and the answer is given again until it goes; it has ample
// time to go after an answer, however loaded the machine.
inline bool answer_gtk_chooser(const std::string& title, const std::string& folder, double seconds = 120)
{
	const auto shown = [&] { return !shown_window_titled(title).empty(); };
	const auto nap = [] { run_command("sleep 0.1"); };
	std::string id;
	if (!wait_until([&] { return !(id = shown_window_titled(title)).empty(); }, seconds, nap))
		return false;
	// Home first: a chooser that opened on its recent files takes no typed
	// folder. The location field (Ctrl+L) then gets the whole path. (Each
	// step is an xdotool call of its own: "type" takes all that follows it
	// for text.)
	std::vector<std::string> steps;
	if (folder.empty()) {
		steps = {"key --clearmodifiers Escape"};
	} else {
		steps = {"key --clearmodifiers alt+Home", "key --clearmodifiers ctrl+l ctrl+a",
			 "type --delay 15 " + shell_quote(folder), "key --clearmodifiers Return"};
	}
	const auto answer = [&] {
		run_command("timeout 30 xdotool windowfocus --sync " + id + " 2>/dev/null");
		for (const std::string& step : steps) {
			if (!has_focus(id))
				return; // gone, or another window came over it
			run_command("timeout 30 xdotool " + step + " 2>/dev/null");
			run_command("sleep 0.3");
		}
	};
	return wait_until(
		[&] {
			if (!shown())
				return true;
			answer();
			return wait_until([&] { return !shown(); }, 20, nap);
		},
		seconds, [] {});
}

} // namespace test_support

#endif
