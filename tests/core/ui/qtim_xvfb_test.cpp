// Movie capture with a writer of the test's own, in a real GL context: the
// first due frame is only presented, captures go to free tasks or are
// dropped, and a writer error halts the recording, which then finishes and
// deletes the writer.

#include <gtest/gtest.h>

#include <atomic>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_draw_context.h"
#include "core/OGL/OGL_vbo.h"
#include "core/OGL/OGL_reno.h"
#include "core/TEX/tman.h"
#include "core/ui/hl_globals.h"
#include "core/ui/qtim.h"
#include "core/utils/UTL_shell.h"
#include "support/gl_window.h"
#include "support/headless_backend.h"
#include "support/test_support.h"

namespace {

int s_swaps = 0;
void counting_swap(WIN_ogl_window*)
{
	++s_swaps;
}

const WIN_backend s_counting = test_support::headless_backend({.swap = counting_swap});

int s_alerts = 0;
std::string s_alert_text;
void counting_alert(const std::string& t1, const std::string& t2, const std::string&, const std::string&,
		    MACIBM_alert_mode_t, const char*, int)
{
	++s_alerts;
	s_alert_text = t1 + " " + t2;
}

// Counts frames; fails every frame from `fail_at` on (0: never).
class FakeWriter : public async_avi_writer {
public:
	FakeWriter(int tasks, size_t bytes, int fail_at) : async_avi_writer("fake", tasks, bytes), fail_at(fail_at)
	{
		start();
	}
	int write_frame(video_compress_task* t) override
	{
		last_index = t->frame_index;
		const int n = ++written;
		return fail_at && n >= fail_at ? 5 : 0;
	}
	int fail_at;
	std::atomic<int> written{0};
	std::atomic<int> last_index{-1};
};

class MovieCapture : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_GL_WINDOW();
		static bool tex_up = false;
		if (!tex_up) {
			reno.tex_res = 5;
			const uintptr_t at = reinterpret_cast<uintptr_t>(scratch_array_storage);
			scratch_array = scratch_array_storage + (16 - at % 16) % 16;
			tman.TEX_init();
			g_vbo.init(131072, 32768);
			g_draw_context.init(1048576, 16384);
			reno.reno_init();
			tex_up = true;
		}
		WIN_use_backend(&s_counting);
		MACIBM_handlers h = MACIBM_get_handlers();
		h.alert = counting_alert;
		MACIBM_set_handlers(h);
		wins.pix_w = test_support::k_gl_window_width;
		wins.pix_h = test_support::k_gl_window_height;
		wins.win_x = wins.win_y = 0;
		xtim.frame_time = 0.06f; // every frame is due at 20 frames a second
		qtim.mov_w = 320;
		qtim.mov_h = 240;
		// Whatever the case before left counted.
		qtim.recording = 0;
		qtim.capture_attempts = qtim.capture_run = 0;
		s_swaps = s_alerts = 0;
	}
	void TearDown() override
	{
		WIN_use_backend(nullptr);
		qtim.recording = 0;
		if (s_avi_writer) // still writing: tell its thread to finish
			UTL_message_queue_write(s_avi_writer->frame_queue, static_cast<video_compress_task*>(nullptr));
		delete s_avi_writer;
		s_avi_writer = nullptr;
	}
	// The process's first due frame only presents (the death test below):
	// passed here, with no writer to see it, whichever case came first.
	static void pass_the_first_due_frame()
	{
		qtim.recording = 1;
		qtim.mov_per_frame();
		qtim.recording = 0;
		s_swaps = 0;
	}
	size_t frame_bytes() const { return size_t(qtim.mov_w) * size_t(qtim.mov_h) * 4; }
};

TEST_F(MovieCapture, IdleFramesPresentOnceAndCaptureNothing)
{
	for (int i = 0; i < 3; ++i)
		qtim.mov_per_frame();
	EXPECT_EQ(s_swaps, 3);
	EXPECT_EQ(qtim.capture_attempts, 0);
}

// The first due frame of a process only presents (the shell starts
// capturing from the next one): seen in a process of its own.
class MovieCaptureDeathTest : public MovieCapture {};

