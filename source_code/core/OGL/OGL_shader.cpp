// Shaders and variants.
//
//   1. Include expansion
//   2. Logging a failed stage or link
//   3. OGL_shader: construction and reload
//   4. OGL_shader_conditional: variant ids, building and binding
//   5. The program's two families, the transform hook, the reload command

#include "core/OGL/OGL_shader.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_immediate.h"
#include "core/files/xmap.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_stat.h"
#include "core/utils/UTL_translate.h"

// Slot order for glBindAttribLocation; the null terminator stops copy_names, so only the first 12
// names become attributes, at slots 0 to 11.
const char* const k_std_attr_names[13] = {
	"a_vertex",   "a_normal",    "a_color",	    "a_instance_x", "a_instance_y", "a_instance_z", "a_instance_tint",
	"a_lod_fade", "a_texcoord0", "a_texcoord1", "a_texcoord2",  "a_texcoord3",  nullptr};

// The program last passed to glUseProgram by this module, so bind can skip a repeated switch.
OGL_shader* OGL_shader::current_shader = nullptr;
// Each OGL_shader joins in its constructor and leaves in its destructor; the reload command walks
// this set.
std::set<OGL_shader*> OGL_shader::shaders;

namespace {

// Counts live programs: raised in the constructor, lowered in the destructor.
UTL_stat s_total_shaders("shader/total_shaders", 0, 0.0f);

// ---------------------------------------------------------------------------
// 1. Include expansion

// Expands every #include "name" of the mapped file into `out`, `depth` levels
// deep. A directive that cannot be expanded is logged and left in the text,
// so that the compiler reports it.
void do_glsl_substitutions(xmap_class& file, std::string& out, int depth)
{
	static const std::string directive = "#include \"";
	// Starts from the whole mapped file; each directive found is replaced in place, so the search
	// runs over the text as modified so far.
	out.assign(reinterpret_cast<const char*>(file.begin), size_t(file.end - file.begin));
	size_t at = 0;
	// The search resumes past any inserted text, which the recursive call has already expanded.
	while ((at = out.find(directive, at)) != std::string::npos) {
		const size_t name_at = at + directive.size();
		const size_t quote = out.find('"', name_at);
		// Without a closing quote, expansion stops and the rest of the text stays as it is.
		if (quote == std::string::npos) {
			xer_write("Aborted #include directive because there was no closign quote.\n");
			return;
		}
		const std::string name = out.substr(name_at, quote - name_at);
		// Depth counts the levels still allowed: build_stage passes 10, so includes may nest 10
		// deep; at 0 the directive is left in place, which also ends an include cycle.
		if (depth < 1) {
			xer_write("Aborted #include directive because " + name +
				  " is part of an include-infinite loop, or at least too many includes.\n");
			at = quote + 1;
			continue;
		}
		// Included names resolve under RESOURCE:, like the stage files.
		xmap_class included("RESOURCE:" + name);
		if (!included.begin) {
			xer_write("Aborted #include because the file RESOURCE:" + name +
				  " does not exist or could not be opened.\n");
			at = quote + 1;
			continue;
		}
		std::string text;
		do_glsl_substitutions(included, text, depth - 1);
		included.close();
		// Replaces the directive from '#' through the closing quote with the included file's
		// expanded text.
		out.replace(at, quote + 1 - at, text);
		// Moves past the inserted text, so nothing in it is expanded twice.
		at += text.size();
	}
}

// ---------------------------------------------------------------------------
// 2. Logging a failed stage or link

template <typename GetIv, typename GetLog>
void log_object(const std::string& name, const std::string& prefix, GLuint object, GetIv get_iv, GetLog get_log)
{
	GLint length = 0;
	get_iv(object, GL_INFO_LOG_LENGTH, &length);
	// A negative reported length is treated as an empty log.
	if (length < 0)
		length = 0;
	// One byte more than the reported length, so there is room for the terminator even when the
	// length is 0.
	std::vector<char> buf(size_t(length) + 1, 0);
	GLsizei written = 0;
	get_log(object, length + 1, &written, buf.data());
	// The count GL reports is clamped to the buffer before the string is built from it.
	if (written < 0 || written > length)
		written = length;
	const std::string info(buf.data(), size_t(written));
	// Written to the error log with the generated prefix, and to stdout; the flush puts it on disk
	// before the alert that reload raises afterwards.
	xer_write("=====" + name + "=====\n" + "   (prefix:\n" + prefix + "end prefix)\n" + info + "\n");
	printf("%s: %s\n", name.c_str(), info.c_str());
	xer_flush();
}

void log_shader_obj(const std::string& name, const std::string& prefix, GLuint shader)
{
	log_object(name, prefix, shader, glExt.glGetShaderiv, glExt.glGetShaderInfoLog);
}

void log_program_obj(const std::string& name, const std::string& prefix, GLuint program)
{
	log_object(name, prefix, program, glExt.glGetProgramiv, glExt.glGetProgramInfoLog);
}

// Defines shared by every stage; each HAS_ flag mirrors a glExt capability, so one GLSL file can
// branch on the driver with #if.
std::string common_header(bool has_geometry)
{
	// These four platform values are fixed, not detected.
	std::string h = "#define APL 1\n#define IBM 0\n#define LIN 0\n#define MOBILE 0\n";
	h += glExt.limited_glsl ? "#define LIMITED 1\n" : "#define LIMITED 0\n";
	h += has_geometry ? "#define HAS_GSHADER 1\n" : "#define HAS_GSHADER 0\n";
	h += glExt.framebuffer_srgb ? "#define HAS_SRGB 1\n" : "#define HAS_SRGB 0\n";
	h += glExt.shad_lod_avail ? "#define HAS_SHADER_LOD 1\n" : "#define HAS_SHADER_LOD 0\n";
	h += glExt.ubo_avail ? "#define HAS_UBO 1\n" : "#define HAS_UBO 0\n";
	h += glExt.array_tex_avail ? "#define HAS_ARRAY_TEX 1\n" : "#define HAS_ARRAY_TEX 0\n";
	return h;
}

std::string version_line()
{
	// Above 149 gets the compatibility profile, above 119 gets 120, anything lower gets no version
	// line; for example 130 gives "#version 120".
	if (glExt.glsl_version > 149)
		return "#version 150 compatibility\n";
	if (glExt.glsl_version > 119)
		return "#version 120\n";
	return "";
}

} // namespace

