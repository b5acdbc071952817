// 2-D drawing over the recording GL table: where the primitives put their
// vertices and in which colour, the alpha rule, scissors and their guards, the
// standard state, the deferred list, and a whole synthetic frame that makes a
// fixed number of GL calls and no redundant state change.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "core/OGL/OGL_colr.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/tman.h"
#include "recording_fixture.h"

using namespace test_support;

namespace {

struct Vertex {
	float x, y, r, g, b, a, s, t;
	bool operator==(const Vertex& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const Vertex& v)
{
	return os << "(" << v.x << "," << v.y << " rgba " << v.r << "," << v.g << "," << v.b << "," << v.a << " st "
		  << v.s << "," << v.t << ")";
}

// One indexed draw as GL reads it from the buffers.
struct SeenDraw {
	GLenum mode;
	std::vector<Vertex> vertices; // in index order
};

class Draw2D : public RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		saved_colr_ = colr;
		g_vbo.init(131072, 32768);
		wins.cur_win = 0;
		FakeGL::get().on_call = [this](const std::string& line) {
			if (line.compare(0, 15, "glDrawElements(") == 0)
				seen_.push_back(decode(line));
		};
		clear_calls();
	}
	void TearDown() override
	{
		FakeGL::get().on_call = nullptr;
		colr = saved_colr_;
		TEX_reset_bind();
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
		if (!idx || !v)
			return d;
		for (long long k = 0; k < n; ++k) {
			const float* p = v + size_t(idx[k]) * 12;
			d.vertices.push_back({p[0], p[1], p[6], p[7], p[8], p[9], p[10], p[11]});
		}
		return d;
	}

	colr_class saved_colr_;
	std::vector<SeenDraw> seen_;
};

// The corners of a quad drawn as two triangles (b, b+1, b+2), (b, b+2, b+3).
std::vector<Vertex> quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d)
{
	return {a, b, c, a, c, d};
}

// ---------------------------------------------------------------------------
// Primitives

TEST_F(Draw2D, ARectangleIsAClockwiseQuadInItsPaletteColourAtTheSubWindow)
{
	wins.win_x = 430;
	wins.win_y = 270;
	OGL_fillrect(8, 0.5f, 10, 20, 100, 50);
	ASSERT_EQ(seen_.size(), 1u);
	EXPECT_EQ(seen_[0].mode, GLenum(GL_TRIANGLES));
	const Vertex lb{440, 290, 1, 0.8f, 0.2f, 0.5f, 0, 0}, lt{440, 340, 1, 0.8f, 0.2f, 0.5f, 0, 0},
		rt{540, 340, 1, 0.8f, 0.2f, 0.5f, 0, 0}, rb{540, 290, 1, 0.8f, 0.2f, 0.5f, 0, 0};
	EXPECT_EQ(seen_[0].vertices, quad(lb, lt, rt, rb));
	EXPECT_EQ(count(gl_call("glVertexAttrib4f", 2, 1.0f, 0.8f, 0.2f, 0.5f)), 1u) << calls_text();
	// Untextured, blended, no depth.
	EXPECT_EQ(ctx_.blend, 1);
	EXPECT_EQ(ctx_.depth_test, 0);
	EXPECT_EQ(ctx_.depth_mask, 0);
}

TEST_F(Draw2D, ALineLiesOnPixelCentres)
{
	wins.win_x = 100;
	wins.win_y = 50;
	OGL_line(61, 1.0f, 0, 10, 200, 10);
	ASSERT_EQ(seen_.size(), 1u);
	EXPECT_EQ(seen_[0].mode, GLenum(GL_LINES));
	EXPECT_EQ(seen_[0].vertices,
		  (std::vector<Vertex>{{100.5f, 60.5f, 1, 1, 1, 1, 0, 0}, {300.5f, 60.5f, 1, 1, 1, 1, 0, 0}}));
}

TEST_F(Draw2D, TheBackgroundCoversTheWindowFromAnySubWindow)
{
	colr.col_assign(43, 0.25f, 0.5f, 0.75f);
	wins.pix_w = 1280;
	wins.pix_h = 800;
	for (float origin : {0.0f, 430.0f}) {
		seen_.clear();
		wins.win_x = origin;
		wins.win_y = origin / 2;
		OGL_plot_back_col();
		ASSERT_EQ(seen_.size(), 1u);
		const float c[4] = {0.25f, 0.5f, 0.75f, 1};
		EXPECT_EQ(seen_[0].vertices,
			  quad({0, 0, c[0], c[1], c[2], c[3], 0, 0}, {0, 800, c[0], c[1], c[2], c[3], 0, 0},
			       {1280, 800, c[0], c[1], c[2], c[3], 0, 0}, {1280, 0, c[0], c[1], c[2], c[3], 0, 0}));
	}
}

