#ifndef QTIM_H
#define QTIM_H

// Screen capture and presentation: every frame of the main loop reaches the
// screen through qtim_class::mov_per_frame, exactly once per call. A
// screenshot request writes the frame just drawn as "Aerocase_<n>.png" in
// the working folder. Main thread only.

#include <cstddef>
#include <string>

class qtim_class {
public:
	// Ends the frame: a requested screenshot first, then the frame is
	// presented (OGL_sbuff).
	void mov_per_frame();
	// Writes the back buffer as a PNG (3 channels) under the first free
	// screenshot name; clears the request.
	void take_screenshot();

	float mov_fps = 20.0f;
	int mov_w = 320;
	int mov_h = 0;
	int mov_mult = 1;
	int use_pbo = 0;
	int recording = 0; // 0 idle, 1 recording, 2 finishing
	int capture_attempts = 0;
	int capture_run = 0;
	int screen_w = 0, screen_h = 0;
	int screenshot_request = 0;
	std::string name;
};
extern qtim_class qtim;

// Sets `path` to "Aerocase_<n>" + `extension` with the smallest n = 1, 2, ...
// naming no file (relative: the working folder). `name` is not used.
void gimme_png_mov_paths(std::string extension, std::string& path, std::string name);

// Where a screenshot of a W x H window reads from and into what: a centred
// crop of at most 4096 x 4096 into the shared image buffer when it fits,
// else an allocated one; when that cannot be had, a centred crop of at most
// 2048 x 2048 in the shared buffer.
struct qtim_shot_plan {
	int x, y, w, h;
	size_t alloc_bytes; // 0: the shared buffer
};
qtim_shot_plan qtim_plan_screenshot(int window_w, int window_h, bool can_allocate);

#endif
