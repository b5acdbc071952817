// The text-editing engine.
//
// Sections:
//   1. The text as the host gives it, character starts, lines
//   2. Breaking into lines
//   3. Points, vertical moves, revealing
//   4. Drawing
//   5. Mouse, keys, changes from outside, selection

#include "core/ui/edit/OGLE.h"

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// 1. The text as the host gives it, character starts, lines

// The host's text at one moment. Re-read after every ReplaceText: the host's
// bytes may have moved.
struct text_view {
	const char* b;
	int len;
	const char* end() const { return b + len; }
};

text_view get_text(OGLE_Rec* rec)
{
	const char* b = nullptr;
	const char* e = nullptr;
	rec->callbacks.GetText(rec, &b, &e);
	if (!b || e < b)
		return {"", 0};
	return {b, static_cast<int>(e - b)};
}

bool is_blank(unsigned char c)
{
	return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
bool is_line_break(unsigned char c)
{
	return c == '\n' || c == '\r';
}
bool is_continuation(unsigned char c)
{
	return (c & 0xC0) == 0x80;
}

int clamp_offset(const text_view& t, int off)
{
	return std::clamp(off, 0, t.len);
}

// The character start at or before off. Stepping goes through the host; this
// only keeps offsets out of the middle of a character, whatever the host's
// fit or the caller handed in.
int floor_start(const text_view& t, int off)
{
	off = clamp_offset(t, off);
	while (off > 0 && off < t.len && is_continuation(t.b[off]))
		--off;
	return off;
}

// The character start at or after off.
int ceil_start(const text_view& t, int off)
{
	off = clamp_offset(t, off);
	while (off < t.len && is_continuation(t.b[off]))
		++off;
	return off;
}

// The start of the character after the one at p (p before the text's end).
const char* next_char(OGLE_Rec* rec, const text_view& t, const char* p)
{
	const char* q = rec->callbacks.MBCS_Next(rec, p);
	if (q <= p || q > t.end())
		q = p + 1;
	return q;
}

// The next character's start; offset + 1 at or past the end, as the host's
// callback answers there (the host is not asked).
int next_pos(OGLE_Rec* rec, const text_view& t, int off)
{
	if (off >= t.len)
		return off + 1;
	const int r = rec->callbacks.MBCS_NextPos(rec, off);
	return r <= off ? off + 1 : ceil_start(t, r);
}

// The previous character's start; -1 at 0 (the host is not asked).
int prev_pos(OGLE_Rec* rec, const text_view& t, int off)
{
	if (off <= 0)
		return -1;
	if (off > t.len)
		off = t.len;
	const int r = rec->callbacks.MBCS_PrevPos(rec, off);
	return r >= off ? floor_start(t, off - 1) : floor_start(t, r);
}

float width(OGLE_Rec* rec, const text_view& t, int from, int to)
{
	if (to <= from)
		return 0.f;
	return rec->callbacks.MeasureString(rec, t.b + from, t.b + to);
}

int line_count(const OGLE_Rec* rec)
{
	return static_cast<int>(rec->line_starts.size());
}

// Line k starts at 0 for negative k, at its entry below the line count, else
// at the text's end. A table the host has not had re-broken may point past
// the text: offsets are kept inside it.
int line_start(const OGLE_Rec* rec, const text_view& t, int k)
{
	if (k < 0)
		return 0;
	if (k < line_count(rec))
		return clamp_offset(t, rec->line_starts[k]);
	return t.len;
}

int line_end(const OGLE_Rec* rec, const text_view& t, int k)
{
	return std::max(line_start(rec, t, k + 1), line_start(rec, t, k));
}

void get_bounds(OGLE_Rec* rec, void (*get)(OGLE_Rec*, float[4]), float r[4])
{
	r[0] = r[1] = r[2] = r[3] = 0.f;
	get(rec, r);
}

// Keeps the stored selection inside the text and on character starts.
// Clamping keeps an ordered pair ordered.
text_view sync_selection(OGLE_Rec* rec)
{
	const text_view t = get_text(rec);
	rec->sel_start = floor_start(t, rec->sel_start);
	rec->sel_end = floor_start(t, rec->sel_end);
	if (rec->sel_end < rec->sel_start)
		rec->sel_end = rec->sel_start;
	return t;
}

// End below start: swap them and flip the active end.
void order(OGLE_Rec* rec)
{
	if (rec->sel_end < rec->sel_start) {
		std::swap(rec->sel_start, rec->sel_end);
		rec->active_end = 1 - rec->active_end;
	}
}

int& active_pos(OGLE_Rec* rec)
{
	return rec->active_end ? rec->sel_end : rec->sel_start;
}

// ---------------------------------------------------------------------------
// 2. Breaking into lines
//
// A line takes words while their summed width (blanks before each word
// included) stays within the logical width; blanks at a line's end stay on
// it; a line feed or carriage return ends its line right after it. A word
// wider than the line that starts one is cut after its first character, and
// its rest is broken the same way: the cut never falls inside a character.

void repaginate_internal(OGLE_Rec* rec)
{
	float logical[4];
	get_bounds(rec, rec->callbacks.GetLogicalBounds, logical);
	const float limit = logical[2] - logical[0];
	const float lh = rec->callbacks.GetLineHeight(rec);
	const text_view t = get_text(rec);
	const char* const end = t.end();
	std::vector<int>& starts = rec->line_starts;

	if (starts.empty())
		starts.push_back(0);
	else
		starts[0] = 0;
	size_t count = 1;

	int p = 0;
	for (;;) {
		int length = 0;
		if (p < t.len) {
			const char* const line = t.b + p;
			const char* c = line;
			int n = 0;
			float w = 0.f;
			for (;;) {
				const char* const s = c;
				while (c < end && is_blank(*c))
					c = next_char(rec, t, c);
				if (c >= end) { // only blanks left: the line takes them
					length = static_cast<int>(end - line);
					break;
				}
				const float blanks = c > s ? rec->callbacks.MeasureString(rec, s, c) : 0.f;
				if (is_line_break(*c)) { // the line ends after the break's character
					length = n + static_cast<int>(next_char(rec, t, c) - s);
					break;
				}
				const char* e = rec->callbacks.WordBreak(rec, c, end);
				if (e <= c)
					e = next_char(rec, t, c);
				else if (e > end)
					e = end;
				w += blanks + rec->callbacks.MeasureString(rec, c, e);
				if (w > limit) {
					length = n + static_cast<int>(c - s);
					if (length == 0) // the word starts the line: cut after its first character
						length = static_cast<int>(next_char(rec, t, c) - c);
					break;
				}
				n += static_cast<int>(e - s);
				if (e >= end) {
					length = n;
					break;
				}
				c = e;
			}
		}
		p += length;
		if (p >= t.len)
			break;
		if (count < starts.size())
			starts[count] = p;
		else
			starts.push_back(p);
		++count;
	}
	starts.resize(count);
	rec->callbacks.SetLogicalHeight(rec, static_cast<float>(count) * lh);
}

// ---------------------------------------------------------------------------
// 3. Points, vertical moves, revealing

// The offset in line k nearest before x from the line's start. On every line
// but the last, the offset after the line's last character is the next
// line's start and shows there, so a point or a vertical move stays before
// that character.
int fit_in_line(OGLE_Rec* rec, const text_view& t, int k, float x)
{
	const int ls = line_start(rec, t, k);
	int le = line_end(rec, t, k);
	if (k < line_count(rec) - 1 && le > ls)
		le = std::max(ls, prev_pos(rec, t, le));
	int fit = rec->callbacks.FitStringFwd(rec, t.b + ls, t.b + le, x);
	fit = std::clamp(fit, 0, le - ls);
	return floor_start(t, ls + fit);
}

// v as a line index: below 0 (or NaN) gives lo, at or past hi gives hi.
int to_index(double v, int lo, int hi)
{
	if (!(v > lo))
		return lo;
	if (!(v < hi))
		return hi;
	return static_cast<int>(v);
}

// Scrolls the active end of the selection into view: its x, and its whole
// line, whose bottom comes to the visible bottom when the line lies below
// the view and whose top comes to the visible top when it lies above.
void reveal(OGLE_Rec* rec, const text_view& t)
{
	float vis[4], log[4];
	get_bounds(rec, rec->callbacks.GetVisibleBounds, vis);
	get_bounds(rec, rec->callbacks.GetLogicalBounds, log);
	const float lh = rec->callbacks.GetLineHeight(rec);

	const int pos = clamp_offset(t, rec->active_end ? rec->sel_end : rec->sel_start);
	const int line = OGLE_CharPosToLine(rec, pos);
	const float line_bottom = log[3] - static_cast<float>(line + 1) * lh;
	const float line_top = log[3] - static_cast<float>(line) * lh;
	const float x = log[0] + width(rec, t, std::min(line_start(rec, t, line), pos), pos);

	const float cur[2] = {vis[0] - log[0], vis[1] - log[1]};
	float to[2] = {cur[0], cur[1]};
	if (x < vis[0])
		to[0] = x - log[0];
	else if (x > vis[2])
		to[0] = x - log[0] - (vis[2] - vis[0]);
	if (line_bottom < vis[1])
		to[1] = line_bottom - log[1];
	else if (line_top > vis[3])
		to[1] = line_top - log[1] - (vis[3] - vis[1]);
	if (to[0] != cur[0] || to[1] != cur[1])
		rec->callbacks.ScrollTo(rec, to);
}

// ---------------------------------------------------------------------------
// 4. Drawing

void draw_rect(OGLE_Rec* rec, float left, float bottom, float right, float top)
{
	float r[4] = {left, bottom, right, top};
	rec->callbacks.DrawSelection(rec, r);
}

} // namespace

