// Streaming buffers over the recording GL table: the two mapping paths of a
// ring, chunk merging and giving back, format changes, starting over, the quad
// stream, vertex layouts and draw submission.

#include <gtest/gtest.h>

#include <cstring>

#include "core/OGL/OGL_vbo.h"
#include "support/alert_hook.h"
#include "recording_fixture.h"

using namespace test_support;

namespace {

// Counts how often the draw path runs the shader sync callback; SetUp zeroes it after registering
// the callback, so each test counts only its own syncs.
int g_syncs = 0;
void counting_sync(GLenum, void*)
{
	++g_syncs;
}

class Streams : public RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		// The callback is registered before the count is zeroed and the log cleared, so any call
		// made while registering stays out of what a test checks.
		OGL_set_shader_sync_cb(counting_sync, nullptr);
		g_syncs = 0;
		clear_calls();
	}

	// Position of the first recorded call that starts with `prefix`, or -1.
	static int find(const std::string& prefix, size_t from = 0)
	{
		// Scans the recorded calls in order from `from` and compares only the first prefix.size()
		// characters, so a prefix without arguments matches any call of that name.
		for (size_t i = from; i < calls().size(); ++i)
			if (calls()[i].compare(0, prefix.size(), prefix) == 0)
				return int(i);
		return -1;
	}
};

// Ends each line with a newline, the same form calls_text() gives, so a whole expected log can be
// compared as one string.
std::string lines(std::initializer_list<std::string> l)
{
	std::string out;
	for (const std::string& s : l)
		out += s + "\n";
	return out;
}

// ---------------------------------------------------------------------------
// Rings

TEST_F(Streams, MapRangePathMapsFromTheStartThenRangeByRange)
{
	{
		// 64 bytes of floats at 4 bytes each give a capacity of 16.
		OGL_float_range r(GL_ARRAY_BUFFER, 64); // 16 floats
		EXPECT_EQ(calls_text(), lines({"glGenBuffers(1, ptr)", gl_call("glBindBuffer", GL_ARRAY_BUFFER, 1),
					       gl_call("glBufferData", GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW)}));
		EXPECT_EQ(r.capacity, 16);
		// With map range in use, no client copy is allocated; writes go straight into mapped GL
		// storage.
		EXPECT_EQ(r.memory, nullptr);

		// From the ring's start: the whole buffer orphaned and mapped.
		clear_calls();
		float* p = nullptr;
		// Offset 0 is the ring's start, so the whole buffer is orphaned with glBufferData before
		// it is mapped, and the returned pointer is the fake's storage itself.
		EXPECT_EQ(r.get_memory(4, &p), 0);
		EXPECT_EQ(calls_text(), lines({gl_call("glBufferData", GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW),
					       gl_call("glMapBuffer", GL_ARRAY_BUFFER, GL_WRITE_ONLY)}));
		const float* storage = FakeGL::get().buffer_at<float>(GL_ARRAY_BUFFER, 0);
		EXPECT_EQ(p, storage);
		clear_calls();
		r.flush(); // nothing to flush explicitly after a whole-buffer map
		EXPECT_EQ(calls_text(), gl_call("glUnmapBuffer", GL_ARRAY_BUFFER) + "\n");
		EXPECT_EQ(r.current, nullptr);

		// Past the start: only the rest, unsynchronised, flushed by hand
		// relative to the range.
		clear_calls();
		// Four floats are used, so the new chunk starts at offset 4: mapped_start is 4 × 4 = 16
		// bytes, and mapped_length is the remaining 64 − 16 = 48 bytes.
		EXPECT_EQ(r.get_memory(5, &p), 4);
		EXPECT_EQ(p, storage + 4);
		EXPECT_EQ(r.mapped_start, 16);
		EXPECT_EQ(r.mapped_length, 48);
		// The explicit flush is measured from the mapped range's start: 5 floats × 4 = 20 bytes at
		// offset 0 within the range, not 16 within the buffer.
		r.flush();
		EXPECT_EQ(calls_text(), lines({gl_call("glMapBufferRange", GL_ARRAY_BUFFER, 16, 48, 54),
					       gl_call("glFlushMappedBufferRange", GL_ARRAY_BUFFER, 0, 20),
					       gl_call("glUnmapBuffer", GL_ARRAY_BUFFER)}));
		clear_calls();
	}
	// Destruction unbinds the buffer the cache shows bound and deletes it.
	EXPECT_EQ(calls_text(), lines({gl_call("glBindBuffer", GL_ARRAY_BUFFER, 0), "glDeleteBuffers(1, ptr)"}));
	// The binding cache is set back to 0 as well, so a later bind of any name is not skipped.
	EXPECT_EQ(ctx_.array_buffer, 0u);
}

