// Capability detection and the GL entry-point table.
//
//   1. Which names a context provides (the look-up answers every name)
//   2. Parsing the driver's texts, and the two requirement checks
//   3. The buffer-name wrappers
//   4. init_extensions, step by step
//   5. The capability report
//   6. Worker-thread GL and finishing uploads

#include "core/OGL/OGL_extensions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "core/files/UTL_paths.h"
#include "core/memory/UTL_memory.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_translate.h"
#include "platform/window/WIN_gl.h"

// The one detection object the rest of the program reads. Its entry-point table stays null until
// init_extensions has run.
OGL_extensions glExt;

// Indexed by card_class. init_extensions picks 3 with gpu_shad4_avail, texture_rg and instancing,
// 2 with the first two only, else 1, or 0 when limited_glsl is set.
const char* const bucket_names[4] = {"First-generation DX9", "Later-generation DX9", "DX10 - No instancing",
				     "DX10 or 11 - With instancing"};

// Captured in load_entry_points before the table's glMapBuffer is swapped for MY_glMapBuffer. The
// wrapper calls through it, so it must never hold the wrapper itself.
decltype(&::glMapBuffer) real_glMapBuffer = nullptr;

namespace {

// Alert locations stay at the numbers the field reports have always carried.
enum { k_line_driver = 710, k_line_requirements = 977, k_line_software = 990, k_line_threaded = 1060 };

// Substituted into the last line of the fatal requirements alert.
const char* const k_support_mail = "support@aviorel.invalid";

// ---------------------------------------------------------------------------
// 1. Which names a context provides

struct proc_origin {
	// Matched exactly (strcmp) by provided().
	const char* name;
	// The GL version, as major * 100 + minor * 10, from which core provides the name; 0 means no
	// version vouches for it.
	int version;
	// Blank-separated extension names; any one advertised is enough.
	const char* extensions;
};

// One row per name of the X-macro lists. provided() stops at the first matching row, so a later
// row with the same name is never read.
const proc_origin kOrigins[] = {
#define OGL_ORIGIN(name, version, extensions) {#name, version, extensions},
	OGL_PROCS_ALL(OGL_ORIGIN) OGL_PROCS_CORE_ALIASES(OGL_ORIGIN)
#undef OGL_ORIGIN
};

// The context that detection is looking at.
OGL_proc_lookup_t s_lookup = nullptr;
// Set by read_driver_texts. While it is 0, only names vouched for by an extension pass provided().
int s_version = 0;
// Never null, so has() can always search it; empty text vouches for nothing.
const char* s_extensions = "";

// Plain substring search, so a part also matches inside a longer advertised name that begins with
// it.
bool has(const char* text, const char* part)
{
	return strstr(text, part) != nullptr;
}

// Whether one of the blank-separated extensions of `list` is advertised.
bool any_advertised(std::string_view list)
{
	// For "GL_A GL_B": checks "GL_A", drops through the blank, then checks "GL_B", whose npos ends
	// the loop. Double blanks give empty pieces, which are skipped because strstr finds an empty
	// part in any text.
	while (!list.empty()) {
		const size_t blank = list.find(' ');
		const std::string one(list.substr(0, blank));
		if (!one.empty() && has(s_extensions, one.c_str()))
			return true;
		if (blank == std::string_view::npos)
			break;
		list.remove_prefix(blank + 1);
	}
	return false;
}

// Linear scan of kOrigins. For example, a row with version 300 in a 2.1 context (s_version 210)
// passes only if one of its extensions is advertised.
bool provided(const char* name)
{
	for (const proc_origin& o : kOrigins)
		if (strcmp(o.name, name) == 0)
			return (o.version != 0 && s_version >= o.version) || any_advertised(o.extensions);
	// A name with no row is refused even when the driver would return a pointer for it.
	return false; // a name nobody vouches for is not trusted
}

// The driver's look-up is asked only after provided() vouches for the name.
void* find(const char* name)
{
	if (!s_lookup || !provided(name))
		return nullptr;
	return s_lookup(name);
}

// Only logs; the caller decides whether the miss clears a feature flag or the required result.
void missing_proc(const char* name)
{
	xer_printf("WARNING: extension missing proc %s.  This is a problem with your video driver.\n", name);
}

// ---------------------------------------------------------------------------
// 3. The buffer-name wrappers

int lock = 0;
// The driver's own entries, copied before the table is swapped to the wrappers, which then call
// through them.
decltype(&::glGenBuffers) real_glGenBuffers = nullptr;
decltype(&::glDeleteBuffers) real_glDeleteBuffers = nullptr;
decltype(&::glGetError) real_glGetError = nullptr;

} // namespace

