// General Preferences: which languages it offers and where their radio
// buttons stand (the window itself is walked by the playback test).

#include <gtest/gtest.h>

#include "app/Installer-f/wizard_prefs.h"

namespace {

TEST(WizardPrefs, OfferedLanguages)
{
	const struct {
		std::vector<int> available, offered;
	} cases[] = {
		{{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 5}}, {{0}, {0}}, {{4, 6, 7}, {}}, {{7, 5, 0}, {5, 0}}, {{}, {}},
	};
	for (const auto& c : cases)
		EXPECT_EQ(prefs_offered_languages(c.available), c.offered);
}

TEST(WizardPrefs, ThreeToAColumn)
{
	const float expected[][2] = {{50, 250}, {50, 230}, {50, 210}, {150, 250}, {150, 230}};
	for (int i = 0; i < 5; ++i) {
		float x, y;
		prefs_language_position(i, x, y);
		EXPECT_EQ(x, expected[i][0]) << i;
		EXPECT_EQ(y, expected[i][1]) << i;
	}
}

} // namespace
