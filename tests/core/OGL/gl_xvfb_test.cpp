// The GL layer on a real context: Mesa's llvmpipe under Xvfb, as it comes and
// with Mesa's version overrides (separate CTest entries set them):
//   GLContext    no override: OpenGL 4.5 compatibility, GLSL 4.50
//   GLContext21  MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120
//   GLContext20  MESA_GL_VERSION_OVERRIDE=2.0
//   GLShaders    run with no override and with the 2.1 one
// Drawing tests write their screenshots to <build>/test_screens/.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_shader.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/alert_hook.h"
#include "support/gl_window.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

std::vector<std::string> g_alerts;

// The log from before the window was made (detection writes its report
// then), and every alert shown.
LogCapture& process_log()
{
	// Built once by a lambda and never freed, so one capture lasts for the whole process and sees
	// every test's log; the first call also sends every alert into g_alerts.
	static LogCapture* log = [] {
		auto* l = new LogCapture;
		test_support::set_alert_hook([](const std::string& t) { g_alerts.push_back(t); });
		return l;
	}();
	return *log;
}

bool open_gl()
{
	// The capture is started before the window opens, because detection writes its report while
	// the window is being made.
	process_log();
	return gl_window_open();
}

std::string env(const char* name)
{
	// An unset variable reads as an empty string, so "no override" and "set to empty" compare the
	// same.
	const char* v = getenv(name);
	return v ? v : "";
}

// ---------------------------------------------------------------------------
// Detection

TEST(GLContext, LlvmpipeIsADX11ClassCardWithTheMapRange)
{
	// Detection must see no version override here, so the CTest entry that sets one cannot run
	// this test and report wrong expectations.
	ASSERT_EQ(env("MESA_GL_VERSION_OVERRIDE"), "") << "this test wants Mesa as it comes";
	ASSERT_TRUE(open_gl());
	EXPECT_EQ(glExt.gl_version, 450) << glExt.version;
	EXPECT_EQ(glExt.glsl_version, 450);
	EXPECT_EQ(glExt.card_class, 3);
	EXPECT_NE(glExt.glMapBufferRange, nullptr);
	EXPECT_NE(glExt.glFlushMappedBufferRange, nullptr);
	EXPECT_EQ(glExt.glBufferParameteriAPPLE, nullptr);
	EXPECT_EQ(glExt.threaded_avail, 0);
	EXPECT_EQ(glExt.limited_glsl, 0);
	EXPECT_NE(glExt.glBindVertexArray, nullptr);
	EXPECT_NE(__g_gl.vertex_array, 0u);
	EXPECT_NE(__g_gl.queries[11], 0u);
	// gtest builds the streamed message only when the expectation fails, so g_alerts[0] is read
	// only when the list holds at least one alert.
	EXPECT_TRUE(g_alerts.empty()) << g_alerts[0];
	const std::string log = process_log().text();
	EXPECT_NE(log.find("OpenGL Render    : llvmpipe"), std::string::npos) << log;
	EXPECT_NE(log.find("This video card is: DX10 or 11 - With instancing (found glMapBufferRange)\n"),
		  std::string::npos)
		<< log;
	EXPECT_EQ(log.find("WARNING: extension missing proc"), std::string::npos) << log;
	EXPECT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
}

// Each cached flag in the context is compared with what GL itself reports, so a cache that starts
// out of step with the driver shows up here.
TEST(GLContext, TheCacheStartsTrue)
{
	ASSERT_TRUE(open_gl());
	OGL_context* c = OGL_current_ctx();
	ASSERT_EQ(c, &__g_gl);
	GLboolean b = 0;
	glExt.glGetBooleanv(GL_BLEND, &b);
	EXPECT_EQ(bool(b), bool(c->blend));
	glExt.glGetBooleanv(GL_DEPTH_TEST, &b);
	EXPECT_EQ(bool(b), bool(c->depth_test));
	glExt.glGetBooleanv(GL_DEPTH_WRITEMASK, &b);
	EXPECT_EQ(bool(b), bool(c->depth_mask));
	glExt.glGetBooleanv(GL_CULL_FACE, &b);
	// The context keeps culling as cull_disabled, so its negation is what GL_CULL_FACE should
	// report.
	EXPECT_EQ(bool(b), !c->cull_disabled);
	glExt.glGetBooleanv(GL_SCISSOR_TEST, &b);
	EXPECT_EQ(bool(b), bool(c->scissor_test));
	GLint bound = -1;
	glExt.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
	EXPECT_EQ(GLuint(bound), c->array_buffer);
}

