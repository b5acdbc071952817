// Capability detection as a function of the driver's texts, the entry-point
// look-up, the command line and the limits, over the recording GL table. Its
// look-up answers every name, as the system's GL loader does; what counts is
// what the context provides.

#include <gtest/gtest.h>

#include <cstring>

#include "core/OGL/OGL_extensions.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/window/WIN_gl.h"
#include "support/alert_hook.h"
#include "support/gl_fake.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// What llvmpipe reports (its extension list shortened to what detection and
// the loader look at, plus a few it ignores).
const char* const kMesaVendor = "Mesa/X.org";
// The renderer text of the Mesa context; SoftwareRenderer below shows it is not taken for a
// software renderer, so the default Driver raises no alert.
const char* const kMesaRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
// Parsed as 450 with a third component of 0 (see VersionNumber), which the capability report
// prints as "(450/0)".
const char* const kMesaVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
// Printed verbatim after "OpenGL Extensions: " in CapabilityReport;
// AMissingOptionalEntryPointClearsOnlyItsFeature removes one name from a copy of it.
const char* const kMesaExtensions =
	"GL_ARB_multisample GL_EXT_abgr GL_ARB_texture_compression GL_EXT_texture_filter_anisotropic "
	"GL_ARB_pixel_buffer_object GL_ARB_shader_texture_lod GL_EXT_gpu_shader4 GL_ARB_sync "
	"GL_ARB_seamless_cube_map GL_ARB_timer_query GL_EXT_timer_query GL_ARB_copy_buffer GL_EXT_texture_array "
	"GL_EXT_framebuffer_object GL_ARB_framebuffer_object GL_EXT_framebuffer_blit GL_EXT_draw_buffers2 "
	"GL_EXT_packed_depth_stencil GL_ARB_texture_float GL_ARB_texture_rg GL_ARB_framebuffer_sRGB "
	"GL_EXT_framebuffer_sRGB GL_ARB_uniform_buffer_object GL_ARB_instanced_arrays GL_ARB_draw_instanced "
	"GL_ARB_debug_output GL_KHR_debug GL_ARB_vertex_array_object GL_ARB_map_buffer_range "
	"GL_ARB_get_program_binary GL_ARB_separate_shader_objects GL_EXT_texture_compression_s3tc";

// One scripted driver: the defaults describe the Mesa context, and each test overwrites only the
// fields it varies before script copies them into the fake GL.
struct Driver {
	std::string vendor = kMesaVendor;
	std::string renderer = kMesaRenderer;
	std::string version = kMesaVersion;
	std::string extensions = kMesaExtensions;
	std::string glsl = "4.50";
	// Becomes the GL_SAMPLES answer, which detection compares with the window's anti-aliasing
	// level.
	int samples = 0;
};

// Every alert text the hook receives, in order; SetUp empties it so counts are per test.
std::vector<std::string> g_alerts;

// Runs fn in a child process whose log goes to dir/log.txt; returns its exit
// status. What this process logged so far stays in its own log.
int run_logged_child(const TempDir& dir, const std::function<void()>& fn)
{
	// The log is started and flushed, and xer flushed, before run_in_child, so text this process
	// has buffered is already written to its own log when the child takes over.
	aviorel_log_start();
	aviorel_log_flush();
	xer_flush();
	return run_in_child([&] {
		// Inside the child, xer is closed, cleared and reopened on dir/log.txt, so everything fn
		// logs lands in the file the test reads back with read_file.
		xer.close();
		xer.clear();
		xer.open(dir / "log.txt");
		// The exit status returned is what the tests check: 1 after an alert under --qa_script, 0
		// for the orderly exit when framebuffer objects are missing.
		fn();
	});
}

// Installed as the alert hook so alerts are captured as text for the assertions.
void record_alert(const std::string& text)
{
	g_alerts.push_back(text);
}

class Detect : public testing::Test {
protected:
	// Each test starts with no alerts, the hook in place, the actual FSAA level at 0 (detection
	// may change it) and an empty global command line.
	void SetUp() override
	{
		g_alerts.clear();
		test_support::set_alert_hook(record_alert);
		WIN_ogl_window_set_actual_fsaa(0);
		cmdline.clear();
	}
	// The hook is removed and the command line cleared again so options parsed here do not reach
	// later tests.
	void TearDown() override
	{
		test_support::set_alert_hook(nullptr);
		cmdline.clear();
	}

	// Scripts the fake GL from a Driver; the limits are fixed for every test.
	static void script(const Driver& d)
	{
		FakeGL& f = FakeGL::get();
		// Resetting first drops any string, limit or recorded call left by an earlier detect in
		// the same test.
		f.reset();
		f.strings[GL_VENDOR] = d.vendor;
		f.strings[GL_RENDERER] = d.renderer;
		f.strings[GL_VERSION] = d.version;
		f.strings[GL_EXTENSIONS] = d.extensions;
		f.strings[GL_SHADING_LANGUAGE_VERSION] = d.glsl;
		// These six limits are printed in this order as "(16/4096/128/96/32/4096)" in the
		// capability report.
		f.integers[GL_MAX_VERTEX_ATTRIBS] = {16};
		f.integers[GL_MAX_VERTEX_UNIFORM_COMPONENTS] = {4096};
		f.integers[GL_MAX_VARYING_FLOATS] = {128};
		f.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = {96};
		f.integers[GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS] = {32};
		f.integers[GL_MAX_FRAGMENT_UNIFORM_COMPONENTS] = {4096};
		f.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = {32};
		f.integers[GL_MAX_TEXTURE_UNITS] = {8};
		f.integers[GL_MAX_TEXTURE_COORDS] = {8};
		// Reported as "max texture size : 16384 (hardware limit)".
		f.integers[GL_MAX_TEXTURE_SIZE] = {16384};
		f.integers[GL_SAMPLES] = {d.samples};
		// Reported as "max iso filtering: 16"; --no_aniso_filtering leaves max_anisotropy at 1.0
		// instead.
		f.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {16.0f};
		// The report prints 255 as the maximum point size from this range.
		f.floats[GL_POINT_SIZE_RANGE] = {1.0f, 255.0f};
	}

