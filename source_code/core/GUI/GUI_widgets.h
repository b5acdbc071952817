#ifndef GUI_WIDGETS_H
#define GUI_WIDGETS_H

// The retained toolkit's widget tree: widgets with integer bounds, a
// visibility, cached minimum sizes whose dirty bits travel up the tree, and
// child and gesture lists; the widget controllers that own trees, on a static
// stack whose top receives input; the packer that lays out its children along
// its edges. The installer pushes no controller, so the queries answer null
// or false. Main thread only.
//
// Coordinates are integers in the frame of the current sub-window, x to the
// right, y up; a rectangle is left, bottom, right, top.

#include <list>
#include <set>
#include <string>
#include <vector>

#include "core/GUI/GUI_dispatcher.h"

class gui_gesture_recognizer;

// The repack bits of a widget.
enum gui_repack_bits : int {
	gui_repack_self = 1,	  // the widget must lay out its children again
	gui_repack_child = 2,	  // a descendant must lay out its children
	gui_repack_min_width = 4, // the cached minimum width is stale
	gui_repack_min_height = 8 // the cached minimum height is stale
};

// The bits of drag_yield_flags.
enum {
	yield_horizontal_drag = 1, // a horizontal drag of more than 5 gives the click up
	yield_vertical_drag = 2,   // a vertical drag of more than 5 gives the click up
	accepts_yielded_clicks = 4 // takes a click a descendant gave up
};

// Writes 0, 0 and the current sub-window's width and height (truncated).
void platform_get_window_boundes(int out[4]);

class gui_widget {
public:
	// Joins `parent`'s children (last) when one is given. A new widget is
	// visible with empty bounds and stale minimum sizes.
	explicit gui_widget(gui_widget* parent = nullptr);
	// Leaves its parent's children and every reference the toolkit holds
	// (press and drop focus, eligible lists, popup focus, a controller's top
	// widget); its children stay, without a parent.
	virtual ~gui_widget();
	gui_widget(const gui_widget&) = delete;
	gui_widget& operator=(const gui_widget&) = delete;

	// The widget's name for debug_dump.
	virtual std::string get_name() { return "gui_widget"; }
	virtual gui_event_result click_down(float x, float y, int button, int click_count);
	virtual gui_event_result click_drag(float x, float y, int button);
	virtual gui_event_result click_up(float x, float y, int button);
	virtual void click_cancel(int button);
	virtual gui_event_result mouse_hover(float x, float y);
	virtual gui_event_result scroll_wheel(float x, float y, int delta);
	virtual gui_event_result help_tip(float x, float y, std::string* tip);
	// Non-zero: the widget would accept the drop.
	virtual int drag_enter(float x, float y, gui_drag_data* drag);
	virtual int drag_over(float x, float y, gui_drag_data* drag);
	virtual void drag_exit(gui_drag_data* drag);
	virtual int drop(float x, float y, gui_drag_data* drag);
	virtual void lose_popup_focus();
	// Appends the widgets to be offered the press, in offer order. By
	// default the visible widgets under the point, the deepest first: the
	// first child (in order) under it, then this widget.
	virtual void collect_click_widgets(float x, float y, int button, int click_count,
					   std::vector<gui_widget*>* out);
	// Non-zero when it set the code.
	virtual int adjust_cursor(float x, float y, int* cursor);
	virtual void compute_minimum_width(int* out);
	virtual void compute_minimum_height(int width, int* out);

	void get_bounds(int out[4]) const;
	// Same rectangle: nothing. Same size: a move, children moved alike, no
	// repack bits. A new size: the widget must repack (and its parent knows
	// a descendant must); a new width also makes the minimum height stale.
	void set_bounds(const int in[4]);
	// The cached minimum width, recomputed when stale (bit 4).
	int get_minimum_width(int& out);
	// The cached minimum height, recomputed for `width` only when stale
	// (bit 8; set_bounds sets it when the width changes).
	int get_minimum_height(int width, int& out);
	// True when the widget is `root` or `root` is one of its ancestors.
	bool is_in_tree(const gui_widget* root) const;
	// Sets the bits here and carries the new ones up: a child that must
	// repack means a descendant must (1 becomes 2), and a changed minimum
	// size makes the parent repack (4 or 8 add 1). Stops at the first
	// ancestor that already holds them all.
	void inval_repack(int bits);
	// Prints the subtree to standard output, `indent` blanks deep.
	void debug_dump(int indent);

	int bounds[4]; // left, bottom, right, top
	float vis;     // takes part in hit searches only when above 0
	int repack;    // gui_repack_bits
	int min_width;
	int min_height_width; // the width the minimum height was computed for
	int min_height;
	std::vector<gui_gesture_recognizer*> gestures;
	int drag_yield_flags;
	gui_widget* parent; // null at the root
	std::vector<gui_widget*> children;
	int id; // handed to the owning controller when the widget gains or loses a press
};

class gui_widget_controller;

// An animated change between controllers; while it runs it maps or refuses
// clicks.
class gui_widget_controller_transition {
public:
	virtual ~gui_widget_controller_transition() {}
	// `seconds` since the transition started and the window rectangle; may
	// rewrite the point. False refuses the click.
	virtual bool translate_click(float seconds, const int window[4], float* x, float* y) = 0;
	virtual void draw_at(gui_widget_controller* controller, const int rect[4], bool flag) = 0;
};

class gui_widget_controller {
public:
	gui_widget_controller() : top_widget(nullptr) {}
	virtual ~gui_widget_controller() {}
	gui_widget_controller(const gui_widget_controller&) = delete;
	gui_widget_controller& operator=(const gui_widget_controller&) = delete;

	// A widget of this controller's tree took (gained) or lost a button's
	// press; `id` is the widget's.
	virtual void mouse_focus_gained(int) {}
	virtual void mouse_focus_lost(int) {}

	// The last controller of the stack; null when it is empty.
	static gui_widget_controller* get_top();
	// The top controller's top widget; null without one.
	static gui_widget* get_top_widget();
	// False without a controller; true when no transition runs; else the
	// transition's answer, which may rewrite the point.
	static bool translate_click(float* x, float* y);

	// The deepest controller, child controllers first in order, whose top
	// widget is `w` or one of its ancestors; null when none.
	gui_widget_controller* find_owning_controller(gui_widget* w);
	gui_widget_controller* find_owning_controller_recursive(const std::set<gui_widget*>& chain);
	// debug_dump(0) of the top widget.
	void debug_dump();

	gui_widget* top_widget;
	std::list<gui_widget_controller*> child_controllers;

	static std::list<gui_widget_controller*> controller_stack; // top last
	static std::list<gui_widget_controller*> delete_worklist;
	static std::list<gui_widget_controller*> return_stack;
	static gui_widget_controller_transition* current_transition;
	static float current_transition_start_time;
};

// The sides of gui_packer's children.
enum { pack_left = 0, pack_bottom = 1, pack_right = 2, pack_top = 3, pack_center = 4, pack_fill = 5 };

// Lays out its children along its edges, in child order, inside its bounds
// less the gaps.
class gui_packer : public gui_widget {
public:
	explicit gui_packer(gui_widget* parent = nullptr) : gui_widget(parent), h_gap(0), v_gap(0) {}
	std::string get_name() override { return "gui_packer"; }

	// A child without a side, or with a side outside 0 to 5, stays where it is.
	void repack();

	std::vector<int> child_sides; // one side per child
	int h_gap;
	int v_gap;
};

// Work deferred to a later point of the frame.
class gui_defer {
public:
	virtual ~gui_defer() {}
	static std::list<gui_defer*> sDeferred;
};

#endif
