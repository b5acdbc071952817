#ifndef PLAYBACK_H
#define PLAYBACK_H

// The test harness behind "--playback=FILE": a playback file replays input
// into the real program (the window delegates, source 3) and, through a
// recording source of its own (source k_playback_source), asks the program
// to write a screenshot, print its state or quit. Only that option registers
// the harness's source. Main thread only.
//
// File lines (see core/ui/recorder.h for the record format):
//   3 <time> 0 3 down( x y button )     mouse down at window pixel (x, y), y down
//   3 <time> 4 3 key( char vkey flags ) key down (5: key up)
//   99 <time> 0 0 shot( )               screenshot "Aerocase_N.png" in the working folder
//   99 <time> 1 0 state( )              one state line on standard output
// A screenshot and a state line both show the frame drawn in the turn they
// play in (the line is printed once that frame is presented), so that the
// two agree; after either, only more of them play in that turn.
//   99 <time> 2 0 quit( )               quit: the loop ends, the orderly shut-down runs
//   99 <time> 3 1 alert( mode )         the walk expects an alert of that mode (-1:
//                                       any): one such alert may show, whenever it
//                                       comes (from start-up on), and the walk
//                                       answers it
//   99 <time> 4 0 close( )              the window's close button
//   99 <time> 5 0 stats( )              one line per registered statistic on
//                                       standard output, by kind, then name:
//                                       "AVIOREL_STAT kind=<k> name=<name> value=<v>"
// Times are seconds from the playback's start (one second after the fifth
// frame); records of one source play in time order, at most one mouse-down
// a frame. A number beyond a float's range makes the file malformed.
//
// A walk fails, and the run ends with status 1, when the program raises an
// alert the walk did not expect (the line "AVIOREL_ALERT mode=<m> <text>",
// at once, nothing saved), when a walk's hold runs out of time, and when the
// file runs out of records before the program quits ("AVIOREL_PLAYBACK_END
// ...").

#include <string>

#include "core/ui/recorder.h"

enum { k_playback_source = 99 };
enum {
	k_playback_shot = 0,
	k_playback_state = 1,
	k_playback_quit = 2,
	k_playback_alert = 3,
	k_playback_close = 4,
	k_playback_stats = 5
};

// The state line's prefix; the line reads
// "AVIOREL_STATE frame=<n> win=<sub-window> title=<page title or -> focus=<focus or ->"
// followed by a blank and the program's further fields, if any.
#define k_playback_state_prefix "AVIOREL_STATE "
#define k_playback_alert_prefix "AVIOREL_ALERT "
#define k_playback_end_prefix "AVIOREL_PLAYBACK_END "
#define k_playback_stat_prefix "AVIOREL_STAT "

// Loads FILE (after the shell's start-up, before the program's own; a
// relative path from the working folder) and
// schedules its playback, registering the harness's source. False, with one
// line on standard error naming the file and why (or the line), when it
// cannot be read or is malformed.
bool MACIBM_start_playback(const std::string& path);

// Further record types of the harness's source (10 and up; the wizard adds
// its own walks here). A later registration of a type replaces the earlier.
typedef void (*playback_action)(const interaction& record);
void playback_add_type(int type, playback_action action);

// A record type that holds the harness's later records back until it is
// done: `hold` is called once a frame from the frame the record is due
// (`first` in that frame) until it answers true; the records after it then
// play as much later as it held. Only the harness's own records wait: walks
// that hold give their input through the harness's types too.
typedef bool (*playback_hold)(const interaction& record, bool first);
void playback_add_hold_type(int type, playback_hold hold);

// What the state line shows of the program above the shell: the current
// page's title and the focused widget ("-" while null or empty), and more
// fields of the program's own after them (nothing while null or empty).
typedef std::string (*playback_state_text)();
void playback_set_state_texts(playback_state_text title, playback_state_text focus, playback_state_text more = nullptr);

// The state line as printed (without its line break).
std::string playback_state_line();

// Prints the state line asked for this turn, if any: the shell's end-of-frame
// hook calls it once the frame is presented.
void playback_end_of_frame();
// The walk failed: `lines` go to standard output and the application quits;
// the run is to end with status 1.
void playback_fail(const std::string& lines);
bool playback_failed();

// Asked by the alert as it is raised: in a run with "--playback", true when
// the walk did not say it expects an alert of this mode, or when the alert is
// to be the native box (`native`: before the window, or inside another
// alert), which no walk can answer; the walk has then failed and the
// "AVIOREL_ALERT" line naming it (`text`, its first text) is printed. An
// expected alert takes its expectation.
bool playback_alert_unexpected(int mode, const std::string& text, bool native = false);

#endif