TEST_F(Draw2D, ATexturedQuadTakesItsCornersInOrderAndSlotZeroBindsNothing)
{
	wins.win_x = 5;
	wins.win_y = 6;
	OGL_2dquad(0, 61, 0.25f, 0, 0, 0, 0, 0, 10, 0, 1, 20, 10, 1, 1, 20, 0, 1, 0, 1, 2);
	ASSERT_EQ(seen_.size(), 1u);
	EXPECT_EQ(seen_[0].vertices, quad({5, 6, 1, 1, 1, 0.25f, 0, 0}, {5, 16, 1, 1, 1, 0.25f, 0, 1},
					  {25, 16, 1, 1, 1, 0.25f, 1, 1}, {25, 6, 1, 1, 1, 0.25f, 1, 0}));
	EXPECT_EQ(count("glBindTexture"), 0u);
	EXPECT_EQ(count("glActiveTexture"), 0u);
	// One texture unit, alpha tested, not blended.
	EXPECT_EQ(ctx_.blend, 0);
	EXPECT_EQ(count("glUniform1i"), 1u);
}

TEST_F(Draw2D, ATexturedQuadOfASlotBindsItsTextureFirst)
{
	glExt.max_tex_size = 4096;
	ASSERT_EQ(tman.load_texture_mem_idx(7, 0x401, nullptr, 4, 4, 1, "quad"), 7);
	const int name = tman.slots[7]->gl_name;
	TEX_reset_bind();
	clear_calls();
	OGL_2dquad(7, 61, 1.0f, 0, 0, 0, 0, 0, 10, 0, 1, 20, 10, 1, 1, 20, 0, 1, 0, 1, 1);
	ASSERT_EQ(seen_.size(), 1u);
	EXPECT_EQ(count(gl_call("glBindTexture", GL_TEXTURE_2D, name)), 1u);
	EXPECT_EQ(o_tex_2d[0], name);
	tman.unload_texture(7);
}

struct AlphaCase {
	float given, drawn;
};

TEST_F(Draw2D, AlphaAbove099IsDrawnOpaque)
{
	const AlphaCase cases[] = {
		{0.995f, 1.0f}, {0.99f, 1.0f}, // the float nearest 0.99 lies just above it
		{0.98f, 0.98f}, {std::nextafter(0.99f, 0.0f), std::nextafter(0.99f, 0.0f)},
		{1.5f, 1.0f},	{0.0f, 0.0f},
	};
	for (const AlphaCase& c : cases) {
		SCOPED_TRACE(c.given);
		seen_.clear();
		OGL_fillrect(0, c.given, 0, 0, 4, 4);
		ASSERT_EQ(seen_.size(), 1u);
		EXPECT_EQ(seen_[0].vertices[0].a, c.drawn);
		EXPECT_EQ(ctx_.color[3], c.drawn);
		float rgba[4];
		OGL_palette_color(0, c.given, rgba);
		EXPECT_EQ(rgba[3], c.drawn);
	}
}

// ---------------------------------------------------------------------------
// Scissors

TEST_F(Draw2D, ScissorRectanglesWidenToWholePixels)
{
	OGL_scissors_pix(10.5f, 20.2f, 5.0f, 5.0f);
	EXPECT_EQ(calls_text(),
		  gl_call("glScissor", 10, 20, 6, 6) + "\n" + gl_call("glEnable", GL_SCISSOR_TEST) + "\n");
	EXPECT_EQ((std::vector<int>(ctx_.scissor, ctx_.scissor + 4)), (std::vector<int>{10, 20, 16, 26}));
	// The same request again costs nothing.
	clear_calls();
	OGL_scissors_pix(10.5f, 20.2f, 5.0f, 5.0f);
	EXPECT_TRUE(calls().empty()) << calls_text();
	// A negative width gives an empty rectangle.
	OGL_scissors_pix(10.0f, 10.0f, -5.0f, 4.0f);
	EXPECT_EQ(calls_text(), gl_call("glScissor", 10, 10, 0, 4) + "\n");
}

