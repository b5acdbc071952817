// Shaders and variants over the recording GL table: what each stage is handed,
// variant ids, binding, include expansion, failures and the uniform cache.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_immediate.h"
#include "core/OGL/OGL_shader.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_stat.h"
#include "support/alert_hook.h"
#include "support/gl_fake.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

const std::vector<std::string> kAttrs(k_std_attr_names, k_std_attr_names + 12);

std::vector<std::string> g_alerts;

// Each test starts from a freshly reset and installed fake GL table, so object names are handed
// out from 1 again. In BuildOrder that makes the program 1 and the vertex shader 2. The
// capabilities set here are exactly those that kHeader450 spells out.
class Shaders : public testing::Test {
protected:
	void SetUp() override
	{
		FakeGL::get().reset();
		FakeGL::get().install();
		saved_ = glExt;
		glExt.glsl_version = 450;
		glExt.limited_glsl = 0;
		glExt.framebuffer_srgb = 1;
		glExt.shad_lod_avail = 0;
		glExt.ubo_avail = 1;
		glExt.array_tex_avail = 0;
		OGL_setup_ctx_for_thread(&ctx_);
		// The alert list is emptied before the hook is installed, so a test sees only the alerts
		// its own builds raised.
		g_alerts.clear();
		test_support::set_alert_hook([](const std::string& t) { g_alerts.push_back(t); });
	}
	// The hook goes first, so no alert from tear-down reaches a finished test. Unbinding happens
	// while the context is still current, because it issues glUseProgram(0). The command line is
	// cleared because run_logged_child parses one.
	void TearDown() override
	{
		test_support::set_alert_hook(nullptr);
		OGL_shader::unbind_shaders();
		OGL_swap_ctx_for_thread(nullptr);
		UTL_set_resource_folder("");
		glExt = saved_;
		cmdline.clear();
	}

	// A resource folder of the test's own.
	void use_files(const std::map<std::string, std::string>& files)
	{
		// Keys may name a subfolder ("sub/main.glsl"), but that folder must already exist, as
		// AnIncludeNeverLeavesTheResourceFolder creates it first.
		for (const auto& f : files)
			write_file(dir_ / f.first, f.second);
		UTL_set_resource_folder(dir_.path());
	}

	// The strings handed to glShaderSource by the n-th call.
	static const std::vector<std::string>& source(size_t n) { return FakeGL::get().shader_sources.at(n); }

	OGL_context ctx_;
	OGL_extensions saved_;
	TempDir dir_;
};

// This is the second string every stage receives under the fixture's capabilities. It follows the
// glExt flags alone, so it stays the same for every GLSL version in StageStringsByGlslVersion.
const char* const kHeader450 =
	"#define APL 1\n#define IBM 0\n#define LIN 0\n#define MOBILE 0\n#define LIMITED 0\n"
	"#define HAS_GSHADER 0\n#define HAS_SRGB 1\n#define HAS_SHADER_LOD 0\n#define HAS_UBO 1\n"
	"#define HAS_ARRAY_TEX 0\n";

// ---------------------------------------------------------------------------
// What each stage is handed

TEST_F(Shaders, StageStringsByGlslVersion)
{
	// The cases show three bands: 150 and up get "#version 150 compatibility", 120 to 149 get
	// "#version 120", and below 120 get no version line at all. Each stage receives four strings:
	// the version line with its stage defines, the capability header, the prefix, and the file's
	// text.
	use_files({{"v.glsl", "VERTEX TEXT\n"}, {"f.glsl", "FRAGMENT TEXT\n"}});
	const struct {
		int glsl;
		const char* version_line;
	} cases[] = {{450, "#version 150 compatibility\n"},
		     {150, "#version 150 compatibility\n"},
		     {149, "#version 120\n"},
		     {120, "#version 120\n"},
		     {110, ""},
		     {100, ""}};
	for (const auto& c : cases) {
		// Clearing per case makes source(0) and source(1) this iteration's vertex and fragment
		// stages. With an empty geometry path there are only those two.
		FakeGL::get().shader_sources.clear();
		glExt.glsl_version = c.glsl;
		OGL_shader s("v.glsl", "", "f.glsl", "#define X 1\n", {"u_a"}, {}, kAttrs);
		ASSERT_EQ(FakeGL::get().shader_sources.size(), 2u);
		EXPECT_EQ(source(0),
			  (std::vector<std::string>{std::string(c.version_line) + "#define VSHADER 1\n#define "
										  "GSHADER 0\n#define FSHADER 0\n",
						    kHeader450, "#define X 1\n", "VERTEX TEXT\n"}))
			<< c.glsl;
		EXPECT_EQ(source(1),
			  (std::vector<std::string>{std::string(c.version_line) + "#define VSHADER 0\n#define "
										  "GSHADER 0\n#define FSHADER 1\n",
						    kHeader450, "#define X 1\n", "FRAGMENT TEXT\n"}))
			<< c.glsl;
	}
}