	// options is taken by value, so the program name inserted at its front never changes the
	// caller's list.
	static OGL_extensions detect(const Driver& d, std::vector<const char*> options = {})
	{
		script(d);
		// cmdline.parse reads argc/argv, whose first entry is the program name; without it the
		// first option would be taken for that name.
		options.insert(options.begin(), "aviorel");
		cmdline.parse(int(options.size()), options.data());
		// A fresh object per call, so no flag or entry point from an earlier detect carries over;
		// it is returned by value.
		OGL_extensions e;
		// FakeGL::lookup answers every name, so any null entry point in the result comes from
		// detection, not from the loader.
		e.init_extensions(FakeGL::lookup);
		return e;
	}
};

// ---------------------------------------------------------------------------
// The driver's texts

TEST(DetectTexts, VersionNumber)
{
	// Each case: the version text, the expected number (major times 100 plus minor times 10, e.g.
	// "3.3.0" gives 330) and the expected third component.
	const struct {
		const char* text;
		int version;
		int third;
	} cases[] = {
		{"2.1 NVIDIA-1.6.36", 210, 0},
		{"3.3.0", 330, 0},
		{"4.1 ATI-1.68.20", 410, 0},
		{"4.5 (Compatibility Profile) Mesa 22.3.6", 450, 0},
		{"2.1 Mesa 22.3.6", 210, 0},
		{"3.0.4 build", 300, 4},
		{"1.5", 150, 0},
		{"OpenGL ES 3.2", 100, 0},
		{"", 100, 0},
		{"2.x", 100, 0},
	};
	for (const auto& c : cases) {
		// Starting at -1 proves the parser writes the third component even when it is 0; "3.0.4
		// build" gives 300 and 4, while "OpenGL ES 3.2", "" and "2.x" all fall back to 100 and 0.
		int third = -1;
		EXPECT_EQ(OGL_parse_gl_version(c.text, &third), c.version) << c.text;
		EXPECT_EQ(third, c.third) << c.text;
	}
}

TEST(DetectTexts, GlslVersionNumber)
{
	// "1.2" and "1.20" both give 120, and trailing text after the number is ignored; "none" and
	// nullptr fall back to 100.
	EXPECT_EQ(OGL_parse_glsl_version("4.50"), 450);
	EXPECT_EQ(OGL_parse_glsl_version("1.20"), 120);
	EXPECT_EQ(OGL_parse_glsl_version("1.2"), 120);
	EXPECT_EQ(OGL_parse_glsl_version("4.10 NVIDIA via Cg compiler"), 410);
	EXPECT_EQ(OGL_parse_glsl_version("1.10"), 110);
	EXPECT_EQ(OGL_parse_glsl_version("none"), 100);
	EXPECT_EQ(OGL_parse_glsl_version(nullptr), 100);
}

TEST(DetectTexts, RequirementMessage)
{
	// 150 with shaders gets the VRAM message, 210 without shaders the DX9 one, and 210 with
	// shaders none.
	const std::string vram = "Your graphics hardware cannot support Aviorel. Aviorel requires a graphics card with "
				 "128 MB of VRAM and pixel shaders.";
	const std::string dx9 = "Your graphics hardware cannot support Aviorel. Aviorel requires a DX9-class graphics "
				"card or newer.";
	const std::string none = "You do not have OpenGL drivers installed!";
	EXPECT_EQ(OGL_requirement_message(150, 1, "x"), vram);
	EXPECT_EQ(OGL_requirement_message(210, 0, "x"), dx9);
	EXPECT_EQ(OGL_requirement_message(210, 1, "x"), "");
	// Only the exact renderer "GDI Generic" gives the no-driver message, and it wins over the
	// version check, as the 100/0 case shows; with any suffix there is no message.
	EXPECT_EQ(OGL_requirement_message(450, 1, "GDI Generic"), none);
	EXPECT_EQ(OGL_requirement_message(100, 0, "GDI Generic"), none);
	EXPECT_EQ(OGL_requirement_message(450, 1, "GDI Generic (more)"), "");
}

TEST(DetectTexts, SoftwareRenderer)
{
	// "generic" matches whatever its case, as does "Mesa GLX Indirect"; "Generic 2", llvmpipe,
	// "GDI Generic" and the empty text do not.
	for (const char* r : {"GENERIC", "Generic", "generic", "Mesa GLX Indirect"})
		EXPECT_TRUE(OGL_is_software_renderer(r)) << r;
	for (const char* r : {"Generic 2", "llvmpipe (LLVM 15.0.6, 256 bits)", "GDI Generic", ""})
		EXPECT_FALSE(OGL_is_software_renderer(r)) << r;
}