// ---------------------------------------------------------------------------
// 3. OGL_shader: construction and reload

OGL_shader::OGL_shader(const std::string& vertex, const std::string& geometry, const std::string& fragment,
		       const char* prefix_text, const std::vector<std::string>& uniforms,
		       const std::vector<OGL_buniform_t>& block_list, const std::vector<std::string>& attributes)
    : program(0), vertex_shader(0), geometry_shader(0), fragment_shader(0), vertex_path("RESOURCE:" + vertex),
      geometry_path(geometry.empty() ? std::string() : "RESOURCE:" + geometry), fragment_path("RESOURCE:" + fragment),
      prefix(prefix_text && *prefix_text ? prefix_text : "// no prefix\n"), uniform_names(uniforms),
      attribute_names(attributes), blocks(block_list)
{
	// Registered before the first build, so the reload command reaches every program.
	shaders.insert(this);
	s_total_shaders.value += 1.0f;
	program = glExt.glCreateProgram();
	// The per-name arrays are sized before reload fills them; locations start at -1, which the
	// setters treat as absent.
	uniform_locs.assign(uniform_names.size(), -1);
	attribute_locs.assign(attribute_names.size(), -1);
	uniform_cache.assign(uniform_names.size(), uniform_cache_t{0, {0.0f, 0.0f, 0.0f, 0.0f}});
	block_stamps.assign(blocks.size(), 0);
	block_descs.assign(blocks.size(), nullptr);
	// With interactive 0, a failed first build is fatal, as the header states.
	reload(0);
}

OGL_shader::~OGL_shader()
{
	s_total_shaders.value -= 1.0f;
	shaders.erase(this);
	// A later program made at this address must not pass for the one in use.
	if (current_shader == this)
		current_shader = nullptr;
	// Each stage object is deleted only when one exists; 0 marks a stage that was never built.
	if (fragment_shader)
		glExt.glDeleteShader(fragment_shader);
	if (geometry_shader)
		glExt.glDeleteShader(geometry_shader);
	if (vertex_shader)
		glExt.glDeleteShader(vertex_shader);
	glExt.glDeleteProgram(program);
	// Descriptors are released with free, as reload does when it replaces them; entries still
	// null, as with uniform buffers, make free do nothing.
	for (uni_desc_for_shader_t* d : block_descs)
		free(d);
}

void OGL_shader::unbind_shaders()
{
	// Skips the GL call when nothing is current.
	if (!current_shader)
		return;
	glExt.glUseProgram(0);
	current_shader = nullptr;
}