// ---------------------------------------------------------------------------
// Lines and points (public helpers)

int OGLE_CharPosToLine(OGLE_Rec* rec, int offset)
{
	const std::vector<int>& starts = rec->line_starts;
	const auto it = std::lower_bound(starts.begin(), starts.end(), offset);
	const int i = static_cast<int>(it - starts.begin());
	if (it != starts.end() && *it == offset)
		return i;
	return i - 1;
}

int OGLE_CoordToCharPos(OGLE_Rec* rec, float x, float y)
{
	const text_view t = get_text(rec);
	float log[4];
	get_bounds(rec, rec->callbacks.GetLogicalBounds, log);
	const float lh = rec->callbacks.GetLineHeight(rec);
	float cx = x;
	if (!(cx >= log[0]))
		cx = log[0];
	if (cx > log[2])
		cx = log[2];
	const double v = std::floor((static_cast<double>(log[3]) - y) / lh);
	if (!(v >= 0))
		return 0;
	if (v >= line_count(rec))
		return t.len;
	return fit_in_line(rec, t, static_cast<int>(v), cx - log[0]);
}

int OGLE_CharPosVerticalAdjust(OGLE_Rec* rec, int offset, int delta, float& preferred_x)
{
	const text_view t = get_text(rec);
	offset = clamp_offset(t, offset);
	const int line = OGLE_CharPosToLine(rec, offset);
	if (preferred_x < 0)
		preferred_x = width(rec, t, std::min(line_start(rec, t, line), offset), offset);
	const int target = line + delta;
	if (target < 0)
		return 0;
	if (target >= line_count(rec))
		return t.len;
	return fit_in_line(rec, t, target, preferred_x);
}

