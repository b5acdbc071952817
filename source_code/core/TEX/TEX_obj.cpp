// The texture object: reading, scaling and uploading its image, the failure
// path, reference counting and the kill queue.
//
// Sections:
//   Layouts and formats   the colour enum, internal formats
//   Life                  construction, references, the kill queue
//   Loading               read, scale, convert, upload, parameters

#include "core/TEX/TEX_obj.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_bmp.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/TEX_reader.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_file.h"
#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"

UTL_message_queue<unsigned int>* sKillQueue = nullptr;

// ---------------------------------------------------------------------------
// Layouts and formats

namespace {

const unsigned char k_png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

int layout_of_colour(int colour)
{
	switch (colour) {
	case 2:
	case 6:
		return GL_RGBA;
	case 3:
		return GL_ALPHA;
	case 7:
		return GL_DEPTH_COMPONENT;
	case 8:
		return GL_BGRA;
	case 9:
		return GL_RED;
	case 10:
		return GL_RG;
	case 0:
		return 0;
	default:
		return GL_RGB;
	}
}

png_alpha_mode alpha_mode_of_colour(int colour)
{
	switch (colour) {
	case 4:
		return png_alpha_rgb_rgba_or_alpha;
	case 5:
	case 6:
		return png_alpha_rgb_or_rgba;
	default:
		return png_alpha_keep;
	}
}

bool is_pow2(int v)
{
	return v > 0 && (v & (v - 1)) == 0;
}

bool is_s3tc(int format)
{
	return format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ||
	       format == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

bool on_main_thread()
{
	return !THREAD_is_inited() || THREAD_is_main_thread();
}

// The internal format for the data's pixel format and the flags; an integer
// texture also changes the pixel format.
int internal_format(int& pixel_format, int flags)
{
	int internal = pixel_format;
	if (internal == GL_BGRA)
		internal = GL_RGBA;
	else if (internal == GL_BGR)
		internal = GL_RGB;
	else if (internal == GL_DEPTH_COMPONENT)
		internal = GL_DEPTH_COMPONENT24;

	if (flags & tex_flag_float) {
		switch (internal) {
		case GL_RGB:
			internal = GL_RGB16F;
			break;
		case GL_RGBA:
			internal = GL_RGBA16F;
			break;
		case GL_RED:
			internal = GL_R16F;
			break;
		case GL_ALPHA:
			internal = GL_ALPHA16F_ARB;
			break;
		case GL_RG:
			internal = GL_RG16F;
			break;
		}
	}
	if ((flags & tex_flag_srgb) && glExt.framebuffer_srgb) {
		if (internal == GL_RGB)
			internal = GL_SRGB;
		else if (internal == GL_RGBA)
			internal = GL_SRGB_ALPHA;
	}
	if (flags & tex_flag_integer) {
		switch (internal) {
		case GL_RGB:
			pixel_format = GL_RGB_INTEGER;
			internal = GL_RGB16I;
			break;
		case GL_RED:
			pixel_format = GL_RED_INTEGER;
			internal = GL_R16I;
			break;
		case GL_ALPHA:
			pixel_format = GL_ALPHA_INTEGER_EXT;
			internal = GL_ALPHA16I_EXT;
			break;
		case GL_RGBA:
			pixel_format = GL_RGBA_INTEGER;
			internal = GL_RGBA16I;
			break;
		case GL_RG:
			pixel_format = GL_RG_INTEGER;
			internal = GL_RG16I;
			break;
		}
	}
	if (flags & tex_flag_sized) {
		if (internal == GL_RGB)
			internal = GL_RGB8;
		else if (internal == GL_RGBA)
			internal = GL_RGBA8;
	}
	return internal;
}

int target_of_flags(int flags)
{
	int target = GL_TEXTURE_2D;
	if (flags & tex_flag_3d)
		target = GL_TEXTURE_3D;
	if ((flags & 0x30) == tex_flag_cube)
		target = GL_TEXTURE_CUBE_MAP;
	if ((flags & 0x30) == tex_flag_array)
		target = GL_TEXTURE_2D_ARRAY_EXT;
	return target;
}

size_t level_bytes(int format, int width, int height)
{
	TEX_image_desc l{format, width, height, 0, 0, 1};
	return TEX_bytes_needed_for_image(l);
}

void check_pow2_dims(const std::string& name, int flags, int width, int height)
{
	if (flags == 0 && (!is_pow2(width) || !is_pow2(height)))
		MACIBM_alert("Error: texture buffer has non-power-of-2 dims", name, "", "", 2);
}

// The three file names a texture's name is probed as, in the order of
// preference: "foo.png" and "foo" give foo.dds, foo.png, foo.bmp (or .png
// first when .dds is not preferred).
std::string probe_path(const std::string& name, int flags)
{
	std::string probe = name;
	if (UTL_path_is_resource(probe))
		return name;
	std::string stem = name;
	if (stem.size() > 4 && stem[stem.size() - 4] == '.')
		stem.erase(stem.size() - 4);
	const bool prefer_dds = !(flags & tex_flag_no_dds) && reno.comp_texes;
	const char* const order_dds[3] = {".dds", ".png", ".bmp"};
	const char* const order_png[3] = {".png", ".dds", ".bmp"};
	for (const char* ext : prefer_dds ? order_dds : order_png)
		if (file_exists(stem + ext))
			return stem + ext;
	return name;
}

} // namespace

// ---------------------------------------------------------------------------
// Life

TEX_obj::TEX_obj(int slot_, int gl_name_, int flags_, unsigned char* pixels, int width, int height, int slices_,
		 const std::string& name_)
    : name(name_), source(0), mem_pixels(pixels), slot(slot_), gl_name(gl_name_), src_width(width), src_height(height),
      tex_width(0), tex_height(0), slices(slices_), vram_bytes(0), tex_format(GL_RGBA), flags(flags_),
      fail_mode(tex_fail_fatal), target(target_of_flags(flags_)), normal_mode(ogl_normal_unknown), loaded(0), queued(0),
      ref_count(1)
{
	check_pow2_dims(name, flags, width, height);
}

TEX_obj::TEX_obj(int slot_, int gl_name_, const std::string& path, int slices_, int flags_, tex_fail_mode mode)
    : name(path), source(1), mem_pixels(nullptr), slot(slot_), gl_name(gl_name_), src_width(0), src_height(0),
      tex_width(0), tex_height(0), slices(slices_), vram_bytes(0), tex_format(GL_RGBA), flags(flags_), fail_mode(mode),
      target(target_of_flags(flags_)), normal_mode(ogl_normal_unknown), loaded(0), queued(0), ref_count(1)
{
}

TEX_obj::~TEX_obj()
{
	const unsigned int n = unsigned(gl_name.load());
	if (n != 0 && n != g_blank_gray) {
		if (!on_main_thread()) {
			if (sKillQueue)
				UTL_message_queue_write(sKillQueue, n);
		} else {
			glExt.glDeleteTextures(1, &n);
			TEX_reset_bind();
		}
	}
	if (mem_pixels && mem_pixels != scratch_array)
		free(mem_pixels);
}

int TEX_obj::do_it(int)
{
	load();
	int one = 1;
	queued.compare_exchange_strong(one, 0);
	ref_count.fetch_sub(1);
	return 0;
}

const char* TEX_obj::get_debug_name()
{
	return name.c_str();
}

void TEX_obj::retain()
{
	// Retaining an object already released to 0 is as wrong as a count that
	// overflowed: both read as "not positive" before the increment.
	if (ref_count.fetch_add(1) + 1 <= 1)
		MACIBM_alert("Ref count never went positive", "", name, "", 3);
}

void TEX_obj::release_kill()
{
	if (ref_count.fetch_sub(1) - 1 == 0) {
		tman.unregister_one_texture(this);
		delete this;
	}
}

int TEX_obj::bind(int unit, int ignored)
{
	// A failed load leaves a name without an image: show the blank grey.
	if (!loaded.load() || vram_bytes == 0)
		return TEX_bind_ref(int(g_blank_gray), unit, ignored, GL_TEXTURE_2D);
	return TEX_bind_ref(gl_name.load(), unit, ignored, unsigned(target));
}

void TEX_obj::change_path(const std::string& path, tex_fail_mode mode)
{
	fail_mode = mode;
	name = path;
}

void TEX_obj::change_mem(unsigned char* pixels, int width, int height, int slices_, const std::string&)
{
	src_width = width;
	src_height = height;
	slices = slices_;
	mem_pixels = pixels;
	fail_mode = tex_fail_fatal;
	check_pow2_dims(name, flags, width, height);
}

void TEX_obj::nuke_all_refs() {}

void TEX_obj::init_texes()
{
	if (!sKillQueue)
		sKillQueue = UTL_message_queue_create<unsigned int>();
}

void TEX_obj::delete_some_texes()
{
	if (!sKillQueue)
		return;
	bool any = false;
	while (const unsigned int n = UTL_message_queue_read(sKillQueue, 0)) {
		glExt.glDeleteTextures(1, &n);
		any = true;
	}
	// A deleted name may come back from glGenTextures: the cache must not
	// take it for one still bound.
	if (any)
		TEX_reset_bind();
}

// ---------------------------------------------------------------------------
// Loading

void TEX_obj::free_pixels::operator()(unsigned char* p) const
{
	free(p);
}

int TEX_obj::fail(owned_pixels owned)
{
	src_width = src_height = tex_width = tex_height = 2;
	vram_bytes = 0;
	tex_format = GL_RGB;
	int not_yet = 0;
	loaded.compare_exchange_strong(not_yet, 1);
	owned.reset(); // before an alert that may end the program

	switch (fail_mode) {
	case tex_fail_silent:
		break;
	case tex_fail_scenery:
		tman.got_scene_load_fail();
		break;
	case tex_fail_aircraft:
		tman.got_plane_load_fail();
		break;
	case tex_fail_installer:
		tman.got_instl_load_fail();
		break;
	case tex_fail_fatal:
		MACIBM_alert("Trying to load a texture that you do not have!",
			     "This smacks of a mis-installed copy of Aviorel!",
			     "Please get a new download of Aviorel from the Merovan web site and install it again. "
			     "The missing file is:",
			     name, 2);
		break;
	}
	if ((fail_mode >= tex_fail_scenery && fail_mode <= tex_fail_installer) || fail_mode > tex_fail_fatal)
		xer << "WARNING: we are missing the texture: " << name << ".\n";
	return 0;
}

// Reads the file into `d` and a buffer (pixels; `owned` when the load must
// free it): probed, mapped, sniffed, read, checked and scaled. 0 on failure.
int TEX_obj::read_file(TEX_image_desc& d, unsigned char*& pixels, owned_pixels& owned)
{
	const std::string path = probe_path(name, flags);
	xmap_class map(path);
	// A file that is there but unusable is told apart from a missing one in
	// the log (the alert that follows says "missing" for both); a missing
	// one is the fail mode's to tell.
	if (!map.begin) {
		const std::string why = xmap_why_unreadable(path);
		if (why != "there is no such file")
			tex_log_refusal(path, "The texture file cannot be read:", why.c_str());
		return 0;
	}
	if (map.end - map.begin < 8) {
		tex_log_refusal(path, "The texture file is too short to be an image.");
		return 0;
	}

	bool dds = false;
	float file_gamma = 2.2f;
	const int layout = d.format;
	int read = 0;
	if (memcmp(map.begin, "DDS ", 4) == 0) {
		normal_mode = ogl_normal_none;
		unsigned char* data = nullptr;
		read = TEX_load_dds(path, &map, data, d, file_gamma);
		if (read && !d.has_mips) {
			tex_log_refusal(path, "A DDS texture must hold a full mipmap chain.");
			read = 0;
		}
		if (read) {
			pixels = data; // inside the mapping until copied below
			dds = true;
		}
	} else if (map.begin[0] == 'B' && map.begin[1] == 'M') {
		normal_mode = ogl_normal_none;
		read = TEX_load_bmp(path, &map, pixels, unsigned(layout), 0, 1, d, 0);
	} else if (memcmp(map.begin, k_png_signature, 8) == 0) {
		read = TEX_load_png(path, &map, pixels, unsigned(layout), 0, 1,
				    alpha_mode_of_colour(flags & tex_flag_colour), (flags & tex_flag_raw) ? 0 : 1, d,
				    &normal_mode, 0);
	} else {
		tex_log_refusal(path, "The texture file is not a DDS, BMP or PNG image.");
		return 0;
	}
	if (read && !dds)
		owned.reset(pixels);

	// The readers decode nothing above 4096 but say how large it was.
	if (d.width > k_tex_max_side || d.height > k_tex_max_side) {
		MACIBM_alert("Too large a texture!", "I can't load this!", "", path, 1);
		return 0;
	}
	if (!read)
		return 0;
	d.slices = 1;
	const float s = get_scale(1.0f, d.width, d.height);
	if (dds) {
		// Dropping whole levels only works on a power-of-two chain.
		if (!is_pow2(d.width) || !is_pow2(d.height)) {
			MACIBM_alert("Error: the texture", name, "is DDS but its size is not power of 2.", "", 2);
			return 0;
		}
		if (!copy_dds_levels(d, pixels, owned, 1.0f / s, file_gamma))
			return 0;
	} else {
		scale_image(d, pixels, 1.0f / s);
	}
	d.slices = slices;
	d.height = d.height / (slices > 0 ? slices : 1);
	source = 1;
	return 1;
}

// A DDS chain inside the mapping: the levels from the scaled size down are
// copied into a buffer of the load's own and turned bottom row first
// (gamma-corrected unless raw). False when no memory was to be had.
bool TEX_obj::copy_dds_levels(TEX_image_desc& d, unsigned char*& pixels, owned_pixels& owned, float k, float file_gamma)
{
	const unsigned char* data = pixels;
	while (k > 1.0f) {
		data += level_bytes(d.format, d.width, d.height);
		d.width = d.width > 1 ? d.width / 2 : 1;
		d.height = d.height > 1 ? d.height / 2 : 1;
		k /= 2.0f;
	}
	const size_t bytes = TEX_bytes_needed_for_image(d);
	owned.reset(static_cast<unsigned char*>(malloc_can_fail(bytes)));
	pixels = owned.get();
	if (!owned)
		return false;
	memcpy(pixels, data, bytes);
	unsigned char* table = nullptr;
	if (!(flags & tex_flag_raw)) {
		if (file_gamma == 1.8f && colr.gamma != 1.8f)
			table = colr.gamma_lut_18;
		else if (file_gamma == 2.2f && colr.gamma != 2.2f)
			table = colr.gamma_lut_22;
	}
	if (TEX_flip_y(d, pixels, table) && d.format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT)
		d.format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
	// The level now first is the scaled size (both powers of two).
	src_width = d.width;
	src_height = d.height;
	return true;
}

// A PNG or BMP image, padded by its reader to powers of two, shrunk in place
// by the whole factor `k`.
void TEX_obj::scale_image(TEX_image_desc& d, unsigned char* pixels, float k)
{
	if ((!is_pow2(d.width) || !is_pow2(d.height)) && !(flags & (tex_flag_npot_ok | tex_flag_npot_ok2)))
		xer << "WARNING: texture " << name << " has a size that is not a power of 2; it may not "
		    << "render correctly.\n";
	// The readers padded the buffer to powers of two.
	d.width = tex_next_pow2(d.width);
	d.height = tex_next_pow2(d.height);
	d.pad = 0;
	if (k != 1.0f) {
		const int n = int(k);
		TEX_downscale(d, pixels, n < d.width ? n : d.width, n < d.height ? n : d.height);
	}
}

float TEX_obj::get_scale(float wanted, int width, int height)
{
	float s = tman.scale_rat();
	if (flags & tex_flag_res_x2)
		s = s * 2.0f > 1.0f ? 1.0f : s * 2.0f;
	if (flags & tex_flag_res_half)
		s = s / 2.0f > 1.0f ? 1.0f : s / 2.0f;
	if (flags & tex_flag_res_full)
		s = 1.0f;
	if (wanted < s)
		s = wanted;
	if (width > 0 && 1.0f / float(width) > s)
		s = 1.0f / float(width);
	if (height > 0 && 1.0f / float(height) > s)
		s = 1.0f / float(height);
	if (glExt.max_tex_size > 0)
		while (s * float(width) > float(glExt.max_tex_size) || s * float(height) > float(glExt.max_tex_size))
			s /= 2.0f;
	src_width = int(s * float(width));
	src_height = int(s * float(height));
	for (const int v : {width, height, src_width, src_height})
		if (!tex_side_ok(v))
			MACIBM_alert("Trying to create a texture either less than 1 or greater than 2048!", name,
				     "value:", stl_printf("%1.0f", double(v)), 3);
	return s;
}

// The flags word and its colour enum are usable; a bad one is a fatal error.
bool TEX_obj::flags_valid() const
{
	if (flags < 0 || flags > 0xFFFFFF) {
		MACIBM_alert("Trying to bind an invalid filter type!", name,
			     "value:", stl_printf("%1.0f", double(flags)), 3);
		return false;
	}
	if ((flags & tex_flag_colour) == 0) {
		MACIBM_alert("BAD color enum for tman - see tman.h for valid colors!  We cannot pass 0.", "", "", "",
			     3);
		return false;
	}
	return true;
}

// A memory image, neither scaled nor flipped: its pixels (and `owned` when
// the load is to free them) and its description in `d`. False when it
// cannot be loaded.
bool TEX_obj::take_memory_image(TEX_image_desc& d, unsigned char*& pixels, owned_pixels& owned)
{
	for (const int v : {src_width, src_height})
		if (v < 1 || v > glExt.max_tex_size) {
			MACIBM_alert("Trying to create a texture either less than 1 or greater than the hw size!", name,
				     "value:", stl_printf("%1.0f", double(v)), 3);
			return false;
		}
	pixels = mem_pixels;
	if (mem_pixels && mem_pixels != scratch_array) {
		owned.reset(mem_pixels);
		mem_pixels = nullptr;
	}
	d = {d.format, src_width, src_height, 0, 0, slices};
	if (pixels && pixels == scratch_array && TEX_bytes_needed_for_image(d) > k_scratch_array_bytes) {
		tex_log_refusal(name, "The image is larger than the scratch image that holds it.");
		return false;
	}
	return true;
}

// Sends the image's levels to the bound texture: one 3-D image, six faces a
// level for a cube map, else one 2-D image a level. Missing levels are
// halved from the one before when `halve`; `replace` writes over the
// contents in place.
void TEX_obj::upload_levels(const TEX_image_desc& d, unsigned char* pixels, int internal, GLenum type, bool replace,
			    bool halve)
{
	const GLenum tgt = GLenum(target);
	const bool compressed = is_s3tc(d.format);
	int w = d.width, h = d.height;
	unsigned char* p = pixels;
	if (target == GL_TEXTURE_2D_ARRAY_EXT || target == GL_TEXTURE_3D) {
		// One 3-D image of level 0 (an array's mipmaps are not made).
		glExt.glTexImage3D(tgt, 0, internal, w, h, d.slices, 0, GLenum(d.format), type, p);
		return;
	}
	if (target == GL_TEXTURE_CUBE_MAP) {
		for (int level = 0;; ++level) {
			const size_t face_bytes = level_bytes(d.format, w, h);
			for (int face = 0; face < 6; ++face) {
				glExt.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, internal, w, h,
						   0, GLenum(d.format), type, p);
				if (p)
					p += face_bytes;
			}
			if (!(flags & tex_flag_mips) || w == 1)
				break;
			w = w > 1 ? w / 2 : 1;
			h = h > 1 ? h / 2 : 1;
		}
		return;
	}
	for (int level = 0;; ++level) {
		const size_t bytes = level_bytes(d.format, w, h);
		if (compressed)
			glExt.glCompressedTexImage2D(tgt, level, GLenum(d.format), w, h, 0, GLsizei(bytes), p);
		else if (replace) {
			if (p)
				glExt.glTexSubImage2D(tgt, level, 0, 0, w, h, GLenum(d.format), type, p);
		} else
			glExt.glTexImage2D(tgt, level, internal, w, h, 0, GLenum(d.format), type, p);
		if (w == 1 && h == 1)
			break;
		if (d.has_mips && (flags & tex_flag_mips)) {
			if (p)
				p += bytes;
		} else if (halve) {
			if (p) {
				TEX_image_desc ld{d.format, w, h, 0, 0, 1};
				TEX_downscale(ld, p, w >= 2 ? 2 : 1, h >= 2 ? 2 : 1);
			}
		} else
			break;
		w = w > 1 ? w / 2 : 1;
		h = h > 1 ? h / 2 : 1;
	}
}

