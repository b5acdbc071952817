#ifndef OGL_UBO_H
#define OGL_UBO_H

// Uniform blocks: a block is described by a list of typed members, laid out in
// memory by one rule, and kept either in a GL uniform buffer or, where the
// driver has none, as ordinary uniforms named "<block>.<member>" whose values
// are copied one by one.

#include <cstdint>

#include "core/OGL/OGL_extensions.h"

// Member types: 1 float, 2 vec2, 3 vec3, 4 vec4, 5 int, 6 mat4; any other
// code takes no room (alignment 16) and is never sent.
struct uni_desc_entry_t {
	int type;
	const char* name; // null ends a description
};

// Size and alignment in bytes of a member type.
int OGL_uniform_type_size(int type);
int OGL_uniform_type_alignment(int type);

// A block's values: a version stamp (copying is skipped while a program's
// remembered stamp equals it), the uniform buffer (0 without uniform buffers),
// the size, then `size` bytes of values. One malloc_retry block; free() it.
struct OGL_ubo {
	uint64_t stamp;
	GLuint buffer;
	int size;
	unsigned char* values() { return reinterpret_cast<unsigned char*>(this + 1); }
	const unsigned char* values() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// A description bound to a linked program: the members the program uses, each
// with its offset in the block and its location. One malloc_retry block;
// free() it.
struct uni_desc_for_shader_entry_t {
	int type;
	int offset;
	GLint location;
};
struct uni_desc_for_shader_t {
	GLuint program;
	int count;
	uni_desc_for_shader_entry_t* entries() { return reinterpret_cast<uni_desc_for_shader_entry_t*>(this + 1); }
	const uni_desc_for_shader_entry_t* entries() const
	{
		return reinterpret_cast<const uni_desc_for_shader_entry_t*>(this + 1);
	}
};

// Walking the members in order from 0, each takes the running offset rounded
// up to its alignment; the block size is the running offset after the last.
int OGL_size_for_desc(const uni_desc_entry_t* desc);
// The record for a block, stamp 0, values uninitialised; with uniform buffers
// also a GL buffer of the block's size.
OGL_ubo* OGL_ubo_create(const uni_desc_entry_t* desc);
// Binds a description to a linked program: members the program does not use
// are left out but keep their place in the layout.
uni_desc_for_shader_t* OGL_apply_desc_to_shader(GLuint program, const char* prefix, const uni_desc_entry_t* desc);
// Sends the block's values to the program unless *last_stamp already equals
// the block's stamp; then remembers the stamp.
void OGL_legacy_apply(const uni_desc_for_shader_t* desc, OGL_ubo* ubo, uint64_t* last_stamp);

#endif
