// Widgets, controllers and the packer.
//
//   1. Window bounds
//   2. Widgets: default operations, bounds, minimum sizes, repack bits, dump
//   3. Controllers: the stack, click translation, owning controller
//   4. The packer

#include "core/GUI/GUI_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GUI/GUI_gestures.h"
#include "core/utils/UTL_shell_globals.h"

// ---------------------------------------------------------------------------
// 1. Window bounds

void platform_get_window_boundes(int out[4])
{
	// The sub-window frame starts at 0,0. The int conversion truncates a fractional width, so
	// 799.7 gives 799.
	out[0] = 0;
	out[1] = 0;
	out[2] = int(wins.win_w);
	out[3] = int(wins.win_h);
}

// ---------------------------------------------------------------------------
// 2. Widgets

gui_widget::gui_widget(gui_widget* parent_)
    : bounds{0, 0, 0, 0}, vis(1.0f), repack(gui_repack_min_width | gui_repack_min_height), min_width(0),
      min_height_width(0), min_height(0), drag_yield_flags(0), parent(parent_), id(0)
{
	// Children are appended in construction order; gui_packer::repack pairs children[i] with
	// child_sides[i], so that order decides each child's side.
	if (parent)
		parent->children.push_back(this);
}

namespace {

// Empties every controller's top widget that is `w`, down the child controllers.
void forget_top_widget(gui_widget_controller* c, gui_widget* w, int depth)
{
	// The depth cap of 64 stops the walk on a controller chain that is too deep or loops back on
	// itself.
	if (!c || depth > 64)
		return;
	if (c->top_widget == w)
		c->top_widget = nullptr;
	for (gui_widget_controller* child : c->child_controllers)
		forget_top_widget(child, w, depth + 1);
}

} // namespace

gui_widget::~gui_widget()
{
	// Every toolkit reference is cleared before the widget leaves its parent, so no dispatcher
	// list, popup focus or controller keeps a pointer to this widget after it is freed.
	gui_event_dispatcher::forget_widget(this);
	gui_forget_popup_focus(this);
	for (gui_widget_controller* c : gui_widget_controller::controller_stack)
		forget_top_widget(c, this, 0);
	if (parent) {
		auto& siblings = parent->children;
		siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
	}
	// Children are not deleted, only orphaned. The parent check leaves alone a child that already
	// belongs to another widget.
	for (gui_widget* child : children)
		if (child && child->parent == this)
			child->parent = nullptr;
}

// The default handlers pass the event up, so the dispatcher offers it to the next widget collected
// for the press.
gui_event_result gui_widget::click_down(float, float, int, int)
{
	return gui_pass_it_up;
}

gui_event_result gui_widget::click_drag(float, float, int)
{
	return gui_pass_it_up;
}

gui_event_result gui_widget::click_up(float, float, int)
{
	return gui_pass_it_up;
}

void gui_widget::click_cancel(int) {}

gui_event_result gui_widget::mouse_hover(float, float)
{
	return gui_pass_it_up;
}

gui_event_result gui_widget::scroll_wheel(float, float, int)
{
	return gui_pass_it_up;
}

gui_event_result gui_widget::help_tip(float, float, std::string*)
{
	return gui_pass_it_up;
}

// The drag defaults return 0, so a widget refuses drops unless it overrides them.
int gui_widget::drag_enter(float, float, gui_drag_data*)
{
	return 0;
}

int gui_widget::drag_over(float, float, gui_drag_data*)
{
	return 0;
}

void gui_widget::drag_exit(gui_drag_data*) {}

int gui_widget::drop(float, float, gui_drag_data*)
{
	return 0;
}

void gui_widget::lose_popup_focus() {}

void gui_widget::collect_click_widgets(float x, float y, int button, int click_count, std::vector<gui_widget*>* out)
{
	// The hit test includes the left and bottom edges and excludes the right and top edges. With
	// bounds {0,0,10,10}, x = 10 misses. A vis of 0, a negative vis or NaN also misses.
	if (!(vis > 0.0f) ||
	    !(x >= float(bounds[0]) && y >= float(bounds[1]) && x < float(bounds[2]) && y < float(bounds[3])))
		return;
	// Only the first child that appends anything is searched. Later overlapping siblings are
	// skipped, and this widget is pushed after its descendants, so the deepest widget comes first.
	for (gui_widget* child : children) {
		const size_t before = out->size();
		child->collect_click_widgets(x, y, button, click_count, out);
		if (out->size() != before)
			break;
	}
	out->push_back(this);
}

