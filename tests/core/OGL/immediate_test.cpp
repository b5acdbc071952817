// Immediate-mode and fixed-function emulation over the recording GL table:
// every primitive type as the index list it draws, primitives continued
// across chunks of a small ring, the legacy state and its variants, the
// matrices and the two sync callbacks.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "core/OGL/OGL_immediate.h"
#include "recording_fixture.h"

using namespace test_support;

namespace {

void noop_sync(GLenum, void*) {}

// One draw as GL would see it: the mode and, for each index, the vertex it
// names, identified by the vertex's x (the tests number their vertices).
struct SeenDraw {
	GLenum mode;
	std::vector<int> vertices;
};

class Immediate : public RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		g_vbo.init(131072, 32768);
		OGL_set_shader_sync_cb(noop_sync, nullptr);
		clear_calls();
		// Decode every indexed draw from the buffers as GL reads them.
		FakeGL::get().on_call = [this](const std::string& line) {
			if (line.compare(0, 15, "glDrawElements(") == 0)
				seen_.push_back(decode(line));
			if (line.compare(0, 13, "glDrawArrays(") == 0)
				arrays_.push_back(line);
		};
	}
	void TearDown() override
	{
		FakeGL::get().on_call = nullptr;
		RecordingGL::TearDown();
	}

	static SeenDraw decode(const std::string& line)
	{
		std::istringstream in(line.substr(15));
		long long mode = 0, n = 0, type = 0, offset = 0;
		char comma;
		in >> mode >> comma >> n >> comma >> type >> comma >> offset;
		SeenDraw d{GLenum(mode), {}};
		const unsigned int* idx =
			FakeGL::get().buffer_at<unsigned int>(GL_ELEMENT_ARRAY_BUFFER, size_t(offset));
		const float* v = FakeGL::get().buffer_at<float>(GL_ARRAY_BUFFER, 0);
		for (long long k = 0; k < n; ++k)
			d.vertices.push_back(int(v[size_t(idx[k]) * 12]));
		return d;
	}

	// A primitive of `mode` whose vertex k sits at x = first + k.
	static void primitive(GLenum mode, int n, int first = 0)
	{
		OGL_glBegin(mode);
		for (int k = 0; k < n; ++k)
			OGL_Vertex2f(float(first + k), 0.0f);
		OGL_glEnd();
	}

	std::vector<SeenDraw> seen_;
	std::vector<std::string> arrays_;
};

struct IndexCase {
	const char* name;
	GLenum mode;
	int n;
	GLenum drawn_as;	  // 0: nothing drawn
	std::vector<int> indices; // relative to the primitive's first vertex
};

