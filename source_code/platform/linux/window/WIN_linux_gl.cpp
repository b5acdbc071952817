// GL entry points through SDL's loader, and the anti-aliasing level in force.

#include <SDL.h>

#include "platform/window/WIN_gl.h"

namespace {

int s_actual_fsaa = 0;

} // namespace

void* WIN_gl_get_proc_address(const char* name)
{
	return SDL_GL_GetProcAddress(name);
}

int WIN_ogl_window_get_actual_fsaa()
{
	return s_actual_fsaa;
}

void WIN_ogl_window_set_actual_fsaa(int level)
{
	s_actual_fsaa = level;
}
