// Gesture recognizers' state tests and reset walk, the keyboard request and
// the popup focus.

#include <gtest/gtest.h>

#include "gui_fakes.h"

using namespace gui_test;

namespace {

// Gesture tests run on the GuiTest fixture, so each case starts with an empty journal, no popup
// focus and an empty active gesture set.
class Gestures : public GuiTest {};

// Each row gives a recognizer state and the answers expected for it: whether a press and a move
// are wanted, is_active and is_resettable. States 0 to 3 want a press, 1 to 3 also want a move,
// and 2 to 4 count as active. 4 to 6 are resettable, while 7 and -1 answer false to everything.
// Traced on row 4: no press or move is wanted, yet the recognizer is both active and resettable.
TEST_F(Gestures, TheStateTable)
{
	struct {
		int state;
		bool press, move, active, resettable;
	} rows[] = {
		{0, true, false, false, false}, {1, true, true, false, false},	 {2, true, true, true, false},
		{3, true, true, true, false},	{4, false, false, true, true},	 {5, false, false, false, true},
		{6, false, false, false, true}, {7, false, false, false, false}, {-1, false, false, false, false},
	};
	const click_event_info_t e{1, 2, 0, 1, 0.0};
	for (const auto& r : rows) {
		fake_recognizer g("g");
		g.state = r.state;
		journal().clear();
		EXPECT_EQ(g.wants_finger_event(true, e), r.press) << r.state;
		// accepts_finger_event is reached only when the state already admits the event, so rows
		// with a false press column leave the journal empty.
		EXPECT_EQ(joined(), r.press ? "g.accepts(down)" : "") << r.state; // asked only past the state test
		journal().clear();
		EXPECT_EQ(g.wants_finger_event(false, e), r.move) << r.state;
		EXPECT_EQ(joined(), r.move ? "g.accepts(move)" : "") << r.state;
		EXPECT_EQ(g.is_active(), r.active) << r.state;
		EXPECT_EQ(g.is_resettable(), r.resettable) << r.state;
		g.tracked.push_back(e);
		EXPECT_FALSE(g.is_resettable()) << r.state; // never while it follows a press
		// With accepts false, a press is refused even in states 0 to 3, which pass the state test.
		g.accepts = false;
		EXPECT_FALSE(g.wants_finger_event(true, e)) << r.state;
	}
}

// Only the recognizer in state 4 with no tracked presses is reset. It goes back to 0, leaves the
// active set and journals one reset. The tracked one at 4 and the running one at 2 are left alone,
// so two members remain.
TEST_F(Gestures, ResetTakesFinishedRecognizersBackToZeroAndOutOfTheSet)
{
	fake_recognizer done("done"), busy("busy"), running("running");
	done.state = 4;
	busy.state = 4;
	busy.tracked.push_back(click_event_info_t{0, 0, 0, 1, 0.0});
	running.state = 2;
	auto& live = gui_gesture_recognizer::s_active_gestures;
	live = {&done, &busy, &running};
	gui_gesture_utils::reset_resettable_gestures();
	EXPECT_EQ(done.state, 0);
	EXPECT_EQ(live.count(&done), 0u);
	EXPECT_EQ(busy.state, 4);
	EXPECT_EQ(running.state, 2);
	EXPECT_EQ(live.size(), 2u);
	EXPECT_EQ(joined(), "done.reset");
}

// The first recognizer's reset erases the other from the set while reset_resettable_gestures is
// still walking it. The walk is expected to skip the erased one: it keeps state 5 and is never
// reset, and the set still ends empty.
TEST_F(Gestures, ARecognizerRemovedDuringTheResetWalkIsSkipped)
{
	fake_recognizer a("a"), b("b");
	a.state = b.state = 5;
	auto& live = gui_gesture_recognizer::s_active_gestures;
	live = {&a, &b};
	// Whichever comes first in the set takes the other out.
	gui_gesture_recognizer* first = *live.begin();
	fake_recognizer* other = first == &a ? &b : &a;
	static_cast<fake_recognizer*>(first)->on_reset = [other] {
		gui_gesture_recognizer::s_active_gestures.erase(other);
	};
	gui_gesture_utils::reset_resettable_gestures();
	EXPECT_EQ(joined(), static_cast<fake_recognizer*>(first)->name + ".reset");
	EXPECT_EQ(other->state, 5);
	EXPECT_TRUE(live.empty());
}

// The hook reads the state, the tracked presses and set membership from inside reset_state. All
// three must already be cleared when reset_internal calls it.
TEST_F(Gestures, ResetInternalClearsStateAndPressesBeforeTheKindsReset)
{
	fake_recognizer g("g");
	g.state = 6;
	g.tracked.push_back(click_event_info_t{0, 0, 0, 1, 0.0});
	gui_gesture_recognizer::s_active_gestures.insert(&g);
	g.on_reset = [&g] {
		note("state=" + std::to_string(g.state) + " tracked=" + std::to_string(g.tracked.size()) +
		     " in_set=" + std::to_string(gui_gesture_recognizer::s_active_gestures.count(&g)));
	};
	g.reset_internal();
	EXPECT_EQ(joined(), "g.reset state=0 tracked=0 in_set=0");
}

// Taking the focus again for its holder calls no one. Another taker makes the previous holder's
// lose_popup_focus run. Taking it for nullptr tells b, the holder then, and leaves no focus.
TEST_F(Gestures, PopupFocusTakenTwiceTellsNoOneAndAnotherTakerTellsTheHolder)
{
	fake_widget a("a", nullptr, 0, 0, 1, 1), b("b", nullptr, 0, 0, 1, 1);
	gui_take_popup_focus(&a);
	gui_take_popup_focus(&a);
	EXPECT_EQ(joined(), "");
	EXPECT_EQ(gui_get_popup_focus(), &a);
	gui_take_popup_focus(&b);
	EXPECT_EQ(joined(), "a.lose_popup");
	EXPECT_EQ(gui_get_popup_focus(), &b);
	gui_take_popup_focus(nullptr);
	EXPECT_EQ(joined(), "a.lose_popup b.lose_popup");
	EXPECT_EQ(gui_get_popup_focus(), nullptr);
}

// With nothing held, losing the focus calls no one. Once a holds it, gui_lose_popup_focus(&b)
// still tells a and clears the focus, even though b was named.
TEST_F(Gestures, LosingThePopupFocusClearsWhicheverWidgetHoldsIt)
{
	fake_widget a("a", nullptr, 0, 0, 1, 1), b("b", nullptr, 0, 0, 1, 1);
	gui_lose_popup_focus(&a);
	EXPECT_EQ(joined(), "");
	gui_take_popup_focus(&a);
	gui_lose_popup_focus(&b);
	EXPECT_EQ(joined(), "a.lose_popup");
	EXPECT_EQ(gui_get_popup_focus(), nullptr);
}

// A new gui_keyboard starts with no focus request, and take_focus sets the flag.
TEST_F(Gestures, TheKeyboardRequest)
{
	gui_keyboard k;
	EXPECT_FALSE(k.focus_request);
	k.take_focus();
	EXPECT_TRUE(k.focus_request);
}

} // namespace
