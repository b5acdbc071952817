// Widgets, controllers and the packer: bounds and repack bits, minimum-size
// caches, the packer's layout, the owning controller, click translation and
// the debug dump.

#include <gtest/gtest.h>

#include "gui_fakes.h"

using namespace gui_test;

namespace {

class Widgets : public GuiTest {};

// Copies the four bounds into a vector so EXPECT_EQ compares all of them and prints both
// rectangles on failure.
std::vector<int> rect(const gui_widget& w)
{
	return {w.bounds[0], w.bounds[1], w.bounds[2], w.bounds[3]};
}

TEST_F(Widgets, SetBoundsWithTheSameRectangleChangesNothing)
{
	fake_widget parent("p", nullptr, 0, 0, 100, 100);
	fake_widget w("w", &parent, 10, 10, 50, 50);
	const int same[4] = {10, 10, 50, 50};
	// An unchanged rectangle sets no repack bits on the widget or its parent.
	w.set_bounds(same);
	EXPECT_EQ(w.repack, 0);
	EXPECT_EQ(parent.repack, 0);
}

TEST_F(Widgets, AMoveTakesEveryDescendantAlongAndMarksNothing)
{
	fake_widget grand("g", nullptr, 0, 0, 500, 500);
	fake_widget w("w", &grand, 10, 10, 110, 60);
	fake_widget c("c", &w, 20, 20, 30, 30);
	fake_widget cc("cc", &c, 21, 22, 23, 24);
	// The size stays 100 by 50, and the offset is +10, -5. Each descendant shifts by the same
	// amount: c goes from 20,20 to 30,15 and cc from 21,22 to 31,17.
	const int moved[4] = {20, 5, 120, 55};
	w.set_bounds(moved);
	EXPECT_EQ(rect(w), (std::vector<int>{20, 5, 120, 55}));
	EXPECT_EQ(rect(c), (std::vector<int>{30, 15, 40, 25}));
	EXPECT_EQ(rect(cc), (std::vector<int>{31, 17, 33, 19}));
	for (const gui_widget* x : {static_cast<gui_widget*>(&grand), static_cast<gui_widget*>(&w),
				    static_cast<gui_widget*>(&c), static_cast<gui_widget*>(&cc)})
		EXPECT_EQ(x->repack, 0);
}

TEST_F(Widgets, WideningMarksTheWidgetAndTellsTheParent)
{
	fake_widget parent("p", nullptr, 0, 0, 500, 500);
	fake_widget w("w", &parent, 10, 10, 110, 60);
	fake_widget c("c", &w, 20, 20, 30, 30);
	// The width grows from 100 to 140. The widget gets 1 and 8, with 8 because its minimum height
	// depends on width. The parent gets 2, 8 and 1. The child keeps its old rectangle.
	const int wider[4] = {10, 10, 150, 60};
	w.set_bounds(wider);
	EXPECT_EQ(w.repack, 1 | 8);
	EXPECT_EQ(parent.repack, 2 | 8 | 1);
	EXPECT_EQ(rect(c), (std::vector<int>{20, 20, 30, 30})); // the next repack places it

	// Taller only: no stale minimum height.
	fake_widget q("q", nullptr, 0, 0, 500, 500);
	fake_widget v("v", &q, 0, 0, 100, 100);
	const int taller[4] = {0, 0, 100, 120};
	v.set_bounds(taller);
	EXPECT_EQ(v.repack, 1);
	EXPECT_EQ(q.repack, 2);

	// A new width equal to the one the minimum height was computed for.
	fake_widget r("r", nullptr, 0, 0, 500, 500);
	fake_widget u("u", &r, 0, 0, 100, 100);
	// The cached minimum height was computed for width 80, and the new width is 80, so bit 8 is
	// not set.
	u.min_height_width = 80;
	const int to80[4] = {0, 0, 80, 100};
	u.set_bounds(to80);
	EXPECT_EQ(u.repack, 1);
	EXPECT_EQ(r.repack, 2);
}

TEST_F(Widgets, InvalRepackCarriesBitsUpAndStopsAtAFullAncestor)
{
	fake_widget top("top", nullptr, 0, 0, 1, 1);
	fake_widget a("a", &top, 0, 0, 1, 1);
	fake_widget b("b", &a, 0, 0, 1, 1);
	fake_widget c("c", &b, 0, 0, 1, 1);
	fake_widget w("w", &c, 0, 0, 1, 1);
	// Worked bits: c gets 4, b gets 4|1 = 5, and a and top get 4|1|2 = 7.
	c.inval_repack(4);
	EXPECT_EQ(c.repack, 4);
	EXPECT_EQ(b.repack, 5);
	EXPECT_EQ(a.repack, 7);
	EXPECT_EQ(top.repack, 7);

	// b already holds 4 and 1 (and 2 arrives): a and top are not visited.
	a.repack = 0;
	top.repack = 0;
	w.inval_repack(4);
	EXPECT_EQ(w.repack, 4);
	EXPECT_EQ(c.repack, 4 | 1);
	EXPECT_EQ(b.repack, 7);
	EXPECT_EQ(a.repack, 2);
	EXPECT_EQ(top.repack, 2);

	// Nothing new: nothing travels.
	a.repack = 0;
	// w already holds 4 and c already holds 4|1, so no new bit moves upward and a keeps 0.
	w.inval_repack(4);
	EXPECT_EQ(a.repack, 0);
}

TEST_F(Widgets, MinimumSizesAreComputedOnlyWhenStale)
{
	fake_widget w("w", nullptr, 0, 0, 10, 10);
	w.min_w = 30;
	w.min_h = 40;
	// Bits 4 and 8 mark the minimum width and height as stale. Each getter computes once and
	// clears its bit, so later edits to min_w and min_h are not seen.
	w.repack = 4 | 8;
	int out = 0;
	EXPECT_EQ(w.get_minimum_width(out), 30);
	w.min_w = 99;
	EXPECT_EQ(w.get_minimum_width(out), 30);
	EXPECT_EQ(w.get_minimum_height(70, out), 40);
	w.min_h = 99;
	EXPECT_EQ(w.get_minimum_height(200, out), 40); // another width, not stale
	EXPECT_EQ(w.min_height_width, 70);
	EXPECT_EQ(joined(), "w.min_h(70)");
	EXPECT_EQ(w.repack, 0);
}

TEST_F(Widgets, ThePackerLaysOutAlongItsEdgesWithGaps)
{
	gui_packer p;
	const int b[4] = {0, 0, 100, 50};
	std::copy(b, b + 4, p.bounds);
	// Worked layout: l1 starts at h_gap 4 and is 20 wide, ending at 24. l2 starts at 24 + 4 = 28
	// and ends at 38. Vertically both run from v_gap 2 to 50 - 2 = 48.
	p.h_gap = 4;
	p.v_gap = 2;
	fake_widget l1("l1", &p, 0, 0, 0, 0), l2("l2", &p, 0, 0, 0, 0);
	l1.min_w = 20;
	l2.min_w = 10;
	l1.repack = l2.repack = 4 | 8;
	p.child_sides = {pack_left, pack_left};
	p.repack();
	EXPECT_EQ(rect(l1), (std::vector<int>{4, 2, 24, 48}));
	EXPECT_EQ(rect(l2), (std::vector<int>{28, 2, 38, 48}));
}

TEST_F(Widgets, ThePackerPlacesEverySide)
{
	gui_packer p;
	const int b[4] = {0, 0, 200, 100};
	std::copy(b, b + 4, p.bounds);
	fake_widget r("r", &p, 0, 0, 0, 0), t("t", &p, 0, 0, 0, 0), bo("bo", &p, 0, 0, 0, 0), c("c", &p, 0, 0, 0, 0),
		f("f", &p, 0, 0, 0, 0);
	for (fake_widget* w : {&r, &t, &bo, &c, &f}) {
		w->min_w = 15;
		w->min_h = 11;
		w->repack = 4 | 8;
	}
	// Right takes 15 from the right edge (185 to 200). Top and bottom then take 11 each across the
	// remaining width of 185. Fill takes what is left. Minimum heights are asked for width 185 for
	// top and bottom and for width 15 for the centred child.
	p.child_sides = {pack_right, pack_top, pack_bottom, pack_center, pack_fill};
	p.repack();
	EXPECT_EQ(rect(r), (std::vector<int>{185, 0, 200, 100}));
	EXPECT_EQ(rect(t), (std::vector<int>{0, 89, 185, 100}));
	EXPECT_EQ(rect(bo), (std::vector<int>{0, 0, 185, 11}));
	// Centred in (0, 11, 185, 89): floor((185 - 15) / 2), floor((100 - 11) / 2).
	EXPECT_EQ(rect(c), (std::vector<int>{85, 44, 100, 55}));
	EXPECT_EQ(rect(f), (std::vector<int>{0, 11, 185, 89}));
	EXPECT_EQ(joined(), "t.min_h(185) bo.min_h(185) c.min_h(15)");
}

TEST_F(Widgets, APackerChildWithoutASideOrWithAnUnknownSideStaysWhereItIs)
{
	gui_packer p;
	const int b[4] = {0, 0, 100, 50};
	std::copy(b, b + 4, p.bounds);
	fake_widget a("a", &p, 1, 2, 3, 4), bad("bad", &p, 5, 6, 7, 8), minus("minus", &p, 9, 9, 9, 9),
		extra("extra", &p, 10, 11, 12, 13);
	// Only the first child has a known side. Sides 6 and -1 and the absent entry for `extra` leave
	// rectangles untouched.
	p.child_sides = {pack_fill, 6, -1}; // no side for `extra`
	p.repack();
	EXPECT_EQ(rect(a), (std::vector<int>{0, 0, 100, 50}));
	EXPECT_EQ(rect(bad), (std::vector<int>{5, 6, 7, 8}));
	EXPECT_EQ(rect(minus), (std::vector<int>{9, 9, 9, 9}));
	EXPECT_EQ(rect(extra), (std::vector<int>{10, 11, 12, 13}));
}

TEST_F(Widgets, TheOwningControllerIsTheDeepestWhoseTopWidgetIsAnAncestor)
{
	fake_widget root("root", nullptr, 0, 0, 10, 10);
	fake_widget panel("panel", &root, 0, 0, 10, 10);
	fake_widget leaf("leaf", &panel, 0, 0, 10, 10);
	fake_widget stranger("stranger", nullptr, 0, 0, 10, 10);
	fake_controller top("top", &root), sub("sub", &panel), other("other", &stranger);
	// `other` is listed before `sub` and is still found for `stranger`, which is outside root's
	// tree. For leaf and panel, the deeper `sub` wins over `top`. A widget under no controller
	// gives nullptr.
	top.child_controllers = {&other, &sub};
	EXPECT_EQ(top.find_owning_controller(&leaf), &sub);
	EXPECT_EQ(top.find_owning_controller(&panel), &sub);
	EXPECT_EQ(top.find_owning_controller(&root), &top);
	EXPECT_EQ(top.find_owning_controller(&stranger), &other);
	fake_widget lost("lost", nullptr, 0, 0, 1, 1);
	EXPECT_EQ(top.find_owning_controller(&lost), nullptr);
	EXPECT_EQ(top.find_owning_controller(nullptr), nullptr);
}

TEST_F(Widgets, TheStackAndClickTranslation)
{
	float x = 5, y = 6;
	EXPECT_EQ(gui_widget_controller::get_top(), nullptr);
	EXPECT_FALSE(gui_widget_controller::translate_click(&x, &y));
	// A null entry on top of the stack gives no top widget, and click translation fails.
	gui_widget_controller::controller_stack.push_back(nullptr);
	EXPECT_EQ(gui_widget_controller::get_top_widget(), nullptr);
	EXPECT_FALSE(gui_widget_controller::translate_click(&x, &y));

	fake_widget root("root", nullptr, 0, 0, 10, 10);
	fake_controller c("c", &root);
	gui_widget_controller::controller_stack.push_back(&c);
	EXPECT_EQ(gui_widget_controller::get_top_widget(), &root);
	// Without a transition, translation succeeds and leaves the coordinates unchanged.
	EXPECT_TRUE(gui_widget_controller::translate_click(&x, &y));
	EXPECT_EQ(x, 5);

	// A running transition gets its age and the window, and may move or refuse.
	struct shift : gui_widget_controller_transition {
		float seen_age = -1;
		int seen[4] = {};
		bool answer = true;
		bool translate_click(float age, const int w[4], float* px, float* py) override
		{
			seen_age = age;
			std::copy(w, w + 4, seen);
			*px += 100;
			*py += 200;
			return answer;
		}
		void draw_at(gui_widget_controller*, const int*, bool) override {}
	} t;
	gui_widget_controller::current_transition = &t;
	gui_widget_controller::current_transition_start_time = 99.5f;
	// The window size is truncated to 420 by 260 before the transition sees it.
	wins.win_w = 420.7f;
	wins.win_h = 260.2f;
	EXPECT_TRUE(gui_widget_controller::translate_click(&x, &y));
	EXPECT_EQ(x, 105);
	EXPECT_EQ(y, 206);
	EXPECT_FLOAT_EQ(t.seen_age, 0.5f);
	EXPECT_EQ(std::vector<int>(t.seen, t.seen + 4), (std::vector<int>{0, 0, 420, 260}));
	// When the transition refuses, both mouse down and wheel return 1 and no unfocus happens.
	t.answer = false;
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(ev(1, 1), 1), 1);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(1, 1, 1), 1);
	EXPECT_EQ(unfocus_calls(), 0);
	gui_widget_controller::current_transition = nullptr;
	gui_widget_controller::controller_stack.clear();
}

