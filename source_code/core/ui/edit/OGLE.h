#ifndef OGLE_H
#define OGLE_H

// The text-editing engine: the editing state of one text that its host owns
// (a selection, a caret that remembers its column across vertical moves, and
// the table of line starts that breaking the text to a width gives), mapping
// points to byte offsets and back, drawing the selection, lines and caret, and
// turning editing keys and typed characters into changes of the text.
//
// The engine never holds the text, never measures or draws and has no global
// state: it does all of that through the host's callbacks. The text is UTF-8;
// offsets count bytes. Every offset the engine keeps (selection, click, drag,
// vertical move, line start) lies on a character start: offset 0, the text's
// length, or a byte that is not 0x80 to 0xBF.
//
// Coordinates are the host's: x to the right, y upwards, rectangles as
// left, bottom, right, top. The visible area is where the text shows; the
// logical area is where the whole text lies, moved by scrolling, its first
// line starting at its top left. The scroll offset is visible minus logical
// (left edges for x, bottom edges for y).
//
// What the engine promises its host: every pointer it passes lies in the
// bytes GetText gave, begin <= end; MBCS_Next is asked only about a position
// before the text's end, MBCS_NextPos only below the text's length,
// MBCS_PrevPos only above 0; ReplaceText gets 0 <= start <= end <= length.
// It asks GetText again after each ReplaceText. FitStringRev is never called.
//
// One record serves one thread at a time.

#include <vector>

struct OGLE_Rec;

// The host's callbacks; all but FitStringRev must be set.
struct OGLE_Callbacks {
	// Fills the visible area.
	void (*GetVisibleBounds)(OGLE_Rec* rec, float rect[4]);
	// Fills the logical area; its width is the width lines are broken to.
	void (*GetLogicalBounds)(OGLE_Rec* rec, float rect[4]);
	// The height the text needs: line count times line height.
	void (*SetLogicalHeight)(OGLE_Rec* rec, float height);
	// Scroll so that visible minus logical becomes (offset[0], offset[1]).
	void (*ScrollTo)(OGLE_Rec* rec, float offset[2]);
	// The text's bytes.
	void (*GetText)(OGLE_Rec* rec, const char** begin, const char** end);
	// Replace bytes start to end with bytes to bytes_end (null or equal: delete).
	void (*ReplaceText)(OGLE_Rec* rec, int start, int end, const char* bytes, const char* bytes_end);
	float (*GetLineHeight)(OGLE_Rec* rec);
	// Width of the bytes.
	float (*MeasureString)(OGLE_Rec* rec, const char* begin, const char* end);
	// How many bytes from begin fit in width.
	int (*FitStringFwd)(OGLE_Rec* rec, const char* begin, const char* end, float width);
	// How many bytes at the end fit in width.
	int (*FitStringRev)(OGLE_Rec* rec, const char* begin, const char* end, float width);
	// Draws one line's bytes, left end at x, the line's bottom at y.
	void (*DrawString)(OGLE_Rec* rec, const char* begin, const char* end, float x, float y);
	// Draws a selection rectangle, or the caret when left equals right.
	void (*DrawSelection)(OGLE_Rec* rec, float rect[4]);
	// Skips blanks from begin, then the word after them; where the word ends (at most end).
	const char* (*WordBreak)(OGLE_Rec* rec, const char* begin, const char* end);
	// The start of the character after the one at position.
	const char* (*MBCS_Next)(OGLE_Rec* rec, const char* position);
	// The offset of the next character's start; at or past the end: offset + 1.
	int (*MBCS_NextPos)(OGLE_Rec* rec, int offset);
	// The offset of the previous character's start; at 0: -1.
	int (*MBCS_PrevPos)(OGLE_Rec* rec, int offset);
};

