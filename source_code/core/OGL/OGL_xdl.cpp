// Display lists.

#include "core/OGL/OGL_xdl.h"

#include <cstdlib>
#include <cstring>

#include "core/OGL/OGL_extensions.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_shell.h"

// The program calls nothing here: it links this file by the name of
// xdl_stat_num_xdl (source_code/CMakeLists.txt), for these statistics.
UTL_stat xdl_stat_chunky_buffers("memory/chunky_buffers", 0, 0.0f);
UTL_stat xdl_stat_num_xdl("xdl/num_xdl", 0, 0.0f);
UTL_stat xdl_stat_num_xdl_group("xdl/num_xdl_group", 0, 0.0f);
UTL_stat xdl_stat_num_xdl_group_map("xdl/num_xdl_group_map", 0, 0.0f);
UTL_stat xdl_stat_num_xdl_draw("xdl/num_xdl_draw", 2, 0.0f);
UTL_stat xdl_stat_num_xdl_vert("xdl/num_xdl_vert", 2, 0.0f);
UTL_stat xdl_stat_num_xdl_inst("xdl/num_xdl_inst", 2, 0.0f);
UTL_stat xdl_stat_geo_bytes_vram("xdl/geo_bytes_vram", 4, 0.0f);
UTL_stat xdl_stat_geo_bytes_agp("xdl/geo_bytes_agp", 4, 0.0f);
UTL_stat xdl_stat_geo_bytes_sys("xdl/geo_bytes_sys", 4, 0.0f);
UTL_stat xdl_stat_idx_bytes_vram("xdl/idx_bytes_vram", 4, 0.0f);
UTL_stat xdl_stat_idx_bytes_agp("xdl/idx_bytes_agp", 4, 0.0f);
UTL_stat xdl_stat_idx_bytes_sys("xdl/idx_bytes_sys", 4, 0.0f);
UTL_stat xdl_stat_always_use_vram("xdl/always_use_vram", 5, 0.0f);

namespace {

// The 1024-byte data area is a multiple of 4, so a 4-byte word never straddles two chunks.
enum { k_chunk_bytes = 1024, k_line_bad_mode = 395 };
// Header and data share one allocation: chunk::data() points just past the header, at this + 1.
constexpr size_t k_chunk_alloc = sizeof(OGL_chunkybuffer::chunk) + k_chunk_bytes;

// Each chunk adds its full allocation to "memory/chunky_buffers", and the destructor takes away
// the same amount.
OGL_chunkybuffer::chunk* new_chunk()
{
	auto* c = static_cast<OGL_chunkybuffer::chunk*>(malloc_retry(k_chunk_alloc));
	c->next = nullptr;
	c->capacity = k_chunk_bytes;
	c->remaining = k_chunk_bytes;
	xdl_stat_chunky_buffers.value += float(k_chunk_alloc);
	return c;
}

// Floats of one vertex of a list with these flags.
int vertex_floats(unsigned char flags)
{
	// Example: k_xdl_normal | k_xdl_tex0 gives 3 + 3 + 2 = 8 floats, or 32 bytes, per vertex.
	// xdl_release uses this to turn byte counts back into vertex counts.
	return 3 + (flags & k_xdl_normal ? 3 : 0) + (flags & k_xdl_color ? 4 : 0) + (flags & k_xdl_tex0 ? 2 : 0) +
	       (flags & k_xdl_tex1 ? 2 : 0);
}

} // namespace

// first, current and write are declared in that order, so first exists before current and write
// are set from it. The buffer always holds at least one chunk.
OGL_chunkybuffer::OGL_chunkybuffer() : first(new_chunk()), current(first), write(first->data()) {}

OGL_chunkybuffer::~OGL_chunkybuffer()
{
	// next is read before free, because the chunk's memory is gone afterwards.
	for (chunk* c = first; c;) {
		chunk* next = c->next;
		free(c);
		xdl_stat_chunky_buffers.value -= float(k_chunk_alloc);
		c = next;
	}
}

void OGL_chunkybuffer::append(uint32_t word)
{
	// remaining only ever falls in steps of 4 from 1024, so this links a new chunk exactly when
	// the current one is full: 256 appends fill the first chunk, and the 257th starts a second.
	// Filled chunks are never revisited.
	if (current->remaining <= 3) {
		chunk* c = new_chunk();
		current->next = c;
		current = c;
		write = c->data();
	}
	// memcpy stores the word in host byte order without assuming how write is aligned.
	memcpy(write, &word, 4);
	current->remaining -= 4;
	write += 4;
	// written is the total across all chunks, which bytes() reports without walking the chain.
	written += 4;
}

void OGL_chunkybuffer::append_float(float value)
{
	uint32_t word;
	// The float's bit pattern is stored unchanged, so words() gives back the exact bits.
	memcpy(&word, &value, 4);
	append(word);
}

std::vector<uint32_t> OGL_chunkybuffer::words() const
{
	std::vector<uint32_t> out;
	for (const chunk* c = first; c; c = c->next) {
		// A chunk holds (1024 - remaining)/4 words. A chunk with none, such as the only chunk of
		// an empty buffer, adds nothing.
		const int used = (c->capacity - c->remaining) / 4;
		if (used <= 0)
			continue;
		const size_t at = out.size();
		out.resize(at + used);
		memcpy(out.data() + at, c->data(), size_t(used) * 4);
	}
	return out;
}

xdl* xdl_create(unsigned char flags)
{
	// Both buffers start with one chunk each, so "memory/chunky_buffers" grows by two chunk
	// allocations for every list.
	xdl* list = new xdl{new OGL_chunkybuffer, new OGL_chunkybuffer, 0, {0, 0}, flags};
	xdl_stat_num_xdl.value += 1.0f;
	return list;
}