// Each case follows two lines (vertices 100..103), so that its first vertex
// is not at the ring's start and the base is added.
TEST_F(Immediate, EveryModeDrawsItsIndexList)
{
	const IndexCase cases[] = {
		{"lines", GL_LINES, 4, GL_LINES, {0, 1, 2, 3}},
		{"line loop of 3", GL_LINE_LOOP, 3, GL_LINES, {0, 1, 1, 2, 2, 0}},
		{"line loop of 1", GL_LINE_LOOP, 1, GL_LINES, {0, 0}},
		{"line strip of 3", GL_LINE_STRIP, 3, GL_LINES, {0, 1, 1, 2}},
		{"triangles", GL_TRIANGLES, 6, GL_TRIANGLES, {0, 1, 2, 3, 4, 5}},
		{"triangle strip of 5", GL_TRIANGLE_STRIP, 5, GL_TRIANGLES, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
		{"triangle fan of 5", GL_TRIANGLE_FAN, 5, GL_TRIANGLES, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
		{"quad", GL_QUADS, 4, GL_TRIANGLES, {0, 1, 2, 0, 2, 3}},
		{"quads, the unfinished fourth vertex dropped", GL_QUADS, 7, GL_TRIANGLES, {0, 1, 2, 0, 2, 3}},
		{"quad strip of 6", GL_QUAD_STRIP, 6, GL_TRIANGLES, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}},
		{"line strip of 1", GL_LINE_STRIP, 1, 0, {}},
		{"triangle strip of 2", GL_TRIANGLE_STRIP, 2, 0, {}},
		{"triangle fan of 2", GL_TRIANGLE_FAN, 2, 0, {}},
		{"quads of 3", GL_QUADS, 3, 0, {}},
		{"quad strip of 3", GL_QUAD_STRIP, 3, 0, {}},
		{"no vertex at all", GL_TRIANGLES, 0, 0, {}},
	};
	for (const IndexCase& c : cases) {
		SCOPED_TRACE(c.name);
		g_vbo.init(131072, 32768);
		primitive(GL_LINES, 4, 100);
		seen_.clear();
		const int used_before = g_vbo.vertices->used;
		primitive(c.mode, c.n);
		if (!c.drawn_as) {
			EXPECT_TRUE(seen_.empty());
			// Every vertex given back.
			EXPECT_EQ(g_vbo.vertices->used, used_before);
			continue;
		}
		ASSERT_EQ(seen_.size(), 1u);
		EXPECT_EQ(seen_[0].mode, c.drawn_as);
		EXPECT_EQ(seen_[0].vertices, c.indices);
		// The vertices the primitive gave stay; the rest of the chunk is
		// given back.
		EXPECT_EQ(g_vbo.vertices->used, used_before + c.n * 12);
	}
}

TEST_F(Immediate, PointsDrawWithoutIndices)
{
	primitive(GL_POINTS, 5);
	primitive(GL_POINTS, 2, 5);
	EXPECT_EQ(arrays_, (std::vector<std::string>{gl_call("glDrawArrays", GL_POINTS, 0, 5),
						     gl_call("glDrawArrays", GL_POINTS, 5, 2)}));
	EXPECT_TRUE(seen_.empty());
}

// In every build, a polygon of any length draws nothing and leaves the next
// primitive to draw as usual.
TEST_F(Immediate, APolygonDrawsNothing)
{
	for (const int n : {0, 5, 3000}) { // 3000 runs over a chunk
		SCOPED_TRACE(n);
		primitive(GL_POLYGON, n);
		EXPECT_TRUE(seen_.empty());
		EXPECT_TRUE(arrays_.empty());
		EXPECT_EQ(count("glDraw"), 0u);
		primitive(GL_TRIANGLES, 3, 7);
		ASSERT_EQ(seen_.size(), 1u);
		EXPECT_EQ(seen_[0].vertices, (std::vector<int>{7, 8, 9}));
		seen_.clear();
		clear_calls();
	}
}

TEST_F(Immediate, EachVertexTakesTheCurrentColourTextureAndNormal)
{
	ctx_.normal[0] = 0.25f;
	ctx_.normal[1] = 0.5f;
	ctx_.normal[2] = 1.0f;
	OGL_glBegin(GL_LINES);
	OGL_Color4f(1.0f, 0.5f, 0.25f, 0.75f);
	OGL_TexCoord2f(0.125f, 0.875f);
	OGL_Vertex2f(3.0f, 4.0f);
	OGL_Color4f(0.0f, 1.0f, 0.0f, 1.0f);
	OGL_Vertex2f(5.0f, 6.0f);
	OGL_glEnd();
	const float* v = FakeGL::get().buffer_at<float>(GL_ARRAY_BUFFER, 0);
	const std::vector<float> first(v, v + 12), second(v + 12, v + 24);
	EXPECT_EQ(first, (std::vector<float>{3, 4, 0, 0.25f, 0.5f, 1, 1, 0.5f, 0.25f, 0.75f, 0.125f, 0.875f}));
	EXPECT_EQ(second, (std::vector<float>{5, 6, 0, 0.25f, 0.5f, 1, 0, 1, 0, 1, 0.125f, 0.875f}));
	// The emulated vertex: 3 position, 3 normal, 4 colour, 2 texture floats.
	EXPECT_GE(count(gl_call("glVertexAttribPointer", 8, 2, GL_FLOAT, 0, 48, 40)), 1u) << calls_text();
}

// Long primitives in a ring of 20 vertices: each chunk holds at most 20, and
// what GL draws over all chunks is the whole primitive, winding included.
struct ContinueCase {
	const char* name;
	GLenum mode;
	int n;
};

std::vector<std::array<int, 3>> triangles_of(const std::vector<SeenDraw>& draws)
{
	std::vector<std::array<int, 3>> out;
	for (const SeenDraw& d : draws)
		for (size_t k = 0; k + 2 < d.vertices.size(); k += 3)
			out.push_back({d.vertices[k], d.vertices[k + 1], d.vertices[k + 2]});
	return out;
}

TEST_F(Immediate, StripsAndFansContinueAcrossChunksOfASmallRing)
{
	const ContinueCase cases[] = {
		{"triangle strip", GL_TRIANGLE_STRIP, 57}, {"triangle fan", GL_TRIANGLE_FAN, 45},
		{"quad strip", GL_QUAD_STRIP, 50},	   {"line strip", GL_LINE_STRIP, 61},
		{"triangles", GL_TRIANGLES, 60},
	};
	for (const ContinueCase& c : cases) {
		SCOPED_TRACE(c.name);
		g_vbo.init(20 * 12 * 4, 60 * 4);
		seen_.clear();
		primitive(c.mode, c.n);
		EXPECT_GT(seen_.size(), 2u); // it took several chunks

		std::vector<std::array<int, 3>> want;
		std::vector<std::array<int, 3>> got;
		switch (c.mode) {
		case GL_TRIANGLE_STRIP:
			for (int i = 0; i + 2 < c.n; ++i)
				want.push_back(i % 2 ? std::array<int, 3>{i + 1, i, i + 2}
						     : std::array<int, 3>{i, i + 1, i + 2});
			got = triangles_of(seen_);
			break;
		case GL_TRIANGLE_FAN:
			for (int i = 1; i + 1 < c.n; ++i)
				want.push_back({0, i, i + 1});
			got = triangles_of(seen_);
			break;
		case GL_QUAD_STRIP:
			for (int v = 0; v + 3 < c.n; v += 2) {
				want.push_back({v, v + 1, v + 3});
				want.push_back({v, v + 3, v + 2});
			}
			got = triangles_of(seen_);
			break;
		case GL_TRIANGLES:
			for (int i = 0; i + 2 < c.n; i += 3)
				want.push_back({i, i + 1, i + 2});
			got = triangles_of(seen_);
			break;
		case GL_LINE_STRIP:
			for (int i = 0; i + 1 < c.n; ++i)
				want.push_back({i, i + 1, 0});
			for (const SeenDraw& d : seen_)
				for (size_t k = 0; k + 1 < d.vertices.size(); k += 2)
					got.push_back({d.vertices[k], d.vertices[k + 1], 0});
			break;
		}
		EXPECT_EQ(got, want);
	}
}

// ---------------------------------------------------------------------------
// Legacy state

TEST_F(Immediate, TheSameStateTwiceMakesNoGLCallTheSecondTime)
{
	OGL_set_legacy_shader(1, 0, 1, 0, 1, 1);
	EXPECT_GE(count("glUseProgram"), 1u);
	clear_calls();
	OGL_set_legacy_shader(1, 0, 1, 0, 1, 1);
	EXPECT_TRUE(calls().empty()) << calls_text();
	OGL_setstate_AVIORELBAD(1, 0, 1, 0, 1, 1);
	EXPECT_TRUE(calls().empty()) << calls_text();
}

// The variant each choice binds, read from the defines its program was built
// with, and the GL state it sets.
struct StateCase {
	std::array<int, 6> args; // fog, units, lit, alpha, depth read, depth write
	const char* defines;
	bool blend, depth_test, depth_mask;
};

TEST_F(Immediate, EachChoiceBindsItsVariantAndState)
{
	const StateCase cases[] = {
		{{1, 0, 1, 0, 1, 1}, "FOG 0,NUM_TU 0,GAMMA 0,LIT 0,TONE_MAPPING 0,ALPHA_TEST 0", false, false, false},
		{{1, 1, 1, 1, 1, 1}, "FOG 0,NUM_TU 1,GAMMA 0,LIT 0,TONE_MAPPING 0,ALPHA_TEST 0", true, false, false},
		{{1, 1, 1, 2, 1, 1}, "FOG 0,NUM_TU 1,GAMMA 0,LIT 0,TONE_MAPPING 0,ALPHA_TEST 1", false, false, false},
		{{1, 2, 1, 3, 1, 1}, "FOG 0,NUM_TU 2,GAMMA 0,LIT 0,TONE_MAPPING 0,ALPHA_TEST 1", true, false, false},
		{{1, 1, 1, 4, 1, 1}, "FOG 0,NUM_TU 1,GAMMA 0,LIT 0,TONE_MAPPING 0,ALPHA_TEST 2", false, false, false},
		{{0, 0, 0, 0, 0, 0}, "FOG 1,NUM_TU 0,GAMMA 0,LIT 1,TONE_MAPPING 0,ALPHA_TEST 0", false, true, true},
		{{1, 1, 1, 1, 0, 1}, "FOG 0,NUM_TU 1,GAMMA 0,LIT 0,TONE_MAPPING 0,ALPHA_TEST 0", true, true, false},
	};
	std::set<std::string> built;
	for (const StateCase& c : cases) {
		SCOPED_TRACE(c.defines);
		FakeGL::get().shader_sources.clear();
		OGL_set_legacy_shader(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]);
		EXPECT_EQ(bool(ctx_.blend), c.blend);
		EXPECT_EQ(bool(ctx_.depth_test), c.depth_test);
		EXPECT_EQ(bool(ctx_.depth_mask), c.depth_mask);
		EXPECT_EQ(ctx_.sync_cb, &legacy_sync);
		// A variant's program is built once, its prefix naming the
		// conditions in order; a choice that differs only in GL state
		// binds a variant built before.
		std::string want;
		std::stringstream list(c.defines);
		for (std::string d; std::getline(list, d, ',');)
			want += "#define " + d + "\n";
		if (FakeGL::get().shader_sources.empty()) {
			EXPECT_TRUE(built.count(want));
		} else {
			EXPECT_EQ(FakeGL::get().shader_sources[0][2], want);
			EXPECT_FALSE(built.count(want));
			built.insert(want);
		}
	}
	// Textures name their samplers' units once per program.
	clear_calls();
	OGL_set_legacy_shader(1, 2, 1, 1, 1, 1);
	EXPECT_EQ(count("glUniform1i"), 2u) << calls_text();
	clear_calls();
	OGL_set_legacy_shader(1, 0, 1, 1, 1, 1);
	OGL_set_legacy_shader(1, 2, 1, 1, 1, 1);
	EXPECT_EQ(count("glUniform1i"), 0u) << calls_text();
}

