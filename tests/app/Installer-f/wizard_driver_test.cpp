// The wizard driver's decisions without any drawing: frames run over fake
// pages that record what is asked of them, through an io that records what a
// frame would draw and start, with the frame's input in mnw as the window
// delegate leaves it. The bottom bar's hit tests are the real ones.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <unistd.h>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_framework.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/keys.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/alert_hook.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// ---------------------------------------------------------------------------
// Fake pages

std::vector<std::string> g_log; // "ask:A", "close:A", "open:B", in order

// What a page fills in go, and what it answers.
struct page_script {
	wizard_func* next = nullptr;
	wizard_func* back = nullptr;
	wizard_func* go_returns = nullptr;   // null here: the page itself (see `go_null`)
	bool go_null = false;		     // go answers null
	wizard_func* open_returns = nullptr; // null: the page itself
	int can_close = 1;
	int show_prefs = 0;
	float progress = -1;
	std::vector<std::pair<std::string, wizard_func*>> choices;
};

class fake_page : public wizard_func {
public:
	fake_page(wizard_collection* w, const std::string& name) : wizard_func(w, name), name(name) {}
	wizard_func* go(wizard_screen& s) override
	{
		++go_count;
		s.title = name;
		s.next = script.next;
		s.back = script.back;
		s.show_prefs = script.show_prefs;
		s.progress = script.progress;
		for (auto& c : script.choices) {
			s.choice_labels.push_back(c.first);
			s.choice_targets.push_back(c.second);
		}
		if (script.go_null)
			return nullptr;
		return script.go_returns ? script.go_returns : this;
	}
	wizard_func* open() override
	{
		g_log.push_back("open:" + name);
		return script.open_returns ? script.open_returns : this;
	}
	void close() override { g_log.push_back("close:" + name); }
	int check_can_close() override
	{
		g_log.push_back("ask:" + name);
		return script.can_close;
	}
	std::string name;
	page_script script;
	int go_count = 0;
};

// ---------------------------------------------------------------------------
// A recording io

struct button_call {
	float x;
	interface_rect_t image;
	int align, enabled;
	interface_col_t col;
	int fired;
};

class recording_io : public wizard_frame_io {
public:
	void sleep_ms(int ms) override { sleeps.push_back(ms); }
	void draw_backdrop() override {}
	void draw_steps(wizard_func*) override {}
	void draw_texts(const wizard_screen& s) override { titles.push_back(s.title); }
	int choice(int index, const std::string&) override { return index == choose; }
	void draw_progress(float p, const std::string&) override { progress.push_back(p); }
	int button(float x, float y, interface_rect_t image, int align, int* out_width, int enabled,
		   interface_col_t col) override
	{
		const interface_rect_look r = interface_rect_decide(x, y, image, align, enabled, col);
		if (out_width)
			*out_width = r.width;
		buttons.push_back({x, image, align, enabled, col, r.fired});
		return r.fired;
	}
	void prefs() override { ++prefs_count; }
	void quit() override { ++quit_count; }
	int launch(const std::string& path) override
	{
		launches.push_back(path);
		return launch_result;
	}
	void launch_failed(const std::string&) override { ++failed_count; }

	const button_call* find(interface_rect_t image, float x = -1) const
	{
		for (const button_call& b : buttons)
			if (b.image == image && (x < 0 || b.x == x))
				return &b;
		return nullptr;
	}

	int choose = -1; // the choice that fires
	int launch_result = -1;
	std::vector<int> sleeps;
	std::vector<std::string> titles;
	std::vector<float> progress;
	std::vector<button_call> buttons;
	std::vector<std::string> launches;
	int prefs_count = 0, quit_count = 0, failed_count = 0;
};

// The press of a frame, at a point of the window.
void press_at(float x, float y)
{
	mnw.mouse_x = x;
	mnw.mouse_y = y;
	mnw.btn_down[0] = 1;
	mnw.btn_held[0] = 1;
}

