// Keys: an SDL key event (the physical key's scancode, the layout's keycode,
// the modifiers, and the text the key typed) becomes one key callback with a
// character, a virtual key and flags.
//
//   unshifted candidate   the keycode, when below 128 (what the key carries)
//   shifted candidate     the typed text's first character, when Shift is down
//   character             the typed text's first code point; else the keycode
//                         when below 128 (Ctrl+C gives 'c'); else Home 1,
//                         End 4, Page Up 11, Page Down 12, keypad Enter 3
//   flags                 1 Shift, 2 Alt, 4 Control or GUI, 8 fresh key-down,
//                         16 key-up
// Modifier keys alone report nothing. Text typed with no key-down (dead keys,
// input methods) is a fresh key-down of virtual key 0 for each code point.

#include <map>
#include <string>

#include "platform/window/WIN_keys.h"
#include "platform/linux/window/WIN_sdl_internal.h"

const WIN_key_pair kKeyTranslations[] = {
	// editing and navigation (Insert stands where the Mac has Help)
	{SDL_SCANCODE_RETURN, 13},
	{SDL_SCANCODE_TAB, 9},
	{SDL_SCANCODE_SPACE, 32},
	{SDL_SCANCODE_BACKSPACE, 8},
	{SDL_SCANCODE_ESCAPE, 27},
	{SDL_SCANCODE_DELETE, 46},
	{SDL_SCANCODE_HOME, 36},
	{SDL_SCANCODE_END, 35},
	{SDL_SCANCODE_PAGEUP, 33},
	{SDL_SCANCODE_PAGEDOWN, 34},
	{SDL_SCANCODE_INSERT, 47},
	{SDL_SCANCODE_HELP, 47},
	// arrows
	{SDL_SCANCODE_LEFT, 37},
	{SDL_SCANCODE_RIGHT, 39},
	{SDL_SCANCODE_DOWN, 40},
	{SDL_SCANCODE_UP, 38},
	// top-row digits, by position
	{SDL_SCANCODE_1, 49},
	{SDL_SCANCODE_2, 50},
	{SDL_SCANCODE_3, 51},
	{SDL_SCANCODE_4, 52},
	{SDL_SCANCODE_5, 53},
	{SDL_SCANCODE_6, 54},
	{SDL_SCANCODE_7, 55},
	{SDL_SCANCODE_8, 56},
	{SDL_SCANCODE_9, 57},
	{SDL_SCANCODE_0, 48},
	// keypad (Num Lock stands where the Mac has Clear)
	{SDL_SCANCODE_KP_0, 96},
	{SDL_SCANCODE_KP_1, 97},
	{SDL_SCANCODE_KP_2, 98},
	{SDL_SCANCODE_KP_3, 99},
	{SDL_SCANCODE_KP_4, 100},
	{SDL_SCANCODE_KP_5, 101},
	{SDL_SCANCODE_KP_6, 102},
	{SDL_SCANCODE_KP_7, 103},
	{SDL_SCANCODE_KP_8, 104},
	{SDL_SCANCODE_KP_9, 105},
	{SDL_SCANCODE_KP_PERIOD, 110},
	{SDL_SCANCODE_KP_MULTIPLY, 106},
	{SDL_SCANCODE_KP_PLUS, 107},
	{SDL_SCANCODE_KP_MINUS, 109},
	{SDL_SCANCODE_KP_DIVIDE, 111},
	{SDL_SCANCODE_NUMLOCKCLEAR, 12},
	{SDL_SCANCODE_KP_ENTER, 188},
	{SDL_SCANCODE_KP_EQUALS, 189},
	// function keys
	{SDL_SCANCODE_F1, 112},
	{SDL_SCANCODE_F2, 113},
	{SDL_SCANCODE_F3, 114},
	{SDL_SCANCODE_F4, 115},
	{SDL_SCANCODE_F5, 116},
	{SDL_SCANCODE_F6, 117},
	{SDL_SCANCODE_F7, 118},
	{SDL_SCANCODE_F8, 119},
	{SDL_SCANCODE_F9, 120},
	{SDL_SCANCODE_F10, 121},
	{SDL_SCANCODE_F11, 122},
	{SDL_SCANCODE_F12, 123},
	{SDL_SCANCODE_F13, 124},
	{SDL_SCANCODE_F14, 125},
	{SDL_SCANCODE_F15, 126},
	{SDL_SCANCODE_F16, 127},
	{SDL_SCANCODE_F17, 128},
	{SDL_SCANCODE_F18, 129},
	{SDL_SCANCODE_F19, 130},
	{SDL_SCANCODE_F20, 131},
	{0, 0},
};