// ---------------------------------------------------------------------------
// The record

OGLE_Rec* OGLE_Create(const OGLE_Callbacks* callbacks, void* user_data)
{
	OGLE_Rec* rec = new OGLE_Rec;
	rec->callbacks = *callbacks;
	rec->user_data = user_data;
	rec->sel_start = 0;
	rec->sel_end = 0;
	rec->active_end = 1;
	rec->preferred_x = -1.f;
	return rec;
}

void OGLE_Repaginate(OGLE_Rec* rec)
{
	repaginate_internal(rec);
	sync_selection(rec);
}

void OGLE_RevealSelection(OGLE_Rec* rec)
{
	reveal(rec, get_text(rec));
}

void OGLE_GetSelection(OGLE_Rec* rec, int* start, int* end)
{
	if (start)
		*start = rec->sel_start;
	if (end)
		*end = rec->sel_end;
}

void OGLE_SetSelection(OGLE_Rec* rec, int start, int end)
{
	rec->sel_start = start;
	rec->sel_end = end;
	order(rec);
	sync_selection(rec);
}

// ---------------------------------------------------------------------------
// Drawing: the selection first, the text over it, then the caret.

void OGLE_Draw(OGLE_Rec* rec, int show_caret)
{
	const text_view t = get_text(rec);
	float vis[4], log[4];
	get_bounds(rec, rec->callbacks.GetVisibleBounds, vis);
	get_bounds(rec, rec->callbacks.GetLogicalBounds, log);
	const float lh = rec->callbacks.GetLineHeight(rec);
	const int count = line_count(rec);
	const int first = to_index(std::floor((static_cast<double>(log[3]) - vis[3]) / lh), 0, count);
	const int last = to_index(std::ceil((static_cast<double>(log[3]) - vis[1]) / lh), 0, count);
	const int ss = floor_start(t, rec->sel_start);
	const int se = std::max(ss, floor_start(t, rec->sel_end));
	auto bottom = [&](int i) { return log[3] - static_cast<float>(i + 1) * lh; };
	auto top = [&](int i) { return log[3] - static_cast<float>(i) * lh; };

	if (ss < se) {
		for (int i = first; i < last; ++i) {
			const int ls = line_start(rec, t, i);
			const int le = line_end(rec, t, i);
			if (le <= ss)
				continue;
			if (ls < ss) {
				const float right = se < le ? log[0] + width(rec, t, ls, se) : log[2];
				draw_rect(rec, log[0] + width(rec, t, ls, ss), bottom(i), right, top(i));
			} else if (le < se) {
				draw_rect(rec, log[0], bottom(i), log[2], top(i));
			} else if (ls < se) {
				draw_rect(rec, log[0], bottom(i), log[0] + width(rec, t, ls, se), top(i));
			} else {
				break;
			}
		}
	}

	for (int i = first; i < last; ++i)
		rec->callbacks.DrawString(rec, t.b + line_start(rec, t, i), t.b + line_end(rec, t, i), log[0],
					  bottom(i));

	if (show_caret && ss == se) {
		for (int i = first; i < last; ++i) {
			const int ls = line_start(rec, t, i);
			const int le = line_end(rec, t, i);
			if (ss < ls)
				break;
			if (ss < le || (ss == le && i == count - 1)) {
				const float x = log[0] + width(rec, t, ls, ss);
				draw_rect(rec, x, bottom(i), x, top(i));
			}
		}
	}
}

