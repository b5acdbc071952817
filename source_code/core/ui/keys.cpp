// Keys: the focus first, then the frame's key flags, Return and Escape
// closing a sub-window, the typed character and the key bindings.
//
// A bound key, frame by frame (a key event is handled before the end-of-frame
// hook of its frame):
//
//   fresh key-down, modifiers match   press_one, held; press_always that frame
//   every later frame while held      press_always
//   key-up of the key                 release_one, not held; no press_always
//
// A key-up releases whatever binding of its key is held, whatever modifiers
// are down by then, and also when the focused widget takes the key-up or the
// sub-window keeps keys from the bindings (1000): a binding pressed before
// then would otherwise stay held and repeat every frame.

#include "core/ui/keys.h"

#include "core/ui/butn_text.h"
#include "core/ui/cmnd.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"

int return_hit = 0;
int escape_hit = 0;
int delete_hit = 0;

keys_class keys;

namespace {

// Releases the held bindings of a key that went up.
void release_bindings(std::vector<key_binding>& bindings, int vkey)
{
	for (key_binding& b : bindings)
		if (b.key == vkey && b.held) {
			cmnd.release_one(b.command);
			b.held = 0;
		}
}

} // namespace

void keys_class::keys_io(int write)
{
	if (write)
		return;
	bindings.assign(k_cmnd_count, key_binding{0, 0, 0, 0});
	for (int i = 0; i < k_cmnd_count; ++i) {
		const default_command& row = default_commands[i];
		bindings[i] = key_binding{row.key, row.modifiers, cmnd.get_cmnd_by_name(row.path), 0};
	}
	std::erase_if(bindings, [](const key_binding& b) { return b.key == 0; });
}

int keys_class::handle_key(int ch, int vkey, int flags)
{
	const bool up = (flags & 16) != 0;
	if (up && vkey != 0)
		release_bindings(bindings, vkey);

	if (BTN_dispatch_to_focus(ch, vkey, flags))
		return 1;

	if (!up) {
		if (vkey == 13)
			return_hit = 1;
		if (vkey == 27)
			escape_hit = 1;
		if (vkey == 8 || vkey == 46)
			delete_hit = 1;
		if (wins.cur_win != 0 && (return_hit || escape_hit)) {
			// The sub-window's own code answers the flag, unless Return
			// and Escape close it.
			if (MACIBM_subwin(wins.cur_win).return_closes)
				MACIBM_close_win();
			return 0;
		}
		if (ch >= 1 && ch <= 127)
			mnw.typed_char = ch;
	}

	if (!MACIBM_subwin(wins.cur_win).bindings)
		return 0;
	if (up || !(flags & 8) || (vkey != 13 && (vkey == 0 || mnw.keys_off)))
		return 0;
	for (key_binding& b : bindings)
		if (b.key == vkey && b.modifiers == (flags & 7)) {
			cmnd.press_one(b.command);
			b.held = 1;
		}
	return 0;
}

void keys_class::run_repeat_keys()
{
	for (const key_binding& b : bindings)
		if (b.held)
			cmnd.press_always(b.command);
}
