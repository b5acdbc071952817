#ifndef GUI_UTILS_H
#define GUI_UTILS_H

// The interface bitmap lookup: widgets name their small interface images by
// file name ("disclose.png" for the table's disclosure triangle);
// fetch_resource loads one from "Resources/bitmaps/interface/" (relative to
// the working folder) through the texture manager, keeps it for the rest of
// the run and records the scale it is meant to be drawn at: an image named
// with a "2x" suffix ("arrow2x.png") is the file without it (arrow.png) at
// scale 0.5. A name ending in "pvr" is looked for as "dds". Main thread only;
// the cache has no lock.

#include <map>
#include <string>

#include "core/TEX/TEX_obj.h"
#include "core/TEX/tman.h"

// One cache entry.
struct res_info_t {
	TEX_obj* tex;	     // held for the whole run
	int unused;	     // 0
	float scale;	     // 1.0, or 0.5 for a "2x" name
	unsigned char frame; // s_frame at the last lookup
};

// The cache, by requested name after the "pvr" rewrite. Entries are never
// removed while the program runs; at exit the map is emptied without
// releasing the textures.
extern std::map<std::string, res_info_t> s_tex_map;
// The frame mark copied into entries.
extern unsigned char s_frame;

// The entry of the image `name`, loaded on first use; null when the file is
// missing and `report_missing` is false (nothing is cached then, so the next
// lookup looks again). A missing file with `report_missing` is logged
// ("Missing resource: <name>") and is the fatal internal-check alert.
res_info_t* fetch_resource(const std::string& name, bool report_missing);
// The image's width in interface units: its width in pixels over its scale.
int gui_resource_x(const std::string& name);

// The loader fetch_resource calls: the texture manager's load_texture_obj by
// default; tests put their own (null restores it).
typedef TEX_obj* (*gui_resource_loader)(tex_fail_mode mode, int flags, tex_load_time when, const std::string& path,
					int slices);
void gui_set_resource_loader(gui_resource_loader loader);

#endif