// The context's entry point for `name`, or null. With try_core, "glGenFramebuffersEXT" (20
// characters) first tries "glGenFramebuffers", then the suffixed name if that fails. Both names go
// through find(), so each needs its own kOrigins row. The n > 3 test keeps a bare "EXT" from being
// cut to an empty name.
void* glGetProcAddress(const char* name, bool try_core)
{
	const size_t n = strlen(name);
	if (try_core && n > 3 && (strcmp(name + n - 3, "EXT") == 0 || strcmp(name + n - 3, "ARB") == 0)) {
		const std::string core(name, n - 3);
		if (void* p = find(core.c_str()))
			return p;
	}
	return find(name);
}

void MY_glGenBuffers(GLsizei n, GLuint* names)
{
	// The critical section is created in load_entry_points before the wrappers are installed, so
	// it exists before any call can reach here.
	UTL_critical_section_guard guard(&lock);
	real_glGenBuffers(n, names);
}

void MY_glDeleteBuffers(GLsizei n, const GLuint* names)
{
	UTL_critical_section_guard guard(&lock);
	real_glDeleteBuffers(n, names);
}

void* MY_glMapBuffer(GLenum target, GLenum access)
{
	// The driver is called directly; a null result is logged, and null is still returned to the
	// caller.
	void* p = real_glMapBuffer(target, access);
	if (!p) {
		// A mapping refused for a GL error is not exhaustion: say which it was
		// before the out-of-memory alert.
		const GLenum err = real_glGetError ? real_glGetError() : 0;
		// Prints error 0 when the context had no glGetError.
		xer_printf("glMapBuffer failed: GL error 0x%04X (target 0x%04X, access 0x%04X).\n", err, target,
			   access);
		// Flushed so the GL error line is written out before the out-of-memory alert.
		xer_flush();
		UTL_total_mem_fail_msg();
	}
	return p;
}

// ---------------------------------------------------------------------------
// 2. Parsing the driver's texts, and the two requirement checks

int OGL_parse_gl_version(const char* text, int* third)
{
	// The third number stays 0 unless all three numbers parse.
	int major = 0, minor = 0, rev = 0;
	if (third)
		*third = 0;
	// Null text counts as GL 1.0 (100).
	if (!text)
		return 100;
	// "3.3.0 …" gives 330 with third 0; "2.1 Mesa" reads two numbers and gives 210, third 0; "4.6"
	// gives 460.
	if (sscanf(text, "%d.%d.%d", &major, &minor, &rev) >= 2) {
		if (third)
			*third = rev;
		return major * 100 + minor * 10;
	}
	static const struct {
		const char* prefix;
		int version;
	} kPrefixes[] = {{"1.1", 110}, {"1.2", 120}, {"1.3", 130}, {"1.4", 140},
			 {"1.5", 150}, {"2.0", 200}, {"2.1", 210}};
	for (const auto& p : kPrefixes)
		if (strncmp(text, p.prefix, 3) == 0)
			return p.version;
	// Text with no leading "N.N", such as "OpenGL ES …", counts as 100.
	return 100;
}

int OGL_parse_glsl_version(const char* text)
{
	int major = 0, minor = 0;
	// "1.20" gives 120 and "4.60" gives 460. A one-digit minor is scaled by ten, so "1.3" and
	// "1.30" both give 130.
	if (text && sscanf(text, "%d.%d", &major, &minor) == 2)
		return major * 100 + (minor > 9 ? minor : minor * 10);
	return 100;
}

// An empty result means nothing to tell. Below 200 the first message is used; otherwise a missing
// framebuffer object gives the second.
std::string OGL_requirement_message(int gl_version, int has_fbo, const char* renderer)
{
	std::string msg;
	if (gl_version < 200)
		msg = "Your graphics hardware cannot support Aviorel. Aviorel requires a graphics card with 128 MB of "
		      "VRAM and pixel shaders.";
	else if (!has_fbo)
		msg = "Your graphics hardware cannot support Aviorel. Aviorel requires a DX9-class graphics card or "
		      "newer.";
	// Checked last, so this renderer's message replaces either of the others, even when version
	// and framebuffer support would pass.
	if (renderer && strcmp(renderer, "GDI Generic") == 0)
		msg = "You do not have OpenGL drivers installed!";
	return msg;
}