// Replaces one stage: detaches and deletes the old object, compiles the file
// behind `first` (version line and stage defines), the common header and the
// prefix, and attaches the new object whatever the compiler said.
void OGL_shader::build_stage(GLuint& shader, GLenum type, const std::string& path, const std::string& first,
			     const std::string& header, bool& good)
{
	// Detached before deletion, since GL only flags an attached shader object for deletion until
	// it is detached.
	if (shader) {
		glExt.glDetachShader(program, shader);
		glExt.glDeleteShader(shader);
		shader = 0;
	}
	shader = glExt.glCreateShader(type);
	xmap_class file(path);
	// After the alert the stage is still compiled, from the version line, header and prefix with
	// empty file text.
	if (!file.begin) {
		aviorel_log_write(3, "OGL", "The shader file %s cannot be read: %s", path.c_str(),
				  xmap_why_unreadable(path).c_str());
		__MACIBM_alert(0, UTL_translate_string("We were unable to load the shader file:", 0), path, "",
			       UTL_translate_string("Re-run the Aviorel installer/updater to correct this problem.", 0),
			       2, __FILE__, __LINE__);
	}
	std::string text;
	if (file.begin)
		do_glsl_substitutions(file, text, 10);
	// GL joins the four strings in this order, with explicit lengths; `first` leads because GLSL
	// needs #version before any other statement.
	const GLchar* strings[4] = {first.c_str(), header.c_str(), prefix.c_str(), text.c_str()};
	const GLint lengths[4] = {GLint(first.size()), GLint(header.size()), GLint(prefix.size()), GLint(text.size())};
	glExt.glShaderSource(shader, 4, strings, lengths);
	file.close();
	glExt.glCompileShader(shader);
	GLint status = 0;
	glExt.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
	if (!status) {
		// The logged prefix is the generated text between the version line and the file: the
		// common header, then the program's prefix.
		log_shader_obj(path, header + prefix, shader);
		good = false;
	}
	// Attached even after a failed compile, so the link still runs and reports too.
	glExt.glAttachShader(program, shader);
}

void OGL_shader::reload(int interactive)
{
	// A relinked program's uniforms return to their defaults, so every cache kind is reset and the
	// next set of each uniform reaches GL.
	for (uniform_cache_t& c : uniform_cache)
		c.kind = 0;
	const std::string header = common_header(!geometry_path.empty());
	const std::string version = version_line();

	// Each pass reads every file from disk again, so a file corrected while the alert is shown is
	// picked up by the next pass.
	for (;;) {
		bool good = true;
		build_stage(vertex_shader, GL_VERTEX_SHADER, vertex_path,
			    version + "#define VSHADER 1\n#define GSHADER 0\n#define FSHADER 0\n", header, good);
		// The old geometry object is dropped even when geometry_path is empty; build_stage drops
		// an old object only when it builds a new one.
		if (geometry_shader) {
			glExt.glDetachShader(program, geometry_shader);
			glExt.glDeleteShader(geometry_shader);
			geometry_shader = 0;
		}
		if (!geometry_path.empty())
			build_stage(geometry_shader, GL_GEOMETRY_SHADER_EXT, geometry_path, version, header, good);
		build_stage(fragment_shader, GL_FRAGMENT_SHADER, fragment_path,
			    version + "#define VSHADER 0\n#define GSHADER 0\n#define FSHADER 1\n", header, good);

		// The EXT geometry parameters take effect at link, so they are set before it: triangles
		// in, a triangle strip of at most 3 vertices out.
		if (geometry_shader && glExt.glProgramParameteriEXT) {
			glExt.glProgramParameteriEXT(program, GL_GEOMETRY_VERTICES_OUT_EXT, 3);
			glExt.glProgramParameteriEXT(program, GL_GEOMETRY_INPUT_TYPE_EXT, GL_TRIANGLES);
			glExt.glProgramParameteriEXT(program, GL_GEOMETRY_OUTPUT_TYPE_EXT, GL_TRIANGLE_STRIP);
		}
		// Binding name i to slot i before linking makes list order the slot order; a_texcoord0,
		// for example, lands at 8.
		for (size_t i = 0; i < attribute_names.size(); ++i)
			glExt.glBindAttribLocation(program, GLuint(i), attribute_names[i].c_str());

		glExt.glLinkProgram(program);
		GLint linked = 0;
		glExt.glGetProgramiv(program, GL_LINK_STATUS, &linked);
		if (!linked) {
			log_program_obj(vertex_path + "+" + fragment_path, header + prefix, program);
			good = false;
		}

		// Locations are queried again after every link; names the program does not have get -1.
		for (size_t i = 0; i < attribute_names.size(); ++i)
			attribute_locs[i] = glExt.glGetAttribLocation(program, attribute_names[i].c_str());
		for (size_t i = 0; i < uniform_names.size(); ++i)
			uniform_locs[i] = glExt.glGetUniformLocation(program, uniform_names[i].c_str());

		for (size_t i = 0; i < blocks.size(); ++i) {
			// With uniform buffers, each block named ubo_<name> is tied to its binding point, and
			// blocks the program lacks are skipped; without them, a fresh descriptor replaces the
			// previous one for the block's members.
			if (glExt.ubo_avail) {
				const std::string block = std::string("ubo_") + blocks[i].name;
				const GLuint index = glExt.glGetUniformBlockIndex(program, block.c_str());
				if (index != GL_INVALID_INDEX)
					glExt.glUniformBlockBinding(program, index, GLuint(blocks[i].binding));
			} else {
				free(block_descs[i]);
				block_descs[i] = OGL_apply_desc_to_shader(program, blocks[i].name, blocks[i].desc);
			}
		}

		if (good)
			return;
		// Clears the GL error left pending by the failed build.
		glExt.glGetError();
		// Any current program is unbound before the alert, as unbind_shaders does.
		if (current_shader) {
			glExt.glUseProgram(0);
			current_shader = nullptr;
		}
		// Interactive 1 passes alert level 1; 0 passes level 2, the same level build_stage uses
		// for an unreadable file.
		__MACIBM_alert(0, "There was a problem processing a GLSL pixel shader.",
			       "You may need to rerun the installer or update your graphics drivers.", vertex_path,
			       fragment_path, interactive ? 1 : 2, __FILE__, __LINE__);
	}
}

