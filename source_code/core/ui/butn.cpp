// The immediate-mode widget kit.
//
// The keyboard-focus ring and the close boxes are not drawn yet: the ring is
// always empty and the boxes are neither drawn nor hit.

#include "core/ui/butn.h"

void BTN_begin_focus_ring() {}

void BTN_shell_unfocus_any() {}

int BTN_zap_boxes(int)
{
	return 0;
}
