#ifndef GUI_FONT_TYPES_H
#define GUI_FONT_TYPES_H

// The toolkit's font and style numbers (gui_font_type, gui_font_style) and its
// style record (gui_font_style_info), kept by the graphics layer's font table.

#include "core/OGL/OGL_font_types.h"

#endif
