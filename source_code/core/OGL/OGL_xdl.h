#ifndef OGL_XDL_H
#define OGL_XDL_H

// Display lists: primitives recorded into chunked memory for drawing later.
// Every primitive becomes a list of points, lines, triangles or quads over
// numbered vertices.

#include <cstdint>
#include <vector>

// A chain of chunks of 1024 bytes written front to back, one 32-bit word at a
// time. Owns its chunks.
class OGL_chunkybuffer {
public:
	OGL_chunkybuffer();
	~OGL_chunkybuffer();
	OGL_chunkybuffer(const OGL_chunkybuffer&) = delete;
	OGL_chunkybuffer& operator=(const OGL_chunkybuffer&) = delete;

	void append(uint32_t word);
	void append_float(float value);
	// Everything written, in order.
	std::vector<uint32_t> words() const;

	struct chunk {
		chunk* next;
		int capacity; // data bytes
		int remaining;
		unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
		const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(this + 1); }
	};

	chunk* first;
	chunk* current;
	unsigned char* write;
};

enum {
	k_xdl_normal = 1,    // 3 floats a vertex
	k_xdl_color = 2,     // 4 floats
	k_xdl_tex0 = 4,	     // 2 floats
	k_xdl_tex1 = 8,	     // 2 floats
	k_xdl_not_indexed = 0x10
};

struct xdl {
	OGL_chunkybuffer* vertices;
	OGL_chunkybuffer* indices;
	int next_vertex;
	int draw_words[2]; // for the drawing side
	unsigned char flags;
};

// Appends one primitive of `count` vertices: its indices, then its vertex data
// (positions, 3 floats a vertex, and the arrays the list's flags ask for).
// GL_LINE_LOOP, GL_POLYGON and unknown modes end the program with a fatal alert.
void xdl_add_command(xdl* list, int mode, int count, const float* positions, const float* normals,
		     const float* colours, const float* tex0, const float* tex1);

#endif
