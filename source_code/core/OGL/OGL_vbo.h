#ifndef OGL_VBO_H
#define OGL_VBO_H

// Streaming geometry: every vertex of the interface is written by the CPU each
// frame and drawn once.
//
//   OGL_buffer_range  a typed ring of buffer memory, handed out front to back
//                     and started over (the GL buffer orphaned) when full, so
//                     no write ever waits for the GPU
//   OGL_sub_vbo       a vertex ring and an index ring that collect draw calls
//                     and merge consecutive list primitives into one draw;
//                     g_vbo carries all emulated immediate-mode drawing
//   OGL_quad_stream   the text's stream of x, y, s, t quads over a fixed
//                     index buffer, one draw per 1024 glyphs
//
// The rings reach their GL buffer one of two ways, picked when a ring is
// made: with the map-range entry points, the buffer is mapped range by range
// (unsynchronised, flushed explicitly, orphaned when the ring starts over);
// without them, or while the tunable "vbo_stream/use_mbr" is 0, the writer
// writes into client memory and a flush copies what was written into the
// buffer (a fresh one when the ring started over). Draws always read the
// buffer: vertex arrays in client memory are refused while a vertex-array
// object is bound.
//
// Every draw of the program goes through OGL_DrawArrays and OGL_DrawElements,
// which first run the context's sync callback when its dirty bits say so.
// Main thread (the thread of the current OGL_context) only.

#include <cstdint>
#include <vector>

#include "core/OGL/OGL_context.h"
#include "core/utils/UTL_stat.h"

// Standard vertex attribute slots.
enum { k_attr_position = 0, k_attr_normal = 1, k_attr_color = 2, k_attr_texcoord0 = 8 };

// Draw submission: the sync callback when any dirty bit is set, then the draw.
void OGL_DrawArrays(GLenum mode, int first, int count);
void OGL_DrawElements(GLenum mode, int count, GLenum type, const void* indices);

// Describes an interleaved vertex of the given float counts at `base` (an
// offset in the bound array buffer) to GL. The buffer
// names are not used: callers bind first. Texture sets go to attributes
// 8 + unit0 and 8 + unit1.
void __OGL_set_pointers_uncached(GLuint vertex_buffer, GLuint index_buffer, const void* base, int positions,
				 int normals, int colours, int tex0, int tex1, int unit0, int unit1);

// Cached binds of GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER.
void OGL_bind_vbo(GLuint name);
void OGL_bind_vbo_ind(GLuint name);

// "vbo_stream/use_mbr": 1 (the start value) lets rings made from now on use
// the map-range entry points when the driver has them; 0 makes them use
// client memory.
extern UTL_stat g_vbo_stream_use_mbr;

template <typename T, void (*Bind)(GLuint)>
class OGL_buffer_range {
public:
	OGL_buffer_range(GLenum target, int bytes);
	~OGL_buffer_range();
	OGL_buffer_range(const OGL_buffer_range&) = delete;
	OGL_buffer_range& operator=(const OGL_buffer_range&) = delete;

	// Hands out n consecutive elements at *out and returns the chunk's
	// element offset in the ring; -1, changing nothing, when fewer than n
	// are left.
	int get_memory(int n, T** out);
	// Ends the mapping, so that the GPU may read what was written.
	void flush();

	GLenum target;
	GLuint buffer;	   // the GL buffer draws read
	T* memory;	   // client memory the writer writes into; null when mapped
	int capacity;	   // elements
	int used;	   // elements handed out since the last reset
	T* current;	   // next element; null while unmapped
	T* end;		   // one past the mapped storage
	int mapped_start;  // byte offset where the mapping began
	int mapped_length; // bytes from there to the end of the ring
};

typedef OGL_buffer_range<float, OGL_bind_vbo> OGL_float_range;
typedef OGL_buffer_range<unsigned int, OGL_bind_vbo_ind> OGL_index_range;

struct draw_call_t {
	GLenum mode;
	int vertex_count;
	int index_count; // 0: not indexed
	int first;	 // first vertex, or first index of an indexed call
};

class OGL_sub_vbo {
public:
	OGL_sub_vbo();
	~OGL_sub_vbo();
	OGL_sub_vbo(const OGL_sub_vbo&) = delete;
	OGL_sub_vbo& operator=(const OGL_sub_vbo&) = delete;

	// Makes the two rings (bytes of vertices and of indices); rings made
	// before are released first.
	void init(int vertex_bytes, int index_bytes);
	// Releases the rings and their GL buffers (with the context current);
	// afterwards the object makes no GL call.
	void kill();

	// Floats per vertex of each kind; a change flushes and starts both
	// rings over.
	void set_format(int positions, int normals, int colours, int tex0, int tex1);
	// Reserves vertices for a non-indexed draw of `mode` at *out.
	void get_chunk(GLenum mode, int vertices, float** out);
	// Reserves vertices and indices for an indexed draw and returns the
	// number of the chunk's first vertex: indices are absolute vertex
	// numbers, so the caller adds it to each.
	int get_chunk_indexed(GLenum mode, int vertices, int indices, float** vertex_out, unsigned int** index_out);
	// Gives back the last vertices (and indices) of the latest chunk; a call
	// left with nothing to draw is dropped.
	void put_back_chunk(int vertices);
	void put_back_chunk_indexed(int vertices, int indices);
	// Draws every pending call.
	void flush();

	int avail_vertices() const;
	int avail_indices() const;
	int max_vertices() const;
	int max_indices() const;

	std::vector<draw_call_t> calls;
	OGL_float_range* vertices;
	OGL_index_range* indices;
	int floats_per_vertex;
	int positions, normals, colours, tex0, tex1;
	// This object while the pointers it described are valid; null after a
	// format change, so that the next flush describes them again.
	void* pointer_token;

private:
	void reset_rings();
};

// The emulated immediate mode's stream.
extern OGL_sub_vbo g_vbo;

// Text quads: x, y, s, t per vertex, four vertices a quad, 1024 quads a
// stream. The writer puts 16 floats at `write`, counts the quad and calls
// flush at 1024.
class OGL_quad_stream {
public:
	enum { k_quads = 1024, k_floats_per_quad = 16, k_vertex_bytes = 65536, k_index_bytes = 49152 };

	OGL_quad_stream(); // makes both buffers (context current)
	~OGL_quad_stream();
	OGL_quad_stream(const OGL_quad_stream&) = delete;
	OGL_quad_stream& operator=(const OGL_quad_stream&) = delete;

	// Maps a fresh vertex buffer and returns the write pointer.
	float* begin();
	// Draws what was written and maps a fresh buffer.
	void flush();
	// Draws what was written and unmaps.
	void end();
	// Releases both buffers (context current); then no GL call is made.
	void kill();

	GLuint vertex_buffer;
	GLuint index_buffer;
	float* write;
	int quad_count;

private:
	void map_fresh();
	void draw_pending();
};

#endif
