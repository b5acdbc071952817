#ifndef WIN_KEYS_H
#define WIN_KEYS_H

// Key translation: a physical key (its SDL scancode stands for the raw key
// code) and the characters it gives become the program's virtual key and
// character. The key callbacks of WIN_window.h speak in these codes.
//
// Virtual keys: Return 13, Tab 9, Space 32, Backspace 8, Escape 27, Forward
// Delete 46, Home 36, End 35, Page Up 33, Page Down 34, Insert (Help) 47,
// arrows 37 left, 38 up, 39 right, 40 down, digits '0'-'9' 48-57 by position,
// keypad digits 96-105, keypad . * + - / 110 106 107 109 111, Num Lock (Clear)
// 12, keypad Enter 188 (not a Return key), keypad = 189, F1-F20 112-131,
// letters 65-90 by the character they carry, = - ] [ ' ; \ , / . ` 176-186;
// any other key gets a spare code for the rest of the run (79 of them, then 0).

struct WIN_key_pair {
	int from; // raw key code, or character
	int vkey; // 0 ends a table
};

// Raw key (SDL scancode) -> virtual key, ended by a pair whose vkey is 0.
extern const WIN_key_pair kKeyTranslations[];

// Maps one key event to a virtual key and a character: the raw key through
// `table`, else the first of the candidate characters (may be null) that has a
// virtual key, else a spare code remembered for the raw key. Then the fixed
// characters of Backspace, Tab, Return, Escape, the arrows (28-31) and the
// keypad digits and decimal point. `remember` (a fresh key-down) stores the
// result; `recall` (a key-up) gives a key-up of the same virtual key the
// character of that key-down.
void WIN_translate_keys(int raw_key, int ch, const char* candidates, int remember, int recall,
			const WIN_key_pair* table, int* out_vkey, int* out_char);

#endif
