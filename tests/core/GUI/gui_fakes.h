/*
 * Builds the shared test harness for the GUI tests. GuiTest clears the dispatcher, controller,
 * popup and gesture state before and after every case. Each fake derives from a toolkit interface,
 * journals every call through note in call order, and answers from public fields that a test sets
 * beforehand. std::function hooks let a test act at chosen moments, such as starting a drag from
 * click_down or changing the active set during a reset. Tests then compare joined() with the
 * expected call sequence. journal, unfocus_calls and menu_answer hold static state that outlives
 * each test, so SetUp resets them.
 */
#ifndef GUI_FAKES_H
#define GUI_FAKES_H

// Recording fakes of the toolkit's polymorphic parts (widgets, controllers,
// drags, gesture recognizers and their delegate) and a fixture that gives
// every test a clean toolkit: the dispatcher's state emptied, no controller,
// no popup focus, a window of 1024 by 768 in sub-window 0, the frame clock at
// 100 s, and the toolkit's host record (BTN_unfocus_any, mbar_check_point)
// filled with counting stubs. Every fake writes what it was told into one
// shared journal, in order.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GUI/GUI_dispatcher.h"
#include "core/GUI/GUI_gestures.h"
#include "core/GUI/GUI_host.h"
#include "core/GUI/GUI_widgets.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"

namespace gui_test {

// An inline function has one definition across all translation units, so its local static gives a
// single journal to every test file that includes this header.
inline std::vector<std::string>& journal()
{
	static std::vector<std::string> j;
	return j;
}
inline void note(const std::string& s)
{
	journal().push_back(s);
}
// Joins the entries with single spaces and no space at either end, so an empty journal gives "".
// Entries "a.down" and "b.up" give "a.down b.up".
inline std::string joined()
{
	std::string out;
	for (const std::string& s : journal())
		out += (out.empty() ? "" : " ") + s;
	return out;
}

// Counts calls to stub_unfocus_any; SetUp sets it back to 0.
inline int& unfocus_calls()
{
	static int n = 0;
	return n;
}
// The value stub_mbar_check_point returns for any point; SetUp sets it back to 0.
inline int& menu_answer()
{
	static int a = 0;
	return a;
}
inline void stub_unfocus_any()
{
	++unfocus_calls();
}
inline int stub_mbar_check_point(int, int)
{
	return menu_answer();
}

// %g drops a zero fraction, so 150.0f prints as "150" and 17.9f as "17.9", which keeps journal
// entries short.
inline std::string f1(float v)
{
	return stl_printf("%g", double(v));
}

// A widget that writes every operation into the journal and answers as
// configured. `on_click_down` runs inside click_down (to start a drag, say).
class fake_widget : public gui_widget {
public:
	// The four edges are copied into bounds in left, bottom, right, top order. repack is zeroed so
	// a test that reads it later sees only what the toolkit set afterwards.
	fake_widget(const std::string& name, gui_widget* parent, int l, int b, int r, int t)
	    : gui_widget(parent), name(name)
	{
		const int in[4] = {l, b, r, t};
		std::copy(in, in + 4, bounds);
		repack = 0;
	}

	std::string get_name() override { return name; }
	// on_click_down runs after ".down" is journaled and before down_answer is returned, so
	// anything it records follows that entry.
	gui_event_result click_down(float x, float y, int button, int clicks) override
	{
		note(name + ".down(" + f1(x) + "," + f1(y) + "," + std::to_string(button) + "," +
		     std::to_string(clicks) + ")");
		if (on_click_down)
			on_click_down();
		return down_answer;
	}
	gui_event_result click_drag(float x, float y, int button) override
	{
		note(name + ".drag(" + f1(x) + "," + f1(y) + "," + std::to_string(button) + ")");
		return drag_answer;
	}
	gui_event_result click_up(float x, float y, int button) override
	{
		note(name + ".up(" + f1(x) + "," + f1(y) + "," + std::to_string(button) + ")");
		// click_up eats the event whatever the other answers are set to.
		return gui_ate_it;
	}
	void click_cancel(int button) override { note(name + ".cancel(" + std::to_string(button) + ")"); }
	gui_event_result mouse_hover(float, float) override
	{
		note(name + ".hover");
		return gui_pass_it_up;
	}
	gui_event_result scroll_wheel(float, float, int delta) override
	{
		note(name + ".wheel(" + std::to_string(delta) + ")");
		return wheel_answer;
	}
	// With an empty tip_text the caller's string is left untouched.
	gui_event_result help_tip(float, float, std::string* tip) override
	{
		note(name + ".tip");
		if (!tip_text.empty())
			*tip = tip_text;
		return tip_answer;
	}
	int drag_enter(float, float, gui_drag_data*) override
	{
		note(name + ".enter");
		return accept;
	}
	int drag_over(float, float, gui_drag_data*) override
	{
		note(name + ".over");
		return accept;
	}
	void drag_exit(gui_drag_data*) override { note(name + ".exit"); }
	int drop(float, float, gui_drag_data*) override
	{
		note(name + ".drop");
		if (on_drop)
			on_drop();
		return accept;
	}
	void lose_popup_focus() override { note(name + ".lose_popup"); }
	// An empty collect falls back to the base class. Otherwise the listed widgets are appended as
	// they stand and the base is not consulted. Neither path writes to the journal.
	void collect_click_widgets(float x, float y, int button, int clicks, std::vector<gui_widget*>* out) override
	{
		if (collect.empty()) {
			gui_widget::collect_click_widgets(x, y, button, clicks, out);
			return;
		}
		out->insert(out->end(), collect.begin(), collect.end());
	}
	// A cursor_write of 0 leaves *cursor unchanged.
	int adjust_cursor(float, float, int* cursor) override
	{
		note(name + ".cursor");
		if (cursor_write)
			*cursor = cursor_write;
		return cursor_answer;
	}
	// Unlike compute_minimum_height, which journals the width it was asked about, this writes no
	// journal entry.
	void compute_minimum_width(int* out) override { *out = min_w; }
	void compute_minimum_height(int width, int* out) override
	{
		note(name + ".min_h(" + std::to_string(width) + ")");
		*out = min_h;
	}