TEST_F(Streams, ExactlyTheRestFitsAndOneMoreIsRefused)
{
	for (bool map_range : {true, false}) {
		SCOPED_TRACE(map_range ? "map range" : "client memory");
		// The tunable picks the path; both paths must keep the same capacity rules.
		g_vbo_stream_use_mbr.value = map_range ? 1.0f : 0.0f;
		// 40 bytes hold 10 four-byte indices. With 3 used, 8 more would make 11, so the request is
		// refused with −1. The out pointer stays null and `used` does not change.
		OGL_index_range r(GL_ELEMENT_ARRAY_BUFFER, 40); // 10 indices
		unsigned int* p = nullptr;
		ASSERT_EQ(r.get_memory(3, &p), 0);
		unsigned int* q = nullptr;
		EXPECT_EQ(r.get_memory(8, &q), -1);
		EXPECT_EQ(q, nullptr);
		EXPECT_EQ(r.used, 3);
		// 3 + 7 = 10 fills the ring exactly. The returned offset is 3, and the pointer continues
		// straight on from the first chunk.
		EXPECT_EQ(r.get_memory(7, &q), 3);
		EXPECT_EQ(q, p + 3);
		EXPECT_EQ(r.used, 10);
		EXPECT_EQ(r.get_memory(1, &q), -1);
		r.flush();
	}
}

TEST_F(Streams, ClientMemoryPathWritesUnmappedAndCopiesWhatWasWrittenAtAFlush)
{
	// The entry point is saved because the first variant clears it. It and the tunable are put
	// back at the end of each pass so later passes and tests see map range again.
	const auto map_range = glExt.glMapBufferRange;
	for (int variant = 0; variant < 2; ++variant) {
		SCOPED_TRACE(variant == 0 ? "no map-range entry points" : "the tunable switched off");
		// The fake is reset so buffer names start again at 1, and the cached binding is cleared so
		// it agrees with the fresh fake.
		FakeGL::get().reset();
		FakeGL::get().install();
		ctx_.array_buffer = 0;
		if (variant == 0)
			glExt.glMapBufferRange = nullptr;
		else
			g_vbo_stream_use_mbr.value = 0.0f;
		{
			OGL_float_range r(GL_ARRAY_BUFFER, 64);
			ASSERT_NE(r.memory, nullptr);
			EXPECT_EQ(r.buffer, 1u);
			clear_calls();
			float* p = nullptr;
			EXPECT_EQ(r.get_memory(4, &p), 0);
			EXPECT_EQ(p, r.memory);
			// On this path get_memory only hands out client memory and makes no GL call.
			EXPECT_TRUE(calls().empty()) << calls_text();
			for (int k = 0; k < 4; ++k)
				p[k] = float(k + 1);
			// From the ring's start: a fresh buffer, then the copy.
			r.flush();
			// The flush copies only what was written: 4 floats = 16 bytes from offset 0, after
			// orphaning because the chunk began at the ring's start.
			EXPECT_EQ(calls_text(),
				  lines({gl_call("glBufferData", GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW),
					 "glBufferSubData(34962, 0, 16, ptr)"}));
			const float* copied = FakeGL::get().buffer_at<float>(GL_ARRAY_BUFFER, 0);
			EXPECT_EQ(std::vector<float>(copied, copied + 4), (std::vector<float>{1, 2, 3, 4}));
			// 4 used + 12 requested reaches the capacity of 16 exactly. The chunk starts at float
			// 4, which is byte offset 16.
			EXPECT_EQ(r.get_memory(12, &p), 4);
			EXPECT_EQ(p, r.memory + 4);
			EXPECT_EQ(r.mapped_start, 16);
			p[0] = 9.0f;
			clear_calls();
			r.flush();
			// The copy covers the whole second chunk, 12 floats = 48 bytes at byte 16, and it is
			// not orphaned because it did not start at offset 0.
			EXPECT_EQ(calls_text(), "glBufferSubData(34962, 16, 48, ptr)\n");
			EXPECT_EQ(FakeGL::get().buffer_at<float>(GL_ARRAY_BUFFER, 0)[4], 9.0f);
			// Nothing written since: nothing copied.
			clear_calls();
			r.flush();
			EXPECT_TRUE(calls().empty());
		}
		glExt.glMapBufferRange = map_range;
		g_vbo_stream_use_mbr.value = 1.0f;
	}
}