bool OGL_is_software_renderer(const char* renderer)
{
	if (!renderer)
		return false;
	// Whole-string matches only; a renderer that merely contains one of these words does not
	// count.
	for (const char* name : {"GENERIC", "Generic", "generic", "Mesa GLX Indirect"})
		if (strcmp(renderer, name) == 0)
			return true;
	return false;
}

// ---------------------------------------------------------------------------
// 4. init_extensions

OGL_extensions::OGL_extensions()
{
	// The static global is zero already; an object made later must be too.
#define OGL_ZERO_PROC(name, version, extensions) name = nullptr;
	// The X-macro nulls each entry point of OGL_PROCS_ALL.
	OGL_PROCS_ALL(OGL_ZERO_PROC)
#undef OGL_ZERO_PROC
	max_anisotropy = 0.0f;
	tex_units = tex_image_units = tex_coord_sets = 0;
	vendor = renderer = version = extensions = "";
	gl_version = 0;
	dis_fog_avail = instance_avail = debug_avail = pbo_avail = aniso_avail = gshader_avail = ubo_avail = 0;
	limited_glsl = glsl_version = shad_lod_avail = gpu_shad4_avail = frameblit_avail = drawbuf2_avail = 0;
	packed_stencil = texture_rg = framebuffer_srgb = tex_float_avail = sync_avail = seamless_avail = 0;
	timer_avail = apple_fence_avail = copy_buf_avail = array_tex_avail = pinned_avail = core_profile = 0;
	max_tex_size = card_class = 0;
	// These three start on; only overrides, or init_extensions for threaded_avail, turn them off.
	threaded_avail = 1;
	idx_in_vram = 1;
	subtex_avail = 1;
}

