// The texture-binding cache over the recording GL table.

#include <gtest/gtest.h>

#include "core/OGL/OGL_extensions.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/tman.h"
#include "support/gl_fake.h"

using namespace test_support;

namespace {

class Binding : public testing::Test {
protected:
	void SetUp() override
	{
		FakeGL::get().reset();
		FakeGL::get().install();
		TEX_reset_bind();
		for (int& n : o_tex_2a)
			n = -1;
	}
	void TearDown() override
	{
		gKillTex.value = 0.0f;
		g_blank_gray = 0;
		TEX_reset_bind();
	}
	static std::string calls() { return FakeGL::get().calls_text(); }
};

TEST_F(Binding, TheCacheStartsUnknown)
{
	for (int u = 0; u < k_tex_bind_units; ++u)
		EXPECT_EQ(o_tex_2d[u] & o_tex_3d[u] & o_tex_cu[u] & o_tex_2a[u], -1) << u;
}

TEST_F(Binding, ANameAlreadyBoundOnAUnitCostsNothing)
{
	TEX_bind_ref(12, 2, 0, GL_TEXTURE_2D);
	TEX_bind_ref(12, 2, 0, GL_TEXTURE_2D);
	// Unit 2 is made active for the bind and unit 0 again after it.
	EXPECT_EQ(calls(), gl_call("glActiveTexture", GL_TEXTURE2) + "\n" +
				   gl_call("glBindTexture", GL_TEXTURE_2D, 12) + "\n" +
				   gl_call("glActiveTexture", GL_TEXTURE0) + "\n");
	EXPECT_EQ(o_tex_2d[2], 12);

	// After a reset the next bind reaches GL again.
	TEX_reset_bind();
	FakeGL::get().clear_calls();
	TEX_bind_ref(12, 2, 0, GL_TEXTURE_2D);
	EXPECT_EQ(FakeGL::get().count("glBindTexture"), 1u);
	EXPECT_EQ(FakeGL::get().calls.back(), gl_call("glActiveTexture", GL_TEXTURE0));
}

TEST_F(Binding, UnitZeroBindsOnTheActiveUnitAndEachTargetHasItsCache)
{
	TEX_bind_ref(5, 0, 0, GL_TEXTURE_2D);
	TEX_bind_ref(5, -1, 0, GL_TEXTURE_2D); // below 0 counts as unit 0
	TEX_bind_ref(5, 0, 0, GL_TEXTURE_CUBE_MAP);
	TEX_bind_ref(5, 0, 0, GL_TEXTURE_3D);
	TEX_bind_ref(5, 0, 0, GL_TEXTURE_2D_ARRAY_EXT);
	EXPECT_EQ(calls(), gl_call("glBindTexture", GL_TEXTURE_2D, 5) + "\n" +
				   gl_call("glBindTexture", GL_TEXTURE_CUBE_MAP, 5) + "\n" +
				   gl_call("glBindTexture", GL_TEXTURE_3D, 5) + "\n" +
				   gl_call("glBindTexture", GL_TEXTURE_2D_ARRAY_EXT, 5) + "\n");
	// The reset forgets 2-D, 3-D and cube maps, not array textures.
	TEX_reset_bind();
	EXPECT_EQ(o_tex_2d[0], -1);
	EXPECT_EQ(o_tex_3d[0], -1);
	EXPECT_EQ(o_tex_cu[0], -1);
	EXPECT_EQ(o_tex_2a[0], 5);
}

TEST_F(Binding, KillTexBindsTheBlankGreyInstead)
{
	g_blank_gray = 3;
	gKillTex.value = 1.0f;
	TEX_bind_ref(40, 1, 0, GL_TEXTURE_2D);
	TEX_bind_ref(989, 0, 0, GL_TEXTURE_2D); // the one name left alone
	EXPECT_EQ(calls(), gl_call("glActiveTexture", GL_TEXTURE1) + "\n" + gl_call("glBindTexture", GL_TEXTURE_2D, 3) +
				   "\n" + gl_call("glActiveTexture", GL_TEXTURE0) + "\n" +
				   gl_call("glBindTexture", GL_TEXTURE_2D, 989) + "\n");
}

} // namespace