TEST_F(Draw2D, SubWindowScissorsAddTheOriginAndScale)
{
	wins.win_x = 430;
	wins.win_y = 270;
	wins.ui_scale = 1.0f;
	OGL_scissors_win(10, 20, 100.5f, 50);
	EXPECT_EQ(count(gl_call("glScissor", 440, 290, 101, 50)), 1u) << calls_text();
	wins.ui_scale = 2.0f;
	clear_calls();
	OGL_scissors_win(10, 20, 100.25f, 50);
	EXPECT_EQ(calls_text(), gl_call("glScissor", 880, 580, 201, 100) + "\n");
}

TEST_F(Draw2D, AGuardMadeWhileClippingWasOffSwitchesItOffAgain)
{
	{
		OGL_nest_scissors guard;
		OGL_scissors_pix(0, 0, 10, 10);
		OGL_scissors_pix(5, 5, 10, 10);
	}
	EXPECT_EQ(ctx_.scissor_test, 0);
	EXPECT_EQ(calls().back(), gl_call("glDisable", GL_SCISSOR_TEST));
	// Nothing set inside: nothing to undo.
	clear_calls();
	{
		OGL_nest_scissors guard;
	}
	EXPECT_TRUE(calls().empty());
}

TEST_F(Draw2D, NestedGuardsRestoreInOrder)
{
	OGL_scissors_pix(0, 0, 100, 100); // A
	clear_calls();
	{
		OGL_nest_scissors outer;
		OGL_scissors_pix(10, 10, 50, 50); // B
		{
			OGL_nest_scissors inner;
			OGL_scissors_pix(20, 20, 5, 5); // C
		}
		EXPECT_EQ((std::vector<int>(ctx_.scissor, ctx_.scissor + 4)), (std::vector<int>{10, 10, 60, 60}));
	}
	EXPECT_EQ((std::vector<int>(ctx_.scissor, ctx_.scissor + 4)), (std::vector<int>{0, 0, 100, 100}));
	EXPECT_EQ(ctx_.scissor_test, 1);
	EXPECT_EQ(calls(), (std::vector<std::string>{
				   gl_call("glScissor", 10, 10, 50, 50), gl_call("glScissor", 20, 20, 5, 5),
				   gl_call("glScissor", 10, 10, 50, 50), gl_call("glScissor", 0, 0, 100, 100)}));
}

// ---------------------------------------------------------------------------
// State

TEST_F(Draw2D, TheStandardStateSequence)
{
	OGL_set_legacy_shader(1, 0, 1, 0, 1, 1);
	const GLuint flat = OGL_shader::current_shader->program;
	OGL_set_legacy_shader(1, 1, 1, 1, 1, 1);
	ctx_.bind_array_buffer(5);
	ctx_.bind_element_buffer(6);
	ctx_.set_polygon_offset_fill(true);
	ctx_.set_cull(false);
	TEX_bind_ref(7, 0, 0, GL_TEXTURE_2D);
	ctx_.pointer_owner = &g_vbo;
	clear_calls();

	standard_ogl_state();
	EXPECT_EQ(calls(), (std::vector<std::string>{gl_call("glDisable", GL_BLEND), gl_call("glUseProgram", flat),
						     gl_call("glBindBuffer", GL_ARRAY_BUFFER, 0),
						     gl_call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0),
						     "glDisableVertexAttribArray(1)", "glDisableVertexAttribArray(2)",
						     "glDisableVertexAttribArray(8)", "glDisableVertexAttribArray(9)",
						     "glDisableVertexAttribArray(10)", "glDisableVertexAttribArray(11)",
						     "glUseProgram(0)", gl_call("glDisable", GL_POLYGON_OFFSET_FILL),
						     gl_call("glEnable", GL_CULL_FACE)}));
	EXPECT_EQ(ctx_.pointer_owner, nullptr);
	EXPECT_EQ(OGL_shader::current_shader, nullptr);
	EXPECT_EQ(o_tex_2d[0], -1);

	// Again: only what the cache cannot know (the client arrays, and the
	// program the state call binds before it is put away).
	clear_calls();
	standard_ogl_state();
	EXPECT_EQ(count("glBindBuffer") + count("glEnable(") + count("glDisable("), 0u) << calls_text();
}

TEST_F(Draw2D, NormalColoursRestoreTheBlendFunction)
{
	OGL_nrml_colors();
	EXPECT_EQ(calls_text(), gl_call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) + "\n");
	EXPECT_EQ(OGL_nrml_colors, &OGL_nrml_colors_normal);
}

// ---------------------------------------------------------------------------
// The deferred list

void noop_sync(GLenum, void*) {}

