#ifndef OGL_IMMEDIATE_H
#define OGL_IMMEDIATE_H

// Fixed-function emulation: the old OpenGL vocabulary the interface is drawn
// with, on shaders and streamed buffers.
//
//   state      a fixed-function choice (fog, textures, lighting, alpha,
//              depth) becomes cached GL enables and a variant of the
//              "legacy.glsl" family
//   matrices   the modelview and projection matrices live in the context;
//              a per-context sync callback loads them into the bound
//              program's uniforms just before each draw
//   immediate  OGL_glBegin / OGL_Vertex2f / OGL_glEnd write vertices straight
//              into g_vbo, turn every primitive into points, lines or
//              triangles with an index list, and draw at OGL_glEnd
//
// Main thread only: the immediate-mode and uniform statics are shared.

#include "core/OGL/OGL_context.h"

// State choices; callers pass 1 for "off".
typedef int ogl_fog_mode; // 0 fog on, other values no fog
typedef int ogl_lit_mode; // 0 lit, other values unlit
typedef int ogl_deR_mode; // 0 depth test on, other values off
typedef int ogl_deW_mode; // 0 depth writes on, other values off
// 0 opaque; 1 blended; 2 alpha test (drop below half), not blended;
// 3 blended with the alpha test; 4 alpha test dropping alpha 0, not blended.
typedef int ogl_al_mode;
// For OGL_setclientstate_BAD: 1 enables the array, 0 disables it, other
// values leave it.
typedef int ogl_nrm_mode;
typedef int ogl_col_mode;

// Sets blending, depth test and depth writes through the cache, binds the
// legacy variant for the choice (built on first use) with its sampler and
// gamma uniforms, and installs the legacy sync callback. Texture units: 0, 1
// or 2.
void OGL_set_legacy_shader(ogl_fog_mode fog, int texture_units, ogl_lit_mode lit, ogl_al_mode alpha,
			   ogl_deR_mode depth_read, ogl_deW_mode depth_write);
// The name the interface code calls it by.
void OGL_setstate_AVIORELBAD(ogl_fog_mode fog, int texture_units, ogl_lit_mode lit, ogl_al_mode alpha,
			     ogl_deR_mode depth_read, ogl_deW_mode depth_write);

// Installs the calling thread's sync callback; a change of callback or
// argument sets dirty bit 1, an unchanged pair changes nothing.
void OGL_set_shader_sync_cb(OGL_sync_cb_t cb, void* argument);

// Forgets the pointer owner; the normal (attribute 1) and colour (attribute 2)
// arrays by their modes; texture bits 1, 2, 4 and 8 enable attribute arrays
// 8 to 11, each clear bit disables its array.
void OGL_setclientstate_BAD(ogl_nrm_mode normals, ogl_col_mode colours, unsigned char texture_bits);

// Matrices of the calling thread's context (column-major). GL_MODELVIEW and
// GL_PROJECTION choose the current matrix; other modes are ignored.
void OGL_MatrixMode(GLenum mode);
void OGL_LoadIdentity();
void OGL_LoadMatrixf(const float* m);
// glViewport, when the values differ from the context's.
void OGL_Viewport(int x, int y, int width, int height);

// Installs OGL_sync_std_transform with `argument` and keeps the four uniform
// locations (-1: not used): model-view-projection, modelview, projection and
// inverse modelview.
void OGL_set_transform_uniforms(void* argument, int mvp, int modelview, int projection, int inverse_modelview);

// The two sync callbacks: the legacy one sends MVP and the modelview to the
// bound legacy variant when dirty bit 1, 2 or 8 is set; the standard one
// sends its four matrices when dirty bit 1 or 8 is set.
void legacy_sync(GLenum mode, void* argument);
void OGL_sync_std_transform(GLenum mode, void* argument);

// One primitive at a time, modes GL_POINTS (0) to GL_QUAD_STRIP (8); a
// GL_POLYGON draws nothing. Each vertex takes the context's current normal,
// colour (OGL_Color4f) and texture coordinate (OGL_TexCoord2f), z = 0.
void OGL_glBegin(GLenum mode);
void OGL_Vertex2f(float x, float y);
void OGL_glEnd();

// Deletes the legacy family and its programs (context current; the next state
// call builds it again). Part of the graphics shut-down.
void OGL_legacy_shader_kill();

#endif
