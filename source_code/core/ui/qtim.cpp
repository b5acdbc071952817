// Presentation and screenshots. Movie capture is not started by anything in
// the installer: a frame is presented and, on request, written as a PNG.

#include "core/ui/qtim.h"

#include <algorithm>
#include <cstdlib>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_extensions.h"
#include "core/TEX/TEX_png.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_file.h"
#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"

qtim_class qtim;

void gimme_png_mov_paths(std::string extension, std::string& path, std::string)
{
	const std::string stem = std::string("Aerocase").substr(0, 100) + "_";
	for (int n = 1;; ++n) {
		path = stem + std::to_string(n) + extension;
		if (!file_exists(path))
			return;
	}
}

qtim_shot_plan qtim_plan_screenshot(int window_w, int window_h, bool can_allocate)
{
	const int W = std::max(window_w, 0), H = std::max(window_h, 0);
	auto crop = [&](int most) {
		const int w = std::clamp(W, 0, most), h = std::clamp(H, 0, most);
		return qtim_shot_plan{(W - w) / 2, (H - h) / 2, w, h, 0};
	};
	qtim_shot_plan p = crop(4096);
	const size_t bytes = size_t(p.w) * size_t(p.h) * 3;
	if (bytes <= k_scratch_array_bytes)
		return p;
	if (!can_allocate)
		return crop(2048);
	p.alloc_bytes = bytes;
	return p;
}

void qtim_class::take_screenshot()
{
	screenshot_request = 0;
	qtim_shot_plan plan = qtim_plan_screenshot(wins.pix_w, wins.pix_h, true);
	if (plan.w == 0 || plan.h == 0)
		return;
	unsigned char* pixels = scratch_array;
	void* own = nullptr;
	if (plan.alloc_bytes) {
		own = malloc_can_fail(plan.alloc_bytes);
		if (own)
			pixels = static_cast<unsigned char*>(own);
		else
			plan = qtim_plan_screenshot(wins.pix_w, wins.pix_h, false);
	}
	// Rows are tightly packed: a width not a multiple of 4 must not pad them.
	glExt.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glExt.glReadPixels(plan.x, plan.y, plan.w, plan.h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
	std::string path;
	gimme_png_mov_paths(".png", path, name);
	if (!write_png_to_disk(path, plan.w, plan.h, 3, pixels))
		aviorel_log_write(3, "QTM", "Could not write the screenshot %s\n", path.c_str());
	free(own);
}

void qtim_class::mov_per_frame()
{
	if (screenshot_request)
		take_screenshot();
	OGL_sbuff();
}