// Every capability flag is flipped from the fixture's values, and each flip shows up in its HAS_
// or LIMITED line. A null prefix becomes "// no prefix\n", both in the member and as the third
// string.
TEST_F(Shaders, TheHeaderFollowsTheCapabilities)
{
	use_files({{"s.glsl", "S\n"}});
	glExt.limited_glsl = 1;
	glExt.framebuffer_srgb = 0;
	glExt.shad_lod_avail = 1;
	glExt.ubo_avail = 0;
	glExt.array_tex_avail = 1;
	OGL_shader s("s.glsl", "", "s.glsl", nullptr, {}, {}, kAttrs);
	EXPECT_EQ(source(0)[1],
		  "#define APL 1\n#define IBM 0\n#define LIN 0\n#define MOBILE 0\n#define LIMITED 1\n"
		  "#define HAS_GSHADER 0\n#define HAS_SRGB 0\n#define HAS_SHADER_LOD 1\n#define HAS_UBO 0\n"
		  "#define HAS_ARRAY_TEX 1\n");
	EXPECT_EQ(s.prefix, "// no prefix\n");
	EXPECT_EQ(source(0)[2], "// no prefix\n");
}

// Each stage is created, sourced with its 4 strings, compiled, checked and attached before the
// next stage is created. Then all 12 attribute names are bound in kAttrs order, from 0 for
// "a_vertex" to 11 for "a_texcoord3". Uniform locations keep the order of the names given, and -1
// stays for a name the driver lacks. Attribute slots the fake does not report read back as -1.
// Without a geometry stage no program parameter is set.
TEST_F(Shaders, BuildOrder)
{
	use_files({{"s.glsl", "S\n"}});
	FakeGL::get().uniform_locations = {{"u_one", 4}, {"u_two", -1}};
	FakeGL::get().attribute_locations = {{"a_vertex", 0}, {"a_color", 2}};
	FakeGL::get().clear_calls();
	OGL_shader s("s.glsl", "", "s.glsl", nullptr, {"u_one", "u_two"}, {}, kAttrs);
	const std::vector<std::string>& calls = FakeGL::get().calls;
	ASSERT_GE(calls.size(), 10u);
	EXPECT_EQ(calls[0], "glCreateProgram()");
	EXPECT_EQ(calls[1], gl_call("glCreateShader", GL_VERTEX_SHADER));
	EXPECT_EQ(calls[2], "glShaderSource(2, 4, ptr, ptr)");
	EXPECT_EQ(calls[3], "glCompileShader(2)");
	EXPECT_EQ(calls[4], "glGetShaderiv(2, " + std::to_string(GL_COMPILE_STATUS) + ", ptr)");
	EXPECT_EQ(calls[5], "glAttachShader(1, 2)");
	EXPECT_EQ(calls[6], gl_call("glCreateShader", GL_FRAGMENT_SHADER));
	EXPECT_EQ(FakeGL::get().count("glBindAttribLocation(1, "), 12u);
	EXPECT_EQ(FakeGL::get().count("glBindAttribLocation(1, 0, \"a_vertex\")"), 1u);
	EXPECT_EQ(FakeGL::get().count("glBindAttribLocation(1, 11, \"a_texcoord3\")"), 1u);
	EXPECT_EQ(s.uniform_locs, (std::vector<GLint>{4, -1}));
	EXPECT_EQ(s.attribute_locs[0], 0);
	EXPECT_EQ(s.attribute_locs[2], 2);
	EXPECT_EQ(s.attribute_locs[1], -1);
	EXPECT_EQ(FakeGL::get().count("glProgramParameteriEXT"), 0u);
	EXPECT_EQ(OGL_shader::shaders.count(&s), 1u);
}

// The geometry stage is built between vertex and fragment, so it is source(1). Its first string is
// the version line without stage defines, and its header turns HAS_GSHADER on. Exactly three
// parameters are set on program 1, one of them a triangle-strip output type.
TEST_F(Shaders, TheDormantGeometryStage)
{
	use_files({{"s.glsl", "S\n"}, {"g.glsl", "G\n"}});
	glExt.glsl_version = 120;
	OGL_shader s("s.glsl", "g.glsl", "s.glsl", nullptr, {}, {}, kAttrs);
	ASSERT_EQ(FakeGL::get().shader_sources.size(), 3u);
	EXPECT_EQ(source(1)[0], "#version 120\n"); // the version line alone
	EXPECT_NE(source(1)[1].find("#define HAS_GSHADER 1\n"), std::string::npos);
	EXPECT_EQ(source(1)[3], "G\n");
	EXPECT_EQ(FakeGL::get().count(gl_call("glCreateShader", GL_GEOMETRY_SHADER_EXT)), 1u);
	EXPECT_EQ(FakeGL::get().count("glProgramParameteriEXT(1, "), 3u);
	EXPECT_EQ(FakeGL::get().count(
			  gl_call("glProgramParameteriEXT", 1, GL_GEOMETRY_OUTPUT_TYPE_EXT, GL_TRIANGLE_STRIP)),
		  1u);
}

