/*
 * Groups the GL functions the program calls into X-macro lists, each entry pairing a name with the
 * version at which it is core and the extensions that also supply it, so the includer's own X can
 * expand one list into declarations, pointer slots or presence checks. OGL_PROCS_DETECTED chains
 * the feature lists from OGL_PROCS_CORE to OGL_PROCS_TEXARRAY, and OGL_PROCS_ALL appends the
 * map-range, Apple and basic lists, so each entry's position in a table built from OGL_PROCS_ALL
 * follows the order of the lists and of the lines inside them. GL_GLEXT_PROTOTYPES only makes
 * glext.h declare the extension functions, not just their pointer types, if it is defined before
 * gl.h and glext.h are first included in a translation unit.
 */
#ifndef OGL_PROCS_H
#define OGL_PROCS_H

// Every GL entry point the program calls, as lists of X(name, version, "extensions"):
// the name counts as present in a context when the context's version (major * 100
// + minor * 10) reaches `version` (0: never core under this name) or when its
// extension string names one of the blank-separated `extensions`. The GL loader
// answers any name (glvnd hands out stubs), so presence is decided here, never by
// the lookup alone.
//
// The first eleven lists hold glExt's detected entry points in their fixed order;
// the mapping lists and the basic list follow. A new call is one new line in
// OGL_PROCS_BASIC.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// 126 entry points of GL 1.3 to 2.1, by their plain names.
#define OGL_PROCS_CORE(X)                                                                                              \
	X(glDrawBuffers, 200, "")                                                                                      \
	X(glVertexAttrib1d, 200, "")                                                                                   \
	X(glVertexAttrib1dv, 200, "")                                                                                  \
	X(glVertexAttrib1f, 200, "")                                                                                   \
	X(glVertexAttrib1fv, 200, "")                                                                                  \
	X(glVertexAttrib1s, 200, "")                                                                                   \
	X(glVertexAttrib1sv, 200, "")                                                                                  \
	X(glVertexAttrib2d, 200, "")                                                                                   \
	X(glVertexAttrib2dv, 200, "")                                                                                  \
	X(glVertexAttrib2f, 200, "")                                                                                   \
	X(glVertexAttrib2fv, 200, "")                                                                                  \
	X(glVertexAttrib2s, 200, "")                                                                                   \
	X(glVertexAttrib2sv, 200, "")                                                                                  \
	X(glVertexAttrib3d, 200, "")                                                                                   \
	X(glVertexAttrib3dv, 200, "")                                                                                  \
	X(glVertexAttrib3f, 200, "")                                                                                   \
	X(glVertexAttrib3fv, 200, "")                                                                                  \
	X(glVertexAttrib3s, 200, "")                                                                                   \
	X(glVertexAttrib3sv, 200, "")                                                                                  \
	X(glVertexAttrib4Nbv, 200, "")                                                                                 \
	X(glVertexAttrib4Niv, 200, "")                                                                                 \
	X(glVertexAttrib4Nsv, 200, "")                                                                                 \
	X(glVertexAttrib4Nub, 200, "")                                                                                 \
	X(glVertexAttrib4Nubv, 200, "")                                                                                \
	X(glVertexAttrib4Nuiv, 200, "")                                                                                \
	X(glVertexAttrib4Nusv, 200, "")                                                                                \
	X(glVertexAttrib4bv, 200, "")                                                                                  \
	X(glVertexAttrib4d, 200, "")                                                                                   \
	X(glVertexAttrib4dv, 200, "")                                                                                  \
	X(glVertexAttrib4f, 200, "")                                                                                   \
	X(glVertexAttrib4fv, 200, "")                                                                                  \
	X(glVertexAttrib4iv, 200, "")                                                                                  \
	X(glVertexAttrib4s, 200, "")                                                                                   \
	X(glVertexAttrib4sv, 200, "")                                                                                  \
	X(glVertexAttrib4ubv, 200, "")                                                                                 \
	X(glVertexAttrib4uiv, 200, "")                                                                                 \
	X(glVertexAttrib4usv, 200, "")                                                                                 \
	X(glVertexAttribPointer, 200, "")                                                                              \
	X(glEnableVertexAttribArray, 200, "")                                                                          \
	X(glDisableVertexAttribArray, 200, "")                                                                         \
	X(glGetVertexAttribdv, 200, "")                                                                                \
	X(glGetVertexAttribfv, 200, "")                                                                                \
	X(glGetVertexAttribiv, 200, "")                                                                                \
	X(glGetVertexAttribPointerv, 200, "")                                                                          \
	X(glDeleteShader, 200, "")                                                                                     \
	X(glDetachShader, 200, "")                                                                                     \
	X(glCreateShader, 200, "")                                                                                     \
	X(glShaderSource, 200, "")                                                                                     \
	X(glCompileShader, 200, "")                                                                                    \
	X(glCreateProgram, 200, "")                                                                                    \
	X(glAttachShader, 200, "")                                                                                     \
	X(glLinkProgram, 200, "")                                                                                      \
	X(glUseProgram, 200, "")                                                                                       \
	X(glDeleteProgram, 200, "")                                                                                    \
	X(glValidateProgram, 200, "")                                                                                  \
	X(glUniform1f, 200, "")                                                                                        \
	X(glUniform2f, 200, "")                                                                                        \
	X(glUniform3f, 200, "")                                                                                        \
	X(glUniform4f, 200, "")                                                                                        \
	X(glUniform1i, 200, "")                                                                                        \
	X(glUniform2i, 200, "")                                                                                        \
	X(glUniform3i, 200, "")                                                                                        \
	X(glUniform4i, 200, "")                                                                                        \
	X(glUniform1fv, 200, "")                                                                                       \
	X(glUniform2fv, 200, "")                                                                                       \
	X(glUniform3fv, 200, "")                                                                                       \
	X(glUniform4fv, 200, "")                                                                                       \
	X(glUniform1iv, 200, "")                                                                                       \
	X(glUniform2iv, 200, "")                                                                                       \
	X(glUniform3iv, 200, "")                                                                                       \
	X(glUniform4iv, 200, "")                                                                                       \
	X(glUniformMatrix2fv, 200, "")                                                                                 \
	X(glUniformMatrix3fv, 200, "")                                                                                 \
	X(glUniformMatrix4fv, 200, "")                                                                                 \
	X(glIsShader, 200, "")                                                                                         \
	X(glIsProgram, 200, "")                                                                                        \
	X(glGetShaderiv, 200, "")                                                                                      \
	X(glGetProgramiv, 200, "")                                                                                     \
	X(glGetAttachedShaders, 200, "")                                                                               \
	X(glGetShaderInfoLog, 200, "")                                                                                 \
	X(glGetProgramInfoLog, 200, "")                                                                                \
	X(glGetUniformLocation, 200, "")                                                                               \
	X(glGetActiveUniform, 200, "")                                                                                 \
	X(glGetUniformfv, 200, "")                                                                                     \
	X(glGetUniformiv, 200, "")                                                                                     \
	X(glGetShaderSource, 200, "")                                                                                  \
	X(glBindAttribLocation, 200, "")                                                                               \
	X(glGetActiveAttrib, 200, "")                                                                                  \
	X(glGetAttribLocation, 200, "")                                                                                \
	X(glStencilFuncSeparate, 200, "")                                                                              \
	X(glStencilOpSeparate, 200, "")                                                                                \
	X(glStencilMaskSeparate, 200, "")                                                                              \
	X(glCompressedTexImage3D, 130, "")                                                                             \
	X(glCompressedTexImage2D, 130, "")                                                                             \
	X(glCompressedTexImage1D, 130, "")                                                                             \
	X(glCompressedTexSubImage3D, 130, "")                                                                          \
	X(glCompressedTexSubImage2D, 130, "")                                                                          \
	X(glCompressedTexSubImage1D, 130, "")                                                                          \
	X(glGetCompressedTexImage, 130, "")                                                                            \
	X(glBlendFuncSeparate, 140, "")                                                                                \
	X(glBindBuffer, 150, "")                                                                                       \
	X(glDeleteBuffers, 150, "")                                                                                    \
	X(glGenBuffers, 150, "")                                                                                       \
	X(glIsBuffer, 150, "")                                                                                         \
	X(glBufferData, 150, "")                                                                                       \
	X(glBufferSubData, 150, "")                                                                                    \
	X(glGetBufferSubData, 150, "")                                                                                 \
	X(glMapBuffer, 150, "")                                                                                        \
	X(glUnmapBuffer, 150, "")                                                                                      \
	X(glGetBufferParameteriv, 150, "")                                                                             \
	X(glGetBufferPointerv, 150, "")                                                                                \
	X(glGenQueries, 150, "")                                                                                       \
	X(glDeleteQueries, 150, "")                                                                                    \
	X(glIsQuery, 150, "")                                                                                          \
	X(glBeginQuery, 150, "")                                                                                       \
	X(glEndQuery, 150, "")                                                                                         \
	X(glGetQueryiv, 150, "")                                                                                       \
	X(glGetQueryObjectiv, 150, "")                                                                                 \
	X(glGetQueryObjectuiv, 150, "")                                                                                \
	X(glBlendEquationSeparate, 200, "")                                                                            \
	X(glUniformMatrix2x3fv, 210, "")                                                                               \
	X(glUniformMatrix3x2fv, 210, "")                                                                               \
	X(glUniformMatrix2x4fv, 210, "")                                                                               \
	X(glUniformMatrix4x2fv, 210, "")                                                                               \
	X(glUniformMatrix3x4fv, 210, "")                                                                               \
	X(glUniformMatrix4x3fv, 210, "")

