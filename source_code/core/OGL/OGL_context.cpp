// The per-thread GL state cache.

#include "core/OGL/OGL_context.h"

#include <cstring>
#include <mutex>

#include "core/utils/UTL_shell.h"

// Created by ensure_key on first use; the three functions below set its value for each thread.
pthread_key_t g_cur_gl_ctx;
OGL_context __g_gl;

namespace {

// The creation result is kept so that every caller, not only the first, can check it.
std::once_flag s_key_once;
int s_key_ret = 0;

void set_identity(float* m)
{
	for (int i = 0; i < 16; ++i)
		m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The key is made once, by the first set-up (the main thread's, in the
// program's order); every later call finds it.
void ensure_key()
{
	// The key has no destructor, so a thread's record is freed only through
	// OGL_cleanup_ctx_for_thread.
	std::call_once(s_key_once, [] { s_key_ret = pthread_key_create(&g_cur_gl_ctx, nullptr); });
	if (s_key_ret != 0)
		__MACIBM_alert(0,
			       "rel_assert Error! Possibly an out of range vector! Attach the debugger and see who "
			       "called this!",
			       "ret == 0", "OGL_setup_ctx_for_thread", "Please report this to Merovan.", 3, __FILE__,
			       __LINE__);
}

} // namespace

OGL_context::OGL_context()
{
	memset(stack_storage, 0, sizeof stack_storage);
	// The sync bit starts set, so the first draw runs the sync callback.
	dirty = k_dirty_sync;
	set_identity(modelview);
	set_identity(projection);
	// Matrix mode starts at modelview: the current matrix, its depth counter and its stack at the
	// start of stack_storage, with room for k_modelview_stack entries.
	cur_matrix = modelview;
	modelview_depth = 0;
	projection_depth = 0;
	cur_stack = stack_storage;
	cur_depth = &modelview_depth;
	cur_capacity = k_modelview_stack;
	viewport[0] = viewport[1] = viewport[2] = viewport[3] = 0;
	polygon_offset_fill = 0;
	cull_disabled = 0;
	blend = 0;
	depth_test = 0;
	depth_mask = 0;
	framebuffer = 0;
	// Right and top start negative, so the first set_scissor_rect of any ordinary rectangle
	// differs from the cache and reaches GL.
	scissor[0] = scissor[1] = 0;
	scissor[2] = scissor[3] = -1;
	scissor_test = 0;
	pointer_owner = nullptr;
	array_buffer = 0;
	element_buffer = 0;
	vertex_array = 0;
	sync_cb = nullptr;
	sync_arg = nullptr;
	color[0] = color[1] = color[2] = color[3] = 0.0f;
	texcoord[0] = texcoord[1] = 0.0f;
	normal[0] = normal[1] = normal[2] = 0.0f;
	memset(queries, 0, sizeof queries);
	// Not owned until OGL_setup_ctx_for_thread decides.
	owned = 0;
}

// ---------------------------------------------------------------------------
// Cached state writers

namespace {

void set_cap(unsigned char& cached, bool on, GLenum cap)
{
	// GL is skipped when the cache already holds the value; the cache is written only after the GL
	// call.
	if (cached == (on ? 1 : 0))
		return;
	if (on)
		glExt.glEnable(cap);
	else
		glExt.glDisable(cap);
	cached = on ? 1 : 0;
}

} // namespace

void OGL_context::set_blend(bool on)
{
	set_cap(blend, on, GL_BLEND);
}

void OGL_context::set_depth_test(bool on)
{
	set_cap(depth_test, on, GL_DEPTH_TEST);
}

void OGL_context::set_scissor_test(bool on)
{
	set_cap(scissor_test, on, GL_SCISSOR_TEST);
}

void OGL_context::set_depth_mask(bool on)
{
	if (depth_mask == (on ? 1 : 0))
		return;
	glExt.glDepthMask(on ? GL_TRUE : GL_FALSE);
	depth_mask = on ? 1 : 0;
}

// Culling is cached inverted: cull_disabled 0 means on, so on == true matches cull_disabled 0.
void OGL_context::set_cull(bool on)
{
	if (cull_disabled == (on ? 0 : 1))
		return;
	if (on)
		glExt.glEnable(GL_CULL_FACE);
	else
		glExt.glDisable(GL_CULL_FACE);
	cull_disabled = on ? 0 : 1;
}

void OGL_context::set_polygon_offset_fill(bool on)
{
	if (polygon_offset_fill == (on ? 1 : 0))
		return;
	if (on)
		glExt.glEnable(GL_POLYGON_OFFSET_FILL);
	else
		glExt.glDisable(GL_POLYGON_OFFSET_FILL);
	polygon_offset_fill = on ? 1 : 0;
}

void OGL_context::set_scissor_rect(int left, int bottom, int right, int top)
{
	// The cache compares corners, not the width and height passed to GL.
	if (scissor[0] == left && scissor[1] == bottom && scissor[2] == right && scissor[3] == top)
		return;
	scissor[0] = left;
	scissor[1] = bottom;
	scissor[2] = right;
	scissor[3] = top;
	// Example: (10, 20, 110, 70) gives glScissor(10, 20, 100, 50). A right below left, or a top
	// below bottom, gives a zero size rather than a negative one.
	glExt.glScissor(left, bottom, right > left ? right - left : 0, top > bottom ? top - bottom : 0);
}

void OGL_context::set_viewport(int x, int y, int width, int height)
{
	if (viewport[0] == x && viewport[1] == y && viewport[2] == width && viewport[3] == height)
		return;
	viewport[0] = x;
	viewport[1] = y;
	viewport[2] = width;
	viewport[3] = height;
	glExt.glViewport(x, y, width, height);
}

void OGL_context::bind_array_buffer(GLuint name)
{
	if (array_buffer == name)
		return;
	glExt.glBindBuffer(GL_ARRAY_BUFFER, name);
	array_buffer = name;
}

void OGL_context::bind_element_buffer(GLuint name)
{
	if (element_buffer == name)
		return;
	glExt.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
	element_buffer = name;
}

void OGL_context::bind_framebuffer(GLuint name)
{
	if (framebuffer == name)
		return;
	glExt.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
	framebuffer = name;
}

// ---------------------------------------------------------------------------
// The thread's current record

OGL_context* OGL_setup_ctx_for_thread(OGL_context* ctx)
{
	// The owned flag decides whether OGL_cleanup_ctx_for_thread may delete the record: heap
	// records made here are owned, and caller-supplied ones such as __g_gl are not.
	if (!ctx) {
		ctx = new OGL_context;
		ctx->owned = 1;
	} else {
		ctx->owned = 0;
	}
	ensure_key();
	// A record that was current before is replaced without being deleted.
	pthread_setspecific(g_cur_gl_ctx, ctx);
	return ctx;
}

OGL_context* OGL_swap_ctx_for_thread(OGL_context* ctx)
{
	ensure_key();
	// Null when the thread had no context yet.
	OGL_context* old = OGL_current_ctx();
	pthread_setspecific(g_cur_gl_ctx, ctx);
	return old;
}

void OGL_cleanup_ctx_for_thread()
{
	ensure_key();
	OGL_context* c = OGL_current_ctx();
	// A record the thread does not own stays current and alive.
	if (c && c->owned) {
		delete c;
		// No dangling record for whatever the thread still runs.
		pthread_setspecific(g_cur_gl_ctx, nullptr);
	}
}
