#ifndef OGL_SHADER_H
#define OGL_SHADER_H

// GLSL programs built from resource files. OGL_shader is one program: a vertex,
// an optional geometry and a fragment stage, each compiled from a generated
// header and the file's text with its #include lines expanded. One file may
// serve every stage: it selects its part by VSHADER, GSHADER and FSHADER.
// OGL_shader_conditional is a family of programs over named integer
// conditions; each combination is one variant, compiled when first bound and
// kept for the family's life.
//
// What the files get, in order: a version line ("#version 150 compatibility",
// "#version 120" or none, by the driver's GLSL version) with the stage defines;
// the common header (APL, IBM, LIN, MOBILE, LIMITED, HAS_GSHADER, HAS_SRGB,
// HAS_SHADER_LOD, HAS_UBO, HAS_ARRAY_TEX); the family's prefix and one
// "#define NAME value" per condition; the file. Attributes are bound to the
// slots of k_std_attr_names before linking.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_ubo.h"

// A condition: the macro's name and its number of values (0 to count - 1). A
// list ends with a null name.
struct OGL_conditional_t {
	const char* name;
	int count;
};

// A uniform block: its name, its binding point, and its members for drivers
// without uniform buffers. A list ends with a null name.
struct OGL_buniform_t {
	const char* name;
	int binding;
	const uni_desc_entry_t* desc;
};

// The standard vertex attributes by slot, null-terminated: 0 "a_vertex",
// 1 "a_normal", 2 "a_color", 3 to 6 instancing, 7 "a_lod_fade",
// 8 to 11 "a_texcoord0" to "a_texcoord3".
extern const char* const k_std_attr_names[13];

class OGL_shader {
public:
	// Paths become "RESOURCE:" + name (no geometry stage for an empty name).
	// Returns with a working program: a failed first build is a fatal alert.
	OGL_shader(const std::string& vertex, const std::string& geometry, const std::string& fragment,
		   const char* prefix, const std::vector<std::string>& uniforms,
		   const std::vector<OGL_buniform_t>& blocks, const std::vector<std::string>& attributes);
	~OGL_shader();
	OGL_shader(const OGL_shader&) = delete;
	OGL_shader& operator=(const OGL_shader&) = delete;

	// Rebuilds every stage from its file and relinks; the program object
	// stays. Interactive (1): a failed build is a warning and is tried again
	// until it succeeds; 0: a failed build is fatal.
	void reload(int interactive);

	// glUseProgram(0) when a program is in use.
	static void unbind_shaders();

	// The last value sent to each uniform. Kind 0: unknown, the next set
	// always reaches GL; 1: glUniform1i (value kept as a float); 6: glUniform2f.
	struct uniform_cache_t {
		int32_t kind;
		float v[4];
	};

	// Uniform setters for the program in use: GL hears of a value only when
	// the uniform exists and the value differs from the last one sent.
	void set_uniform_1i(int index, int value)
	{
		uniform_cache_t& c = uniform_cache[index];
		if (uniform_locs[index] == -1 || (c.kind == 1 && c.v[0] == float(value)))
			return;
		glExt.glUniform1i(uniform_locs[index], value);
		c.kind = 1;
		c.v[0] = float(value);
	}
	void set_uniform_2f(int index, float a, float b)
	{
		uniform_cache_t& c = uniform_cache[index];
		if (uniform_locs[index] == -1 || (c.kind == 6 && c.v[0] == a && c.v[1] == b))
			return;
		glExt.glUniform2f(uniform_locs[index], a, b);
		c.kind = 6;
		c.v[0] = a;
		c.v[1] = b;
	}

	GLuint program;
	GLuint vertex_shader;
	GLuint geometry_shader;
	GLuint fragment_shader;
	std::string vertex_path;
	std::string geometry_path;
	std::string fragment_path;
	std::string prefix;
	std::vector<std::string> uniform_names;
	std::vector<std::string> attribute_names;
	std::vector<GLint> uniform_locs;
	std::vector<GLint> attribute_locs;
	std::vector<uniform_cache_t> uniform_cache;
	std::vector<OGL_buniform_t> blocks;
	std::vector<uint64_t> block_stamps;
	std::vector<uni_desc_for_shader_t*> block_descs;

	// The program in use (every glUseProgram goes through this module), and
	// every live program, by address.
	static OGL_shader* current_shader;
	static std::set<OGL_shader*> shaders;

private:
	void build_stage(GLuint& shader, GLenum type, const std::string& path, const std::string& first,
			 const std::string& header, bool& good);
};

// A variant id: the condition values as digits, the first condition least
// significant, each in its own base (the condition's count).
struct OGL_variant_hash {
	size_t operator()(uint64_t id) const;
};

class OGL_shader_conditional {
public:
	// Copies every list (each may be null); builds nothing yet.
	OGL_shader_conditional(const char* vertex, const char* geometry, const char* fragment,
			       const char* const* uniforms, const OGL_buniform_t* blocks, const char* const* attributes,
			       const OGL_conditional_t* conditions, const char* prefix);
	~OGL_shader_conditional(); // deletes the variants
	OGL_shader_conditional(const OGL_shader_conditional&) = delete;
	OGL_shader_conditional& operator=(const OGL_shader_conditional&) = delete;

	// One value per condition, in condition order.
	uint64_t id_from_flags(const int* values) const;
	// Makes the variant current, building it first when needed; nothing
	// reaches GL when it is current already.
	void bind(uint64_t id);
	// The location of the index-th uniform in a bound variant (-1 when the
	// variant was never built); an index past the names throws out_of_range.
	GLint get_uniform_loc(uint64_t id, int index) const;
	// The variant stored for the id; without one an empty entry is made and
	// null returned.
	OGL_shader* cache_from_id(uint64_t id);

	std::string prefix;
	std::string vertex_file;
	std::string geometry_file;
	std::string fragment_file;
	std::vector<std::string> uniform_names;
	std::vector<OGL_buniform_t> blocks;
	std::vector<std::string> attribute_names;
	std::vector<std::string> condition_names;
	std::vector<int> condition_counts;
	std::unordered_map<uint64_t, OGL_shader*, OGL_variant_hash> variants;

private:
	void build(uint64_t id);
};

// The program's two families: "legacy.glsl" (fixed-function emulation) and
// "font.glsl" (text). The caller owns the object.
OGL_shader_conditional* OGL_legacy_family_create();
OGL_shader_conditional* OGL_font_family_create();
enum { k_legacy_u_tex0, k_legacy_u_tex1, k_legacy_u_gamma, k_legacy_u_mvp_matrix, k_legacy_u_modelview_matrix };
enum { k_legacy_fog, k_legacy_num_tu, k_legacy_gamma, k_legacy_lit, k_legacy_tone_mapping, k_legacy_alpha_test };
enum { k_font_u_mvp_matrix, k_font_u_tex };
enum { k_font_border };

// Every later draw loads the current matrices into the variant's uniforms:
// each of the four is an index into the family's uniform names, or -1.
void OGL_set_shader_transforms(OGL_shader_conditional* family, uint64_t id, int mvp, int modelview, int projection,
			       int inverse_modelview);

#endif
