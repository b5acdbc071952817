// Fixed-function emulation.
//
//   1. Legacy state: blending, depth, the shader variant
//   2. Sync callbacks and the standard transform
//   3. Client state and matrices
//   4. Immediate mode: glBegin, glVertex, glEnd

#include "core/OGL/OGL_immediate.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_framebuffer.h"
#include "core/OGL/OGL_shader.h"
#include "core/OGL/OGL_vbo.h"

namespace {

// The legacy family (built by the first state call), its two switches this
// program never sets, and the matrix locations of the variant bound last.
OGL_shader_conditional* legacy_shader = nullptr;
int legacy_tone_mapping = 0;
int legacy_srgb_enabled = 0;
int u_legacy_mvp = -1;
int u_legacy_mv = -1;

// Uniform locations of the standard transform.
int u_mvp = -1;
int u_mv = -1;
int u_proj = -1;
int u_mv_inv = -1;

// out = a * b, column-major.
void mult(float* out, const float* a, const float* b)
{
	for (int c = 0; c < 4; ++c)
		for (int r = 0; r < 4; ++r) {
			float s = 0.0f;
			for (int k = 0; k < 4; ++k)
				s += a[k * 4 + r] * b[c * 4 + k];
			out[c * 4 + r] = s;
		}
}

// The inverse of a rotation plus translation.
void invert_rigid(float* inv, const float* m)
{
	for (int c = 0; c < 3; ++c)
		for (int r = 0; r < 3; ++r)
			inv[c * 4 + r] = m[r * 4 + c];
	inv[3] = m[3];
	inv[7] = m[7];
	inv[11] = m[11];
	inv[15] = m[15];
	inv[12] = -(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]);
	inv[13] = -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]);
	inv[14] = -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]);
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Legacy state

void OGL_set_legacy_shader(ogl_fog_mode fog, int texture_units, ogl_lit_mode lit, ogl_al_mode alpha,
			   ogl_deR_mode depth_read, ogl_deW_mode depth_write)
{
	OGL_context* c = OGL_current_ctx();
	c->set_blend(alpha == 1 || alpha == 3);
	c->set_depth_test(depth_read == 0);
	c->set_depth_mask(depth_write == 0);

	if (!legacy_shader)
		legacy_shader = OGL_legacy_family_create();

	const int gamma = legacy_srgb_enabled || OGL_framebuffer::mTypeNow == 1 ? 1 : 0;
	int values[6];
	values[k_legacy_fog] = fog == 0 ? 1 : 0;
	values[k_legacy_num_tu] = texture_units;
	values[k_legacy_gamma] = gamma;
	values[k_legacy_lit] = lit == 0 ? 1 : 0;
	values[k_legacy_tone_mapping] = legacy_tone_mapping ? 1 : 0;
	values[k_legacy_alpha_test] = alpha == 4 ? 2 : (alpha == 2 || alpha == 3) ? 1 : 0;

	const uint64_t id = legacy_shader->id_from_flags(values);
	legacy_shader->bind(id);
	OGL_shader* variant = legacy_shader->cache_from_id(id);
	if (texture_units > 0)
		variant->set_uniform_1i(k_legacy_u_tex0, 0);
	if (texture_units > 1)
		variant->set_uniform_1i(k_legacy_u_tex1, 1);
	if (gamma)
		variant->set_uniform_2f(k_legacy_u_gamma, colr.gamma, 1.0f / colr.gamma);
	u_legacy_mvp = variant->uniform_locs[k_legacy_u_mvp_matrix];
	u_legacy_mv = variant->uniform_locs[k_legacy_u_modelview_matrix];

	OGL_set_shader_sync_cb(legacy_sync, nullptr);
}

void OGL_setstate_AVIORELBAD(ogl_fog_mode fog, int texture_units, ogl_lit_mode lit, ogl_al_mode alpha,
			     ogl_deR_mode depth_read, ogl_deW_mode depth_write)
{
	OGL_set_legacy_shader(fog, texture_units, lit, alpha, depth_read, depth_write);
}

void OGL_legacy_shader_kill()
{
	delete legacy_shader;
	legacy_shader = nullptr;
	u_legacy_mvp = u_legacy_mv = -1;
}

