// The interaction recorder: playback files, scheduling, and the window
// delegate playing its list.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/files/xmap.h"
#include "core/ui/hl_delegate.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/recorder.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

struct Parsed {
	bool ok;
	std::string error;
	std::vector<interaction> records;
};

// Writes the text to a temporary file, opens it and reads it with the recorder singleton.
// EXPECT_NE is used here rather than ASSERT_NE because gtest's ASSERT macros only work in
// functions that return void.
Parsed parse(const std::string& text)
{
	TempDir dir;
	write_file(dir / "p.txt", text);
	io_file f;
	EXPECT_NE(f.retry(dir / "p.txt", 0, 0), nullptr);
	Parsed p;
	p.ok = interaction_recorder::instance().read_interactions_from_file(f, p.records, &p.error);
	return p;
}

// The want records are written as {time, type, values, subsystem}. For example, the text "3 2.25 0
// 3 press(512 384 0 )" gives {2.25f, 0, {512, 384, 0}, 3}: subsystem 3, time 2.25, type 0, and a
// count of 3 values.
struct Case {
	const char* name;
	const char* text;
	std::vector<interaction> want;
	const char* error; // null: read to the end
};

TEST(Recorder, PlaybackFilesReadAsTheFormatSays)
{
	// 400 nines is far beyond a float. A 1 followed by 39 zeros is 1e39, which is above the float
	// maximum of about 3.4e38, so both the positive and the negative one must be rejected.
	const std::string long_time = "3 1 0 0 a( )\n99 " + std::string(400, '9') + " 1 0 b( )\n";
	const std::string big_value = "99 1 12 1 ready( 1" + std::string(39, '0') + " )\n";
	const std::string big_negative = "3 1 2 2 move( -1" + std::string(39, '0') + " 5 )\n";
	// In the ')' case, "8)" reads as 8 * 10 + (')' - '0'), which is 80 - 7 = 73 in ASCII. So a
	// bracket that touches a digit is taken as a digit.
	const Case cases[] = {
		{"press", "3 2.25 0 3 press(512 384 0 )\n", {{2.25f, 0, {512, 384, 0}, 3}}, nullptr},
		{"comments, indents and empty lines",
		 "# a walk\n\t  # more\n\n  3 1 2 2 move( 10 20 )\n\n\n99 1.5 1 0 state( )",
		 {{1, 2, {10, 20}, 3}, {1.5f, 1, {}, 99}},
		 nullptr},
		{"signs and fractions",
		 "-3 -0.5 4 3 k( -1.25 +2 0.5 )\n",
		 {{-0.5f, 4, {-1.25f, 2, 0.5f}, -3}},
		 nullptr},
		{"a value against ')' counts the bracket as a digit",
		 "3 1 4 3 k( 9 48 8)\n",
		 {{1, 4, {9, 48, 8 * 10 + (')' - '0')}, 3}},
		 nullptr},
		{"at most 16 values",
		 "3 1 9 20 v( 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 )\n",
		 {{1, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 3}},
		 nullptr},
		{"values stay within their line",
		 "3 1 0 3 down( 5 6\n3 2 1 3 up( 7 8 0 )\n",
		 {{1, 0, {5, 6}, 3}, {2, 1, {7, 8, 0}, 3}},
		 nullptr},
		// The ')' is read as one more value, as any text within the count is.
		{"a huge count allocates nothing more",
		 "3 1 0 2000000000 down( 1 2 3 )\n",
		 {{1, 0, {1, 2, 3, ')' - '0'}, 3}},
		 nullptr},
		{"no count reads no values", "3 1 0 -2 down( 1 2 3 )\n", {{1, 0, {}, 3}}, nullptr},
		{"a truncated last record keeps what it read", "3 1 2 2 move( 10", {{1, 2, {10}, 3}}, nullptr},
		{"a record without '(' names its line",
		 "# one\n3 1 0 0 ok( )\n\n3 2 0 0 broken\n3 3 0 0 x( )\n",
		 {},
		 "line 4: no '(' in the record"},
		// Numbers a float cannot hold would play never and time out never.
		{"a time of 400 digits", long_time.c_str(), {}, "line 2: a number too large"},
		{"a value beyond a float", big_value.c_str(), {}, "line 1: a number too large"},
		{"a negative one too", big_negative.c_str(), {}, "line 1: a number too large"},
		{"large numbers a float holds are read",
		 "3 1 2 2 move( 9223372036854775808 -2147483648 )\n",
		 {{1, 2, {9223372036854775808.0f, -2147483648.0f}, 3}},
		 nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const Parsed p = parse(c.text);
		// A read succeeds exactly when the case expects no error.
		EXPECT_EQ(p.ok, c.error == nullptr);
		if (c.error) {
			EXPECT_EQ(p.error, c.error);
			continue;
		}
		// A size mismatch ends the whole test, not only this case, because ASSERT returns from the
		// test body.
		ASSERT_EQ(p.records.size(), c.want.size());
		for (size_t i = 0; i < c.want.size(); ++i) {
			EXPECT_EQ(p.records[i].subsystem, c.want[i].subsystem);
			// The time is compared within a few ULPs, but the value vectors must match exactly.
			EXPECT_FLOAT_EQ(p.records[i].time, c.want[i].time);
			EXPECT_EQ(p.records[i].type, c.want[i].type);
			EXPECT_EQ(p.records[i].values, c.want[i].values);
		}
	}
}

// A source that notes what it is handed and played.
class Probe : public interaction_recording_source {
public:
	explicit Probe(int n) : interaction_recording_source(n) {}
	// The comma operator makes both assignments. started_at keeps the clock at handover, so -1
	// means the list was never handed to this source.
	void start_playback(std::list<interaction> l) override { list = l, started_at = xtim.elapsed.load(); }
	void stop_playback() override {}
	void playback_per_frame() override { ++frames; }
	std::list<interaction> list;
	float started_at = -1;
	int frames = 0;
};

class RecorderRun : public testing::Test {
protected:
	void SetUp() override
	{
		MACIBM_install_handlers();
		// The recorder is a process-wide singleton, so its last time is reset here. Each case then
		// starts at a known clock of 10 s.
		xtim.elapsed = 10.0f;
		rec().last_playback_time = -1;
	}
	void load(const std::string& text)
	{
		write_file(dir / "p.txt", text);
		io_file f;
		ASSERT_NE(f.retry(dir / "p.txt", 0, 0), nullptr);
		// A successful load puts the recorder into playback at once.
		ASSERT_TRUE(rec().load_start_state_from_file(f));
	}
	static interaction_recorder& rec() { return interaction_recorder::instance(); }
	TempDir dir;
};

TEST_F(RecorderRun, PlaybackBeginsAtTheFifthFrameOneSecondOn)
{
	Probe probe(7);
	// Only the two subsystem 7 records reach probe. The subsystem 8 record goes to no source here.
	load("7 0.5 1 0 a( )\n7 0.25 2 0 b( )\n8 0 0 0 other( )\n");
	EXPECT_TRUE(rec().playback_in_progress());
	for (int frame = 1; frame <= 4; ++frame) {
		rec().per_frame();
		EXPECT_EQ(probe.started_at, -1) << frame;
	}
	// Frames one to four hand over nothing. The fifth frame, at 12 s, starts playback, and each
	// record is due at 12 + 1 + its own time.
	xtim.elapsed = 12.0f;
	rec().per_frame();
	ASSERT_EQ(probe.started_at, 12.0f);
	ASSERT_EQ(probe.list.size(), 2u);
	// In time order, due from T + 1 s.
	EXPECT_FLOAT_EQ(probe.list.front().time, 13.25f);
	EXPECT_FLOAT_EQ(probe.list.back().time, 13.5f);
	EXPECT_FLOAT_EQ(rec().last_playback_time, 13.5f);
	EXPECT_TRUE(rec().interactions.empty());
	// Played each frame until the last one is due, then over.
	rec().per_frame();
	EXPECT_EQ(probe.frames, 1);
	xtim.elapsed = 13.6f;
	rec().per_frame();
	EXPECT_EQ(probe.frames, 1);
	EXPECT_EQ(rec().last_playback_time, -1.0f);
	EXPECT_FALSE(rec().playback_in_progress());
}

class DelegatePlayback : public RecorderRun {
protected:
	void SetUp() override
	{
		RecorderRun::SetUp();
		wins.pix_w = 1024;
		wins.pix_h = 768;
		// What an earlier case's presses and wheels left.
		mnw.btn_down[0] = mnw.btn_down[1] = 0;
		mnw.wheel_steps = 0;
	}
	void play(std::list<interaction> l) { d.start_playback(std::move(l)); }
	aviorel_window_delegate d{nullptr, 0};
};

TEST_F(DelegatePlayback, OneMouseDownAFrameAndNothingAfterIt)
{
	// The delegate plays at most one mouse-down per frame. Frame one stops after the first press.
	// Frame two plays the move to 300,200 and the press at 200,200, which leaves mouse_x at 200.
	play({{10, 0, {100, 100, 0}, 3}, {10, 2, {300, 200}, 3}, {10, 0, {200, 200, 0}, 3}});
	d.playback_per_frame();
	EXPECT_EQ(d.playback_count, 1);
	EXPECT_EQ(mnw.btn_down[0], 1);
	d.playback_per_frame();
	EXPECT_EQ(d.playback_count, 3);
	EXPECT_TRUE(d.playback_list.empty());
	EXPECT_FLOAT_EQ(mnw.mouse_x, 200);
}

TEST_F(DelegatePlayback, UnknownTypesAndShortRecordsAreSkippedWithAMessage)
{
	// Type 7 is unknown. The type 0 record has 2 values where 3 are needed, so it is skipped. The
	// type 4 record still plays, which makes the count 3.
	play({{10, 7, {1, 2, 3}, 3}, {10, 0, {5, 6}, 3}, {10, 4, {9, 48, 8}, 3}});
	testing::internal::CaptureStdout();
	d.playback_per_frame();
	const std::string out = testing::internal::GetCapturedStdout();
	// On a line of its own: the harness's next line must start one.
	EXPECT_NE(out.find("Unknown interaction type: 7\n"), std::string::npos) << out;
	EXPECT_NE(out.find("Skipped interaction of type 0: 2 values, 3 needed."), std::string::npos) << out;
	EXPECT_NE(out.find("Played 3 interactions this frame.\n"), std::string::npos) << out;
	EXPECT_EQ(d.playback_count, 3);
	EXPECT_EQ(mnw.btn_down[0], 0); // the short press did nothing
}

TEST_F(DelegatePlayback, ValuesBeyondAnyWindowAreClampedBeforeTheyAreUsed)
{
	// Far beyond an int, at its edge, and two wheels whose sum is beyond it:
	// nothing computed from them may overflow.
	play({{10, 2, {9223372036854775808.0f, -2147483648.0f}, 3},
	      {10, 3, {400, 300, 0, 2147483520.0f}, 3},
	      {10, 3, {400, 300, 0, 2147483520.0f}, 3},
	      {10, 4, {-9223372036854775808.0f, 2147483648.0f, 1e30f}, 3},
	      {10, 0, {1e30f, -1e30f, 1e30f}, 3}});
	d.playback_per_frame();
	EXPECT_EQ(d.playback_count, 5);
	EXPECT_GT(mnw.wheel_steps, 0);
	EXPECT_TRUE(std::isfinite(mnw.mouse_x));
	EXPECT_TRUE(std::isfinite(mnw.mouse_y));
}

TEST(InteractionInt, ClampsToTheRangeOfItsUse)
{
	// The cases show that interaction_int truncates toward zero (12.9 gives 12) and then clamps to
	// [lo, hi]. NaN gives the bound nearest zero: 0 for -100..100, 5 for 5..10, and -5 for
	// -10..-5.
	const struct {
		float value;
		int lo, hi, want;
	} cases[] = {
		{12.9f, -100, 100, 12},
		{-12.9f, -100, 100, -12},
		{1e30f, -100, 100, 100},
		{-1e30f, -100, 100, -100},
		{9223372036854775808.0f, INT_MIN, INT_MAX, INT_MAX},
		{-2147483648.0f, INT_MIN, INT_MAX, INT_MIN},
		{std::nanf(""), -100, 100, 0},
		{std::nanf(""), 5, 10, 5},
		{std::nanf(""), -10, -5, -5},
		{3.0f, 0, 255, 3},
	};
	for (const auto& c : cases)
		EXPECT_EQ(interaction_int(c.value, c.lo, c.hi), c.want) << c.value << " in " << c.lo << ".." << c.hi;
}

TEST_F(RecorderRun, APlaybackOfNoRecordsIsOverASecondAfterItBeginsAndSaysSo)
{
	int over = 0;
	rec().on_playback_over = [&over] { ++over; };
	// Neither text has a record, so after the fifth frame the playback's last time is simply its
	// start plus one second.
	for (const char* text : {"", "# only a comment\n\n"}) {
		SCOPED_TRACE(text);
		over = 0;
		load(text);
		for (int frame = 1; frame <= 5; ++frame)
			rec().per_frame();
		EXPECT_TRUE(rec().playback_in_progress());
		// 1.5 s later is past that last time, so playback ends and the callback runs. A further
		// frame must not call it again.
		xtim.elapsed = xtim.elapsed + 1.5f;
		rec().per_frame();
		EXPECT_EQ(over, 1);
		EXPECT_FALSE(rec().playback_in_progress());
		rec().per_frame();
		EXPECT_EQ(over, 1);
	}
	// Clears the callback so the singleton does not keep a lambda that captures this case's local
	// counter.
	rec().on_playback_over = nullptr;
}

TEST_F(DelegatePlayback, TheLastRecordsPlayEvenWhenNoFrameFallsInTheirWindow)
{
	// Two presses due at once: the second must wait a frame, past the
	// playback's last time; the playback runs on until it is played.
	write_file(dir / "p.txt", "3 0 0 3 a( 1 1 0 )\n3 0 0 3 b( 2 2 0 )\n");
	io_file f;
	ASSERT_NE(f.retry(dir / "p.txt", 0, 0), nullptr);
	ASSERT_TRUE(rec().load_start_state_from_file(f));
	for (int i = 0; i < 5; ++i)
		rec().per_frame();
	// The five frames start playback at 10 s, so both records fall due together at 11 s. Only one
	// press plays per frame, so the second waits until 11.5 s, past the last time, and playback
	// ends on the frame after that.
	xtim.elapsed = 11.0f; // the first frame after 10 + 1 s
	rec().per_frame();
	EXPECT_EQ(d.playback_count, 1);
	xtim.elapsed = 11.5f; // long past the last time
	EXPECT_TRUE(rec().playback_in_progress());
	rec().per_frame();
	EXPECT_EQ(d.playback_count, 2);
	xtim.elapsed = 12.0f;
	rec().per_frame();
	EXPECT_FALSE(rec().playback_in_progress());
}

} // namespace
