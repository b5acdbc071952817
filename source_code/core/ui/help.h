#ifndef HELP_H
#define HELP_H

// Hover help and the mouse pointer's shape. Widgets under the mouse store
// their help text in `tip_this_frame` while they draw; mouse_help_per_wind
// runs once a frame after the wizard has drawn, and whenever a sub-window
// starts. Main thread only.
//
// A tip is decided once per rest of the mouse: on the first frame after it
// has rested a second, the retained toolkit's tip or else the frame's
// `tip_this_frame`, kept until the mouse moves again. The cursor code of
// `mnw` (0 the system arrow, 1 a shape set by someone else, 2 none, 3 and up
// one of the interface image's cursors drawn at the mouse) decides whether
// the system cursor shows.

#include <string>

// `tip_shown` while no tip is decided: nine newlines, never a real tip.
extern const std::string k_undef_msg;

// The tip box of a tip of `bytes` bytes at the mouse (`mnw`, `wins`): the
// text's left and bottom and its height h (60 to 300), in sub-window units.
// The box stands left of and above the mouse, at least 10 units inside the
// window's left and bottom edges.
struct help_tip_box {
	float left, bottom, h;
};
help_tip_box help_tip_layout(size_t bytes);

// The interface-image cursor of `code` (3 and up): the image rectangle in
// texels and the quad around the mouse, each {left, bottom, right, top};
// codes 18 and 19 take their other image while the left button is held.
struct help_cursor_image {
	float tex[4];
	float quad[4];
};
help_cursor_image help_cursor_of(int code, int held);

class help_class {
public:
	// `sub_window`: the current sub-window, or the one being started.
	// decide_tip, then its box, then decide_cursor, then its image.
	void mouse_help_per_wind(int sub_window);

	// The decisions of one call, without drawing. decide_tip: the tip to
	// show this frame (empty: none); it leaves tip_this_frame alone.
	// decide_cursor: settles `cursor` of `mnw`, shows or hides the system
	// cursor, puts the arrow back once the code leaves 1, and answers the
	// code whose image is to be drawn (0: none).
	std::string decide_tip();
	int decide_cursor(int sub_window);

	std::string tip_this_frame; // emptied at the end of every call
	std::string tip_shown;

private:
	int os_mouse_showing_ = 1; // the system cursor is shown
	int mouse_was_plugin_ = 0; // the code was 1 (a foreign shape) last time
};
extern help_class help;

#endif