// ---------------------------------------------------------------------------
// 2. Sync callbacks and the standard transform

void OGL_set_shader_sync_cb(OGL_sync_cb_t cb, void* argument)
{
	OGL_context* c = OGL_current_ctx();
	if (c->sync_cb == cb && c->sync_arg == argument)
		return;
	c->dirty |= k_dirty_sync;
	c->sync_cb = cb;
	c->sync_arg = argument;
}

void legacy_sync(GLenum, void*)
{
	OGL_context* c = OGL_current_ctx();
	if (!(c->dirty & (k_dirty_sync | k_dirty_program | k_dirty_matrix)))
		return;
	float mvp[16];
	mult(mvp, c->projection, c->modelview);
	if (u_legacy_mvp != -1)
		glExt.glUniformMatrix4fv(u_legacy_mvp, 1, GL_FALSE, mvp);
	if (u_legacy_mv != -1)
		glExt.glUniformMatrix4fv(u_legacy_mv, 1, GL_FALSE, c->modelview);
}

void OGL_set_transform_uniforms(void* argument, int mvp, int modelview, int projection, int inverse_modelview)
{
	OGL_set_shader_sync_cb(OGL_sync_std_transform, argument);
	u_mvp = mvp;
	u_mv = modelview;
	u_proj = projection;
	u_mv_inv = inverse_modelview;
}

void OGL_sync_std_transform(GLenum, void*)
{
	OGL_context* c = OGL_current_ctx();
	if (!(c->dirty & (k_dirty_sync | k_dirty_matrix)))
		return;
	if (u_mvp != -1) {
		float mvp[16];
		mult(mvp, c->projection, c->modelview);
		glExt.glUniformMatrix4fv(u_mvp, 1, GL_FALSE, mvp);
	}
	if (u_mv != -1)
		glExt.glUniformMatrix4fv(u_mv, 1, GL_FALSE, c->modelview);
	if (u_proj != -1)
		glExt.glUniformMatrix4fv(u_proj, 1, GL_FALSE, c->projection);
	if (u_mv_inv != -1) {
		float inv[16];
		invert_rigid(inv, c->modelview);
		glExt.glUniformMatrix4fv(u_mv_inv, 1, GL_FALSE, inv);
	}
}

// ---------------------------------------------------------------------------
// 3. Client state and matrices

void OGL_setclientstate_BAD(ogl_nrm_mode normals, ogl_col_mode colours, unsigned char texture_bits)
{
	OGL_extensions& g = glExt;
	OGL_current_ctx()->pointer_owner = nullptr;
	if (normals == 1)
		g.glEnableVertexAttribArray(k_attr_normal);
	else if (normals == 0)
		g.glDisableVertexAttribArray(k_attr_normal);
	if (colours == 1)
		g.glEnableVertexAttribArray(k_attr_color);
	else if (colours == 0)
		g.glDisableVertexAttribArray(k_attr_color);
	for (int unit = 0; unit < 4; ++unit) {
		if (texture_bits & (1 << unit))
			g.glEnableVertexAttribArray(GLuint(k_attr_texcoord0 + unit));
		else
			g.glDisableVertexAttribArray(GLuint(k_attr_texcoord0 + unit));
	}
}

void OGL_MatrixMode(GLenum mode)
{
	OGL_context* c = OGL_current_ctx();
	if (mode == GL_MODELVIEW) {
		c->cur_matrix = c->modelview;
		c->cur_stack = c->stack_storage;
		c->cur_depth = &c->modelview_depth;
		c->cur_capacity = k_modelview_stack;
	} else if (mode == GL_PROJECTION) {
		c->cur_matrix = c->projection;
		c->cur_stack = c->stack_storage + k_modelview_stack;
		c->cur_depth = &c->projection_depth;
		c->cur_capacity = k_projection_stack;
	}
}

void OGL_LoadIdentity()
{
	OGL_context* c = OGL_current_ctx();
	for (int i = 0; i < 16; ++i)
		c->cur_matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
	c->dirty |= k_dirty_matrix;
}