#define OGL_PROCS_VAO(X)                                                                                               \
	X(glBindVertexArray, 300, "GL_ARB_vertex_array_object")                                                        \
	X(glDeleteVertexArrays, 300, "GL_ARB_vertex_array_object")                                                     \
	X(glGenVertexArrays, 300, "GL_ARB_vertex_array_object")                                                        \
	X(glIsVertexArray, 300, "GL_ARB_vertex_array_object")

// Version 0 means no context version makes this name present; only GL_EXT_geometry_shader4 in the
// extension string does. Its plain form, glProgramParameteri, sits in OGL_PROCS_CORE_ALIASES with
// version 410 and two other extensions, so a context that lacks the EXT extension can still offer
// the call under the plain name through the try-core look-up.
#define OGL_PROCS_GSHADER(X) X(glProgramParameteriEXT, 0, "GL_EXT_geometry_shader4")

// The versions differ inside this group: the two buffer-binding calls are core from 300 and the
// block queries from 310. A 3.0 context without GL_ARB_uniform_buffer_object therefore counts
// glBindBufferRange and glBindBufferBase as present (300 reaches 300) but not
// glGetUniformBlockIndex or the other block calls (300 falls short of 310). With the extension
// named, all nine count on any context version, so code using the block calls must check each
// name, not just the binders.
#define OGL_PROCS_UBO(X)                                                                                               \
	X(glGetUniformIndices, 310, "GL_ARB_uniform_buffer_object")                                                    \
	X(glGetActiveUniformsiv, 310, "GL_ARB_uniform_buffer_object")                                                  \
	X(glGetActiveUniformName, 310, "GL_ARB_uniform_buffer_object")                                                 \
	X(glGetUniformBlockIndex, 310, "GL_ARB_uniform_buffer_object")                                                 \
	X(glGetActiveUniformBlockiv, 310, "GL_ARB_uniform_buffer_object")                                              \
	X(glGetActiveUniformBlockName, 310, "GL_ARB_uniform_buffer_object")                                            \
	X(glUniformBlockBinding, 310, "GL_ARB_uniform_buffer_object")                                                  \
	X(glBindBufferRange, 300, "GL_ARB_uniform_buffer_object")                                                      \
	X(glBindBufferBase, 300, "GL_ARB_uniform_buffer_object")

