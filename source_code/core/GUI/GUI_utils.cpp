// The interface bitmap lookup.

#include "core/GUI/GUI_utils.h"

#include "core/files/UTL_file.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_string.h"

std::map<std::string, res_info_t> s_tex_map;
unsigned char s_frame = 0;

namespace {

// The line the missing-resource alert names.
enum { k_line_missing_resource = 184 };

const char* const k_interface_folder = "Resources/bitmaps/interface/";

// Product images: fatal when missing, full resolution, clamped, RGBA.
enum { k_res_fail_mode = tex_fail_fatal, k_res_flags = 0x220802, k_res_load_time = 2, k_res_slices = 1 };

TEX_obj* manager_loader(tex_fail_mode mode, int flags, tex_load_time when, const std::string& path, int slices)
{
	return tman.load_texture_obj(mode, flags, when, path, slices);
}

gui_resource_loader s_loader = manager_loader;

bool ends_with(const std::string& s, const char* tail)
{
	const std::string t(tail);
	// The size check comes first so that s.size() - t.size() cannot wrap when the tail is longer
	// than the string.
	return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

void gui_set_resource_loader(gui_resource_loader loader)
{
	// A null loader restores the texture manager's loader, so tests can undo their substitute by
	// passing nullptr.
	s_loader = loader ? loader : manager_loader;
}

// The cache key is the name after the "pvr" to "dds" rewrite, so "icon.pvr" and "icon.dds" share
// one entry and one load.
res_info_t* fetch_resource(const std::string& name, bool report_missing)
{
	std::string key = name;
	if (ends_with(key, "pvr"))
		key.replace(key.size() - 3, 3, "dds");

	const auto known = s_tex_map.find(key);
	if (known != s_tex_map.end()) {
		// A hit only restamps the frame mark; the texture is never reloaded.
		known->second.frame = s_frame;
		return &known->second;
	}

	const size_t dot = key.rfind('.');
	std::string base = dot == std::string::npos ? key : key.substr(0, dot);
	const std::string ext = dot == std::string::npos ? std::string() : key.substr(dot + 1);
	float scale = 1.0f;
	// The length guard keeps a base that is exactly "2x" as it is. Example: "arrow2x.png" gives
	// base "arrow", ext "png", scale 0.5 and path "Resources/bitmaps/interface/arrow.png", cached
	// under "arrow2x.png".
	if (base.size() > 2 && ends_with(base, "2x")) {
		base.resize(base.size() - 2);
		scale = 0.5f;
	}
	const std::string path = stl_printf("%s%s%s%s.%s", k_interface_folder, base.c_str(), "", "", ext.c_str());

	if (file_exists(path)) {
		// The entry is inserted before the loader runs, so a loader that returns null still leaves
		// a cached entry with a null tex, and later lookups return it without loading again.
		res_info_t& entry = s_tex_map[key];
		entry = res_info_t{nullptr, 0, 0.0f, 0};
		entry.frame = s_frame;
		entry.tex = s_loader(k_res_fail_mode, k_res_flags, k_res_load_time, path, k_res_slices);
		entry.unused = 0;
		entry.scale = scale;
		return &entry;
	}

	if (report_missing) {
		aviorel_log_write(3, "GUI", "Missing resource: %s", key.c_str());
		__MACIBM_alert(0,
			       "rel_assert Error! Possibly an out of range vector! Attach the debugger and see who "
			       "called this!",
			       "!\"We are missing a resource.\"", "fetch_resource", "Please report this to Merovan.", 3,
			       __FILE__, k_line_missing_resource);
	}
	return nullptr;
}

int gui_resource_x(const std::string& name)
{
	res_info_t* r = fetch_resource(name, true);
	if (!r || !r->tex)
		return 0;
	// Pixel width over scale, e.g. a 64-pixel "arrow2x.png" gives 64 / 0.5 = 128 units. A missing
	// file or a null texture gives 0.
	return int(float(r->tex->src_width) / r->scale);
}
