#ifndef TMAN_H
#define TMAN_H

// The texture manager `tman`: drawing code names a texture by a small number,
// its slot, and asks the manager to load an image into a slot and to bind a
// slot on a texture unit. The manager keeps one TEX_obj per occupied slot,
// shares file textures asked for by path, hands out slots from 1044 up to
// textures without a fixed number, and loads the textures every other part
// relies on: black (slot 1), white (2), the blank grey that stands in for any
// texture that is not there (3) and the anti-aliased line texture (5).
//
// Beside it: the shared scratch image (one 16 MiB pixel buffer with the size
// of the image it holds, through which the shell and the font code hand
// decoded images to the manager), the blank grey's GL name, and the debugging
// switch that binds it in place of every texture. Loads and binds run on the
// main thread; the slot table and path map are guarded by `lock`.

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/TEX/TEX_obj.h"
#include "core/utils/UTL_stat.h"

enum : size_t { k_scratch_array_bytes = 16u * 1024u * 1024u };

// The storage, and the pointer the shell sets to it before TEX_init.
extern unsigned char scratch_array_storage[k_scratch_array_bytes];
extern unsigned char* scratch_array;
// Width and height in pixels of the image the scratch image holds.
extern int scratch_dx;
extern int scratch_dy;

// GL name of the blank grey texture (0 until the manager makes it).
extern unsigned int g_blank_gray;
// The tunable "perf/kill_tex": while non-zero every bind shows the blank grey.
extern UTL_stat gKillTex;
// Set once the manager has been destroyed at exit.
extern int tman_is_dead;

// When a load is wanted: 0 to 2 (anything else is a fatal error). Every load
// runs at once; 2 lets the load show the start-up progress.
typedef int tex_load_time;
enum { tex_load_now = 2 };

// Slots with a fixed meaning.
enum {
	tman_slot_black = 1,
	tman_slot_white = 2,
	tman_slot_blank_gray = 3,
	tman_slot_sh_debug = 4,
	tman_slot_aa_lines = 5,
	tman_slot_interface = 989,   // the interface image, 512 by 512
	tman_slot_label_art = 990,   // the language's label art, 1024 by 128
	tman_slot_map = 1008,	     // "map.png"
	tman_slot_background = 1009, // "background.png"
	tman_slot_screen_copy = 1027,
	tman_first_dynamic_slot = 1044
};

class tman_class {
public:
	tman_class();
	// Marks the manager dead; the textures still alive are not destroyed
	// (their GL context is gone by then).
	~tman_class();
	tman_class(const tman_class&) = delete;
	tman_class& operator=(const tman_class&) = delete;

	// The shell's start-up panel (MACIBM_show_init), which load_texture shows
	// while images load at start-up. The shell points it there when it starts
	// (MACIBM_install_handlers); null, as in programs and tests without the
	// shell, shows nothing.
	void (*show_init)(const std::string& text, float* progress) = nullptr;

	// The general entry: `path` into `slot` (0 to 1044; 0 loads by path into
	// a dynamic slot, shared with other loads of the same path). A path of
	// more than 12 characters starting with "scratch_array" makes a memory
	// texture of what the scratch image holds. Returns the slot used; 0 for
	// an empty path, or when a fixed slot or the scratch image failed to load
	// (the slot then holds a grey stand-in). Shows "Loading bitmap <path>."
	// through show_init when more than a second passed since the
	// previous call.
	int load_texture(tex_fail_mode mode, int slot, int flags, tex_load_time when, const std::string& path);
	// A file into a fixed slot, replacing the file of the slot's object (its
	// flags stay). `slot` when the load succeeded, else 0; 0 for an empty path.
	int load_texture_idx(tex_fail_mode mode, int slot, int flags, tex_load_time when, const std::string& path,
			     int slices);
	// A memory image into a fixed slot (an existing object keeps its flags
	// and name). `slot` when it succeeded, else 0; slot 3 also sets
	// g_blank_gray.
	int load_texture_mem_idx(int slot, int flags, unsigned char* pixels, int width, int height, int slices,
				 const std::string& name);
	// A memory image into the first free dynamic slot, loaded or not; the
	// caller owns one reference (TEX_obj::release_kill gives it back).
	TEX_obj* load_texture_mem_obj(int flags, unsigned char* pixels, int width, int height, int slices,
				      const std::string& name);
	// The file texture of `path` ("a/b/../c" and "a/c" are one path), loaded
	// on first use into a dynamic slot; each call gives the caller one
	// reference. Null for an empty path; a failed load still returns its
	// object (a grey stand-in, or the fatal alert of fail mode 4).
	TEX_obj* load_texture_obj(tex_fail_mode mode, int flags, tex_load_time when, const std::string& path,
				  int slices);
	// Destroys the object of a fixed slot whatever its count and empties the
	// slot; a dynamic slot is a fatal error (release those).
	void unload_texture(int slot);
	// TEX_obj::release_kill at 0 references: forgets the object's path and
	// empties its slot.
	void unregister_one_texture(TEX_obj* t);

	// Binds the slot's texture on `unit`; an empty slot is a fatal error.
	int bind_ref(int slot, int unit, int ignored);
	// Non-zero when the slot's load attempt has finished (failed or not).
	int tex_loaded(int slot);
	// The uploaded width and height of the slot's texture; 0 for an empty
	// slot. For texture coordinates of images padded to a power of two.
	float tex_dx_tot(int slot);
	float tex_dy_tot(int slot);

	// Raise the load-failure flags of fail modes 1, 2 and 3 (once, 0 to 1).
	void got_scene_load_fail();
	void got_plane_load_fail();
	void got_instl_load_fail();

	// The resolution ratio of file textures from the render options'
	// texture resolution: 0 to 4 give 1/32 to 1/2, anything else 1.
	float scale_rat();

	// Start-up, once the GL context exists and scratch_array is set: the kill
	// queue, the blank grey, black, white and the anti-aliased lines.
	void TEX_init();

	std::vector<TEX_obj*> slots; // index = slot; null where empty
	std::unordered_map<std::string, int> path_to_slot;
	std::atomic<int> scene_load_fail;
	std::atomic<int> aircraft_load_fail;
	std::atomic<int> instl_load_fail;
	int lock;

private:
	int first_free_dynamic_slot(); // lock held
	void show_progress(int slot, tex_load_time when, const std::string& path);
	double first_call_time_ = -1.0;
	double previous_call_time_ = 0.0;
};

extern tman_class tman;

#endif
