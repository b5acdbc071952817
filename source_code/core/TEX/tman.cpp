// The texture manager: slots, the path map, the fixed textures, the scratch
// image and the load progress.

#include "core/TEX/tman.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/TEX/TEX_bind.h"
#include "core/files/UTL_paths.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_string.h"
#include "platform/window/WIN_backend.h"

alignas(16) unsigned char scratch_array_storage[k_scratch_array_bytes];
unsigned char* scratch_array = nullptr;
int scratch_dx = 0;
int scratch_dy = 0;

unsigned int g_blank_gray = 0;
UTL_stat gKillTex("perf/kill_tex", 5, 0.0f);
// Checked by unregister_one_texture, so a texture released after the destructor has run leaves the
// cleared path map and the moved slot table alone.
int tman_is_dead = 0;

namespace {

bool starts_with(const std::string& s, const char* prefix)
{
	// Compares only the first strlen(prefix) characters; a string shorter than the prefix compares
	// unequal and gives false.
	return s.compare(0, strlen(prefix), prefix) == 0;
}

// "x/y/../t.png" -> "x/t.png": each "/.." (looked for from position 1) goes
// with the component before it; a "/.." with no '/' before it stays.
std::string normalise_path(std::string p)
{
	for (;;) {
		const size_t up = p.find("/..", 1);
		if (up == std::string::npos)
			break;
		// Example "x/y/../t.png": up is 3 and before is 1, so 3 + 3 - 1 = 5 characters ("/y/..")
		// are erased, giving "x/t.png". For "a/../b" nothing precedes the "/" at 1, so the loop
		// stops and the path is kept as it is.
		const size_t before = p.rfind('/', up - 1);
		if (before == std::string::npos)
			break;
		p.erase(before, up + 3 - before);
	}
	return p;
}

// The anti-aliased line texture's two shapes over a texel of side s.
int square_func(float x, float y, float)
{
	// 255 inside the central square from 0.25 to 0.75 on both axes, else 0; the side argument is
	// not used.
	return x >= 0.25f && x <= 0.75f && y >= 0.25f && y <= 0.75f ? 255 : 0;
}

int circle_func(float x, float y, float s)
{
	// Falls from 255 at the inner radius to 0 at the outer one. With s = 0.5 (h = 2), outer is 0.5
	// and inner is 0, so the centre (r = 0) gives 255.
	const float r = std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f));
	const float outer = 0.25f + 0.5f * s, inner = 0.25f - 0.5f * s;
	// A side of 0 makes both radii equal; this returns a middle value instead of dividing by zero.
	if (outer == inner)
		return 127;
	const float v = 255.0f - 255.0f * (r - inner) / (outer - inner);
	if (v < 0.0f)
		return 0;
	if (v > 255.0f)
		return 255;
	return int(v);
}

} // namespace

// The textures alive when the manager is destroyed at exit: their GL context
// is gone, so they are never destroyed; kept reachable here, they are not
// counted as leaks either.
std::vector<TEX_obj*>* tman_alive_at_exit = nullptr;

tman_class tman;

tman_class::tman_class() : scene_load_fail(0), aircraft_load_fail(0), instl_load_fail(0), lock(0)
{
	UTL_critical_section_create(&lock);
}

tman_class::~tman_class()
{
	tman_is_dead = 1;
	UTL_critical_section_destroy(&lock);
	path_to_slot.clear();
	// The whole table, nulls included, is moved only when at least one slot is occupied, so each
	// survivor keeps its index in the moved vector.
	for (TEX_obj* t : slots)
		if (t) {
			tman_alive_at_exit = new std::vector<TEX_obj*>(std::move(slots));
			break;
		}
}

// ---------------------------------------------------------------------------
// Loading

