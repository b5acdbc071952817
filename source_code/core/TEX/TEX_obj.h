#ifndef TEX_OBJ_H
#define TEX_OBJ_H

// One GL texture with everything needed to (re)build it: where its pixels
// come from (an image file or an image in memory), how they are treated (the
// flags word), what a failed load does, and the GL object itself. Reference-
// counted; GL names given up off the main thread wait in the kill queue until
// the main thread deletes them at the end of a frame. The texture manager
// (tman.h) creates and owns the object of every slot; nothing else makes them.

#include <atomic>
#include <memory>
#include <string>

#include "core/TEX/TEX_utils.h"
#include "core/thread/UTL_message_queue.h"
#include "core/thread/UTL_threadpool.h"

// What a failed load does besides leaving a grey 2 x 2 stand-in: 0 nothing;
// 1, 2, 3 raise the manager's scenery, aircraft or installer load-failure flag
// and log the missing texture (as does any value above 4); 4 the fatal alert
// of a missing product image.
typedef int tex_fail_mode;
enum { tex_fail_silent = 0, tex_fail_scenery = 1, tex_fail_aircraft = 2, tex_fail_installer = 3, tex_fail_fatal = 4 };

// The flags word (0 to 0xFFFFFF). Bits 0 to 3 are the colour enum, the wanted
// layout of the pixels (PNG alpha handling in brackets):
//   1 GL_RGB, 2 GL_RGBA, 3 GL_ALPHA, 4 GL_RGB (RGBA with alpha, grey: ALPHA),
//   5 GL_RGB (RGBA with alpha), 6 GL_RGBA (RGB without alpha),
//   7 GL_DEPTH_COMPONENT, 8 GL_BGRA, 9 GL_RED, 10 GL_RG, 11 to 15 GL_RGB;
//   0 is invalid.
enum {
	tex_flag_colour = 0x0000000F,
	tex_flag_3d = 0x00000010,	// target GL_TEXTURE_3D
	tex_flag_cube = 0x00000020,	// with 0x10 clear: GL_TEXTURE_CUBE_MAP
	tex_flag_array = 0x00000030,	// both: GL_TEXTURE_2D_ARRAY_EXT
	tex_flag_mips = 0x00000040,	// full mipmap chain, trilinear filtering
	tex_flag_nearest = 0x00000080,	// GL_NEAREST filtering
	tex_flag_no_dds = 0x00000400,	// do not prefer a .dds file when probing
	tex_flag_clamp = 0x00000800,	// clamp S and T (and R) to the edge
	tex_flag_clamp_s = 0x00001000,	// clamp S to the edge
	tex_flag_float = 0x00002000,	// GL_FLOAT pixels, 16-bit float formats
	tex_flag_integer = 0x00004000,	// integer formats, 16-bit integer formats
	tex_flag_srgb = 0x00008000,	// sRGB internal format when the GL has it
	tex_flag_sized = 0x00010000,	// GL_RGB8, GL_RGBA8
	tex_flag_npot_ok = 0x00020000,	// either of these two: no warning about a
	tex_flag_npot_ok2 = 0x00040000, // size that is not a power of two
	tex_flag_res_x2 = 0x00080000,	// resolution x 2 (of the user's setting)
	tex_flag_res_half = 0x00100000, // resolution x 0.5
	tex_flag_res_full = 0x00200000, // always full resolution
	tex_flag_raw = 0x00400000,	// no gamma correction, no edge cleaning
	tex_flag_gradient = 0x00800000	// turn the image into a gradient map
};

class TEX_obj : public UTL_pool_task {
public:
	// A memory image: `pixels` (bottom row first, no row padding; may be
	// null, leaving the contents undefined) of width x height. A buffer other
	// than the shared scratch image is taken over by the first load and freed.
	// Fail mode 4. With a flags word of 0 a size that is not a power of two is
	// a fatal error.
	TEX_obj(int slot, int gl_name, int flags, unsigned char* pixels, int width, int height, int slices,
		const std::string& name);
	// An image file at `path` (probed for .dds, .png and .bmp forms).
	TEX_obj(int slot, int gl_name, const std::string& path, int slices, int flags, tex_fail_mode mode);
	// Gives the GL name up (not the blank grey's): deleted at once on the main
	// thread, queued for the main thread elsewhere.
	~TEX_obj() override;
	TEX_obj(const TEX_obj&) = delete;
	TEX_obj& operator=(const TEX_obj&) = delete;