// Label widths of the English art: Quit 56, Back 89, Next 101, Preferences 86.
constexpr float k_next_w = 101, k_back_w = 89, k_quit_w = 56, k_prefs_w = 86;
// Points inside each button's label, where the bar puts it (English).
constexpr float k_next_x = 770 - k_next_w / 2;
constexpr float k_back_x = 760 - (k_next_w + 20) - k_back_w / 2;
constexpr float k_quit_x = 30 + k_quit_w / 2;
// Preferences stands 40 units right of the Quit button's width (not of its right edge).
constexpr float k_prefs_x = k_quit_w + 20 + 40 + k_prefs_w / 2;

// Pages A, B, C of one wizard with the page P as its parent; X outside.
struct driver_fixture : testing::Test {
	std::unique_ptr<fake_page> P, X;
	std::unique_ptr<wizard_collection> w;
	fake_page *A, *B, *C;
	recording_io io;

	void SetUp() override
	{
		set_alert_hook([](const std::string& text) { ADD_FAILURE() << "alert: " << text; });
		g_log.clear();
		mnw = mnw_class();
		mnw.lang = 0;
		xtim.gl_frame_time = 0.05f; // no pacing sleep unless a test asks
		return_hit = 0;
		P = std::make_unique<fake_page>(nullptr, "P");
		X = std::make_unique<fake_page>(nullptr, "X");
		w = std::make_unique<wizard_collection>(P.get());
		A = new fake_page(w.get(), "A");
		B = new fake_page(w.get(), "B");
		C = new fake_page(w.get(), "C");
		w->pages = {A, B, C};
		A->script.next = B;
		B->script.back = A;
		B->script.next = C;
		g_wizard = A;
		dest_dir_path = "/copies/one/";
		launch_app_name = "Aviorel";
	}
	void TearDown() override
	{
		g_wizard = nullptr;
		set_alert_hook(nullptr);
	}
	// One frame, then the frame's input is gone (as the start-of-frame hook
	// clears it).
	void frame()
	{
		wizard_frame(io);
		mnw.btn_down[0] = mnw.btn_up[0] = 0;
	}
	std::string log() const
	{
		std::string s;
		for (const std::string& e : g_log)
			s += (s.empty() ? "" : " ") + e;
		return s;
	}
};

using WizardDriver = driver_fixture;

// ---------------------------------------------------------------------------
// Page changes, one case a row: the frame's script and input, then what the
// pages were asked and where the wizard stands.

struct change_case {
	const char* name;
	std::function<void(driver_fixture&)> setup;
	const char* log;     // the pages' calls in the frame
	const char* current; // g_wizard's page name after the frame, "null", "quit" or "run"
	int quits;
	int return_after; // return_hit after the frame
};

std::string name_of(driver_fixture& f, wizard_func* p)
{
	if (p == nullptr)
		return "null";
	if (p == k_wizard_quit)
		return "quit";
	if (p == k_wizard_run_sim)
		return "run";
	for (fake_page* q : {f.A, f.B, f.C, f.P.get(), f.X.get()})
		if (p == q)
			return q->name;
	return "?";
}

