#ifndef HL_INIT_H
#define HL_INIT_H

// Application start-up and shut-down. MACIBM_finishup itself is an entry of
// core/utils/UTL_shell.h, which the shell points at MACIBM_shell_finishup;
// the texture manager reaches MACIBM_show_init through its hook
// (tman_class::show_init), which the shell fills.

#include <cstddef>
#include <string>

#include "core/utils/UTL_shell.h"

// Points the shell's entries (core/utils/UTL_shell.h) at the shell (the
// alert, the finish-up, starting threads, the deferred-alert check and the
// command registry), the texture manager's start-up panel at
// MACIBM_show_init, the graphics layer's presented window at the current
// console's, and fills the retained toolkit's host record
// (core/GUI/GUI_host.h). MACIBM_init does it first of all; tests of the shell
// call it themselves.
void MACIBM_install_handlers();

// Start-up, once, on the main thread, in this order:
//   1 the command line (the printing options end the process with status 0)
//   2 where the application lives and whether its volume is case-sensitive
//   3 the log ring and the memory reserve (not for the crash reporter)
//   4 the volume-mounted handler APL_AppEvents
//   5 the page size
//   6-8 the log file (on the Desktop, or "--log_path") and its header
//   9 thread bookkeeping
//   10-11 the windowed size 800 by 600, full texture resolution, no
//      anti-aliasing; the interface language
//   12-15 the window layer, the main GL window (none: the graphics alert),
//      streaming buffers, rendering options, the texture manager, workers
//   16-17 the interface images and the palette's interface colours
//   18 the start-up sub-window (-1); from here on alerts draw; the crash
//      reporter's window hook
//   19 the language check (MACIBM_check_language)
//   20-21 networking (a warning when it cannot start), libcurl, HTTP
//   22-27 the statistics and commands, the key bindings, the translation,
//      with the start-up panel between
// Fatal failures end the process inside the alert.
void MACIBM_init(int argc, const char** argv);

// The main GL window as start-up makes it: its windowed size, the sizes of
// the streaming buffers (g_vbo and g_draw_context, in bytes) and the
// alignment of the scratch image in its storage.
enum : int { k_main_window_width = 800, k_main_window_height = 600 };
enum : int { k_stream_vertex_bytes = 131072, k_stream_index_bytes = 32768 };
enum : int { k_draw_vertex_bytes = 1048576, k_draw_index_bytes = 16384 };
enum : size_t { k_scratch_alignment = 16 };

// Steps 13-15 of start-up, once the window layer is up (WIN_initialize): the
// main GL window of `width` by `height` pixels (windowed), the streaming
// buffers, the number of windows, the rendering options (reno.tex_res and
// reno.alias_req set beforehand), the scratch image and the texture manager.
// False, with nothing after the window done, when the window cannot be made.
// Tests of the shell and the wizard make their window with it too.
bool MACIBM_make_main_window(int width, int height);

// Where the application lives: 0 the executable file, 1 the application
// folder (the "bundle", without its trailing '/'), 2 the folder holding it
// (ending in '/').
typedef int app_path_type;

// Writes that path into *out and sets g_case_sensitive when the volume
// holding it tells letter case apart (never clears it).
void MACIBM_set_app_path(std::string* out, app_path_type type);
// Sets g_case_sensitive when the volume holding `path` answers that it tells
// letter case apart; a volume that cannot be asked changes nothing.
void MACIBM_note_case_sensitivity(const std::string& path);

// Start-up's language check (step 19): a language that is not available
// becomes the only one there is; with several, the language picker, English
// marked, asked at every such start (its answer holds for this run only).
void MACIBM_check_language();

// The volume-mounted handler start-up installs with the window layer's mount
// watch: raises `new_disc` in `mnw` and answers "not handled" (-9874), so the
// application delegate sees the mount too.
int APL_AppEvents(void* user);

// Takes the interface colours from the decoded interface image (RGBA, 4
// bytes a pixel, bottom row first, `bytes` long) into the palette: entries 43
// to 47 and 49 to 56 from single pixels named by the byte offset of their red
// byte, 48 the mean of 44 and 47. False, with the palette untouched, when the
// image does not reach the last of those bytes (318,719 bytes).
bool MACIBM_take_interface_colours(const unsigned char* pixels, size_t bytes);

// The start-up panel's geometry for one drawing, in window units: the panel
// and the progress bar from x0 to x1 at y, filled to xf; the bar ends 8
// units inside a window narrower than 1024 units. `calls` counts the
// drawings without a progress value (it is advanced here for those).
struct MACIBM_init_panel {
	float panel_x, panel_y, panel_w, panel_h;
	float text_x, text_y;
	float bar_x0, bar_x1, bar_y, bar_xf;
	float progress; // 0.02 to 1
};
MACIBM_init_panel MACIBM_show_init_layout(const float* progress, int& calls);

// While the start-up panel is on, one frame of it, presented at once. The text
// is not shown.
void MACIBM_show_init(const std::string& text, float* progress);

// The start-up panel is on (set when a sub-window starts).
extern int plot_init_lights;

// The shell's finish-up: `full` 1 is the orderly one, which saves the
// installer preference file and the key bindings (not in an unattended run)
// and shuts the thread layer down (THREAD_shutdown); 0 the short form before
// a fatal exit, which saves nothing. Both return the display to windowed
// mode, close the GL windows (window 1 first), stop networking, write out and
// close the log, and end the window layer.
void MACIBM_shell_finishup(int full);

#endif
