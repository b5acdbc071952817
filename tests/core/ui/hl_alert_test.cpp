// The drawn alert's layout, without GL: where its texts stand and how a text
// too long for the panel (a long path) is shortened, measured by a stand-in
// font of 10 units a character and 12 units a line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/hl_alert.h"

namespace {

constexpr int k_chars_a_line = 38; // 378 units of wrap

MACIBM_alert_measure stand_in()
{
	MACIBM_alert_measure m;
	m.line_step = 12;
	m.lowest = 40;
	m.lines_of = [](const std::string& t) { return int((t.size() + k_chars_a_line - 1) / k_chars_a_line); };
	// As the font does: the beginning and the end, one character between.
	m.fit = [](const std::string& t, int lines) {
		const size_t keep = size_t(lines) * k_chars_a_line - 1;
		return t.substr(0, keep - keep / 2) + "~" + t.substr(t.size() - keep / 2);
	};
	return m;
}

std::vector<MACIBM_alert_text> lay_out(const std::vector<std::string>& texts, bool location = false)
{
	const float own[] = {215, 175, 135, 95};
	std::vector<MACIBM_alert_text> in;
	for (size_t i = 0; i < texts.size(); ++i)
		in.push_back({texts[i], own[i]});
	if (location)
		in.push_back({"(ins_dirs.cpp:123)", 55});
	return MACIBM_alert_layout(in, stand_in());
}

// The last baseline of a laid-out text.
float bottom(const MACIBM_alert_text& t)
{
	return t.y - float(stand_in().lines_of(t.text) - 1) * 12;
}

TEST(AlertLayout, ShortTextsStandWhereTheyAlwaysStood)
{
	const auto out = lay_out({"One line.", std::string(60, 'b'), "Three.", "Four."}, true);
	ASSERT_EQ(out.size(), 5u);
	const float want[] = {215, 175, 135, 95, 55};
	for (size_t i = 0; i < out.size(); ++i)
		EXPECT_EQ(out[i].y, want[i]) << i;
	EXPECT_EQ(out[1].text, std::string(60, 'b'));
}

TEST(AlertLayout, EmptyTextsTakeNoRoomAndATallTextPushesTheNextDown)
{
	// t1 of four lines reaches down to 179: t2 goes a line and a half
	// below that; an empty t2 takes no room, and t3 stands at 135.
	const auto tall = lay_out({std::string(4 * k_chars_a_line, 'a'), std::string(30, 'b'), "Three."});
	ASSERT_EQ(tall.size(), 3u);
	EXPECT_EQ(tall[0].y, 215);
	EXPECT_EQ(tall[1].y, 215 - 3 * 12 - 12 - 6);
	EXPECT_EQ(tall[2].y, 135);
	const auto gap = lay_out({std::string(4 * k_chars_a_line, 'a'), "", "Three."});
	ASSERT_EQ(gap.size(), 2u);
	EXPECT_EQ(gap[1].y, 135);
	// No text takes more than four lines.
	const auto five = lay_out({std::string(5 * k_chars_a_line, 'a')});
	ASSERT_EQ(five.size(), 1u);
	EXPECT_EQ(stand_in().lines_of(five[0].text), k_alert_max_lines);
}

TEST(AlertLayout, LongPathsAreShortenedInTheMiddleToStayInThePanel)
{
	// The folder-creation warning with a 5000-character path, twice.
	const std::string path = "/home/pat/" + std::string(5000, 'x') + "/deep/";
	const auto out = lay_out({"I am unable to install or update Aviorel. An error occurred while creating new "
				  "folders. Make sure you are installing to a directory that you have access to!",
				  "Error: File name too long", "Install Location: " + path, "Install Path:" + path},
				 true);
	ASSERT_EQ(out.size(), 5u);
	for (size_t i = 0; i < out.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_LE(stand_in().lines_of(out[i].text), k_alert_max_lines);
		EXPECT_GE(bottom(out[i]), 40.0f) << "below the panel";
		if (i > 0) {
			EXPECT_LT(out[i].y, bottom(out[i - 1])) << "over the text above";
		}
	}
	// Both ends of the path are still there: where it starts and the folder
	// that failed.
	EXPECT_EQ(out[2].text.rfind("Install Location: /home/pat/", 0), 0u) << out[2].text;
	EXPECT_EQ(out[3].text.substr(out[3].text.size() - 6), "/deep/") << out[3].text;
	EXPECT_NE(out[3].text.find('~'), std::string::npos);
	EXPECT_EQ(out[1].text, "Error: File name too long"); // a short text keeps every character
}

} // namespace
