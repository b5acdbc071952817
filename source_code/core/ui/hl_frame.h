#ifndef HL_FRAME_H
#define HL_FRAME_H

// The frame loop. One turn of the window layer's loop is one frame: the
// start-of-frame hook, at most one window-system event (the delegates of
// hl_delegate.h), the end-of-frame hook. The program's entry turns it with
// WIN_run_app(MACIBM_pre_event_proc, MACIBM_post_event_proc); a modal window
// runs its own loop:
//
//     wins.start_win(id);
//     while (wins.cur_win == id) {
//         draw the window and act on its widgets (leave with start_win);
//         MACIBM_event_proc_once();
//     }
//
// The start-of-frame hook clears the per-frame input flags, so each is seen
// by exactly one pass. While a modal sub-window (991 to 1006) is current the
// end-of-frame hook skips the wizard (APP_update), the help tips and the menu
// bar, and still presents the frame. Main thread only.

// The language whose label art texture slot 990 holds; 8 (no language) at
// load, so the first end-of-frame hook loads it.
extern int last_lang;

// The start-of-frame hook: clears the frame's key and button flags; the first
// turn turns the start-up sub-window (-1) into 0 and starts it. Always 1.
int MACIBM_pre_event_proc();
// The end-of-frame hook: the clock, keys, the wizard's frame unless a modal
// sub-window is current, menus, presentation, deferred texture deletions, the
// label art after a language change, and a worker's fatal alert.
void MACIBM_post_event_proc();
// One turn, for modal loops.
void MACIBM_event_proc_once();

// Closes the current sub-window: its close boxes shown pressed and presented,
// Return and Escape consumed, sub-window 0 started.
void MACIBM_close_win();
// A press no widget took (the argument is not used): menus and popups, then
// the close boxes of sub-windows that have them (the top 20 units, 25 from
// either side, edges included).
void MACIBM_handle_click(int unused);
// Shift state of the last event taken from the queue.
int has_shiftkey();

// The wizard's frame, called by the end-of-frame hook (the wizard sits above
// the shell, so its entry hands it in before the loop runs; null: none).
void MACIBM_set_app_update(void (*app_update)());

#endif
