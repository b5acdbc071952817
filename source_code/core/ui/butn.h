#ifndef BUTN_H
#define BUTN_H

// The immediate-mode widget kit. Its label split, BTN_expand_label, is also
// used below the shell (translation checks), so it lives in
// core/utils/UTL_label.h.
//
// Every widget is called once a frame while its owner draws, in interface
// units of the current sub-window (origin at its lower-left corner, y up),
// on the main thread with the window's context current. Each is split in
// two: a decision over `mnw`, `mbar` and its rectangle (hover, pressed,
// result), plain code a test drives without GL, and the drawing that follows
// it. Bars and panels likewise compute their quads in plain code.
//
// Sections:
//   1. Frames, windows and labels   (bars, panels, close boxes, elements, labels)
//   2. Buttons, check boxes and lists
//   then keyboard focus and the close boxes.

#include <string>
#include <vector>

#include "core/utils/UTL_label.h"
#include "core/utils/UTL_shell.h"

// ===========================================================================
// 1. Frames, windows and labels

// Cut-outs of the interface image and the label art (tman_slot_interface,
// tman_slot_label_art) are in texels, s from the left, t from the bottom row.

// One textured quad: corners (x0, y0) bottom-left to (x1, y1) top-right in
// sub-window units, texels (s0, t0) to (s1, t1). Drawn bottom-left,
// top-left, top-right, bottom-right.
struct BTN_quad {
	float x0, y0, x1, y1;
	float s0, t0, s1, t1;
};

// A three-slice bar type of BTN_frame1 (1 to 13).
struct BTN_bar_type {
	int slot;
	float s0, t0;	   // the cut's lower-left texel
	float w, h;	   // cut width W and height H
	float cap;	   // end cap L; the middle span runs from L to W - L
	float extra_width; // added to twice the rounded half width
	float y_shift;	   // the bar is drawn this much above the y given
};
// The row of `type`, or null outside 1 to 13.
const BTN_bar_type* BTN_bar_row(int type);
// The pieces of a bar, left to right (empty for an unknown type).
std::vector<BTN_quad> BTN_bar_pieces(int type, float centre_x, float y, float width);

// A nine-slice panel type of BTN_frame2 (14 to 23).
struct BTN_panel_type {
	int slot;
	float s0, t0, p;		     // the cut: P by P texels from (s0, t0)
	float bottom, top, side;	     // corner heights and width
	float out_side, out_bottom, out_top; // how far the panel reaches beyond its rectangle
	int title_colour;
	float title_below; // the title's baseline below the rectangle's top
	bool title_left;   // at x + 10, not centred
};
// The row of `type`, or null outside 14 to 23.
const BTN_panel_type* BTN_panel_row(int type);
// The cells of a panel, one vector per row from the bottom up, each row's
// cells left to right (empty for an unknown type).
std::vector<std::vector<BTN_quad>> BTN_panel_cells(int type, float x, float y, float w, float h);

// Draws a bar of `type` (1 to 13) centred on (centre_x, y) in palette colour
// and alpha; another type is a fatal alert.
void BTN_frame1(int type, float centre_x, float y, float width, int colour, float alpha);
// Draws a panel of `type` (14 to 23) around (x, y, w, h) and its title; the
// titled sub-window background (14) also draws the close boxes where the
// sub-window has them. Another type is a fatal alert.
void BTN_frame2(int type, float x, float y, float w, float h, std::string title, float alpha);
// BTN_frame2 with defaults for negative arguments (x, y: 10; w: to 10 from
// the right; h: to 28 + top_space below the top); `right` and `top` (may be
// null) receive where a following panel may start.
void BTN_subwin(float top_space, int type, float x, float y, float w, float h, std::string title, float* right,
		float* top);
// BTN_subwin's rectangle after the defaults.
void BTN_subwin_rect(float top_space, float* x, float* y, float* w, float* h);
// The current sub-window's background, titled or not, with its title; inner
// 2 adds a title strip, 24 nothing, any other value an inset panel of that
// type.
void BTN_fillwin(int titled, int inner);

// The two close boxes at the top corners of the current sub-window:
// `right` 0 the left box, 1 the right one; {left, bottom, right, top}.
// BTN_zap_boxes (at the end) draws them; the titled background draws them
// where the sub-window table gives the current sub-window close boxes
// (BTN_titled_close_boxes).
int BTN_titled_close_boxes();
void BTN_close_box_rect(int right, float rect[4]);
// 1 when the left button went down this frame inside that box (edges in).
int BTN_close_box_hit(int right);

// One element of the interface image: the quad of half size (hx, hy) around
// (x, y), cut around texel (s, t).
void BTN_util_element(float x, float y, float s, float t, float hx, float hy, int colour);