TEST_F(Widgets, DebugDumpPrintsTheSubtree)
{
	fake_widget root("root", nullptr, 0, 0, 100, 50);
	fake_widget a("a", &root, 1, 2, 3, 4);
	fake_widget b("b", &a, 5, 6, 7, 8);
	// The dump prints vis with one decimal, so 0.25 shows as 0.2.
	b.vis = 0.25f;
	fake_controller c("c", &root);
	testing::internal::CaptureStdout();
	c.debug_dump();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Widget root (0,0 to 100,50) vis=1.0, 1 children.\n"
							  "  child 0:\n"
							  "    Widget a (1,2 to 3,4) vis=1.0, 1 children.\n"
							  "      child 0:\n"
							  "        Widget b (5,6 to 7,8) vis=0.2, 0 children.\n");
}

TEST_F(Widgets, IsInTreeWalksTheParents)
{
	fake_widget root("root", nullptr, 0, 0, 1, 1);
	fake_widget a("a", &root, 0, 0, 1, 1);
	fake_widget other("other", nullptr, 0, 0, 1, 1);
	EXPECT_TRUE(a.is_in_tree(&root));
	// A widget counts as being in its own tree. A null root is never matched.
	EXPECT_TRUE(a.is_in_tree(&a));
	EXPECT_FALSE(root.is_in_tree(&a));
	EXPECT_FALSE(a.is_in_tree(&other));
	EXPECT_FALSE(a.is_in_tree(nullptr));
}

TEST_F(Widgets, TheWindowBoundsAreTheSubWindowTruncated)
{
	// The fractions are dropped, not rounded: 420.9 becomes 420 and 260.5 becomes 260.
	wins.win_w = 420.9f;
	wins.win_h = 260.5f;
	int r[4] = {9, 9, 9, 9};
	platform_get_window_boundes(r);
	EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 0, 420, 260}));
}

} // namespace