// ---------------------------------------------------------------------------
// Flags: by version, else by extension

struct FlagCase {
	// The driver's version text, the extension list, a pointer to the flag member to check, its
	// name for printing and the flag's expected value.
	const char* version;
	const char* extensions;
	int OGL_extensions::*flag;
	const char* flag_name;
	int expect;
};

// gtest calls this to describe a failing parameter, naming the flag and the driver texts.
void PrintTo(const FlagCase& c, std::ostream* os)
{
	*os << c.flag_name << " at \"" << c.version << "\" with \"" << c.extensions << "\"";
}

class DetectFlag : public Detect, public testing::WithParamInterface<FlagCase> {};

TEST_P(DetectFlag, ByVersionElseByExtension)
{
	// The flag is read through the member pointer, so one test body covers every row of the table.
	const FlagCase& c = GetParam();
	Driver d;
	d.version = c.version;
	// Framebuffer objects come by their EXT names only; without them the
	// program ends (tested below).
	d.extensions = std::string(c.extensions) + " GL_EXT_framebuffer_object";
	// No command-line options, so only the version and extensions decide the flag.
	const OGL_extensions e = detect(d);
	EXPECT_EQ(e.*c.flag, c.expect);
}

// Expands to the member pointer and its name as a string, filling two FlagCase fields at once.
#define FLAG(f) &OGL_extensions::f, #f
// Pairs show each threshold: sync from 3.3, seamless 3.2 not 3.1, timer 3.3 not 3.2, copy buffers
// and UBOs 3.1 not 3.0, geometry shaders 4.1 not 3.2, instancing 4.0 not 3.3, debug 4.3 not 4.2;
// below them the listed extension turns the flag on.
INSTANTIATE_TEST_SUITE_P(
	Table, DetectFlag,
	testing::Values(
		// 2.1: pixel buffers by version, everything newer only by extension.
		FlagCase{"2.1 Mesa", "", FLAG(pbo_avail), 1}, FlagCase{"2.1 Mesa", "", FLAG(gpu_shad4_avail), 0},
		FlagCase{"2.1 Mesa", "GL_EXT_gpu_shader4", FLAG(gpu_shad4_avail), 1},
		FlagCase{"2.1 Mesa", "", FLAG(sync_avail), 0}, FlagCase{"2.1 Mesa", "GL_ARB_sync", FLAG(sync_avail), 1},
		FlagCase{"3.3.0", "", FLAG(sync_avail), 1}, FlagCase{"3.1", "", FLAG(seamless_avail), 0},
		FlagCase{"3.2", "", FLAG(seamless_avail), 1},
		FlagCase{"2.1 Mesa", "GL_ARB_timer_query", FLAG(timer_avail), 1},
		FlagCase{"3.2", "", FLAG(timer_avail), 0}, FlagCase{"3.3", "", FLAG(timer_avail), 1},
		FlagCase{"3.0", "", FLAG(copy_buf_avail), 0}, FlagCase{"3.1", "", FLAG(copy_buf_avail), 1},
		FlagCase{"3.1", "", FLAG(array_tex_avail), 1},
		FlagCase{"2.1 Mesa", "GL_EXT_texture_array", FLAG(array_tex_avail), 1},
		FlagCase{"4.5", "", FLAG(shad_lod_avail), 0},
		FlagCase{"2.1 Mesa", "GL_ARB_shader_texture_lod", FLAG(shad_lod_avail), 1},
		FlagCase{"4.5", "GL_APPLE_fence", FLAG(apple_fence_avail), 0},
		FlagCase{"4.5", "GL_AMD_pinned_memory", FLAG(pinned_avail), 1},
		// The blit's EXT entry point comes only with its own extension.
		FlagCase{"2.1 Mesa", "GL_ARB_framebuffer_object", FLAG(frameblit_avail), 0},
		FlagCase{"3.0", "", FLAG(frameblit_avail), 0},
		FlagCase{"2.1 Mesa", "GL_EXT_framebuffer_blit", FLAG(frameblit_avail), 1},
		FlagCase{"2.1 Mesa", "GL_EXT_packed_depth_stencil", FLAG(packed_stencil), 1},
		FlagCase{"2.1 Mesa", "GL_ARB_texture_float", FLAG(tex_float_avail), 1},
		FlagCase{"2.1 Mesa", "GL_ARB_texture_rg", FLAG(texture_rg), 1},
		FlagCase{"2.1 Mesa", "GL_EXT_framebuffer_sRGB", FLAG(framebuffer_srgb), 1},
		FlagCase{"3.0", "", FLAG(framebuffer_srgb), 1}, FlagCase{"3.0", "", FLAG(ubo_avail), 0},
		FlagCase{"3.1", "", FLAG(ubo_avail), 1},
		FlagCase{"2.1 Mesa", "GL_ARB_uniform_buffer_object", FLAG(ubo_avail), 1},
		FlagCase{"3.1", "", FLAG(gshader_avail), 0}, FlagCase{"3.2", "", FLAG(gshader_avail), 0},
		FlagCase{"4.1", "", FLAG(gshader_avail), 1}, FlagCase{"3.3", "", FLAG(instance_avail), 0},
		FlagCase{"4.0", "", FLAG(instance_avail), 1},
		FlagCase{"3.3", "GL_ARB_instanced_arrays GL_ARB_draw_instanced", FLAG(instance_avail), 1},
		FlagCase{"4.2", "", FLAG(debug_avail), 0}, FlagCase{"4.3", "", FLAG(debug_avail), 1},
		FlagCase{"2.1 Mesa", "GL_ARB_debug_output", FLAG(debug_avail), 1},
		FlagCase{"4.5", "", FLAG(aniso_avail), 0},
		FlagCase{"2.1 Mesa", "GL_EXT_texture_filter_anisotropic", FLAG(aniso_avail), 1},
		FlagCase{"4.5", "GL_NV_fog_distance", FLAG(dis_fog_avail), 1}));
