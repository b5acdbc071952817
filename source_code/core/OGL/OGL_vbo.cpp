// Streaming geometry.
//
//   1. Draw submission and vertex layout
//   2. OGL_buffer_range: the two mapping paths
//   3. OGL_sub_vbo: chunks, merging, flushing
//   4. OGL_quad_stream

#include "core/OGL/OGL_vbo.h"

#include <cstdlib>

#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_shell.h"

// The tunable starts at 1. It is read only when a ring is constructed, so changing it affects
// rings made afterwards.
UTL_stat g_vbo_stream_use_mbr("vbo_stream/use_mbr", 5, 1.0f);

// Holds no rings until init runs; until then flush returns at once.
OGL_sub_vbo g_vbo;

namespace {

// The write bits of a mapping that starts past the ring's beginning: written
// once, never read back, nothing of the range kept, no wait for the GPU
// (the value 54).
const GLbitfield k_range_map_bits =
	GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

// A pointer `bytes` past `base`, where base may be null (a buffer offset).
const void* offset_ptr(const void* base, size_t bytes)
{
	// The arithmetic is done on uintptr_t, so a null base yields the plain byte offset that GL
	// takes as an offset into the bound buffer.
	return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + bytes);
}

bool map_range_available()
{
	// Both map-range entry points must exist and the tunable must be nonzero.
	return glExt.glMapBufferRange && glExt.glFlushMappedBufferRange && g_vbo_stream_use_mbr.value != 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Draw submission and vertex layout

void OGL_DrawArrays(GLenum mode, int first, int count)
{
	OGL_context* c = OGL_current_ctx();
	// The sync callback receives the draw's mode. Clearing `dirty` afterwards lets later draws
	// skip the callback until something sets it again.
	if (c->dirty) {
		c->sync_cb(mode, c->sync_arg);
		c->dirty = 0;
	}
	glExt.glDrawArrays(mode, first, count);
}

void OGL_DrawElements(GLenum mode, int count, GLenum type, const void* indices)
{
	OGL_context* c = OGL_current_ctx();
	if (c->dirty) {
		c->sync_cb(mode, c->sync_arg);
		c->dirty = 0;
	}
	glExt.glDrawElements(mode, count, type, indices);
}

void __OGL_set_pointers_uncached(GLuint, GLuint, const void* base, int positions, int normals, int colours, int tex0,
				 int tex1, int unit0, int unit1)
{
	OGL_extensions& g = glExt;
	// When both texture sets are present and both units are 0, the second set moves to unit 1 so
	// the two do not share attribute 8. Example: tex0 2, tex1 2 gives attributes 8 and 9.
	if (unit0 == 0 && unit1 == 0 && tex0 > 0) {
		if (tex1 > 0)
			unit1 = 1;
	}
	// With only tex0, unit1 copies unit0, so the enable loop turns on a single texture attribute.
	if (tex1 == 0 && tex0 != 0)
		unit1 = unit0;

	// Every component counts as 4 bytes; a single colour counts as one slot holding four bytes.
	// Example: 2 positions, 1 colour and 2 tex0 give a 20-byte stride.
	const GLsizei stride = GLsizei((positions + normals + colours + tex0 + tex1) * 4);
	size_t at = 0; // bytes from base

	// Attribute array 0 is enabled with the context and never disabled.
	g.glVertexAttribPointer(k_attr_position, positions, GL_FLOAT, GL_FALSE, stride, offset_ptr(base, at));
	at += size_t(positions) * 4;

	if (normals) {
		g.glVertexAttribPointer(k_attr_normal, 3, GL_FLOAT, GL_TRUE, stride, offset_ptr(base, at));
		g.glEnableVertexAttribArray(k_attr_normal);
		at += size_t(normals) * 4;
	} else {
		g.glDisableVertexAttribArray(k_attr_normal);
	}

	// One colour slot is four unsigned bytes, passed unnormalised. Two or more colours are floats.
	if (colours == 1) {
		g.glVertexAttribPointer(k_attr_color, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, offset_ptr(base, at));
		g.glEnableVertexAttribArray(k_attr_color);
		at += 4;
	} else if (colours > 1) {
		g.glVertexAttribPointer(k_attr_color, colours, GL_FLOAT, GL_FALSE, stride, offset_ptr(base, at));
		g.glEnableVertexAttribArray(k_attr_color);
		at += size_t(colours) * 4;
	} else {
		g.glDisableVertexAttribArray(k_attr_color);
	}

	if (tex0) {
		g.glVertexAttribPointer(GLuint(k_attr_texcoord0 + unit0), tex0, GL_FLOAT, GL_FALSE, stride,
					offset_ptr(base, at));
		at += size_t(tex0) * 4;
	}
	if (tex1)
		g.glVertexAttribPointer(GLuint(k_attr_texcoord0 + unit1), tex1, GL_FLOAT, GL_FALSE, stride,
					offset_ptr(base, at));

	// Only units 0 to 3, that is attributes 8 to 11, are managed. Each is enabled only when it is
	// unit0 or unit1 and some texture set exists.
	for (int unit = 0; unit < 4; ++unit) {
		const bool on = (tex0 || tex1) && (unit0 == unit || unit1 == unit);
		if (on)
			g.glEnableVertexAttribArray(GLuint(k_attr_texcoord0 + unit));
		else
			g.glDisableVertexAttribArray(GLuint(k_attr_texcoord0 + unit));
	}
}

void OGL_bind_vbo(GLuint name)
{
	OGL_current_ctx()->bind_array_buffer(name);
}

void OGL_bind_vbo_ind(GLuint name)
{
	OGL_current_ctx()->bind_element_buffer(name);
}

// ---------------------------------------------------------------------------
// 2. OGL_buffer_range

template <typename T, void (*Bind)(GLuint)>
OGL_buffer_range<T, Bind>::OGL_buffer_range(GLenum t, int bytes)
    : target(t), buffer(0), memory(nullptr), capacity(bytes / 4), used(0), current(nullptr), end(nullptr),
      mapped_start(0), mapped_length(0)
{
	// Both paths draw from a buffer object: vertex arrays in client memory
	// are refused while a vertex-array object is bound, and the window's
	// context always has one bound when the driver offers them.
	glExt.glGenBuffers(1, &buffer);
	Bind(buffer);
	glExt.glBufferData(target, GLsizeiptr(capacity) * 4, nullptr, GL_STREAM_DRAW);
	// The path is fixed here for the ring's life. A non-null `memory` marks the client-memory path
	// in every other method.
	if (!map_range_available())
		memory = static_cast<T*>(malloc_retry(size_t(capacity) * 4));
}

template <typename T, void (*Bind)(GLuint)>
OGL_buffer_range<T, Bind>::~OGL_buffer_range()
{
	if (buffer) {
		// On the mapped path a live mapping is ended before the buffer is deleted.
		if (current && !memory) {
			Bind(buffer);
			glExt.glUnmapBuffer(target);
		}
		OGL_context* c = OGL_current_ctx();
		const GLuint bound = target == GL_ARRAY_BUFFER ? c->array_buffer : c->element_buffer;
		if (bound)
			Bind(0);
		glExt.glDeleteBuffers(1, &buffer);
	}
	free(memory);
}

template <typename T, void (*Bind)(GLuint)>
int OGL_buffer_range<T, Bind>::get_memory(int n, T** out)
{
	// On this failure the caller flushes, sets `used` to 0 and asks again.
	if (capacity - used < n)
		return -1;
	// The first request after a flush opens one mapping from `used` to the ring's end. Later
	// requests only advance `current` inside it.
	if (!current) {
		mapped_start = used * 4;
		mapped_length = (capacity - used) * 4;
		if (!memory) {
			Bind(buffer);
			void* p;
			// Past the ring's start, the part beyond `used` is mapped unsynchronised, because
			// pending draws read only the part before it.
			if (used > 0) {
				p = glExt.glMapBufferRange(target, mapped_start, mapped_length, k_range_map_bits);
			} else {
				// Starting over: the GPU keeps reading the old storage.
				glExt.glBufferData(target, GLsizeiptr(capacity) * 4, nullptr, GL_STREAM_DRAW);
				p = glExt.glMapBuffer(target, GL_WRITE_ONLY);
			}
			current = static_cast<T*>(p);
		} else {
			current = memory + used;
		}
		end = current + (capacity - used);
	}
	*out = current;
	// The offset counts elements, so for the vertex ring it is a float index.
	const int offset = used;
	used += n;
	current += n;
	return offset;
}

template <typename T, void (*Bind)(GLuint)>
void OGL_buffer_range<T, Bind>::flush()
{
	if (!current)
		return;
	// Elements written since the mapping opened. Example: capacity 1000 with used 300 at mapping
	// gives 700 elements mapped; at used 450 the result is 700 − 550 = 150.
	const int written = mapped_length / 4 - (capacity - used);
	if (!memory) {
		Bind(buffer);
		// A mapping from the ring's start was a whole-buffer glMapBuffer:
		// nothing to flush explicitly. Offsets are relative to the range.
		if (written > 0 && mapped_start != 0)
			glExt.glFlushMappedBufferRange(target, 0, GLsizeiptr(written) * 4);
		glExt.glUnmapBuffer(target);
	} else if (written > 0) {
		// Client memory: what was written is copied into the buffer, a
		// fresh one when the ring started over.
		Bind(buffer);
		if (mapped_start == 0)
			glExt.glBufferData(target, GLsizeiptr(capacity) * 4, nullptr, GL_STREAM_DRAW);
		// The copy reads the client memory at the same element offset it fills in the buffer.
		glExt.glBufferSubData(target, mapped_start, GLsizeiptr(written) * 4, memory + mapped_start / 4);
	}
	// Cleared so the next get_memory opens a new mapping from `used`.
	current = nullptr;
	end = nullptr;
	mapped_start = 0;
	mapped_length = 0;
}

// The template bodies live only in this file, so the two types used elsewhere are instantiated
// here.
template class OGL_buffer_range<float, OGL_bind_vbo>;
template class OGL_buffer_range<unsigned int, OGL_bind_vbo_ind>;

// ---------------------------------------------------------------------------
// 3. OGL_sub_vbo

OGL_sub_vbo::OGL_sub_vbo()
    : vertices(nullptr), indices(nullptr), floats_per_vertex(0), positions(0), normals(0), colours(0), tex0(0), tex1(0),
      pointer_token(this)
{
}

OGL_sub_vbo::~OGL_sub_vbo()
{
	kill();
}

void OGL_sub_vbo::init(int vertex_bytes, int index_bytes)
{
	kill();
	vertices = new OGL_float_range(GL_ARRAY_BUFFER, vertex_bytes);
	indices = new OGL_index_range(GL_ELEMENT_ARRAY_BUFFER, index_bytes);
	// A null token makes the next flush clear the context's pointer owner and describe the vertex
	// layout again.
	pointer_token = nullptr; // new storage: describe the pointers again
}

void OGL_sub_vbo::kill()
{
	// Deleting a ring ends its mapping and deletes its GL buffer.
	delete vertices;
	delete indices;
	vertices = nullptr;
	indices = nullptr;
	pointer_token = nullptr;
	calls.clear();
	calls.shrink_to_fit();
}

void OGL_sub_vbo::reset_rings()
{
	// Only `used` is reset. The next get_memory then starts at element 0, which orphans the mapped
	// buffer or replaces the copied one.
	vertices->used = 0;
	indices->used = 0;
}

void OGL_sub_vbo::set_format(int p, int n, int c, int t0, int t1)
{
	// Pending calls are drawn with the old layout first, because their vertex numbers depend on
	// floats_per_vertex.
	if (p == positions && n == normals && c == colours && t0 == tex0 && t1 == tex1)
		return;
	flush();
	pointer_token = nullptr;
	reset_rings();
	positions = p;
	normals = n;
	colours = c;
	tex0 = t0;
	tex1 = t1;
	// Must be nonzero before any chunk is taken, since vertex numbers are computed by dividing by
	// it.
	floats_per_vertex = p + n + c + t0 + t1;
}

namespace {

bool mergeable(GLenum mode)
{
	// Only lists can be joined; strips, fans and loops would connect across the joined calls.
	return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES;
}

} // namespace

void OGL_sub_vbo::get_chunk(GLenum mode, int count, float** out)
{
	int offset = vertices->get_memory(count * floats_per_vertex, out);
	if (offset == -1) {
		flush();
		reset_rings();
		offset = vertices->get_memory(count * floats_per_vertex, out);
		// More than a whole ring: refused rather than written at offset -1.
		rel_assert(offset != -1);
		if (offset == -1) {
			*out = nullptr;
			return;
		}
	}
	// The offset is always a whole number of vertices, because every chunk since the last reset
	// used this same format. Example: 5 floats per vertex and offset 50 give vertex 10.
	const int first = offset / floats_per_vertex;
	if (!calls.empty()) {
		draw_call_t& last = calls.back();
		// A call covering vertices 10 to 15 followed by a chunk at vertex 16 becomes one call of
		// 12 vertices.
		if (last.mode == mode && last.index_count == 0 && mergeable(mode) &&
		    first == last.first + last.vertex_count) {
			last.vertex_count += count;
			return;
		}
	}
	calls.push_back({mode, count, 0, first});
}

int OGL_sub_vbo::get_chunk_indexed(GLenum mode, int count, int index_count, float** vertex_out,
				   unsigned int** index_out)
{
	const int floats = count * floats_per_vertex;
	int vertex_offset = vertices->get_memory(floats, vertex_out);
	if (vertex_offset == -1) {
		flush();
		reset_rings();
		vertex_offset = vertices->get_memory(floats, vertex_out);
	}
	// Indices are requested only once vertices were found.
	int index_offset = vertex_offset == -1 ? -1 : indices->get_memory(index_count, index_out);
	if (vertex_offset != -1 && index_offset == -1) {
		// When the index ring is full, the vertex chunk just taken is given back, both rings are
		// drawn and restarted, and both are reserved again from their starts.
		vertices->used -= floats;
		vertices->current -= floats;
		flush();
		reset_rings();
		vertex_offset = vertices->get_memory(floats, vertex_out);
		index_offset = vertex_offset == -1 ? -1 : indices->get_memory(index_count, index_out);
	}
	// More than a whole ring: refused rather than written at offset -1.
	rel_assert(vertex_offset != -1 && index_offset != -1);
	if (vertex_offset == -1 || index_offset == -1) {
		*vertex_out = nullptr;
		*index_out = nullptr;
		return 0;
	}
	if (!calls.empty()) {
		draw_call_t& last = calls.back();
		if (last.mode == mode && last.index_count != 0 && mergeable(mode) &&
		    index_offset == last.first + last.index_count) {
			last.index_count += index_count;
			last.vertex_count += count;
			return vertex_offset / floats_per_vertex;
		}
	}
	// For an indexed call, `first` holds the index offset.
	calls.push_back({mode, count, index_count, index_offset});
	return vertex_offset / floats_per_vertex;
}

void OGL_sub_vbo::put_back_chunk(int count)
{
	// Valid only for the latest chunk and before a flush, while `current` still points into the
	// open mapping.
	const int floats = count * floats_per_vertex;
	vertices->used -= floats;
	vertices->current -= floats;
	draw_call_t& last = calls.back();
	last.vertex_count -= count;
	if (last.vertex_count == 0)
		calls.pop_back();
}

void OGL_sub_vbo::put_back_chunk_indexed(int count, int index_count)
{
	const int floats = count * floats_per_vertex;
	vertices->used -= floats;
	vertices->current -= floats;
	indices->used -= index_count;
	indices->current -= index_count;
	draw_call_t& last = calls.back();
	last.vertex_count -= count;
	last.index_count -= index_count;
	// An indexed call is dropped once no indices remain.
	if (last.index_count == 0)
		calls.pop_back();
}

void OGL_sub_vbo::flush()
{
	if (!vertices)
		return;
	// The rings are flushed before drawing so the GPU can read what was written.
	vertices->flush();
	indices->flush();
	if (calls.empty())
		return;
	OGL_context* c = OGL_current_ctx();
	if (!pointer_token)
		c->pointer_owner = nullptr;
	pointer_token = this;
	OGL_bind_vbo(vertices->buffer);
	OGL_bind_vbo_ind(indices->buffer);
	// The layout is described only when another object last described the context's pointers.
	if (c->pointer_owner != this) {
		c->pointer_owner = this;
		__OGL_set_pointers_uncached(vertices->buffer, indices->buffer, nullptr, positions, normals, colours,
					    tex0, tex1, 0, 0);
	}
	for (const draw_call_t& d : calls) {
		// The index offset is in bytes, 4 per index. Example: first 30 gives 120.
		if (d.index_count)
			OGL_DrawElements(d.mode, d.index_count, GL_UNSIGNED_INT,
					 offset_ptr(nullptr, size_t(d.first) * sizeof(unsigned int)));
		else
			OGL_DrawArrays(d.mode, d.first, d.vertex_count);
	}
	// The rings keep `used`, so the next chunks follow on in the same ring.
	calls.clear();
}

int OGL_sub_vbo::avail_vertices() const
{
	// Counts whole vertices, rounding down.
	return (vertices->capacity - vertices->used) / floats_per_vertex;
}

int OGL_sub_vbo::avail_indices() const
{
	return indices->capacity - indices->used;
}

int OGL_sub_vbo::max_vertices() const
{
	return vertices->capacity / floats_per_vertex;
}

int OGL_sub_vbo::max_indices() const
{
	return indices->capacity;
}

// ---------------------------------------------------------------------------
// 4. OGL_quad_stream

OGL_quad_stream::OGL_quad_stream() : vertex_buffer(0), index_buffer(0), write(nullptr), quad_count(0)
{
	OGL_extensions& g = glExt;
	g.glGenBuffers(1, &vertex_buffer);
	g.glGenBuffers(1, &index_buffer);
	OGL_bind_vbo_ind(index_buffer);
	// Each quad q gets indices 4q, 4q+1, 4q+2 and 4q, 4q+2, 4q+3, two triangles. 1024 quads × 6
	// indices × 2 bytes = 49152. The largest vertex index is 4095, which fits an unsigned short.
	g.glBufferData(GL_ELEMENT_ARRAY_BUFFER, k_index_bytes, nullptr, GL_STATIC_DRAW);
	unsigned short* idx = static_cast<unsigned short*>(g.glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY));
	if (idx) {
		for (int q = 0; q < k_quads; ++q) {
			const unsigned short v = static_cast<unsigned short>(4 * q);
			unsigned short* i = idx + 6 * q;
			i[0] = v;
			i[1] = static_cast<unsigned short>(v + 1);
			i[2] = static_cast<unsigned short>(v + 2);
			i[3] = v;
			i[4] = static_cast<unsigned short>(v + 2);
			i[5] = static_cast<unsigned short>(v + 3);
		}
	}
	g.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
	OGL_bind_vbo_ind(0);
}