	// The worker-pool entry: load, then drop the queued mark and one
	// reference (without deleting). Returns 0: the pool keeps the object.
	int do_it(int worker) override;
	const char* get_debug_name() override;

	// One more reference; retaining an object whose count was not positive is
	// a fatal error.
	void retain();
	// One reference less; at 0 the object leaves the manager and is deleted.
	void release_kill();
	// Binds the texture on `unit` through the binding cache; a texture not
	// loaded, or whose load failed, binds as the blank grey.
	int bind(int unit, int ignored);
	// (Re)builds the GL texture from the image; 1 on success, 0 after the
	// failure path (a grey 2 x 2 stand-in, and what the fail mode asks for).
	// Besides the readers' own alerts for a damaged file, whatever the fail
	// mode: a file image with a side above 4096 is refused after the warning
	// "Too large a texture!", and a DDS file whose size is not a power of two
	// after a fatal alert (mode 2).
	int load();
	// The scale of a file image of width x height (at most `wanted`), from
	// the user's resolution and the flags; stores the scaled size in
	// src_width and src_height.
	float get_scale(float wanted, int width, int height);
	// The next load reads another file (flags and source stay).
	void change_path(const std::string& path, tex_fail_mode mode);
	// The next load takes another memory image; fail mode 4.
	void change_mem(unsigned char* pixels, int width, int height, int slices, const std::string& name);
	void nuke_all_refs();

	// The kill queue: made once by the manager's start-up; drained on the
	// main thread once a frame, never waiting.
	static void init_texes();
	static void delete_some_texes();

	std::string name;	   // the file's path, or the memory image's name
	int source;		   // 0 memory image, 1 file
	unsigned char* mem_pixels; // the memory image, until a load takes it
	int slot;
	std::atomic<int> gl_name;  // 0 while none exists
	int src_width, src_height; // memory image size; a file's size after scaling
	int tex_width, tex_height; // level 0 as uploaded (2 x 2 after a failure)
	int slices;
	int vram_bytes; // 0 after a failed load
	int tex_format; // pixel format uploaded (GL_RGB after a failure)
	int flags;
	tex_fail_mode fail_mode;
	int target; // GL_TEXTURE_2D, _3D, _CUBE_MAP or _2D_ARRAY_EXT
	OGL_normal_mode normal_mode;
	std::atomic<int> loaded; // a load attempt has finished
	std::atomic<int> queued; // a load waits on the worker pool
	std::atomic<int> ref_count;

private:
	// A pixel buffer a load made or took over, freed when the load ends.
	struct free_pixels {
		void operator()(unsigned char* p) const;
	};
	using owned_pixels = std::unique_ptr<unsigned char, free_pixels>;

	// The failure path: frees `owned` first, then leaves the grey stand-in
	// and does what the fail mode asks for. Returns 0.
	int fail(owned_pixels owned);
	// The steps of load, in order.
	bool flags_valid() const;
	bool take_memory_image(TEX_image_desc& d, unsigned char*& pixels, owned_pixels& owned);
	int read_file(TEX_image_desc& d, unsigned char*& pixels, owned_pixels& owned);
	bool copy_dds_levels(TEX_image_desc& d, unsigned char*& pixels, owned_pixels& owned, float k, float file_gamma);
	void scale_image(TEX_image_desc& d, unsigned char* pixels, float k);
	void upload_levels(const TEX_image_desc& d, unsigned char* pixels, int internal, unsigned type, bool replace,
			   bool halve);
	void set_parameters(const TEX_image_desc& d);
	void adopt_name(unsigned filled, bool on_main);
};

// GL names waiting for deletion on the main thread.
extern UTL_message_queue<unsigned int>* sKillQueue;

#endif