#undef FLAG

// ---------------------------------------------------------------------------
// Entry points: only what the context provides

TEST_F(Detect, MesaGetsEveryGroupAndTheMapRange)
{
	// The unchanged Mesa driver: version 450, card class 3 and threaded GL off.
	const OGL_extensions e = detect(Driver());
	EXPECT_EQ(e.gl_version, 450);
	EXPECT_EQ(e.glsl_version, 450);
	EXPECT_EQ(e.card_class, 3);
	EXPECT_EQ(e.threaded_avail, 0);
	EXPECT_NE(e.glMapBufferRange, nullptr);
	EXPECT_NE(e.glFlushMappedBufferRange, nullptr);
	// The APPLE entry points stay null because the Mesa list has no APPLE extension, although the
	// loader would answer those names.
	EXPECT_EQ(e.glBufferParameteriAPPLE, nullptr);
	EXPECT_EQ(e.glFlushMappedBufferRangeAPPLE, nullptr);
	EXPECT_EQ(e.apple_fence_avail, 0);
	EXPECT_NE(e.glBindVertexArray, nullptr);
	EXPECT_NE(e.glUniformMatrix4x3fv, nullptr);
	EXPECT_NE(e.glBindFramebufferEXT, nullptr);
	EXPECT_NE(e.glDrawArraysInstancedARB, nullptr);
	// Ten flags must add to 10; the capability report shows each of them as 1 on this driver.
	EXPECT_EQ(e.gshader_avail + e.ubo_avail + e.frameblit_avail + e.drawbuf2_avail + e.gpu_shad4_avail +
			  e.sync_avail + e.copy_buf_avail + e.array_tex_avail + e.instance_avail + e.debug_avail,
		  10);
	// A complete driver raises no alert.
	EXPECT_TRUE(g_alerts.empty());
}

TEST_F(Detect, TryCoreTakesThePlainNameWhereTheVersionHasIt)
{
	const OGL_extensions e = detect(Driver());
	// Entry points are cast to void* to compare with what the loader gives for the plain core
	// name.
	EXPECT_EQ(reinterpret_cast<void*>(e.glProgramParameteriEXT), FakeGL::lookup("glProgramParameteri"));
	EXPECT_EQ(reinterpret_cast<void*>(e.glVertexAttribDivisorARB), FakeGL::lookup("glVertexAttribDivisor"));
	EXPECT_EQ(reinterpret_cast<void*>(e.glDebugMessageControlARB), FakeGL::lookup("glDebugMessageControl"));
	EXPECT_EQ(reinterpret_cast<void*>(e.glGetUniformuivEXT), FakeGL::lookup("glGetUniformuiv"));
	// The indexed draw-buffer calls have no plain form of that name: the EXT
	// ones stay. Framebuffer objects always take the EXT names.
	EXPECT_EQ(reinterpret_cast<void*>(e.glColorMaskIndexedEXT), FakeGL::lookup("glColorMaskIndexedEXT"));
	EXPECT_EQ(reinterpret_cast<void*>(e.glBindFramebufferEXT), FakeGL::lookup("glBindFramebufferEXT"));
}

TEST_F(Detect, ALoaderThatAnswersEveryNameGivesOnlyWhatTheContextHas)
{
	LogCapture log;
	Driver d;
	// A 2.1 context with framebuffer objects as its only extension.
	d.version = "2.1 Mesa 22.3.6";
	d.extensions = "GL_EXT_framebuffer_object";
	const OGL_extensions e = detect(d);
	// glUniformMatrix4x3fv is present at 2.1; WithoutTwoPointOneTheDriverAlertEndsTheProgram shows
	// 2.0 lacks it.
	EXPECT_NE(e.glUniformMatrix4x3fv, nullptr);
	EXPECT_NE(e.glBindFramebufferEXT, nullptr);
	// Neither version nor extension: null, whatever the loader answered.
	EXPECT_EQ(e.glBindVertexArray, nullptr);
	EXPECT_EQ(e.glMapBufferRange, nullptr);
	EXPECT_EQ(e.glFenceSync, nullptr);
	EXPECT_EQ(e.glBlitFramebufferEXT, nullptr);
	// Vertex-array objects are optional below 3.0: no warning, no alert.
	EXPECT_FALSE(log.contains("WARNING: extension missing proc"));
	EXPECT_TRUE(g_alerts.empty());
	// This log line names the class this 2.1 driver falls into.
	EXPECT_TRUE(log.contains("This video card is: Later-generation DX9\n"));
}

TEST_F(Detect, ExtensionsGiveVertexArraysAndTheMapRangeBelowThree)
{
	LogCapture log;
	Driver d;
	d.version = "2.1 Mesa 22.3.6";
	// Below 3.0 the two ARB extensions alone bring vertex-array objects and the mapped range.
	d.extensions = "GL_EXT_framebuffer_object GL_ARB_vertex_array_object GL_ARB_map_buffer_range";
	const OGL_extensions e = detect(d);
	EXPECT_NE(e.glGenVertexArrays, nullptr);
	EXPECT_NE(e.glMapBufferRange, nullptr);
	EXPECT_NE(e.glFlushMappedBufferRange, nullptr);
	// The card-class line ends with this note when glMapBufferRange was found.
	EXPECT_TRUE(log.contains(" (found glMapBufferRange)\n"));
}