// Every name here carries the EXT suffix with version 0, so presence rests on
// GL_EXT_framebuffer_object alone. A context that offers framebuffer objects only as core, or only
// under some other extension name, does not count these under the rule. None of their plain forms,
// such as glBindFramebuffer or glGenerateMipmap, appears in OGL_PROCS_CORE_ALIASES, so the
// try-core look-up has no replacement name for any of them.
#define OGL_PROCS_FBO(X)                                                                                               \
	X(glIsRenderbufferEXT, 0, "GL_EXT_framebuffer_object")                                                         \
	X(glBindRenderbufferEXT, 0, "GL_EXT_framebuffer_object")                                                       \
	X(glDeleteRenderbuffersEXT, 0, "GL_EXT_framebuffer_object")                                                    \
	X(glGenRenderbuffersEXT, 0, "GL_EXT_framebuffer_object")                                                       \
	X(glRenderbufferStorageEXT, 0, "GL_EXT_framebuffer_object")                                                    \
	X(glGetRenderbufferParameterivEXT, 0, "GL_EXT_framebuffer_object")                                             \
	X(glIsFramebufferEXT, 0, "GL_EXT_framebuffer_object")                                                          \
	X(glBindFramebufferEXT, 0, "GL_EXT_framebuffer_object")                                                        \
	X(glDeleteFramebuffersEXT, 0, "GL_EXT_framebuffer_object")                                                     \
	X(glGenFramebuffersEXT, 0, "GL_EXT_framebuffer_object")                                                        \
	X(glCheckFramebufferStatusEXT, 0, "GL_EXT_framebuffer_object")                                                 \
	X(glFramebufferTexture1DEXT, 0, "GL_EXT_framebuffer_object")                                                   \
	X(glFramebufferTexture2DEXT, 0, "GL_EXT_framebuffer_object")                                                   \
	X(glFramebufferTexture3DEXT, 0, "GL_EXT_framebuffer_object")                                                   \
	X(glFramebufferRenderbufferEXT, 0, "GL_EXT_framebuffer_object")                                                \
	X(glGetFramebufferAttachmentParameterivEXT, 0, "GL_EXT_framebuffer_object")                                    \
	X(glGenerateMipmapEXT, 0, "GL_EXT_framebuffer_object")