// Needs `ok` and `try_core` in scope. A miss clears ok but loading goes on, so every missing name
// of a group is logged.
#define OGL_LOAD_PROC(name, version, extensions)                                                                       \
	name = reinterpret_cast<decltype(name)>(glGetProcAddress(#name, try_core));                                    \
	if (!name) {                                                                                                   \
		missing_proc(#name);                                                                                   \
		ok = 0;                                                                                                \
	}

// Loads one optional group when its flag is set; a missing entry point clears
// the flag.
#define OGL_LOAD_GROUP(list, flag, core_from)                                                                          \
	if (flag) {                                                                                                    \
		int ok = 1;                                                                                            \
		const bool try_core = gl_version >= (core_from);                                                       \
		list(OGL_LOAD_PROC) if (!ok) flag = 0;                                                                 \
	}

// Needs read_driver_texts (for s_version and s_extensions) and detect_features (for the flags)
// first, because a group is looked up only while its flag is set. fbo may be cleared here.
void OGL_extensions::load_entry_points(OGL_proc_lookup_t, int& required, int& fbo)
{
	// A version no context reaches, so the groups given it never try the name without its suffix.
	static const int never = 1 << 30;

	// Buffer mapping: the range pair where the context has it; no Apple
	// function is looked up.
	glMapBufferRange = nullptr;
	glFlushMappedBufferRange = nullptr;
	glBufferParameteriAPPLE = nullptr;
	glFlushMappedBufferRangeAPPLE = nullptr;
	// Both members of the range pair are kept or neither is, so a caller can test either one.
	if (gl_version >= 300 || has(extensions, "GL_ARB_map_buffer_range")) {
		glMapBufferRange = reinterpret_cast<decltype(glMapBufferRange)>(find("glMapBufferRange"));
		glFlushMappedBufferRange =
			reinterpret_cast<decltype(glFlushMappedBufferRange)>(find("glFlushMappedBufferRange"));
		if (!glMapBufferRange || !glFlushMappedBufferRange)
			glMapBufferRange = nullptr, glFlushMappedBufferRange = nullptr;
	}

	// Vertex-array objects: required from GL 3.0 on; below it they come
	// from the ARB extension when it is there, and their absence is no fault.
	required = 1;
	// From GL 3.0 a missing vertex-array entry is fatal through required; below it, the entries
	// load quietly and may stay null.
	if (gl_version >= 300) {
		int ok = 1;
		// Lets "…ARB" names resolve to their core names first.
		const bool try_core = true;
		OGL_PROCS_VAO(OGL_LOAD_PROC)
		if (!ok)
			required = 0;
	} else {
#define OGL_LOAD_QUIET(name, version, extensions) name = reinterpret_cast<decltype(name)>(find(#name));
		// No warning and no flag change here.
		OGL_PROCS_VAO(OGL_LOAD_QUIET)
#undef OGL_LOAD_QUIET
	}

	// The lock the buffer-name wrappers below take.
	UTL_critical_section_create(&lock);

	// The optional groups, each behind its feature flag.
	OGL_LOAD_GROUP(OGL_PROCS_GSHADER, gshader_avail, 320)
	OGL_LOAD_GROUP(OGL_PROCS_UBO, ubo_avail, never)
	OGL_LOAD_GROUP(OGL_PROCS_FBO, fbo, never)
	OGL_LOAD_GROUP(OGL_PROCS_BLIT, frameblit_avail, never)
	OGL_LOAD_GROUP(OGL_PROCS_DRAWBUF2, drawbuf2_avail, 300)
	OGL_LOAD_GROUP(OGL_PROCS_GPU4, gpu_shad4_avail, 300)
	OGL_LOAD_GROUP(OGL_PROCS_SYNC, sync_avail, never)
	OGL_LOAD_GROUP(OGL_PROCS_COPYBUF, copy_buf_avail, never)
	OGL_LOAD_GROUP(OGL_PROCS_TEXARRAY, array_tex_avail, 310)
	OGL_LOAD_GROUP(OGL_PROCS_INSTANCE, instance_avail, 400)
	OGL_LOAD_GROUP(OGL_PROCS_DEBUG, debug_avail, 430)

	// The core entry points, then the basic calls every later layer makes.
	{
		// Names are looked up exactly as listed. Any miss makes init_extensions raise the fatal
		// driver alert.
		int ok = 1;
		const bool try_core = false;
		OGL_PROCS_CORE(OGL_LOAD_PROC)
		OGL_PROCS_BASIC(OGL_LOAD_PROC)
		if (!ok)
			required = 0;
	}

	// The buffer-name wrappers take the table's places.
	real_glMapBuffer = glMapBuffer;
	// Copied before the swap below; copying afterwards would make each wrapper call itself.
	real_glGenBuffers = glGenBuffers;
	real_glDeleteBuffers = glDeleteBuffers;
	real_glGetError = glGetError;
	// A wrapper is installed only where the driver had the entry, so a missing entry stays null.
	if (glGenBuffers)
		glGenBuffers = MY_glGenBuffers;
	if (glDeleteBuffers)
		glDeleteBuffers = MY_glDeleteBuffers;
	if (glMapBuffer)
		glMapBuffer = MY_glMapBuffer;
}

#undef OGL_LOAD_GROUP
#undef OGL_LOAD_PROC

// The driver's texts and the GL version; the third number of the version
// is returned for the report. glGetString is GL 1.0.
int OGL_extensions::read_driver_texts(OGL_proc_lookup_t lookup)
{
	// Uses the raw look-up rather than find(), because provided() needs a version that is not
	// known yet.
	glGetString = reinterpret_cast<decltype(glGetString)>(lookup ? lookup("glGetString") : nullptr);
	auto text = [this](GLenum which) -> const char* {
		// Null from the driver becomes "", so has() and the report never see a null string.
		const GLubyte* s = glGetString ? glGetString(which) : nullptr;
		return s ? reinterpret_cast<const char*>(s) : "";
	};
	vendor = text(GL_VENDOR);
	renderer = text(GL_RENDERER);
	version = text(GL_VERSION);
	int third_version = 0;
	gl_version = OGL_parse_gl_version(version, &third_version);
	extensions = text(GL_EXTENSIONS);
	// Published only now, so every find() before this point saw version 0 and no extensions.
	s_version = gl_version;
	s_extensions = extensions;
	return third_version;
}

// The optional features by version, else by extension; returns whether
// framebuffer objects are there.
int OGL_extensions::detect_features()
{
	// Two features only an extension gives.
	aniso_avail = has(extensions, "GL_EXT_texture_filter_anisotropic");
	// These two have no core version, only an extension.
	dis_fog_avail = has(extensions, "GL_NV_fog_distance");

	// At gl_version 310, timer_avail (from 330) is true only if one of its two extensions is
	// advertised.
	auto feature = [this](int from, const char* ext1, const char* ext2 = nullptr) -> int {
		return gl_version >= from || (ext1 && has(extensions, ext1)) || (ext2 && has(extensions, ext2));
	};
	static const int never = 1 << 30;
	pbo_avail = feature(210, "GL_ARB_pixel_buffer_object");
	shad_lod_avail = feature(never, "GL_ARB_shader_texture_lod");
	gpu_shad4_avail = feature(300, "GL_EXT_gpu_shader4");
	sync_avail = feature(320, "GL_ARB_sync");
	seamless_avail = feature(320, "GL_ARB_seamless_cube_map");
	timer_avail = feature(330, "GL_EXT_timer_query", "GL_ARB_timer_query");
	copy_buf_avail = feature(310, "GL_ARB_copy_buffer");
	array_tex_avail = feature(310, "GL_EXT_texture_array");
	// Only the report and the --no_fence override read this flag.
	apple_fence_avail = 0; // no Apple fence on this platform
	pinned_avail = feature(never, "GL_AMD_pinned_memory");
	// Kept local and returned rather than stored. load_entry_points may clear it, and
	// tell_requirements judges by it.
	int fbo = feature(300, "GL_EXT_framebuffer_object", "GL_ARB_framebuffer_object");
	frameblit_avail = feature(300, "GL_EXT_framebuffer_blit", "GL_ARB_framebuffer_object");
	drawbuf2_avail = feature(300, "GL_EXT_draw_buffers2");
	packed_stencil = feature(300, "GL_EXT_packed_depth_stencil");
	tex_float_avail = feature(300, "GL_ARB_texture_float");
	texture_rg = feature(300, "GL_ARB_texture_rg");
	framebuffer_srgb = feature(300, "GL_ARB_framebuffer_sRGB", "GL_EXT_framebuffer_sRGB");
	ubo_avail = feature(310, "GL_ARB_uniform_buffer_object");
	gshader_avail = feature(320, "GL_ARB_geometry_shader4", "GL_EXT_geometry_shader4");
	instance_avail = feature(400, "GL_ARB_instanced_arrays");
	// Without the "GL_" prefix, the substring search still matches "GL_ARB_debug_output".
	debug_avail = feature(430, "ARB_debug_output");
	return fbo;
}

// Features known to be broken or emulated on some drivers are switched off
// (unless "--no_workaround" or the feature's own option says otherwise).
void OGL_extensions::apply_workarounds()
{
	// Disables each workaround below except the last, which has no such check.
	const bool no_workaround = cmdline.has_option("--no_workaround");
	const int appkit = int(floor(UTL_cocoa_get_appkit_version()));
	// Instancing is dropped for the first renderer match when seamless cube maps are not
	// advertised, unless --use_hw_instancing is given.
	if (has(renderer, "NVIDIA") && !has(extensions, "ARB_seamless_cube_map") && !no_workaround &&
	    !cmdline.has_option("--use_hw_instancing") && instance_avail) {
		xer_write("Disabling instancing for DX10 NV hw - it is software emulated.\n");
		instance_avail = 0;
	}
	if (has(renderer, "Intel GMA 950 OpenGL Engine") && !no_workaround && !cmdline.has_option("--use_glsl"))
		limited_glsl = 1;
	// The timer is kept only for the named renderer once the AppKit number passes the bound.
	if (timer_avail && appkit <= 1187 && !has(renderer, "ATI") && !no_workaround) {
		xer_write("Disabling GPU timer for non-ATI hw prior to 10.9.\n");
		timer_avail = 0;
	}
	if (array_tex_avail && appkit <= 1038 && !no_workaround) {
		xer_write("Disabling array textures on 10.6.8 - gradient shadow maps are in software.\n");
		array_tex_avail = 0;
	}
	// Applies even with --no_workaround; --unlimited_glsl in apply_overrides can still clear it.
	if (has(vendor, "NVIDIA") && !has(extensions, "GL_NV_fragment_program2"))
		limited_glsl = 1;
}

// The limits the report shows and the shaders are built for.
void OGL_extensions::read_limits(int limits[6], const char*& glsl_text, float& max_point_size)
{
	// This order is the order of the slash-separated numbers in the report.
	static const GLenum kLimitNames[6] = {GL_MAX_VERTEX_ATTRIBS,
					      GL_MAX_VERTEX_UNIFORM_COMPONENTS,
					      GL_MAX_VARYING_FLOATS,
					      GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS,
					      GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS,
					      GL_MAX_FRAGMENT_UNIFORM_COMPONENTS};
	for (int i = 0; i < 6; ++i)
		glGetIntegerv(kLimitNames[i], &limits[i]);
	const GLubyte* glsl = glGetString(GL_SHADING_LANGUAGE_VERSION);
	// The placeholder is only for the report; null is passed on below, so glsl_version becomes
	// 100.
	glsl_text = glsl ? reinterpret_cast<const char*>(glsl) : "<null string>";
	glsl_version = OGL_parse_glsl_version(glsl ? glsl_text : nullptr);
	tex_units = 0;
	// Stays 1.0 when anisotropic filtering is not available.
	max_anisotropy = 1.0f;
	glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &tex_image_units);
	glGetIntegerv(GL_MAX_TEXTURE_UNITS, &tex_units);
	glGetIntegerv(GL_MAX_TEXTURE_COORDS, &tex_coord_sets);
	if (aniso_avail)
		glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_anisotropy);
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_tex_size);
	float point_sizes[2] = {0.0f, 0.0f};
	glGetFloatv(GL_POINT_SIZE_RANGE, point_sizes);
	max_point_size = point_sizes[1];
	// At least one unit, even if the fixed-function query gave 0.
	if (tex_units == 0)
		tex_units = 1;
}