TEST_F(Detect, AMissingOptionalEntryPointClearsOnlyItsFeature)
{
	LogCapture log;
	Driver d;
	std::string ext = kMesaExtensions;
	// Only GL_EXT_draw_buffers2 is removed; every other Mesa extension stays.
	ext.erase(ext.find("GL_EXT_draw_buffers2"), strlen("GL_EXT_draw_buffers2"));
	d.extensions = ext; // 4.5 promises indexed draw buffers, but not under the EXT names
	const OGL_extensions e = detect(d);
	// Only the indexed draw-buffer feature is cleared: a warning per missing call, card class
	// still 3 and no alert.
	EXPECT_EQ(e.drawbuf2_avail, 0);
	EXPECT_EQ(e.glColorMaskIndexedEXT, nullptr);
	EXPECT_TRUE(log.contains(
		"WARNING: extension missing proc glColorMaskIndexedEXT.  This is a problem with your video driver.\n"));
	EXPECT_TRUE(log.contains("WARNING: extension missing proc glIsEnabledIndexedEXT."));
	EXPECT_EQ(e.card_class, 3);
	EXPECT_TRUE(g_alerts.empty());
}

TEST_F(Detect, TheTableWrapsBufferNamesAndMapping)
{
	const OGL_extensions e = detect(Driver());
	// Buffer names and mapping go through the MY_ wrappers, while real_glMapBuffer keeps the
	// loader's own function.
	EXPECT_EQ(e.glGenBuffers, &MY_glGenBuffers);
	EXPECT_EQ(e.glDeleteBuffers, &MY_glDeleteBuffers);
	EXPECT_EQ(e.glMapBuffer, &MY_glMapBuffer);
	EXPECT_EQ(reinterpret_cast<void*>(real_glMapBuffer), FakeGL::lookup("glMapBuffer"));

	FakeGL::get().clear_calls();
	GLuint names[2] = {0, 0};
	// Calling the wrappers reaches the fake GL as plain glGenBuffers and glDeleteBuffers calls, as
	// the recorded text shows.
	e.glGenBuffers(2, names);
	e.glDeleteBuffers(2, names);
	EXPECT_EQ(FakeGL::get().calls_text(), "glGenBuffers(2, ptr)\nglDeleteBuffers(2, ptr)\n");
}

TEST_F(Detect, AFailedMappingLogsTheGLErrorBeforeTheOutOfMemoryAlert)
{
	TempDir dir;
	// Detection runs before the child starts, so the table, with real_glMapBuffer, is filled when
	// MY_glMapBuffer is called there.
	detect(Driver());
	const int status = run_logged_child(dir, [&] {
		const char* argv[] = {"aviorel", "--qa_script"};
		cmdline.parse(2, argv);
		// A pending GL error and a null mapping make the wrapped glMapBuffer fail.
		FakeGL::get().error = GL_INVALID_ENUM;
		FakeGL::get().map_result = nullptr;
		MY_glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
	});
	// With --qa_script the out-of-memory alert ends the child with status 1.
	EXPECT_EQ(status, 1);
	const std::string log = read_file(dir / "log.txt");
	// The numbers in the expected line are the values of the scripted error and of the target and
	// access passed to MY_glMapBuffer; the alert box starts with "+-----".
	const size_t error_at = log.find("glMapBuffer failed: GL error 0x0500 (target 0x8892, access 0x88B9).\n");
	const size_t box_at = log.find("+-----");
	ASSERT_NE(error_at, std::string::npos) << log;
	ASSERT_NE(box_at, std::string::npos) << log;
	// The GL error must be logged before the alert's box.
	EXPECT_LT(error_at, box_at);
}

// ---------------------------------------------------------------------------
// Workarounds and the command line

TEST_F(Detect, NvidiaWithoutSeamlessCubeMapsLosesSoftwareInstancing)
{
	LogCapture log;
	Driver d;
	// The renderer names NVIDIA; the list has both instancing extensions, and instancing is still
	// switched off and logged.
	d.renderer = "NVIDIA GeForce 9400M OpenGL Engine";
	d.version = "3.3.0";
	d.extensions = "GL_ARB_instanced_arrays GL_ARB_draw_instanced GL_EXT_framebuffer_object";
	EXPECT_EQ(detect(d).instance_avail, 0);
	EXPECT_TRUE(log.contains("Disabling instancing for DX10 NV hw - it is software emulated.\n"));
	// --use_hw_instancing and --no_workaround each keep instancing on.
	EXPECT_EQ(detect(d, {"--use_hw_instancing"}).instance_avail, 1);
	EXPECT_EQ(detect(d, {"--no_workaround"}).instance_avail, 1);
}

