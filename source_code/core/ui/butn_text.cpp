// Text fields, keyboard focus and clipboard.
//
// Sections:
//   1. The focus ring and the key queues
//   2. The clipboard
//   3. The text field's host (the editor's callbacks)
//   4. The text field
//   5. The character field
//
// Timing of a key, frame by frame:
//
//   event phase        the key handler offers the key to the widget that
//                      registered with the focus id in the last frame drawn;
//                      a taken key waits in that widget's queue
//   end-of-frame hook  the ring is emptied; each widget registers again while
//                      it is drawn and then applies the keys queued for it,
//                      only while it holds the focus
//
// A press anywhere drops the focus (and the keys still queued) before the
// widgets are drawn; a press inside a field then gives it the focus back.

#include <algorithm>
#include <cstring>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_text.h"
#include "core/TEX/tman.h"
#include "core/ui/butn_text.h"
#include "core/ui/edit/OGLE.h"
#include "core/ui/help.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "core/ui/mbar.h"
#include "platform/window/WIN_clipboard.h"

std::vector<focus_info_t> focus_ring;
long focus_id = 0;

OGLE_Rec* ogle = nullptr;
int focused_field_id = 0;
std::string* OGLE_input = nullptr;
int OGLE_x = 0, OGLE_y = 0;
int OGLE_entry_dx = 0;
float OGLE_dx = 0, OGLE_dy = 0;
int OGLE_edit = 0;
int hot_digit = 0;