// Command-line overrides: they change flags, never the table.
void OGL_extensions::apply_overrides()
{
	// A value that is not a number gives 0. write_report later raises tex_units to tex_image_units
	// when that is larger.
	if (cmdline.has_option("--num_units"))
		tex_units = atoi(cmdline.get_option("--num_units").c_str());
	// Runs before the table, so --no_gpu_shader4 alone leaves instance_avail as it is.
	if (!gpu_shad4_avail)
		instance_avail = 0;
	if (cmdline.has_option("--limited_glsl"))
		limited_glsl = 1;
	// Checked after --limited_glsl, so --unlimited_glsl wins when both are given.
	if (cmdline.has_option("--unlimited_glsl"))
		limited_glsl = 0;
	static const struct {
		const char* option;
		// A pointer to the member to set, so one loop serves every row.
		int OGL_extensions::*flag;
		int value;
	} kOverrides[] = {
		{"--no_pbos", &OGL_extensions::pbo_avail, 0},
		{"--no_idx_vram", &OGL_extensions::idx_in_vram, 0},
		{"--no_subtex", &OGL_extensions::subtex_avail, 0},
		{"--no_aniso_filtering", &OGL_extensions::aniso_avail, 0},
		{"--no_shader_lod", &OGL_extensions::shad_lod_avail, 0},
		{"--no_gpu_shader4", &OGL_extensions::gpu_shad4_avail, 0},
		{"--use_shader_lod", &OGL_extensions::shad_lod_avail, 1},
		{"--no_fbo_blit", &OGL_extensions::frameblit_avail, 0},
		{"--no_threaded_ogl", &OGL_extensions::threaded_avail, 0},
		{"--no_instancing", &OGL_extensions::instance_avail, 0},
		{"--no_tex_rg", &OGL_extensions::texture_rg, 0},
		{"--no_srgb", &OGL_extensions::framebuffer_srgb, 0},
		{"--no_fence", &OGL_extensions::apple_fence_avail, 0},
		{"--no_fence", &OGL_extensions::sync_avail, 0},
		{"--no_pinned", &OGL_extensions::pinned_avail, 0},
		{"--no_ubos", &OGL_extensions::ubo_avail, 0},
		{"--no_timer", &OGL_extensions::timer_avail, 0},
		{"--use_array_tex", &OGL_extensions::array_tex_avail, 1},
		{"--no_array_tex", &OGL_extensions::array_tex_avail, 0},
	};
	// Rows are applied in order, so the later row wins: --no_array_tex beats --use_array_tex, and
	// --use_shader_lod beats --no_shader_lod. --no_fence has two rows and clears both flags.
	for (const auto& o : kOverrides)
		if (cmdline.has_option(o.option))
			this->*o.flag = o.value;
	// The limit goes back to 1 along with the flag.
	if (cmdline.has_option("--no_aniso_filtering"))
		max_anisotropy = 1.0f;
}