// A reload keeps the program name. It detaches and deletes both old stages, creates new ones and
// links once; it never creates a new program.
TEST_F(Shaders, ReloadReplacesTheStagesAndKeepsTheProgram)
{
	use_files({{"s.glsl", "S\n"}});
	OGL_shader s("s.glsl", "", "s.glsl", nullptr, {}, {}, kAttrs);
	const GLuint program = s.program;
	const GLuint vs = s.vertex_shader, fs = s.fragment_shader;
	FakeGL::get().clear_calls();
	s.reload(1);
	EXPECT_EQ(s.program, program);
	EXPECT_EQ(FakeGL::get().count("glCreateProgram"), 0u);
	EXPECT_EQ(FakeGL::get().count(gl_call("glDetachShader", program, vs)), 1u);
	EXPECT_EQ(FakeGL::get().count(gl_call("glDeleteShader", vs)), 1u);
	EXPECT_EQ(FakeGL::get().count(gl_call("glDeleteShader", fs)), 1u);
	EXPECT_EQ(FakeGL::get().count("glLinkProgram"), 1u);
	EXPECT_NE(s.vertex_shader, vs);
}

// The exact call text shows the deletion order: fragment, then vertex, then the program, with no
// glUseProgram. The shader leaves the registry, and the current-shader pointer is cleared because
// it pointed at this one.
TEST_F(Shaders, DestroyingReleasesEverything)
{
	use_files({{"s.glsl", "S\n"}});
	auto* s = new OGL_shader("s.glsl", "", "s.glsl", nullptr, {}, {}, kAttrs);
	const GLuint program = s->program, vs = s->vertex_shader, fs = s->fragment_shader;
	OGL_shader::current_shader = s;
	const size_t live = OGL_shader::shaders.size();
	FakeGL::get().clear_calls();
	delete s;
	EXPECT_EQ(FakeGL::get().calls_text(), gl_call("glDeleteShader", fs) + "\n" + gl_call("glDeleteShader", vs) +
						      "\n" + gl_call("glDeleteProgram", program) + "\n");
	EXPECT_EQ(OGL_shader::shaders.size(), live - 1);
	EXPECT_EQ(OGL_shader::current_shader, nullptr);
}

// ---------------------------------------------------------------------------
// Variants

TEST_F(Shaders, LegacyIdsRoundTripThroughTheirDefines)
{
	// The ids form a mixed-radix number over the six conditions, whose counts are 2, 3, 2, 2, 2
	// and 3. Each weight is the product of the counts before it: 1, 2, 6, 12, 24, 48. That gives
	// 144 ids, from 0 to 143. Binding builds the variant, whose prefix lists each condition's
	// define in order.
	UTL_set_resource_folder(resource_folder());
	std::unique_ptr<OGL_shader_conditional> legacy(OGL_legacy_family_create());
	static const char* const names[6] = {"FOG", "NUM_TU", "GAMMA", "LIT", "TONE_MAPPING", "ALPHA_TEST"};
	std::set<uint64_t> ids;
	int v[6];
	for (v[5] = 0; v[5] < 3; ++v[5])
		for (v[4] = 0; v[4] < 2; ++v[4])
			for (v[3] = 0; v[3] < 2; ++v[3])
				for (v[2] = 0; v[2] < 2; ++v[2])
					for (v[1] = 0; v[1] < 3; ++v[1])
						for (v[0] = 0; v[0] < 2; ++v[0]) {
							const uint64_t id = legacy->id_from_flags(v);
							EXPECT_EQ(id, uint64_t(v[0] + 2 * v[1] + 6 * v[2] + 12 * v[3] +
									       24 * v[4] + 48 * v[5]));
							ids.insert(id);
							legacy->bind(id);
							std::string expect;
							for (int i = 0; i < 6; ++i)
								expect += std::string("#define ") + names[i] + " " +
									  std::to_string(v[i]) + "\n";
							ASSERT_EQ(legacy->cache_from_id(id)->prefix, expect) << id;
						}
	EXPECT_EQ(ids.size(), 144u);
	EXPECT_EQ(*ids.rbegin(), 143u);
	EXPECT_EQ(legacy->variants.size(), 144u);
	// A variant's stage paths carry the RESOURCE: form of the family's file name.
	EXPECT_EQ(legacy->cache_from_id(101)->vertex_path, "RESOURCE:legacy.glsl");
}