// A single entry with version 0, present only when GL_EXT_framebuffer_blit is listed. Its
// extension differs from the framebuffer group's, so a context can count the blit present while
// the framebuffer-object calls are absent, or the reverse, and each has to be checked on its own.
// Like that group, it has no plain form in OGL_PROCS_CORE_ALIASES.
#define OGL_PROCS_BLIT(X) X(glBlitFramebufferEXT, 0, "GL_EXT_framebuffer_blit")

// The six indexed enable, mask and query calls all hinge on GL_EXT_draw_buffers2 with version 0,
// so no context version makes them present by itself. A context whose extension string lacks that
// name leaves all six absent, however new its version, because only the suffixed names are listed
// here.
#define OGL_PROCS_DRAWBUF2(X)                                                                                          \
	X(glColorMaskIndexedEXT, 0, "GL_EXT_draw_buffers2")                                                            \
	X(glGetBooleanIndexedvEXT, 0, "GL_EXT_draw_buffers2")                                                          \
	X(glGetIntegerIndexedvEXT, 0, "GL_EXT_draw_buffers2")                                                          \
	X(glEnableIndexedEXT, 0, "GL_EXT_draw_buffers2")                                                               \
	X(glDisableIndexedEXT, 0, "GL_EXT_draw_buffers2")                                                              \
	X(glIsEnabledIndexedEXT, 0, "GL_EXT_draw_buffers2")

// The divisor and the two instanced draws come from different extensions, so a context can count
// one without the others. Their core aliases also arrive at different versions:
// glDrawArraysInstanced and glDrawElementsInstanced at 310, glVertexAttribDivisor at 330, each
// with no extension named. A 3.2 context, giving 320, therefore reaches the two draw aliases but
// not the divisor alias, which needs 330.
#define OGL_PROCS_INSTANCE(X)                                                                                          \
	X(glVertexAttribDivisorARB, 0, "GL_ARB_instanced_arrays")                                                      \
	X(glDrawArraysInstancedARB, 0, "GL_ARB_draw_instanced")                                                        \
	X(glDrawElementsInstancedARB, 0, "GL_ARB_draw_instanced")

