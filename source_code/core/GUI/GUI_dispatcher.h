#ifndef GUI_DISPATCHER_H
#define GUI_DISPATCHER_H

// The retained toolkit's event dispatcher: the window's mouse, wheel, hover,
// cursor and help-tip events go to the widget tree of the topmost widget
// controller. Every entry answers 1 when no widget took the event (the caller
// then handles it itself), 0 when the toolkit consumed it. The installer
// pushes no controller, so every event comes back. Main thread only; the
// static state has no lock.
//
// A press runs: press (the focus chosen by the popup, the gestures or the
// widgets) -> drag steps (the focus widget keeps the click, yields it to an
// ancestor, or loses it when it leaves the tree) -> release (the focus told
// and cleared). A widget that calls gui_do_drag in its click_down starts a
// drag-and-drop: the press ends at once and the drag steps track the drop
// target until the release drops or fails and finishes the drag.
//
// Points are used as the caller gives them (window pixels, y up); widgets,
// drags and recognizers that are destroyed leave every reference the
// dispatcher holds and are never called again.

#include <string>
#include <vector>

class gui_widget;
class gui_gesture_recognizer;

// A press, drag or release: window pixels, y up from the window's bottom
// edge; button 0 left, 1 right, 2 any other; `clicks` is passed on to
// gestures untouched (callers set 1), as is `time`, the frame clock's elapsed
// seconds when the event arrived.
struct click_event_info_t {
	float x;
	float y;
	int button;
	int clicks;
	double time;
};

// The two-word result of a widget's event operation, compared word by word.
struct gui_event_result {
	int a;
	int b;
	bool operator==(const gui_event_result& o) const { return a == o.a && b == o.b; }
};
extern const gui_event_result gui_pass_it_up; // {0, 0}: not handled, an ancestor may have it
extern const gui_event_result gui_ate_it;     // {1, 1}: handled

// One drag-and-drop, owned by the widget that started it. The dispatcher
// calls drop_succeeded (after the target's drop ran) or drop_failed, then
// always drag_finished last. Destroying it ends the drag: it is not called
// again.
class gui_drag_data {
public:
	gui_drag_data() = default;
	gui_drag_data(const gui_drag_data&) = delete;
	gui_drag_data& operator=(const gui_drag_data&) = delete;
	virtual ~gui_drag_data();

	virtual void drop_succeeded() {}
	virtual void drop_failed() {}
	virtual void drag_finished() {}
};

class gui_event_dispatcher {
public:
	// Entry points. The window delegate offers every press and release, a
	// move followed by a drag of each button on every pointer movement, and
	// every wheel step; the help-tip code asks for a cursor and a tip each
	// frame.
	static int event_mouse_down(const click_event_info_t& event, int click_count);
	static int event_mouse_drag(const click_event_info_t& event);
	static int event_mouse_up(const click_event_info_t& event);
	static void event_mouse_move(float x, float y);
	static int event_mouse_wheel(float x, float y, int delta);
	// The tip and the cursor code are left as they came in unless a widget
	// answers.
	static int event_help_tip(float x, float y, std::string* tip);
	static int event_cursor_adjust(float x, float y, int* cursor);

	// Called by a widget from its click_down: `drag` becomes the button's
	// drag in progress. A button other than 0 and 1 is ignored.
	static void gui_do_drag(gui_drag_data* drag, int button);

	// Removes the gesture from the eligible list of the event's button,
	// keeping the order of the others.
	static void gesture_doesnt_want_click(gui_gesture_recognizer* gesture, const click_event_info_t& event);
	// For each button whose eligible gestures hold `gesture` and that has a
	// focus widget: the widget gets click_cancel and the focus is emptied
	// without telling any controller.
	static void cancel_mouse_events_by_gesture(gui_gesture_recognizer* gesture);

	// For the destructors: forget every reference to the object.
	static void forget_widget(gui_widget* w);
	static void forget_drag(gui_drag_data* d);
	static void forget_gesture(gui_gesture_recognizer* g);

	// Per-button state (index 0 left, 1 right), all empty at start.
	static gui_widget* mouse_focus[2];     // the widget that took the current press
	static float recent_x[2], recent_y[2]; // the last point of the press (press and every drag step)
	static float orig_x[2], orig_y[2];     // where the press began (or was last handed up)
	static float down_time[2];	       // the frame clock's elapsed at the last press
	static gui_drag_data* drag_focus[2];   // the drag-and-drop in progress
	static gui_widget* drop_focus[2];      // the widget under the pointer during the drag
	static int drop_accept[2];	       // the drop target's last answer
	static std::vector<gui_widget*> click_eligible_widgets[2];
	static std::vector<gui_gesture_recognizer*> click_eligible_gestures[2];

private:
	// Tells the controllers of the old and the new focus widget (lost, then
	// gained, also for the same widget), then makes `w` the focus.
	static void set_mouse_focus(int button, gui_widget* w);
	// Hands the click of `button` from the focus widget to the nearest
	// ancestor above `from` that accepts yielded clicks and takes it.
	static void hand_click_up(int button, gui_widget* from, float x, float y);
	// The steps of a press: the popup, then the gestures, then the widgets.
	static bool offer_to_popup(float x, float y, int b, int click_count);
	static bool offer_to_gestures(const click_event_info_t& event, const click_event_info_t& translated);
	static void offer_to_widgets(float x, float y, int b, int click_count);
	// The gesture step of a press, a drag or a release.
	static bool run_gestures(const click_event_info_t& event, const click_event_info_t& translated, int phase);
};

#endif