const change_case k_changes[] = {
	{"Next asks, closes, opens", [](driver_fixture&) { press_at(k_next_x, 20); }, "ask:A close:A open:B", "B", 0,
	 0},
	{"Next vetoed", [](driver_fixture& f) { f.A->script.can_close = 0, press_at(k_next_x, 20); }, "ask:A", "A", 0,
	 0},
	{"Back from a later page",
	 [](driver_fixture& f) {
		 g_wizard = f.B;
		 press_at(k_back_x, 20);
	 },
	 "ask:B close:B open:A", "A", 0, 0},
	{"Back disabled does nothing", [](driver_fixture&) { press_at(k_back_x, 20); }, "", "A", 0, 0},
	{"go's own answer: no veto, same frame",
	 [](driver_fixture& f) {
		 f.A->script.go_returns = f.C;
		 f.A->script.can_close = 0;
	 },
	 "close:A open:C", "C", 0, 0},
	{"open chain",
	 [](driver_fixture& f) {
		 f.B->script.open_returns = f.C;
		 f.C->script.open_returns = f.X.get();
		 press_at(k_next_x, 20);
	 },
	 "ask:A close:A open:B open:C open:X", "X", 0, 0},
	{"Return toward a page", [](driver_fixture&) { return_hit = 1; }, "ask:A close:A open:B", "B", 0, 0},
	{"Return vetoed is consumed",
	 [](driver_fixture& f) {
		 return_hit = 1;
		 f.A->script.can_close = 0;
	 },
	 "ask:A", "A", 0, 0},
	{"Return with Next disabled",
	 [](driver_fixture& f) {
		 return_hit = 1;
		 f.A->script.next = nullptr;
	 },
	 "", "A", 0, 1},
	{"Return on a last page",
	 [](driver_fixture& f) {
		 return_hit = 1;
		 f.A->script.next = k_wizard_quit;
	 },
	 "", "A", 0, 1},
	{"Next disabled ignores a press",
	 [](driver_fixture& f) {
		 f.A->script.next = nullptr;
		 press_at(k_next_x, 20);
	 },
	 "", "A", 0, 0},
	{"Quit asks, closes, quits", [](driver_fixture&) { press_at(k_quit_x, 20); }, "ask:A close:A", "A", 1, 0},
	{"Quit vetoed", [](driver_fixture& f) { f.A->script.can_close = 0, press_at(k_quit_x, 20); }, "ask:A", "A", 0,
	 0},
	{"Quit ends the frame's page work",
	 [](driver_fixture& f) {
		 f.A->script.go_returns = f.C;
		 press_at(k_quit_x, 20);
	 },
	 "ask:A close:A", "C", 1, 0},
	{"Quit then Return: nothing more",
	 [](driver_fixture&) {
		 return_hit = 1;
		 press_at(k_quit_x, 20);
	 },
	 "ask:A close:A", "A", 1, 1},
	{"the Quit at Next's place",
	 [](driver_fixture& f) {
		 f.A->script.next = k_wizard_quit;
		 press_at(k_next_x + (k_next_w - k_quit_w) / 2, 20);
	 },
	 "ask:A close:A", "quit", 1, 0},
	{"go answers quit", [](driver_fixture& f) { f.A->script.go_returns = k_wizard_quit; }, "close:A", "quit", 1, 0},
	{"go answers null: closed, nothing opened", [](driver_fixture& f) { f.A->script.go_null = true; }, "close:A",
	 "null", 0, 0},
	{"a choice",
	 [](driver_fixture& f) {
		 f.A->script.choices = {{"one", f.X.get()}, {"two", f.C}};
		 f.io.choose = 1;
	 },
	 "ask:A close:A open:C", "C", 0, 0},
	{"a margin of Next does not react", [](driver_fixture&) { press_at(770 + 5, 20); }, "", "A", 0, 0},
	{"below the labels does not react", [](driver_fixture&) { press_at(k_next_x, 11.5f); }, "", "A", 0, 0},
	{"the close button is Quit", [](driver_fixture&) { wizard_driver_request_close(); }, "ask:A close:A", "A", 1,
	 0},
	{"the close button on a last page",
	 [](driver_fixture& f) {
		 f.A->script.next = k_wizard_quit;
		 wizard_driver_request_close();
	 },
	 "ask:A close:A", "quit", 1, 0},
};

TEST_F(WizardDriver, PageChanges)
{
	for (const change_case& c : k_changes) {
		TearDown();
		SetUp();
		c.setup(*this);
		frame();
		EXPECT_EQ(log(), c.log) << c.name;
		EXPECT_EQ(name_of(*this, g_wizard), c.current) << c.name;
		EXPECT_EQ(io.quit_count, c.quits) << c.name;
		EXPECT_EQ(return_hit, c.return_after) << c.name;
		EXPECT_TRUE(io.launches.empty()) << c.name;
		io = recording_io();
	}
}

TEST_F(WizardDriver, CountsFramesAndHowLongThePageIsCurrent)
{
	const int start = wizard_driver_frames();
	frame();
	frame();
	EXPECT_EQ(wizard_driver_frames(), start + 2);
	EXPECT_GE(wizard_page_frames(), 1);
	press_at(k_next_x, 20);
	frame();
	EXPECT_EQ(wizard_page_frames(), -1); // B is current, not drawn yet
	frame();			     // B's first frame
	EXPECT_EQ(name_of(*this, g_wizard), "B");
	EXPECT_EQ(wizard_page_frames(), 0);
	frame();
	EXPECT_EQ(wizard_page_frames(), 1);
}

