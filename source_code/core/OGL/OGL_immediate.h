#ifndef OGL_IMMEDIATE_H
#define OGL_IMMEDIATE_H

// Fixed-function emulation: the per-context sync callback that loads shader
// uniforms just before a draw, and the standard transform it can load.

#include "core/OGL/OGL_context.h"

// Installs the calling thread's sync callback; a change of callback or
// argument sets dirty bit 1, an unchanged pair changes nothing.
void OGL_set_shader_sync_cb(OGL_sync_cb_t cb, void* argument);

// Installs OGL_sync_std_transform with `argument` and keeps the four uniform
// locations (-1: not used): model-view-projection, modelview, projection and
// inverse modelview.
void OGL_set_transform_uniforms(void* argument, int mvp, int modelview, int projection, int inverse_modelview);

// Sends the kept matrices when dirty bit 1 or 8 is set.
void OGL_sync_std_transform(GLenum mode, void* argument);

#endif