// The rows of detection's table above 2.1, as the extension column alone
// decides them at 2.1.
struct ExtensionRow {
	// A pointer to an int member of OGL_extensions, read through glExt.*flag, so one loop can
	// check every row.
	int OGL_extensions::*flag;
	const char* name;
	const char* ext1;
	// Second extension that may also set the flag; nullptr when there is none.
	const char* ext2;
};

TEST(GLContext21, FlagsComeFromTheExtensionColumn)
{
	ASSERT_EQ(env("MESA_GL_VERSION_OVERRIDE"), "2.1") << "run with MESA_GL_VERSION_OVERRIDE=2.1";
	ASSERT_TRUE(open_gl());
	EXPECT_EQ(glExt.gl_version, 210) << glExt.version;
	const std::string ext = glExt.extensions;
	// The null check lets rows with no second extension count as absent. Matching is by substring
	// within the driver's extension string.
	auto has = [&](const char* e) { return e && ext.find(e) != std::string::npos; };
	const ExtensionRow rows[] = {
		{&OGL_extensions::gpu_shad4_avail, "gpu_shad4_avail", "GL_EXT_gpu_shader4", nullptr},
		{&OGL_extensions::sync_avail, "sync", "GL_ARB_sync", nullptr},
		{&OGL_extensions::seamless_avail, "seamless_avail", "GL_ARB_seamless_cube_map", nullptr},
		{&OGL_extensions::timer_avail, "timer_avail", "GL_EXT_timer_query", "GL_ARB_timer_query"},
		{&OGL_extensions::copy_buf_avail, "copy_buf_avail", "GL_ARB_copy_buffer", nullptr},
		{&OGL_extensions::array_tex_avail, "array_tex_avail", "GL_EXT_texture_array", nullptr},
		{&OGL_extensions::frameblit_avail, "frameblit_avail", "GL_EXT_framebuffer_blit",
		 "GL_ARB_framebuffer_object"},
		{&OGL_extensions::drawbuf2_avail, "drawbuf2_avail", "GL_EXT_draw_buffers2", nullptr},
		{&OGL_extensions::packed_stencil, "packed_stencil", "GL_EXT_packed_depth_stencil", nullptr},
		{&OGL_extensions::tex_float_avail, "tex_float_avail", "GL_ARB_texture_float", nullptr},
		{&OGL_extensions::texture_rg, "texture_rg", "GL_ARB_texture_rg", nullptr},
		{&OGL_extensions::framebuffer_srgb, "framebuffer_srgb", "GL_ARB_framebuffer_sRGB",
		 "GL_EXT_framebuffer_sRGB"},
		{&OGL_extensions::ubo_avail, "ubo_avail", "GL_ARB_uniform_buffer_object", nullptr},
		{&OGL_extensions::gshader_avail, "gshader_avail", "GL_ARB_geometry_shader4", "GL_EXT_geometry_shader4"},
		{&OGL_extensions::instance_avail, "instance_avail", "GL_ARB_instanced_arrays", nullptr},
		{&OGL_extensions::debug_avail, "debug_avail", "ARB_debug_output", nullptr},
	};
	for (const ExtensionRow& r : rows)
		EXPECT_EQ(glExt.*r.flag, int(has(r.ext1) || has(r.ext2))) << r.name;
	// pbo_avail comes from the version number, not from the table, so it is checked apart from the
	// rows.
	EXPECT_EQ(glExt.pbo_avail, 1); // by version
	// Under this entry the GLSL override is optional: 120 when it is set, otherwise Mesa's own
	// 450.
	EXPECT_EQ(glExt.glsl_version, env("MESA_GLSL_VERSION_OVERRIDE") == "120" ? 120 : 450);
	// Below 3.0 vertex arrays and the map range come from their extensions.
	EXPECT_EQ(glExt.glGenVertexArrays != nullptr, has("GL_ARB_vertex_array_object"));
	EXPECT_EQ(glExt.glMapBufferRange != nullptr, has("GL_ARB_map_buffer_range"));
	EXPECT_TRUE(g_alerts.empty()) << g_alerts[0];
	const std::string log = process_log().text();
	EXPECT_NE(log.find("OpenGL Version   : 2.1 Mesa"), std::string::npos) << log;
	EXPECT_EQ(log.find("WARNING: extension missing proc"), std::string::npos) << log;
}