TEST_F(Draw2D, TheDeferredListRunsItsCommandsInOrderThenForgetsThem)
{
	OGL_draw_context dc;
	EXPECT_EQ(dc.cur_color[0], -1.0f);
	EXPECT_EQ(dc.state_code, -1);
	EXPECT_GE(dc.layers.capacity(), 2u);
	dc.init(1024, 256);
	EXPECT_EQ(dc.context, &ctx_);
	EXPECT_EQ(count("glGenBuffers"), 2u);

	// Empty: no GL call.
	clear_calls();
	dc.flush_internal(true, true);
	EXPECT_TRUE(calls().empty());

	OGL_set_shader_sync_cb(noop_sync, nullptr);
	float* v = nullptr;
	unsigned int* i = nullptr;
	ASSERT_EQ(dc.vertices->get_memory(16, &v), 0);
	ASSERT_EQ(dc.indices->get_memory(6, &i), 0);
	OGL_draw_context::command_t colour{1, {}}, matrix{2, {}}, arrays{3, {}}, elements{4, {}};
	colour.payload.f[0] = 0.5f;
	colour.payload.f[1] = 0.25f;
	colour.payload.f[2] = 1.0f;
	colour.payload.f[3] = 0.75f;
	for (int k = 0; k < 16; ++k)
		matrix.payload.f[k] = float(k);
	arrays.payload.u[0] = GL_TRIANGLE_FAN;
	arrays.payload.i[1] = 4;
	arrays.payload.i[2] = 0;
	elements.payload.u[0] = GL_TRIANGLES;
	elements.payload.i[1] = 3;
	elements.payload.i[2] = 3;
	dc.commands = {colour, matrix, arrays, elements};
	dc.state_code = 7;
	dc.cur_color[0] = 1.0f;
	clear_calls();
	dc.flush_internal(false, true);
	EXPECT_EQ(calls(), (std::vector<std::string>{gl_call("glUnmapBuffer", GL_ARRAY_BUFFER),
						     gl_call("glUnmapBuffer", GL_ELEMENT_ARRAY_BUFFER),
						     gl_call("glVertexAttribPointer", 0, 2, GL_FLOAT, 0, 16, 0),
						     "glDisableVertexAttribArray(1)", "glDisableVertexAttribArray(2)",
						     gl_call("glVertexAttribPointer", 8, 2, GL_FLOAT, 0, 16, 8),
						     "glEnableVertexAttribArray(8)", "glDisableVertexAttribArray(9)",
						     "glDisableVertexAttribArray(10)", "glDisableVertexAttribArray(11)",
						     gl_call("glVertexAttrib4f", 2, 0.5f, 0.25f, 1.0f, 0.75f),
						     gl_call("glDrawArrays", GL_TRIANGLE_FAN, 0, 4),
						     gl_call("glDrawElements", GL_TRIANGLES, 3, GL_UNSIGNED_INT, 12)}));
	EXPECT_EQ(ctx_.modelview[5], 5.0f); // the matrix command loaded the current matrix
	EXPECT_TRUE(dc.commands.empty());
	EXPECT_EQ(dc.state_code, -1);
	EXPECT_EQ(dc.cur_color[0], -1.0f);

	// A text layer (with nothing in it here; text_test draws queued text):
	// the layers go, the text state and the colour come back.
	dc.layers.resize(1);
	OGL_Color4f(0.1f, 0.2f, 0.3f, 0.4f);
	clear_calls();
	dc.flush_internal(true, false);
	EXPECT_TRUE(dc.layers.empty());
	EXPECT_EQ(ctx_.blend, 1);
	EXPECT_EQ(calls().back(), gl_call("glVertexAttrib4f", 2, 0.1f, 0.2f, 0.3f, 0.4f));

	// A texture command binds its object on unit 0; after queued text the
	// current texture is bound again.
	TEX_obj tex(50, 9, 0x401, nullptr, 4, 4, 1, "queued");
	tex.loaded = 1;
	tex.vram_bytes = 48;
	OGL_draw_context::command_t bind{0, {}};
	bind.payload.texture = &tex;
	dc.commands = {bind};
	TEX_reset_bind();
	clear_calls();
	dc.flush_internal(false, false);
	EXPECT_EQ(count(gl_call("glBindTexture", GL_TEXTURE_2D, 9)), 1u);
	dc.layers.resize(1);
	dc.cur_texture = &tex;
	TEX_reset_bind();
	clear_calls();
	dc.flush_internal(true, true);
	EXPECT_EQ(calls().back(), gl_call("glBindTexture", GL_TEXTURE_2D, 9));
	EXPECT_EQ(dc.cur_texture, nullptr);

	// Killed: both buffers deleted; afterwards nothing reaches GL.
	clear_calls();
	dc.kill();
	EXPECT_EQ(count("glDeleteBuffers"), 2u);
	EXPECT_EQ(dc.vertices, nullptr);
	clear_calls();
	dc.kill();
	EXPECT_TRUE(calls().empty());
}