// All eleven GL_EXT_gpu_shader4 calls are present only by that extension. Their plain forms in
// OGL_PROCS_CORE_ALIASES are core from 300 with no extension named, so for those aliases the
// version alone decides: a 3.0 context, giving 300, counts them, while a 2.1 context, giving 210,
// never does whatever its extension string says.
#define OGL_PROCS_GPU4(X)                                                                                              \
	X(glGetUniformuivEXT, 0, "GL_EXT_gpu_shader4")                                                                 \
	X(glBindFragDataLocationEXT, 0, "GL_EXT_gpu_shader4")                                                          \
	X(glGetFragDataLocationEXT, 0, "GL_EXT_gpu_shader4")                                                           \
	X(glUniform1uiEXT, 0, "GL_EXT_gpu_shader4")                                                                    \
	X(glUniform2uiEXT, 0, "GL_EXT_gpu_shader4")                                                                    \
	X(glUniform3uiEXT, 0, "GL_EXT_gpu_shader4")                                                                    \
	X(glUniform4uiEXT, 0, "GL_EXT_gpu_shader4")                                                                    \
	X(glUniform1uivEXT, 0, "GL_EXT_gpu_shader4")                                                                   \
	X(glUniform2uivEXT, 0, "GL_EXT_gpu_shader4")                                                                   \
	X(glUniform3uivEXT, 0, "GL_EXT_gpu_shader4")                                                                   \
	X(glUniform4uivEXT, 0, "GL_EXT_gpu_shader4")

// The GL_ARB_sync extension uses the same names as the core calls, so one entry per name covers
// both routes. glGetInteger64v belongs to this group because that extension supplies it, so it
// shares the group's rule: a 3.1 context, giving 310, that does not list GL_ARB_sync counts all
// seven absent, including this query, while any 3.2 or later context counts them present.
#define OGL_PROCS_SYNC(X)                                                                                              \
	X(glFenceSync, 320, "GL_ARB_sync")                                                                             \
	X(glIsSync, 320, "GL_ARB_sync")                                                                                \
	X(glDeleteSync, 320, "GL_ARB_sync")                                                                            \
	X(glClientWaitSync, 320, "GL_ARB_sync")                                                                        \
	X(glWaitSync, 320, "GL_ARB_sync")                                                                              \
	X(glGetInteger64v, 320, "GL_ARB_sync")                                                                         \
	X(glGetSynciv, 320, "GL_ARB_sync")

// One call, core from 310 or through GL_ARB_copy_buffer, which uses the same unsuffixed name. A
// 3.0 context, giving 300, counts it only when the extension is listed; a 3.1 context counts it
// without it.
#define OGL_PROCS_COPYBUF(X) X(glCopyBufferSubData, 310, "GL_ARB_copy_buffer")

// The ARB-suffixed debug calls count only when GL_ARB_debug_output is listed, since their version
// is 0. Their plain forms are aliased separately at 430 or GL_KHR_debug, so a 4.3 context, giving
// 430, can reach the plain names while these four stay absent if the ARB extension is not in its
// string; a 4.2 context, giving 420, needs GL_KHR_debug listed before the plain names count.
#define OGL_PROCS_DEBUG(X)                                                                                             \
	X(glDebugMessageControlARB, 0, "GL_ARB_debug_output")                                                          \
	X(glDebugMessageInsertARB, 0, "GL_ARB_debug_output")                                                           \
	X(glDebugMessageCallbackARB, 0, "GL_ARB_debug_output")                                                         \
	X(glGetDebugMessageLogARB, 0, "GL_ARB_debug_output")

// The extension field names two extensions separated by a blank, and either one alone makes the
// name present. This is the last list OGL_PROCS_DETECTED chains, so its single entry is the final
// detected slot, directly before glMapBufferRange in OGL_PROCS_ALL. Its plain form is aliased at
// 300 or GL_ARB_framebuffer_object.
#define OGL_PROCS_TEXARRAY(X) X(glFramebufferTextureLayerEXT, 0, "GL_EXT_texture_array GL_EXT_geometry_shader4")

