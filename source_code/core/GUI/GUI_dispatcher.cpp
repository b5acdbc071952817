// The event dispatcher.
//
//   1. State and the hit rule
//   2. Focus, gestures and forgetting
//   3. Tree searches
//   4. Press, drag, release
//   5. Move, wheel, tip, cursor
//
// Widgets, drags and recognizers may be destroyed by the calls the
// dispatcher makes (a widget's click_down, a drag's drop_succeeded); their
// destructors take them out of the state below, and every walk re-checks the
// live state before the next call, so nothing destroyed is called again.

#include "core/GUI/GUI_dispatcher.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/GUI_gestures.h"
#include "core/GUI/GUI_host.h"
#include "core/GUI/GUI_widgets.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/window/WIN_events.h"

const gui_event_result gui_pass_it_up = {0, 0};
const gui_event_result gui_ate_it = {1, 1};

// ---------------------------------------------------------------------------
// 1. State and the hit rule

gui_widget* gui_event_dispatcher::mouse_focus[2] = {};
float gui_event_dispatcher::recent_x[2] = {};
float gui_event_dispatcher::recent_y[2] = {};
float gui_event_dispatcher::orig_x[2] = {};
float gui_event_dispatcher::orig_y[2] = {};
float gui_event_dispatcher::down_time[2] = {};
gui_drag_data* gui_event_dispatcher::drag_focus[2] = {};
gui_widget* gui_event_dispatcher::drop_focus[2] = {};
int gui_event_dispatcher::drop_accept[2] = {};
std::vector<gui_widget*> gui_event_dispatcher::click_eligible_widgets[2];
std::vector<gui_gesture_recognizer*> gui_event_dispatcher::click_eligible_gestures[2];