void tman_class::show_progress(int slot, tex_load_time when, const std::string& path)
{
	const double clock = double(WIN_backend_in_use().clock_us()) / 1000000.0;
	// Times are seconds since the first call, so that first call has now = 0 and never shows a
	// message.
	if (first_call_time_ < 0.0)
		first_call_time_ = clock;
	const double now = clock - first_call_time_;
	// Loads into these slots never show progress.
	const bool quiet_slot = slot == 0 || slot == 3 || slot == 964 || slot == 989 || (slot >= 992 && slot <= 1007);
	// previous_call_time_ moves on every call, so a message needs a gap of more than a second
	// since the previous load, not since the previous message. Calls at 0.0, 0.5 and 1.6 show only
	// at 1.6.
	const bool shown =
		now > previous_call_time_ + 1.0 && when == 2 && !starts_with(path, "scratch_array") && !quiet_slot;
	if (shown && show_init)
		show_init("Loading bitmap " + path + ".", nullptr);
	previous_call_time_ = now;
}

int tman_class::load_texture(tex_fail_mode mode, int slot, int flags, tex_load_time when, const std::string& path)
{
	if (path.empty())
		return 0;
	show_progress(slot, when, path);
	if (when < 0 || when > 2) {
		MACIBM_alert("Trying to create an invalid texture load_time!", path,
			     "value:", stl_printf("%1.0f", double(when)), 3);
		return 0;
	}
	// The upper bound is inclusive, so 1044, the first dynamic slot, also goes on to the
	// fixed-slot path below.
	if (slot < 0 || slot > tman_first_dynamic_slot) {
		MACIBM_alert("Trying to bind too low or high a manual_ref!", path,
			     "value:", stl_printf("%1.0f", double(slot)), 3);
		return 0;
	}
	// The image is the scratch image's current scratch_dx by scratch_dy pixels, as one slice; a
	// slot of 0 here fills slot 0 itself instead of a dynamic slot.
	if (path.size() > 12 && starts_with(path, "scratch_array"))
		return load_texture_mem_idx(slot, flags, scratch_array, scratch_dx, scratch_dy, 1, path);
	if (slot != 0)
		return load_texture_idx(mode, slot, flags, 2, path, 1);
	// Only the slot number is returned; the reference that load_texture_obj gave stays counted.
	TEX_obj* t = load_texture_obj(mode, flags, 2, path, 1);
	return t ? t->slot : 0;
}

int tman_class::load_texture_idx(tex_fail_mode mode, int slot, int flags, tex_load_time, const std::string& path,
				 int slices)
{
	if (path.empty())
		return 0;
	if (slot < 0) {
		MACIBM_alert("Trying to bind too low or high a manual_ref!", path,
			     "value:", stl_printf("%1.0f", double(slot)), 3);
		return 0;
	}
	TEX_obj* t;
	{
		UTL_critical_section_guard guard(&lock);
		// Any non-negative slot fits after this; the new entries are null.
		if (size_t(slot) >= slots.size())
			slots.resize(size_t(slot) + 1, nullptr);
		t = slots[size_t(slot)];
		// An occupied slot keeps its object, which is pointed at the new path; the flags argument
		// then goes unused.
		if (t)
			t->change_path(path, mode);
		else
			slots[size_t(slot)] = t = new TEX_obj(slot, 0, path, slices, flags, mode);
	}
	// The load runs after the lock is released, so file reading and the GL upload never hold it.
	return t->load() ? slot : 0;
}

int tman_class::load_texture_mem_idx(int slot, int flags, unsigned char* pixels, int width, int height, int slices,
				     const std::string& name)
{
	if (slot < 0) {
		MACIBM_alert("Trying to bind too low or high a manual_ref!", name,
			     "value:", stl_printf("%1.0f", double(slot)), 3);
		return 0;
	}
	TEX_obj* t;
	{
		UTL_critical_section_guard guard(&lock);
		if (size_t(slot) >= slots.size())
			slots.resize(size_t(slot) + 1, nullptr);
		t = slots[size_t(slot)];
		if (t)
			t->change_mem(pixels, width, height, slices, name);
		else
			slots[size_t(slot)] = t = new TEX_obj(slot, 0, flags, pixels, width, height, slices, name);
	}
	if (!t->load())
		return 0;
	// Set only after a successful load, so g_blank_gray stays at its previous value if the blank
	// grey fails.
	if (slot == tman_slot_blank_gray)
		g_blank_gray = unsigned(t->gl_name.load());
	return slot;
}

