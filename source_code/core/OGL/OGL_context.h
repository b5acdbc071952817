#ifndef OGL_CONTEXT_H
#define OGL_CONTEXT_H

// The per-thread GL state cache. Each GL context of the program has one
// OGL_context, and a thread-local key names the one the calling thread draws
// into. A state change reaches GL only when the cached value differs; code that
// changes GL state behind the cache must store the new value too, or the next
// cached call is skipped wrongly.
//
// The record also holds the emulated fixed-function state: the two matrices,
// the current colour, texture coordinate and normal, and the sync callback
// that loads shader uniforms before a draw.

#include <pthread.h>

#include "core/OGL/OGL_extensions.h"

// Dirty bits: a draw runs the sync callback when any is set, then clears them.
enum {
	k_dirty_sync = 1,    // the sync callback or its argument changed
	k_dirty_program = 2, // the GL program changed
	k_dirty_matrix = 8   // the modelview or projection matrix changed
};

enum { k_modelview_stack = 40, k_projection_stack = 10 };

typedef void (*OGL_sync_cb_t)(GLenum mode, void* argument);

class OGL_context {
public:
	OGL_context();
	OGL_context(const OGL_context&) = delete; // points into itself
	OGL_context& operator=(const OGL_context&) = delete;

	// Cached state writers: GL is called only when the value differs, then
	// the record keeps the new value.
	void set_blend(bool on);
	void set_depth_test(bool on);
	void set_depth_mask(bool on);
	void set_cull(bool on);
	void set_polygon_offset_fill(bool on);
	void set_scissor_test(bool on);
	// glScissor(left, bottom, max(right - left, 0), max(top - bottom, 0)).
	void set_scissor_rect(int left, int bottom, int right, int top);
	void set_viewport(int x, int y, int width, int height);
	void bind_array_buffer(GLuint name);
	void bind_element_buffer(GLuint name);
	void bind_framebuffer(GLuint name);

	int dirty;
	float modelview[16];  // column-major
	float projection[16]; // column-major
	float* cur_matrix;
	float stack_storage[k_modelview_stack + k_projection_stack][16];
	int modelview_depth;
	int projection_depth;
	float (*cur_stack)[16];
	int* cur_depth;
	int cur_capacity;
	int viewport[4]; // x, y, width, height
	int polygon_offset_fill;
	unsigned char cull_disabled;
	unsigned char blend;
	unsigned char depth_test;
	unsigned char depth_mask;
	GLuint framebuffer;
	int scissor[4]; // left, bottom, right, top in window pixels
	unsigned char scissor_test;
	void* pointer_owner;
	GLuint array_buffer;
	GLuint element_buffer;
	GLuint vertex_array;
	OGL_sync_cb_t sync_cb;
	void* sync_arg;
	float color[4];
	float texcoord[2];
	float normal[3];
	GLuint queries[12];
	int owned;
};

// The key whose value for a thread is that thread's current OGL_context.
extern pthread_key_t g_cur_gl_ctx;
// The main window's record.
extern OGL_context __g_gl;

// Installs ctx (null: a new heap record the thread owns) as the calling
// thread's context and returns it. The main thread calls it first, with
// __g_gl, once the main window's context exists.
OGL_context* OGL_setup_ctx_for_thread(OGL_context* ctx);
// Makes ctx current for the calling thread; returns the previous one (null
// when there was none).
OGL_context* OGL_swap_ctx_for_thread(OGL_context* ctx);
// Deletes the calling thread's context when the thread owns it, and then
// leaves the thread without one; a record it does not own stays current.
void OGL_cleanup_ctx_for_thread();

// The calling thread's context. Drawing without one is a programming error.
inline OGL_context* OGL_current_ctx()
{
	return static_cast<OGL_context*>(pthread_getspecific(g_cur_gl_ctx));
}

// The current colour (generic attribute 2) and texture coordinate (attribute 8).
inline void OGL_Color4f(float r, float g, float b, float a)
{
	OGL_context* c = OGL_current_ctx();
	c->color[0] = r;
	c->color[1] = g;
	c->color[2] = b;
	c->color[3] = a;
	glExt.glVertexAttrib4f(2, r, g, b, a);
}

inline void OGL_TexCoord2f(float s, float t)
{
	OGL_context* c = OGL_current_ctx();
	c->texcoord[0] = s;
	c->texcoord[1] = t;
	glExt.glVertexAttrib2f(8, s, t);
}

#endif