// Label justification: 0 right edge at x, 1 centred, 2 left edge at x. The
// text calls count the other way round (OGL_string: 0 left, 2 right): go
// through BTN_label_just_to_text, never pass one as the other.
enum { btn_just_right = 0, btn_just_centred = 1, btn_just_left = 2 };
// OGL_string's justification for a label's; -1 for an unknown one.
int BTN_label_just_to_text(int label_just);

// How a label text is drawn: up to two lines, the first `rise` units higher.
struct BTN_label_lines {
	std::string line1, line2;
	float rise;
	bool drawn; // false: nothing at all (empty text, unknown justification)
};
// A leading "-" is dropped and keeps the text on one line; justified texts
// (0, 2) longer than 12 bytes break at the blank, "-" or "/" nearest the
// middle.
BTN_label_lines BTN_label_split_lines(int label_just, const std::string& text);
// Draws one label text (colour 94 when pressed, else 52).
void BTN_util_draw_label(float x, float y, int label_just, const std::string& text, int pressed, float alpha);

// ===========================================================================
// 2. Buttons, check boxes and lists
//
// Input is the left button only: `btn_down`[0] and `btn_up`[0] of `mnw` this
// frame, and the mouse. While a menu is open (`open_menu` of `mbar` not -1)
// no widget takes a press, a release or a hover tip (the choice list's opening
// press excepted); they are still drawn. A widget under the mouse leaves its
// help text (after "{" in its label) in `help.tip_this_frame`.

// The push button that holds a press, by its exact centre (two buttons drawn
// at one place share it): 1 while the press is not released.
extern int btn_being_clicked;
extern float btn_x_center;
extern float btn_y_center;

// What a push button shows and answers this frame.
struct BTN_action_state {
	float width; // as drawn
	int hover;
	int pressed; // drawn pressed
	int result;  // 1: a click completed on it this frame
};
// The push button's decision. A click is a press and a later release over
// the same button:
//
//   frame      input over the button       strict (mode not 0 or 2)
//   press      btn_down                    holds the press (drawn pressed from the next frame)
//   between    mouse on / off              drawn pressed / popped up
//   release    btn_up, mouse on it         result 1, press dropped
//   release    btn_up, mouse off (or menu) result 0, press dropped
//   release    elsewhere, other button     press kept
BTN_action_state BTN_action_decide(float x, float y, float width, int highlight, int mode, const std::string& main,
				   const std::string& help);
// The push button: 1 in the frame a click on it completes. Width 0 or less:
// the main text's width plus 21. A note other than "-" is drawn to the right.
// Every caller passes highlight 0 and mode 1.
int BTN_action(float x, float y, float width, int highlight, int mode, std::string label, std::string note);

// The check box's hit area {left, bottom, right, top} (edges in).
void BTN_bool_hit_rect(float x, float y, float rect[4]);
// The check box's decision: toggles *value (to 0 or 1) on the press over it;
// 1 when it did.
int BTN_bool_decide(float x, float y, int* value, const std::string& help);
// The check box (round non-zero: the round radio look): 1 in the frame a
// press toggled *value. The press toggles; holding and releasing do not.
int BTN_bool(float x, float y, int* value, std::string label, int round);
// The radio button: selects `value` into *variable on a press; 1 as BTN_bool.
int BTN_is_int(float x, float y, int* variable, int value, std::string label);

// The choice list's items: `items` split at `separator` (an empty string is
// one empty item). A "|" in them is a fatal alert naming the items and the
// list's label.
std::vector<std::string> BTN_textlist_items(const std::string& items, char separator, const std::string& label);
// The choice list's geometry and decision for one frame.
struct BTN_textlist_state {
	std::vector<std::string> items;
	int index;	 // *index clamped to the items
	float widest;	 // the widest item, whole units, at least 20
	float width;	 // as drawn: widest scaled for the language, at least 20
	float hit[4];	 // {left, bottom, right, top}: uses widest, not width
	int id;		 // (int)(y * 1024 + x)
	int result;	 // 1: a choice from the popup was written to *index
	int popup_shown; // the popup stands in for the current item
};
// Clamps *index, opens the popup on a press in the hit box and collects a
// choice the popup made. Does not lay out the popup.
BTN_textlist_state BTN_textlist_decide(float x, float y, int* index, const std::string& items, const std::string& label,
				       char separator);
// The drop-down choice list: 1 in the frame a choice was written to *index.
int BTN_textlist(float x, float y, int* index, std::string items, std::string label, char separator);

// ===========================================================================

// Keyboard focus: widgets drawn after BTN_begin_focus_ring register for the
// focus again (the ring is emptied). BTN_unfocus_any leaves no widget with the
// focus; the retained toolkit below reaches it through its host record
// (core/GUI/GUI_host.h), which the shell fills at start-up.
void BTN_begin_focus_ring();
void BTN_unfocus_any();

// Draws the current sub-window's two close boxes, pressed when `pressed` is
// non-zero; 1 when a press hit one.
int BTN_zap_boxes(int pressed);

#endif
