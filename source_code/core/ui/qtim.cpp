// Presentation, screenshots and movie capture. Nothing in the installer
// starts a movie: a frame is presented and, on request, written as a PNG.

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
#include "core/OGL/OGL_immediate.h"
#include "core/thread/UTL_thread.h"
#include "core/ui/hl_thread.h"
#include "core/utils/UTL_errors.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"

qtim_class qtim;
async_avi_writer* s_avi_writer = nullptr;

namespace {

const int k_movie_slot = 1027;
GLuint pbo_id = 0;
int pbo_has_data = 0;

} // namespace

// Runs either on a pool worker or inline on the main thread; posting to `post_to` after
// compressing is what hands the finished frame to the writer thread.
int video_compress_task::do_it(int)
{
	compress();
	UTL_message_queue_write(post_to, this);
	return 0;
}

// Every task gets its own buffer of `bytes` and starts on the free queue, so at first `count`
// frames can be in flight; the thread is not started here but by start().
async_avi_writer::async_avi_writer(const std::string& n, int count, size_t bytes)
    : name(n), frame_queue(UTL_message_queue_create<video_compress_task*>()),
      free_queue(UTL_message_queue_create<video_compress_task*>())
{
	for (int i = 0; i < count; ++i) {
		video_compress_task* t = new video_compress_task;
		t->pixels.resize(bytes);
		tasks.push_back(t);
		UTL_message_queue_write(free_queue, t);
	}
}

void async_avi_writer::start()
{
	// `started` records whether the thread exists, so the destructor joins only a real thread.
	started = pthread_create(&thread, nullptr, thread_main, this) == 0;
}

void* async_avi_writer::thread_main(void* self)
{
	async_avi_writer* w = static_cast<async_avi_writer*>(self);
	// The loop ends at the null item that mov_per_frame posts once every task has come home.
	while (video_compress_task* t = UTL_message_queue_read(w->frame_queue, -1)) {
		// After the first error, later frames are no longer written, but their tasks still go back
		// to the free queue so that finishing can count them all.
		if (w->error.load() == 0) {
			const int e = w->write_frame(t);
			if (e)
				w->error.store(e);
		}
		UTL_message_queue_write(w->free_queue, t);
	}
	// The last item tells the main thread the file is finished.
	UTL_message_queue_write(w->free_queue, w->tasks.front());
	return nullptr;
}

async_avi_writer::~async_avi_writer()
{
	// The thread first: its last post reads the task list.
	if (started)
		pthread_join(thread, nullptr);
	// The tasks are deleted only after the join, so the thread can no longer touch any of them.
	for (video_compress_task* t : tasks)
		delete t;
	UTL_message_queue_destroy(frame_queue);
	UTL_message_queue_destroy(free_queue);
}

void gimme_png_mov_paths(std::string extension, std::string& path, std::string)
{
	const std::string stem = std::string("Aerocase").substr(0, 100) + "_";
	// Tries the numbers in order with no upper bound: with Aerocase_1.png and Aerocase_2.png
	// present, the path becomes Aerocase_3.png.
	for (int n = 1;; ++n) {
		path = stem + std::to_string(n) + extension;
		if (!file_exists(path))
			return;
	}
}

qtim_shot_plan qtim_plan_screenshot(int window_w, int window_h, bool can_allocate)
{
	// A negative window size is treated as 0, which gives an empty plan.
	const int W = std::max(window_w, 0), H = std::max(window_h, 0);
	// Centres the crop: a 5000 x 3000 window with most 4096 gives w 4096, x (5000-4096)/2 = 452, h
	// 3000, y 0.
	auto crop = [&](int most) {
		const int w = std::clamp(W, 0, most), h = std::clamp(H, 0, most);
		return qtim_shot_plan{(W - w) / 2, (H - h) / 2, w, h, 0};
	};
	qtim_shot_plan p = crop(4096);
	// 3 bytes per RGB pixel: 1920 x 1080 needs 6220800 bytes, compared with the shared buffer's
	// size.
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
	// When the allocation fails, the plan is made again without allocation, so the smaller crop is
	// read into the shared buffer instead.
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
	// `own` is null when the shared buffer was used, and free of null does nothing.
	free(own);
}

void qtim_class::mov_memorize_screen()
{
	const int W = wins.pix_w, H = wins.pix_h;
	// The texture is made again only when it is missing or its size differs from the window's, so
	// a resized window gets a matching texture.
	if (!tman.tex_loaded(k_movie_slot) || int(tman.tex_dx_tot(k_movie_slot)) != W ||
	    int(tman.tex_dy_tot(k_movie_slot)) != H)
		tman.load_texture_mem_idx(k_movie_slot, 0x20401, nullptr, W, H, 1, "QT movie capture tex");
	OGL_setstate_AVIORELBAD(1, 1, 1, 0, 1, 1);
	tman.bind_ref(k_movie_slot, 0, 0);
	screen_w = W;
	screen_h = H;
	glExt.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, W, H);
}