TEST_F(WizardDriver, NullPageEndsTheApplicationNextFrame)
{
	A->script.go_null = true;
	frame();
	EXPECT_EQ(io.quit_count, 0);
	frame();
	EXPECT_EQ(io.quit_count, 1);
	EXPECT_EQ(A->go_count, 1);
}

TEST_F(WizardDriver, TheBar)
{
	// An ordinary page: Quit, Preferences (disabled), Next, Back (disabled).
	frame();
	ASSERT_EQ(io.buttons.size(), 4u);
	EXPECT_EQ(io.buttons[0].image, k_rect_quit);
	EXPECT_EQ(io.buttons[0].x, 30);
	EXPECT_EQ(io.buttons[1].image, k_rect_prefs);
	EXPECT_EQ(io.buttons[1].x, k_quit_w + 20 + 40);
	EXPECT_EQ(io.buttons[1].enabled, 0);
	EXPECT_EQ(io.buttons[1].col, k_col_disabled);
	EXPECT_EQ(io.buttons[2].image, k_rect_next);
	EXPECT_EQ(io.buttons[2].x, 770);
	EXPECT_EQ(io.buttons[2].align, -1);
	EXPECT_EQ(io.buttons[2].enabled, 1);
	EXPECT_EQ(io.buttons[3].image, k_rect_back);
	EXPECT_EQ(io.buttons[3].x, 760 - (k_next_w + 20));
	EXPECT_EQ(io.buttons[3].enabled, 0);
	// Where they stood, as the harness reads it.
	ASSERT_EQ(wizard_last_bar().size(), 4u);
	const wizard_bar_box& next = wizard_last_bar()[2];
	EXPECT_EQ(next.image, k_rect_next);
	EXPECT_EQ(next.box[0], 770 - k_next_w);
	EXPECT_EQ(next.box[1], 12);
	EXPECT_EQ(next.box[2], 770);
	EXPECT_EQ(next.box[3], 34);
	EXPECT_EQ(wizard_last_bar()[3].enabled, 0);
	// What each stands for, in the order drawn.
	const wizard_bar_position order[] = {k_bar_quit, k_bar_prefs, k_bar_next, k_bar_back};
	for (size_t i = 0; i < 4; ++i)
		EXPECT_EQ(wizard_last_bar()[i].position, order[i]) << i;

	// A last page: only Back and, at Next's place, Quit.
	io = recording_io();
	A->script.next = k_wizard_quit;
	A->script.back = X.get();
	frame();
	ASSERT_EQ(io.buttons.size(), 2u);
	EXPECT_EQ(io.buttons[0].image, k_rect_quit);
	EXPECT_EQ(io.buttons[0].x, 770);
	EXPECT_EQ(io.buttons[1].image, k_rect_back);
	EXPECT_EQ(io.buttons[1].x, 760 - (k_quit_w + 20));
	EXPECT_EQ(io.buttons[1].enabled, 1);
	// The Quit there stands in the Next position, for the harness too.
	ASSERT_EQ(wizard_last_bar().size(), 2u);
	EXPECT_EQ(wizard_last_bar()[0].image, k_rect_quit);
	EXPECT_EQ(wizard_last_bar()[0].position, k_bar_next);

	// Return takes Next's place for the frame; Back keeps its place.
	io = recording_io();
	A->script.next = B;
	return_hit = 1;
	frame();
	EXPECT_EQ(io.find(k_rect_next), nullptr);
	ASSERT_NE(io.find(k_rect_back), nullptr);
	EXPECT_EQ(io.find(k_rect_back)->x, 760 - (k_next_w + 20));

	// Preferences only where the page allows it.
	io = recording_io();
	B->script.show_prefs = 1;
	press_at(k_prefs_x, 20);
	frame();
	EXPECT_EQ(io.prefs_count, 1);
	EXPECT_EQ(name_of(*this, g_wizard), "B");
	io = recording_io();
	B->script.show_prefs = 0;
	press_at(k_prefs_x, 20);
	frame();
	EXPECT_EQ(io.prefs_count, 0);
}

