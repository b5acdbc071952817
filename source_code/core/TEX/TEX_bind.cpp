// The texture-binding cache.

#include "core/TEX/TEX_bind.h"

#include <cassert>

#include "core/OGL/OGL_extensions.h"
#include "core/TEX/tman.h"

// Sixteen -1 entries, one per unit, so every cache starts in the unknown state.
#define UNKNOWN_16                                                                                                     \
	{                                                                                                              \
		-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1                                         \
	}
int o_tex_2d[k_tex_bind_units] = UNKNOWN_16;
int o_tex_3d[k_tex_bind_units] = UNKNOWN_16;
int o_tex_cu[k_tex_bind_units] = UNKNOWN_16;
int o_tex_2a[k_tex_bind_units] = UNKNOWN_16;
#undef UNKNOWN_16

namespace {

int* cache_of(unsigned int target)
{
	// Any target outside these four has no cache; TEX_bind_ref then asserts and binds nothing.
	switch (target) {
	case GL_TEXTURE_2D:
		return o_tex_2d;
	case GL_TEXTURE_3D:
		return o_tex_3d;
	case GL_TEXTURE_CUBE_MAP:
		return o_tex_cu;
	case GL_TEXTURE_2D_ARRAY_EXT:
		return o_tex_2a;
	default:
		return nullptr;
	}
}

} // namespace

int TEX_bind_ref(int gl_name, int unit, int, unsigned int target)
{
	int* cache = cache_of(target);
	if (unit < 0)
		unit = 0;
	assert(cache && unit < k_tex_bind_units);
	if (!cache || unit >= k_tex_bind_units)
		return 0;
	// The substitution happens before the cache check, so while the blank grey is cached on a
	// unit, repeated binds of other names cost no GL call.
	if (gKillTex.value != 0.0f && gl_name != 989)
		gl_name = int(g_blank_gray);
	if (cache[unit] == gl_name)
		return 0;
	// Unit 0 needs no glActiveTexture because every path leaves GL_TEXTURE0 active. Any other unit
	// is selected, bound, and then 0 is restored, which keeps that rule in place for the next
	// call.
	if (unit == 0) {
		glExt.glBindTexture(target, GLuint(gl_name));
	} else {
		glExt.glActiveTexture(GL_TEXTURE0 + GLenum(unit));
		glExt.glBindTexture(target, GLuint(gl_name));
		glExt.glActiveTexture(GL_TEXTURE0);
	}
	// The cache is updated only after the bind, so it holds the name that GL has bound.
	cache[unit] = gl_name;
	return 0;
}

void TEX_reset_bind()
{
	// Setting entries to -1, a value no bound name takes, makes the next bind of each name reach
	// GL.
	for (int u = 0; u < k_tex_bind_units; ++u)
		o_tex_2d[u] = o_tex_3d[u] = o_tex_cu[u] = -1;
}
