// The per-thread GL state cache, over the recording GL table.

#include <gtest/gtest.h>

#include <thread>

#include "core/OGL/OGL_context.h"
#include "support/gl_fake.h"

using namespace test_support;

namespace {

class Cache : public testing::Test {
protected:
	void SetUp() override
	{
		FakeGL::get().reset();
		FakeGL::get().install();
		OGL_setup_ctx_for_thread(&ctx_);
		FakeGL::get().clear_calls();
	}
	void TearDown() override { OGL_swap_ctx_for_thread(nullptr); }

	std::string calls() const { return FakeGL::get().calls_text(); }

	OGL_context ctx_;
};

TEST(CacheRecord, StartsWithTheDefaults)
{
	OGL_context c;
	EXPECT_EQ(c.dirty, 1);
	for (int i = 0; i < 16; ++i) {
		EXPECT_EQ(c.modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
		EXPECT_EQ(c.projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
	}
	EXPECT_EQ(c.cur_matrix, c.modelview);
	EXPECT_EQ(c.cur_stack, c.stack_storage);
	EXPECT_EQ(c.cur_depth, &c.modelview_depth);
	EXPECT_EQ(c.cur_capacity, 40);
	EXPECT_EQ(c.modelview_depth + c.projection_depth, 0);
	// The first scissor request always reaches GL.
	EXPECT_EQ(c.scissor[0], 0);
	EXPECT_EQ(c.scissor[1], 0);
	EXPECT_EQ(c.scissor[2], -1);
	EXPECT_EQ(c.scissor[3], -1);
	for (int v : c.viewport)
		EXPECT_EQ(v, 0);
	EXPECT_EQ(c.blend + c.depth_test + c.depth_mask + c.cull_disabled + c.scissor_test, 0);
	EXPECT_EQ(c.polygon_offset_fill, 0);
	EXPECT_EQ(c.framebuffer + c.array_buffer + c.element_buffer + c.vertex_array, 0u);
	EXPECT_EQ(c.pointer_owner, nullptr);
	EXPECT_EQ(c.sync_cb, nullptr);
	EXPECT_EQ(c.sync_arg, nullptr);
	for (float f : c.color)
		EXPECT_EQ(f, 0.0f);
	EXPECT_EQ(c.owned, 0);
	EXPECT_EQ(__g_gl.dirty, 1);
	EXPECT_EQ(__g_gl.cur_matrix, __g_gl.modelview);
}

TEST_F(Cache, Color4fIsOneAttributeCallAndIsKept)
{
	OGL_Color4f(1.0f, 0.5f, 0.25f, 0.75f);
	EXPECT_EQ(calls(), gl_call("glVertexAttrib4f", 2, 1.0f, 0.5f, 0.25f, 0.75f) + "\n");
	EXPECT_EQ(ctx_.color[0], 1.0f);
	EXPECT_EQ(ctx_.color[1], 0.5f);
	EXPECT_EQ(ctx_.color[2], 0.25f);
	EXPECT_EQ(ctx_.color[3], 0.75f);

	// The attribute's value is lost after a draw from an enabled colour
	// array, so the same colour is sent again.
	FakeGL::get().clear_calls();
	OGL_Color4f(1.0f, 0.5f, 0.25f, 0.75f);
	EXPECT_EQ(FakeGL::get().count("glVertexAttrib4f(2,"), 1u);
}

TEST_F(Cache, TexCoord2fIsAttributeEight)
{
	OGL_TexCoord2f(0.25f, 1.0f);
	EXPECT_EQ(calls(), gl_call("glVertexAttrib2f", 8, 0.25f, 1.0f) + "\n");
	EXPECT_EQ(ctx_.texcoord[0], 0.25f);
	EXPECT_EQ(ctx_.texcoord[1], 1.0f);
}

// Each cached writer: the first change reaches GL once, the same value again
// reaches nothing, and a call behind the cache's back is what it remembers.
struct WriterCase {
	const char* what;
	std::function<void(OGL_context&)> write;
	std::string expect;
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
	*os << c.what;
}

class CacheWriter : public Cache, public testing::WithParamInterface<WriterCase> {};

TEST_P(CacheWriter, ReachesGLOnlyOnAChange)
{
	const WriterCase& c = GetParam();
	c.write(ctx_);
	EXPECT_EQ(calls(), c.expect + "\n");
	FakeGL::get().clear_calls();
	c.write(ctx_);
	c.write(ctx_);
	EXPECT_EQ(calls(), "");
}

INSTANTIATE_TEST_SUITE_P(
	All, CacheWriter,
	testing::Values(
		WriterCase{"blend on", [](OGL_context& c) { c.set_blend(true); }, gl_call("glEnable", GL_BLEND)},
		WriterCase{"depth test on", [](OGL_context& c) { c.set_depth_test(true); },
			   gl_call("glEnable", GL_DEPTH_TEST)},
		WriterCase{"depth writes on", [](OGL_context& c) { c.set_depth_mask(true); },
			   gl_call("glDepthMask", GL_TRUE)},
		WriterCase{"culling off", [](OGL_context& c) { c.set_cull(false); },
			   gl_call("glDisable", GL_CULL_FACE)},
		WriterCase{"polygon offset on", [](OGL_context& c) { c.set_polygon_offset_fill(true); },
			   gl_call("glEnable", GL_POLYGON_OFFSET_FILL)},
		WriterCase{"scissor test on", [](OGL_context& c) { c.set_scissor_test(true); },
			   gl_call("glEnable", GL_SCISSOR_TEST)},
		WriterCase{"scissor rectangle", [](OGL_context& c) { c.set_scissor_rect(10, 20, 16, 26); },
			   gl_call("glScissor", 10, 20, 6, 6)},
		WriterCase{"inverted scissor rectangle", [](OGL_context& c) { c.set_scissor_rect(10, 20, 4, 26); },
			   gl_call("glScissor", 10, 20, 0, 6)},
		WriterCase{"viewport", [](OGL_context& c) { c.set_viewport(0, 0, 1024, 768); },
			   gl_call("glViewport", 0, 0, 1024, 768)},
		WriterCase{"array buffer", [](OGL_context& c) { c.bind_array_buffer(7); },
			   gl_call("glBindBuffer", GL_ARRAY_BUFFER, 7)},
		WriterCase{"element buffer", [](OGL_context& c) { c.bind_element_buffer(9); },
			   gl_call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 9)},
		WriterCase{"framebuffer", [](OGL_context& c) { c.bind_framebuffer(3); },
			   gl_call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 3)}));

TEST_F(Cache, StartStateMatchesTheWindowSoNothingIsSentForIt)
{
	// The window starts with blending, depth test and writes, scissor off and
	// culling on: asking for exactly that costs nothing.
	ctx_.set_blend(false);
	ctx_.set_depth_test(false);
	ctx_.set_depth_mask(false);
	ctx_.set_scissor_test(false);
	ctx_.set_cull(true);
	ctx_.set_polygon_offset_fill(false);
	ctx_.bind_array_buffer(0);
	ctx_.bind_element_buffer(0);
	ctx_.bind_framebuffer(0);
	EXPECT_EQ(calls(), "");
}

TEST(CacheThreads, SwapOnAFreshThreadReturnsNull)
{
	OGL_context mine;
	OGL_context* before = reinterpret_cast<OGL_context*>(1);
	OGL_context* after_swap = nullptr;
	std::thread t([&] {
		before = OGL_swap_ctx_for_thread(&mine);
		after_swap = OGL_current_ctx();
	});
	t.join();
	EXPECT_EQ(before, nullptr);
	EXPECT_EQ(after_swap, &mine);
}

TEST(CacheThreads, EachThreadSeesItsOwnRecord)
{
	OGL_context main_record;
	OGL_setup_ctx_for_thread(&main_record);
	OGL_context* seen = nullptr;
	std::thread t([&] {
		OGL_context* own = OGL_setup_ctx_for_thread(nullptr);
		EXPECT_EQ(own->owned, 1);
		EXPECT_EQ(own->dirty, 1);
		seen = OGL_current_ctx();
		EXPECT_NE(seen, &main_record);
		OGL_cleanup_ctx_for_thread();
	});
	t.join();
	EXPECT_EQ(OGL_current_ctx(), &main_record);
	OGL_swap_ctx_for_thread(nullptr);
}

TEST(CacheThreads, CleanupDeletesOnlyAnOwnedRecord)
{
	// A record installed by its owner (the main window's) is left alone.
	OGL_setup_ctx_for_thread(&__g_gl);
	__g_gl.blend = 1;
	OGL_cleanup_ctx_for_thread();
	EXPECT_EQ(OGL_current_ctx(), &__g_gl);
	EXPECT_EQ(__g_gl.blend, 1);
	__g_gl.blend = 0;

	// A worker's own record is deleted (LeakSanitizer would report it
	// otherwise) and the worker keeps no dangling pointer to it.
	OGL_context* left = reinterpret_cast<OGL_context*>(1);
	std::thread t([&] {
		OGL_setup_ctx_for_thread(nullptr);
		OGL_cleanup_ctx_for_thread();
		left = OGL_current_ctx();
	});
	t.join();
	EXPECT_EQ(left, nullptr);
	OGL_swap_ctx_for_thread(nullptr);
}

TEST(CacheThreads, SetupWithARecordTakesOverItsOwnership)
{
	OGL_context c;
	c.owned = 1;
	EXPECT_EQ(OGL_setup_ctx_for_thread(&c), &c);
	EXPECT_EQ(c.owned, 0);
	OGL_cleanup_ctx_for_thread(); // not owned: must not delete a stack object
	EXPECT_EQ(OGL_current_ctx(), &c);
	OGL_swap_ctx_for_thread(nullptr);
}

} // namespace