// ---------------------------------------------------------------------------
// The vertex and index stream

class SubVbo : public Streams {
protected:
	void SetUp() override
	{
		Streams::SetUp();
		// Sizes are in bytes: 4096 bytes hold 512 two-float vertices, and 1024 bytes hold 256
		// four-byte indices.
		vbo_.init(4096, 1024);
		// Positions only, two floats each, so a vertex takes 8 bytes.
		vbo_.set_format(2, 0, 0, 0, 0);
		clear_calls();
	}
	void TearDown() override
	{
		vbo_.kill();
		Streams::TearDown();
	}
	OGL_sub_vbo vbo_;
	float* v_ = nullptr;
	unsigned int* i_ = nullptr;
};

TEST_F(SubVbo, ConsecutiveListChunksMergeAndAStripBetweenThemDoesNot)
{
	// Two list chunks of the same primitive merge into one pending call of 6 vertices.
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	ASSERT_EQ(vbo_.calls.size(), 1u);
	EXPECT_EQ(vbo_.calls[0].vertex_count, 6);
	vbo_.flush();
	EXPECT_EQ(count("glDraw"), 1u);
	EXPECT_EQ(count(gl_call("glDrawArrays", GL_TRIANGLES, 0, 6)), 1u) << calls_text();

	clear_calls();
	// A flush does not rewind the ring. The next chunks start at vertex 6, and each strip keeps
	// its own call, so the firsts run 6, 9, 11, 14.
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	vbo_.get_chunk(GL_LINE_STRIP, 2, &v_);
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	vbo_.get_chunk(GL_LINE_STRIP, 2, &v_);
	ASSERT_EQ(vbo_.calls.size(), 4u);
	vbo_.flush();
	EXPECT_EQ(count("glDraw"), 4u);
	EXPECT_GE(find(gl_call("glDrawArrays", GL_TRIANGLES, 6, 3)), 0) << calls_text();
	EXPECT_GE(find(gl_call("glDrawArrays", GL_LINE_STRIP, 9, 2)), 0);
	EXPECT_GE(find(gl_call("glDrawArrays", GL_TRIANGLES, 11, 3)), 0);
	EXPECT_GE(find(gl_call("glDrawArrays", GL_LINE_STRIP, 14, 2)), 0);
}