// Buffer mapping: the range pair, then the Apple pair, which is never looked
// up and stays null (the streaming buffers pick their path from these four).
#define OGL_PROCS_MAPRANGE(X)                                                                                          \
	X(glMapBufferRange, 300, "GL_ARB_map_buffer_range")                                                            \
	X(glFlushMappedBufferRange, 300, "GL_ARB_map_buffer_range")
// With version 0 and an empty extension field, neither half of the presence rule can hold for
// these two names, whatever the context reports. They still expand in OGL_PROCS_ALL between the
// map-range pair and OGL_PROCS_BASIC, so taking this list out would move every basic entry two
// places earlier in any table built from OGL_PROCS_ALL.
#define OGL_PROCS_APPLE(X)                                                                                             \
	X(glBufferParameteriAPPLE, 0, "")                                                                              \
	X(glFlushMappedBufferRangeAPPLE, 0, "")

// The core names that the try-core look-up takes in place of an "EXT" or "ARB"
// name. A suffixed name whose plain form is not listed here has none (the
// indexed draw-buffer calls became glColorMaski and its sisters).
#define OGL_PROCS_CORE_ALIASES(X)                                                                                      \
	X(glProgramParameteri, 410, "GL_ARB_get_program_binary GL_ARB_separate_shader_objects")                        \
	X(glVertexAttribDivisor, 330, "")                                                                              \
	X(glDrawArraysInstanced, 310, "")                                                                              \
	X(glDrawElementsInstanced, 310, "")                                                                            \
	X(glGetUniformuiv, 300, "")                                                                                    \
	X(glBindFragDataLocation, 300, "")                                                                             \
	X(glGetFragDataLocation, 300, "")                                                                              \
	X(glUniform1ui, 300, "")                                                                                       \
	X(glUniform2ui, 300, "")                                                                                       \
	X(glUniform3ui, 300, "")                                                                                       \
	X(glUniform4ui, 300, "")                                                                                       \
	X(glUniform1uiv, 300, "")                                                                                      \
	X(glUniform2uiv, 300, "")                                                                                      \
	X(glUniform3uiv, 300, "")                                                                                      \
	X(glUniform4uiv, 300, "")                                                                                      \
	X(glDebugMessageControl, 430, "GL_KHR_debug")                                                                  \
	X(glDebugMessageInsert, 430, "GL_KHR_debug")                                                                   \
	X(glDebugMessageCallback, 430, "GL_KHR_debug")                                                                 \
	X(glGetDebugMessageLog, 430, "GL_KHR_debug")                                                                   \
	X(glFramebufferTextureLayer, 300, "GL_ARB_framebuffer_object")