// ---------------------------------------------------------------------------
// Mouse

void OGLE_Click(OGLE_Rec* rec, float x, float y, int extend)
{
	sync_selection(rec);
	rec->preferred_x = -1.f;
	const int pos = OGLE_CoordToCharPos(rec, x, y);
	if (!extend) {
		rec->sel_start = rec->sel_end = pos;
		rec->active_end = 1;
	} else if (pos < rec->sel_start) {
		rec->sel_start = pos;
		rec->active_end = 0;
	} else {
		rec->sel_end = pos;
		rec->active_end = 1;
	}
	order(rec);
	reveal(rec, sync_selection(rec));
}

void OGLE_Drag(OGLE_Rec* rec, float x, float y)
{
	sync_selection(rec);
	rec->preferred_x = -1.f;
	active_pos(rec) = OGLE_CoordToCharPos(rec, x, y);
	order(rec);
	reveal(rec, sync_selection(rec));
}

// ---------------------------------------------------------------------------
// Keys
//
// The moving keys (Left 28, Right 29, Up 30, Down 31, Home 1, End 4): without
// Shift a selection collapses to its start (Left, Up) or end (Right, Down)
// and a caret moves; with Shift the active end moves and the selection is
// ordered. Home and End go to the ends of the whole text. Only Up and Down
// keep the preferred x.