namespace {

typedef gui_event_dispatcher D;

bool valid_button(int b)
{
	return b == 0 || b == 1;
}

// The widget takes part when visible; its rectangle is its bounds clipped by
// its parent's; the point is inside with the left and bottom edges included.
bool hit(const gui_widget* w, const int clip[4], float x, float y, int out[4])
{
	if (!(w->vis > 0.0f))
		return false;
	out[0] = std::max(w->bounds[0], clip[0]);
	out[1] = std::max(w->bounds[1], clip[1]);
	out[2] = std::min(w->bounds[2], clip[2]);
	out[3] = std::min(w->bounds[3], clip[3]);
	return x >= float(out[0]) && y >= float(out[1]) && x < float(out[2]) && y < float(out[3]);
}

// Whether `w` is `root` or below it, found from the root down: safe to ask
// about a widget that may have been destroyed.
bool tree_holds(const gui_widget* root, const gui_widget* w, int depth = 0)
{
	if (!root || depth > 256)
		return false;
	if (root == w)
		return true;
	for (const gui_widget* c : root->children)
		if (tree_holds(c, w, depth + 1))
			return true;
	return false;
}

template <class T>
bool holds(const std::vector<T*>& v, const T* p)
{
	return std::find(v.begin(), v.end(), p) != v.end();
}

template <class T>
void remove_all(std::vector<T*>& v, const T* p)
{
	v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

} // namespace

// ---------------------------------------------------------------------------
// 2. Focus, gestures and forgetting

void gui_event_dispatcher::set_mouse_focus(int button, gui_widget* w)
{
	gui_widget_controller* top = gui_widget_controller::get_top();
	if (gui_widget* old = mouse_focus[button])
		if (top)
			if (gui_widget_controller* c = top->find_owning_controller(old))
				c->mouse_focus_lost(old->id);
	if (w && top)
		if (gui_widget_controller* c = top->find_owning_controller(w))
			c->mouse_focus_gained(w->id);
	mouse_focus[button] = w;
}

void gui_event_dispatcher::cancel_mouse_events_by_gesture(gui_gesture_recognizer* gesture)
{
	for (int b = 0; b < 2; ++b) {
		if (!holds(click_eligible_gestures[b], gesture) || !mouse_focus[b])
			continue;
		gui_widget* f = mouse_focus[b];
		f->click_cancel(b);
		mouse_focus[b] = nullptr;
	}
}

void gui_event_dispatcher::gesture_doesnt_want_click(gui_gesture_recognizer* gesture, const click_event_info_t& event)
{
	if (!valid_button(event.button))
		return;
	auto& list = click_eligible_gestures[event.button];
	const auto at = std::find(list.begin(), list.end(), gesture);
	if (at != list.end())
		list.erase(at);
}

void gui_event_dispatcher::gui_do_drag(gui_drag_data* drag, int button)
{
	if (!valid_button(button))
		return;
	drag_focus[button] = drag;
}

void gui_event_dispatcher::forget_widget(gui_widget* w)
{
	for (int b = 0; b < 2; ++b) {
		if (mouse_focus[b] == w)
			mouse_focus[b] = nullptr;
		if (drop_focus[b] == w) {
			drop_focus[b] = nullptr;
			drop_accept[b] = 0;
		}
		remove_all(click_eligible_widgets[b], w);
	}
}

void gui_event_dispatcher::forget_drag(gui_drag_data* d)
{
	for (int b = 0; b < 2; ++b)
		if (drag_focus[b] == d)
			drag_focus[b] = nullptr;
}

void gui_event_dispatcher::forget_gesture(gui_gesture_recognizer* g)
{
	for (int b = 0; b < 2; ++b)
		remove_all(click_eligible_gestures[b], g);
}

gui_drag_data::~gui_drag_data()
{
	gui_event_dispatcher::forget_drag(this);
}

// phase 0 a press, 1 a drag step, 2 a release: each eligible gesture that
// wants the event gets it; one that became active takes the click from the
// widgets. True when any gesture is active after the event.
bool gui_event_dispatcher::run_gestures(const click_event_info_t& event, const click_event_info_t& translated,
					int phase)
{
	const int b = event.button;
	bool any_active = false;
	const std::vector<gui_gesture_recognizer*> snapshot = click_eligible_gestures[b];
	for (gui_gesture_recognizer* g : snapshot) {
		if (!holds(click_eligible_gestures[b], g))
			continue;
		if (!g->wants_finger_event(phase == 0, event)) {
			gesture_doesnt_want_click(g, event);
			continue;
		}
		const bool was_active = g->is_active();
		if (phase == 0)
			g->finger_down(translated);
		else if (phase == 1)
			g->finger_move(translated);
		else
			g->finger_up(translated);
		if (!holds(click_eligible_gestures[b], g))
			continue; // it went away during the call
		if (g->is_active()) {
			if (!was_active)
				cancel_mouse_events_by_gesture(g);
			any_active = true;
		}
	}
	return any_active;
}

// ---------------------------------------------------------------------------
// 3. Tree searches, from the top widget with the window as the clip

namespace {

gui_widget* help_tip_search(gui_widget* w, float x, float y, std::string* tip, const int clip[4])
{
	int r[4];
	if (!hit(w, clip, x, y, r))
		return nullptr;
	for (size_t i = 0; i < w->children.size(); ++i)
		if (gui_widget* found = help_tip_search(w->children[i], x, y, tip, r))
			return found;
	return w->help_tip(x, y, tip) == gui_ate_it ? w : nullptr;
}

gui_widget* scroll_search(gui_widget* w, float x, float y, int delta, const int clip[4])
{
	int r[4];
	if (!hit(w, clip, x, y, r))
		return nullptr;
	for (size_t i = 0; i < w->children.size(); ++i)
		if (gui_widget* found = scroll_search(w->children[i], x, y, delta, r))
			return found;
	return w->scroll_wheel(x, y, delta) == gui_ate_it ? w : nullptr;
}

// Every widget under the point hears of the hover, children first; the
// popup-focus widget has already been served.
void hover_search(gui_widget* w, const int clip[4], float x, float y)
{
	int r[4];
	if (!hit(w, clip, x, y, r))
		return;
	for (size_t i = 0; i < w->children.size(); ++i)
		hover_search(w->children[i], r, x, y);
	if (w != gui_get_popup_focus())
		w->mouse_hover(x, y);
}

// The deepest widget under the point; none is consulted.
gui_widget* drop_search(gui_widget* w, float x, float y, const int clip[4])
{
	int r[4];
	if (!hit(w, clip, x, y, r))
		return nullptr;
	for (gui_widget* c : w->children)
		if (gui_widget* found = drop_search(c, x, y, r))
			return found;
	return w;
}

} // namespace

// ---------------------------------------------------------------------------
// 4. Press, drag, release

// The open popup is offered the press first; true when it ate it.
bool gui_event_dispatcher::offer_to_popup(float x, float y, int b, int click_count)
{
	gui_widget* popup = gui_get_popup_focus();
	if (!popup || popup->click_down(x, y, b, click_count) != gui_ate_it)
		return false;
	// The popup may have closed itself (given up the focus); it keeps the
	// press while it still exists.
	if (gui_get_popup_focus() == popup || tree_holds(gui_widget_controller::get_top_widget(), popup))
		set_mouse_focus(b, popup);
	return true;
}

// The gestures of the widgets the top widget named, the last attached of
// each first, that their delegates let join, are offered the press; true when
// one of them became active.
bool gui_event_dispatcher::offer_to_gestures(const click_event_info_t& event, const click_event_info_t& translated)
{
	const int b = event.button;
	const std::vector<gui_widget*> widgets = click_eligible_widgets[b];
	for (gui_widget* w : widgets) {
		if (!holds(click_eligible_widgets[b], w))
			continue;
		const std::vector<gui_gesture_recognizer*> attached = w->gestures;
		for (auto g = attached.rbegin(); g != attached.rend(); ++g)
			if (!(*g)->delegate || (*g)->delegate->should_receive(*g, translated))
				click_eligible_gestures[b].push_back(*g);
	}
	return run_gestures(event, translated, 0);
}

// The widgets the top widget named are offered the press in turn: the first
// that eats it keeps it; a widget that starts a drag ends the offer.
void gui_event_dispatcher::offer_to_widgets(float x, float y, int b, int click_count)
{
	gui_widget* taker = nullptr;
	const std::vector<gui_widget*> offer = click_eligible_widgets[b];
	for (gui_widget* w : offer) {
		if (!holds(click_eligible_widgets[b], w))
			continue;
		const gui_event_result r = w->click_down(x, y, b, click_count);
		if (r == gui_ate_it) {
			taker = holds(click_eligible_widgets[b], w) ? w : nullptr;
			break;
		}
		if (drag_focus[b])
			break;
	}
	set_mouse_focus(b, taker);
}

int gui_event_dispatcher::event_mouse_down(const click_event_info_t& event, int click_count)
{
	const int b = event.button;
	const GUI_host& host = GUI_get_host();
	if (host.mbar_check_point && host.mbar_check_point(int(event.x), int(event.y)))
		return 1; // on an open drawn menu
	if (wins.cur_win == 0 && event.y > float(wins.pix_h - 18))
		return 1; // the menu bar's strip
	if (!valid_button(b))
		return 1;
	float x = event.x, y = event.y;
	if (!gui_widget_controller::translate_click(&x, &y))
		return 1;
	click_event_info_t translated = event;
	translated.x = x;
	translated.y = y;

	if (host.unfocus_any)
		host.unfocus_any(); // BTN_unfocus_any
	set_mouse_focus(b, nullptr);
	click_eligible_widgets[b].clear();

	bool gestures_took = false;
	if (gui_widget* top = gui_widget_controller::get_top_widget()) {
		// A second press close by within the interval counts one more click.
		const float now = xtim.elapsed.load();
		if (std::fabs(std::trunc(x - orig_x[b])) <= 2.0f && std::fabs(std::trunc(y - orig_y[b])) <= 2.0f &&
		    now - down_time[b] < WIN_get_double_click_time())
			++click_count;

		if (!offer_to_popup(x, y, b, click_count)) {
			top->collect_click_widgets(x, y, b, click_count, &click_eligible_widgets[b]);
			gestures_took = offer_to_gestures(event, translated);
			if (!gestures_took)
				offer_to_widgets(x, y, b, click_count);
		}

		orig_x[b] = recent_x[b] = x;
		orig_y[b] = recent_y[b] = y;
		down_time[b] = now;
	}

	if (drag_focus[b]) {
		// A drag started: the press ends here.
		gui_gesture_utils::reset_resettable_gestures();
		click_eligible_gestures[b].clear();
		set_mouse_focus(b, nullptr);
		click_eligible_widgets[b].clear();
		if (drag_focus[b])
			return 0;
	}
	return mouse_focus[b] || gestures_took ? 0 : 1;
}

void gui_event_dispatcher::hand_click_up(int button, gui_widget* from, float x, float y)
{
	orig_x[button] = x;
	orig_y[button] = y;
	gui_widget* taker = nullptr;
	for (gui_widget* a = from; a; a = a->parent) {
		if (!(a->drag_yield_flags & accepts_yielded_clicks))
			continue;
		if (!(a->click_down(x, y, button, 1) == gui_pass_it_up)) {
			taker = a;
			break;
		}
	}
	set_mouse_focus(button, taker);
}

int gui_event_dispatcher::event_mouse_drag(const click_event_info_t& event)
{
	const int b = event.button;
	if (!valid_button(b))
		return 1;
	float x = event.x, y = event.y;
	if (!gui_widget_controller::translate_click(&x, &y))
		return 1;
	click_event_info_t translated = event;
	translated.x = x;
	translated.y = y;
	recent_x[b] = x;
	recent_y[b] = y;
	int answer = 1;

	if (gui_drag_data* drag = drag_focus[b]) {
		// Track the drop target: exit the old, enter the new, or go over the same.
		int window[4];
		platform_get_window_boundes(window);
		gui_widget* top = gui_widget_controller::get_top_widget();
		gui_widget* target = top ? drop_search(top, x, y, window) : nullptr;
		if (target != drop_focus[b]) {
			if (gui_widget* old = drop_focus[b])
				old->drag_exit(drag);
			if (drag_focus[b] == drag &&
			    (!target || tree_holds(gui_widget_controller::get_top_widget(), target))) {
				drop_focus[b] = target;
				drop_accept[b] = target ? target->drag_enter(x, y, drag) : 0;
			} else {
				drop_focus[b] = nullptr;
				drop_accept[b] = 0;
			}
		} else if (target) {
			drop_accept[b] = target->drag_over(x, y, drag);
		}
		answer = 0;
	}

	run_gestures(event, translated, 1);

	if (gui_widget* f = mouse_focus[b]) {
		answer = 0;
		gui_widget* top = gui_widget_controller::get_top_widget();
		gui_widget* parent = f->parent;
		const int flags = f->drag_yield_flags;
		const bool left_tree = !top || !f->is_in_tree(top);
		const bool yields = (std::fabs(x - orig_x[b]) > 5.0f && (flags & yield_horizontal_drag)) ||
				    (std::fabs(y - orig_y[b]) > 5.0f && (flags & yield_vertical_drag));
		bool hand_up = false;
		if (left_tree || yields) {
			f->click_cancel(b);
			hand_up = true;
		} else {
			hand_up = f->click_drag(x, y, b) == gui_pass_it_up;
		}
		if (hand_up) {
			if (mouse_focus[b] == f) {
				hand_click_up(b, parent, x, y);
			} else {
				// The focus widget went away in the call: start from its
				// parent while that is still in the tree.
				top = gui_widget_controller::get_top_widget();
				hand_click_up(b, tree_holds(top, parent) ? parent : nullptr, x, y);
			}
		}
	}
	return answer;
}

int gui_event_dispatcher::event_mouse_up(const click_event_info_t& event)
{
	const int b = event.button;
	if (!valid_button(b))
		return 1;
	float x = event.x, y = event.y;
	if (!gui_widget_controller::translate_click(&x, &y))
		return 1;
	click_event_info_t translated = event;
	translated.x = x;
	translated.y = y;
	int answer = 1;

	if (gui_drag_data* drag = drag_focus[b]) {
		answer = 0;
		gui_widget* target = drop_focus[b];
		gui_widget* top = gui_widget_controller::get_top_widget();
		if (target && drop_accept[b] && top && target->is_in_tree(top)) {
			drop_accept[b] = target->drop(x, y, drag);
			if (drag_focus[b] == drag)
				drag->drop_succeeded();
		} else if (target) {
			drag->drop_failed();
			if (drag_focus[b] == drag && drop_focus[b] == target)
				target->drag_exit(drag);
		} else {
			drag->drop_failed();
		}
		if (drag_focus[b] == drag)
			drag->drag_finished();
		// The drag is over: its target and answer go with it.
		drag_focus[b] = nullptr;
		drop_focus[b] = nullptr;
		drop_accept[b] = 0;
	}

	run_gestures(event, translated, 2);

	if (gui_widget* f = mouse_focus[b]) {
		answer = 0;
		gui_widget* top = gui_widget_controller::get_top_widget();
		if (top && f->is_in_tree(top))
			f->click_up(x, y, b);
		else
			f->click_cancel(b);
		set_mouse_focus(b, nullptr);
		click_eligible_widgets[b].clear();
	}

	gui_gesture_utils::reset_resettable_gestures();
	click_eligible_gestures[b].clear();
	return answer;
}

// ---------------------------------------------------------------------------
// 5. Move, wheel, tip, cursor

void gui_event_dispatcher::event_mouse_move(float x, float y)
{
	if (!gui_widget_controller::translate_click(&x, &y))
		return;
	if (gui_widget* popup = gui_get_popup_focus())
		popup->mouse_hover(x, y);
	if (gui_widget* top = gui_widget_controller::get_top_widget()) {
		int window[4];
		platform_get_window_boundes(window);
		hover_search(top, window, x, y);
	}
}

int gui_event_dispatcher::event_mouse_wheel(float x, float y, int delta)
{
	if (!gui_widget_controller::translate_click(&x, &y))
		return 1;
	gui_widget* top = gui_widget_controller::get_top_widget();
	if (!top)
		return 1;
	int window[4];
	platform_get_window_boundes(window);
	return scroll_search(top, x, y, delta, window) ? 0 : 1;
}

int gui_event_dispatcher::event_help_tip(float x, float y, std::string* tip)
{
	if (!gui_widget_controller::translate_click(&x, &y))
		return 1;
	std::string scratch;
	std::string* text = tip ? tip : &scratch;
	const std::string incoming = *text;
	if (gui_widget* top = gui_widget_controller::get_top_widget()) {
		int window[4];
		platform_get_window_boundes(window);
		if (help_tip_search(top, x, y, text, window))
			return 0;
	}
	*text = incoming; // undo what a widget wrote without taking the tip
	return 1;
}

int gui_event_dispatcher::event_cursor_adjust(float x, float y, int* cursor)
{
	if (!gui_widget_controller::translate_click(&x, &y))
		return 1;
	int scratch = 0;
	int* code = cursor ? cursor : &scratch;
	const int incoming = *code;
	if (gui_widget* popup = gui_get_popup_focus())
		if (popup->adjust_cursor(x, y, code))
			return 0;
	if (gui_widget* top = gui_widget_controller::get_top_widget())
		if (top->adjust_cursor(x, y, code))
			return 0;
	*code = incoming;
	return 1;
}