int tman_class::first_free_dynamic_slot()
{
	size_t i = tman_first_dynamic_slot;
	// A linear scan from 1044. If every slot is taken, or the table is shorter, it grows by one so
	// the index is valid: with 1044 entries the result is 1044 and the table grows to 1045.
	while (i < slots.size() && slots[i])
		++i;
	if (i >= slots.size())
		slots.resize(i + 1, nullptr);
	return int(i);
}

TEX_obj* tman_class::load_texture_mem_obj(int flags, unsigned char* pixels, int width, int height, int slices,
					  const std::string& name)
{
	TEX_obj* t;
	{
		UTL_critical_section_guard guard(&lock);
		const int slot = first_free_dynamic_slot();
		slots[size_t(slot)] = t = new TEX_obj(slot, 0, flags, pixels, width, height, slices, name);
	}
	// The load result is not checked; the caller gets the object whether it loaded or not.
	t->load();
	return t;
}

TEX_obj* tman_class::load_texture_obj(tex_fail_mode mode, int flags, tex_load_time, const std::string& path, int slices)
{
	if (path.empty())
		return nullptr;
	// The object is named by the normalised key, and unregister_one_texture finds its map entry by
	// that name.
	const std::string key = normalise_path(path);
	TEX_obj* t;
	{
		UTL_critical_section_guard guard(&lock);
		const auto known = path_to_slot.find(key);
		if (known != path_to_slot.end()) {
			// An entry may name a slot past the table's end or an emptied slot; such an entry is
			// dropped and a new slot is chosen.
			t = size_t(known->second) < slots.size() ? slots[size_t(known->second)] : nullptr;
			if (t) {
				t->retain();
				return t;
			}
			path_to_slot.erase(known); // its slot was taken over
		}
		const int slot = first_free_dynamic_slot();
		// The entry is written before the load, so a later request for the same path during the
		// load finds this object.
		path_to_slot[key] = slot;
		slots[size_t(slot)] = t = new TEX_obj(slot, 0, key, slices, flags, mode);
	}
	t->load();
	return t;
}

void tman_class::unload_texture(int slot)
{
	if (slot >= tman_first_dynamic_slot) {
		// The object's name is read under the lock only for the alert text.
		std::string name;
		{
			UTL_critical_section_guard guard(&lock);
			if (size_t(slot) < slots.size() && slots[size_t(slot)])
				name = slots[size_t(slot)]->name;
		}
		MACIBM_alert("Error: dynamic textures should be released, not unloaded.", name,
			     stl_printf("%f", double(slot)), "", 3);
		return;
	}
	// path_to_slot is not touched here: only load_texture_obj adds entries, and always for slots
	// from 1044 up, which this path never reaches.
	TEX_obj* t = nullptr;
	{
		UTL_critical_section_guard guard(&lock);
		if (slot >= 0 && size_t(slot) < slots.size())
			t = slots[size_t(slot)];
	}
	if (!t)
		return;
	{
		UTL_critical_section_guard guard(&lock);
		t->nuke_all_refs();
		slots[size_t(slot)] = nullptr;
	}
	// Deleted outside the lock, after the slot no longer names it.
	delete t;
}

void tman_class::unregister_one_texture(TEX_obj* t)
{
	if (tman_is_dead)
		return;
	UTL_critical_section_guard guard(&lock);
	const auto known = path_to_slot.find(t->name);
	// Erased only when the entry still points at this object's slot, so a newer object of the same
	// path in another slot keeps its entry.
	if (known != path_to_slot.end() && known->second == t->slot)
		path_to_slot.erase(known);
	// The slot is emptied only if it still holds this object, not a replacement.
	if (t->slot >= 0 && size_t(t->slot) < slots.size() && slots[size_t(t->slot)] == t)
		slots[size_t(t->slot)] = nullptr;
}

// ---------------------------------------------------------------------------
// Slots

int tman_class::bind_ref(int slot, int unit, int ignored)
{
	TEX_obj* t = nullptr;
	{
		UTL_critical_section_guard guard(&lock);
		if (slot >= 0 && size_t(slot) < slots.size())
			t = slots[size_t(slot)];
	}
	if (!t) {
		MACIBM_alert("Null texture - how?", "", stl_printf("ref=%6.0f", double(slot)), "", 3);
		return 0;
	}
	// The bind runs outside the lock.
	return t->bind(unit, ignored);
}

