// The palette: its defaults, the gamma tables, the display rule and col_assign.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/OGL/OGL_colr.h"

namespace {

// Each test works on its own palette built as the global one is.
class Palette : public testing::Test {
protected:
	// A palette of its own, so the tests never touch the global colr.
	colr_class p_;
	// The colour display_rgb gives for entry i, after tint and monochrome modes.
	std::array<float, 3> shown(int i) const
	{
		std::array<float, 3> c;
		p_.display_rgb(i, c.data());
		return c;
	}
};

TEST_F(Palette, GammaTables)
{
	EXPECT_EQ(p_.gamma, 2.2f);
	EXPECT_EQ(p_.gamma_lut_18[0], 0);
	// The 1.8 table lifts mid-grey 128 to 145 while 0 and 255 stay fixed; the 2.2 table is the
	// identity, matching gamma 2.2.
	EXPECT_EQ(p_.gamma_lut_18[128], 145);
	EXPECT_EQ(p_.gamma_lut_18[255], 255);
	for (int i = 0; i < 256; ++i)
		EXPECT_EQ(p_.gamma_lut_22[i], i) << i;
	// Brighter mid-tones, never darker, rising.
	for (int i = 1; i < 256; ++i) {
		EXPECT_GE(p_.gamma_lut_18[i], i) << i;
		EXPECT_GE(p_.gamma_lut_18[i], p_.gamma_lut_18[i - 1]) << i;
	}
}

struct Entry {
	int index;
	float r, g, b;
};

TEST_F(Palette, Defaults)
{
	const Entry entries[] = {
		{0, 1, 1, 1},
		{1, 1, 0.2f, 0.2f},
		{8, 1, 0.8f, 0.2f},
		{11, 0, 0, 0},
		{13, 0, 0.4f, 0},
		{18, 0.5f, 0.55f, 0.6f},
		{22, 0.88f, 0.88f, 1},
		{26, 0, 0, 0},
		{30, 1, 1, 1},
		{32, 0.9f, 0.9f, 1},
		{35, 0, 0, 0},
		{39, 1, 1, 1},
		{41, 0.84f, 0.75f, 0.63f},
		{42, 1, 1, 1},
		{43, 0, 0, 0},
		{56, 0, 0, 0},
		{60, 0, 0, 0},
		{61, 1, 1, 1},
		{66, 1, 0.5f, 0},
		{77, 0.2f, 0.2f, 0.8f},
		{83, 0.15f, 0.15f, 0.6f},
		{85, 0, 0, 0},
		{91, 1, 1, 0},
		{92, 0, 0, 0},
		{105, 0, 0, 0},
		{106, 0.5f, 0.5f, 0.4f},
		{111, 1, 1, 0.9f},
		{112, 0, 0, 0},
		{113, 0, 0, 0},
	};
	for (const Entry& e : entries) {
		EXPECT_EQ(p_.rgb[e.index][0], e.r) << e.index;
		EXPECT_EQ(p_.rgb[e.index][1], e.g) << e.index;
		EXPECT_EQ(p_.rgb[e.index][2], e.b) << e.index;
	}
	// The tint channels multiply to 1, so the defaults show untinted.
	EXPECT_EQ(p_.tint[0] * p_.tint[1] * p_.tint[2], 1.0f);
	EXPECT_EQ(p_.green_mode, 0);
	EXPECT_EQ(p_.red_mode, 0.0f);
	EXPECT_EQ(p_.caret_alpha, 0.0f);
}

TEST_F(Palette, OnlyEntriesUpTo42AreTinted)
{
	EXPECT_EQ(shown(42), (std::array<float, 3>{1, 1, 1}));
	EXPECT_EQ(shown(61), (std::array<float, 3>{1, 1, 1}));
	p_.tint[0] = 0.5f;
	p_.tint[1] = 0.25f;
	// Blue stays 1 because tint[2] is unchanged.
	EXPECT_EQ(shown(42), (std::array<float, 3>{0.5f, 0.25f, 1}));
	EXPECT_EQ(shown(0), (std::array<float, 3>{0.5f, 0.25f, 1}));
	// Entry 43 is past the tinted range, so the new white shows as assigned.
	p_.col_assign(43, 1, 1, 1);
	EXPECT_EQ(shown(43), (std::array<float, 3>{1, 1, 1}));
}

struct ModeCase {
	float red_mode;
	int green_mode;
	std::array<float, 3> entry, shown;
};

TEST_F(Palette, MonochromeModes)
{
	// For example red_mode 0.5 turns grey 0.2 into red 0.6 and black into a dim 0.01 red rather
	// than zero.
	const ModeCase cases[] = {
		{0.5f, 0, {0.2f, 0.2f, 0.2f}, {0.6f, 0, 0}},
		{0.5f, 0, {0, 0, 0}, {0.01f, 0, 0}},
		{0.25f, 0, {0.2f, 0.4f, 0.2f}, {0.5f, 0.2f, 0.1f}},
		{1.0f, 0, {1, 1, 1}, {1, 0, 0}},
		{0.25f, 1, {0.2f, 0.4f, 0.2f}, {0.5f, 0.2f, 0.1f}}, // red wins over green
		{0.0f, 1, {0.2f, 0.4f, 0.2f}, {0, 0.8f, 0}},
		{0.0f, 1, {1, 1, 1}, {0, 1, 0}},
		{0.0f, 1, {0, 0, 0}, {0, 0.01f, 0}},
	};
	for (const ModeCase& c : cases) {
		p_.red_mode = c.red_mode;
		p_.green_mode = c.green_mode;
		p_.col_assign(70, c.entry[0], c.entry[1], c.entry[2]);
		const auto got = shown(70);
		for (int k = 0; k < 3; ++k)
			EXPECT_NEAR(got[size_t(k)], c.shown[size_t(k)], 1e-6)
				<< "red " << c.red_mode << " green " << c.green_mode << " channel " << k;
	}
}

TEST_F(Palette, ColAssignStoresTheEntryAndNothingOutsideThePalette)
{
	// 112 is inside the palette; 114 and -1 below are outside it.
	p_.col_assign(112, 1, 1, 1);
	EXPECT_EQ(shown(112), (std::array<float, 3>{1, 1, 1}));
	const colr_class before = p_;
#ifdef NDEBUG
	// In release builds out-of-range indices leave the palette byte-for-byte unchanged; in debug
	// builds the call aborts.
	p_.col_assign(114, 0.5f, 0.5f, 0.5f);
	p_.col_assign(-1, 0.5f, 0.5f, 0.5f);
	EXPECT_EQ(memcmp(&before, &p_, sizeof p_), 0);
#else
	EXPECT_DEATH(p_.col_assign(114, 0.5f, 0.5f, 0.5f), "");
#endif
}

// The global palette already holds its defaults when tests run, so it is built during static
// initialisation.
TEST(GlobalPalette, IsBuiltBeforeMain)
{
	EXPECT_EQ(colr.gamma, 2.2f);
	EXPECT_EQ(colr.rgb[66][1], 0.5f);
	EXPECT_EQ(colr.gamma_lut_18[128], 145);
}

} // namespace