TEST_F(MovieCaptureDeathTest, TheFirstDueFrameOfAProcessOnlyPresents)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const auto first_frame = [this] {
		s_avi_writer = new FakeWriter(2, frame_bytes(), 0);
		qtim.recording = 1;
		qtim.capture_attempts = 0;
		qtim.mov_per_frame();
		fprintf(stderr, "attempts %d swaps %d\n", qtim.capture_attempts, s_swaps);
		fflush(stderr);
		_exit(0);
	};
	EXPECT_EXIT(first_frame(), testing::ExitedWithCode(0), "attempts 0 swaps 1\n");
}

TEST_F(MovieCapture, DueFramesReachTheWriter)
{
	pass_the_first_due_frame();
	FakeWriter* w = new FakeWriter(2, frame_bytes(), 0);
	s_avi_writer = w;
	qtim.recording = 1;
	qtim.capture_attempts = 0;
	for (int i = 0; i < 3; ++i) {
		qtim.mov_per_frame();
		ASSERT_TRUE(test_support::wait_until([&] { return w->written.load() == i + 1; })) << i;
	}
	EXPECT_EQ(s_swaps, 3);
	EXPECT_EQ(qtim.capture_attempts, 3);
	EXPECT_EQ(qtim.capture_run, 3);
	EXPECT_EQ(w->last_index.load(), 2);
	EXPECT_EQ(w->next_frame, 3);

	// No free task: the frame is dropped and counted.
	std::vector<video_compress_task*> held;
	while (video_compress_task* t = UTL_message_queue_read(w->free_queue, 0))
		held.push_back(t);
	ASSERT_EQ(held.size(), 2u);
	qtim.mov_per_frame();
	EXPECT_EQ(qtim.capture_attempts, 4);
	EXPECT_EQ(qtim.capture_run, 0);
	EXPECT_EQ(w->next_frame, 3);
	for (video_compress_task* t : held)
		UTL_message_queue_write(w->free_queue, t);

	// Stopping: every task comes home, the writer finishes and is deleted.
	qtim.recording = 2;
	w->collected = 0;
	ASSERT_TRUE(test_support::wait_until([&] {
		qtim.mov_per_frame();
		return qtim.recording == 0;
	}));
	EXPECT_EQ(s_avi_writer, nullptr);
}

TEST_F(MovieCapture, AWriterErrorHaltsTheRecordingOnce)
{
	pass_the_first_due_frame();
	FakeWriter* w = new FakeWriter(3, frame_bytes(), 2);
	s_avi_writer = w;
	qtim.recording = 1;
	qtim.mov_per_frame(); // frame 0 written
	ASSERT_TRUE(test_support::wait_until([&] { return w->written.load() == 1; }));
	qtim.mov_per_frame(); // frame 1 fails
	ASSERT_TRUE(test_support::wait_until([&] { return w->error.load() != 0; }));
	const int attempts = qtim.capture_attempts;
	qtim.mov_per_frame();
	EXPECT_EQ(s_alerts, 1);
	EXPECT_NE(s_alert_text.find("Video recording has been halted due to an error:"), std::string::npos);
	EXPECT_EQ(qtim.recording, 2);
	EXPECT_EQ(qtim.capture_attempts, attempts); // nothing captured from then on
	ASSERT_TRUE(test_support::wait_until([&] {
		qtim.mov_per_frame();
		return qtim.recording == 0;
	}));
	EXPECT_EQ(s_alerts, 1);
	EXPECT_EQ(qtim.capture_attempts, attempts);
}

TEST_F(MovieCapture, ATaskWithoutABufferGoesBackToTheFreeQueue)
{
	pass_the_first_due_frame();
	FakeWriter* w = new FakeWriter(1, 0, 0);
	s_avi_writer = w;
	qtim.recording = 1;
	qtim.mov_per_frame();
	EXPECT_EQ(w->next_frame, 0);
	EXPECT_NE(UTL_message_queue_read(w->free_queue, 0), nullptr);
}

} // namespace
