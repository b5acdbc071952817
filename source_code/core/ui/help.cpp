// Hover help and the cursor code. The tip box and the program's own cursor
// images are not drawn yet: a call empties the frame's tip and settles the
// frame's cursor code.

#include "core/ui/help.h"

#include "core/GUI/GUI_dispatcher.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "core/ui/mbar.h"

help_class help;

void help_class::mouse_help_per_wind(int sub_window)
{
	tip_this_frame.clear();

	// Modal sub-windows start with the arrow.
	if (MACIBM_subwin(sub_window).cursor_arrow)
		mnw.cursor = 0;
	if (mbar.open_menu != -1)
		mnw.cursor = 0;
	else
		gui_event_dispatcher::event_cursor_adjust(mnw.mouse_x, mnw.mouse_y, &mnw.cursor);
}