TEST_F(Immediate, ClientStateBits)
{
	OGL_setclientstate_BAD(1, 0, 0x5);
	EXPECT_EQ(ctx_.pointer_owner, nullptr);
	EXPECT_EQ(calls(),
		  (std::vector<std::string>{"glEnableVertexAttribArray(1)", "glDisableVertexAttribArray(2)",
					    "glEnableVertexAttribArray(8)", "glDisableVertexAttribArray(9)",
					    "glEnableVertexAttribArray(10)", "glDisableVertexAttribArray(11)"}));
	clear_calls();
	OGL_setclientstate_BAD(2, 1, 0);
	EXPECT_EQ(calls(), (std::vector<std::string>{"glEnableVertexAttribArray(2)", "glDisableVertexAttribArray(8)",
						     "glDisableVertexAttribArray(9)", "glDisableVertexAttribArray(10)",
						     "glDisableVertexAttribArray(11)"}));
}

// ---------------------------------------------------------------------------
// Matrices and the sync callbacks

TEST_F(Immediate, MatrixModeChoosesTheMatrixAndItsStack)
{
	OGL_MatrixMode(GL_PROJECTION);
	EXPECT_EQ(ctx_.cur_matrix, ctx_.projection);
	EXPECT_EQ(ctx_.cur_stack, ctx_.stack_storage + 40);
	EXPECT_EQ(ctx_.cur_depth, &ctx_.projection_depth);
	EXPECT_EQ(ctx_.cur_capacity, 10);
	OGL_MatrixMode(GL_TEXTURE); // ignored
	EXPECT_EQ(ctx_.cur_matrix, ctx_.projection);
	EXPECT_EQ(ctx_.cur_capacity, 10);

	ctx_.dirty = 0;
	const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
	OGL_LoadMatrixf(m);
	EXPECT_EQ(memcmp(ctx_.projection, m, sizeof m), 0);
	EXPECT_EQ(ctx_.dirty, k_dirty_matrix);
	OGL_MatrixMode(GL_MODELVIEW);
	EXPECT_EQ(ctx_.cur_matrix, ctx_.modelview);
	EXPECT_EQ(ctx_.cur_capacity, 40);
	ctx_.modelview[12] = 3.0f;
	ctx_.dirty = 0;
	OGL_LoadIdentity();
	EXPECT_EQ(ctx_.modelview[12], 0.0f);
	EXPECT_EQ(ctx_.modelview[15], 1.0f);
	EXPECT_EQ(ctx_.dirty, k_dirty_matrix);
	EXPECT_TRUE(calls().empty());

	OGL_Viewport(0, 0, 640, 480);
	OGL_Viewport(0, 0, 640, 480);
	EXPECT_EQ(calls_text(), gl_call("glViewport", 0, 0, 640, 480) + "\n");
}

