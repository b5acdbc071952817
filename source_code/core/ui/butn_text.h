#ifndef BUTN_TEXT_H
#define BUTN_TEXT_H

// Text fields, keyboard focus and clipboard: the widget kit's keyboard side
// (butn_text.cpp).
//
// The focus ring is rebuilt every frame: each widget that wants keys
// registers while it is drawn, in drawing order (the Tab order). The key
// handler offers every key event to the widget holding the focus
// (BTN_dispatch_to_focus); a key it takes waits in that widget's queue and is
// applied the next time the widget is drawn, and only while it still holds the
// focus. Main thread only. BTN_begin_focus_ring (which empties the ring) and
// BTN_unfocus_any (which leaves no widget with the focus and drops the
// keys still queued) are declared in butn.h.

#include <string>
#include <vector>

#include "core/ui/butn.h"

struct OGLE_Rec;

// One entry of the ring: a widget that registered in the current frame.
struct focus_info_t {
	long id;      // the widget's focus id
	int* chars;   // its queue of characters (capacity entries)
	int* vkeys;   // queue of virtual keys
	int* flags;   // queue of key flags (1 Shift, 2 Option, 4 Control, 8 fresh key-down, 16 key-up)
	long* ids;    // queue of the focus id at the moment each key was queued
	int* count;   // queue entries in use
	int capacity; // size of the queue arrays
	int accept;   // which keys the widget takes (bits below)
};

// `accept` bits: 1 Tab (without it Tab moves the focus), 2 Return keys (13,
// 187, 188), 4 Backspace and Forward Delete (8, 46), 8 Escape, 16 Page Up and
// Down, End, Home and the arrows (33 to 40); other keys by their character:
// 32 letters, 64 digits, 128 "+" and "-", 256 above 127 or printable, 512
// non-printable with C, V or X and Control, 1024 any other non-printable.
enum {
	k_accept_text_field = 1012, // 4 16 32 64 128 256 512
	k_accept_char_field = 496,  // 16 32 64 128 256
	k_focus_queue_size = 64
};

// In drawing order; emptied (capacity kept) by BTN_begin_focus_ring.
extern std::vector<focus_info_t> focus_ring;
// The focused widget's id, 0 for none; survives frames.
extern long focus_id;

// Appends a ring entry; `take` gives the widget the focus. 1 when the widget
// holds the focus after the call.
int BTN_register_focus(long id, int* chars, int* vkeys, int* flags, long* ids, int* count, int capacity, int accept,
		       int take);
// Offers one key event (the window layer's character, virtual key and flags)
// to the focused widget of the last frame drawn. Tab moves the focus (Shift
// back), wrapping round. Non-zero when the key was taken; a key offered to a
// full queue is dropped and counts as taken. Nothing is taken in the alert
// (sub-window 994).
int BTN_dispatch_to_focus(int ch, int vkey, int flags);

// The one-line text field: edits *text at (x, y), `width` units wide, the
// label "main|second{help" beside it. A press in it, Tab, or `autofocus` when
// nothing has the focus gives it the focus (Tab and autofocus select the whole
// text). Control-X, -C and -V cut, copy and paste. The text never grows past
// `max_bytes` bytes and never ends in a cut character. 1 in a frame in which
// the text was changed.
int BTN_enterstring(float x, float y, std::string* text, int max_bytes, std::string label, float width, int autofocus);
// A row of `length` cells, 10 units wide, each holding one character of the
// cycle blank, 0-9, A-Z, "-": arrows left and right pick the cell, up and down
// step its character, typing writes it upper-cased and moves on; a press
// above or below a cell steps it. `buffer` holds length characters and a 0.
void BTN_chars(float x, float y, char* buffer, int length, std::string label);

// 1 when the clipboard held text, which is then in `out`; else `out` is left.
int BTN_text_from_clipboard(std::string& out);
// Assigns text to the std::string that target points to (the clipboard's
// callback).
void c_str_into_str(const char* text, void* target);

// The text fields' host state: one editor for all fields, bound to the one
// with the focus.
extern OGLE_Rec* ogle;		// made by the first BTN_enterstring
extern int focused_field_id;	// the text field that last held the focus
extern std::string* OGLE_input; // the focused field's string
extern int OGLE_x, OGLE_y;	// its x and y - 1
extern int OGLE_entry_dx;	// its width
extern float OGLE_dx, OGLE_dy;	// the editor's scroll
extern int OGLE_edit;		// the text changed in the current call
// The character field's current cell.
extern int hot_digit;

#endif