namespace {

// A machine below the requirements: a warning with "--force_run", else the
// fatal alert.
void tell_requirements(int gl_version, int has_fbo, const char* renderer)
{
	// An empty message means the machine meets the requirements, and no alert is raised.
	const std::string need = OGL_requirement_message(gl_version, has_fbo, renderer);
	if (!need.empty()) {
		const std::string first = UTL_translate_string(need, 0);
		// With --force_run the user gets the warning variant, with a different last alert
		// argument; otherwise the fatal one.
		if (cmdline.has_option("--force_run"))
			__MACIBM_alert(
				0, first,
				UTL_translate_string("Your system does not meet Aviorel's hardware requirements.", 0),
				UTL_translate_string("You have used the force-run command inline option to run "
						     "Aviorel anyway, but it may crash.",
						     0),
				UTL_string_sub(UTL_translate_string("Please visit %1:web site% for system "
								    "requirements and tech-support information.",
								    0),
					       k_maker_web_site),
				1, __FILE__, k_line_requirements);
		else
			__MACIBM_alert(
				0, first,
				UTL_translate_string("First, try updating or re-installing your graphics drivers.", 0),
				UTL_translate_string("If this does not help, check your graphics card specifications.",
						     0),
				UTL_string_sub(
					UTL_translate_string("Our tech support answers at %1:e-mail address%.", 0),
					k_support_mail),
				2, __FILE__, k_line_requirements);
	}
}

// A software renderer runs, slowly: the user is told so.
void tell_software_renderer(const char* renderer)
{
	if (OGL_is_software_renderer(renderer))
		__MACIBM_alert(
			0,
			UTL_translate_string("I can not find a 3-D accelerator card that can handle OpenGL that "
					     "has correctly installed drivers.",
					     0),
			UTL_translate_string("I will still let you run the simulator, but the frame rate will NOT "
					     "allow for a good simulation.",
					     0),
			UTL_translate_string("Use the software-rendering edition of Aviorel, or get a 3-D "
					     "accelerator card that can handle OpenGL.",
					     0),
			UTL_string_sub(UTL_translate_string("The list of compatible 3-D video cards is at %1:web "
							    "site%.",
							    0),
				       k_maker_web_site),
			1, __FILE__, k_line_software);
}

} // namespace