// Wrapping and filtering from the flags; a compressed upload's true size
// replaces the estimate in vram_bytes.
void TEX_obj::set_parameters(const TEX_image_desc& d)
{
	const GLenum tgt = GLenum(target);
	const GLenum level0 = target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : tgt;
	if (is_s3tc(d.format)) {
		GLint is_compressed = 0;
		glExt.glGetTexLevelParameteriv(level0, 0, GL_TEXTURE_COMPRESSED, &is_compressed);
		if (is_compressed) {
			GLint size = 0;
			glExt.glGetTexLevelParameteriv(level0, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
			vram_bytes = int(double(size) * ((flags & tex_flag_mips) ? 1.33 : 1.0));
		}
	}
	const GLint wrap_s = (flags & (tex_flag_clamp | tex_flag_clamp_s)) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
	const GLint wrap_t = (flags & tex_flag_clamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
	glExt.glTexParameteri(tgt, GL_TEXTURE_WRAP_S, wrap_s);
	glExt.glTexParameteri(tgt, GL_TEXTURE_WRAP_T, wrap_t);
	if (target == GL_TEXTURE_3D)
		glExt.glTexParameteri(tgt, GL_TEXTURE_WRAP_R, wrap_t);
	if (glExt.aniso_avail)
		glExt.glTexParameterf(tgt, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
	if (flags & tex_flag_nearest) {
		glExt.glTexParameteri(tgt, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glExt.glTexParameteri(tgt, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	} else if (flags & tex_flag_mips) {
		glExt.glTexParameteri(tgt, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
		glExt.glTexParameteri(tgt, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	} else {
		glExt.glTexParameteri(tgt, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glExt.glTexParameteri(tgt, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	}
	if (d.format == GL_DEPTH_COMPONENT) {
		glExt.glTexParameteri(tgt, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
		glExt.glTexParameteri(tgt, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	}
}

// The name this load filled replaces the one the object held; the old name
// is deleted on the main thread, queued for it elsewhere.
void TEX_obj::adopt_name(GLuint filled, bool on_main)
{
	int held = gl_name.load();
	while (held != int(filled) && !gl_name.compare_exchange_weak(held, int(filled))) {
	}
	if (held == int(filled) || held == 0)
		return;
	if (on_main) {
		const GLuint old = GLuint(held);
		glExt.glDeleteTextures(1, &old);
		TEX_reset_bind();
	} else if (sKillQueue) {
		UTL_message_queue_write(sKillQueue, unsigned(held));
	}
}

int TEX_obj::load()
{
	if (!flags_valid())
		return 0;
	TEX_image_desc d{layout_of_colour(flags & tex_flag_colour), 0, 0, 0, 0, 1};
	unsigned char* pixels = nullptr; // the data uploaded
	owned_pixels owned;		 // freed when the load ends

	// Under memory panic only the product's own images still load.
	if (UTL_are_we_mem_panicked() && fail_mode != tex_fail_fatal)
		return fail(std::move(owned));

	const bool from_file = source != 0;
	if (from_file ? !read_file(d, pixels, owned) : !take_memory_image(d, pixels, owned))
		return fail(std::move(owned));

	if (pixels) {
		if (d.format == GL_RGBA && from_file && !d.has_mips && !(flags & tex_flag_raw))
			TEX_clean_edge(d, pixels);
		if (flags & tex_flag_gradient)
			TEX_make_gradient(pixels, d, 1.0f);
	}

	const int internal = internal_format(d.format, flags);
	const GLenum type = (flags & tex_flag_float) ? GL_FLOAT : GL_UNSIGNED_BYTE;

	// The plan. Contents are replaced in place only over an image of the
	// same size and format that a successful load made, on the main thread.
	const bool on_main = on_main_thread();
	bool replace = false, halve = false;
	if (loaded.load() && vram_bytes != 0 && on_main && tex_format == d.format && tex_width == d.width &&
	    tex_height == d.height) {
		if (flags & tex_flag_mips)
			halve = !d.has_mips;
		else
			replace = glExt.subtex_avail != 0;
	} else {
		halve = (flags & tex_flag_mips) && !d.has_mips;
	}

	tex_width = d.width;
	tex_height = d.height;
	tex_format = d.format;
	{
		TEX_image_desc vd = d;
		vd.format = internal;
		vram_bytes = int(TEX_bytes_needed_for_image(vd));
	}

	// The GL name: reused on the main thread; a fresh one elsewhere.
	GLuint filled = GLuint(gl_name.load());
	if (filled == 0 || !on_main) {
		glExt.glGenTextures(1, &filled);
		int none = 0;
		gl_name.compare_exchange_strong(none, int(filled));
	}
	if (on_main)
		TEX_bind_ref(int(filled), 0, 0, unsigned(target));
	else
		glExt.glBindTexture(GLenum(target), filled);
	// Apple's storage hint for textures without mipmaps (parameter 0x85B6)
	// exists only in Apple's GL; here it would be an invalid enum, so it is
	// not set.

	upload_levels(d, pixels, internal, type, replace, halve);
	set_parameters(d);

	// Work done here must be complete before another context draws with it.
	if (on_main) {
		if (!glExt.texture_rg)
			glExt.glFlush();
	} else {
		glExt.glBindTexture(GLenum(target), 0);
		glExt.finish_loading_objects();
	}

	adopt_name(filled, on_main);
	int not_yet = 0;
	loaded.compare_exchange_strong(not_yet, 1);
	return 1;
}