void qtim_class::mov_compress_screen(float)
{
	const bool pbo_mode = glExt.pbo_avail && use_pbo;
	// On the first PBO call the buffer holds nothing yet, so no task is taken: this frame is only
	// read into the buffer.
	const bool first_pbo = pbo_mode && !pbo_has_data;
	video_compress_task* task = nullptr;
	if (!first_pbo) {
		if (!s_avi_writer)
			return;
		// No free task means the writer is behind: the frame is dropped and `capture_run`, the
		// count of frames captured in a row, starts again at 0.
		task = UTL_message_queue_read(s_avi_writer->free_queue, 0);
		if (!task) {
			capture_run = 0;
			++capture_attempts;
			return;
		}
		++capture_run;
		++capture_attempts;
		// A task too small for a frame goes back, so that finishing can
		// still count every task home.
		if (task->pixels.size() < size_t(mov_w) * size_t(mov_h) * 4) {
			UTL_message_queue_write(s_avi_writer->free_queue, task);
			return;
		}
	}
	// 4 bytes per BGRA pixel: a 320 x 240 movie needs 307200 bytes per frame.
	const size_t bytes = size_t(mov_w) * size_t(mov_h) * 4;
	// In PBO mode the buffer still holds the previous call's readback, which is copied into this
	// task before the new frame is read, so each task carries the frame one call earlier.
	if (pbo_mode && pbo_has_data) {
		glExt.glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_id);
		glExt.glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), task->pixels.data());
		glExt.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
	}
	OGL_setstate_AVIORELBAD(1, 1, 1, 0, 1, 1);
	tman.bind_ref(k_movie_slot, 0, 0);
	const float x0 = float(wins.win_x), y0 = float(wins.win_y), w = float(mov_w), h = float(mov_h);
	// Draws the copied screen as one quad of movie size, so the readback below gets a frame of
	// mov_w by mov_h.
	OGL_glBegin(7);
	OGL_TexCoord2f(0, 1);
	OGL_Vertex2f(x0, y0);
	OGL_TexCoord2f(0, 0);
	OGL_Vertex2f(x0, y0 + h);
	OGL_TexCoord2f(1, 0);
	OGL_Vertex2f(x0 + w, y0 + h);
	OGL_TexCoord2f(1, 1);
	OGL_Vertex2f(x0 + w, y0);
	OGL_glEnd();
	glExt.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	if (pbo_mode) {
		glExt.glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_id);
		// With a pack buffer bound, the null pointer is an offset of 0 into it: the pixels go into
		// the buffer and are fetched on the next call.
		glExt.glReadPixels(0, 0, mov_w, mov_h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
		glExt.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
	} else {
		glExt.glReadPixels(0, 0, mov_w, mov_h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, task->pixels.data());
	}
	if (!first_pbo) {
		// Frames are numbered in the order they are captured, whichever thread compresses them.
		task->frame_index = s_avi_writer->next_frame++;
		task->post_to = s_avi_writer->frame_queue;
		task->queued = 1;
		// With no workers the pool would never run it: compress here.
		if (g_threadpool && !g_threadpool->m_threads.empty())
			g_threadpool->queue_task(task, 0);
		else
			task->do_it(0);
	}
	pbo_has_data = 1;
}

void qtim_class::mov_per_frame()
{
	// Both statics last across calls: the duration adds up each frame's time until a capture
	// period has passed.
	static float this_frame_duration = 0;
	static int running = 0;
	// The screenshot is taken before OGL_sbuff, while the back buffer still holds the frame just
	// drawn.
	if (screenshot_request)
		take_screenshot();
	this_frame_duration += xtim.frame_time;
	// While finishing, each task that comes back increments `collected`. With 4 tasks, the 4th
	// arrival posts the null that ends the thread, and the 5th, the thread's last post, lets the
	// writer be deleted.
	if (recording == 2 && s_avi_writer) {
		if (UTL_message_queue_read(s_avi_writer->free_queue, 0)) {
			const int n = int(s_avi_writer->tasks.size());
			if (++s_avi_writer->collected == n)
				UTL_message_queue_write(s_avi_writer->frame_queue,
							static_cast<video_compress_task*>(nullptr));
			else if (s_avi_writer->collected == n + 1) {
				delete s_avi_writer;
				s_avi_writer = nullptr;
				recording = 0;
			}
		}
	}
	// An error turns the recording into a finish, with `collected` counting returning tasks from
	// 0.
	if (recording == 1 && s_avi_writer && s_avi_writer->error.load()) {
		const int e = s_avi_writer->error.load();
		s_avi_writer->collected = 0;
		recording = 2;
		tman.unload_texture(k_movie_slot);
		aviorel_log_write(3, "MOV", "Recording halted due to error: %d\n", e);
		MACIBM_alert("Video recording has been halted due to an error:", error_str(err_code_t(e)),
			     "The video that was being recorded is damaged and cannot be used.", "", 1);
	}
	// Seconds between captures: mov_fps 20 and mov_mult 1 give 0.05; mov_mult 2 gives 0.1.
	const double period = 1.0 / (double(mov_fps) / double(mov_mult));
	if (double(this_frame_duration) >= period && recording == 1) {
		// The first time the period is reached only sets `running`; the duration is not reset, so
		// the capture happens on the next call.
		if (running) {
			mov_memorize_screen();
			OGL_sbuff();
			mov_compress_screen(this_frame_duration / float(mov_mult));
			this_frame_duration = 0;
			// Returning here keeps OGL_sbuff to one call in this frame.
			return;
		}
		running = 1;
	}
	OGL_sbuff();
}