int gui_widget::adjust_cursor(float, float, int*)
{
	return 0;
}

void gui_widget::compute_minimum_width(int* out)
{
	*out = 0;
}

void gui_widget::compute_minimum_height(int, int* out)
{
	*out = 0;
}

void gui_widget::get_bounds(int out[4]) const
{
	std::copy(bounds, bounds + 4, out);
}

void gui_widget::set_bounds(const int in[4])
{
	if (std::equal(in, in + 4, bounds))
		return;
	const int old_w = bounds[2] - bounds[0], old_h = bounds[3] - bounds[1];
	const int new_w = in[2] - in[0], new_h = in[3] - in[1];
	// Example: moving {0,0,10,10} to {5,5,15,15} gives dx = dy = 5. Each child is shifted through
	// set_bounds, which again sees a move, so the whole subtree shifts without repack bits.
	if (old_w == new_w && old_h == new_h) {
		// A move: the children go along, nothing needs a repack.
		const int dx = in[0] - bounds[0], dy = in[1] - bounds[1];
		std::copy(in, in + 4, bounds);
		for (size_t i = 0; i < children.size(); ++i) {
			gui_widget* c = children[i];
			const int moved[4] = {c->bounds[0] + dx, c->bounds[1] + dy, c->bounds[2] + dx,
					      c->bounds[3] + dy};
			c->set_bounds(moved);
		}
		return;
	}
	// The parent is told only when this widget was not already marked, so repeated resizes do not
	// climb the tree again.
	const bool was_marked = (repack & gui_repack_self) != 0;
	repack |= gui_repack_self;
	if (!was_marked && parent)
		parent->inval_repack(gui_repack_child);
	// The minimum height turns stale only on a width change to a width other than the one it was
	// computed for. Example: with min_height_width 100, a resize from 80 to 100 leaves it valid.
	if (new_w != old_w && !(repack & gui_repack_min_height) && new_w != min_height_width) {
		repack |= gui_repack_min_height;
		if (parent)
			parent->inval_repack(gui_repack_min_height | gui_repack_self);
	}
	std::copy(in, in + 4, bounds);
}

int gui_widget::get_minimum_width(int& out)
{
	if (repack & gui_repack_min_width) {
		repack &= ~gui_repack_min_width;
		compute_minimum_width(&min_width);
	}
	out = min_width;
	return out;
}

int gui_widget::get_minimum_height(int width, int& out)
{
	if (repack & gui_repack_min_height) {
		repack &= ~gui_repack_min_height;
		compute_minimum_height(width, &min_height);
		// The width is recorded so set_bounds can tell whether a later width still matches the
		// cached height.
		min_height_width = width;
	}
	out = min_height;
	return out;
}

bool gui_widget::is_in_tree(const gui_widget* root) const
{
	// The walk starts at the widget itself, so a widget counts as in its own tree.
	for (const gui_widget* w = this; w; w = w->parent)
		if (w == root)
			return true;
	return false;
}

void gui_widget::inval_repack(int bits)
{
	// Example: bits 4 on a leaf set 4 there. The parent then gets 5 (4 adds 1). The grandparent
	// gets 7, because 1 turns into 2 and 4 adds 1 again. The loop stops at the root, or at the
	// first widget whose new bits are all already set.
	for (gui_widget* w = this; w;) {
		const int fresh = bits & ~w->repack;
		w->repack |= bits;
		if (!fresh || !w->parent)
			return;
		bits = fresh;
		if (bits & gui_repack_self)
			bits = (bits & ~gui_repack_self) | gui_repack_child;
		if (bits & (gui_repack_min_width | gui_repack_min_height))
			bits |= gui_repack_self;
		w = w->parent;
	}
}

void gui_widget::debug_dump(int indent)
{
	// A negative indent is treated as 0.
	const std::string pad(size_t(std::max(indent, 0)), ' ');
	std::printf("%sWidget %s (%d,%d to %d,%d) vis=%.1f, %zu children.\n", pad.c_str(), get_name().c_str(),
		    bounds[0], bounds[1], bounds[2], bounds[3], double(vis), children.size());
	for (size_t i = 0; i < children.size(); ++i) {
		std::printf("%s  child %d:\n", pad.c_str(), int(i));
		children[i]->debug_dump(indent + 4);
	}
}

// ---------------------------------------------------------------------------
// 3. Controllers

std::list<gui_widget_controller*> gui_widget_controller::controller_stack;
std::list<gui_widget_controller*> gui_widget_controller::delete_worklist;
std::list<gui_widget_controller*> gui_widget_controller::return_stack;
gui_widget_controller_transition* gui_widget_controller::current_transition = nullptr;
float gui_widget_controller::current_transition_start_time = 0.0f;