TEST_F(WizardDriver, ProgressOnlyWithAValue)
{
	A->script.progress = 0.25f;
	frame();
	ASSERT_EQ(io.progress.size(), 1u);
	EXPECT_EQ(io.progress[0], 0.25f);
	io = recording_io();
	A->script.progress = -1;
	frame();
	EXPECT_TRUE(io.progress.empty());

	const struct {
		float progress, end;
	} ends[] = {{0, 260.8f}, {-0.5f, 260.8f}, {1, 760}, {2, 760}, {0.5f, 510.4f}, {0.01f, 265.792f}};
	for (const auto& e : ends)
		EXPECT_NEAR(wizard_progress_end(e.progress), e.end, 1e-3) << e.progress;
}

TEST_F(WizardDriver, PacingSleepsFromTheAveragedFrameTime)
{
	const struct {
		float frame_time;
		int sleep; // 0: none
	} cases[] = {{0.0f, 33},   {0.010f, 23}, {0.0165f, 16}, {0.029f, 4},
		     {0.0299f, 3}, {0.030f, 0},	 {0.05f, 0},	{-1.0f, 33}};
	for (const auto& c : cases) {
		EXPECT_EQ(wizard_pacing_ms(c.frame_time), c.sleep) << c.frame_time;
		io = recording_io();
		xtim.gl_frame_time = c.frame_time;
		frame();
		EXPECT_EQ(io.sleeps.size(), c.sleep ? 1u : 0u) << c.frame_time;
		if (c.sleep) {
			EXPECT_EQ(io.sleeps[0], c.sleep);
		}
	}
}

// ---------------------------------------------------------------------------
// Launching the simulator

TEST_F(WizardDriver, ARunChoiceLaunchesAfterTheVeto)
{
	A->script.choices = {{"Run", k_wizard_run_sim}};
	io.choose = 0;
	io.launch_result = 1; // as if the program had ended
	frame();
	EXPECT_EQ(log(), "ask:A close:A");
	ASSERT_EQ(io.launches.size(), 1u);
	EXPECT_EQ(io.launches[0], "/copies/one/Aviorel");

	// Vetoed: nothing launched.
	io = recording_io();
	g_log.clear();
	g_wizard = A;
	A->script.can_close = 0;
	io.choose = 0;
	frame();
	EXPECT_TRUE(io.launches.empty());
	EXPECT_EQ(g_wizard, A);
}

TEST_F(WizardDriver, ReturnLaunchesTowardRun)
{
	A->script.next = k_wizard_run_sim;
	return_hit = 1;
	frame();
	EXPECT_EQ(io.launches.size(), 1u);
	EXPECT_EQ(return_hit, 0);
}

TEST_F(WizardDriver, AFailedLaunchReopensTheOfferingPageOnce)
{
	B->script.choices = {{"Run", k_wizard_run_sim}};
	g_wizard = B;
	io.choose = 0;
	frame();
	EXPECT_EQ(io.failed_count, 1);
	EXPECT_EQ(log(), "ask:B close:B open:B");
	EXPECT_EQ(g_wizard, B);
	// The next frames show the page again and launch nothing by themselves.
	io.choose = -1;
	frame();
	frame();
	EXPECT_EQ(io.launches.size(), 1u);
	EXPECT_EQ(io.quit_count, 0);
	EXPECT_EQ(g_wizard, B);
}

TEST_F(WizardDriver, AFailedLaunchThePageAskedForOpensItsBackTarget)
{
	// The page asks for the launch itself from go: opening it again would ask
	// again, so its Back target opens.
	B->script.go_returns = k_wizard_run_sim;
	g_wizard = B;
	frame();
	EXPECT_EQ(io.failed_count, 1);
	EXPECT_EQ(log(), "close:B open:A");
	EXPECT_EQ(g_wizard, A);

	// The first page goes back to the parent.
	g_log.clear();
	A->script.go_returns = k_wizard_run_sim;
	frame();
	EXPECT_EQ(log(), "close:A open:P");
	EXPECT_EQ(g_wizard, P.get());

	// Without a Back target the application ends; no loop.
	wizard_collection alone(nullptr);
	fake_page* only = new fake_page(&alone, "only");
	alone.pages = {only};
	only->script.go_returns = k_wizard_run_sim;
	g_wizard = only;
	frame();
	EXPECT_EQ(g_wizard, nullptr);
	frame();
	EXPECT_EQ(io.quit_count, 1);
	EXPECT_EQ(io.launches.size(), 3u);
	EXPECT_EQ(only->go_count, 1);
}

