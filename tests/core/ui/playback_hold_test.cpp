// The playback harness's holds: a hold record keeps the records after it back
// until it is done, and they then play as much later as it held. A state line
// and a screenshot asked for in one turn show the same frame.

#include <gtest/gtest.h>

#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/playback.h"
#include "core/ui/qtim.h"
#include "core/utils/UTL_cmdline.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

bool g_release = false;
int g_asked = 0, g_first = 0;
std::vector<float> g_marks;

bool hold_until_released(const interaction&, bool first)
{
	++g_asked;
	g_first += first;
	return g_release;
}

void mark(const interaction&)
{
	g_marks.push_back(xtim.elapsed.load());
}

TEST(PlaybackHold, LaterRecordsWaitAndKeepTheirSpacing)
{
	MACIBM_install_handlers();
	playback_add_hold_type(50, hold_until_released);
	playback_add_type(51, mark);
	TempDir dir;
	write_file(dir / "p.txt", "99 0 51 0 mark( )\n99 0.25 50 0 hold( )\n99 0.75 51 0 mark( )\n");
	xtim.elapsed = 10.0f;
	ASSERT_TRUE(MACIBM_start_playback(dir / "p.txt"));
	auto frame_at = [](float t) {
		xtim.elapsed = t;
		interaction_recorder::instance().per_frame();
	};
	for (int i = 0; i < 5; ++i)
		frame_at(10.0f); // scheduled at the fifth frame, due from 11
	frame_at(11.0f);
	ASSERT_EQ(g_marks.size(), 1u);
	frame_at(11.25f); // the hold is due and not done
	frame_at(12.0f);
	frame_at(14.0f);
	EXPECT_EQ(g_marks.size(), 1u);
	EXPECT_EQ(g_asked, 3);
	EXPECT_EQ(g_first, 1);
	g_release = true;
	frame_at(15.25f); // held 4 s: the last record moves from 11.75 to 15.75
	EXPECT_EQ(g_marks.size(), 1u);
	frame_at(15.5f);
	EXPECT_EQ(g_marks.size(), 1u);
	frame_at(15.75f);
	ASSERT_EQ(g_marks.size(), 2u);
	EXPECT_FLOAT_EQ(g_marks[1], 15.75f);
	EXPECT_FALSE(interaction_recorder::instance().playback_in_progress());
}

// The frames "drawn" so far; the state line's further field shows it.
int g_drawn = 0;
std::string drawn_field()
{
	return "drawn=" + std::to_string(g_drawn);
}
std::vector<int> g_acted; // the frame each action record played in
void act(const interaction&)
{
	g_acted.push_back(g_drawn + 1);
}

TEST(PlaybackReads, AStateLineAndAScreenshotShowTheFrameOfTheirTurn)
{
	MACIBM_install_handlers();
	playback_add_type(52, act);
	playback_set_state_texts(nullptr, nullptr, drawn_field);
	TempDir dir;
	write_file(dir / "p.txt", "99 0 1 0 state( )\n99 0 0 0 shot( )\n99 0 52 0 act( )\n"
				  "99 0.5 0 0 shot( )\n99 0.5 1 0 state( )\n99 0.5 52 0 act( )\n");
	xtim.elapsed = 10.0f;
	ASSERT_TRUE(MACIBM_start_playback(dir / "p.txt"));
	// One turn as the shell runs it: the harness first, the frame drawn, the
	// screenshot taken as it is presented, then the state line.
	std::vector<int> shots;
	auto turn = [&](float t) {
		xtim.elapsed = t;
		interaction_recorder::instance().per_frame();
		++g_drawn;
		if (qtim.screenshot_request) {
			shots.push_back(g_drawn);
			qtim.screenshot_request = 0;
		}
		playback_end_of_frame();
	};
	testing::internal::CaptureStdout();
	for (int i = 0; i < 5; ++i)
		turn(10.0f);
	for (float t : {11.0f, 11.0f, 11.0f, 11.5f, 11.5f, 11.5f, 12.0f})
		turn(t);
	const std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(shots.size(), 2u);
	// Each state line shows the frame its screenshot shows; the actions after
	// them wait for the next turn.
	const std::string frame1 = "drawn=" + std::to_string(shots[0]), frame2 = "drawn=" + std::to_string(shots[1]);
	EXPECT_NE(out.find(frame1 + "\n"), std::string::npos) << out;
	EXPECT_NE(out.find(frame2 + "\n"), std::string::npos) << out;
	EXPECT_NE(out.find(k_playback_state_prefix), out.rfind(k_playback_state_prefix)) << "two state lines: " << out;
	EXPECT_EQ(g_acted, (std::vector<int>{shots[0] + 1, shots[1] + 1}));
	EXPECT_FALSE(interaction_recorder::instance().playback_in_progress());
	playback_set_state_texts(nullptr, nullptr, nullptr);
}

// The alerts a walk expects: by mode (-1 any), one alert a record, whatever
// the record's time; the native box (before the window, or an alert inside
// another) never, since no walk can answer it. Only a run with "--playback"
// asks.
TEST(PlaybackAlerts, ExpectedByModeOnceARecordNeverTheNativeBox)
{
	MACIBM_install_handlers();
	const char* plain[] = {"installer"};
	cmdline.init_unix(1, plain);
	EXPECT_FALSE(playback_alert_unexpected(1, "A warning"));

	const char* walked[] = {"installer", "--playback=walk.playback"};
	cmdline.init_unix(2, walked);
	TempDir dir;
	write_file(dir / "p.txt", "99 9 3 1 alert( 1 )\n99 0 3 1 alert( -1 )\n99 0 2 0 quit( )\n");
	ASSERT_TRUE(MACIBM_start_playback(dir / "p.txt"));
	testing::internal::CaptureStdout();
	EXPECT_TRUE(playback_alert_unexpected(1, "Inside another", true));
	EXPECT_FALSE(playback_alert_unexpected(2, "Any mode"));
	EXPECT_TRUE(playback_alert_unexpected(2, "Another of mode 2"));
	EXPECT_FALSE(playback_alert_unexpected(1, "The warning"));
	EXPECT_TRUE(playback_alert_unexpected(1, "One too many\nof them"));
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, "AVIOREL_ALERT mode=1 Inside another\nAVIOREL_ALERT mode=2 Another of mode 2\n"
		       "AVIOREL_ALERT mode=1 One too many\\nof them\n");
	EXPECT_TRUE(playback_failed());
	cmdline.init_unix(1, plain);
}

} // namespace