// ---------------------------------------------------------------------------
// A synthetic frame

// A page of the interface: the background, panels, a clipped list of lines,
// textured quads, a frame of lines around it.
void synthetic_frame()
{
	OGL_plot_back_col();
	for (int k = 0; k < 6; ++k)
		OGL_fillrect(k % 2 ? 47 : 52, k < 3 ? 1.0f : 0.5f, float(20 + 30 * k), 40, 25, 300);
	{
		OGL_nest_scissors clip;
		OGL_scissors_win(200, 100, 300, 200);
		for (int k = 0; k < 5; ++k)
			OGL_line(54, 1.0f, 200, float(110 + 10 * k), 600, float(110 + 10 * k));
		OGL_fillrect(66, 0.5f, 220, 150, 100, 12);
	}
	for (int k = 0; k < 3; ++k)
		OGL_2dquad(0, 61, 1.0f, float(600 + 40 * k), 500, 0, 0, float(600 + 40 * k), 532, 0, 1,
			   float(632 + 40 * k), 532, 1, 1, float(632 + 40 * k), 500, 1, 0, 1, 1);
	OGL_line(44, 1.0f, 10, 10, 1000, 10);
	OGL_line(44, 1.0f, 1000, 10, 1000, 750);
}

// A state-setting call that sets what the same call last set.
std::vector<std::string> redundant_state_calls(const std::vector<std::string>& calls)
{
	std::map<std::string, std::string> last;
	std::vector<std::string> redundant;
	for (const std::string& c : calls) {
		const size_t open = c.find('(');
		const std::string name = c.substr(0, open);
		const std::string args = c.substr(open + 1, c.size() - open - 2);
		std::string key, value;
		if (name == "glEnable" || name == "glDisable") {
			key = "cap " + args;
			value = name;
		} else if (name == "glEnableVertexAttribArray" || name == "glDisableVertexAttribArray") {
			key = "array " + args;
			value = name;
		} else if (name == "glBindBuffer" || name == "glVertexAttribPointer") {
			key = name + " " + args.substr(0, args.find(','));
			value = args;
		} else if (name == "glUseProgram" || name == "glScissor" || name == "glViewport" ||
			   name == "glDepthMask" || name == "glBlendFunc" || name == "glActiveTexture") {
			key = name;
			value = args;
		} else {
			continue;
		}
		auto it = last.find(key);
		if (it != last.end() && it->second == value)
			redundant.push_back(c);
		last[key] = value;
	}
	return redundant;
}

TEST_F(Draw2D, ASyntheticFrameMakesAFixedNumberOfCallsAndNoRedundantStateChange)
{
	colr.col_assign(43, 0.1f, 0.1f, 0.15f);
	// The first frame builds the shader variants and describes the layout.
	synthetic_frame();
	std::vector<size_t> per_frame;
	for (int f = 0; f < 40; ++f) { // enough to start the rings over
		clear_calls();
		synthetic_frame();
		per_frame.push_back(calls().size());
		EXPECT_EQ(redundant_state_calls(calls()), std::vector<std::string>()) << "frame " << f;
		EXPECT_EQ(count("glDraw"), 18u);
		// State changes: the program of the quads and back, the scissor
		// test on and off again (its rectangle is the one of the frame
		// before).
		EXPECT_EQ(count("glUseProgram"), 2u);
		EXPECT_EQ(count("glEnable(") + count("glDisable("), 2u) << calls_text();
		EXPECT_EQ(count("glScissor"), 0u);
		EXPECT_EQ(count("glVertexAttribPointer"), 0u);
		EXPECT_EQ(count("glShader") + count("glCompile") + count("glLink"), 0u);
	}
	// Each of the 18 primitives: its colour, the two rings mapped, flushed
	// and unmapped, the draw; a textured quad's 4 texture coordinates; the
	// two program changes, each followed by its two matrices; the scissor
	// test on and off.
	const size_t per_primitive = 1 + 2 + 4 + 1;
	const size_t expected = 18 * per_primitive + 3 * 4 + 2 * (1 + 2) + 2;
	for (size_t n : per_frame)
		EXPECT_EQ(n, expected);
}

} // namespace
