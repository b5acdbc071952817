#ifndef HL_DISPLAY_H
#define HL_DISPLAY_H

// Display modes: the display's bounds and mode, switching a display to a mode
// and back to the one it had before this program first switched it. Display 0
// is the only one the program uses. Main thread only.

// Each non-null output receives the display's origin and size, the bits per
// pixel of its current mode and its refresh rate (0 each when the display
// cannot be read).
void UTL_get_monitor_res(int display, int* x, int* y, int* w, int* h, int* depth, int* hz);
// Switches the display to the last of its modes with that size, depth and
// rate; the mode it had before the first switch is remembered. True on
// success; a refused switch is logged with its code.
bool UTL_set_monitor_res(int display, int w, int h, int depth, int hz);
// Puts back the remembered mode, if any.
void UTL_restore_monitor_res(int display);
// Size, depth and rate of display 0.
void MACIBM_get_res_now(int& w, int& h, int& depth, int& hz);

// Windowed (0) or full screen (1; 2 re-applies it even when already full
// screen). Windowed: the windows centred on display 0 at the windowed size,
// borderless when the display is not taller than that (the top may then lie
// above the screen), window 1 beside window 0; the display's own mode back
// when a full-screen size had been set. Full screen: borderless windows
// covering the display, switched to the full-screen size when one is set.
void MACIBM_go_full_screen(int mode);
// 0: windowed; other values re-apply full screen when it is on.
void MACIBM_setres(int full);
// The window's content now has w by h pixels (0 by anything is ignored): the
// window geometry follows, and the windowed size too unless full screen; the
// current sub-window is centred again.
void MACIBM_live_resize(int w, int h);

#endif