namespace {

const WIN_key_pair kAsciiMappings[] = {
	{'a', 65},  {'b', 66},	{'c', 67},  {'d', 68},	{'e', 69},  {'f', 70},	 {'g', 71},  {'h', 72},	  {'i', 73},
	{'j', 74},  {'k', 75},	{'l', 76},  {'m', 77},	{'n', 78},  {'o', 79},	 {'p', 80},  {'q', 81},	  {'r', 82},
	{'s', 83},  {'t', 84},	{'u', 85},  {'v', 86},	{'w', 87},  {'x', 88},	 {'y', 89},  {'z', 90},	  {'0', 48},
	{'1', 49},  {'2', 50},	{'3', 51},  {'4', 52},	{'5', 53},  {'6', 54},	 {'7', 55},  {'8', 56},	  {'9', 57},
	{' ', 32},  {'=', 176}, {'-', 177}, {']', 178}, {'[', 179}, {'\'', 180}, {';', 181}, {'\\', 182}, {',', 183},
	{'/', 184}, {'.', 185}, {'`', 186}, {0, 0},
};

// The spare virtual keys handed to keys no table knows, in this order.
const int k_free_codes[] = {
	1,   2,	  3,   4,   5,	 6,   7,   10,	11,  14,  15,  16,  17,	 18,  19,  20,	21,  22,  23,  24,
	25,  26,  28,  29,  30,	 31,  58,  59,	60,  61,  62,  63,  64,	 91,  92,  93,	94,  95,  108, 136,
	137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156,
	157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 0,
};

std::map<int, int> raw_to_anon_vkey;
int highest_known_vkey = 0;
int last_vkey = 0;
int last_uni_code = 0;

int fixed_char(int vkey, int ch)
{
	switch (vkey) {
	case 8:
	case 9:
	case 13:
	case 27:
		return vkey;
	case 37:
		return 28;
	case 38:
		return 30;
	case 39:
		return 29;
	case 40:
		return 31;
	case 110:
		return '.';
	default:
		return vkey >= 96 && vkey <= 105 ? '0' + (vkey - 96) : ch;
	}
}

// The first code point of UTF-8 text; 0 for none or a broken sequence.
int first_code_point(const char* s, const char** rest = nullptr)
{
	const auto* p = reinterpret_cast<const unsigned char*>(s);
	int cp = 0, more = 0;
	if (!p || !*p)
		return 0;
	if (p[0] < 0x80)
		cp = p[0];
	else if ((p[0] & 0xE0) == 0xC0)
		cp = p[0] & 0x1F, more = 1;
	else if ((p[0] & 0xF0) == 0xE0)
		cp = p[0] & 0x0F, more = 2;
	else if ((p[0] & 0xF8) == 0xF0)
		cp = p[0] & 0x07, more = 3;
	else
		cp = -1;
	int i = 1;
	for (; cp >= 0 && i <= more; ++i) {
		if ((p[i] & 0xC0) != 0x80) {
			cp = -1;
			break;
		}
		cp = (cp << 6) | (p[i] & 0x3F);
	}
	if (rest)
		*rest = s + (cp < 0 ? 1 : i);
	return cp < 0 ? 0 : cp;
}

bool is_modifier(SDL_Scancode sc)
{
	return (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) || sc == SDL_SCANCODE_MODE ||
	       sc == SDL_SCANCODE_CAPSLOCK;
}

int modifier_flags(Uint16 mod)
{
	return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_ALT) ? 2 : 0) | ((mod & (KMOD_CTRL | KMOD_GUI)) ? 4 : 0);
}