TEST_F(SubVbo, IndexedListsMergeIntoOneDrawAndStripsNever)
{
	// The return value is the chunk's first vertex. The second chunk starts at vertex 2, after the
	// first chunk's 2 vertices, so merging gives 2 + 3 = 5 vertices and 2 + 4 = 6 indices.
	EXPECT_EQ(vbo_.get_chunk_indexed(GL_LINES, 2, 2, &v_, &i_), 0);
	EXPECT_EQ(vbo_.get_chunk_indexed(GL_LINES, 3, 4, &v_, &i_), 2);
	ASSERT_EQ(vbo_.calls.size(), 1u);
	EXPECT_EQ(vbo_.calls[0].index_count, 6);
	EXPECT_EQ(vbo_.calls[0].vertex_count, 5);
	vbo_.get_chunk_indexed(GL_LINE_STRIP, 2, 2, &v_, &i_);
	vbo_.get_chunk_indexed(GL_LINE_STRIP, 2, 2, &v_, &i_);
	EXPECT_EQ(vbo_.calls.size(), 3u);
	vbo_.flush();
	EXPECT_EQ(count("glDraw"), 3u);
	EXPECT_GE(find(gl_call("glDrawElements", GL_LINES, 6, GL_UNSIGNED_INT, 0)), 0) << calls_text();
	// Index offsets are in bytes: the first strip follows 6 four-byte indices (24), and the second
	// follows 8 indices (32).
	EXPECT_GE(find(gl_call("glDrawElements", GL_LINE_STRIP, 2, GL_UNSIGNED_INT, 24)), 0);
	EXPECT_GE(find(gl_call("glDrawElements", GL_LINE_STRIP, 2, GL_UNSIGNED_INT, 32)), 0);
}

TEST_F(SubVbo, GivingBackEverythingDropsTheCall)
{
	vbo_.get_chunk_indexed(GL_TRIANGLES, 4, 6, &v_, &i_);
	// Giving back 1 vertex and 2 indices leaves 3 vertices and 4 indices. The vertex ring counts
	// floats, so 3 × 2 = 6 floats are used.
	vbo_.put_back_chunk_indexed(1, 2);
	ASSERT_EQ(vbo_.calls.size(), 1u);
	EXPECT_EQ(vbo_.calls[0].vertex_count, 3);
	EXPECT_EQ(vbo_.calls[0].index_count, 4);
	EXPECT_EQ(vbo_.vertices->used, 6);
	EXPECT_EQ(vbo_.indices->used, 4);
	// Returning the rest empties the call, so it is removed and both rings go back to 0.
	vbo_.put_back_chunk_indexed(3, 4);
	EXPECT_TRUE(vbo_.calls.empty());
	EXPECT_EQ(vbo_.vertices->used, 0);
	EXPECT_EQ(vbo_.indices->used, 0);

	vbo_.get_chunk(GL_POINTS, 5, &v_);
	vbo_.put_back_chunk(5);
	EXPECT_TRUE(vbo_.calls.empty());
	vbo_.flush();
	EXPECT_EQ(count("glDraw"), 0u);
}