TEST_F(Shaders, Variant101)
{
	UTL_set_resource_folder(resource_folder());
	std::unique_ptr<OGL_shader_conditional> legacy(OGL_legacy_family_create());
	// The trace is 1 + 2·2 + 48·2 = 101 (FOG 1, NUM_TU 2, ALPHA_TEST 2). The third string of the
	// first stage built is that variant's prefix.
	const int v[6] = {1, 2, 0, 0, 0, 2};
	EXPECT_EQ(legacy->id_from_flags(v), 101u);
	legacy->bind(101);
	EXPECT_EQ(legacy->cache_from_id(101)->prefix,
		  "#define FOG 1\n#define NUM_TU 2\n#define GAMMA 0\n#define LIT 0\n"
		  "#define TONE_MAPPING 0\n#define ALPHA_TEST 2\n");
	EXPECT_EQ(source(0)[2], legacy->cache_from_id(101)->prefix);
}

// The font family has one condition, BORDER, so id 1 is border on. Its variants take the two fixed
// uniforms and all 12 standard attributes.
TEST_F(Shaders, FontFamily)
{
	UTL_set_resource_folder(resource_folder());
	std::unique_ptr<OGL_shader_conditional> font(OGL_font_family_create());
	const int border[1] = {1};
	EXPECT_EQ(font->id_from_flags(border), 1u);
	font->bind(1);
	OGL_shader* v = font->cache_from_id(1);
	EXPECT_EQ(v->prefix, "#define BORDER 1\n");
	EXPECT_EQ(v->uniform_names, (std::vector<std::string>{"u_mvp_matrix", "u_tex"}));
	EXPECT_EQ(v->attribute_names, kAttrs);
}

