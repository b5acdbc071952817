// Keys: the frame's key flags, Return and Escape closing a sub-window, and the
// typed character. The keyboard focus and the key bindings are not built yet:
// no widget takes a key and there are no bindings.

#include "core/ui/keys.h"

#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"

int return_hit = 0;
int escape_hit = 0;
int delete_hit = 0;

keys_class keys;

void keys_class::keys_io(int) {}

int keys_class::handle_key(int ch, int vkey, int flags)
{
	if (flags & 16)
		return 0; // a key-up sets no flag, closes nothing and types nothing
	if (vkey == 13)
		return_hit = 1;
	if (vkey == 27)
		escape_hit = 1;
	if (vkey == 8 || vkey == 46)
		delete_hit = 1;
	if (wins.cur_win != 0 && (return_hit || escape_hit)) {
		// The sub-window's own code answers the flag, unless Return and
		// Escape close it.
		if (MACIBM_subwin(wins.cur_win).return_closes)
			MACIBM_close_win();
		return 0;
	}
	if (ch >= 1 && ch <= 127)
		mnw.typed_char = ch;
	return 0;
}

void keys_class::run_repeat_keys() {}
