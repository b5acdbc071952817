#ifndef OGL_TEXT_H
#define OGL_TEXT_H

// The interface fonts and the text calls every screen uses. A font number
// selects one of 28 fonts, each made on its first request with its face file,
// effect and size, and given the same fallback face (Droid Sans Fallback) for
// the characters its own face lacks. The free functions draw, measure and fit
// text in the standard and the bold interface font. Main thread only.

#include <string>

#include "core/OGL/OGL_font.h"
#include "core/OGL/OGL_font_types.h"

// The font choice of OGL_string: 0 standard, 1 bold, 2 to 4 bold with a fixed
// advance of 6, 8 or 10 units a character, any other value standard.
typedef int charset_t;

// The face every font falls back on, "RESOURCE:TT_NewRodin-B.TTF".
extern const char* const k_font_fallback_face;

// The font of a number, made on the first request and the same pointer ever
// after; null for a number outside 0 to 27. A face file that cannot be used
// is a fatal alert at the first request.
OGL_font* font_from_enum(gui_font_type font);
// Adds the fallback face to `font` at `size`.
void post_process(OGL_font* font, float size);
// Fills `info` for a style (unknown styles get font -1).
void font_style_from_enum(gui_font_style style, gui_font_style_info* info);

// Draws the UTF-8 text in palette colour `colour` with its first baseline at
// (x, y) of the current sub-window and returns the baseline after the last
// line (y for an empty text, which touches no GL state). Lines break at CR
// and LF; with 0 < wrap < 9999 they also break at blanks to fit `wrap` and
// each new line goes one line lower; with 9999 (no wrapping) a line after a
// CR or LF starts again on the same baseline, so pass a real width for text
// of several lines. `just`: 0 left edge at x, 1 centred, 2 right edge at x.
float OGL_string(int colour, float x, float y, const std::string& text, float wrap, charset_t font, just_t just,
		 float alpha);

// Measuring and fitting, always in the standard font with its own advances.
// Width of the widest LF-separated line in interface units (0 when empty).
float OGL_measure_string(const std::string& text);
float OGL_measure_range(const unsigned char* begin, const unsigned char* end);
// The first character of [begin, end) that no longer fits `width` (end when
// all fit, begin when none does); never cuts inside a character.
const unsigned char* OGL_fit_forward(const unsigned char* begin, const unsigned char* end, float width);
// The start of the longest tail of [begin, end) that fits `width`.
const unsigned char* OGL_fit_reverse(const unsigned char* begin, const unsigned char* end, float width);
// From one wrapped line's baseline to the next.
float OGL_line_step();
// The lines `text` takes wrapped at `wrap` (0 for an empty text).
int OGL_count_lines(const std::string& text, float wrap);
// `text` as it fits `max_lines` (at least 1) lines wrapped at `wrap`: itself
// when it does, else as much of its beginning and end as fits with "..."
// (one character, U+2026) between them; whole characters only. For texts
// such as long paths, which nothing else keeps inside a box.
std::string OGL_fit_lines(const std::string& text, float wrap, int max_lines);

#endif