// With null conditions, null flags give id 0. A null prefix falls back to the default, and a null
// attribute list leaves the names empty.
TEST_F(Shaders, AFamilyWithoutConditionsHasOneVariant)
{
	use_files({{"s.glsl", "S\n"}});
	OGL_shader_conditional plain("s.glsl", nullptr, "s.glsl", nullptr, nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(plain.id_from_flags(nullptr), 0u);
	plain.bind(0);
	EXPECT_EQ(plain.cache_from_id(0)->prefix, "// no prefix\n");
	EXPECT_TRUE(plain.cache_from_id(0)->attribute_names.empty());
}

// The variant prefix is the family prefix followed by the condition defines. Binding the current
// variant again makes no GL call and leaves the dirty bits alone. Switching to a variant already
// built costs one glUseProgram and sets only the program bit. A second unbind is silent because
// nothing is current.
TEST_F(Shaders, BindingTheCurrentVariantAgainDoesNothing)
{
	use_files({{"s.glsl", "S\n"}});
	const OGL_conditional_t conds[] = {{"A", 2}, {nullptr, 0}};
	OGL_shader_conditional fam("s.glsl", nullptr, "s.glsl", nullptr, nullptr, k_std_attr_names, conds, "// fam\n");
	fam.bind(1);
	EXPECT_EQ(fam.cache_from_id(1)->prefix, "// fam\n#define A 1\n");
	EXPECT_EQ(OGL_shader::current_shader, fam.cache_from_id(1));
	EXPECT_EQ(FakeGL::get().calls.back(), gl_call("glUseProgram", fam.cache_from_id(1)->program));
	EXPECT_NE(ctx_.dirty & k_dirty_program, 0);

	ctx_.dirty = 0;
	FakeGL::get().clear_calls();
	fam.bind(1);
	EXPECT_EQ(FakeGL::get().calls_text(), "");
	EXPECT_EQ(ctx_.dirty, 0);

	// Another variant, already built: one glUseProgram and the program bit.
	fam.bind(0);
	ctx_.dirty = 0;
	FakeGL::get().clear_calls();
	fam.bind(1);
	EXPECT_EQ(FakeGL::get().calls_text(), gl_call("glUseProgram", fam.cache_from_id(1)->program) + "\n");
	EXPECT_EQ(ctx_.dirty, k_dirty_program);

	FakeGL::get().clear_calls();
	OGL_shader::unbind_shaders();
	OGL_shader::unbind_shaders();
	EXPECT_EQ(FakeGL::get().calls_text(), "glUseProgram(0)\n");
	EXPECT_EQ(OGL_shader::current_shader, nullptr);
}

// Asking for a variant not yet built returns null but still leaves an empty entry in the map. A
// uniform of such a variant reads -1. Once it is built, locations follow the uniform list's order,
// and an index past the list throws std::out_of_range. The map is created with room for at least
// 193 buckets.
TEST_F(Shaders, LookingUpVariants)
{
	use_files({{"s.glsl", "S\n"}});
	const OGL_conditional_t conds[] = {{"A", 3}, {nullptr, 0}};
	const char* const uniforms[] = {"u_x", "u_y", nullptr};
	FakeGL::get().uniform_locations = {{"u_x", 3}, {"u_y", 8}};
	OGL_shader_conditional fam("s.glsl", nullptr, "s.glsl", uniforms, nullptr, k_std_attr_names, conds, nullptr);
	EXPECT_EQ(fam.cache_from_id(2), nullptr);
	EXPECT_EQ(fam.variants.count(2), 1u); // an empty entry was made
	EXPECT_EQ(fam.get_uniform_loc(2, 1), -1);
	fam.bind(2);
	EXPECT_NE(fam.cache_from_id(2), nullptr);
	EXPECT_EQ(fam.get_uniform_loc(2, 0), 3);
	EXPECT_EQ(fam.get_uniform_loc(2, 1), 8);
	EXPECT_THROW(fam.get_uniform_loc(2, 2), std::out_of_range);
	EXPECT_GE(fam.variants.bucket_count(), 193u);
}

// The fixed values pin the mixing step, so a change to it fails here. h(0) is not zero, so the mix
// is more than the identity.
TEST_F(Shaders, TheVariantHash)
{
	// The mix of the map's hash, low 32 bits.
	OGL_variant_hash h;
	EXPECT_EQ(h(0), 0x2aeaa2abu);
	EXPECT_EQ(h(101), 0x6b1ceb70u);
	EXPECT_NE(h(1), h(2));
}

// Setting the transforms installs the standard sync callback, with the variant as its argument,
// and marks only the sync bit. The first sync sends the matrix to location 6 as one untransposed
// matrix. With the dirty bits cleared, the same callback sends nothing. Setting identical
// transforms again marks nothing.
TEST_F(Shaders, TransformsOfAVariant)
{
	UTL_set_resource_folder(resource_folder());
	FakeGL::get().uniform_locations = {{"u_mvp_matrix", 6}, {"u_tex", 2}};
	std::unique_ptr<OGL_shader_conditional> font(OGL_font_family_create());
	font->bind(0);
	ctx_.dirty = 0;
	OGL_set_shader_transforms(font.get(), 0, k_font_u_mvp_matrix, -1, -1, -1);
	EXPECT_EQ(ctx_.sync_cb, &OGL_sync_std_transform);
	EXPECT_EQ(ctx_.sync_arg, font->cache_from_id(0));
	EXPECT_EQ(ctx_.dirty, k_dirty_sync);

	FakeGL::get().clear_calls();
	ctx_.sync_cb(GL_TRIANGLES, ctx_.sync_arg);
	EXPECT_EQ(FakeGL::get().calls_text(), "glUniformMatrix4fv(6, 1, 0, ptr)\n");
	ctx_.dirty = 0;
	FakeGL::get().clear_calls();
	ctx_.sync_cb(GL_TRIANGLES, ctx_.sync_arg);
	EXPECT_EQ(FakeGL::get().calls_text(), "");

	// The same again changes nothing.
	OGL_set_shader_transforms(font.get(), 0, k_font_u_mvp_matrix, -1, -1, -1);
	EXPECT_EQ(ctx_.dirty, 0);
}

// ---------------------------------------------------------------------------
// The uniform cache

TEST_F(Shaders, UniformsReachGLOnlyWhenChanged)
{
	// A location of -1 makes the setter skip GL entirely. An identical repeat is not sent, but a
	// changed value is. After a reload the same value 1 is sent again, because the cache was
	// emptied.
	use_files({{"s.glsl", "S\n"}});
	FakeGL::get().uniform_locations = {{"u_tex0", 1}, {"u_gamma", 2}, {"u_gone", -1}};
	OGL_shader s("s.glsl", "", "s.glsl", nullptr, {"u_tex0", "u_gamma", "u_gone"}, {}, kAttrs);
	FakeGL::get().clear_calls();
	s.set_uniform_1i(0, 0);
	s.set_uniform_1i(0, 0);
	s.set_uniform_2f(1, 2.2f, 1.0f / 2.2f);
	s.set_uniform_2f(1, 2.2f, 1.0f / 2.2f);
	s.set_uniform_1i(2, 1);
	EXPECT_EQ(FakeGL::get().calls_text(),
		  "glUniform1i(1, 0)\n" + gl_call("glUniform2f", 2, 2.2f, 1.0f / 2.2f) + "\n");
	s.set_uniform_1i(0, 1);
	EXPECT_EQ(FakeGL::get().calls.back(), "glUniform1i(1, 1)");

	// A reload forgets what was sent.
	s.reload(1);
	FakeGL::get().clear_calls();
	s.set_uniform_1i(0, 1);
	EXPECT_EQ(FakeGL::get().calls_text(), "glUniform1i(1, 1)\n");
}

// With uniform buffers, each block is looked up by its name with "ubo_" in front, and no
// description is kept. Without them, the description is built from the per-member locations
// "light.color" and "light.power". It holds 2 entries, and the second sits at offset 16, after a
// four-wide first member.
TEST_F(Shaders, BlocksWithAndWithoutUniformBuffers)
{
	use_files({{"s.glsl", "S\n"}});
	static const uni_desc_entry_t members[] = {{4, "color"}, {1, "power"}, {0, nullptr}};
	const std::vector<OGL_buniform_t> blocks = {{"light", 3, members}};
	glExt.ubo_avail = 1;
	FakeGL::get().clear_calls();
	OGL_shader with("s.glsl", "", "s.glsl", nullptr, {}, blocks, kAttrs);
	EXPECT_EQ(FakeGL::get().count("glGetUniformBlockIndex(1, \"ubo_light\")"), 1u);
	EXPECT_EQ(with.block_descs[0], nullptr);

	glExt.ubo_avail = 0;
	FakeGL::get().uniform_locations = {{"light.color", 4}, {"light.power", 5}};
	OGL_shader without("s.glsl", "", "s.glsl", nullptr, {}, blocks, kAttrs);
	ASSERT_NE(without.block_descs[0], nullptr);
	EXPECT_EQ(without.block_descs[0]->count, 2);
	EXPECT_EQ(without.block_descs[0]->entries()[1].offset, 16);
	without.reload(1); // the old description is freed (LeakSanitizer watches)
	EXPECT_EQ(without.block_descs[0]->count, 2);
}

// ---------------------------------------------------------------------------
// Includes

TEST_F(Shaders, IncludesExpandInPlace)
{
	// The inserted text replaces the directive through its closing quote, and the rest of that
	// line (" // tail") follows it. Tracing it: one.glsl expands to "ONE\nTWO\n", which lands
	// between "A\n" and " // tail\nB\n".
	use_files({{"main.glsl", "A\n#include \"one.glsl\" // tail\nB\n"},
		   {"one.glsl", "ONE\n#include \"two.glsl\"\n"},
		   {"two.glsl", "TWO"},
		   {"f.glsl", "F\n"}});
	LogCapture log;
	OGL_shader s("main.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	EXPECT_EQ(source(0)[3], "A\nONE\nTWO\n // tail\nB\n");
	EXPECT_FALSE(log.contains("Aborted"));
}

// Eleven levels are expanded, each adding an "X\n". The twelfth directive is left as written and
// logged once, and each level's newline after its directive remains, giving 11 newlines.
TEST_F(Shaders, AFileThatIncludesItselfStopsTenLevelsDown)
{
	use_files({{"self.glsl", "X\n#include \"self.glsl\"\n"}, {"f.glsl", "F\n"}});
	LogCapture log;
	OGL_shader s("self.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	std::string expect;
	for (int i = 0; i < 11; ++i)
		expect += "X\n";
	expect += "#include \"self.glsl\"";
	for (int i = 0; i < 11; ++i)
		expect += "\n";
	EXPECT_EQ(source(0)[3], expect);
	EXPECT_EQ(log.count("Aborted #include directive because self.glsl is part of an include-infinite loop, or at "
			    "least too many includes.\n"),
		  1u);
}

// A missing file leaves its directive for the compiler to reject, and the log names it in
// RESOURCE: form. Later includes in the same file still expand.
TEST_F(Shaders, AMissingFileIsLoggedAndLeftForTheCompiler)
{
	use_files({{"main.glsl", "#include \"missing.glsl\"\n#include \"one.glsl\"\n"},
		   {"one.glsl", "ONE"},
		   {"f.glsl", "F\n"}});
	LogCapture log;
	OGL_shader s("main.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	EXPECT_EQ(source(0)[3], "#include \"missing.glsl\"\nONE\n");
	EXPECT_TRUE(
		log.contains("Aborted #include because the file RESOURCE:missing.glsl does not exist or could not be "
			     "opened.\n"));
}

// The first include expands, but a directive without its closing quote stops expansion. Everything
// from it on is left as written.
TEST_F(Shaders, AnIncludeWithoutItsClosingQuoteStopsExpansion)
{
	use_files({{"main.glsl", "#include \"one.glsl\"\nMID\n#include \"broken\n"},
		   {"one.glsl", "ONE"},
		   {"f.glsl", "F\n"}});
	LogCapture log;
	OGL_shader s("main.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	EXPECT_EQ(source(0)[3], "ONE\nMID\n#include \"broken\n");
	EXPECT_TRUE(log.contains("Aborted #include directive because there was no closign quote.\n"));
}

// outside.glsl does exist one level up, yet it is reported as absent and its directive is kept.
// The resource folder moves to sub/, so f.glsl has to be written there too.
TEST_F(Shaders, AnIncludeNeverLeavesTheResourceFolder)
{
	write_file(dir_ / "outside.glsl", "SECRET");
	std::filesystem::create_directories(dir_ / "sub");
	use_files({{"sub/main.glsl", "#include \"../outside.glsl\"\n"}, {"f.glsl", "F\n"}});
	UTL_set_resource_folder(dir_ / "sub/");
	write_file(dir_ / "sub/f.glsl", "F\n");
	LogCapture log;
	OGL_shader s("main.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	EXPECT_EQ(source(0)[3], "#include \"../outside.glsl\"\n");
	EXPECT_TRUE(log.contains("Aborted #include because the file RESOURCE:../outside.glsl does not exist"));
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Shaders, AFailedLinkReadsLocationsBeforeItsAlertAndIsTriedAgain)
{
	// The hook stands in for a user who fixes the file while the alert is shown. It records the
	// call count and the log text at that moment, then makes the next link succeed. Static
	// pointers carry the locals because the lambda captures nothing. Stdout is captured because
	// the error is echoed there as well.
	use_files({{"v.glsl", "V\n"}, {"f.glsl", "F\n"}});
	OGL_shader s("v.glsl", "", "f.glsl", nullptr, {"u_a"}, {}, kAttrs);
	OGL_shader::current_shader = &s;

	LogCapture log;
	FakeGL& f = FakeGL::get();
	f.link_status = 0;
	f.info_log = "error: varyings do not match";
	f.clear_calls();
	size_t calls_at_alert = 0;
	std::string log_at_alert;
	testing::internal::CaptureStdout();
	// The user fixes the file while the warning is up; the next try links.
	static size_t* at_alert;
	static std::string* text_at_alert;
	static LogCapture* the_log;
	at_alert = &calls_at_alert;
	text_at_alert = &log_at_alert;
	the_log = &log;
	test_support::set_alert_hook([](const std::string& t) {
		g_alerts.push_back(t);
		*at_alert = FakeGL::get().calls.size();
		*text_at_alert = the_log->text();
		FakeGL::get().link_status = 1;
		FakeGL::get().info_log.clear();
	});
	s.reload(1);
	const std::string out = testing::internal::GetCapturedStdout();

	ASSERT_EQ(g_alerts.size(), 1u);
	EXPECT_EQ(g_alerts[0],
		  "There was a problem processing a GLSL pixel shader.\nYou may need to rerun the installer "
		  "or update your graphics drivers.\nRESOURCE:v.glsl\nRESOURCE:f.glsl");
	// Locations were read, the error state cleared and the program put away
	// before the alert.
	const std::vector<std::string> before(f.calls.begin(), f.calls.begin() + long(calls_at_alert));
	// This returns the index of the first call before the alert that starts with the prefix, or -1
	// if there is none.
	auto index_of = [&](const std::string& prefix) {
		for (size_t i = 0; i < before.size(); ++i)
			if (before[i].compare(0, prefix.size(), prefix) == 0)
				return long(i);
		return -1L;
	};
	// The order checked is: link, then attribute and uniform locations, then glGetError, then
	// glUseProgram(0). The current shader is null afterwards.
	const long link = index_of("glLinkProgram");
	ASSERT_GE(link, 0);
	EXPECT_GT(index_of("glGetAttribLocation(1, \"a_vertex\")"), link);
	EXPECT_GT(index_of("glGetUniformLocation(1, \"u_a\")"), link);
	EXPECT_GT(index_of("glGetError()"), index_of("glGetUniformLocation"));
	EXPECT_GT(index_of("glUseProgram(0)"), index_of("glGetError()"));
	EXPECT_EQ(OGL_shader::current_shader, nullptr);
	// The log block was written before the alert.
	const std::string header = kHeader450;
	// The log block is headed by both paths joined with "+". It shows the full prefix, capability
	// header included, followed by the driver's info log.
	EXPECT_NE(log_at_alert.find("=====RESOURCE:v.glsl+RESOURCE:f.glsl=====\n   (prefix:\n" + header +
				    "// no prefix\nend prefix)\nerror: varyings do not match\n"),
		  std::string::npos)
		<< log_at_alert;
	EXPECT_NE(out.find("RESOURCE:v.glsl+RESOURCE:f.glsl: error: varyings do not match\n"), std::string::npos)
		<< out;
	// Tried again, and this time good.
	EXPECT_EQ(f.count("glLinkProgram"), 2u);
}

// Each stage's failure is logged under its own path. Both stages are attached on the failed try
// and again on the good one, which makes 4 attaches.
TEST_F(Shaders, AStageThatDoesNotCompileIsLoggedUnderItsPath)
{
	use_files({{"v.glsl", "V\n"}, {"f.glsl", "F\n"}});
	OGL_shader s("v.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	LogCapture log;
	FakeGL::get().compile_status = 0;
	FakeGL::get().info_log = "0:3(1): error: syntax error";
	test_support::set_alert_hook([](const std::string&) {
		FakeGL::get().compile_status = 1;
		FakeGL::get().info_log.clear();
	});
	FakeGL::get().clear_calls();
	testing::internal::CaptureStdout();
	s.reload(1);
	testing::internal::GetCapturedStdout();
	EXPECT_TRUE(log.contains("=====RESOURCE:v.glsl=====\n   (prefix:\n"));
	EXPECT_TRUE(log.contains("=====RESOURCE:f.glsl=====\n"));
	EXPECT_TRUE(log.contains("end prefix)\n0:3(1): error: syntax error\n"));
	// Both stages are attached even when they failed (then both again on
	// the good try).
	EXPECT_EQ(FakeGL::get().count("glAttachShader"), 4u);
}

// The log is started and flushed in the parent before the child runs. The child reopens xer on
// log.txt in the given folder, so the parent can read what it wrote. The command line is parsed as
// "--qa_script", which is the setting the two tests below run under when they expect status 1.
int run_logged_child(const TempDir& dir, const std::function<void()>& fn)
{
	aviorel_log_start();
	aviorel_log_flush();
	xer_flush();
	return run_in_child([&] {
		xer.close();
		xer.clear();
		xer.open(dir / "log.txt");
		const char* argv[] = {"aviorel", "--qa_script"};
		cmdline.parse(2, argv);
		fn();
	});
}

// Here the failure comes from the constructor rather than a reload, and the tests expect the
// process to end with status 1. The compile log block must come before the alert text, which the
// log shows with "| " in front.
TEST_F(Shaders, AFailedFirstBuildEndsTheProgram)
{
	use_files({{"v.glsl", "V\n"}, {"f.glsl", "F\n"}});
	TempDir logdir;
	const int status = run_logged_child(logdir, [] {
		FakeGL::get().compile_status = 0;
		FakeGL::get().info_log = "bad";
		OGL_shader s("v.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs);
	});
	EXPECT_EQ(status, 1);
	const std::string log = read_file(logdir / "log.txt");
	EXPECT_NE(log.find("=====RESOURCE:v.glsl=====\n"), std::string::npos) << log;
	EXPECT_NE(log.find("| There was a problem processing a GLSL pixel shader.\n"), std::string::npos) << log;
	EXPECT_LT(log.find("=====RESOURCE:v.glsl====="), log.find("| There was a problem"));
}

// The missing-stage message is logged line by line, each line with the "E/SYS: | " prefix, the
// empty line included.
TEST_F(Shaders, AMissingStageFileEndsTheProgram)
{
	use_files({{"f.glsl", "F\n"}});
	TempDir logdir;
	const int status =
		run_logged_child(logdir, [] { OGL_shader s("nowhere.glsl", "", "f.glsl", nullptr, {}, {}, kAttrs); });
	EXPECT_EQ(status, 1);
	const std::string log = read_file(logdir / "log.txt");
	for (const char* line :
	     {"E/SYS: | We were unable to load the shader file:\n", "E/SYS: | RESOURCE:nowhere.glsl\n", "E/SYS: | \n",
	      "E/SYS: | Re-run the Aviorel installer/updater to correct this problem.\n"})
		EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// ---------------------------------------------------------------------------
// The debug command and the statistic

TEST_F(Shaders, ReloadPixelShadersRebuildsEveryProgram)
{
	// The command is found by its name in the linked command list. Its handler relinks every
	// registered shader, so the link count equals the registry size, which includes at least the
	// two built here.
	use_files({{"s.glsl", "S\n"}});
	OGL_shader a("s.glsl", "", "s.glsl", nullptr, {}, {}, kAttrs);
	OGL_shader b("s.glsl", "", "s.glsl", nullptr, {}, {}, kAttrs);
	UTL_remote_cmd* cmd = UTL_remote_cmd::cmd_list;
	while (cmd && std::string(cmd->name) != "Reload Pixel Shaders...")
		cmd = cmd->next;
	ASSERT_NE(cmd, nullptr);
	FakeGL::get().clear_calls();
	cmd->handler();
	EXPECT_EQ(FakeGL::get().count("glLinkProgram"), OGL_shader::shaders.size());
	EXPECT_GE(OGL_shader::shaders.size(), 2u);
}

} // namespace