int tman_class::tex_loaded(int slot)
{
	UTL_critical_section_guard guard(&lock);
	if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)])
		return 0;
	return slots[size_t(slot)]->loaded.load();
}

float tman_class::tex_dx_tot(int slot)
{
	UTL_critical_section_guard guard(&lock);
	if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)])
		return 0.0f;
	return float(slots[size_t(slot)]->tex_width);
}

float tman_class::tex_dy_tot(int slot)
{
	UTL_critical_section_guard guard(&lock);
	if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)])
		return 0.0f;
	return float(slots[size_t(slot)]->tex_height);
}

void tman_class::got_scene_load_fail()
{
	// Changes only a flag that is 0, so repeated reports leave a raised flag as it is.
	int clear = 0;
	scene_load_fail.compare_exchange_strong(clear, 1);
}

void tman_class::got_plane_load_fail()
{
	int clear = 0;
	aircraft_load_fail.compare_exchange_strong(clear, 1);
}

void tman_class::got_instl_load_fail()
{
	int clear = 0;
	instl_load_fail.compare_exchange_strong(clear, 1);
}

float tman_class::scale_rat()
{
	// Each step up doubles the ratio: tex_res 2 gives 1/8 and 3 gives 1/4.
	switch (reno.tex_res) {
	case 0:
		return 1.0f / 32.0f;
	case 1:
		return 1.0f / 16.0f;
	case 2:
		return 1.0f / 8.0f;
	case 3:
		return 1.0f / 4.0f;
	case 4:
		return 1.0f / 2.0f;
	default:
		return 1.0f;
	}
}

// ---------------------------------------------------------------------------
// Start-up

void tman_class::TEX_init()
{
	// Runs first, before any texture is made.
	TEX_obj::init_texes();

	rel_assert(scratch_array != nullptr);
	// The first 12 bytes of the scratch image become the 2 by 2 image that the "scratch_array"
	// path below turns into slot 3, which also sets g_blank_gray.
	memset(scratch_array, 0x82, 12);
	scratch_dx = scratch_dy = 2;
	load_texture(tex_fail_silent, tman_slot_blank_gray, 0x401, 2, "scratch_array-blank_gray");

	// Working-directory files, drawn by nothing: a missing one stays a
	// silent placeholder.
	load_texture(tex_fail_silent, tman_slot_black, 0x402, 2, bmp_path + "black.png");
	load_texture(tex_fail_silent, tman_slot_white, 0x402, 2, bmp_path + "white.png");

	// The anti-aliased lines: an alpha texture of 256 x 128 with a full
	// chain, made empty and filled level by level, smallest first. Each row
	// holds a disc with an edge one texel wide, then a square.
	load_texture_mem_idx(tman_slot_aa_lines, 0x200443, nullptr, 256, 128, 1, "aa-lines");
	// Binding it on unit 0 makes the glTexSubImage2D calls below write into this texture.
	bind_ref(tman_slot_aa_lines, 0, 0);
	std::vector<unsigned char> level;
	for (int i = 0; i <= 8; ++i) {
		// Level i is 2^i wide and half that high, at least 1: i = 8 gives 256 by 128 for mip level
		// 0, and i = 0 gives 1 by 1 for level 8.
		const int w = 1 << i, h = w / 2 > 1 ? w / 2 : 1;
		level.assign(size_t(w) * size_t(h), 128);
		// The 1 by 1 and 2 by 1 levels stay a flat 128.
		if (i >= 2) {
			for (int j = 0; j < h; ++j) {
				const float y = 0.25f + (float(j) + 0.5f) / float(h);
				unsigned char* row = &level[size_t(j) * size_t(w)];
				for (int c = 0; c < h; ++c) {
					// Column c of h samples x = 0.25 + (c + 0.5) / h. With h = 2 that is 0.5 and
					// 1.0, and the disc sample at the centre is 255.
					const float x = 0.25f + (float(c) + 0.5f) / float(h);
					row[c] = (unsigned char)circle_func(x, y, 1.0f / float(h));
					row[h + c] = (unsigned char)square_func(x, y, 1.0f / float(h));
				}
			}
		}
		glExt.glTexSubImage2D(GL_TEXTURE_2D, 8 - i, 0, 0, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, level.data());
	}
}
