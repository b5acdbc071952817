#ifndef HL_DELEGATE_H
#define HL_DELEGATE_H

// The window delegate and the application delegate: the callback records the
// window layer calls, which turn window events into the input record `mnw`,
// the key handler's flags and the click handler. Main thread only.
//
// A mouse or wheel event is first offered to the retained toolkit's
// dispatcher (window pixels, y up from the bottom); only when no widget takes
// it (always, in the installer) does it reach `mnw`. Positions in `mnw` are
// interface units from the current sub-window's origin, y up:
//   mouse_x = x / scale - win_x,  mouse_y = (pix_h - y) / scale - win_y
// Only the left (0) and right (1) buttons have entries in `mnw`; a press of
// any other button still closes popups (the click handler) but sets nothing.

#include <list>

#include "core/ui/recorder.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_window.h"

class aviorel_window_delegate : public interaction_recording_source {
public:
	// One per GL window; `con_index` its console (0 or 1). Records its events
	// as recording source 3.
	aviorel_window_delegate(WIN_ogl_window* window, int con_index);

	void start_playback(std::list<interaction> list) override;
	void stop_playback() override;
	void playback_per_frame() override;
	bool playback_pending() const override;

	// The window layer's callbacks; `ref` is the delegate.
	static void mouse_down(void* ref, int x, int y, int button);
	static void mouse_up(void* ref, int x, int y, int button);
	static void mouse_move(void* ref, int x, int y);
	static void mouse_wheel(void* ref, int x, int y, int axis, int delta);
	static void repaint(void* ref);
	static void resized(void* ref, int w, int h);
	static int key_press_down(void* ref, int ch, int vkey, int flags);
	static int key_press_up(void* ref, int ch, int vkey, int flags);

	// A pointer move; live moves are dropped while a playback runs.
	void mouse_move_internal(int x, int y, bool from_playback);

	// The record the window layer is given; its refcon is the delegate.
	WIN_ogl_window_delegate callbacks;
	WIN_ogl_window* window;
	int con_index;
	std::list<interaction> playback_list;
	float playback_dt_sum;
	int playback_count;

private:
	// Window pixels (y down) into `mnw`'s interface units.
	void convert(int x, int y);
};

// The application's callback record, laid out as the window layer's: new
// discs and input devices raise their flags in `mnw`; the layer's messages go
// to the log file.
struct aviorel_app_delegate : WIN_app_delegate {
	aviorel_app_delegate();

	static void got_new_dvd_cb(void* ref);
	static void got_new_joy_cb(void* ref);
	static int log_func_cb(void* ref, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

#endif