// The rest of what the program calls: GL 1.0 to 1.4. A missing one is a broken
// driver, like a missing core entry point.
#define OGL_PROCS_BASIC(X)                                                                                             \
	X(glGetString, 100, "")                                                                                        \
	X(glGetIntegerv, 100, "")                                                                                      \
	X(glGetFloatv, 100, "")                                                                                        \
	X(glGetBooleanv, 100, "")                                                                                      \
	X(glGetError, 100, "")                                                                                         \
	X(glFlush, 100, "")                                                                                            \
	X(glFinish, 100, "")                                                                                           \
	X(glEnable, 100, "")                                                                                           \
	X(glDisable, 100, "")                                                                                          \
	X(glIsEnabled, 100, "")                                                                                        \
	X(glBlendFunc, 100, "")                                                                                        \
	X(glPolygonMode, 100, "")                                                                                      \
	X(glDepthFunc, 100, "")                                                                                        \
	X(glDepthMask, 100, "")                                                                                        \
	X(glDepthRange, 100, "")                                                                                       \
	X(glFrontFace, 100, "")                                                                                        \
	X(glCullFace, 100, "")                                                                                         \
	X(glViewport, 100, "")                                                                                         \
	X(glScissor, 100, "")                                                                                          \
	X(glClear, 100, "")                                                                                            \
	X(glClearColor, 100, "")                                                                                       \
	X(glClearDepth, 100, "")                                                                                       \
	X(glClearStencil, 100, "")                                                                                     \
	X(glColorMask, 100, "")                                                                                        \
	X(glStencilFunc, 100, "")                                                                                      \
	X(glStencilOp, 100, "")                                                                                        \
	X(glStencilMask, 100, "")                                                                                      \
	X(glPixelStorei, 100, "")                                                                                      \
	X(glReadPixels, 100, "")                                                                                       \
	X(glReadBuffer, 100, "")                                                                                       \
	X(glDrawBuffer, 100, "")                                                                                       \
	X(glHint, 100, "")                                                                                             \
	X(glLineWidth, 100, "")                                                                                        \
	X(glPointSize, 100, "")                                                                                        \
	X(glTexImage1D, 100, "")                                                                                       \
	X(glTexImage2D, 100, "")                                                                                       \
	X(glTexParameteri, 100, "")                                                                                    \
	X(glTexParameterf, 100, "")                                                                                    \
	X(glTexParameteriv, 100, "")                                                                                   \
	X(glTexParameterfv, 100, "")                                                                                   \
	X(glGetTexParameteriv, 100, "")                                                                                \
	X(glGetTexLevelParameteriv, 100, "")                                                                           \
	X(glGetTexImage, 100, "")                                                                                      \
	X(glTexEnvf, 100, "")                                                                                          \
	X(glTexEnvi, 100, "")                                                                                          \
	X(glDrawArrays, 110, "")                                                                                       \
	X(glDrawElements, 110, "")                                                                                     \
	X(glGenTextures, 110, "")                                                                                      \
	X(glDeleteTextures, 110, "")                                                                                   \
	X(glBindTexture, 110, "")                                                                                      \
	X(glIsTexture, 110, "")                                                                                        \
	X(glTexSubImage1D, 110, "")                                                                                    \
	X(glTexSubImage2D, 110, "")                                                                                    \
	X(glCopyTexImage2D, 110, "")                                                                                   \
	X(glCopyTexSubImage2D, 110, "")                                                                                \
	X(glPolygonOffset, 110, "")                                                                                    \
	X(glTexImage3D, 120, "")                                                                                       \
	X(glTexSubImage3D, 120, "")                                                                                    \
	X(glDrawRangeElements, 120, "")                                                                                \
	X(glActiveTexture, 130, "")                                                                                    \
	X(glBlendEquation, 140, "")                                                                                    \
	X(glBlendColor, 140, "")                                                                                       \
	X(glAlphaFunc, 100, "")                                                                                        \
	X(glShadeModel, 100, "")                                                                                       \
	X(glColorMaterial, 100, "")                                                                                    \
	X(glFogi, 100, "")                                                                                             \
	X(glLightModelfv, 100, "")                                                                                     \
	X(glLightModeli, 100, "")                                                                                      \
	X(glEnableClientState, 110, "")

// glExt's detected entry points, in their fixed order.
#define OGL_PROCS_DETECTED(X)                                                                                          \
	OGL_PROCS_CORE(X)                                                                                              \
	OGL_PROCS_VAO(X)                                                                                               \
	OGL_PROCS_GSHADER(X)                                                                                           \
	OGL_PROCS_UBO(X)                                                                                               \
	OGL_PROCS_FBO(X)                                                                                               \
	OGL_PROCS_BLIT(X)                                                                                              \
	OGL_PROCS_DRAWBUF2(X)                                                                                          \
	OGL_PROCS_INSTANCE(X)                                                                                          \
	OGL_PROCS_GPU4(X)                                                                                              \
	OGL_PROCS_SYNC(X)                                                                                              \
	OGL_PROCS_COPYBUF(X)                                                                                           \
	OGL_PROCS_DEBUG(X)                                                                                             \
	OGL_PROCS_TEXARRAY(X)

// Every entry of the table, in table order.
#define OGL_PROCS_ALL(X)                                                                                               \
	OGL_PROCS_DETECTED(X)                                                                                          \
	OGL_PROCS_MAPRANGE(X)                                                                                          \
	OGL_PROCS_APPLE(X)                                                                                             \
	OGL_PROCS_BASIC(X)

#endif
