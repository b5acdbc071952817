#ifndef BUTN_H
#define BUTN_H

// The immediate-mode widget kit. Its label split, BTN_expand_label, is also
// used below the shell (translation checks), so it lives with the shell's
// entries in core/utils/UTL_shell.h.

#include "core/utils/UTL_shell.h"

// Keyboard focus: widgets drawn after BTN_begin_focus_ring register for the
// focus again (the ring is emptied); BTN_unfocus_any leaves no widget with it.
void BTN_begin_focus_ring();
void BTN_unfocus_any();

// Draws the current sub-window's two close boxes, pressed when `pressed` is
// non-zero; 1 when a press hit one.
int BTN_zap_boxes(int pressed);

#endif
