#ifndef BUTN_H
#define BUTN_H

// The immediate-mode widget kit. Its label split, BTN_expand_label, is also
// used below the shell (translation checks), so it lives with the shell's
// entries in core/utils/UTL_shell.h.

#include "core/utils/UTL_shell.h"

// Keyboard focus: widgets drawn after BTN_begin_focus_ring register for the
// focus again (the ring is emptied). BTN_unfocus_any (an entry of
// core/utils/UTL_shell.h, so the retained toolkit below can call it) reaches
// BTN_shell_unfocus_any, which leaves no widget with the focus.
void BTN_begin_focus_ring();
void BTN_shell_unfocus_any();

// Draws the current sub-window's two close boxes, pressed when `pressed` is
// non-zero; 1 when a press hit one.
int BTN_zap_boxes(int pressed);

#endif
