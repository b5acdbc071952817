#ifndef OGL_EXTENSIONS_H
#define OGL_EXTENSIONS_H

// What the driver of the main window can do, found once at start-up: the GL
// version, one flag per optional feature, the table of entry points through
// which every GL call of the program goes (glExt.glEnable(...)), the texture
// limits and the driver's strings. Detection also applies the driver
// workarounds and the command-line overrides, writes the capability report to
// the log and tells the user when the machine's OpenGL cannot run the program.

#include <string>

#include "core/OGL/OGL_procs.h"

// Looks up a GL entry point by name for the current context (the window
// layer's WIN_gl_get_proc_address; tests give a recording fake).
typedef void* (*OGL_proc_lookup_t)(const char* name);

void* WIN_gl_get_proc_address(const char* name);

class OGL_extensions {
public:
	OGL_extensions();

	// Detection for the current context: called once, by the creation of the
	// main window, before anything else touches GL.
	void init_extensions(OGL_proc_lookup_t lookup = WIN_gl_get_proc_address);

	// GL objects loaded on worker threads: switched off for the crash
	// reporter, and when a worker cannot get its shared context (a warning).
	void kill_threaded_avail_for_orvid();
	void threaded_ogl_failed();

	// Makes GL work issued on the calling thread complete before another
	// context uses its objects: waits on a fence, else glFinish.
	void finish_loading_objects();

	// Entry points, null when the context lacks them.
#define OGL_DECLARE_PROC(name, version, extensions) decltype(&::name) name;
	OGL_PROCS_DETECTED(OGL_DECLARE_PROC)
	// Buffer mapping: the range pair, then the Apple pair (always null).
	OGL_PROCS_MAPRANGE(OGL_DECLARE_PROC)
	OGL_PROCS_APPLE(OGL_DECLARE_PROC)
	// The basic calls of GL 1.0 to 1.4.
	OGL_PROCS_BASIC(OGL_DECLARE_PROC)
#undef OGL_DECLARE_PROC

	// Limits.
	float max_anisotropy;
	int tex_units;
	int tex_image_units;
	int tex_coord_sets;

	// The driver's own texts ("" when the driver gave none).
	const char* vendor;
	const char* renderer;
	const char* version;
	const char* extensions;
	// The GL version as major * 100 + minor * 10.
	int gl_version;

	// Flags and values.
	int dis_fog_avail;
	int instance_avail;
	int debug_avail;
	int pbo_avail;
	int aniso_avail;
	int gshader_avail;
	int ubo_avail;
	int limited_glsl; // first-generation shaders only: "#define LIMITED 1"
	int glsl_version; // major * 100 + minor
	int shad_lod_avail;
	int gpu_shad4_avail;
	int frameblit_avail;
	int drawbuf2_avail;
	int packed_stencil;
	int texture_rg;
	int framebuffer_srgb;
	int tex_float_avail;
	int threaded_avail;
	int sync_avail;
	int seamless_avail;
	int timer_avail;
	int apple_fence_avail;
	int copy_buf_avail;
	int array_tex_avail;
	int pinned_avail;
	int core_profile;
	int idx_in_vram;
	int subtex_avail;
	int max_tex_size;
	int card_class; // index into bucket_names

private:
	// The steps of init_extensions, in order.
	int read_driver_texts(OGL_proc_lookup_t lookup);
	int detect_features();
	void apply_workarounds();
	void load_entry_points(OGL_proc_lookup_t lookup, int& required, int& fbo);
	void read_limits(int limits[6], const char*& glsl_text, float& max_point_size);
	void apply_overrides();
	void follow_driver_fsaa();
	void write_report(const char* glsl_text, const int limits[6], int third_version, float max_point_size);
};

extern OGL_extensions glExt;

// Card class names, for the log.
extern const char* const bucket_names[4];

// The entry point `name` of the context that init_extensions is detecting,
// null when neither the context's version nor one of its extensions provides
// it. With try_core, an "EXT" or "ARB" name is first tried without its suffix.
void* glGetProcAddress(const char* name, bool try_core);

// The table's glGenBuffers, glDeleteBuffers and glMapBuffer after detection:
// buffer names are made and deleted under one lock, and a mapping that fails
// is logged with the GL error and then raised as the out-of-memory alert.
void MY_glGenBuffers(GLsizei n, GLuint* names);
void MY_glDeleteBuffers(GLsizei n, const GLuint* names);
void* MY_glMapBuffer(GLenum target, GLenum access);
// The driver's glMapBuffer, for callers that handle a failed mapping.
extern decltype(&::glMapBuffer) real_glMapBuffer;

// What detection decides from the driver's texts alone (also used by the
// tests): the version number (and the third number, for the report), and the
// requirement and software-renderer messages, empty when there is none.
int OGL_parse_gl_version(const char* text, int* third);
int OGL_parse_glsl_version(const char* text);
std::string OGL_requirement_message(int gl_version, int has_fbo, const char* renderer);
bool OGL_is_software_renderer(const char* renderer);

#endif
