#ifndef WIN_DISPLAY_H
#define WIN_DISPLAY_H

// Displays and their modes. A display is named by its index (0 the first).
// The video system must be up (WIN_initialize); otherwise every query fails.

#include <vector>

struct WIN_display_mode {
	int w = 0, h = 0;
	int depth = 0;	     // bits per pixel: bytes per pixel x 8 for packed formats, 30 for 10-bit colour
	int hz = 0;	     // refresh rate, 0 when unknown
	int index = -1;	     // the mode's place in the display's list; -1: the desktop mode
	unsigned format = 0; // the platform's pixel format
};

int WIN_display_count();
// Origin and size of the display in screen pixels; false (outputs untouched)
// when it cannot be read.
bool WIN_display_bounds(int display, int* x, int* y, int* w, int* h);
// The mode the display shows now; false when it cannot be read.
bool WIN_display_current_mode(int display, WIN_display_mode* out);
// Every mode the display offers, in the platform's order; false when the list
// cannot be had.
bool WIN_display_modes(int display, std::vector<WIN_display_mode>& out);
// Bits per pixel of a platform pixel format (as in WIN_display_mode::depth);
// 0 for a format that is not packed pixels.
int WIN_display_format_depth(unsigned format);
// The index of the last mode in `modes` with that size, depth and rate; -1
// when none.
int WIN_display_pick_mode(const std::vector<WIN_display_mode>& modes, int w, int h, int depth, int hz);
// Switches the display to `mode`: the first window of the layer on it then
// covers the display in that mode; the desktop mode gives the window back its
// windowed place. 0 on success, else a non-zero code (-1 when no window can
// carry the mode).
int WIN_display_set_mode(int display, const WIN_display_mode& mode);

#endif