TEST_F(Detect, LimitedShaders)
{
	Driver gma;
	gma.renderer = "Intel GMA 950 OpenGL Engine";
	gma.version = "2.1 APPLE-1.6.36";
	gma.extensions = "GL_EXT_framebuffer_object";
	// The GMA renderer on 2.1 gets limited shaders and card class 0; --use_glsl or --no_workaround
	// lift the limit.
	EXPECT_EQ(detect(gma).limited_glsl, 1);
	EXPECT_EQ(detect(gma).card_class, 0);
	EXPECT_EQ(detect(gma, {"--use_glsl"}).limited_glsl, 0);
	EXPECT_EQ(detect(gma, {"--no_workaround"}).limited_glsl, 0);

	Driver nv;
	nv.vendor = "NVIDIA Corporation";
	nv.version = "2.1 NVIDIA";
	nv.extensions = "GL_EXT_framebuffer_object";
	EXPECT_EQ(detect(nv).limited_glsl, 1);
	// For the NVIDIA vendor without GL_NV_fragment_program2 the limit stays even with
	// --no_workaround.
	EXPECT_EQ(detect(nv, {"--no_workaround"}).limited_glsl, 1); // no option skips this one
	nv.extensions += " GL_NV_fragment_program2";
	EXPECT_EQ(detect(nv).limited_glsl, 0);
	EXPECT_EQ(detect(nv, {"--limited_glsl"}).limited_glsl, 1);
	// --unlimited_glsl given after --limited_glsl wins, so the later option decides.
	EXPECT_EQ(detect(nv, {"--limited_glsl", "--unlimited_glsl"}).limited_glsl, 0);
}

TEST_F(Detect, TheTimerStaysOnAnyCard)
{
	Driver d;
	d.renderer = "AMD Radeon";
	// The timer stays on for an AMD renderer; only --no_timer clears it.
	EXPECT_EQ(detect(d).timer_avail, 1);
	EXPECT_EQ(detect(d, {"--no_timer"}).timer_avail, 0);
}

TEST_F(Detect, OverridesChangeFlagsNotTheTable)
{
	Driver d;
	d.version = "3.0";
	d.extensions = "GL_EXT_framebuffer_object";
	const OGL_extensions arrays = detect(d, {"--use_array_tex"});
	// --use_array_tex sets the flag at 3.0, yet glFramebufferTextureLayerEXT stays null: options
	// change flags, not entry points.
	EXPECT_EQ(arrays.array_tex_avail, 1);
	EXPECT_EQ(arrays.glFramebufferTextureLayerEXT, nullptr);
	// The later --no_array_tex wins over --use_array_tex.
	EXPECT_EQ(detect(d, {"--use_array_tex", "--no_array_tex"}).array_tex_avail, 0);

	const OGL_extensions e = detect(Driver(), {"--no_pbos", "--no_aniso_filtering", "--no_fence", "--no_ubos",
						   "--no_idx_vram", "--no_subtex", "--no_tex_rg", "--num_units=4"});
	EXPECT_EQ(e.pbo_avail, 0);
	EXPECT_EQ(e.aniso_avail, 0);
	EXPECT_EQ(e.max_anisotropy, 1.0f);
	EXPECT_EQ(e.sync_avail, 0);
	// --no_fence clears sync_avail while glFenceSync stays loaded.
	EXPECT_NE(e.glFenceSync, nullptr);
	EXPECT_EQ(e.ubo_avail, 0);
	EXPECT_EQ(e.idx_in_vram, 0);
	EXPECT_EQ(e.subtex_avail, 0);
	EXPECT_EQ(e.texture_rg, 0);
	// Class 1 here although instancing is present: CardClass shows class 2 and 3 need texture_rg,
	// which --no_tex_rg cleared.
	EXPECT_EQ(e.card_class, 1);
	EXPECT_EQ(e.tex_units, 32); // --num_units=4, then the larger of it and the image units
}

TEST_F(Detect, InstancingNeedsIntegerShadersUnlessThatIsSwitchedOffAfter)
{
	Driver d;
	d.version = "2.1 Mesa";
	d.extensions = "GL_EXT_framebuffer_object GL_ARB_instanced_arrays GL_ARB_draw_instanced GL_ARB_texture_rg";
	// At 2.1 the instancing extensions alone are not enough; GL_EXT_gpu_shader4 must be listed
	// too.
	EXPECT_EQ(detect(d).instance_avail, 0);
	d.extensions += " GL_EXT_gpu_shader4";
	EXPECT_EQ(detect(d).instance_avail, 1);
	// --no_gpu_shader4 clears gpu_shad4_avail but leaves instancing on, so it is applied after the
	// instancing decision; the card class drops to 1.
	const OGL_extensions e = detect(d, {"--no_gpu_shader4"});
	EXPECT_EQ(e.gpu_shad4_avail, 0);
	EXPECT_EQ(e.instance_avail, 1);
	EXPECT_EQ(e.card_class, 1);
}

TEST_F(Detect, ThreadedGLIsOffWhateverTheOptions)
{
	// A new object starts with threaded_avail, idx_in_vram and subtex_avail at 1; detection always
	// sets threaded_avail to 0.
	EXPECT_EQ(detect(Driver()).threaded_avail, 0);
	OGL_extensions fresh;
	EXPECT_EQ(fresh.threaded_avail, 1);
	EXPECT_EQ(fresh.idx_in_vram, 1);
	EXPECT_EQ(fresh.subtex_avail, 1);
}