TEST_F(SubVbo, TheSameFormatChangesNothingAnotherFlushesAndDescribesAgain)
{
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	clear_calls();
	// An unchanged format neither flushes nor drops the pending call.
	vbo_.set_format(2, 0, 0, 0, 0);
	EXPECT_TRUE(calls().empty()) << calls_text();
	EXPECT_EQ(vbo_.calls.size(), 1u);

	vbo_.flush();
	EXPECT_EQ(count("glVertexAttribPointer"), 1u);
	// The layout stays described while this stream owns the pointers.
	clear_calls();
	// The second flush issues no attribute pointers because the layout described by the first
	// flush still holds.
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	vbo_.flush();
	EXPECT_EQ(count("glVertexAttribPointer"), 0u);

	clear_calls();
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	// A new format first draws what is pending, vertices 6–8 after the two earlier chunks, then
	// restarts both rings. The vertex is now 3 + 4 = 7 floats.
	vbo_.set_format(3, 0, 4, 0, 0);
	EXPECT_EQ(count(gl_call("glDrawArrays", GL_TRIANGLES, 6, 3)), 1u) << calls_text();
	EXPECT_EQ(vbo_.vertices->used, 0);
	EXPECT_EQ(vbo_.indices->used, 0);
	EXPECT_EQ(vbo_.floats_per_vertex, 7);
	clear_calls();
	vbo_.get_chunk(GL_TRIANGLES, 3, &v_);
	vbo_.flush();
	// The stride is 7 × 4 = 28 bytes, and the colour starts after the 3 position floats, at byte
	// 12.
	EXPECT_EQ(count(gl_call("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, 28, 0)), 1u) << calls_text();
	EXPECT_EQ(count(gl_call("glVertexAttribPointer", 2, 4, GL_FLOAT, 0, 28, 12)), 1u);
}

TEST_F(SubVbo, AFullRingDrawsWhatItHoldsThenStartsOverInAFreshBuffer)
{
	vbo_.init(96, 64); // 12 vertices of 2 floats, 16 indices
	vbo_.set_format(2, 0, 0, 0, 0);
	vbo_.get_chunk(GL_TRIANGLES, 6, &v_);
	vbo_.get_chunk(GL_TRIANGLES, 6, &v_);
	clear_calls();
	// Two 6-vertex chunks have filled all 12 vertices, so 2 more do not fit. The 12 are drawn
	// first, then the buffer is orphaned, and the new call starts at vertex 0.
	vbo_.get_chunk(GL_LINES, 2, &v_);
	const int draw = find(gl_call("glDrawArrays", GL_TRIANGLES, 0, 12));
	const int orphan = find(gl_call("glBufferData", GL_ARRAY_BUFFER, 96, nullptr, GL_STREAM_DRAW));
	ASSERT_GE(draw, 0) << calls_text();
	EXPECT_GT(orphan, draw) << calls_text();
	ASSERT_EQ(vbo_.calls.size(), 1u);
	EXPECT_EQ(vbo_.calls[0].first, 0);

	// The index ring running out gives the vertices back first.
	vbo_.flush();
	vbo_.get_chunk_indexed(GL_TRIANGLES, 3, 12, &v_, &i_);
	// 12 + 6 = 18 indices exceed 16, so both rings start over. The chunk starts at vertex 0, and
	// each ring holds only the new chunk: 3 vertices × 2 floats and 6 indices.
	EXPECT_EQ(vbo_.get_chunk_indexed(GL_TRIANGLES, 3, 6, &v_, &i_), 0);
	EXPECT_EQ(vbo_.vertices->used, 6);
	EXPECT_EQ(vbo_.indices->used, 6);
}

TEST_F(SubVbo, MoreThanAWholeRingIsRefused)
{
	// The alert hook is silenced inside the child process. 3000 vertices need 24000 bytes, far
	// above 4096, and the process must exit with code 1.
	EXPECT_EXIT(
		{
			test_support::set_alert_hook([](const std::string&) {});
			vbo_.get_chunk(GL_TRIANGLES, 3000, &v_);
		},
		testing::ExitedWithCode(1), "");
	// 300 indices need 1200 bytes against a 1024-byte ring.
	EXPECT_EXIT(
		{
			test_support::set_alert_hook([](const std::string&) {});
			vbo_.get_chunk_indexed(GL_TRIANGLES, 3, 300, &v_, &i_);
		},
		testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------------------
// The quad stream

TEST_F(Streams, QuadStreamIndexBufferIsBuiltOnce)
{
	OGL_quad_stream q;
	// Two names are generated, the vertex buffer first. The index buffer, name 2, is filled once
	// through a mapping and left unbound.
	EXPECT_EQ(calls_text(), lines({"glGenBuffers(1, ptr)", "glGenBuffers(1, ptr)",
				       gl_call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 2),
				       gl_call("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 49152, nullptr, GL_STATIC_DRAW),
				       gl_call("glMapBuffer", GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY),
				       gl_call("glUnmapBuffer", GL_ELEMENT_ARRAY_BUFFER),
				       gl_call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0)}));
	const std::vector<unsigned char>& bytes = FakeGL::get().buffer_data[2];
	ASSERT_EQ(bytes.size(), 49152u);
	std::vector<unsigned short> idx(bytes.size() / 2);
	memcpy(idx.data(), bytes.data(), bytes.size());
	const std::vector<unsigned short> first(idx.begin(), idx.begin() + 12);
	// Quad n uses vertices 4n to 4n+3 as triangles (4n, 4n+1, 4n+2) and (4n, 4n+2, 4n+3). For n =
	// 1023 this gives 4092–4095.
	EXPECT_EQ(first, (std::vector<unsigned short>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
	const std::vector<unsigned short> last(idx.begin() + 6 * 1023, idx.begin() + 6 * 1024);
	EXPECT_EQ(last, (std::vector<unsigned short>{4092, 4093, 4094, 4092, 4094, 4095}));
	// Only the first 6144 indices, for 1024 quads, are written. The rest of the buffer is left at
	// zero.
	EXPECT_EQ(idx[6144], 0);
	clear_calls();
	q.kill();
}

TEST_F(Streams, QuadStreamDrawsWhatWasWrittenAndNothingAtAnEmptyEnd)
{
	OGL_quad_stream q;
	clear_calls();
	float* w = q.begin();
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(calls_text(), lines({gl_call("glBindBuffer", GL_ARRAY_BUFFER, 1),
				       gl_call("glBufferData", GL_ARRAY_BUFFER, 65536, nullptr, GL_STREAM_DRAW),
				       gl_call("glMapBuffer", GL_ARRAY_BUFFER, GL_WRITE_ONLY)}));
	clear_calls();
	// An end with no quads written unmaps and draws nothing.
	q.end();
	EXPECT_EQ(calls_text(), gl_call("glUnmapBuffer", GL_ARRAY_BUFFER) + "\n");
	EXPECT_EQ(q.write, nullptr);

	// Two quads, then something else binds an array buffer before the flush.
	q.begin();
	for (int k = 0; k < 2 * OGL_quad_stream::k_floats_per_quad; ++k)
		*q.write++ = float(k);
	q.quad_count = 2;
	// The vertex buffer is rebound through the cache here, so flush must bind name 1 again before
	// unmapping.
	ctx_.bind_array_buffer(9);
	clear_calls();
	q.flush();
	// The flush draws 2 quads × 6 = 12 indices, then orphans and maps again so writing can go on.
	// It runs the sync callback once and resets quad_count.
	EXPECT_EQ(calls_text(),
		  lines({gl_call("glBindBuffer", GL_ARRAY_BUFFER, 1), gl_call("glUnmapBuffer", GL_ARRAY_BUFFER),
			 gl_call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 2),
			 gl_call("glVertexAttribPointer", 0, 2, GL_FLOAT, 0, 16, 0), "glDisableVertexAttribArray(1)",
			 "glDisableVertexAttribArray(2)", gl_call("glVertexAttribPointer", 8, 2, GL_FLOAT, 0, 16, 8),
			 "glEnableVertexAttribArray(8)", "glDisableVertexAttribArray(9)",
			 "glDisableVertexAttribArray(10)", "glDisableVertexAttribArray(11)",
			 gl_call("glDrawElements", GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, 0),
			 gl_call("glBufferData", GL_ARRAY_BUFFER, 65536, nullptr, GL_STREAM_DRAW),
			 gl_call("glMapBuffer", GL_ARRAY_BUFFER, GL_WRITE_ONLY)}));
	EXPECT_EQ(q.quad_count, 0);
	EXPECT_NE(q.write, nullptr);
	EXPECT_EQ(g_syncs, 1);

	// The layout stays described for the next draw.
	q.quad_count = 1;
	clear_calls();
	// The second draw issues no attribute pointers because the layout is still described.
	q.end();
	EXPECT_EQ(calls_text(), lines({gl_call("glUnmapBuffer", GL_ARRAY_BUFFER),
				       gl_call("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0)}));
	q.kill();
}

// ---------------------------------------------------------------------------
// Vertex layouts and draw submission

struct LayoutCase {
	const char* name;
	int positions, normals, colours, tex0, tex1, unit0, unit1;
	std::vector<std::string> expected;
};

TEST_F(Streams, VertexLayouts)
{
	// Offsets follow the order position, normal, colour, texture. In the first case, (3 + 3 + 4 +
	// 2) × 4 gives a stride of 48, and the colour starts at byte 24. Normals are passed as
	// normalised. Attributes that are absent are disabled.
	const LayoutCase cases[] = {
		{"immediate mode: position, normal, colour, one texture",
		 3,
		 3,
		 4,
		 2,
		 0,
		 0,
		 0,
		 {gl_call("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, 48, 0),
		  gl_call("glVertexAttribPointer", 1, 3, GL_FLOAT, 1, 48, 12), "glEnableVertexAttribArray(1)",
		  gl_call("glVertexAttribPointer", 2, 4, GL_FLOAT, 0, 48, 24), "glEnableVertexAttribArray(2)",
		  gl_call("glVertexAttribPointer", 8, 2, GL_FLOAT, 0, 48, 40), "glEnableVertexAttribArray(8)",
		  "glDisableVertexAttribArray(9)", "glDisableVertexAttribArray(10)", "glDisableVertexAttribArray(11)"}},
		{"two texture sets go to units 0 and 1",
		 2,
		 0,
		 0,
		 2,
		 2,
		 0,
		 0,
		 {gl_call("glVertexAttribPointer", 0, 2, GL_FLOAT, 0, 24, 0), "glDisableVertexAttribArray(1)",
		  "glDisableVertexAttribArray(2)", gl_call("glVertexAttribPointer", 8, 2, GL_FLOAT, 0, 24, 8),
		  gl_call("glVertexAttribPointer", 9, 2, GL_FLOAT, 0, 24, 16), "glEnableVertexAttribArray(8)",
		  "glEnableVertexAttribArray(9)", "glDisableVertexAttribArray(10)", "glDisableVertexAttribArray(11)"}},
		{"one texture set on unit 2",
		 2,
		 0,
		 0,
		 2,
		 0,
		 2,
		 0,
		 {gl_call("glVertexAttribPointer", 0, 2, GL_FLOAT, 0, 16, 0), "glDisableVertexAttribArray(1)",
		  "glDisableVertexAttribArray(2)", gl_call("glVertexAttribPointer", 10, 2, GL_FLOAT, 0, 16, 8),
		  "glDisableVertexAttribArray(8)", "glDisableVertexAttribArray(9)", "glEnableVertexAttribArray(10)",
		  "glDisableVertexAttribArray(11)"}},
		{"a packed colour is four bytes",
		 2,
		 0,
		 1,
		 0,
		 0,
		 0,
		 0,
		 {gl_call("glVertexAttribPointer", 0, 2, GL_FLOAT, 0, 12, 0), "glDisableVertexAttribArray(1)",
		  gl_call("glVertexAttribPointer", 2, 4, GL_UNSIGNED_BYTE, 0, 12, 8), "glEnableVertexAttribArray(2)",
		  "glDisableVertexAttribArray(8)", "glDisableVertexAttribArray(9)", "glDisableVertexAttribArray(10)",
		  "glDisableVertexAttribArray(11)"}},
	};
	ctx_.bind_array_buffer(3); // pointers are offsets
	for (const LayoutCase& c : cases) {
		SCOPED_TRACE(c.name);
		clear_calls();
		__OGL_set_pointers_uncached(3, 0, nullptr, c.positions, c.normals, c.colours, c.tex0, c.tex1, c.unit0,
					    c.unit1);
		EXPECT_EQ(calls(), c.expected);
	}
}

TEST_F(Streams, ADrawRunsTheSyncCallbackOnlyWhenSomethingChanged)
{
	// A non-zero dirty mask makes the next draw run the sync callback and clear the mask. Later
	// clean draws skip the callback but are still issued.
	ctx_.dirty = k_dirty_matrix;
	OGL_DrawArrays(GL_TRIANGLES, 0, 3);
	EXPECT_EQ(g_syncs, 1);
	EXPECT_EQ(ctx_.dirty, 0);
	OGL_DrawElements(GL_LINES, 2, GL_UNSIGNED_INT, nullptr);
	EXPECT_EQ(g_syncs, 1);
	ctx_.dirty = k_dirty_program;
	OGL_DrawElements(GL_LINES, 2, GL_UNSIGNED_INT, nullptr);
	EXPECT_EQ(g_syncs, 2);
	EXPECT_EQ(calls_text(), lines({gl_call("glDrawArrays", GL_TRIANGLES, 0, 3),
				       gl_call("glDrawElements", GL_LINES, 2, GL_UNSIGNED_INT, nullptr),
				       gl_call("glDrawElements", GL_LINES, 2, GL_UNSIGNED_INT, nullptr)}));
}

} // namespace
