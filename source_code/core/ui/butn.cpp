// The immediate-mode widget kit. The keyboard focus, the text fields and the
// clipboard are in butn_text.cpp.
//
// The close boxes are not drawn yet: they are neither drawn nor hit.

#include "core/ui/butn.h"

int BTN_zap_boxes(int)
{
	return 0;
}