	std::string name;
	gui_event_result down_answer = gui_pass_it_up;
	gui_event_result drag_answer = gui_ate_it;
	gui_event_result wheel_answer = gui_pass_it_up;
	gui_event_result tip_answer = gui_pass_it_up;
	std::string tip_text;
	int accept = 0;
	int cursor_write = 0;
	int cursor_answer = 0;
	int min_w = 0, min_h = 0;
	std::vector<gui_widget*> collect; // what collect_click_widgets names (empty: the default)
	std::function<void()> on_click_down;
	std::function<void()> on_drop;
};

// The constructor sets the inherited top_widget. Focus gained and lost are journaled with their
// id.
class fake_controller : public gui_widget_controller {
public:
	explicit fake_controller(const std::string& name, gui_widget* top = nullptr) : name(name) { top_widget = top; }
	void mouse_focus_gained(int id) override { note(name + ".gained(" + std::to_string(id) + ")"); }
	void mouse_focus_lost(int id) override { note(name + ".lost(" + std::to_string(id) + ")"); }
	std::string name;
};

class fake_drag : public gui_drag_data {
public:
	explicit fake_drag(const std::string& name) : name(name) {}
	// on_succeeded runs after ".succeeded" is journaled.
	void drop_succeeded() override
	{
		note(name + ".succeeded");
		if (on_succeeded)
			on_succeeded();
	}
	void drop_failed() override { note(name + ".failed"); }
	void drag_finished() override { note(name + ".finished"); }
	std::string name;
	std::function<void()> on_succeeded;
};

// finger_down and finger_move journal first, then set state to state_after_down or
// state_after_move when that value is 0 or more; -1 keeps the state. reset_state journals, then
// runs on_reset.
class fake_recognizer : public gui_gesture_recognizer {
public:
	explicit fake_recognizer(const std::string& name) : name(name) {}
	void finger_down(const click_event_info_t&) override
	{
		note(name + ".finger_down");
		if (state_after_down >= 0)
			state = state_after_down;
	}
	void finger_move(const click_event_info_t&) override
	{
		note(name + ".finger_move");
		if (state_after_move >= 0)
			state = state_after_move;
	}
	void finger_up(const click_event_info_t&) override { note(name + ".finger_up"); }
	bool accepts_finger_event(bool is_down, const click_event_info_t&) override
	{
		note(name + ".accepts(" + (is_down ? "down" : "move") + ")");
		return accepts;
	}
	void reset_state() override
	{
		note(name + ".reset");
		if (on_reset)
			on_reset();
	}
	std::string name;
	bool accepts = true;
	int state_after_down = -1;
	int state_after_move = -1;
	std::function<void()> on_reset;
};

class fake_delegate : public gui_gesture_delegate {
public:
	// Answers the answer field for any recognizer and event, without journaling.
	bool should_receive(gui_gesture_recognizer*, const click_event_info_t&) override { return answer; }
	bool answer = true;
};

// A clean toolkit for each test.
class GuiTest : public testing::Test {
protected:
	// Order matters: the toolkit is emptied before the journal is cleared, then the host stubs are
	// installed. wins is replaced by a fresh wins_class before its sizes are set, so no field from
	// an earlier test survives.
	void SetUp() override
	{
		reset_toolkit();
		journal().clear();
		unfocus_calls() = 0;
		menu_answer() = 0;
		GUI_get_host().unfocus_any = stub_unfocus_any;
		GUI_get_host().mbar_check_point = stub_mbar_check_point;
		wins = wins_class{};
		wins.cur_win = 0;
		wins.pix_w = 1024;
		wins.pix_h = 768;
		wins.win_w = 1024;
		wins.win_h = 768;
		xtim.elapsed = 100.0f;
	}
	// The host record goes back to a default GUI_host, so the counting stubs stay inside the
	// fixture.
	void TearDown() override
	{
		reset_toolkit();
		GUI_get_host() = GUI_host{};
	}

	static void reset_toolkit()
	{
		typedef gui_event_dispatcher D;
		// Both button slots, 0 and 1, lose their focus pointers, positions, press time and
		// eligible lists.
		for (int b = 0; b < 2; ++b) {
			D::mouse_focus[b] = nullptr;
			D::recent_x[b] = D::recent_y[b] = D::orig_x[b] = D::orig_y[b] = D::down_time[b] = 0;
			D::drag_focus[b] = nullptr;
			D::drop_focus[b] = nullptr;
			D::drop_accept[b] = 0;
			D::click_eligible_widgets[b].clear();
			D::click_eligible_gestures[b].clear();
		}
		gui_widget_controller::controller_stack.clear();
		gui_widget_controller::current_transition = nullptr;
		gui_widget_controller::current_transition_start_time = 0;
		// Passes gui_forget_popup_focus the current holder, whichever widget that is.
		gui_forget_popup_focus(gui_get_popup_focus());
		gui_gesture_recognizer::s_active_gestures.clear();
	}

	// Builds a single-click event at the point, stamped with the frame clock; after SetUp the time
	// is 100.
	static click_event_info_t ev(float x, float y, int button = 0)
	{
		return click_event_info_t{x, y, button, 1, double(xtim.elapsed.load())};
	}
};

} // namespace gui_test

#endif