// The driver's control panel may overrule the anti-aliasing asked for: the
// window's setting follows what the context has.
void OGL_extensions::follow_driver_fsaa()
{
	GLint samples = 0;
	glGetIntegerv(GL_SAMPLES, &samples);
	// Fewer than 2 samples while the window's setting is on turns the setting off.
	if (samples < 2 && WIN_ogl_window_get_actual_fsaa() > 0) {
		WIN_ogl_window_set_actual_fsaa(0);
		xer_write("Note: Aviorel preferences are set to enable FSAA, but it is disabled by the driver control "
			  "panel.\n");
	} else if (samples >= 2 && WIN_ogl_window_get_actual_fsaa() == 0) {
		// 8 samples gives 3, 16 gives 4, 4 gives 2, and any other count of 2 or more (for example
		// 2 or 6) gives 1.
		WIN_ogl_window_set_actual_fsaa(samples == 8 ? 3 : samples == 16 ? 4 : samples == 4 ? 2 : 1);
		xer_write("Note: Aviorel preferences are set to disable FSAA, but it is enabled by the driver control "
			  "panel.\n");
	}
}

void OGL_extensions::init_extensions(OGL_proc_lookup_t lookup)
{
	// Resetting the context state means a second call never sees an earlier context's version or
	// extensions.
	s_lookup = lookup;
	s_version = 0;
	s_extensions = "";

	const int third_version = read_driver_texts(lookup);
	int fbo = detect_features();
	// Runs before loading, so a flag cleared here keeps its group from being looked up at all.
	apply_workarounds();

	// The entry points; an optional group whose points are missing loses
	// its flag.
	int required = 1;
	load_entry_points(lookup, required, fbo);

	// Without these nothing can be drawn.
	if (!glUniformMatrix4x3fv || !required)
		__MACIBM_alert(0, "Aviorel requires at least an OpenGL 2.0 driver to run.", "", "", "", 3, __FILE__,
			       k_line_driver);

	// Zeroed, so the report shows 0 for any limit the driver left unwritten.
	int limits[6] = {0, 0, 0, 0, 0, 0};
	const char* glsl_text = "";
	float max_point_size = 0.0f;
	// Must follow load_entry_points, because it calls the table's glGetIntegerv and glGetString.
	read_limits(limits, glsl_text, max_point_size);
	// After workarounds and limits, so the command line sets the flags last, except
	// threaded_avail, which is cleared next.
	apply_overrides();

	// GL objects are never loaded on worker threads.
	threaded_avail = 0;

	// The card class the report names.
	if (gpu_shad4_avail && texture_rg)
		card_class = instance_avail ? 3 : 2;
	else
		card_class = limited_glsl ? 0 : 1;

	// The report is written before either alert.
	write_report(glsl_text, limits, third_version, max_point_size);
	// fbo as load_entry_points left it, cleared if the framebuffer entry points were missing.
	tell_requirements(gl_version, fbo, renderer);
	tell_software_renderer(renderer);
	follow_driver_fsaa();
}

// ---------------------------------------------------------------------------
// 5. The capability report