namespace {

// ---------------------------------------------------------------------------
// 1. The focus ring and the key queues

// The key queues, program-wide: all text fields share one set, the character
// field has its own. Separate arrays, as the ring entries point at them.
namespace field_keys {
int char_slot[k_focus_queue_size];
int vkey_slot[k_focus_queue_size];
int flag_slot[k_focus_queue_size];
long id_slot[k_focus_queue_size];
int ctr_slot;
} // namespace field_keys

namespace chars_keys {
int char_slot[k_focus_queue_size];
int vkey_slot[k_focus_queue_size];
int flag_slot[k_focus_queue_size];
long id_slot[k_focus_queue_size];
int ctr_slot;
} // namespace chars_keys

// A field's focus id: two fields at the same place are one field.
long field_id(float x, float y)
{
	return long(int(x)) * 8192 + int(y);
}

// The `accept` bit of a key: by the virtual key for the editing and
// navigation keys, else by the character.
int key_bit(int ch, int vkey, int flags)
{
	switch (vkey) {
	case 9:
		return 1;
	case 13:
	case 187:
	case 188:
		return 2;
	case 8:
	case 46:
		return 4;
	case 27:
		return 8;
	default:
		break;
	}
	if (vkey >= 33 && vkey <= 40)
		return 16;
	if (ch == '+' || ch == '-')
		return 128;
	if (ch >= '0' && ch <= '9')
		return 64;
	if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
		return 32;
	if (ch > 127 || (ch >= 0x20 && ch <= 0x7E))
		return 256;
	if ((vkey == 67 || vkey == 86 || vkey == 88) && (flags & 4))
		return 512;
	return 1024;
}

// Gives the focus to the ring entry `step` places from `from`, wrapping round.
void move_focus(size_t from, int step)
{
	const size_t n = focus_ring.size();
	focus_id = focus_ring[(from + n + size_t(step)) % n].id;
}

// Goes through the keys queued in `q`: those of widget `id`, when it holds
// the focus, are handed to `apply` in order (key-ups dropped); those of the
// focused widget not drawn yet stay; those of a widget that has lost the
// focus are dropped, so they never edit a string they were not typed into.
// What stays moves to the front.
template <typename Apply>
void scan_keys(int* chars, int* vkeys, int* flags, long* ids, int& count, long id, bool focused, Apply apply)
{
	const int n = std::clamp(count, 0, int(k_focus_queue_size));
	int kept = 0;
	for (int i = 0; i < n; ++i) {
		const int ch = chars[i], vkey = vkeys[i], fl = flags[i];
		const long owner = ids[i];
		if (ch == 0 && vkey == 0)
			continue;
		if (owner == id && focused) {
			if (!(fl & 16))
				apply(ch, vkey, fl);
		} else if (owner == focus_id) {
			chars[kept] = ch;
			vkeys[kept] = vkey;
			flags[kept] = fl;
			ids[kept] = owner;
			++kept;
		}
	}
	count = kept;
}

bool inside(float v, float lo, float hi)
{
	return lo <= v && v <= hi;
}

// ---------------------------------------------------------------------------
// 3. The text field's host: the editor works on the string of the field
// that holds the focus, at that field's place.

bool continuation(unsigned char c)
{
	return (c & 0xC0) == 0x80;
}

bool host_blank(unsigned char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const unsigned char* u(const char* p)
{
	return reinterpret_cast<const unsigned char*>(p);
}

int input_length()
{
	return OGLE_input ? int(OGLE_input->size()) : 0;
}

unsigned char input_byte(int off)
{
	return static_cast<unsigned char>((*OGLE_input)[size_t(off)]);
}

// The start of the character after the one at `off`, never past the text.
int next_start(int off)
{
	const int n = input_length();
	while (off > 0 && off < n && continuation(input_byte(off)))
		--off;
	++off;
	while (off < n && continuation(input_byte(off)))
		++off;
	return std::min(off, n);
}

void host_visible(OGLE_Rec*, float r[4])
{
	r[0] = float(OGLE_x);
	r[1] = float(OGLE_y - 2);
	r[2] = float(OGLE_x + OGLE_entry_dx);
	r[3] = float(OGLE_y + 9);
}

// The text may lie 1024 units wider than the field.
void host_logical(OGLE_Rec*, float r[4])
{
	r[0] = float(OGLE_x) - OGLE_dx;
	r[1] = float(OGLE_y - 2) - OGLE_dy;
	r[2] = float(OGLE_x + OGLE_entry_dx) - OGLE_dx + 1024.0f;
	r[3] = float(OGLE_y + 9) - OGLE_dy;
}

void host_set_height(OGLE_Rec*, float) {}

void host_scroll(OGLE_Rec*, float offset[2])
{
	OGLE_dx = offset[0];
	OGLE_dy = offset[1];
}

void host_text(OGLE_Rec*, const char** begin, const char** end)
{
	static const char empty[1] = {0};
	*begin = OGLE_input ? OGLE_input->data() : empty;
	*end = *begin + input_length();
}

void host_replace(OGLE_Rec*, int start, int end, const char* begin, const char* end_ptr)
{
	OGLE_edit = 1;
	if (!OGLE_input)
		return;
	const int n = input_length();
	start = std::clamp(start, 0, n);
	end = std::clamp(end, start, n);
	const std::string bytes = begin && end_ptr > begin ? std::string(begin, end_ptr) : std::string();
	OGLE_input->replace(size_t(start), size_t(end - start), bytes);
}

float host_line_height(OGLE_Rec*)
{
	return 11.0f;
}

float host_measure(OGLE_Rec*, const char* begin, const char* end)
{
	return OGL_measure_range(u(begin), u(end));
}

int host_fit_forward(OGLE_Rec*, const char* begin, const char* end, float width)
{
	return int(OGL_fit_forward(u(begin), u(end), width) - u(begin));
}

int host_fit_reverse(OGLE_Rec*, const char* begin, const char* end, float width)
{
	return int(u(end) - OGL_fit_reverse(u(begin), u(end), width));
}

// Every line at the field's text origin: the field shows one line.
void host_draw_string(OGLE_Rec*, const char* begin, const char* end, float, float)
{
	OGL_string(54, float(OGLE_x) - OGLE_dx, float(OGLE_y) - OGLE_dy, std::string(begin, end), 9999, 0, 0, 1);
}

// A zero-width rectangle is the caret, blinking with the frame clock.
void host_draw_selection(OGLE_Rec*, float r[4])
{
	if (r[0] == r[2])
		OGL_line(54, colr.caret_alpha, r[0], r[1], r[0], r[3]);
	else
		OGL_fillrect(66, 1, r[0], r[1], r[2] - r[0], r[3] - r[1]);
}

const char* host_word_break(OGLE_Rec*, const char* begin, const char* end)
{
	const char* p = begin;
	while (p < end && host_blank(static_cast<unsigned char>(*p)))
		++p;
	while (p < end && !host_blank(static_cast<unsigned char>(*p)))
		++p;
	return p;
}

const char* host_mbcs_next(OGLE_Rec*, const char* position)
{
	if (!OGLE_input)
		return position + 1;
	const char* b = OGLE_input->data();
	return b + next_start(int(std::clamp<long>(position - b, 0, input_length())));
}

int host_mbcs_next_pos(OGLE_Rec*, int offset)
{
	if (offset >= input_length())
		return offset + 1;
	return next_start(std::max(offset, 0));
}

// Backs up over continuation bytes to the start of the character at the
// offset, then one byte and again over continuation bytes, never before the
// text's start.
int host_mbcs_prev_pos(OGLE_Rec*, int offset)
{
	if (offset <= 0)
		return -1;
	const int n = input_length();
	offset = std::min(offset, n);
	while (offset > 0 && offset < n && continuation(input_byte(offset)))
		--offset;
	if (offset > 0)
		--offset;
	while (offset > 0 && continuation(input_byte(offset)))
		--offset;
	return offset;
}

const OGLE_Callbacks OGLE_cbs = {
	host_visible,	  host_logical,	  host_set_height,    host_scroll,	  host_text,	    host_replace,
	host_line_height, host_measure,	  host_fit_forward,   host_fit_reverse,	  host_draw_string, host_draw_selection,
	host_word_break,  host_mbcs_next, host_mbcs_next_pos, host_mbcs_prev_pos,
};

// ---------------------------------------------------------------------------
// 4. The text field

// A character's UTF-8 bytes; 0 for a value that is no character (0 or
// below, a surrogate, above 0x10FFFF).
int utf8_encode(int cp, char out[4])
{
	if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return 0;
	if (cp < 0x80) {
		out[0] = char(cp);
		return 1;
	}
	if (cp < 0x800) {
		out[0] = char(0xC0 | (cp >> 6));
		out[1] = char(0x80 | (cp & 0x3F));
		return 2;
	}
	if (cp < 0x10000) {
		out[0] = char(0xE0 | (cp >> 12));
		out[1] = char(0x80 | ((cp >> 6) & 0x3F));
		out[2] = char(0x80 | (cp & 0x3F));
		return 3;
	}
	out[0] = char(0xF0 | (cp >> 18));
	out[1] = char(0x80 | ((cp >> 12) & 0x3F));
	out[2] = char(0x80 | ((cp >> 6) & 0x3F));
	out[3] = char(0x80 | (cp & 0x3F));
	return 4;
}

// The length of the valid UTF-8 character at p (p < end), with its value in
// *cp; 0 when the bytes there are no valid character (a stray continuation,
// a cut or over-long sequence, a surrogate, a value above 0x10FFFF).
int utf8_decode(const unsigned char* p, const unsigned char* end, int* cp)
{
	const unsigned char c = *p;
	int n, v, least;
	if (c < 0x80) {
		*cp = c;
		return 1;
	} else if ((c & 0xE0) == 0xC0) {
		n = 2, v = c & 0x1F, least = 0x80;
	} else if ((c & 0xF0) == 0xE0) {
		n = 3, v = c & 0x0F, least = 0x800;
	} else if ((c & 0xF8) == 0xF0) {
		n = 4, v = c & 0x07, least = 0x10000;
	} else {
		return 0;
	}
	if (end - p < n)
		return 0;
	for (int i = 1; i < n; ++i) {
		if (!continuation(p[i]))
			return 0;
		v = (v << 6) | (p[i] & 0x3F);
	}
	if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
		return 0;
	*cp = v;
	return n;
}

// Pasted text for a one-line field: line breaks, tabs and other control
// characters (C0, DEL and C1) and bytes that are no valid UTF-8 are left out.
std::string one_line_text(const std::string& in)
{
	std::string out;
	const unsigned char* p = u(in.data());
	const unsigned char* end = p + in.size();
	while (p < end) {
		int cp = 0;
		const int n = utf8_decode(p, end, &cp);
		if (n == 0) {
			++p;
			continue;
		}
		if (cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F))
			out.append(reinterpret_cast<const char*>(p), size_t(n));
		p += n;
	}
	return out;
}

// The editor's selection, inside the focused field's text.
void field_selection(int* start, int* end)
{
	OGLE_GetSelection(ogle, start, end);
	const int n = input_length();
	*end = std::clamp(*end, 0, n);
	*start = std::clamp(*start, 0, *end);
}

std::string selected_bytes()
{
	int s = 0, e = 0;
	field_selection(&s, &e);
	return OGLE_input ? OGLE_input->substr(size_t(s), size_t(e - s)) : std::string();
}

// The bytes of the editor's commands: Home, End, Backspace, the arrows and
// Forward Delete. Other control bytes (Page Up 11, Page Down 12, ...) are not
// typed into the text.
bool editing_command(int ch)
{
	return ch == 1 || ch == 4 || ch == 8 || (ch >= 28 && ch <= 31) || ch == 127;
}

// One key-down the focused field took.
void field_key(int ch, int vkey, int flags)
{
	if (flags & 4) {
		if (vkey == 88) { // cut
			int s = 0, e = 0;
			field_selection(&s, &e);
			if (s < e) {
				WIN_clipboard_put_text(selected_bytes().c_str());
				OGLE_Key(ogle, 8, 0);
			}
			return;
		}
		if (vkey == 67) { // copy; nothing selected puts an empty text
			WIN_clipboard_put_text(selected_bytes().c_str());
			return;
		}
		if (vkey == 86) { // paste: the pasted text stays selected over a selection
			std::string pasted;
			if (!BTN_text_from_clipboard(pasted))
				return;
			pasted = one_line_text(pasted);
			if (pasted.empty())
				return;
			int s = 0, e = 0;
			field_selection(&s, &e);
			OGLE_ReplaceText(ogle, s, e, pasted.data(), pasted.data() + pasted.size());
			return;
		}
	}
	if ((ch >= 0 && ch < 0x20) || ch == 0x7F) {
		if (editing_command(ch))
			OGLE_Key(ogle, char(ch), flags & 1);
		return;
	}
	char bytes[4];
	const int count = utf8_encode(ch, bytes);
	if (count > 0)
		OGLE_Key_MBCS(ogle, count, bytes, flags & 1);
}

// Cuts the text to at most max_bytes bytes, at a character's start.
void cut_to(std::string& text, int max_bytes)
{
	if (max_bytes < 0 || text.size() <= size_t(max_bytes))
		return;
	size_t n = size_t(max_bytes);
	while (n > 0 && continuation(static_cast<unsigned char>(text[n])))
		--n;
	text.resize(n);
}

// ---------------------------------------------------------------------------
// 5. The character field: its cells cycle through these 38 characters.

const char k_cycle[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";
const int k_cycle_size = int(sizeof k_cycle) - 1;

char upper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// A character's place in the cycle, upper-cased; one that is not there
// counts as the digit 0.
int cycle_index(char c)
{
	const char* at = c ? std::strchr(k_cycle, upper(c)) : nullptr;
	return at ? int(at - k_cycle) : 1;
}

char cycle_step(char c, int step)
{
	return k_cycle[(cycle_index(c) + step + k_cycle_size) % k_cycle_size];
}

// One key-down the focused character field took: arrows left and right pick
// the cell (wrapping round), up and down step its character, and a digit,
// letter, "-" or blank is written there, the next cell becoming current.
void chars_key(char* buffer, int length, int ch, int vkey)
{
	if (length < 1)
		return;
	if (vkey == 37)
		--hot_digit;
	if (vkey == 39)
		++hot_digit;
	if (hot_digit <= -1)
		hot_digit = length - 1;
	if (hot_digit >= length)
		hot_digit = 0;
	if (vkey == 40)
		buffer[hot_digit] = cycle_step(buffer[hot_digit], 1);
	if (vkey == 38)
		buffer[hot_digit] = cycle_step(buffer[hot_digit], -1);
	const bool writes = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
			    ch == '-' || ch == ' ';
	if (writes) {
		buffer[hot_digit] = upper(char(ch));
		hot_digit = (hot_digit + 1) % length;
	}
}

} // namespace

// ---------------------------------------------------------------------------
// 1. The focus ring

void BTN_begin_focus_ring()
{
	focus_ring.clear();
}

void BTN_unfocus_any()
{
	focus_id = 0;
	field_keys::ctr_slot = 0;
	chars_keys::ctr_slot = 0;
}

int BTN_register_focus(long id, int* chars, int* vkeys, int* flags, long* ids, int* count, int capacity, int accept,
		       int take)
{
	focus_ring.push_back(focus_info_t{id, chars, vkeys, flags, ids, count, capacity, accept});
	if (take)
		focus_id = id;
	return focus_id == id;
}

int BTN_dispatch_to_focus(int ch, int vkey, int flags)
{
	if (!MACIBM_subwin(wins.cur_win).focus_keys)
		return 0;
	const bool tab_down = vkey == 9 && !(flags & 16);
	auto entry = focus_ring.end();
	if (focus_id != 0) {
		entry = std::find_if(focus_ring.begin(), focus_ring.end(),
				     [](const focus_info_t& f) { return f.id == focus_id; });
		if (entry == focus_ring.end())
			focus_id = 0; // the focused widget was not drawn in the last frame
	}
	if (focus_id == 0) {
		if (tab_down && !focus_ring.empty()) {
			focus_id = focus_ring.front().id;
			return 1;
		}
		return 0;
	}
	if (tab_down && !(entry->accept & 1)) {
		move_focus(size_t(entry - focus_ring.begin()), (flags & 1) ? -1 : 1);
		return 1;
	}
	if (!(entry->accept & key_bit(ch, vkey, flags)))
		return 0;
	int& count = *entry->count;
	count = std::max(count, 0);
	if (count >= entry->capacity)
		return 1; // a full queue drops the key
	entry->chars[count] = ch;
	entry->vkeys[count] = vkey;
	entry->flags[count] = flags;
	entry->ids[count] = focus_id;
	++count;
	return 1;
}

// ---------------------------------------------------------------------------
// 2. The clipboard

void c_str_into_str(const char* text, void* target)
{
	*static_cast<std::string*>(target) = text ? text : "";
}

int BTN_text_from_clipboard(std::string& out)
{
	std::string text;
	WIN_clipboard_get_text(c_str_into_str, &text);
	if (text.empty())
		return 0;
	out = text;
	return 1;
}

// ---------------------------------------------------------------------------
// 4. The text field

int BTN_enterstring(float x, float y, std::string* text, int max_bytes, std::string label, float width, int autofocus)
{
	const long id = field_id(x, y);
	if (!ogle)
		ogle = OGLE_Create(&OGLE_cbs, nullptr);

	// Behaviour: the focus, the mouse and the queued keys.
	const bool clicked = mbar.open_menu == -1 && mnw.btn_down[0] && inside(mnw.mouse_x, x, x + width) &&
			     inside(mnw.mouse_y, y, y + 8);
	const bool take = clicked || (autofocus && focus_id == 0);
	using namespace field_keys;
	const bool focused = BTN_register_focus(id, char_slot, vkey_slot, flag_slot, id_slot, &ctr_slot,
						k_focus_queue_size, k_accept_text_field, take);
	OGLE_edit = 0;
	if (focused) {
		OGLE_x = int(x);
		OGLE_y = int(y - 1);
		OGLE_input = text;
		OGLE_entry_dx = int(width);
		if (id != focused_field_id) {
			// Just focused: unscrolled, and all selected unless a press put
			// the caret.
			OGLE_dx = OGLE_dy = 0;
			if (!clicked)
				OGLE_SetSelection(ogle, 0, int(text->size()));
			OGLE_Repaginate(ogle);
		}
		focused_field_id = int(id);
		int s = 0, e = 0;
		field_selection(&s, &e);
		OGLE_SetSelection(ogle, s, e);
		if (mnw.btn_down[0])
			OGLE_Click(ogle, mnw.mouse_x, mnw.mouse_y, has_shiftkey());
		else if (mnw.btn_held[0])
			OGLE_Drag(ogle, mnw.mouse_x, mnw.mouse_y);
	}
	scan_keys(char_slot, vkey_slot, flag_slot, id_slot, ctr_slot, id, focused, field_key);

	// Drawing: the bar, the labels, then the text clipped to the field.
	std::string main_text, second_text, help_text;
	BTN_expand_label(label, &main_text, &second_text, &help_text);
	BTN_frame1(9, x + width / 2 - 2, y + 3, width + 10, 61, 1);
	BTN_util_draw_label(x - 12, y, btn_just_right, main_text, 0, 1);
	BTN_util_draw_label(x + width + 6, y, btn_just_left, second_text, 0, 1);
	{
		OGL_nest_scissors keep;
		OGL_scissors_win(x - 1, y - 3, width + 2, 11);
		if (focused)
			OGLE_Draw(ogle, 1);
		else
			OGL_string(54, x, y - 1, *text, 9999, 0, 0, 1);
	}
	if (inside(mnw.mouse_x, x, x + width) && inside(mnw.mouse_y, y - 5, y + 15))
		help.tip_this_frame = help_text;

	if (OGLE_edit && max_bytes >= 0 && text->size() > size_t(max_bytes)) {
		cut_to(*text, max_bytes);
		OGLE_Repaginate(ogle);
	}
	return OGLE_edit;
}

// ---------------------------------------------------------------------------
// 5. The character field

void BTN_chars(float x, float y, char* buffer, int length, std::string label)
{
	const long id = field_id(x, y);
	const bool pressed = mbar.open_menu == -1 && mnw.btn_down[0] &&
			     inside(mnw.mouse_x, x, x + 10.0f * float(length)) && inside(mnw.mouse_y, y - 2, y + 8);
	if (pressed)
		hot_digit = int((mnw.mouse_x - x) / 10.0f);
	using namespace chars_keys;
	const bool focused = BTN_register_focus(id, char_slot, vkey_slot, flag_slot, id_slot, &ctr_slot,
						k_focus_queue_size, k_accept_char_field, pressed);
	if (focused)
		hot_digit = std::max(0, std::min(hot_digit, length - 1));
	scan_keys(char_slot, vkey_slot, flag_slot, id_slot, ctr_slot, id, focused,
		  [&](int ch, int vkey, int) { chars_key(buffer, length, ch, vkey); });

	std::string main_text, second_text, help_text;
	BTN_expand_label(label, &main_text, &second_text, &help_text);
	BTN_frame1(9, x + 5.0f * float(length) + 1, y + 3, 10.0f * float(length) + 11, 61, 1);
	for (int i = 0; i < length; ++i) {
		const float cx = x + 10.0f * float(i) + 6;
		const float s0 = 83 / 512.0f, s1 = 97 / 512.0f;
		// The step-down element below the cell, the step-up one above.
		OGL_2dquad(tman_slot_interface, 61, 1, cx - 7, y - 19, s0, 178 / 512.0f, cx - 7, y - 1, s0,
			   196 / 512.0f, cx + 7, y - 1, s1, 196 / 512.0f, cx + 7, y - 19, s1, 178 / 512.0f, 1, 1);
		OGL_2dquad(tman_slot_interface, 61, 1, cx - 7, y + 9, s0, 197 / 512.0f, cx - 7, y + 27, s0,
			   215 / 512.0f, cx + 7, y + 27, s1, 215 / 512.0f, cx + 7, y + 9, s1, 197 / 512.0f, 1, 1);
	}
	BTN_util_draw_label(x - 6, y, btn_just_right, main_text, 0, 1);
	if (focused)
		OGL_fillrect(66, 1, x + 10.0f * float(hot_digit) + 2, y - 2, 9, 11);
	OGL_string(54, x + 3, y - 1, buffer, 9999, 4, 0, 1);

	for (int i = 0; i < length; ++i) {
		const float l = x + 10.0f * float(i);
		if (inside(mnw.mouse_x, l, l + 10) && inside(mnw.mouse_y, y - 2, y + 8))
			help.tip_this_frame = help_text;
		if (inside(mnw.mouse_x, l, l + 10) && inside(mnw.mouse_y, y - 18, y + 24) && mnw.btn_down[0] &&
		    !pressed) {
			const bool above = mnw.mouse_y > y + 3;
			mnw.cursor = above ? 20 : 21;
			buffer[i] = cycle_step(buffer[i], above ? -1 : 1);
		}
	}
}
