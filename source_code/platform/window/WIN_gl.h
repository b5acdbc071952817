#ifndef WIN_GL_H
#define WIN_GL_H

// The window layer's GL services for the graphics layer: entry points by
// name, and the anti-aliasing level of the GL windows.

// The entry point `name` of the GL library, for the context current on the
// calling thread. The loader answers every name, even one the context lacks:
// the caller decides from the context's version and extensions.
void* WIN_gl_get_proc_address(const char* name);

// The anti-aliasing level in force: 0 none, 1 two samples, 2 four, 3 eight,
// 4 sixteen.
int WIN_ogl_window_get_actual_fsaa();
void WIN_ogl_window_set_actual_fsaa(int level);

#endif