void OGL_extensions::write_report(const char* glsl_text, const int limits[6], int third_version, float max_point_size)
{
	std::ostringstream r;
	// The report shows "1" for sync objects, "apple" for the fence flag, else "0".
	const char* sync = sync_avail ? "1" : apple_fence_avail ? "apple" : "0";
	r << "\n";
	r << "OpenGL Vendor    : " << vendor << "\n";
	r << "OpenGL Render    : " << renderer << "\n";
	// For example "4.6.0 … (460/0)".
	r << "OpenGL Version   : " << version << " (" << gl_version << "/" << third_version << ")\n";
	r << "OpenGL Extensions: " << extensions << "\n";
	r << "\n";
	r << "threaded_avail   : " << threaded_avail << "\taniso_avail      : " << aniso_avail
	  << "\ttimer_avail      : " << timer_avail << "\tsync/fence       : " << sync << "\n";
	r << "pbo_avail        : " << pbo_avail << "\tframeblit_avail  : " << frameblit_avail << "\n";
	r << "gpu_shad4_avail  : " << gpu_shad4_avail << "\tshad_lod_avail   : " << shad_lod_avail
	  << "\tarray_tex_avail  : " << array_tex_avail << "\ttexture_rg       : " << texture_rg << "\n";
	r << "tex_float_avail  : " << tex_float_avail << "\tseamless_avail   : " << seamless_avail
	  << "\tdrawbuf2_avail   : " << drawbuf2_avail << "\tpacked_stencil   : " << packed_stencil << "\n";
	r << "framebuffer_srgb : " << framebuffer_srgb << "\tcopy_buf_avail   : " << copy_buf_avail
	  << "\tubo_avail        : " << ubo_avail << "\tgshader_avail    : " << gshader_avail << "\n";
	r << "instance_avail   : " << instance_avail << "\tdis_fog_avail    : " << dis_fog_avail
	  << "\tpinned_avail     : " << pinned_avail << "\tdebug_avail      : " << debug_avail << "\n";
	r << "max tex units    : " << tex_units << " (" << tex_image_units << "/" << tex_coord_sets << ")\n";
	r << "max iso filtering: " << max_anisotropy << "\n";
	r << "max texture size : " << max_tex_size << " (hardware limit)\n";
	r << "max point size   : " << max_point_size << "\n";
	r << "idx in vram      : " << idx_in_vram << "\n";
	r << "GLSL Version     :" << glsl_text << "/" << glsl_version << "\n";
	r << "first-gen shaders: " << limited_glsl << "\n";
	r << "(" << limits[0] << "/" << limits[1] << "/" << limits[2] << "/" << limits[3] << "/" << limits[4] << "/"
	  << limits[5] << ")\n";
	// A side effect of the report: the units line above shows the value before this raise.
	if (tex_image_units > tex_units)
		tex_units = tex_image_units;
	r << "This video card is: " << bucket_names[card_class]
	  << (glMapBufferRange && glFlushMappedBufferRange ? " (found glMapBufferRange)" : "") << "\n";
	xer_write(r.str());
}

// ---------------------------------------------------------------------------
// 6. Worker-thread GL and finishing uploads

void OGL_extensions::kill_threaded_avail_for_orvid()
{
	// Unlike threaded_ogl_failed, no alert is raised.
	threaded_avail = 0;
}

void OGL_extensions::threaded_ogl_failed()
{
	// The alert is shown only while the flag is still set, so repeated calls give at most one
	// alert.
	if (!threaded_avail)
		return;
	threaded_avail = 0;
	__MACIBM_alert(0, UTL_translate_string("There was a problem setting up OpenGL.", 0),
		       UTL_translate_string("You can still fly, but you may experience pauses during flight while "
					    "scenery loads.",
					    0),
		       "",
		       UTL_translate_string("(Please send your log.txt file to Merovan for debugging purposes.)", 0), 1,
		       __FILE__, k_line_threaded);
}

void OGL_extensions::finish_loading_objects()
{
	// A flush only starts the work; another context may use the objects only
	// once it is done.
	if (sync_avail && glFenceSync && glClientWaitSync && glDeleteSync) {
		// The fence follows all work issued on this thread so far.
		GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
		if (fence) {
			GLenum r;
			// Each wait flushes and lasts at most 100000000 ns (0.1 s); it repeats on timeout
			// until the fence signals or the wait fails.
			do
				r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 100000000ull);
			while (r == GL_TIMEOUT_EXPIRED);
			glDeleteSync(fence);
			// A failed wait falls through to glFinish.
			if (r != GL_WAIT_FAILED)
				return;
		}
	}
	// Also reached without sync support, or when no fence could be made.
	glFinish();
}
