#ifndef TEX_BIND_H
#define TEX_BIND_H

// The texture-binding cache: the GL name last bound on each of the 16 texture
// units for each of the four targets the program binds, so that binding the
// name a unit already holds costs no GL call. -1 means unknown. Main thread
// only; the active unit is always left at GL_TEXTURE0.

enum { k_tex_bind_units = 16 };

extern int o_tex_2d[k_tex_bind_units]; // GL_TEXTURE_2D
extern int o_tex_3d[k_tex_bind_units]; // GL_TEXTURE_3D
extern int o_tex_cu[k_tex_bind_units]; // GL_TEXTURE_CUBE_MAP
extern int o_tex_2a[k_tex_bind_units]; // GL_TEXTURE_2D_ARRAY_EXT

// Binds `gl_name` to `target` on texture unit `unit` (0 to 15; below 0 counts
// as 0) unless the cache says it is bound there already. `target` is one of
// the four above. While the tunable "perf/kill_tex" is set, every name but 989
// binds as the blank grey. The result carries nothing (0).
int TEX_bind_ref(int gl_name, int unit, int ignored, unsigned int target);

// Forgets the cached 2-D, 3-D and cube-map names of every unit, so that the
// next binds reach GL: after a GL context is set up, a name is deleted, or
// something bound textures behind the cache.
void TEX_reset_bind();

#endif