TEST_F(Immediate, LoadingTheSameSyncCallbackAgainChangesNothing)
{
	int arg = 0;
	OGL_set_shader_sync_cb(noop_sync, &arg);
	ctx_.dirty = 0;
	OGL_set_shader_sync_cb(noop_sync, &arg);
	EXPECT_EQ(ctx_.dirty, 0);
	OGL_set_shader_sync_cb(noop_sync, nullptr);
	EXPECT_EQ(ctx_.dirty, k_dirty_sync);
}

// An independent 4x4 in double precision: a * b, column-major.
std::array<double, 16> product(const float* a, const float* b)
{
	std::array<double, 16> out{};
	for (int c = 0; c < 4; ++c)
		for (int r = 0; r < 4; ++r)
			for (int k = 0; k < 4; ++k)
				out[c * 4 + r] += double(a[k * 4 + r]) * double(b[c * 4 + k]);
	return out;
}

void expect_near(const std::vector<float>& got, const std::array<double, 16>& want, const char* what)
{
	ASSERT_EQ(got.size(), 16u) << what;
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(got[i], want[i], 1e-5) << what << " element " << i;
}

TEST_F(Immediate, TransformMatricesMatchAnIndependentProduct)
{
	// A rotation of 30 degrees about an oblique axis with a translation,
	// and a frustum-like projection.
	const double a = M_PI / 6, x = 1 / std::sqrt(3.0), cs = std::cos(a), sn = std::sin(a), t = 1 - cs;
	const float mv[16] = {float(t * x * x + cs),
			      float(t * x * x + sn * x),
			      float(t * x * x - sn * x),
			      0,
			      float(t * x * x - sn * x),
			      float(t * x * x + cs),
			      float(t * x * x + sn * x),
			      0,
			      float(t * x * x + sn * x),
			      float(t * x * x - sn * x),
			      float(t * x * x + cs),
			      0,
			      12.0f,
			      -7.0f,
			      3.5f,
			      1};
	const float proj[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0.25f, -0.5f, -1.2f, -1, 0, 0, -2.2f, 0};
	memcpy(ctx_.modelview, mv, sizeof mv);
	memcpy(ctx_.projection, proj, sizeof proj);

	int argument = 0;
	OGL_set_transform_uniforms(&argument, 11, 12, 13, 14);
	OGL_DrawArrays(GL_TRIANGLES, 0, 3);
	const auto& sent = FakeGL::get().uniform_matrices;
	ASSERT_EQ(sent.size(), 4u);
	EXPECT_EQ(count("glUniformMatrix4fv(11, 1, 0, ptr)"), 1u);
	EXPECT_EQ(count("glUniformMatrix4fv(14, 1, 0, ptr)"), 1u);
	expect_near(sent[0], product(proj, mv), "MVP");
	EXPECT_EQ(sent[1], std::vector<float>(mv, mv + 16));
	EXPECT_EQ(sent[2], std::vector<float>(proj, proj + 16));
	// The inverse undoes the modelview.
	std::array<double, 16> identity{};
	for (int i = 0; i < 16; i += 5)
		identity[size_t(i)] = 1;
	const auto undo = product(sent[3].data(), mv);
	expect_near(std::vector<float>(undo.begin(), undo.end()), identity, "inverse x modelview");

	// Nothing changed: the next draw sends nothing; unused locations never.
	FakeGL::get().uniform_matrices.clear();
	OGL_DrawArrays(GL_TRIANGLES, 0, 3);
	EXPECT_TRUE(FakeGL::get().uniform_matrices.empty());
	OGL_set_transform_uniforms(&argument, 11, -1, -1, -1);
	ctx_.dirty |= k_dirty_matrix;
	OGL_DrawArrays(GL_TRIANGLES, 0, 3);
	ASSERT_EQ(FakeGL::get().uniform_matrices.size(), 1u);
	expect_near(FakeGL::get().uniform_matrices[0], product(proj, mv), "MVP alone");
}