// The program's own launch: a stub simulator starts, the program shuts down
// and ends with status 0.
class launch_only_io : public recording_io {
public:
	int launch(const std::string& path) override { return wizard_frame_io::launch(path); }
	void launch_failed(const std::string& path) override { wizard_frame_io::launch_failed(path); }
};

TEST_F(WizardDriver, RunLaunchesTheSimulatorAndEnds)
{
	TempDir t;
	const std::string marker = t / "marker";
	write_file(t / "Aviorel", "#!/bin/sh\necho launched > " + shell_quote(marker) + "\n");
	chmod((t / "Aviorel").c_str(), 0755);
	const int status = run_in_child([&] {
		MACIBM_handlers h = MACIBM_get_handlers();
		h.finishup = [](int) {};
		MACIBM_set_handlers(h);
		dest_dir_path = t.path();
		A->script.go_returns = k_wizard_run_sim;
		launch_only_io real;
		wizard_frame(real);
		_exit(7); // not reached when the launch worked
	});
	EXPECT_EQ(status, 0);
	wait_until([&] { return !read_file(marker).empty(); });
	EXPECT_EQ(read_file(marker), "launched\n");
}

TEST_F(WizardDriver, AFailedLaunchWarnsAndGoesOn)
{
	static std::string alerted;
	alerted.clear();
	set_alert_hook([](const std::string& text) { alerted += text; });
	TempDir t;
	dest_dir_path = t.path(); // no simulator here
	A->script.choices = {{"Run", k_wizard_run_sim}};
	launch_only_io real;
	real.choose = 0;
	wizard_frame(real);
	EXPECT_NE(alerted.find("I could not start Aviorel at " + t.path() + "Aviorel."), std::string::npos) << alerted;
	EXPECT_EQ(g_wizard, A);
	EXPECT_EQ(log(), "ask:A close:A open:A");
}

// ---------------------------------------------------------------------------
// A bottom-bar button's hit test and look

TEST(InterfaceRect, HitsAndLooks)
{
	mnw = mnw_class();
	mnw.lang = 0;
	// Next, right-aligned at 770: the label box is 669 to 770 by 12 to 34.
	const struct {
		const char* name;
		float mx, my;
		int down, held, enabled;
		interface_col_t col;
		int frame_type, row, fired;
	} cases[] = {
		{"away", 100, 100, 0, 0, 1, k_col_normal, 11, 2, 0},
		{"hovered", 700, 20, 0, 0, 1, k_col_normal, 11, 0, 0},
		{"pressed", 700, 20, 1, 1, 1, k_col_normal, 12, 1, 1},
		{"held, no new press", 700, 20, 0, 1, 1, k_col_normal, 12, 1, 0},
		{"disabled", 700, 20, 0, 0, 0, k_col_disabled, 13, 2, 0},
		{"disabled fires anyway", 700, 20, 1, 1, 0, k_col_disabled, 13, 2, 1},
		{"left edge", 669, 12, 1, 1, 1, k_col_normal, 12, 1, 1},
		{"right top corner", 770, 34, 1, 1, 1, k_col_normal, 12, 1, 1},
		{"left margin", 668.9f, 20, 1, 1, 1, k_col_normal, 11, 2, 0},
		{"right margin", 775, 20, 1, 1, 1, k_col_normal, 11, 2, 0},
		{"above", 700, 34.1f, 1, 1, 1, k_col_normal, 11, 2, 0},
		{"away, disabled look", 100, 100, 0, 0, 1, k_col_disabled, 13, 2, 0},
	};
	for (const auto& c : cases) {
		mnw.mouse_x = c.mx;
		mnw.mouse_y = c.my;
		mnw.btn_down[0] = c.down;
		mnw.btn_held[0] = c.held;
		const interface_rect_look r = interface_rect_decide(770, 12, k_rect_next, -1, c.enabled, c.col);
		EXPECT_EQ(r.left, 669) << c.name;
		EXPECT_EQ(r.right, 770) << c.name;
		EXPECT_EQ(r.frame_type, c.frame_type) << c.name;
		EXPECT_EQ(r.row, c.row) << c.name;
		EXPECT_EQ(r.fired, c.fired) << c.name;
	}
}

