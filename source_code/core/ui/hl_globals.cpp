/*
 * Storage for the shell globals; ogl_inited stays 0 until start-up sets GL up.
 */
#include "core/ui/hl_globals.h"

int ogl_inited = 0;
float wx = 0, wy = 0;
stls_class stls;