void OGL_LoadMatrixf(const float* m)
{
	OGL_context* c = OGL_current_ctx();
	memcpy(c->cur_matrix, m, 16 * sizeof(float));
	c->dirty |= k_dirty_matrix;
}

void OGL_Viewport(int x, int y, int width, int height)
{
	OGL_current_ctx()->set_viewport(x, y, width, height);
}

// ---------------------------------------------------------------------------
// 4. Immediate mode

namespace {

enum { k_vertex_floats = 12, k_no_primitive = 0x502 };

// The vertex being added (v_cur) and the one before it (v_prev), swapped
// after every vertex that does not end a chunk; the primitive's first vertex.
float v_one[16];
float v_two[16];
float* v_cur = v_two;
float* v_prev = v_one;
float v_first[k_vertex_floats];

GLenum cur_mode = k_no_primitive;
int num_verts = 0;   // vertices in the current chunk
int reset_count = 0; // vertices the chunk can hold
float* v_now = nullptr;
unsigned int* index_ptr = nullptr;
int idx_base = -1; // number of the chunk's first vertex in g_vbo (-1: points)
int idx_max = 0;   // indices reserved for the chunk

void copy_vertex(float* to, const float* from)
{
	memcpy(to, from, k_vertex_floats * sizeof(float));
}

void put_vertex(const float* v)
{
	copy_vertex(v_now, v);
	v_now += k_vertex_floats;
}

} // namespace

void OGL_glBegin(GLenum mode)
{
	// A polygon (or any mode above it) is collected like a triangle list and
	// then draws nothing: OGL_glEnd writes it no index.
	cur_mode = mode;
	num_verts = 0;
	g_vbo.set_format(3, 3, 4, 2, 0);

	reset_count = std::min(g_vbo.avail_vertices(), g_vbo.avail_indices() / 3);
	if (reset_count < 16)
		reset_count = std::min(g_vbo.max_vertices(), g_vbo.max_indices() / 3);
	switch (mode) {
	case GL_LINES:
	case GL_TRIANGLE_STRIP:
	case GL_QUAD_STRIP:
		reset_count &= ~1;
		break;
	case GL_TRIANGLES:
		reset_count -= reset_count % 3;
		break;
	case GL_QUADS:
		reset_count &= ~3;
		break;
	default:
		break;
	}
	idx_max = 3 * reset_count;

	if (mode == GL_POINTS) {
		g_vbo.get_chunk(GL_POINTS, reset_count, &v_now);
		idx_base = -1;
		index_ptr = nullptr;
	} else {
		const GLenum list = mode <= GL_LINE_STRIP ? GL_LINES : GL_TRIANGLES;
		idx_base = g_vbo.get_chunk_indexed(list, reset_count, idx_max, &v_now, &index_ptr);
	}
}

void OGL_Vertex2f(float x, float y)
{
	const OGL_context* c = OGL_current_ctx();
	float* v = v_cur;
	v[0] = x;
	v[1] = y;
	v[2] = 0.0f;
	v[3] = c->normal[0];
	v[4] = c->normal[1];
	v[5] = c->normal[2];
	v[6] = c->color[0];
	v[7] = c->color[1];
	v[8] = c->color[2];
	v[9] = c->color[3];
	v[10] = c->texcoord[0];
	v[11] = c->texcoord[1];

	put_vertex(v);
	if (num_verts == 0)
		copy_vertex(v_first, v);
	if (++num_verts < reset_count) {
		std::swap(v_cur, v_prev);
		return;
	}

	// The chunk is full: draw it and go on in a new one, carrying over what
	// the primitive needs to continue.
	const GLenum mode = cur_mode;
	OGL_glEnd();
	OGL_glBegin(mode);
	switch (mode) {
	case GL_LINE_STRIP:
		put_vertex(v_cur);
		num_verts = 1;
		break;
	case GL_TRIANGLE_STRIP:
	case GL_QUAD_STRIP:
		put_vertex(v_prev);
		put_vertex(v_cur);
		num_verts = 2;
		break;
	case GL_TRIANGLE_FAN:
		put_vertex(v_first);
		put_vertex(v_cur);
		num_verts = 2;
		break;
	default:
		break;
	}
}