// ---------------------------------------------------------------------------
// 4. OGL_shader_conditional

size_t OGL_variant_hash::operator()(uint64_t id) const
{
	// Mixes the 64-bit id with shifts, xors, a multiply and adds, then keeps the low 32 bits, so
	// ids that differ only in high digits still spread across buckets.
	uint64_t h = ~id + (id << 18);
	h ^= h >> 31;
	h *= 21;
	h ^= h >> 11;
	h += h << 6;
	h ^= h >> 22;
	return size_t(uint32_t(h));
}

namespace {

std::vector<std::string> copy_names(const char* const* list)
{
	std::vector<std::string> out;
	// A null list gives an empty vector.
	for (; list && *list; ++list)
		out.push_back(*list);
	return out;
}

} // namespace

// Null file names become empty strings, and an empty geometry name gives each variant no geometry
// stage; the variant map starts with 193 buckets.
OGL_shader_conditional::OGL_shader_conditional(const char* vertex, const char* geometry, const char* fragment,
					       const char* const* uniforms, const OGL_buniform_t* block_list,
					       const char* const* attributes, const OGL_conditional_t* conditions,
					       const char* prefix_text)
    : prefix(prefix_text ? prefix_text : ""), vertex_file(vertex ? vertex : ""),
      geometry_file(geometry ? geometry : ""), fragment_file(fragment ? fragment : ""),
      uniform_names(copy_names(uniforms)), attribute_names(copy_names(attributes)), variants(193)
{
	// Blocks and conditions stop at the first null name; condition_names and condition_counts stay
	// parallel.
	for (; block_list && block_list->name; ++block_list)
		blocks.push_back(*block_list);
	for (; conditions && conditions->name; ++conditions) {
		condition_names.push_back(conditions->name);
		condition_counts.push_back(conditions->count);
	}
}

OGL_shader_conditional::~OGL_shader_conditional()
{
	for (auto& v : variants)
		delete v.second;
}

// Mixed-radix code. With the legacy counts 2,3,2,2,2,3, the place values are 1,2,6,12,24,48, so
// values {1,2,0,1,0,2} give 1 + 4 + 0 + 12 + 0 + 96 = 113; values must stay within 0 to count - 1,
// or two combinations share an id.
uint64_t OGL_shader_conditional::id_from_flags(const int* values) const
{
	uint64_t id = 0;
	uint64_t scale = 1;
	for (size_t i = 0; i < condition_counts.size(); ++i) {
		id += uint64_t(int64_t(values[i])) * scale;
		scale *= uint64_t(condition_counts[i]);
	}
	return id;
}

