#ifndef OGL_XDL_H
#define OGL_XDL_H

// Display lists: primitives recorded into chunked memory for drawing later.
// Every primitive becomes a list of points, lines, triangles or quads over
// numbered vertices.
//
// Statistics (UTL_stat), kept as the lists are built and released:
//   "memory/chunky_buffers"  bytes of chunks the chunky buffers hold;
//   "xdl/num_xdl"            lists made by xdl_create and not yet released;
//   "xdl/num_xdl_vert"       vertices recorded into display lists;
//   "xdl/geo_bytes_sys"      their vertex data, in system memory;
//   "xdl/idx_bytes_sys"      their index data, in system memory;
// the last three less what xdl_release frees.
// Nothing in this program draws a display list, groups lists or moves one
// into video or AGP memory: "xdl/num_xdl_group", "xdl/num_xdl_group_map",
// "xdl/num_xdl_draw", "xdl/num_xdl_inst" and the _vram and _agp byte counts
// stay 0, and the tunable "xdl/always_use_vram" is read by nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/utils/UTL_stat.h"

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
	// Bytes written.
	size_t bytes() const { return written; }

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
	size_t written = 0;
};

enum {
	k_xdl_normal = 1, // 3 floats a vertex
	k_xdl_color = 2,  // 4 floats
	k_xdl_tex0 = 4,	  // 2 floats
	k_xdl_tex1 = 8,	  // 2 floats
	k_xdl_not_indexed = 0x10
};

struct xdl {
	OGL_chunkybuffer* vertices;
	OGL_chunkybuffer* indices;
	int next_vertex;
	int draw_words[2]; // for the drawing side
	unsigned char flags;
};

// A list with the given flags and empty vertex and index data; counted until
// xdl_release frees it.
xdl* xdl_create(unsigned char flags);
// Frees a list made by xdl_create (null does nothing).
void xdl_release(xdl* list);

// Appends one primitive of `count` vertices: its indices, then its vertex data
// (positions, 3 floats a vertex, and the arrays the list's flags ask for).
// GL_LINE_LOOP, GL_POLYGON and unknown modes end the program with a fatal alert.
void xdl_add_command(xdl* list, int mode, int count, const float* positions, const float* normals, const float* colours,
		     const float* tex0, const float* tex1);

// The statistics above.
extern UTL_stat xdl_stat_chunky_buffers;
extern UTL_stat xdl_stat_num_xdl, xdl_stat_num_xdl_group, xdl_stat_num_xdl_group_map;
extern UTL_stat xdl_stat_num_xdl_draw, xdl_stat_num_xdl_vert, xdl_stat_num_xdl_inst;
extern UTL_stat xdl_stat_geo_bytes_vram, xdl_stat_geo_bytes_agp, xdl_stat_geo_bytes_sys;
extern UTL_stat xdl_stat_idx_bytes_vram, xdl_stat_idx_bytes_agp, xdl_stat_idx_bytes_sys;
extern UTL_stat xdl_stat_always_use_vram;

#endif
