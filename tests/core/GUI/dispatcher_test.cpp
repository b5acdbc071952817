// The event dispatcher over recording fake widgets, controllers, drags and
// recognizers: the production path (no controller), presses with the menu
// strip, double clicks, focus and yielding, drag and drop, gestures, tips and
// cursors, and objects destroyed while the dispatcher refers to them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui_fakes.h"
#include "platform/window/WIN_events.h"

using namespace gui_test;

namespace {

// Every dispatcher field and entry used here is a static member reached through this alias, so
// state set in one test persists until the fixture resets it.
typedef gui_event_dispatcher D;

// A snapshot of the dispatcher's whole state, for "nothing changed".
struct dispatcher_state {
	// Each array holds one slot per button: index 0 is the left button and 1 the right, matching
	// the "left" and "right" entries below.
	gui_widget* mouse_focus[2];
	float recent_x[2], recent_y[2], orig_x[2], orig_y[2], down_time[2];
	gui_drag_data* drag_focus[2];
	gui_widget* drop_focus[2];
	int drop_accept[2];
	std::vector<gui_widget*> widgets[2];
	std::vector<gui_gesture_recognizer*> gestures[2];
	gui_widget* popup;

	// Copies every static field for both buttons, plus the popup focus, so that comparing a later
	// snapshot with == shows whether any entry wrote to the state; the vectors are copied by
	// value, so later edits to the live lists still show up.
	static dispatcher_state now()
	{
		dispatcher_state s;
		for (int b = 0; b < 2; ++b) {
			s.mouse_focus[b] = D::mouse_focus[b];
			s.recent_x[b] = D::recent_x[b];
			s.recent_y[b] = D::recent_y[b];
			s.orig_x[b] = D::orig_x[b];
			s.orig_y[b] = D::orig_y[b];
			s.down_time[b] = D::down_time[b];
			s.drag_focus[b] = D::drag_focus[b];
			s.drop_focus[b] = D::drop_focus[b];
			s.drop_accept[b] = D::drop_accept[b];
			s.widgets[b] = D::click_eligible_widgets[b];
			s.gestures[b] = D::click_eligible_gestures[b];
		}
		// The popup focus is not a D:: member; it is read through its getter.
		s.popup = gui_get_popup_focus();
		return s;
	}
	// Floats are compared exactly, which fits here because the check is for values left untouched,
	// not values computed.
	bool operator==(const dispatcher_state& o) const
	{
		for (int b = 0; b < 2; ++b)
			if (mouse_focus[b] != o.mouse_focus[b] || recent_x[b] != o.recent_x[b] ||
			    recent_y[b] != o.recent_y[b] || orig_x[b] != o.orig_x[b] || orig_y[b] != o.orig_y[b] ||
			    down_time[b] != o.down_time[b] || drag_focus[b] != o.drag_focus[b] ||
			    drop_focus[b] != o.drop_focus[b] || drop_accept[b] != o.drop_accept[b] ||
			    widgets[b] != o.widgets[b] || gestures[b] != o.gestures[b])
				return false;
		return popup == o.popup;
	}
};

// Uses GuiTest unchanged: unlike DispatcherTree, it pushes no controller onto the controller
// stack.
class Dispatcher : public GuiTest {};

// ---------------------------------------------------------------------------
// The production path: the installer pushes no controller.

TEST_F(Dispatcher, WithNoControllerEveryEntryPassesTheEventBackAndChangesNothing)
{
	// State left from elsewhere, which no entry may touch.
	fake_widget w("w", nullptr, 0, 0, 1024, 768);
	// Nonzero values go into both button slots, the lists and the popup focus, so a write to any
	// of them breaks the snapshot comparison.
	fake_drag drag("drag");
	fake_recognizer g("g");
	D::mouse_focus[0] = &w;
	D::orig_x[0] = 7;
	D::orig_y[1] = 9;
	D::recent_x[1] = 3;
	D::down_time[0] = 42;
	D::drag_focus[1] = &drag;
	D::drop_focus[1] = &w;
	D::drop_accept[1] = 1;
	D::click_eligible_widgets[0] = {&w};
	D::click_eligible_gestures[1] = {&g};
	gui_take_popup_focus(&w);
	const dispatcher_state before = dispatcher_state::now();

	// Known values let the checks after the loop show that the tip and cursor entries left the
	// caller's outputs alone.
	std::string tip = "tip";
	int cursor = 3;
	struct entry {
		const char* name;
		std::function<int()> call;
	};
	// Covers every entry, including the third button and a press at y 760 inside the menu strip;
	// each must answer 1, passing the event back.
	const entry entries[] = {
		{"down left", [] { return D::event_mouse_down(ev(10, 10, 0), 1); }},
		{"down right", [] { return D::event_mouse_down(ev(10, 10, 1), 1); }},
		{"down other", [] { return D::event_mouse_down(ev(10, 10, 2), 1); }},
		{"down in the menu strip", [] { return D::event_mouse_down(ev(10, 760, 0), 1); }},
		{"drag left", [] { return D::event_mouse_drag(ev(20, 20, 0)); }},
		{"drag right", [] { return D::event_mouse_drag(ev(20, 20, 1)); }},
		{"up left", [] { return D::event_mouse_up(ev(20, 20, 0)); }},
		{"up right", [] { return D::event_mouse_up(ev(20, 20, 1)); }},
		{"up other", [] { return D::event_mouse_up(ev(20, 20, 2)); }},
		{"move",
		 [] {
			 // The move entry's result is not checked here, so the lambda returns 1 to fit the
			 // shared check.
			 D::event_mouse_move(30, 30);
			 return 1;
		 }},
		{"wheel", [] { return D::event_mouse_wheel(30, 30, -2); }},
		{"tip", [&tip] { return D::event_help_tip(30, 30, &tip); }},
		{"cursor", [&cursor] { return D::event_cursor_adjust(30, 30, &cursor); }},
	};
	// Each entry must answer 1, leave the snapshot equal, call no unfocus, and leave the journal
	// empty, meaning no fake recorded a call.
	for (const entry& e : entries) {
		EXPECT_EQ(e.call(), 1) << e.name;
		EXPECT_TRUE(dispatcher_state::now() == before) << e.name;
		EXPECT_EQ(unfocus_calls(), 0) << e.name;
		EXPECT_EQ(joined(), "") << e.name;
	}
	EXPECT_EQ(tip, "tip");
	EXPECT_EQ(cursor, 3);
	// Releases the popup focus taken above, so it does not leak into later tests.
	gui_forget_popup_focus(&w);
}

// ---------------------------------------------------------------------------
// Presses

class DispatcherTree : public GuiTest {
protected:
	// The root covers the whole 1024 by 768 area with id 1, and its controller is pushed onto the
	// stack; with a controller present, the press tests below reach the widget tree.
	void SetUp() override
	{
		GuiTest::SetUp();
		root = std::make_unique<fake_widget>("root", nullptr, 0, 0, 1024, 768);
		ctl = std::make_unique<fake_controller>("ctl", root.get());
		root->id = 1;
		gui_widget_controller::controller_stack.push_back(ctl.get());
	}
	void TearDown() override
	{
		// Off the stack before the controller goes; children first.
		reset_toolkit();
		// extra holds widgets in creation order, and child() needs its parent to exist already, so
		// walking backwards destroys every child before its parent.
		for (auto it = extra.rbegin(); it != extra.rend(); ++it)
			it->reset();
		ctl.reset();
		root.reset();
		GuiTest::TearDown();
	}
	// The rectangle is left, bottom, right, top. The id is the number the controller reports, as
	// in ctl.gained(3) for a widget made with id 3.
	fake_widget* child(const std::string& name, gui_widget* parent, int l, int b, int r, int t, int id)
	{
		extra.push_back(std::make_unique<fake_widget>(name, parent, l, b, r, t));
		extra.back()->id = id;
		return extra.back().get();
	}
	std::unique_ptr<fake_widget> root;
	std::unique_ptr<fake_controller> ctl;
	std::vector<std::unique_ptr<fake_widget>> extra;
};

// A press at y 750.5 lies in the menu strip. In the default sub-window it returns 1 and reaches no
// widget; with cur_win set to 994, the same press reaches root, which takes it, so the controller
// gains id 1 and unfocus runs once.
TEST_F(DispatcherTree, APressInTheMenuStripOfSubWindowZeroIsPassedBackButOfferedInAModalOne)
{
	root->down_answer = gui_ate_it;
	EXPECT_EQ(D::event_mouse_down(ev(500, 750.5f), 1), 1);
	EXPECT_EQ(joined(), "");
	EXPECT_EQ(unfocus_calls(), 0);

	wins.cur_win = 994;
	EXPECT_EQ(D::event_mouse_down(ev(500, 750.5f), 1), 0);
	EXPECT_EQ(joined(), "root.down(500,750.5,0,1) ctl.gained(1)");
	EXPECT_EQ(unfocus_calls(), 1);
	EXPECT_EQ(D::mouse_focus[0], root.get());
}

// menu_answer() set to 1 makes a press pass back even though root would eat it, and every event of
// button 2 passes back as well; none reaches a widget.
TEST_F(DispatcherTree, APressOnAnOpenMenuOrOfAnotherButtonIsPassedBack)
{
	root->down_answer = gui_ate_it;
	menu_answer() = 1;
	EXPECT_EQ(D::event_mouse_down(ev(500, 300), 1), 1);
	menu_answer() = 0;
	EXPECT_EQ(D::event_mouse_down(ev(500, 300, 2), 1), 1);
	EXPECT_EQ(D::event_mouse_drag(ev(500, 300, 2)), 1);
	EXPECT_EQ(D::event_mouse_up(ev(500, 300, 2)), 1);
	EXPECT_EQ(joined(), "");
}

// Before the shell fills the toolkit's host record (and in programs without
// it) no menu is open and no immediate-mode widget holds the focus: a press
// reaches the tree.
TEST_F(DispatcherTree, WithAnEmptyHostRecordAPressReachesTheTree)
{
	// Replaces the host record with a value-initialized one.
	GUI_get_host() = GUI_host{};
	root->down_answer = gui_ate_it;
	EXPECT_EQ(D::event_mouse_down(ev(500, 300), 1), 0);
	EXPECT_EQ(joined(), "root.down(500,300,0,1) ctl.gained(1)");
	EXPECT_EQ(D::mouse_focus[0], root.get());
}

TEST_F(DispatcherTree, ASecondPressCloseByWithinTheIntervalCountsOneClickMore)
{
	const float interval = WIN_get_double_click_time();
	struct {
		float dx, dy, dt;
		int second_button;
		int clicks;
	} cases[] = {
		{2.9f, 0, 0.1f, 0, 2},		// truncated to 2
		{-2.9f, 2.5f, 0.1f, 0, 2},	// both ways
		{3.0f, 0, 0.1f, 0, 1},		// 3 apart
		{0, 3.2f, 0.1f, 0, 1},		// vertically
		{0, 0, interval + 0.05f, 0, 1}, // too late
		{0, 0, 0.1f, 1, 1},		// the other button
	};
	root->down_answer = gui_ate_it;
	for (const auto& c : cases) {
		// Each case starts from a fresh dispatcher so no click count carries over; the reset also
		// empties the controller stack, as TearDown relies on, so the controller is pushed again.
		reset_toolkit();
		gui_widget_controller::controller_stack.push_back(ctl.get());
		// Fixing the clock at 100 makes dt the only time between the two presses.
		xtim.elapsed = 100.0f;
		D::event_mouse_down(ev(100, 100, 0), 1);
		D::event_mouse_up(ev(100, 100, 0));
		// Clearing here means only the second press's records are searched.
		journal().clear();
		xtim.elapsed = 100.0f + c.dt;
		D::event_mouse_down(ev(100 + c.dx, 100 + c.dy, c.second_button), 1);
		const std::string want = "root.down(" + f1(100 + c.dx) + "," + f1(100 + c.dy) + "," +
					 std::to_string(c.second_button) + "," + std::to_string(c.clicks) + ")";
		// The test uses find rather than equality because the journal also holds the controller's
		// records.
		EXPECT_NE(joined().find(want), std::string::npos) << joined() << " wanted " << want;
		// The release leaves no button held down for the next case.
		D::event_mouse_up(ev(100, 100, c.second_button));
	}
}

// root offers the press to a, b and root in that order. a passes, b eats it, so root is never
// offered it and the controller gains b's id 3.
TEST_F(DispatcherTree, TheFirstWidgetThatEatsThePressTakesItAndIsToldOfDragAndRelease)
{
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_widget* b = child("b", root.get(), 0, 0, 500, 768, 3);
	root->collect = {a, b, root.get()};
	b->down_answer = gui_ate_it;
	EXPECT_EQ(D::event_mouse_down(ev(10, 20), 1), 0);
	EXPECT_EQ(joined(), "a.down(10,20,0,1) b.down(10,20,0,1) ctl.gained(3)");
	EXPECT_EQ(D::mouse_focus[0], b);
	EXPECT_EQ(D::orig_x[0], 10);
	EXPECT_EQ(D::down_time[0], 100.0f);

	journal().clear();
	// Drags and the release go only to the focus widget; the release also clears the focus and the
	// eligible list, and the controller loses id 3.
	EXPECT_EQ(D::event_mouse_drag(ev(12, 22)), 0);
	EXPECT_EQ(D::recent_x[0], 12);
	EXPECT_EQ(D::event_mouse_up(ev(13, 23)), 0);
	EXPECT_EQ(joined(), "b.drag(12,22,0) b.up(13,23,0) ctl.lost(3)");
	EXPECT_EQ(D::mouse_focus[0], nullptr);
	EXPECT_TRUE(D::click_eligible_widgets[0].empty());

	// Nobody eats it: not taken.
	b->down_answer = gui_pass_it_up;
	// When no widget eats the press, the dispatcher passes it back and sets no focus.
	EXPECT_EQ(D::event_mouse_down(ev(10, 20), 1), 1);
	EXPECT_EQ(D::mouse_focus[0], nullptr);
}

// A focus widget with no parent gets a cancel instead of an up, and the controller records no
// loss.
TEST_F(DispatcherTree, AFocusWidgetThatLeftTheTreeIsCancelledAtTheRelease)
{
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	a->down_answer = gui_ate_it;
	D::event_mouse_down(ev(10, 20), 1);
	a->parent = nullptr; // detached, still alive
	journal().clear();
	EXPECT_EQ(D::event_mouse_up(ev(10, 20)), 0);
	EXPECT_EQ(joined(), "a.cancel(0)");
	// Reattaching the widget lets TearDown destroy it as part of the tree.
	a->parent = root.get();
}

// mid does not accept yielded clicks, so the yield skips it and goes to root. root gets a new
// press at the current point with a click count of 1, and its {1, 0} answer keeps the focus;
// orig_x moves to 105.01.
TEST_F(DispatcherTree, AFocusWidgetYieldsPastFiveUnitsToTheNearestAncestorThatAcceptsAndAnyAnswerButPassTakesIt)
{
	root->drag_yield_flags = accepts_yielded_clicks;
	fake_widget* mid = child("mid", root.get(), 0, 0, 1024, 768, 2);
	fake_widget* leaf = child("leaf", mid, 0, 0, 1024, 768, 3);
	leaf->drag_yield_flags = yield_horizontal_drag;
	root->collect = {leaf};
	leaf->down_answer = gui_ate_it;
	root->down_answer = gui_event_result{1, 0};

	EXPECT_EQ(D::event_mouse_down(ev(100, 100), 1), 0);
	journal().clear();
	D::event_mouse_drag(ev(105.0f, 130)); // 5.0 across, any distance up
	EXPECT_EQ(joined(), "leaf.drag(105,130,0)");
	journal().clear();
	// This is 5.01 across, past the five-unit limit, so leaf yields.
	D::event_mouse_drag(ev(105.01f, 130));
	EXPECT_EQ(joined(), "leaf.cancel(0) root.down(105.01,130,0,1) ctl.lost(3) ctl.gained(1)");
	EXPECT_EQ(D::mouse_focus[0], root.get());
	EXPECT_EQ(D::orig_x[0], 105.01f);
	// The release ends this press so the next press starts clean.
	D::event_mouse_up(ev(105, 130));

	// The same {1, 0} answer does not take a press.
	root->collect = {root.get()};
	journal().clear();
	EXPECT_EQ(D::event_mouse_down(ev(100, 100), 1), 1);
	EXPECT_EQ(D::mouse_focus[0], nullptr);
}

// When leaf's drag answer passes the event up, root takes over after a move of only one unit; leaf
// still sees the drag first but gets no cancel.
TEST_F(DispatcherTree, AClickDragPassedUpGoesToTheAncestorWithoutACancel)
{
	root->drag_yield_flags = accepts_yielded_clicks;
	root->down_answer = gui_ate_it;
	fake_widget* leaf = child("leaf", root.get(), 0, 0, 1024, 768, 3);
	leaf->down_answer = gui_ate_it;
	leaf->drag_answer = gui_pass_it_up;
	root->collect = {leaf};
	D::event_mouse_down(ev(100, 100), 1);
	journal().clear();
	D::event_mouse_drag(ev(101, 100));
	EXPECT_EQ(joined(), "leaf.drag(101,100,0) root.down(101,100,0,1) ctl.lost(3) ctl.gained(1)");
}

// ---------------------------------------------------------------------------
// Drag and drop

TEST_F(DispatcherTree, ADragStartedInAPressTracksItsTargetAndDropsThenFinishesLast)
{
	// a covers the left half and b the right half. a starts a button-0 drag from inside its press,
	// and b accepts drops.
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_widget* b = child("b", root.get(), 500, 0, 1024, 768, 3);
	fake_drag drag("drag");
	a->on_click_down = [&drag] { D::gui_do_drag(&drag, 0); };
	b->accept = 1;

	// The press ends at once: nobody else is offered it, no focus, no lists.
	EXPECT_EQ(D::event_mouse_down(ev(100, 100), 1), 0);
	EXPECT_EQ(joined(), "a.down(100,100,0,1)");
	EXPECT_EQ(D::drag_focus[0], &drag);
	EXPECT_EQ(D::mouse_focus[0], nullptr);
	EXPECT_TRUE(D::click_eligible_widgets[0].empty());

	journal().clear();
	// The first move over a target records enter, a later move inside the same target records
	// over, and leaving a target records exit. On release, the drop comes before succeeded, and
	// finished is last.
	EXPECT_EQ(D::event_mouse_drag(ev(110, 100)), 0);
	EXPECT_EQ(D::event_mouse_drag(ev(600, 100)), 0);
	EXPECT_EQ(D::event_mouse_drag(ev(610, 100)), 0);
	EXPECT_EQ(D::event_mouse_up(ev(610, 100)), 0);
	EXPECT_EQ(joined(), "a.enter a.exit b.enter b.over b.drop drag.succeeded drag.finished");

	// The finished drag forgets its target and answer.
	EXPECT_EQ(D::drag_focus[0], nullptr);
	EXPECT_EQ(D::drop_focus[0], nullptr);
	EXPECT_EQ(D::drop_accept[0], 0);
}

// The drag starts directly on button 1, not from inside a press. The expected order is the
// target's enter, then failed, then the target's exit, then finished.
TEST_F(DispatcherTree, ADropThatIsNotAcceptedOrHasNoTargetFails)
{
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_drag drag("drag");
	a->accept = 0;

	D::gui_do_drag(&drag, 1);
	D::event_mouse_drag(ev(100, 100, 1));
	D::event_mouse_up(ev(100, 100, 1));
	EXPECT_EQ(joined(), "a.enter drag.failed a.exit drag.finished");

	journal().clear();
	D::gui_do_drag(&drag, 1);
	D::event_mouse_drag(ev(2000, 100, 1)); // outside the window: no target
	D::event_mouse_up(ev(2000, 100, 1));
	EXPECT_EQ(joined(), "drag.failed drag.finished");
}

// Only buttons 0 and 1 start a drag; both slots stay empty.
TEST_F(DispatcherTree, ADragOfAnotherButtonThanLeftOrRightIsIgnored)
{
	fake_drag drag("drag");
	D::gui_do_drag(&drag, 2);
	D::gui_do_drag(&drag, -1);
	EXPECT_EQ(D::drag_focus[0], nullptr);
	EXPECT_EQ(D::drag_focus[1], nullptr);
}

// ---------------------------------------------------------------------------
// Tips, cursors, wheel, hover

TEST_F(DispatcherTree, ATipOrCursorWrittenButNotTakenIsRestored)
{
	// When a widget writes the tip or cursor but does not eat the event, the dispatcher puts back
	// the caller's value and returns 1; only a taken answer keeps what was written and returns 0.
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	a->tip_text = "scribble";
	root->cursor_write = 9; // written, but not answered

	std::string tip = "caller's";
	int cursor = 4;
	EXPECT_EQ(D::event_help_tip(10, 10, &tip), 1);
	EXPECT_EQ(tip, "caller's");
	EXPECT_EQ(D::event_cursor_adjust(10, 10, &cursor), 1);
	EXPECT_EQ(cursor, 4);

	a->tip_answer = gui_ate_it;
	root->cursor_answer = 1;
	EXPECT_EQ(D::event_help_tip(10, 10, &tip), 0);
	EXPECT_EQ(tip, "scribble");
	EXPECT_EQ(D::event_cursor_adjust(10, 10, &cursor), 0);
	EXPECT_EQ(cursor, 9);
}

// hidden would eat the wheel, but it is not visible, so it is skipped. The wheel goes from the
// deepest visible widget upward and stops at the first widget that eats it.
TEST_F(DispatcherTree, TheWheelGoesToTheDeepestVisibleWidgetThatScrolls)
{
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_widget* hidden = child("hidden", a, 0, 0, 500, 768, 3);
	hidden->vis = 0;
	hidden->wheel_answer = gui_ate_it;
	EXPECT_EQ(D::event_mouse_wheel(10, 10, 3), 1);
	EXPECT_EQ(joined(), "a.wheel(3) root.wheel(3)");
	journal().clear();
	a->wheel_answer = gui_ate_it;
	EXPECT_EQ(D::event_mouse_wheel(10, 10, 3), 0);
	EXPECT_EQ(joined(), "a.wheel(3)");
}

// b holds the popup focus, so it hears first and only once, even though it also lies under the
// point; far, spanning x 600 to 700, hears nothing.
TEST_F(DispatcherTree, HoverReachesEveryWidgetUnderThePointAndThePopupOnce)
{
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_widget* b = child("b", root.get(), 0, 0, 500, 768, 3);
	child("far", root.get(), 600, 0, 700, 768, 4);
	gui_take_popup_focus(b);
	D::event_mouse_move(10, 10);
	EXPECT_EQ(joined(), "b.hover a.hover root.hover");
	(void)a;
}

// Tracing the rule: (100,100) on a's lower-left corner hits a. (200,150) on a's right edge falls
// to root. (250,250) is inside inner's rectangle but outside a, so inner is clipped away and the
// point falls to root.
TEST_F(DispatcherTree, TheHitRuleClipsAChildByItsParentAndIncludesOnlyTheLowerLeftEdges)
{
	fake_widget* a = child("a", root.get(), 100, 100, 200, 200, 2);
	fake_widget* inner = child("inner", a, 150, 150, 400, 400, 3); // sticks out of a
	(void)inner;
	struct {
		float x, y;
		const char* deepest;
	} cases[] = {
		{100, 100, "a"},    {199.9f, 199.9f, "inner"}, {200, 150, "root"},
		{250, 250, "root"}, {99.9f, 150, "root"},
	};
	for (const auto& c : cases) {
		journal().clear();
		D::event_mouse_wheel(c.x, c.y, 1);
		// No fake eats the wheel by default, so the first record is the deepest widget hit.
		EXPECT_EQ(journal().front(), std::string(c.deepest) + ".wheel(1)") << c.x << "," << c.y;
	}
}

// ---------------------------------------------------------------------------
// Gestures in the dispatch

TEST_F(DispatcherTree, AGestureThatBecomesActiveTakesThePressAndOneThatDoesNotWantItLeaves)
{
	// tap is set to state 2 after a finger down, pan refuses, and shy's delegate says no, so shy
	// records nothing. tap taking the press keeps a from being offered it and sets no mouse focus.
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_recognizer tap("tap"), pan("pan"), shy("shy");
	fake_delegate no;
	no.answer = false;
	shy.delegate = &no; // never joins
	pan.accepts = false;
	tap.state_after_down = 2;
	a->gestures = {&tap, &pan, &shy};
	a->down_answer = gui_ate_it;

	EXPECT_EQ(D::event_mouse_down(ev(10, 10), 1), 0);
	// Walked from the last attached; the widgets are not offered the press.
	EXPECT_EQ(joined(), "pan.accepts(down) tap.accepts(down) tap.finger_down");
	EXPECT_EQ(D::click_eligible_gestures[0], std::vector<gui_gesture_recognizer*>{&tap});
	EXPECT_EQ(D::mouse_focus[0], nullptr);

	journal().clear();
	D::event_mouse_up(ev(10, 10));
	// The release reaches tap as a move check, then finger_up, and it empties the eligible list.
	EXPECT_EQ(joined(), "tap.accepts(move) tap.finger_up");
	EXPECT_TRUE(D::click_eligible_gestures[0].empty());
	// The recognizers are local to this test and are destroyed before a, so a must not keep
	// pointers to them.
	a->gestures.clear();
}

TEST_F(DispatcherTree, AGestureThatBecomesActiveDuringADragCancelsTheFocusWidget)
{
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	fake_recognizer pan("pan");
	// After a finger down in state 1, a still takes the press. When a move puts pan in state 3, a
	// is cancelled without getting the drag, and the focus is cleared.
	pan.state_after_down = 1;
	pan.state_after_move = 3;
	a->gestures = {&pan};
	a->down_answer = gui_ate_it;
	EXPECT_EQ(D::event_mouse_down(ev(10, 10), 1), 0);
	EXPECT_EQ(D::mouse_focus[0], a);
	journal().clear();
	D::event_mouse_drag(ev(40, 10));
	EXPECT_EQ(joined(), "pan.accepts(move) pan.finger_move a.cancel(0)");
	EXPECT_EQ(D::mouse_focus[0], nullptr);
	a->gestures.clear();
}

// ---------------------------------------------------------------------------
// Objects that go away

TEST_F(DispatcherTree, AWidgetDestroyedDuringTheOfferIsNotOffered)
{
	// b is owned here, not by extra, so a's press handler can destroy it. The offer then skips b
	// and goes on to root, which passes, so the result is 1.
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	auto b = std::make_unique<fake_widget>("b", root.get(), 0, 0, 500, 768);
	b->down_answer = gui_ate_it;
	root->collect = {a, b.get(), root.get()};
	a->on_click_down = [&b] { b.reset(); };
	EXPECT_EQ(D::event_mouse_down(ev(10, 10), 1), 1);
	EXPECT_EQ(joined(), "a.down(10,10,0,1) root.down(10,10,0,1)");
}

TEST_F(DispatcherTree, ADestroyedFocusWidgetOrDropTargetIsForgottenAndNeverCalled)
{
	// Destroying a clears the mouse focus, the drop target and the popup focus, and removes a from
	// root's children. Afterward, the button-0 release records nothing, not even the controller's
	// loss, and the button-1 drag fails for lack of a target.
	auto a = std::make_unique<fake_widget>("a", root.get(), 0, 0, 500, 768);
	a->down_answer = gui_ate_it;
	a->accept = 1;
	D::event_mouse_down(ev(10, 10), 1);
	ASSERT_EQ(D::mouse_focus[0], a.get());
	fake_drag drag("drag");
	D::gui_do_drag(&drag, 1);
	D::event_mouse_drag(ev(10, 10, 1));
	ASSERT_EQ(D::drop_focus[1], a.get());
	gui_take_popup_focus(a.get());

	a.reset();
	EXPECT_EQ(D::mouse_focus[0], nullptr);
	EXPECT_EQ(D::drop_focus[1], nullptr);
	EXPECT_EQ(gui_get_popup_focus(), nullptr);
	EXPECT_TRUE(root->children.empty());
	journal().clear();
	D::event_mouse_up(ev(10, 10, 0));
	D::event_mouse_up(ev(10, 10, 1));
	EXPECT_EQ(joined(), "drag.failed drag.finished");
}

TEST_F(DispatcherTree, ADragDestroyedByItsDropIsNotToldMore)
{
	// The drop handler destroys the drag, so after a.drop neither succeeded nor finished is
	// recorded, and drag_focus is cleared.
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	a->accept = 1;
	auto drag = std::make_unique<fake_drag>("drag");
	a->on_drop = [&drag] { drag.reset(); };
	D::gui_do_drag(drag.get(), 0);
	D::event_mouse_drag(ev(10, 10));
	journal().clear();
	EXPECT_EQ(D::event_mouse_up(ev(10, 10)), 0);
	EXPECT_EQ(joined(), "a.drop");
	EXPECT_EQ(D::drag_focus[0], nullptr);
}

TEST_F(DispatcherTree, ADestroyedRecognizerLeavesTheEligibleListsAndTheActiveSet)
{
	// The press makes g eligible, and it is also put into the active set by hand. a's list is
	// cleared before g is destroyed, so a holds no pointer to it; the destruction alone must empty
	// both the list and the set.
	fake_widget* a = child("a", root.get(), 0, 0, 500, 768, 2);
	auto g = std::make_unique<fake_recognizer>("g");
	a->gestures = {g.get()};
	D::event_mouse_down(ev(10, 10), 1);
	gui_gesture_recognizer::s_active_gestures.insert(g.get());
	ASSERT_EQ(D::click_eligible_gestures[0].size(), 1u);
	a->gestures.clear();
	g.reset();
	EXPECT_TRUE(D::click_eligible_gestures[0].empty());
	EXPECT_TRUE(gui_gesture_recognizer::s_active_gestures.empty());
	journal().clear();
	D::event_mouse_up(ev(10, 10));
	EXPECT_EQ(joined(), "");
}

TEST_F(DispatcherTree, APopupThatEatsThePressKeepsItEvenWhenItClosedItself)
{
	// The popup closes itself from inside its own press handler yet keeps the press: other, which
	// would eat it, is never offered it, and the controller gains the popup's id 5.
	fake_widget* popup = child("popup", root.get(), 0, 0, 100, 100, 5);
	fake_widget* other = child("other", root.get(), 0, 0, 1024, 768, 6);
	other->down_answer = gui_ate_it;
	gui_take_popup_focus(popup);
	popup->down_answer = gui_ate_it;
	popup->on_click_down = [popup] { gui_lose_popup_focus(popup); };
	EXPECT_EQ(D::event_mouse_down(ev(10, 10), 1), 0);
	EXPECT_EQ(joined(), "popup.down(10,10,0,1) popup.lose_popup ctl.gained(5)");
	EXPECT_EQ(D::mouse_focus[0], popup);
}

} // namespace