TEST_F(Immediate, TheLegacyCallbackSendsMVPAndModelviewWhenAnythingChanged)
{
	OGL_set_legacy_shader(1, 0, 1, 0, 1, 1);
	const float proj[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
	memcpy(ctx_.projection, proj, sizeof proj);
	ctx_.modelview[12] = 10.0f;
	FakeGL::get().uniform_matrices.clear();
	OGL_DrawArrays(GL_LINES, 0, 2);
	ASSERT_EQ(FakeGL::get().uniform_matrices.size(), 2u);
	expect_near(FakeGL::get().uniform_matrices[0], product(proj, ctx_.modelview), "MVP");
	EXPECT_EQ(FakeGL::get().uniform_matrices[1], std::vector<float>(ctx_.modelview, ctx_.modelview + 16));

	// Nothing dirty: nothing sent. Another program (dirty bit 2): sent again.
	FakeGL::get().uniform_matrices.clear();
	OGL_DrawArrays(GL_LINES, 0, 2);
	EXPECT_TRUE(FakeGL::get().uniform_matrices.empty());
	OGL_set_legacy_shader(1, 1, 1, 1, 1, 1);
	OGL_DrawArrays(GL_LINES, 0, 2);
	EXPECT_EQ(FakeGL::get().uniform_matrices.size(), 2u);
}

} // namespace