gui_widget_controller* gui_widget_controller::get_top()
{
	return controller_stack.empty() ? nullptr : controller_stack.back();
}

gui_widget* gui_widget_controller::get_top_widget()
{
	gui_widget_controller* top = get_top();
	return top ? top->top_widget : nullptr;
}

bool gui_widget_controller::translate_click(float* x, float* y)
{
	// No controller means nobody takes input, so every click is refused.
	if (!get_top())
		return false;
	if (!current_transition)
		return true;
	int window[4];
	platform_get_window_boundes(window);
	// The transition receives the elapsed seconds since its start and the sub-window rectangle
	// from 0,0.
	return current_transition->translate_click(xtim.elapsed.load() - current_transition_start_time, window, x, y);
}

gui_widget_controller* gui_widget_controller::find_owning_controller(gui_widget* w)
{
	// The chain holds w and all its ancestors, so one set lookup tells whether a controller's top
	// widget is above w.
	std::set<gui_widget*> chain;
	for (gui_widget* p = w; p; p = p->parent)
		chain.insert(p);
	return find_owning_controller_recursive(chain);
}

gui_widget_controller* gui_widget_controller::find_owning_controller_recursive(const std::set<gui_widget*>& chain)
{
	// Child controllers are searched before this one, so the deepest owner wins over an enclosing
	// controller.
	for (gui_widget_controller* child : child_controllers)
		if (gui_widget_controller* found = child->find_owning_controller_recursive(chain))
			return found;
	if (top_widget && chain.count(top_widget))
		return this;
	return nullptr;
}

void gui_widget_controller::debug_dump()
{
	if (top_widget)
		top_widget->debug_dump(0);
}

// ---------------------------------------------------------------------------
// 4. The packer

std::list<gui_defer*> gui_defer::sDeferred;

void gui_packer::repack()
{
	// f is the free rectangle, which shrinks as children take space. Example: bounds {0,0,100,50}
	// with both gaps 2 give f = {2,2,98,48}. A left child of minimum width 20 gets {2,2,22,48},
	// and f[0] becomes 24.
	int f[4] = {bounds[0] + h_gap, bounds[1] + v_gap, bounds[2] - h_gap, bounds[3] - v_gap};
	for (size_t i = 0; i < children.size(); ++i) {
		// Children beyond child_sides are never positioned.
		if (i >= child_sides.size())
			break;
		gui_widget* c = children[i];
		int r[4];
		int w = 0, h = 0;
		switch (child_sides[i]) {
		case pack_left:
			c->get_minimum_width(w);
			r[0] = f[0], r[1] = f[1], r[2] = f[0] + w, r[3] = f[3];
			f[0] += w + h_gap;
			break;
		case pack_right:
			c->get_minimum_width(w);
			r[0] = f[2] - w, r[1] = f[1], r[2] = f[2], r[3] = f[3];
			f[2] -= w + h_gap;
			break;
		// With y up, pack_bottom takes the bottom edge f[1] and pack_top takes f[3]. Each uses its
		// minimum height for the current free width.
		case pack_bottom:
			c->get_minimum_height(f[2] - f[0], h);
			r[0] = f[0], r[1] = f[1], r[2] = f[2], r[3] = f[1] + h;
			f[1] += h + v_gap;
			break;
		case pack_top:
			c->get_minimum_height(f[2] - f[0], h);
			r[0] = f[0], r[1] = f[3] - h, r[2] = f[2], r[3] = f[3];
			f[3] -= h + v_gap;
			break;
		case pack_center: {
			c->get_minimum_width(w);
			c->get_minimum_height(w, h);
			// A centred child uses its minimum height at its own minimum width and takes no space
			// from f. Example: f[0] = 2, f[2] = 98, w = 31 give floor(34.5) = 34.
			const int left = int(std::floor(float(f[2] + f[0] - w) * 0.5f));
			const int bottom = int(std::floor(float(f[3] + f[1] - h) * 0.5f));
			r[0] = left, r[1] = bottom, r[2] = left + w, r[3] = bottom + h;
			break;
		}
		case pack_fill:
			// A fill child takes the whole remaining rectangle without shrinking f, so later
			// children overlap it.
			std::copy(f, f + 4, r);
			break;
		default:
			continue; // no such side: the child stays where it is
		}
		// set_bounds decides whether this is a move or a resize, so it also sets the repack bits
		// that a resized child needs.
		c->set_bounds(r);
	}
}
