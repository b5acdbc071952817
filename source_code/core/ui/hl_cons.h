#ifndef HL_CONS_H
#define HL_CONS_H

struct WIN_ogl_window;
struct WIN_ogl_context_rec;
class OGL_context;
class aviorel_window_delegate;

// The application's GL windows ("consoles"): window 0 is the main window,
// window 1 a second one; each with the state cache of its GL context (window
// 0's is __g_gl). Zero at load. Main thread. The shell's own record, written
// by these methods alone; the graphics layer below presents into the current
// window through OGL_sbuff_window (core/OGL/OGL_camera.h), which the shell
// points here at start-up.
class cons_class {
public:
	// Makes window i with its delegate and the fixed GL state; window 0 also
	// runs the capability detection. 1 on success, 0 when no window could be
	// made.
	int cons_make(int i);
	// Destroys window i, its delegate and (window 1) its state cache.
	void cons_nuke(int i);
	// Draws into window i from now on.
	void switch_to(int i);
	// 2 makes window 1 when it is missing, 1 destroys it; other values do nothing.
	void set_num_cons(int n);
	int get_num_cons() const;
	// A context sharing window 0's objects, for a loader thread; null when
	// none can be made.
	WIN_ogl_context_rec* cons_make_loader();

	int cur_con;				  // the window drawn into
	WIN_ogl_window* con_window[2];		  // null when absent
	aviorel_window_delegate* con_delegate[2]; // each window's event delegate
	OGL_context* con_context[2];		  // the GL state cache of each window
	int sec_mon_inuse;			  // second-monitor flag
};
extern cons_class cons;

#endif
