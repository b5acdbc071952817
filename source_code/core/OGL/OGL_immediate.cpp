// Fixed-function emulation: the sync callback and the standard transform.

#include "core/OGL/OGL_immediate.h"

namespace {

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

void OGL_set_shader_sync_cb(OGL_sync_cb_t cb, void* argument)
{
	OGL_context* c = OGL_current_ctx();
	if (c->sync_cb == cb && c->sync_arg == argument)
		return;
	c->dirty |= k_dirty_sync;
	c->sync_cb = cb;
	c->sync_arg = argument;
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