namespace {

// Replaces the selection with bytes, leaves the caret after them, re-breaks
// the lines and reveals the caret.
void replace_selection(OGLE_Rec* rec, const char* bytes, int count)
{
	const int at = rec->sel_start;
	rec->callbacks.ReplaceText(rec, at, rec->sel_end, bytes, bytes + count);
	rec->sel_start = rec->sel_end = at + count;
	rec->active_end = 1;
	repaginate_internal(rec);
	reveal(rec, sync_selection(rec));
}

// A selection collapses to its start or its end.
void collapse(OGLE_Rec* rec, bool to_start)
{
	if (to_start)
		rec->sel_end = rec->sel_start;
	else
		rec->sel_start = rec->sel_end;
}

// Deletes from..to (the selection or one character), leaves the caret at from.
void delete_range(OGLE_Rec* rec, int from, int to)
{
	rec->callbacks.ReplaceText(rec, from, to, nullptr, nullptr);
	rec->sel_start = rec->sel_end = from;
	repaginate_internal(rec);
	reveal(rec, sync_selection(rec));
}

} // namespace

void OGLE_Key(OGLE_Rec* rec, char key_byte, int shift)
{
	const unsigned char key = static_cast<unsigned char>(key_byte);
	const text_view t = sync_selection(rec);
	if (key != 30 && key != 31)
		rec->preferred_x = -1.f;
	int& s = rec->sel_start;
	int& e = rec->sel_end;

	switch (key) {
	case 28: // Left
	case 29: // Right
		if (shift) {
			int& a = active_pos(rec);
			a = key == 28 ? prev_pos(rec, t, a) : next_pos(rec, t, a);
			order(rec);
		} else if (s < e) {
			collapse(rec, key == 28);
		} else {
			s = e = key == 28 ? prev_pos(rec, t, s) : next_pos(rec, t, s);
		}
		break;
	case 30: // Up
	case 31: // Down
	{
		const int delta = key == 30 ? -1 : 1;
		if (shift) {
			int& a = active_pos(rec);
			a = OGLE_CharPosVerticalAdjust(rec, a, delta, rec->preferred_x);
			order(rec);
		} else if (s < e) {
			collapse(rec, key == 30);
		} else {
			s = e = OGLE_CharPosVerticalAdjust(rec, s, delta, rec->preferred_x);
		}
		break;
	}
	case 1: // Home
	case 4: // End
		if (shift) {
			active_pos(rec) = key == 1 ? 0 : t.len;
			order(rec);
		} else {
			s = e = key == 1 ? 0 : t.len;
		}
		break;
	case 8: // Backspace
		rec->active_end = 1;
		if (s < e)
			delete_range(rec, s, e);
		else if (s > 0)
			delete_range(rec, std::max(0, prev_pos(rec, t, s)), s);
		return;
	case 127: // Forward Delete
		rec->active_end = 1;
		if (s < e)
			delete_range(rec, s, e);
		else if (s < t.len)
			delete_range(rec, s, std::min(t.len, next_pos(rec, t, s)));
		return;
	default: {
		const char byte = static_cast<char>(key);
		replace_selection(rec, &byte, 1);
		return;
	}
	}
	reveal(rec, sync_selection(rec));
}

void OGLE_Key_MBCS(OGLE_Rec* rec, int count, const char* bytes, int shift)
{
	if (count <= 0 || !bytes)
		return;
	if (count == 1) {
		OGLE_Key(rec, bytes[0], shift);
		return;
	}
	sync_selection(rec);
	rec->preferred_x = -1.f;
	replace_selection(rec, bytes, count);
}

// ---------------------------------------------------------------------------
// Changes from outside: the selection follows the bytes it covered. A change
// wholly before it shifts it; one that covers its start moves its end (and,
// when that falls below the start, both to the larger of the change's start
// and the shifted start); one that starts after its start leaves it.

void OGLE_ReplaceText(OGLE_Rec* rec, int start, int end, const char* begin, const char* end_ptr)
{
	const text_view t = sync_selection(rec);
	start = clamp_offset(t, start);
	end = std::max(start, clamp_offset(t, end));
	const int count = begin && end_ptr > begin ? static_cast<int>(end_ptr - begin) : 0;
	const int d = count - (end - start);

	int& s = rec->sel_start;
	int& e = rec->sel_end;
	if (end <= s) {
		s += d;
		e += d;
	} else if (start <= s && s < end) {
		e += d;
		if (e < s)
			s = e = std::max(start, s + d);
	}

	rec->callbacks.ReplaceText(rec, start, end, count ? begin : nullptr, count ? end_ptr : nullptr);
	repaginate_internal(rec);
	sync_selection(rec);
}