// What the Mac gives the non-printing keys whose SDL keycode is no character.
int non_printing_char(SDL_Scancode sc)
{
	switch (sc) {
	case SDL_SCANCODE_HOME:
		return 1;
	case SDL_SCANCODE_END:
		return 4;
	case SDL_SCANCODE_PAGEUP:
		return 11;
	case SDL_SCANCODE_PAGEDOWN:
		return 12;
	case SDL_SCANCODE_KP_ENTER:
		return 3;
	default:
		return 0;
	}
}

} // namespace

void WIN_translate_keys(int raw_key, int ch, const char* candidates, int remember, int recall,
			const WIN_key_pair* table, int* out_vkey, int* out_char)
{
	int vkey = 0;
	bool found = false;
	for (const WIN_key_pair* p = table; p && p->vkey; ++p)
		if (p->from == raw_key) {
			vkey = p->vkey;
			found = true;
			break;
		}
	if (!found && candidates && *candidates) {
		for (const char* c = candidates; *c && !found; ++c)
			for (const WIN_key_pair* p = kAsciiMappings; p->from; ++p)
				if (p->from == (unsigned char)*c) {
					vkey = p->vkey;
					found = true;
					break;
				}
	}
	if (!found) {
		auto known = raw_to_anon_vkey.find(raw_key);
		if (known != raw_to_anon_vkey.end()) {
			vkey = known->second;
		} else if (k_free_codes[highest_known_vkey] > 0) {
			vkey = k_free_codes[highest_known_vkey++];
			raw_to_anon_vkey[raw_key] = vkey;
		}
	}
	ch = fixed_char(vkey, ch);
	if (remember) {
		last_vkey = vkey;
		last_uni_code = ch;
	}
	if (recall && vkey == last_vkey)
		ch = last_uni_code;
	*out_vkey = vkey;
	*out_char = ch;
}

void WIN_sdl_key_event(WIN_ogl_window* w, const SDL_KeyboardEvent& key, const char* text)
{
	const SDL_Scancode sc = key.keysym.scancode;
	if (is_modifier(sc))
		return;
	const bool up = key.type == SDL_KEYUP;
	const bool fresh = !up && !key.repeat;
	const int flags = modifier_flags(key.keysym.mod) | (fresh ? 8 : 0) | (up ? 16 : 0);

	const int keycode = key.keysym.sym > 0 && key.keysym.sym < 128 ? key.keysym.sym : 0;
	const int typed = first_code_point(text);

	char candidates[3] = {};
	int n = 0;
	if (keycode)
		candidates[n++] = char(keycode);
	if ((key.keysym.mod & KMOD_SHIFT) && typed > 0 && typed < 128 && typed != keycode)
		candidates[n++] = char(typed);

	const int ch = typed ? typed : keycode ? keycode : non_printing_char(sc);
	int vkey = 0, out_ch = 0;
	WIN_translate_keys(sc, ch, candidates, fresh, up, kKeyTranslations, &vkey, &out_ch);

	WIN_ogl_window_delegate* d = w->delegate;
	if (!d || (flags == 0 && vkey == 0 && out_ch == 0))
		return;
	if (up) {
		if (d->key_press_up)
			d->key_press_up(d->refcon, out_ch, vkey, flags);
	} else if (d->key_press_down) {
		d->key_press_down(d->refcon, out_ch, vkey, flags);
	}
}

void WIN_sdl_text_event(WIN_ogl_window* w, const char* text)
{
	const int flags = 8 | modifier_flags(SDL_GetModState());
	for (const char* p = text; p && *p;) {
		const int ch = first_code_point(p, &p);
		WIN_ogl_window_delegate* d = w->delegate;
		if (ch && d && d->key_press_down)
			d->key_press_down(d->refcon, ch, 0, flags);
	}
}

void WIN_sdl_forget_keys()
{
	raw_to_anon_vkey.clear();
	highest_known_vkey = 0;
	last_vkey = 0;
	last_uni_code = 0;
}
