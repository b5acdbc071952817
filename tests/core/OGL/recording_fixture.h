#ifndef TESTS_CORE_OGL_RECORDING_FIXTURE_H
#define TESTS_CORE_OGL_RECORDING_FIXTURE_H

// The drawing layer over the recording GL table: a fresh state cache, the
// legacy shaders built from the bundle's real "legacy.glsl" (the table
// answers every compile and link with success), the map-range entry points
// present (streaming path 1) and the window geometry of a 1024 by 768 window
// with the main sub-window current. Tear-down releases what the static
// records made, as the program's shut-down does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_immediate.h"
#include "core/OGL/OGL_shader.h"
#include "core/OGL/OGL_vbo.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_fake.h"
#include "support/test_support.h"

namespace test_support {

class RecordingGL : public testing::Test {
protected:
	void SetUp() override
	{
		FakeGL::get().reset();
		FakeGL::get().install();
		saved_ext_ = glExt;
		glExt.glsl_version = 450;
		glExt.limited_glsl = 0;
		saved_wins_ = wins;
		wins = wins_class{};
		wins.pix_w = 1024;
		wins.pix_h = 768;
		UTL_set_resource_folder(resource_folder());
		OGL_setup_ctx_for_thread(&ctx_);
	}
	void TearDown() override
	{
		OGL_release_static_gl_objects();
		OGL_swap_ctx_for_thread(nullptr);
		UTL_set_resource_folder("");
		glExt = saved_ext_;
		wins = saved_wins_;
		g_vbo_stream_use_mbr.value = 1.0f;
	}

	// The calls recorded since the last clear.
	static const std::vector<std::string>& calls() { return FakeGL::get().calls; }
	static std::string calls_text() { return FakeGL::get().calls_text(); }
	static void clear_calls() { FakeGL::get().clear_calls(); }
	static size_t count(const std::string& prefix) { return FakeGL::get().count(prefix); }

	OGL_context ctx_;
	OGL_extensions saved_ext_;
	wins_class saved_wins_;
};

} // namespace test_support

#endif
