#ifndef BUTN_H
#define BUTN_H

// The immediate-mode widget kit. Its label split, BTN_expand_label, is also
// used below the shell (translation checks), so it lives with the shell's
// entries in core/utils/UTL_shell.h.

#include "core/utils/UTL_shell.h"

#endif
