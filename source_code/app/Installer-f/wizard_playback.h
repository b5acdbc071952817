#ifndef WIZARD_PLAYBACK_H
#define WIZARD_PLAYBACK_H

// The wizard's record types for the "--playback" test harness (its source
// 99, core/ui/playback.h), registered by the entry only when a playback
// runs. The harness plays its records in order; a hold keeps the records
// after it back until it is done (the later records then play as much later
// as it held), so a walk does not depend on how long a page takes.
//
//   10 wait( step win seconds )  hold until the current page is the step-th
//                                (from 0) of its wizard's list (-1: any page)
//                                and sub-window `win` is current
//   11 disc( n )                 the mount table becomes the n-th file: the
//                                one "--mountinfo" named (0), or that name
//                                followed by n; new_disc is raised
//   12 ready( seconds )          hold until the page is ready: the main
//                                screen, the page current for two frames,
//                                Next (or the Quit in its place) enabled, a
//                                choice offered or another disc asked for
//   13 press( button seconds )   a click on a bottom-bar button where the
//                                last frame drew it (0 Quit, 1 Back, 2 Next,
//                                6 Preferences); holds until it is drawn
//                                enabled, then until the click was taken
//   14 choose( i seconds )       a click on the page's i-th choice button
//   15 click( x y )              a click at (x, y) in units of the current
//                                sub-window, y up
//   16 text( c ... )             characters typed (codes, up to 16)
//   17 key( code )               one key: 13 Return, 27 Escape, 9 Tab,
//                                8 Backspace
//   18 advance( seconds )        when the page is ready, a click on Next (or
//                                the Quit in its place) when enabled, else on
//                                the first choice: a walk through whatever
//                                pages a wizard has; nothing when the page
//                                went on by itself since 19 found it
//   19 next_page( seconds )      hold until a page other than the one this
//                                type found last is current (two frames, on
//                                the main screen)
//   20 drag( x0 y0 x1 y1 )       a drag in units of the current sub-window,
//                                y up: a press at (x0, y0), the pointer
//                                moved in four steps to (x1, y1), the release
//                                there; each held like an input record
//
// Every input record holds until the window system's queue is empty and a
// frame has run after it. A hold that runs out of time prints the state line
// and "AVIOREL_TIMEOUT <line of the record's type and values>" and ends the
// run, which then exits with status 1 (playback_failed, core/ui/playback.h).
// Values are clamped to what their use can take. The state line shows the
// page's title, and at its end "os=N lang=N" (the settings General
// Preferences changes) and the page's "back=... next=... prefs=...
// progress=... choices=[...] body=..." (wizard_state_fields).
//
// While a playback runs, every page the wizard draws prints one line when it
// is first drawn after becoming current, however soon it goes on:
// "AVIOREL_PAGE frame=<n> step=<i> title=<title>", where i is its place in its
// wizard's list (from 0; -1 when it is not listed). The lines are the run's
// record of the pages it showed, in order; a state line printed in the same
// frame follows its page's line.

#include <string>

#define k_playback_page_prefix "AVIOREL_PAGE "

// `mountinfo`: the file "--mountinfo" named (empty: the system's).
void wizard_playback_install(const std::string& mountinfo);

#endif