struct OGLE_Rec {
	OGLE_Callbacks callbacks;     // copied from the host's table
	void* user_data;	      // the host's, as given to OGLE_Create
	std::vector<int> line_starts; // first entry 0; empty until the first breaking
	int sel_start;		      // sel_start <= sel_end; equal: a caret
	int sel_end;
	int active_end;	   // 1: the end moves (caret side); 0: the start
	float preferred_x; // the caret's x from its line's start across up and down; -1 unset
};

// A new record (made with new): no lines, selection 0 to 0, end active,
// no preferred x.
OGLE_Rec* OGLE_Create(const OGLE_Callbacks* callbacks, void* user_data);

// Draws the selection, the visible lines over it, then the caret when
// show_caret is non-zero and the selection is empty.
void OGLE_Draw(OGLE_Rec* rec, int show_caret);

// A press at (x, y): puts the caret there, or with extend moves the nearer
// end of the selection; then scrolls it into view.
void OGLE_Click(OGLE_Rec* rec, float x, float y, int extend);
// The button held at (x, y): moves the active end there; scrolls it into view.
void OGLE_Drag(OGLE_Rec* rec, float x, float y);

// One key byte: 28 Left, 29 Right, 30 Up, 31 Down, 1 Home, 4 End (of the whole
// text), 8 Backspace, 127 Forward Delete; any other byte replaces the
// selection. Shift extends the selection with the moving keys.
void OGLE_Key(OGLE_Rec* rec, char key, int shift);
// One typed character of count bytes; a single byte goes to OGLE_Key.
void OGLE_Key_MBCS(OGLE_Rec* rec, int count, const char* bytes, int shift);

// A change from outside: replaces bytes start to end (clamped into the text)
// with begin to end and moves the selection along; no scrolling. Replacing the
// selection leaves the new bytes selected; inserting at the caret leaves the
// caret after them.
void OGLE_ReplaceText(OGLE_Rec* rec, int start, int end, const char* begin, const char* end_ptr);

// Breaks the whole text into lines again, and keeps the selection inside the
// text. Call after changing the text or the logical width behind the engine.
void OGLE_Repaginate(OGLE_Rec* rec);
// Scrolls the active end of the selection into view.
void OGLE_RevealSelection(OGLE_Rec* rec);

// Either pointer may be null.
void OGLE_GetSelection(OGLE_Rec* rec, int* start, int* end);
// Sets, orders and clamps the selection; no scrolling, the preferred x stays.
void OGLE_SetSelection(OGLE_Rec* rec, int start, int end);

// The line an offset lies on: the line whose start it is, else the one
// before; past the last start the last line; -1 with no lines.
int OGLE_CharPosToLine(OGLE_Rec* rec, int offset);
// The offset nearest before the point (x, y) of the logical area.
int OGLE_CoordToCharPos(OGLE_Rec* rec, float x, float y);
// The offset one line up (delta -1) or down (+1) from offset, at the
// preferred x, which is set from the offset when it is -1.
int OGLE_CharPosVerticalAdjust(OGLE_Rec* rec, int offset, int delta, float& preferred_x);

// The record of an editor held by an object (the table's cell editor). The
// wrapper owns its record and frees it when it goes.
class OGLE {
public:
	OGLE(const OGLE_Callbacks* callbacks, void* user_data) : rec_(OGLE_Create(callbacks, user_data)) {}
	~OGLE() { delete rec_; }
	OGLE(const OGLE&) = delete;
	OGLE& operator=(const OGLE&) = delete;

	void RevealSelection() { OGLE_RevealSelection(rec_); }
	void Repaginate() { OGLE_Repaginate(rec_); }
	void Click(float x, float y, int extend) { OGLE_Click(rec_, x, y, extend); }
	void SetSelection(int start, int end) { OGLE_SetSelection(rec_, start, end); }

	// For the owner's drawing and keys, through the OGLE_ functions.
	OGLE_Rec* rec() const { return rec_; }

private:
	OGLE_Rec* rec_;
};

#endif