TEST(GLContext20, TheDriverAlertEndsAnUnattendedRun)
{
	ASSERT_EQ(env("MESA_GL_VERSION_OVERRIDE"), "2.0") << "run with MESA_GL_VERSION_OVERRIDE=2.0";
	TempDir dir;
	// Detection is expected to end the process, so it runs in a child and only the exit status and
	// the log file it wrote are checked.
	const int status = run_in_child([&] {
		aviorel_log_start();
		xer.open(dir / "log.txt");
		const char* argv[] = {"aviorel", "--qa_script"};
		// --qa_script is the flag under which the driver alert ends the run instead of waiting on
		// a user.
		cmdline.parse(2, argv);
		gl_window_open();
		printf("detection returned\n");
	});
	// Exit status 1 is what the child must return once detection stops the run.
	EXPECT_EQ(status, 1);
	const std::string log = read_file(dir / "log.txt");
	EXPECT_NE(log.find("WARNING: extension missing proc glUniformMatrix4x3fv.  This is a problem with your video "
			   "driver.\n"),
		  std::string::npos)
		<< log;
	EXPECT_NE(log.find("E/SYS: | Aviorel requires at least an OpenGL 2.0 driver to run.\n"), std::string::npos)
		<< log;
	// The error line also names the source file it came from, so only that prefix is matched.
	EXPECT_NE(log.find("E/SYS: | (OGL_extensions.cpp:"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------
// Shaders

// Alerts are failures here: the build must not stop at one.
class GLShaders : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(open_gl());
		// Any alert during a shader test throws, which turns it into a failure instead of a dialog
		// that halts the build.
		test_support::set_alert_hook([](const std::string& t) { throw std::runtime_error("alert: " + t); });
		// Kept so TearDown can undo tests that force another GLSL version.
		saved_glsl_ = glExt.glsl_version;
	}
	void TearDown() override
	{
		// Unbinds first so no program from this test stays bound for the next one.
		OGL_shader::unbind_shaders();
		glExt.glsl_version = saved_glsl_;
		// The hook goes back to collecting into g_alerts, as process_log first set it, and the
		// resource folder goes back to the default that ABrokenShaderIsLoggedThenAlerted replaces.
		test_support::set_alert_hook([](const std::string& t) { g_alerts.push_back(t); });
		UTL_set_resource_folder(resource_folder());
	}
	int saved_glsl_ = 0;
};

void build_every_variant(const char* version_line)
{
	std::unique_ptr<OGL_shader_conditional> legacy(OGL_legacy_family_create());
	std::unique_ptr<OGL_shader_conditional> font(OGL_font_family_create());
	int built = 0;
	// The legacy family has ids 0 to 143; binding each one builds its program, and with the two
	// font ids the count reaches 146.
	for (uint64_t id = 0; id < 144; ++id, ++built)
		legacy->bind(id);
	for (uint64_t id = 0; id < 2; ++id, ++built)
		font->bind(id);
	EXPECT_EQ(built, 146);
	for (uint64_t id = 0; id < 144; ++id) {
		GLint linked = 0;
		glExt.glGetProgramiv(legacy->cache_from_id(id)->program, GL_LINK_STATUS, &linked);
		EXPECT_EQ(linked, GL_TRUE) << id;
		// Every variant takes positions at slot 0 and its matrix by name.
		EXPECT_EQ(legacy->cache_from_id(id)->attribute_locs[0], 0) << id;
		// A result of -1 would mean the linker dropped the uniform or the name does not match.
		EXPECT_NE(legacy->get_uniform_loc(id, k_legacy_u_mvp_matrix), -1) << id;
	}
	// Flags follow the FOG, TU, GAMMA, LIT, TONE, ALPHA order, so this is the variant with one
	// texture unit, the one that declares tex0.
	const int textured[6] = {0, 1, 0, 0, 0, 0};
	EXPECT_NE(legacy->get_uniform_loc(legacy->id_from_flags(textured), k_legacy_u_tex0), -1);
	EXPECT_NE(font->get_uniform_loc(1, k_font_u_tex), -1);
	// The version line the driver's GLSL asks for.
	GLint length = 0;
	const GLuint vs = legacy->cache_from_id(0)->vertex_shader;
	glExt.glGetShaderiv(vs, GL_SHADER_SOURCE_LENGTH, &length);
	// One extra byte leaves room for the terminating null that glGetShaderSource writes.
	std::string text(size_t(length) + 1, '\0');
	glExt.glGetShaderSource(vs, length + 1, nullptr, text.data());
	// Only the start of the source is compared, the version line and the defines that follow it,
	// which depend on the GLSL version detected.
	EXPECT_EQ(text.compare(0, strlen(version_line), version_line), 0) << text.substr(0, 80);
	EXPECT_EQ(glExt.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLShaders, AllVariantsCompileAndLink)
{
	const bool glsl120 = env("MESA_GLSL_VERSION_OVERRIDE") == "120";
	ASSERT_EQ(glExt.glsl_version, glsl120 ? 120 : 450);
	build_every_variant(glsl120 ? "#version 120\n#define VSHADER 1\n"
				    : "#version 150 compatibility\n#define VSHADER 1\n");
}

TEST_F(GLShaders, AllVariantsCompileAndLinkAsGlsl110)
{
	// Forcing 110 makes the build take the path with no version line even though the driver
	// supports more.
	glExt.glsl_version = 110; // a driver that takes no version line
	build_every_variant("#define VSHADER 1\n#define GSHADER 0\n");
}

// Writes the quad (x, y, w, h) with texture coordinates 0..1 into a buffer
// and draws it with the program in use; colour, normal and border colour are
// the attributes' current values.
class Quads {
public:
	Quads() { glExt.glGenBuffers(1, &vbo_); }
	~Quads() { glExt.glDeleteBuffers(1, &vbo_); }

	void draw(float x, float y, float w, float h)
	{
		// Four vertices of four floats each, (x, y, s, t), in fan order: lower left, upper left,
		// upper right, lower right. The stride is therefore 16 bytes, and texture coordinates
		// start at byte 8.
		const float v[16] = {x, y, 0, 0, x, y + h, 0, 1, x + w, y + h, 1, 1, x + w, y, 1, 0};
		OGL_context* c = OGL_current_ctx();
		// Binding through the context keeps its cached array_buffer equal to GL's binding.
		c->bind_array_buffer(vbo_);
		glExt.glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
		// Attribute 0 takes positions. Attribute 8 takes texture coordinates and is enabled only
		// for this draw.
		glExt.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
		glExt.glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
		glExt.glEnableVertexAttribArray(8);
		glExt.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
		// Attribute 8 is left disabled after each draw, so later draws read its current value
		// instead of this buffer.
		glExt.glDisableVertexAttribArray(8);
	}

private:
	GLuint vbo_ = 0;
};

GLuint make_texture(GLenum internal, GLenum format, int w, int h, const std::vector<unsigned char>& texels)
{
	GLuint t = 0;
	glExt.glGenTextures(1, &t);
	glExt.glBindTexture(GL_TEXTURE_2D, t);
	// Nearest filtering and clamping make each texel fill an exact block of screen pixels, so the
	// probes below land on single texels.
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glExt.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, texels.data());
	return t;
}

void load_ortho(OGL_shader_conditional& family, uint64_t id, int mvp_index)
{
	const float w = k_gl_window_width, h = k_gl_window_height;
	// Column-major orthographic matrix mapping the window's pixels to clip space, with z negated.
	// For example x = w gives 2/w * w - 1 = 1, and x = 0 gives -1.
	const float m[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
	glExt.glUniformMatrix4fv(family.get_uniform_loc(id, mvp_index), 1, GL_FALSE, m);
}

struct Rgba {
	int r, g, b, a;
};

Rgba pixel(const std::vector<unsigned char>& frame, int x, int y)
{
	// Rows of four bytes per pixel. Row y starts at y * width * 4, and y counts upward from the
	// bottom, as in the quad coordinates under load_ortho.
	const unsigned char* p = &frame[(size_t(y) * k_gl_window_width + x) * 4];
	return {p[0], p[1], p[2], p[3]};
}

// Red, green and blue may each be off by 3, allowing for rounding in the rasteriser; alpha is not
// checked.
#define EXPECT_RGB(frame, x, y, R, G, B)                                                                               \
	do {                                                                                                           \
		const Rgba px_ = pixel(frame, x, y);                                                                   \
		EXPECT_NEAR(px_.r, R, 3) << "at " << (x) << "," << (y);                                                \
		EXPECT_NEAR(px_.g, G, 3) << "at " << (x) << "," << (y);                                                \
		EXPECT_NEAR(px_.b, B, 3) << "at " << (x) << "," << (y);                                                \
	} while (0)

TEST_F(GLShaders, LegacyAndFontVariantsDrawWhatTheySay)
{
	OGL_extensions& g = glExt;
	g.glViewport(0, 0, k_gl_window_width, k_gl_window_height);
	g.glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
	g.glClear(GL_COLOR_BUFFER_BIT);

	// Unit 0: a 2 by 2 checker of white and green; unit 1: flat grey.
	g.glActiveTexture(GL_TEXTURE1);
	const GLuint grey = make_texture(GL_RGBA, GL_RGBA, 1, 1, {128, 128, 128, 255});
	g.glActiveTexture(GL_TEXTURE0);
	const GLuint checker = make_texture(GL_RGBA, GL_RGBA, 2, 2,
					    {255, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255});
	// Alphas 0, 100, 140 and 255, left to right.
	const GLuint ramp =
		make_texture(GL_RGBA, GL_RGBA, 4, 1, {255, 0, 0, 0, 255, 0, 0, 100, 255, 0, 0, 140, 255, 0, 0, 255});

	std::unique_ptr<OGL_shader_conditional> legacy(OGL_legacy_family_create());
	Quads quads;
	// The flags array follows the enum below. Each call binds that variant and loads its matrices,
	// sampler units and a gamma pair.
	auto legacy_variant = [&](std::array<int, 6> v) {
		const uint64_t id = legacy->id_from_flags(v.data());
		legacy->bind(id);
		load_ortho(*legacy, id, k_legacy_u_mvp_matrix);
		OGL_shader* s = legacy->cache_from_id(id);
		s->set_uniform_1i(k_legacy_u_tex0, 0);
		s->set_uniform_1i(k_legacy_u_tex1, 1);
		s->set_uniform_2f(k_legacy_u_gamma, 2.0f, 0.5f);
		// The context's modelview is sent as it stands.
		glExt.glUniformMatrix4fv(legacy->get_uniform_loc(id, k_legacy_u_modelview_matrix), 1, GL_FALSE,
					 __g_gl.modelview);
	};
	enum { FOG, TU, GAMMA, LIT, TONE, ALPHA };

	// Row 1 (y 600..700): colour; colour x checker; colour x checker x grey.
	OGL_Color4f(1.0f, 0.5f, 0.25f, 1.0f);
	legacy_variant({0, 0, 0, 0, 0, 0});
	quads.draw(20, 600, 100, 100);
	OGL_Color4f(1.0f, 1.0f, 1.0f, 1.0f);
	g.glBindTexture(GL_TEXTURE_2D, checker);
	legacy_variant({0, 1, 0, 0, 0, 0});
	quads.draw(140, 600, 100, 100);
	legacy_variant({0, 2, 0, 0, 0, 0});
	// Sets the current value of attribute 9 for the two-unit variant. The grey texture has a
	// single texel, so any coordinate samples 128.
	g.glVertexAttrib2f(9, 0.5f, 0.5f);
	quads.draw(260, 600, 100, 100);

	// Row 2 (y 450..550): alpha test 1 and 2 over the ramp.
	g.glBindTexture(GL_TEXTURE_2D, ramp);
	// The ramp quad is 200 pixels wide over four texels, so each texel covers 50 pixels: x 45, 95,
	// 145 and 195 fall on alphas 0, 100, 140 and 255.
	legacy_variant({0, 1, 0, 0, 0, 1});
	quads.draw(20, 450, 200, 100);
	legacy_variant({0, 1, 0, 0, 0, 2});
	quads.draw(240, 450, 200, 100);

	// Row 3 (y 300..400): gamma, tone mapping, lighting from the front and
	// from the side, fog at eye distance 0.
	OGL_Color4f(0.5f, 0.5f, 0.5f, 1.0f);
	legacy_variant({0, 0, 1, 0, 0, 0});
	quads.draw(20, 300, 100, 100);
	OGL_Color4f(2.0f, 1.0f, 0.5f, 1.0f);
	legacy_variant({0, 0, 0, 0, 1, 0});
	quads.draw(140, 300, 100, 100);
	OGL_Color4f(1.0f, 1.0f, 1.0f, 1.0f);
	// Sets the current normal through attribute 1, since the quad's buffer gives no normals.
	g.glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
	legacy_variant({0, 0, 0, 1, 0, 0});
	quads.draw(260, 300, 100, 100);
	g.glVertexAttrib3f(1, 1.0f, 0.0f, 0.0f);
	quads.draw(380, 300, 100, 100);
	OGL_Color4f(0.25f, 0.75f, 1.0f, 1.0f);
	legacy_variant({1, 0, 0, 0, 0, 0});
	quads.draw(500, 300, 100, 100);

	// Row 4 (y 100..200): text, blended. One-channel atlas: coverage 255 | 0.
	std::unique_ptr<OGL_shader_conditional> font(OGL_font_family_create());
	// Blending is turned on through the context so its cached flag stays in step with GL.
	__g_gl.set_blend(true);
	const GLuint alpha_atlas = make_texture(GL_ALPHA, GL_ALPHA, 2, 1, {255, 0});
	font->bind(0);
	load_ortho(*font, 0, k_font_u_mvp_matrix);
	font->cache_from_id(0)->set_uniform_1i(k_font_u_tex, 0);
	OGL_Color4f(1.0f, 1.0f, 0.0f, 1.0f);
	quads.draw(20, 100, 200, 100);
	// Two channels, premultiplied: (glyph, outline) = (1,1) (0,1) (0,0) (0.5,1).
	g.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	// Four texels of 100 pixels across a 400-pixel quad, so x 290, 390, 490 and 590 each fall on
	// one of them.
	const GLuint rg_atlas = make_texture(GL_RG8, GL_RG, 4, 1, {255, 255, 0, 255, 0, 0, 128, 255});
	font->bind(1);
	load_ortho(*font, 1, k_font_u_mvp_matrix);
	font->cache_from_id(1)->set_uniform_1i(k_font_u_tex, 0);
	OGL_Color4f(1.0f, 1.0f, 1.0f, 1.0f);
	g.glVertexAttrib4f(9, 0.0f, 0.0f, 1.0f, 1.0f); // the border colour
	quads.draw(240, 100, 400, 100);
	g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	__g_gl.set_blend(false);
	ASSERT_EQ(g.glGetError(), GLenum(GL_NO_ERROR));

	// The frame is read before the swap, while the back buffer still holds this drawing.
	const std::vector<unsigned char> frame = gl_read_pixels(0, 0, k_gl_window_width, k_gl_window_height);
	const std::string shot =
		write_png_screenshot(std::string("legacy_and_font_glsl") + std::to_string(glExt.glsl_version),
				     k_gl_window_width, k_gl_window_height, frame);
	gl_swap();

	EXPECT_RGB(frame, 70, 650, 255, 128, 64);   // flat colour
	EXPECT_RGB(frame, 165, 625, 255, 255, 255); // checker, lower left texel
	EXPECT_RGB(frame, 215, 625, 0, 255, 0);	    // lower right
	EXPECT_RGB(frame, 285, 625, 128, 128, 128); // white x grey
	EXPECT_RGB(frame, 335, 625, 0, 128, 0);	    // green x grey
	// Alpha test 1 drops alpha below 0.5; 2 drops alpha 0 only.
	EXPECT_RGB(frame, 45, 500, 51, 51, 51);
	EXPECT_RGB(frame, 95, 500, 51, 51, 51);
	EXPECT_RGB(frame, 145, 500, 255, 0, 0);
	EXPECT_RGB(frame, 195, 500, 255, 0, 0);
	EXPECT_RGB(frame, 265, 500, 51, 51, 51);
	EXPECT_RGB(frame, 315, 500, 255, 0, 0);
	EXPECT_RGB(frame, 365, 500, 255, 0, 0);
	// The colour 0.5 under the gamma pair gives 0.25, which is 64.
	EXPECT_RGB(frame, 70, 350, 64, 64, 64);	    // 0.5 ^ 2
	EXPECT_RGB(frame, 190, 350, 255, 128, 64);  // (2, 1, 0.5) scaled back
	EXPECT_RGB(frame, 310, 350, 255, 255, 255); // lit from the front
	// The normal (1, 0, 0) gets no direct light, leaving a quarter of white: 64.
	EXPECT_RGB(frame, 430, 350, 64, 64, 64);    // from the side: the ambient quarter
	// The fog variant at distance 0 leaves the colour (0.25, 0.75, 1) unchanged: 64, 191, 255.
	EXPECT_RGB(frame, 550, 350, 64, 191, 255);  // no fog at the eye
	EXPECT_RGB(frame, 70, 150, 255, 255, 0);    // glyph
	EXPECT_RGB(frame, 170, 150, 51, 51, 51);    // no coverage
	EXPECT_RGB(frame, 290, 150, 255, 255, 255); // glyph over its border
	EXPECT_RGB(frame, 390, 150, 0, 0, 255);	    // border alone
	EXPECT_RGB(frame, 490, 150, 51, 51, 51);    // nothing
	// Half a glyph over a full border: white at 0.5 plus blue times 0.5 gives 128, 128, 255.
	EXPECT_RGB(frame, 590, 150, 128, 128, 255); // half glyph over the border
	std::printf("screenshot: %s\n", shot.c_str());

	g.glDeleteTextures(1, &grey);
	g.glDeleteTextures(1, &checker);
	g.glDeleteTextures(1, &ramp);
	g.glDeleteTextures(1, &alpha_atlas);
	g.glDeleteTextures(1, &rg_atlas);
	// The array binding is reset through the context, so the cache matches GL for later tests.
	__g_gl.bind_array_buffer(0);
}

TEST_F(GLShaders, ABrokenShaderIsLoggedThenAlerted)
{
	const char* const good =
		"#if VSHADER\nattribute vec4 a_vertex;\nvoid main() { gl_Position = a_vertex; }\n#endif\n"
		"#if FSHADER\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
	TempDir dir;
	// The file is read from a temporary resource folder, so it can be rewritten between the first
	// build and the reload.
	write_file(dir / "probe.glsl", good);
	UTL_set_resource_folder(dir.path());
	// Builds the good version first, so the reload starts from a program that links.
	OGL_shader s("probe.glsl", "", "probe.glsl", nullptr, {}, {},
		     std::vector<std::string>(k_std_attr_names, k_std_attr_names + 12));

	// The pixel half now has a line the compiler cannot parse.
	write_file(dir / "probe.glsl", std::string(good) + "#if FSHADER\nthis is not glsl;\n#endif\n");
	LogCapture log;
	// These are statics because the hook lambda captures nothing. They carry the log, the path and
	// the good text into it.
	static std::vector<std::string> alerts;
	static std::string log_at_alert;
	static LogCapture* the_log;
	static std::string fixed_path;
	static std::string fixed_text;
	alerts.clear();
	the_log = &log;
	fixed_path = dir / "probe.glsl";
	fixed_text = good;
	test_support::set_alert_hook([](const std::string& t) {
		alerts.push_back(t);
		// The log is copied at the moment of the alert, to prove the failing source was written
		// before the user saw the message.
		log_at_alert = the_log->text();
		// After the alert the reload goes on and finds the repaired file. That is why the program
		// links at the end.
		write_file(fixed_path, fixed_text); // the user repairs the file, then dismisses
	});
	// The compiler message for the resource goes to stdout, so it is captured and checked apart
	// from the log.
	testing::internal::CaptureStdout();
	s.reload(1);
	const std::string out = testing::internal::GetCapturedStdout();

	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0],
		  "There was a problem processing a GLSL pixel shader.\nYou may need to rerun the installer or "
		  "update your graphics drivers.\nRESOURCE:probe.glsl\nRESOURCE:probe.glsl");
	// The log block opens with the resource's name and then the prefix the program was built with,
	// #define APL 1 first.
	const size_t block = log_at_alert.find("=====RESOURCE:probe.glsl=====\n   (prefix:\n#define APL 1\n");
	ASSERT_NE(block, std::string::npos) << log_at_alert;
	// Mesa's error text is searched for only after the end of the prefix, so a match cannot come
	// from the shader source itself.
	const size_t end = log_at_alert.find("// no prefix\nend prefix)\n", block);
	ASSERT_NE(end, std::string::npos) << log_at_alert;
	EXPECT_NE(log_at_alert.find("error", end), std::string::npos) << log_at_alert; // Mesa's own message
	EXPECT_NE(out.find("RESOURCE:probe.glsl: "), std::string::npos) << out;
	EXPECT_NE(log.text().find("E/SYS: | There was a problem processing a GLSL pixel shader."), std::string::npos);
	GLint linked = 0;
	glExt.glGetProgramiv(s.program, GL_LINK_STATUS, &linked);
	// The program still links after the alert, because the hook repaired the file.
	EXPECT_EQ(linked, GL_TRUE);
}

} // namespace
