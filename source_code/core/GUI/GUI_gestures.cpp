// Gesture recognizers' state tests and reset, the keyboard-focus request and
// the popup focus.

#include "core/GUI/GUI_gestures.h"

#include "core/GUI/GUI_widgets.h"

std::set<gui_gesture_recognizer*> gui_gesture_recognizer::s_active_gestures;

namespace {
gui_widget* popup_focus = nullptr;
}

gui_gesture_recognizer::~gui_gesture_recognizer()
{
	s_active_gestures.erase(this);
	gui_event_dispatcher::forget_gesture(this);
}

// The tests compare the state unsigned, so a negative state fails them all.
bool gui_gesture_recognizer::is_active() const
{
	return unsigned(state) - 2u <= 2u;
}

bool gui_gesture_recognizer::wants_finger_event(bool is_down, const click_event_info_t& event)
{
	const bool state_ok = is_down ? unsigned(state) <= 3u : unsigned(state) - 1u <= 2u;
	return state_ok && accepts_finger_event(is_down, event);
}

bool gui_gesture_recognizer::is_resettable() const
{
	return tracked.empty() && unsigned(state) - 4u <= 2u;
}

void gui_gesture_recognizer::reset_internal()
{
	state = 0;
	tracked.clear();
	s_active_gestures.erase(this);
	reset_state();
}

void gui_gesture_utils::reset_resettable_gestures()
{
	// A reset may take other recognizers out of the set (or destroy them):
	// those are skipped.
	const std::set<gui_gesture_recognizer*> snapshot = gui_gesture_recognizer::s_active_gestures;
	for (gui_gesture_recognizer* g : snapshot) {
		if (!gui_gesture_recognizer::s_active_gestures.count(g))
			continue;
		if (g->is_resettable())
			g->reset_internal();
	}
}

void gui_take_popup_focus(gui_widget* w)
{
	if (popup_focus && popup_focus != w)
		popup_focus->lose_popup_focus();
	popup_focus = w;
}

void gui_lose_popup_focus(gui_widget*)
{
	if (!popup_focus)
		return;
	gui_widget* old = popup_focus;
	old->lose_popup_focus();
	popup_focus = nullptr;
}

gui_widget* gui_get_popup_focus()
{
	return popup_focus;
}

void gui_forget_popup_focus(gui_widget* w)
{
	if (popup_focus == w)
		popup_focus = nullptr;
}
