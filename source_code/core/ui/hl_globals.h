#ifndef HL_GLOBALS_H
#define HL_GLOBALS_H

// The application shell's process-wide globals. The records the layers below
// the shell read (app_path, xer, mnw, xtim, wins, stg) live in
// core/utils/UTL_shell_globals.h; here are the shell's own: the GL windows
// `cons` (hl_cons.h), the shell texts, whether GL is set up, and the alert's
// inset panel edges. Built before the program's entry runs.

#include <string>

#include "core/ui/hl_cons.h"
#include "core/utils/UTL_shell_globals.h"

extern int ogl_inited;
extern float wx, wy;

class stls_class {
public:
	stls_class() : apt_default("KSEA") {}
	std::string message[4];
	std::string win_title;
	std::string apt_default;
};
extern stls_class stls;

#endif
