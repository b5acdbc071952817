#ifndef WIN_WINDOW_H
#define WIN_WINDOW_H

// The window layer's OpenGL windows: making, placing, sizing and restyling a
// window with its OpenGL (compatibility profile) context, swapping its
// buffers, making contexts current, and contexts that share objects with a
// window's for loader threads. The platform's objects never leave the layer.

// One OpenGL window; made by WIN_ogl_window_create, freed by
// WIN_ogl_window_destroy.
struct WIN_ogl_window;

// An OpenGL context made for another thread.
struct WIN_ogl_context_rec;
typedef WIN_ogl_context_rec* WIN_ogl_context;

// A window's callback record. The owner of the window provides it and keeps it
// alive; every callback gets `refcon` first. Coordinates are window pixels
// from the top-left corner of the content, y downwards. Buttons: 0 left,
// 1 right, 2 any other. The wheel's axis is 0 (vertical), its delta in lines,
// positive away from the user. Key flags: 1 Shift, 2 Option (Alt), 4 Control
// or Command, 8 fresh key-down (not a repeat), 16 key-up.
struct WIN_ogl_window_delegate {
	void* refcon;
	void (*mouse_down)(void* ref, int x, int y, int button);
	void (*mouse_up)(void* ref, int x, int y, int button);
	void (*mouse_move)(void* ref, int x, int y);
	void (*mouse_wheel)(void* ref, int x, int y, int axis, int delta);
	void (*repaint)(void* ref); // never called
	void (*resized)(void* ref, int width, int height);
	int (*key_press_down)(void* ref, int ch, int vkey, int flags);
	int (*key_press_up)(void* ref, int ch, int vkey, int flags);
};

// Window styles.
enum { WIN_style_titled = 0, WIN_style_resizable = 1, WIN_style_borderless = 2 };

// Makes and shows a window whose content has the given size with its top-left
// corner at (x, y), in screen pixels from the top-left of the first screen;
// the user cannot make it smaller than the minimum. The depth buffer has 32
// bits, else 24, else 16. With a share window the new context shares objects
// (textures, buffers) with the share window's. The new context is current on
// return; the delegate is null. Null when the window or its context cannot be
// made (the reason is logged).
WIN_ogl_window* WIN_ogl_window_create(int x, int y, int width, int height, int min_width, int min_height, int style,
				      WIN_ogl_window* share);
void WIN_ogl_window_destroy(WIN_ogl_window* window);
// Events of the window reach `delegate` from now on; while null they are
// dropped.
void WIN_ogl_window_set_delegate(WIN_ogl_window* window, WIN_ogl_window_delegate* delegate);
// 0 titled, 1 titled and resizable, other values borderless; the same style
// again does nothing.
void WIN_ogl_window_set_style(WIN_ogl_window* window, int style);
// The content gets the new size; its top-left corner stays where it is.
void WIN_ogl_window_set_size(WIN_ogl_window* window, int width, int height);
// Places the content exactly on {left, top, right, bottom} (screen pixels from
// the top-left of the first screen, bottom > top).
void WIN_ogl_window_set_position(WIN_ogl_window* window, const int rect[4]);
// Swap interval of the window's context: 1 when `on` is non-zero, else 0.
// Where the interval cannot be set (Xvfb, some drivers), vertical sync on
// makes each swap of the window wait until 1/60 s after the previous one.
void WIN_ogl_window_set_vsync(WIN_ogl_window* window, int on);
// Makes the window's context current on the calling thread; null clears the
// calling thread's current context.
void WIN_ogl_window_set_current(WIN_ogl_window* window);
// Makes the window's context current, then presents its back buffer.
void WIN_ogl_window_swap(WIN_ogl_window* window);

// A new context that shares objects with the window's context, for a loader
// thread (made on the main thread; the window's context stays current there).
// Null when it cannot be made.
WIN_ogl_context WIN_ogl_context_create_with_window(WIN_ogl_window* window);
// Makes the context current on the calling thread; 1 (0 when it cannot).
int WIN_ogl_context_attach_to_thread(WIN_ogl_context context);
// Deletes a context made by WIN_ogl_context_create_with_window; it must be
// current on no other thread.
void WIN_ogl_context_destroy(WIN_ogl_context context);
// For a thread the window layer did not start, once it is done with GL and
// before it ends: leaves it without a current context and frees the layer's
// state for it.
void WIN_ogl_thread_done();

#endif
