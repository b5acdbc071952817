// Spherical-harmonics sampling: the spiral, the projection of a constant, the
// sample set without its southern half, and the debugging picture with its
// texture (over the recording GL table).

#include <gtest/gtest.h>

#include <cmath>

#include "core/OGL/OGL_extensions.h"
#include "core/TEX/SH_sample.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/tman.h"
#include "support/gl_fake.h"

using test_support::FakeGL;
using test_support::gl_call;

namespace {

float one(const float*, void*)
{
	return 1.0f;
}

float z_only(const float* dir, void*)
{
	return dir[2];
}

class ShSampling : public testing::Test {
protected:
	void SetUp() override
	{
		sh_sample_count.value = 100.0f;
		sh_kill_below_horizon.value = 0.0f;
		sh_debug.value = 0.0f;
		sh_samples.clear();
	}
	void TearDown() override { SetUp(); }
};

// The picture's texture goes to the manager: a recording GL behind it.
class ShDebugPicture : public ShSampling {
protected:
	void SetUp() override
	{
		ShSampling::SetUp();
		FakeGL::get().reset();
		FakeGL::get().install();
		saved_ext_ = glExt;
		glExt.max_tex_size = 8192;
		scratch_array = scratch_array_storage;
		TEX_reset_bind();
	}
	void TearDown() override
	{
		if (tman.slots.size() > size_t(tman_slot_sh_debug) && tman.slots[tman_slot_sh_debug])
			tman.unload_texture(tman_slot_sh_debug);
		scratch_array = nullptr;
		glExt = saved_ext_;
		TEX_reset_bind();
		ShSampling::TearDown();
	}
	OGL_extensions saved_ext_;
};

TEST_F(ShSampling, SpiralRunsEvenlyFromPoleToPole)
{
	std::vector<SH_sample> s(100);
	SH_generate_random(s);
	for (size_t i = 0; i < s.size(); ++i) {
		EXPECT_NEAR(s[i].y, -0.99 + 0.02 * double(i), 1e-5) << i;
		EXPECT_NEAR(s[i].x * s[i].x + s[i].y * s[i].y + s[i].z * s[i].z, 1.0, 1e-5);
	}
	EXPECT_NEAR(s.front().y, -0.99, 1e-6);
	EXPECT_NEAR(s.back().y, 0.99, 1e-5);
}

TEST_F(ShSampling, ConstantProjectsOntoTheFirstCoefficientOnly)
{
	float c[16];
	SH_make_basis(one, c, nullptr);
	EXPECT_EQ(sh_samples.size(), 100u);
	EXPECT_NEAR(c[0], 12.566371 * 0.282094, 1e-4); // 3.5449
	EXPECT_NEAR(c[0], 3.5449, 1e-4);
	for (int i = 1; i < 16; ++i)
		EXPECT_NEAR(c[i], 0.0, 0.05) << i;

	// A linear function lands in its own band-1 coefficient.
	SH_make_basis(z_only, c, nullptr);
	EXPECT_NEAR(c[3], 0.488602 * 4.0 * M_PI / 3.0, 0.02); // the integral of z times basis 3
	EXPECT_NEAR(c[0], 0.0, 0.02);
}

TEST_F(ShSampling, WithoutTheSouthOnlyTheKeptSamplesCountAndTheSetIsRebuiltEachTime)
{
	sh_kill_below_horizon.value = 1.0f;
	float c[16];
	SH_make_basis(one, c, nullptr);
	const size_t kept = sh_samples.size();
	EXPECT_GT(kept, 30u);
	EXPECT_LT(kept, 100u);
	for (const SH_sample& s : sh_samples)
		EXPECT_GE(s.z, 0.0f);
	// Divided by the samples kept: the constant still gives 4 pi x 0.282094.
	EXPECT_NEAR(c[0], 3.5449, 1e-4);

	// Fewer than "sh/sample_count": the next call builds the set again, so
	// a spoiled set does not survive.
	for (SH_sample& s : sh_samples)
		s.basis[0] = 0.0f;
	SH_make_basis(one, c, nullptr);
	EXPECT_NEAR(c[0], 3.5449, 1e-4);

	// Whereas a full set is kept as it is.
	sh_kill_below_horizon.value = 0.0f;
	SH_make_basis(one, c, nullptr);
	ASSERT_EQ(sh_samples.size(), 100u);
	for (SH_sample& s : sh_samples)
		s.basis[0] = 0.0f;
	SH_make_basis(one, c, nullptr);
	EXPECT_EQ(c[0], 0.0f);
}

TEST_F(ShDebugPicture, ShowsTheFunctionsAndTheirRebuiltValues)
{
	sh_debug.value = 1.0f;
	float r[16], g[16], b[16];
	SH_make_basis_rgb(one, z_only, one, nullptr, nullptr, nullptr, r, g, b);
	EXPECT_EQ(scratch_dx, 1024);
	EXPECT_EQ(scratch_dy, 256);
	// Row 255 looks almost straight up (z near 1), row 0 straight down.
	const unsigned char* top_left = scratch_array + size_t(255) * 1024 * 3;
	EXPECT_EQ(top_left[0], 255);
	EXPECT_GE(top_left[1], 253);
	EXPECT_EQ(scratch_array[1], 0); // z below 0 is drawn as 0
	const unsigned char* top_right = top_left + 512 * 3;
	EXPECT_NEAR(top_right[0], 255, 2);
	EXPECT_NEAR(top_right[1], 255, 30); // rebuilt from 16 coefficients
}

TEST_F(ShDebugPicture, IsLoadedIntoTextureSlot4)
{
	float r[16], g[16], b[16];
	SH_make_basis_rgb(one, z_only, one, nullptr, nullptr, nullptr, r, g, b);
	EXPECT_EQ(FakeGL::get().count("glTexImage2D"), 0u); // not without "sh/debug"
	ASSERT_FALSE(tman.slots.size() > size_t(tman_slot_sh_debug) && tman.slots[tman_slot_sh_debug]);

	sh_debug.value = 1.0f;
	SH_make_basis_rgb(one, z_only, one, nullptr, nullptr, nullptr, r, g, b);
	ASSERT_GT(tman.slots.size(), size_t(tman_slot_sh_debug));
	const TEX_obj* t = tman.slots[tman_slot_sh_debug];
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->name, "debug_spectrum");
	EXPECT_EQ(t->flags, 0x600C01);
	EXPECT_EQ(t->source, 0);
	EXPECT_EQ(t->slices, 1);
	EXPECT_EQ(tman.tex_loaded(tman_slot_sh_debug), 1);
	EXPECT_EQ(tman.tex_dx_tot(tman_slot_sh_debug), 1024.0f);
	EXPECT_EQ(tman.tex_dy_tot(tman_slot_sh_debug), 256.0f);
	EXPECT_EQ(t->tex_format, GL_RGB);
	// The picture itself went up, clamped at the edges.
	const std::string upload =
		gl_call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB, 1024, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
	EXPECT_EQ(FakeGL::get().count(upload.substr(0, upload.size() - 5)), 1u) << FakeGL::get().calls_text();
	EXPECT_EQ(FakeGL::get().count(gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)),
		  1u);
}

} // namespace
