#ifndef HL_INIT_H
#define HL_INIT_H

// Application start-up and shut-down. MACIBM_finishup itself is an entry of
// core/utils/UTL_shell.h, which the shell points at MACIBM_shell_finishup.

#include "core/utils/UTL_shell.h"

// Points the shell's entries (core/utils/UTL_shell.h) at the shell: the
// alert, the finish-up, starting threads, the deferred-alert check and the
// command registry. MACIBM_init does it first of all; tests of the shell call
// it themselves.
void MACIBM_install_handlers();

// Start-up: the handlers, the command line (the printing options end the
// process here), the log ring and the memory reserve, the log file and its
// header, thread bookkeeping, the window layer and the main GL window (no
// window: the graphics alert, which ends the program), the streaming buffers
// and rendering options, the worker pool, the start-up sub-window (-1),
// networking and the translation.
void MACIBM_init(int argc, const char** argv);

// The start-up panel is on (set when a sub-window starts).
extern int plot_init_lights;

// The shell's finish-up: `full` 1 is the orderly one, which saves the
// installer preference file (not in an unattended run) and shuts the thread
// layer down (THREAD_shutdown); 0 the short form before a fatal exit, which
// saves nothing. Both return the display to windowed mode, close the GL
// windows (window 1 first), stop networking and write out and close the log.
void MACIBM_shell_finishup(int full);

#endif