OGL_quad_stream::~OGL_quad_stream()
{
	kill();
}

void OGL_quad_stream::kill()
{
	// A zero vertex buffer means kill already ran, so a second call does nothing.
	if (!vertex_buffer)
		return;
	OGL_context* c = OGL_current_ctx();
	if (write) {
		OGL_bind_vbo(vertex_buffer);
		glExt.glUnmapBuffer(GL_ARRAY_BUFFER);
		write = nullptr;
	}
	if (c->array_buffer == vertex_buffer)
		OGL_bind_vbo(0);
	if (c->element_buffer == index_buffer)
		OGL_bind_vbo_ind(0);
	// Cleared so the context no longer records this stream as the owner of its vertex pointers.
	if (c->pointer_owner == this)
		c->pointer_owner = nullptr;
	const GLuint names[2] = {vertex_buffer, index_buffer};
	glExt.glDeleteBuffers(2, names);
	vertex_buffer = index_buffer = 0;
	quad_count = 0;
}

void OGL_quad_stream::map_fresh()
{
	OGL_bind_vbo(vertex_buffer);
	// Fresh storage on every mapping, so writing never waits for the GPU to finish reading earlier
	// quads.
	glExt.glBufferData(GL_ARRAY_BUFFER, k_vertex_bytes, nullptr, GL_STREAM_DRAW);
	write = static_cast<float*>(glExt.glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
}

float* OGL_quad_stream::begin()
{
	map_fresh();
	quad_count = 0;
	return write;
}

void OGL_quad_stream::draw_pending()
{
	if (quad_count <= 0)
		return;
	OGL_bind_vbo(vertex_buffer);
	OGL_bind_vbo_ind(index_buffer);
	OGL_context* c = OGL_current_ctx();
	if (c->pointer_owner != this) {
		c->pointer_owner = this;
		// x, y go to attribute 0 and s, t to attribute 8, giving a stride of 16 bytes.
		__OGL_set_pointers_uncached(vertex_buffer, index_buffer, nullptr, 2, 0, 0, 2, 0, 0, 0);
	}
	// Six indices per quad: 1024 quads draw 6144 indices.
	OGL_DrawElements(GL_TRIANGLES, quad_count * 6, GL_UNSIGNED_SHORT, nullptr);
	quad_count = 0;
}

void OGL_quad_stream::flush()
{
	// Whatever was drawn since begin may have bound another array buffer.
	OGL_bind_vbo(vertex_buffer);
	glExt.glUnmapBuffer(GL_ARRAY_BUFFER);
	write = nullptr;
	draw_pending();
	// The writer continues at the new `write` pointer with quad_count 0.
	map_fresh();
}

void OGL_quad_stream::end()
{
	OGL_bind_vbo(vertex_buffer);
	glExt.glUnmapBuffer(GL_ARRAY_BUFFER);
	// Nothing new is mapped here, so begin must run before the next quad is written.
	draw_pending();
	write = nullptr;
}
