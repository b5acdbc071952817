// The GL windows: making them with the fixed GL state every drawing routine
// assumes, switching between them, destroying them, and loader contexts.

#include <algorithm>
#include <cstdlib>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_immediate.h"
#include "core/TEX/TEX_bind.h"
#include "core/ui/hl_cons.h"
#include "core/ui/hl_delegate.h"
#include "core/ui/hl_display.h"
#include "core/ui/hl_globals.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "platform/window/WIN_gl.h"
#include "platform/window/WIN_window.h"

cons_class cons;

namespace {

int option_int(const char* key)
{
	return cmdline.has_option(key) ? atoi(cmdline.get_option(key).c_str()) : 0;
}

// The state every drawing routine starts from, in the new window's context.
void set_initial_state()
{
	OGL_extensions& g = glExt;
	static const GLfloat no_ambient[4] = {0, 0, 0, 0};
	g.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	g.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, no_ambient);
	g.glAlphaFunc(GL_GREATER, 0.0f);
	g.glShadeModel(GL_SMOOTH);
	g.glEnable(GL_COLOR_MATERIAL);
	g.glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
	g.glFogi(GL_FOG_MODE, GL_LINEAR);
	g.glHint(GL_FOG_HINT, GL_FASTEST);
	g.glEnable(GL_DITHER);
	g.glDisable(GL_COLOR_LOGIC_OP);
	g.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
	g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	g.glDepthFunc(GL_LEQUAL);
	g.glFrontFace(GL_CW);
	g.glEnable(GL_CULL_FACE);
	g.glCullFace(GL_BACK);
	g.glDisable(GL_STENCIL_TEST);
	g.glDisable(GL_TEXTURE_1D);
	g.glDisable(GL_NORMALIZE);
	g.glDisable(GL_SCISSOR_TEST);
	if (WIN_ogl_window_get_actual_fsaa() != 0)
		g.glEnable(GL_MULTISAMPLE);
	g.glDepthMask(GL_FALSE);
	if (g.seamless_avail)
		g.glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

} // namespace

int cons_class::cons_make(int i)
{
	// 1-2. Centred on the display; a window the display cannot hold falls
	// back to 1024 by 768 where it stands.
	int x = option_int("--monitor_offset_x");
	int y = option_int("--monitor_offset_y");
	int dw = 0, dh = 0, depth = 0, hz = 0;
	MACIBM_get_res_now(dw, dh, depth, hz);
	if (dw > 0 && dh > 0) {
		x = std::max(0, (dw - wins.x_res_wind) / 2);
		y = std::max(0, (dh - wins.y_res_wind) / 2);
	}
	if (dw < wins.x_res_wind || dh < wins.y_res_wind) {
		xer_printf("The window was last: %d,%d and my monitor is %d,%d.  Setting window to 1024x768 it fits on "
			   "screen.\n",
			   wins.x_res_wind, wins.y_res_wind, dw, dh);
		wins.x_res_wind = 1024;
		wins.y_res_wind = 768;
	}

	// 3-4. The size; window 1 shares window 0's objects.
	int width = wins.x_res_wind, height = wins.y_res_wind;
	if (wins.is_full) {
		width = wins.x_res_full ? wins.x_res_full : dw;
		height = wins.y_res_full ? wins.y_res_full : dh;
	}
	WIN_ogl_window* share = nullptr;
	if (i == 0) {
		wins.pix_w = width;
		wins.pix_h = height;
	} else {
		OGL_setstate_AVIORELBAD(1, 0, 1, 1, 1, 1);
		share = con_window[0];
	}

	// 5-7. The window, its delegate, vertical sync. Mesa's threaded GL is
	// asked for through its environment, before the context exists.
	if (cmdline.has_option("--use_threaded_ogl"))
		setenv("mesa_glthread", "true", 1);
	WIN_ogl_window* window = WIN_ogl_window_create(x, y, width, height, width, height, WIN_style_titled, share);
	if (!window)
		return 0;
	con_window[i] = window;
	con_delegate[i] = new aviorel_window_delegate(window, i);
	WIN_ogl_window_set_delegate(window, &con_delegate[i]->callbacks);
	WIN_ogl_window_set_vsync(window, 1);

	// 8-9. Capabilities (window 0), then the fixed state.
	if (i == 0)
		glExt.init_extensions();
	set_initial_state();

	// 10-11. The state cache, the vertex-array object, attribute 0 and the
	// query names.
	OGL_context* ctx = nullptr;
	if (i == 0) {
		ctx = OGL_setup_ctx_for_thread(&__g_gl);
	} else {
		ctx = new OGL_context;
		OGL_swap_ctx_for_thread(ctx);
	}
	con_context[i] = ctx;
	TEX_reset_bind();
	OGL_extensions& g = glExt;
	if (g.glGenVertexArrays && g.glBindVertexArray) {
		g.glEnableClientState(GL_VERTEX_ARRAY);
		g.glGenVertexArrays(1, &ctx->vertex_array);
		g.glBindVertexArray(ctx->vertex_array);
	}
	g.glEnableVertexAttribArray(0);
	g.glGenQueries(12, ctx->queries);

	cur_con = i;
	return 1;
}

void cons_class::cons_nuke(int i)
{
	if (i == 0 && con_window[0]) {
		// The graphics layer's own GL objects go while their context lives.
		WIN_ogl_window_set_current(con_window[0]);
		OGL_release_static_gl_objects();
	}
	WIN_ogl_window_destroy(con_window[i]);
	con_window[i] = nullptr;
	delete con_delegate[i];
	con_delegate[i] = nullptr;
	if (i == 1) {
		if (OGL_current_ctx() == con_context[1])
			OGL_swap_ctx_for_thread(con_context[0]);
		delete con_context[1];
		con_context[1] = nullptr;
		cur_con = 0;
		WIN_ogl_window_set_current(con_window[0]);
	}
}

void cons_class::switch_to(int i)
{
	if (i == cur_con)
		return;
	standard_ogl_state();
	cur_con = i;
	WIN_ogl_window_set_current(con_window[i]);
	OGL_swap_ctx_for_thread(con_context[i]);
	OGL_viewport(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0, 1);
	standard_ogl_state();
}

void cons_class::set_num_cons(int n)
{
	if (n == 2 && !con_window[1]) {
		cons_make(1);
		switch_to(0);
	} else if (n == 1 && con_window[1]) {
		cons_nuke(1);
	}
}

int cons_class::get_num_cons() const
{
	return (con_window[0] ? 1 : 0) + (con_window[1] ? 1 : 0);
}

WIN_ogl_context cons_class::cons_make_loader()
{
	return con_window[0] ? WIN_ogl_context_create_with_window(con_window[0]) : nullptr;
}
