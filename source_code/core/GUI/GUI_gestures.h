#ifndef GUI_GESTURES_H
#define GUI_GESTURES_H

// Three pieces of shared input state of the retained toolkit: gesture
// recognizers, which can take a press away from the widgets (the dispatcher
// runs them); the keyboard-focus request of a widget that edits text; and the
// popup focus, the one widget (an open popup) that sees presses, hover and
// cursor requests before the widget tree. Main thread only.
//
// Recognizer states as the toolkit tests them (the kinds move between them;
// the toolkit only ever sets 0). Any other value fails every test.
//
//   state  press passes  move/release passes  active  resettable (no press tracked)
//   0      yes           no                   no      no
//   1      yes           yes                  no      no
//   2      yes           yes                  yes     no
//   3      yes           yes                  yes     no
//   4      no            no                   yes     yes
//   5      no            no                   no      yes
//   6      no            no                   no      yes

#include <set>
#include <vector>

#include "core/GUI/GUI_dispatcher.h"

class gui_gesture_recognizer;

// Decides whether a recognizer joins a press.
class gui_gesture_delegate {
public:
	virtual ~gui_gesture_delegate() {}
	virtual bool should_receive(gui_gesture_recognizer* recognizer, const click_event_info_t& event) = 0;
};

class gui_gesture_recognizer {
public:
	gui_gesture_recognizer() : state(0), delegate(nullptr) {}
	// Leaves s_active_gestures and the dispatcher's eligible lists; the
	// widget it is attached to must drop it from its gesture list first.
	virtual ~gui_gesture_recognizer();
	gui_gesture_recognizer(const gui_gesture_recognizer&) = delete;
	gui_gesture_recognizer& operator=(const gui_gesture_recognizer&) = delete;

	// The kind's own handling of a press it accepted, a drag step and a
	// release (translated events).
	virtual void finger_down(const click_event_info_t& event) = 0;
	virtual void finger_move(const click_event_info_t& event) = 0;
	virtual void finger_up(const click_event_info_t& event) = 0;
	// The kind's own test, asked after the state test passed.
	virtual bool accepts_finger_event(bool is_down, const click_event_info_t& event) = 0;
	// The kind's own reset.
	virtual void reset_state() = 0;

	// States 2 to 4.
	bool is_active() const;
	// A press: state at most 3; a move or release: 1 to 3; then the kind's
	// accepts_finger_event. False without asking it when the state fails.
	bool wants_finger_event(bool is_down, const click_event_info_t& event);
	// No tracked press and state 4 to 6.
	bool is_resettable() const;
	// Back to state 0: tracked presses emptied, out of s_active_gestures,
	// then the kind's reset_state.
	void reset_internal();

	int state;
	gui_gesture_delegate* delegate;		 // may be null
	std::vector<click_event_info_t> tracked; // the presses the recognizer follows

	// The recognizers that entered themselves, by pointer value.
	static std::set<gui_gesture_recognizer*> s_active_gestures;
};

class gui_gesture_utils {
public:
	// Resets every recognizer of s_active_gestures that is resettable,
	// walking a copy in set order and skipping those that left meanwhile.
	static void reset_resettable_gestures();
};

// The keyboard-focus part of a text-editing widget.
class gui_keyboard {
public:
	// Asks for the keyboard focus.
	void take_focus() { focus_request = true; }
	bool focus_request = false;
};

// `w` (may be null) becomes the popup focus; another widget that held it is
// told lose_popup_focus first, the one already holding it is not.
void gui_take_popup_focus(gui_widget* w);
// Whichever widget holds the popup focus is told lose_popup_focus and loses
// it; the argument is not consulted.
void gui_lose_popup_focus(gui_widget* w);
// The widget holding the popup focus; null when none.
gui_widget* gui_get_popup_focus();
// For a widget going away: it stops holding the popup focus, untold.
void gui_forget_popup_focus(gui_widget* w);

#endif
