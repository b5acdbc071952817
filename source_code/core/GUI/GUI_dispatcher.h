#ifndef GUI_DISPATCHER_H
#define GUI_DISPATCHER_H

// The retained toolkit's event dispatcher: the window's mouse, wheel, hover,
// cursor and help-tip events go to the widget tree of the topmost widget
// controller. Every entry answers 1 when no widget took the event (the caller
// then handles it itself), 0 when the toolkit consumed it. The installer
// pushes no controller, so every event comes back. Main thread only.

#include <string>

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

// The two-word result of a widget's event operation.
struct gui_event_result {
	int a;
	int b;
	bool operator==(const gui_event_result& o) const { return a == o.a && b == o.b; }
};
extern const gui_event_result gui_pass_it_up; // {0, 0}: not handled, an ancestor may have it
extern const gui_event_result gui_ate_it;     // {1, 1}: handled

class gui_event_dispatcher {
public:
	static int event_mouse_down(const click_event_info_t& event, int click_count);
	static int event_mouse_drag(const click_event_info_t& event);
	static int event_mouse_up(const click_event_info_t& event);
	static void event_mouse_move(float x, float y);
	static int event_mouse_wheel(float x, float y, int delta);
	// The tip and the cursor code are left as they came in unless a widget
	// answers.
	static int event_help_tip(float x, float y, std::string* tip);
	static int event_cursor_adjust(float x, float y, int* cursor);
};

#endif