void xdl_release(xdl* list)
{
	if (!list)
		return;
	// Sizes are taken before the buffers are deleted. For example, 40 vertices with k_xdl_color
	// only take 40 × 7 × 4 = 1120 bytes, which turns back into 1120/28 = 40 vertices.
	const size_t geo = list->vertices->bytes(), idx = list->indices->bytes();
	xdl_stat_num_xdl.value -= 1.0f;
	xdl_stat_num_xdl_vert.value -= float(geo / (4 * size_t(vertex_floats(list->flags))));
	xdl_stat_geo_bytes_sys.value -= float(geo);
	xdl_stat_idx_bytes_sys.value -= float(idx);
	delete list->vertices;
	delete list->indices;
	delete list;
}

void xdl_add_command(xdl* list, int mode, int count, const float* positions, const float* normals, const float* colours,
		     const float* tex0, const float* tex1)
{
	// GL's primitive modes run from points up to polygon, so anything above GL_QUAD_STRIP (that
	// is, GL_POLYGON) and any negative mode are caught here, along with GL_LINE_LOOP.
	if (mode == GL_LINE_LOOP || mode > GL_QUAD_STRIP || mode < 0)
		__MACIBM_alert(0, "Polygon or unknown command in XDL.", "", "", "", 3, __FILE__, k_line_bad_mode);

	OGL_chunkybuffer& idx = *list->indices;
	OGL_chunkybuffer& vtx = *list->vertices;
	// Sizes taken before recording let the statistics at the end add only this call's growth.
	const size_t idx_before = idx.bytes(), geo_before = vtx.bytes();
	// v is the number of this primitive's first vertex; the indices below count on from it.
	const int v = list->next_vertex;
	auto tri = [&](int a, int b, int c) {
		idx.append(uint32_t(a));
		idx.append(uint32_t(b));
		idx.append(uint32_t(c));
	};

	switch (mode) {
	case GL_POINTS:
	case GL_LINES:
	case GL_TRIANGLES:
	case GL_QUADS:
		// The k-th vertex becomes index v + k. With k_xdl_not_indexed these modes record no
		// indices and leave next_vertex as it is.
		if (!(list->flags & k_xdl_not_indexed) && count > 0) {
			for (int k = 0; k < count; ++k)
				idx.append(uint32_t(v + k));
			list->next_vertex = v + count;
		}
		break;
	case GL_LINE_STRIP: // segments
		// Count 4 from v = 10 gives the segments (10, 11), (11, 12) and (12, 13). A count below 2
		// gives none.
		for (int k = 1; k < count; ++k) {
			idx.append(uint32_t(v + k - 1));
			idx.append(uint32_t(v + k));
		}
		break;
	case GL_TRIANGLE_STRIP: // triangles, every other one turned to keep the winding
		// Count 5 from v = 0 gives (0, 1, 2), then (1, 3, 2) and (2, 3, 4).
		for (int k = 2, n = v + 2; k < count; ++k, ++n) {
			if (k % 2 == 0)
				tri(n - 2, n - 1, n);
			else
				tri(n - 2, n, n - 1);
		}
		break;
	case GL_TRIANGLE_FAN:
		// Every triangle shares the first vertex: count 5 from v = 0 gives (0, 1, 2), (0, 2, 3)
		// and (0, 3, 4).
		for (int k = 2, n = v + 2; k < count; ++k, ++n)
			tri(v, n - 1, n);
		break;
	case GL_QUAD_STRIP: // quads in the order of GL_QUADS
		// Count 6 from v = 0 gives the quads 0, 1, 3, 2 and 2, 3, 5, 4. With an odd count the last
		// vertex is in no quad but is still numbered.
		for (int k = 3, n = v + 2; k < count; k += 2, n += 2) {
			idx.append(uint32_t(n - 2));
			idx.append(uint32_t(n - 1));
			idx.append(uint32_t(n + 1));
			idx.append(uint32_t(n));
		}
		break;
	default:
		break;
	}
	// Strips and fans number their vertices whatever the flags say; a short
	// one still numbers exactly the vertices it adds, so later primitives keep
	// their indices.
	if (mode == GL_LINE_STRIP || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN || mode == GL_QUAD_STRIP)
		list->next_vertex = v + (count > 0 ? count : 0);

	// Vertex data is interleaved one vertex at a time, in the order position, normal, colour,
	// tex0, tex1, which matches vertex_floats. An array is read only when its flag is set, so the
	// others may be null.
	for (int i = 0; i < count; ++i) {
		for (int j = 0; j < 3; ++j)
			vtx.append_float(positions[i * 3 + j]);
		if (list->flags & k_xdl_normal)
			for (int j = 0; j < 3; ++j)
				vtx.append_float(normals[i * 3 + j]);
		if (list->flags & k_xdl_color)
			for (int j = 0; j < 4; ++j)
				vtx.append_float(colours[i * 4 + j]);
		if (list->flags & k_xdl_tex0)
			for (int j = 0; j < 2; ++j)
				vtx.append_float(tex0[i * 2 + j]);
		if (list->flags & k_xdl_tex1)
			for (int j = 0; j < 2; ++j)
				vtx.append_float(tex1[i * 2 + j]);
	}
	// A negative count skips the loop above and adds no vertices here.
	if (count > 0)
		xdl_stat_num_xdl_vert.value += float(count);
	// Buffers only grow, so these differences are never negative.
	xdl_stat_geo_bytes_sys.value += float(vtx.bytes() - geo_before);
	xdl_stat_idx_bytes_sys.value += float(idx.bytes() - idx_before);
}