TEST_F(Detect, CardClass)
{
	const struct {
		const char* extensions;
		int expect;
	} cases[] = {
		{"GL_EXT_framebuffer_object GL_EXT_gpu_shader4 GL_ARB_texture_rg GL_ARB_instanced_arrays "
		 "GL_ARB_draw_instanced",
		 3},
		{"GL_EXT_framebuffer_object GL_EXT_gpu_shader4 GL_ARB_texture_rg", 2},
		{"GL_EXT_framebuffer_object GL_EXT_gpu_shader4", 1},
	};
	// Each extension step adds a class: gpu_shader4 alone gives 1, with texture_rg 2, with both
	// instancing extensions 3.
	for (const auto& c : cases) {
		Driver d;
		d.version = "2.1 Mesa";
		d.extensions = c.extensions;
		EXPECT_EQ(detect(d).card_class, c.expect) << c.extensions;
	}
}

// ---------------------------------------------------------------------------
// Telling the user

TEST_F(Detect, NoFramebufferObjectsWithForceRunWarnsAndGoesOn)
{
	LogCapture log;
	Driver d;
	d.version = "2.1 Mesa";
	d.extensions = "";
	// Without framebuffer objects, --force_run turns the fatal end into one alert: the DX9 message
	// plus the force-run note.
	detect(d, {"--force_run"});
	ASSERT_EQ(g_alerts.size(), 1u);
	EXPECT_EQ(g_alerts[0].find("Your graphics hardware cannot support Aviorel. Aviorel requires a DX9-class "
				   "graphics card or newer.\nYour system does not meet Aviorel's hardware "
				   "requirements.\nYou have used the force-run command inline option to run Aviorel "
				   "anyway, but it may crash.\nPlease visit "),
		  0u)
		<< g_alerts[0];
	// The box in the log names the source file that raised it.
	EXPECT_TRUE(log.contains("| (OGL_extensions.cpp:"));
}

TEST_F(Detect, NoFramebufferObjectsEndsTheProgramInOrder)
{
	TempDir dir;
	const int status = run_logged_child(dir, [&] {
		Driver d;
		d.version = "2.1 Mesa";
		d.extensions = "";
		detect(d);
	});
	// Without --force_run the child exits 0 after logging the advice box.
	EXPECT_EQ(status, 0); // mode 2: orderly exit
	const std::string log = read_file(dir / "log.txt");
	EXPECT_NE(log.find("| First, try updating or re-installing your graphics drivers."), std::string::npos) << log;
	EXPECT_NE(log.find("| (OGL_extensions.cpp:"), std::string::npos) << log;
}

TEST_F(Detect, ExactlyGdiGenericHasNoDriver)
{
	LogCapture log;
	Driver d;
	d.renderer = "GDI Generic";
	// Exactly "GDI Generic" gives one no-driver alert under --force_run; with more text after it
	// there is no alert.
	detect(d, {"--force_run"});
	ASSERT_EQ(g_alerts.size(), 1u);
	EXPECT_EQ(g_alerts[0].find("You do not have OpenGL drivers installed!\n"), 0u);
	g_alerts.clear();
	d.renderer = "GDI Generic with more";
	detect(d);
	EXPECT_TRUE(g_alerts.empty());
}

TEST_F(Detect, ASoftwareRendererIsAWarning)
{
	Driver d;
	d.renderer = "Generic";
	// A renderer of exactly "Generic" gets a warning alert and detection goes on; "Generic 3D"
	// gets none.
	detect(d);
	ASSERT_EQ(g_alerts.size(), 1u);
	EXPECT_EQ(
		g_alerts[0].find("I can not find a 3-D accelerator card that can handle OpenGL that has correctly "
				 "installed drivers.\nI will still let you run the simulator, but the frame rate will "
				 "NOT allow for a good simulation.\n"),
		0u);
	g_alerts.clear();
	d.renderer = "Generic 3D";
	detect(d);
	EXPECT_TRUE(g_alerts.empty());
}

TEST_F(Detect, WithoutTwoPointOneTheDriverAlertEndsTheProgram)
{
	// 2.0 lacks the 2.1 matrix uniforms; so does a version the parser cannot
	// read (1.0 to its eyes), which has none of the 2.0 calls either.
	for (const char* version : {"2.0 Mesa 22.3.6", "OpenGL ES 3.2"}) {
		TempDir dir;
		const int status = run_logged_child(dir, [&] {
			Driver d;
			d.version = version;
			// Even with --force_run these versions end the child with status 1, after a warning
			// for the missing 2.1 call and the 2.0 requirement box.
			detect(d, {"--qa_script", "--force_run"});
		});
		EXPECT_EQ(status, 1) << version;
		const std::string log = read_file(dir / "log.txt");
		EXPECT_NE(log.find("WARNING: extension missing proc glUniformMatrix4x3fv.  This is a problem with your "
				   "video driver.\n"),
			  std::string::npos)
			<< log;
		EXPECT_NE(log.find("| Aviorel requires at least an OpenGL 2.0 driver to run.\n"), std::string::npos)
			<< log;
		EXPECT_NE(log.find("| (OGL_extensions.cpp:"), std::string::npos) << log;
	}
}