namespace {

// The index writers. Each writes, for the n vertices of one chunk numbered
// from b, the indices of the lines or triangles its primitive makes, and
// returns how many it wrote, or -1 when n is too few to draw anything.

// A line strip, closed back to its first vertex for a loop.
int line_strip_indices(bool loop, int n, unsigned int b, unsigned int* out)
{
	if (n < (loop ? 1 : 2))
		return -1;
	for (int i = 0; i + 1 < n; ++i) {
		*out++ = b + unsigned(i);
		*out++ = b + unsigned(i) + 1;
	}
	if (!loop)
		return 2 * n - 2;
	*out++ = b + unsigned(n) - 1;
	*out++ = b;
	return 2 * n;
}

// Every other triangle of a strip is turned round, so all face one way.
int triangle_strip_indices(int n, unsigned int b, unsigned int* out)
{
	if (n < 3)
		return -1;
	for (int i = 0; i + 2 < n; ++i) {
		const unsigned int v = b + unsigned(i);
		*out++ = i % 2 == 0 ? v : v + 1;
		*out++ = i % 2 == 0 ? v + 1 : v;
		*out++ = v + 2;
	}
	return 3 * n - 6;
}

int triangle_fan_indices(int n, unsigned int b, unsigned int* out)
{
	if (n < 3)
		return -1;
	for (int i = 1; i + 1 < n; ++i) {
		*out++ = b;
		*out++ = b + unsigned(i);
		*out++ = b + unsigned(i) + 1;
	}
	return 3 * n - 6;
}

// Two triangles a quad: corners 0 1 2 and 0 2 3 of each group of four.
int quad_indices(int n, unsigned int b, unsigned int* out)
{
	if (n < 4)
		return -1;
	for (int q = 0; q < n / 4; ++q) {
		const unsigned int v = b + 4u * unsigned(q);
		for (const unsigned int corner : {0u, 1u, 2u, 0u, 2u, 3u})
			*out++ = v + corner;
	}
	return 6 * (n / 4);
}

// Two triangles a quad of the strip: pairs k and k + 1 give 0 1 3 and 0 3 2.
int quad_strip_indices(int n, unsigned int b, unsigned int* out)
{
	if (n < 4)
		return -1;
	for (int k = 0; k + 2 <= n / 2; ++k) {
		const unsigned int v = b + 2u * unsigned(k);
		for (const unsigned int corner : {0u, 1u, 3u, 0u, 3u, 2u})
			*out++ = v + corner;
	}
	return 6 * (n / 2 - 1);
}

// Lines and triangles are drawn as they came; points use no indices, and a
// polygon (or no mode at all) draws nothing.
int primitive_indices(GLenum mode, int n, unsigned int b, unsigned int* out)
{
	switch (mode) {
	case GL_LINES:
	case GL_TRIANGLES:
		for (int i = 0; i < n; ++i)
			out[i] = b + unsigned(i);
		return n;
	case GL_LINE_LOOP:
		return line_strip_indices(true, n, b, out);
	case GL_LINE_STRIP:
		return line_strip_indices(false, n, b, out);
	case GL_TRIANGLE_STRIP:
		return triangle_strip_indices(n, b, out);
	case GL_TRIANGLE_FAN:
		return triangle_fan_indices(n, b, out);
	case GL_QUADS:
		return quad_indices(n, b, out);
	case GL_QUAD_STRIP:
		return quad_strip_indices(n, b, out);
	default:
		return 0;
	}
}

} // namespace

void OGL_glEnd()
{
	// The chunk keeps the vertices of a primitive that draws, and the
	// indices it wrote; the rest goes back to the buffer.
	const int written = primitive_indices(cur_mode, num_verts, unsigned(idx_base), index_ptr);
	const int kept = written < 0 ? 0 : num_verts;
	const int indices = written < 0 ? 0 : written;
	if (cur_mode == GL_POINTS)
		g_vbo.put_back_chunk(reset_count - kept);
	else
		g_vbo.put_back_chunk_indexed(reset_count - kept, idx_max - indices);
	g_vbo.flush();
	cur_mode = k_no_primitive;
	reset_count = 0;
}
