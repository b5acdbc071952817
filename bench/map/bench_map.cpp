// The scenery wizard's map page as the user meets it, over a release of
// 100,000 files (10,000 of them scenery, spread over every tile), each frame
// drawn as the driver draws it and waited for (glFinish). Two kinds of
// frames: the page at rest (the mouse over the map, no button), and the page
// while the user drags across the map, each drag from the south-west corner
// to the north-east one at 4 units a frame, so the rectangle takes in new
// tiles every few frames and each of those frames recomputes the sizes over
// the whole directory. Blocks of each kind alternate; the figure is the
// process's CPU time (user + system, Mesa's threads included) per frame.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1
//     build/rel/bench/map/bench_map [FRAMES_PER_BLOCK]
// Target: drag / rest at most 2.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_map.h"
#include "app/Installer-f/wizard_scenery.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_reno.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/tman.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/hl_label_art.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_window.h"

namespace {

const int W = test_support::k_gl_window_width, H = test_support::k_gl_window_height;

double cpu_seconds()
{
	rusage u{};
	getrusage(RUSAGE_SELF, &u);
	return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void release(int files, int scenery)
{
	const std::string sig = "0123456789abcdef0123456789abcdef";
	sim_info.files.reserve(size_t(files));
	for (int n = 0; n < files; ++n) {
		file_history_struct h;
		file_version_struct v;
		v.sig_want = sig;
		v.sig_have = "NONE";
		v.download_kb = 40;
		v.install_kb = 100;
		if (n < scenery) {
			const int i = n % k_tiles_lon, j = (n / k_tiles_lon) % k_tiles_lat;
			char tile[16];
			std::snprintf(tile, sizeof tile, "%+03d%+04d", 10 * j - 90, 10 * i - 180);
			v.path = std::string("Global Scenery/Pack/Earth nav data/") + tile + "/" + std::to_string(n) +
				 ".dsf";
			v.scenery = 1;
			v.lon0 = v.lon1 = i;
			v.lat0 = v.lat1 = j;
		} else {
			v.path = "Resources/part " + std::to_string(n % 97) + "/file_" + std::to_string(n) + ".txt";
		}
		h.versions.push_back(v);
		sim_info.files.push_back(h);
	}
	init_directory();
}

void frame(wizard_func* page)
{
	OGL_current_ctx()->set_scissor_test(false);
	glExt.glClearColor(0, 0, 0, 1);
	glExt.glClear(GL_COLOR_BUFFER_BIT);
	TEX_reset_bind();
	wizard_frame_io io;
	io.draw_backdrop();
	io.draw_steps(page);
	wizard_screen screen;
	page->go(screen);
	io.draw_texts(screen);
	glExt.glFinish();
	test_support::gl_swap();
	++xtim.frame_count;
	mnw.btn_down[0] = 0;
}

} // namespace

int main(int argc, char** argv)
{
	const int per_block = argc > 1 ? std::max(20, std::atoi(argv[1])) : 250;
	if (!test_support::gl_window_open()) {
		std::fprintf(stderr, "bench_map: no GL window\n");
		return 1;
	}
	wins.pix_w = W;
	wins.pix_h = H;
	wins.cur_win = 0;
	OGL_pix_specs(0);
	g_vbo.init(131072, 32768);
	standard_ogl_state();
	scratch_array = scratch_array_storage;
	reno.tex_res = 5;
	tman.TEX_init();
	tman.load_texture(tex_fail_fatal, k_map_slot, 0x240482, 2, "RESOURCE:map.png");
	tman.load_texture(tex_fail_fatal, 1009, 0x240481, 2, "RESOURCE:background.png");
	MACIBM_load_label_art(0);
	for (int c : {52, 54, 61, 77})
		colr.col_assign(c, 1, 1, 1);

	char folder[] = "/tmp/bench_map_XXXXXX";
	if (!mkdtemp(folder))
		return 1;
	dest_dir_path = std::string(folder) + "/";
	set_install_filter(1, 1, 1);
	release(100000, 10000);

	add_remove_scenery_wizard wizard(dest_dir_path, nullptr);
	wizard_func* page = nullptr;
	for (wizard_func* p : wizard.pages)
		if (dynamic_cast<dvd_edit_scenery*>(p))
			page = p;
	page->open();

	double rest = 0, drag = 0;
	int recalcs = 0;
	for (int round = 0; round < 3; ++round) {
		// At rest, the mouse over the map.
		mnw.btn_down[0] = mnw.btn_held[0] = 0;
		mnw.mouse_x = 500;
		mnw.mouse_y = 270;
		double t0 = cpu_seconds();
		for (int f = 0; f < per_block; ++f)
			frame(page);
		rest += cpu_seconds() - t0;

		// Dragging: gestures from corner to corner.
		t0 = cpu_seconds();
		float x = 0;
		for (int f = 0; f < per_block; ++f) {
			if (f == 0 || x > 500) {
				x = 0;
				mnw.btn_down[0] = 1;
			}
			mnw.btn_held[0] = 1;
			mnw.mouse_x = 250 + x;
			mnw.mouse_y = 152 + x / 2;
			const int before = stg.files_to_get;
			frame(page);
			recalcs += stg.files_to_get != before;
			x += 4;
		}
		drag += cpu_seconds() - t0;
		mnw.btn_held[0] = 0;
	}
	const double frames = 3.0 * per_block;
	std::printf("map page, %zu files: at rest %.3f ms CPU/frame, dragging %.3f ms CPU/frame (%d frames changed "
		    "the sizes of %d dragged)\n",
		    sim_info.files.size(), 1000 * rest / frames, 1000 * drag / frames, recalcs, int(frames));
	std::printf("ratio drag/rest: %.2f (target <= 2)\n", drag / rest);
	std::string rm = std::string("rm -rf ") + folder;
	return std::system(rm.c_str()) == 0 ? 0 : 1;
}