TEST_F(Detect, AntiAliasingTheDriverOverrules)
{
	const struct {
		// Samples from the driver, the window's FSAA level before detection, the level after it,
		// and a note expected in the log, or nullptr for none.
		int samples;
		int level_before;
		int level_after;
		const char* note;
	} cases[] = {
		{6, 0, 1,
		 "Note: Aviorel preferences are set to disable FSAA, but it is enabled by the driver control "
		 "panel.\n"},
		{8, 0, 3, "enabled by the driver"},
		{16, 0, 4, "enabled by the driver"},
		{4, 0, 2, "enabled by the driver"},
		{2, 0, 1, "enabled by the driver"},
		{0, 2, 0,
		 "Note: Aviorel preferences are set to enable FSAA, but it is disabled by the driver control "
		 "panel.\n"},
		{1, 3, 0, "disabled by the driver"},
		{4, 2, 2, nullptr},
		{0, 0, 0, nullptr},
	};
	for (const auto& c : cases) {
		LogCapture log;
		// Set before detect, since detection compares the driver's samples with this level.
		WIN_ogl_window_set_actual_fsaa(c.level_before);
		Driver d;
		d.samples = c.samples;
		detect(d);
		EXPECT_EQ(WIN_ogl_window_get_actual_fsaa(), c.level_after) << c.samples;
		if (c.note)
			EXPECT_TRUE(log.contains(c.note)) << c.samples;
		else
			EXPECT_FALSE(log.contains("FSAA")) << c.samples;
	}
}

TEST_F(Detect, ThreadedFailureWarnsOnce)
{
	OGL_extensions e;
	// The first failure raises one alert; a second call raises none.
	e.threaded_ogl_failed();
	ASSERT_EQ(g_alerts.size(), 1u);
	EXPECT_EQ(g_alerts[0],
		  "There was a problem setting up OpenGL.\nYou can still fly, but you may experience pauses "
		  "during flight while scenery loads.\n\n(Please send your log.txt file to Merovan for "
		  "debugging purposes.)");
	e.threaded_ogl_failed();
	EXPECT_EQ(g_alerts.size(), 1u);
	OGL_extensions crash_reporter;
	// This call alone sets threaded_avail to 0 on a fresh object.
	crash_reporter.kill_threaded_avail_for_orvid();
	EXPECT_EQ(crash_reporter.threaded_avail, 0);
}

TEST_F(Detect, FinishingUploadsWaitsOnAFenceElseFinishes)
{
	OGL_extensions e = detect(Driver());
	FakeGL::get().clear_calls();
	// With sync available, finishing waits on a fence and then deletes it; gl_call formats the
	// first recorded line from its arguments.
	e.finish_loading_objects();
	EXPECT_EQ(FakeGL::get().calls_text(), gl_call("glFenceSync", GL_SYNC_GPU_COMMANDS_COMPLETE, 0) +
						      "\nglClientWaitSync(ptr, 1, 100000000)\nglDeleteSync(ptr)\n");
	FakeGL::get().clear_calls();
	e.sync_avail = 0;
	// With sync_avail cleared, a plain glFinish is the only call.
	e.finish_loading_objects();
	EXPECT_EQ(FakeGL::get().calls_text(), "glFinish()\n");
}

// ---------------------------------------------------------------------------
// The capability report, as Linux writes it

TEST_F(Detect, CapabilityReport)
{
	LogCapture log;
	detect(Driver());
	// The whole log must equal this text, so detecting the Mesa driver logs nothing else: the
	// driver texts, the flags four per line, the limits, the GLSL version and the card class.
	const std::string expect =
		std::string("\n") + "OpenGL Vendor    : Mesa/X.org\n" +
		"OpenGL Render    : llvmpipe (LLVM 15.0.6, 256 bits)\n" +
		"OpenGL Version   : 4.5 (Compatibility Profile) Mesa 22.3.6 (450/0)\n" +
		"OpenGL Extensions: " + kMesaExtensions + "\n" + "\n" +
		"threaded_avail   : 0\taniso_avail      : 1\ttimer_avail      : 1\tsync/fence       : 1\n"
		"pbo_avail        : 1\tframeblit_avail  : 1\n"
		"gpu_shad4_avail  : 1\tshad_lod_avail   : 1\tarray_tex_avail  : 1\ttexture_rg       : 1\n"
		"tex_float_avail  : 1\tseamless_avail   : 1\tdrawbuf2_avail   : 1\tpacked_stencil   : 1\n"
		"framebuffer_srgb : 1\tcopy_buf_avail   : 1\tubo_avail        : 1\tgshader_avail    : 1\n"
		"instance_avail   : 1\tdis_fog_avail    : 0\tpinned_avail     : 0\tdebug_avail      : 1\n"
		"max tex units    : 8 (32/8)\n"
		"max iso filtering: 16\n"
		"max texture size : 16384 (hardware limit)\n"
		"max point size   : 255\n"
		"idx in vram      : 1\n"
		"GLSL Version     :4.50/450\n"
		"first-gen shaders: 0\n"
		"(16/4096/128/96/32/4096)\n"
		"This video card is: DX10 or 11 - With instancing (found glMapBufferRange)\n";
	EXPECT_EQ(log.text(), expect);
}

TEST_F(Detect, ReportOfADriverWithoutTexts)
{
	LogCapture log;
	Driver d;
	d.version = "2.1 x";
	d.extensions = "GL_EXT_framebuffer_object";
	// script is called directly rather than detect, so the shading-language string can be erased
	// before init_extensions runs.
	script(d);
	FakeGL::get().strings.erase(GL_SHADING_LANGUAGE_VERSION);
	OGL_extensions e;
	e.init_extensions(FakeGL::lookup);
	// With no shading-language string the version falls back to 100 and the report prints "<null
	// string>".
	EXPECT_EQ(e.glsl_version, 100);
	EXPECT_TRUE(log.contains("GLSL Version     :<null string>/100\n"));
}

} // namespace