// Decodes the id into one define per condition: 113 gives FOG 1, NUM_TU 2, GAMMA 0, LIT 1,
// TONE_MAPPING 0, ALPHA_TEST 2.
void OGL_shader_conditional::build(uint64_t id)
{
	std::string variant_prefix = prefix;
	uint64_t rest = id;
	for (size_t i = 0; i < condition_names.size(); ++i) {
		// A count of 0 or less is taken as 1, so the modulus never divides by zero and that
		// condition always reads 0.
		const uint64_t count = condition_counts[i] > 0 ? uint64_t(condition_counts[i]) : 1;
		variant_prefix += "#define " + condition_names[i] + " " + std::to_string(rest % count) + "\n";
		rest /= count;
	}
	// operator[] makes the entry when it is absent, and fills a null entry left by cache_from_id.
	OGL_shader*& slot = variants[id];
	// OGL_shader compiles and links at once, with the family prefix followed by the condition
	// defines.
	slot = new OGL_shader(vertex_file, geometry_file, fragment_file, variant_prefix.c_str(), uniform_names, blocks,
			      attribute_names);
}

void OGL_shader_conditional::bind(uint64_t id)
{
	auto it = variants.find(id);
	// A null entry, as cache_from_id leaves, counts as not built.
	if (it == variants.end() || !it->second) {
		build(id);
		// Looked up again because inserting in build may rehash and invalidate `it`.
		it = variants.find(id);
	}
	OGL_shader* variant = it->second;
	if (variant == OGL_shader::current_shader)
		return;
	// Marks program state dirty in the current context before the switch.
	OGL_current_ctx()->dirty |= k_dirty_program;
	glExt.glUseProgram(variant->program);
	OGL_shader::current_shader = variant;
}

GLint OGL_shader_conditional::get_uniform_loc(uint64_t id, int index) const
{
	if (index < 0 || size_t(index) >= uniform_names.size())
		throw std::out_of_range("OGL_shader_conditional::get_uniform_loc");
	const auto it = variants.find(id);
	if (it == variants.end() || !it->second)
		return -1;
	return it->second->uniform_locs[size_t(index)];
}

OGL_shader* OGL_shader_conditional::cache_from_id(uint64_t id)
{
	// try_emplace inserts a null entry only when the id is absent and never replaces an existing
	// variant.
	return variants.try_emplace(id, nullptr).first->second;
}

// ---------------------------------------------------------------------------
// 5. The program's two families, the transform hook, the reload command

namespace {

// Order matches the k_legacy_u_ enum in the header, whose values index this list.
const char* const kLegacyUniforms[] = {"u_tex0", "u_tex1", "u_gamma", "u_mvp_matrix", "u_modelview_matrix", nullptr};
// 2*3*2*2*2*3 = 144 possible legacy variants; order matches the k_legacy_ condition enum.
const OGL_conditional_t kSyms[] = {{"FOG", 2},		{"NUM_TU", 3},	   {"GAMMA", 2}, {"LIT", 2},
				   {"TONE_MAPPING", 2}, {"ALPHA_TEST", 3}, {nullptr, 0}};

// Order matches k_font_u_mvp_matrix and k_font_u_tex; the single BORDER condition gives two font
// variants.
const char* const kUniNames[] = {"u_mvp_matrix", "u_tex", nullptr};
const OGL_conditional_t kSym[] = {{"BORDER", 2}, {nullptr, 0}};

void do_reload()
{
	// Interactive reload: a broken file warns and is retried instead of ending the program.
	for (OGL_shader* s : OGL_shader::shaders)
		s->reload(1);
}

UTL_remote_cmd s_reload_cmd("Reload Pixel Shaders...", do_reload);

} // namespace

OGL_shader_conditional* OGL_legacy_family_create()
{
	// One file for both stages; the stage defines choose its part.
	return new OGL_shader_conditional("legacy.glsl", nullptr, "legacy.glsl", kLegacyUniforms, nullptr,
					  k_std_attr_names, kSyms, nullptr);
}

OGL_shader_conditional* OGL_font_family_create()
{
	return new OGL_shader_conditional("font.glsl", nullptr, "font.glsl", kUniNames, nullptr, k_std_attr_names, kSym,
					  nullptr);
}

void OGL_set_shader_transforms(OGL_shader_conditional* family, uint64_t id, int mvp, int modelview, int projection,
			       int inverse_modelview)
{
	// -1 passes through as no uniform; any other index goes through get_uniform_loc, so a variant
	// never built yields -1 and an index past the names throws.
	auto loc = [&](int index) { return index == -1 ? -1 : int(family->get_uniform_loc(id, index)); };
	const int l_mvp = loc(mvp), l_mv = loc(modelview), l_proj = loc(projection), l_inv = loc(inverse_modelview);
	// cache_from_id gives the stored variant, or null after inserting an empty entry when the id
	// was never bound.
	OGL_set_transform_uniforms(family->cache_from_id(id), l_mvp, l_mv, l_proj, l_inv);
}
