// Uniform blocks: layout, storage, and the path without uniform buffers.

#include "core/OGL/OGL_ubo.h"

#include <new>
#include <string>

#include "core/memory/UTL_memory.h"

// Sizes by type code: 1 (float) and 5 (int) take 4 bytes, 2 (vec2) 8, 3 (vec3) 12, 4 (vec4) 16 and
// 6 (mat4) 64. Any other code takes 0, so it adds only alignment padding to the block.
int OGL_uniform_type_size(int type)
{
	switch (type) {
	case 1:
	case 5:
		return 4;
	case 2:
		return 8;
	case 3:
		return 12;
	case 4:
		return 16;
	case 6:
		return 64;
	default:
		return 0;
	}
}

// vec3, vec4 and unknown codes fall through to 16. A mat4 is aligned to 64.
int OGL_uniform_type_alignment(int type)
{
	switch (type) {
	case 1:
	case 5:
		return 4;
	case 2:
		return 8;
	case 6:
		return 64;
	default:
		return 16;
	}
}

namespace {

// The offset of the next member, and the running offset after it.
int place(int& running, int type)
{
	const int align = OGL_uniform_type_alignment(type);
	// Rounds `running` up to a multiple of `align`. Example: a float at 0 leaves running 4, a
	// following vec3 lands at 16 and leaves 28, and a float after that lands at 28 and leaves 32.
	const int offset = (running + align - 1) / align * align;
	running = offset + OGL_uniform_type_size(type);
	return offset;
}

} // namespace

int OGL_size_for_desc(const uni_desc_entry_t* desc)
{
	int running = 0;
	// A null description, or one whose first name is null, gives size 0.
	for (const uni_desc_entry_t* e = desc; e && e->name; ++e)
		place(running, e->type);
	return running;
}

OGL_ubo* OGL_ubo_create(const uni_desc_entry_t* desc)
{
	const int size = OGL_size_for_desc(desc);
	// The header and the `size` value bytes share one allocation, and values() points just past
	// the header.
	OGL_ubo* ubo = new (malloc_retry(sizeof(OGL_ubo) + size)) OGL_ubo;
	ubo->stamp = 0;
	ubo->buffer = 0;
	// Without uniform buffers, `buffer` stays 0 and the values reach programs only through
	// OGL_legacy_apply.
	if (glExt.ubo_avail) {
		glExt.glGenBuffers(1, &ubo->buffer);
		glExt.glBindBuffer(GL_UNIFORM_BUFFER, ubo->buffer);
		glExt.glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_STATIC_DRAW);
		glExt.glBindBuffer(GL_UNIFORM_BUFFER, 0);
	}
	ubo->size = size;
	return ubo;
}

uni_desc_for_shader_t* OGL_apply_desc_to_shader(GLuint program, const char* prefix, const uni_desc_entry_t* desc)
{
	int members = 0;
	for (const uni_desc_entry_t* e = desc; e && e->name; ++e)
		++members;
	uni_desc_for_shader_t* out =
		new (malloc_retry(sizeof(uni_desc_for_shader_t) + sizeof(uni_desc_for_shader_entry_t) * members))
			uni_desc_for_shader_t;
	out->program = program;
	out->count = 0;
	int running = 0;
	for (const uni_desc_entry_t* e = desc; e && e->name; ++e) {
		// place runs before the location check, so members the program drops still advance the
		// running offset and the offsets match OGL_size_for_desc.
		const int offset = place(running, e->type);
		// Example: prefix "view" and member "proj" give "view.proj".
		const std::string name = std::string(prefix ? prefix : "") + "." + e->name;
		const GLint location = glExt.glGetUniformLocation(program, name.c_str());
		if (location == -1)
			continue;
		out->entries()[out->count++] = {e->type, offset, location};
	}
	return out;
}

void OGL_legacy_apply(const uni_desc_for_shader_t* desc, OGL_ubo* ubo, uint64_t* last_stamp)
{
	if (ubo->stamp == *last_stamp)
		return;
	*last_stamp = ubo->stamp;
	for (int i = 0; i < desc->count; ++i) {
		const uni_desc_for_shader_entry_t& e = desc->entries()[i];
		if (e.location == -1)
			continue;
		// Offsets come from the same layout rule as the block, so each entry reads its own
		// member's bytes.
		const void* at = ubo->values() + e.offset;
		const GLfloat* f = static_cast<const GLfloat*>(at);
		switch (e.type) {
		case 1:
			glExt.glUniform1fv(e.location, 1, f);
			break;
		case 2:
			glExt.glUniform2fv(e.location, 1, f);
			break;
		case 3:
			glExt.glUniform3fv(e.location, 1, f);
			break;
		case 4:
			glExt.glUniform4fv(e.location, 1, f);
			break;
		case 5:
			// Only type 5 is read as integers; every other sent type is read as floats.
			glExt.glUniform1iv(e.location, 1, static_cast<const GLint*>(at));
			break;
		case 6:
			glExt.glUniformMatrix4fv(e.location, 1, GL_FALSE, f);
			break;
		default:
			break;
		}
	}
}
