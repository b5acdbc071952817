#ifndef QTIM_H
#define QTIM_H

// Screen capture and presentation: every frame of the main loop reaches the
// screen through qtim_class::mov_per_frame, exactly once per call. A
// screenshot request writes the frame just drawn as "Aerocase_<n>.png" in
// the working folder. Main thread only.

#include <atomic>
#include <cstddef>
#include <list>
#include <pthread.h>
#include <string>
#include <vector>

#include "core/thread/UTL_message_queue.h"
#include "core/thread/UTL_threadpool.h"

// One frame of a movie in flight: read back on the main thread, compressed as
// a pool task, then posted to the writer's frame queue.
class video_compress_task : public UTL_pool_task {
public:
	int do_it(int worker) override;
	const char* get_debug_name() override { return "video_compress_task"; }
	// The writer's compression of `pixels` (none here).
	virtual void compress() {}

	std::vector<unsigned char> pixels; // movie width x height x 4, BGRA
	int frame_index = 0;
	UTL_message_queue<video_compress_task*>* post_to = nullptr;
	int queued = 0;
};

// A movie being written: its tasks start on the free queue; the writer
// thread writes each compressed frame (write_frame), gives its task back to
// the free queue, stops at a null item and then posts one more item to the
// free queue. A failure is kept in `error`. Nothing in the installer makes
// one.
class async_avi_writer {
public:
	// `tasks` tasks with buffers of `bytes` each (0: none); starts the thread.
	async_avi_writer(const std::string& name, int tasks, size_t bytes);
	// Joins the writer thread (it must have been told to finish), then
	// deletes the tasks.
	virtual ~async_avi_writer();
	async_avi_writer(const async_avi_writer&) = delete;
	async_avi_writer& operator=(const async_avi_writer&) = delete;

	// Writes one compressed frame; a non-zero result is the writer's error.
	virtual int write_frame(video_compress_task* task) = 0;

	std::string name;
	std::list<video_compress_task*> tasks;
	UTL_message_queue<video_compress_task*>* frame_queue;
	UTL_message_queue<video_compress_task*>* free_queue;
	int next_frame = 0;
	int collected = 0;
	std::atomic<int> error{0};
	pthread_t thread{};
	bool started = false;

	// Starts the writer thread (a subclass calls it once it is whole).
	void start();

private:
	static void* thread_main(void* self);
};
extern async_avi_writer* s_avi_writer;

class qtim_class {
public:
	// Ends the frame: a requested screenshot first, then the frame is
	// presented (OGL_sbuff).
	void mov_per_frame();
	// Writes the back buffer as a PNG (3 channels) under the first free
	// screenshot name; clears the request.
	void take_screenshot();
	// Copies the back buffer into texture slot 1027.
	void mov_memorize_screen();
	// Draws that copy at movie size, reads it back and hands it to a task of
	// the writer (the frame is dropped when no task is free).
	void mov_compress_screen(float duration);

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