TEST(InterfaceRect, AlignmentAndWidth)
{
	mnw = mnw_class();
	mnw.lang = 0;
	interface_rect_look r = interface_rect_decide(30, 12, k_rect_quit, 1, 1, k_col_normal);
	EXPECT_EQ(r.left, 30);
	EXPECT_EQ(r.right, 86);
	EXPECT_EQ(r.width, 76);
	EXPECT_EQ(r.bottom, 12);
	EXPECT_EQ(r.top, 34);
	r = interface_rect_decide(500, 12, k_rect_back, 0, 1, k_col_normal);
	EXPECT_EQ(r.left, 500 - 44.5f);
	EXPECT_EQ(r.right, 500 + 44.5f);
	EXPECT_EQ(r.width, 109);
}

TEST(InterfaceRect, LabelColumnsPerLanguage)
{
	mnw = mnw_class();
	for (int lang = -1; lang <= 8; ++lang) {
		mnw.lang = lang;
		const int col = lang >= 0 && lang <= 5 ? lang : 0; // 6, 7 and none: English
		for (interface_rect_t b :
		     {k_rect_quit, k_rect_back, k_rect_next, k_rect_all_scenery, k_rect_no_scenery, k_rect_prefs}) {
			const interface_rect_look r = interface_rect_decide(0, 0, b, 1, 1, k_col_normal);
			EXPECT_EQ(r.u0, btn_cuts[b][col]) << lang << " " << b;
			EXPECT_EQ(r.u1, btn_cuts[b + 1][col]) << lang << " " << b;
			EXPECT_EQ(r.width, int(btn_cuts[b + 1][col] - btn_cuts[b][col] + 20)) << lang << " " << b;
		}
	}
	// The table as the label art was drawn to it.
	EXPECT_EQ(btn_cuts[7][5], 892);
	EXPECT_EQ(btn_cuts[2][3], 144);
	EXPECT_EQ(btn_cuts[4][1], 477);
}

} // namespace

// ---------------------------------------------------------------------------
// What the harness's state line shows of a page

TEST_F(WizardDriver, TheLastScreenAsTheStateLineShowsIt)
{
	A->script.back = X.get();
	A->script.next = k_wizard_quit;
	A->script.progress = 0.5f;
	A->script.choices = {{"Install A Second Copy", B}, {"Run", k_wizard_run_sim}};
	frame();
	EXPECT_EQ(wizard_last_screen().title, "A");
	EXPECT_EQ(wizard_state_fields(wizard_last_screen()),
		  "back=1 next=quit prefs=0 progress=0.500 choices=[Install A Second Copy|Run] body=");

	wizard_screen s;
	s.body = "two\nlines";
	s.next = k_wizard_run_sim;
	EXPECT_EQ(wizard_state_fields(s), "back=0 next=run prefs=0 progress=- choices=[] body=two\\nlines");
}

// The record of the pages shown (the test harness prints one line each):
// every page drawn, once each time it becomes current, in order, also a page
// whose go moves on in the frame that first draws it.
std::vector<std::string> g_shown;

TEST_F(WizardDriver, EveryPageDrawnIsToldOnceEachTimeItBecomesCurrent)
{
	g_wizard = nullptr; // a frame without a page: A is new to the driver
	frame();
	g_wizard = A;
	g_shown.clear();
	wizard_set_page_shown_hook([](const wizard_func*, const wizard_screen& s) { g_shown.push_back(s.title); });
	B->script.go_returns = C; // B goes on by itself in its first frame
	C->script.back = B;
	frame();
	frame();
	press_at(k_next_x, 20);
	frame();
	for (int i = 0; i < 3; ++i)
		frame();
	EXPECT_EQ(g_shown, (std::vector<std::string>{"A", "B", "C"}));
	press_at(k_back_x, 20);
	frame();
	frame();
	frame();
	wizard_set_page_shown_hook(nullptr);
	EXPECT_EQ(g_shown, (std::vector<std::string>{"A", "B", "C", "B", "C"}));
	EXPECT_EQ(B->go_count, 2);
}
