// The key handler and the key bindings, over the recording GL table (closing
// a sub-window presents a frame). A listener on the command registry records
// what the bindings press, repeat and release.
//
// Sections: fixture; the sub-window table; the bindings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/recording_fixture.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/tman.h"
#include "core/ui/butn_text.h"
#include "core/ui/cmnd.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/keys.h"
#include "support/headless_backend.h"

namespace {

// ---------------------------------------------------------------------------
// Fixture

struct event {
	cmnd_event_t kind;
	int command;
	bool operator==(const event&) const = default;
};
const event press(int c)
{
	return {cmnd_event_press_one, c};
}
const event repeat(int c)
{
	return {cmnd_event_press_always, c};
}
const event release(int c)
{
	return {cmnd_event_release_one, c};
}

std::ostream& operator<<(std::ostream& o, const event& e)
{
	static const char* const names[] = {"press_one", "press_always", "release_one"};
	return o << names[e.kind] << "(" << e.command << ")";
}

// Command numbers of the built-in table.
enum { k_screenshot = 1, k_video = 2, k_left = 5, k_left_fast = 13, k_left_slow = 21, k_pan_left = 31 };
// Virtual keys.
enum { vk_return = 13, vk_escape = 27, vk_backspace = 8, vk_space = 32, vk_left = 37, vk_q = 81, vk_a = 65 };

class Keys : public test_support::RecordingGL {
protected:
	void SetUp() override
	{
		RecordingGL::SetUp();
		MACIBM_install_handlers();
		test_support::use_headless_backend(); // frames are not presented
		// A closed sub-window presents a frame of the main screen, drawn
		// from the interface image: a blank one of its size.
		scratch_array = scratch_array_storage;
		glExt.max_tex_size = 8192;
		g_vbo.init(131072, 32768);
		ASSERT_EQ(tman.load_texture_mem_idx(989, 0x401, nullptr, 512, 512, 1, "interface"), 989);
		mnw = mnw_class{};
		return_hit = escape_hit = delete_hit = 0;
		BTN_unfocus_any();
		BTN_begin_focus_ring();
		keys.bindings.clear();
		keys.keys_io(0);
		cmnd.listener = [this](cmnd_event_t kind, int command) { events.push_back({kind, command}); };
	}
	void TearDown() override
	{
		cmnd.listener = nullptr;
		for (key_binding& b : keys.bindings)
			b.held = 0;
		WIN_use_backend(nullptr);
		tman.unload_texture(989);
		TEX_reset_bind();
		RecordingGL::TearDown();
	}

	// The frame's flags cleared, as the start-of-frame hook does.
	static void next_frame()
	{
		return_hit = escape_hit = delete_hit = 0;
		mnw.typed_char = 0;
	}

	std::vector<event> events;
};

// ---------------------------------------------------------------------------
// The sub-window table: what a key-down does in each sub-window

TEST_F(Keys, EachSubWindowAndKey)
{
	struct Case {
		int win;
		int ch, vkey, mods;
		int return_hit, escape_hit, delete_hit, typed, win_after;
		bool pressed; // a binding went down
	};
	const Case cases[] = {
		// the main screen: flags, the character, the bindings
		{0, 13, vk_return, 0, 1, 0, 0, 13, 0, false},
		{0, 27, vk_escape, 0, 0, 1, 0, 27, 0, false},
		{0, 8, vk_backspace, 0, 0, 0, 1, 8, 0, false},
		{0, 'a', vk_a, 0, 0, 0, 0, 'a', 0, false},
		{0, ' ', vk_space, 1, 0, 0, 0, ' ', 0, true},
		// the alert: its own loop answers Return and Escape
		{994, 13, vk_return, 0, 1, 0, 0, 0, 994, false},
		{994, 27, vk_escape, 0, 0, 1, 0, 0, 994, false},
		{994, 8, vk_backspace, 0, 0, 0, 1, 8, 994, false},
		{994, 'a', vk_a, 0, 0, 0, 0, 'a', 994, false},
		{994, ' ', vk_space, 1, 0, 0, 0, ' ', 994, true},
		// General Preferences: Return and Escape close it (and are used up)
		{998, 13, vk_return, 0, 0, 0, 0, 0, 0, false},
		{998, 27, vk_escape, 0, 0, 0, 0, 0, 0, false},
		{998, 8, vk_backspace, 0, 0, 0, 1, 8, 998, false},
		{998, 'a', vk_a, 0, 0, 0, 0, 'a', 998, false},
		{998, ' ', vk_space, 1, 0, 0, 0, ' ', 998, true},
		// 1000: stays on Return and Escape, and keeps keys from the bindings
		{1000, 13, vk_return, 0, 1, 0, 0, 0, 1000, false},
		{1000, 27, vk_escape, 0, 0, 1, 0, 0, 1000, false},
		{1000, 8, vk_backspace, 0, 0, 0, 1, 8, 1000, false},
		{1000, 'a', vk_a, 0, 0, 0, 0, 'a', 1000, false},
		{1000, ' ', vk_space, 1, 0, 0, 0, ' ', 1000, false},
		// 1004: Return and Escape close it
		{1004, 13, vk_return, 0, 0, 0, 0, 0, 0, false},
		{1004, 27, vk_escape, 0, 0, 0, 0, 0, 0, false},
		{1004, 8, vk_backspace, 0, 0, 0, 1, 8, 1004, false},
		{1004, ' ', vk_space, 1, 0, 0, 0, ' ', 1004, true},
	};
	for (const Case& c : cases) {
		const std::string what = "sub-window " + std::to_string(c.win) + " key " + std::to_string(c.vkey);
		wins.cur_win = c.win;
		next_frame();
		events.clear();
		EXPECT_EQ(keys.handle_key(c.ch, c.vkey, c.mods | 8), 0) << what;
		EXPECT_EQ(return_hit, c.return_hit) << what;
		EXPECT_EQ(escape_hit, c.escape_hit) << what;
		EXPECT_EQ(delete_hit, c.delete_hit) << what;
		EXPECT_EQ(mnw.typed_char, c.typed) << what;
		EXPECT_EQ(wins.cur_win, c.win_after) << what;
		if (c.pressed)
			EXPECT_EQ(events, std::vector<event>{press(k_screenshot)}) << what;
		else
			EXPECT_TRUE(events.empty()) << what;
		// The key-up sets nothing, closes nothing and types nothing.
		wins.cur_win = c.win_after;
		next_frame();
		events.clear();
		keys.handle_key(c.ch, c.vkey, c.mods | 16);
		EXPECT_EQ(return_hit + escape_hit + delete_hit + mnw.typed_char, 0) << what;
		EXPECT_EQ(wins.cur_win, c.win_after) << what;
		if (c.pressed)
			EXPECT_EQ(events, std::vector<event>{release(k_screenshot)}) << what;
		else
			EXPECT_TRUE(events.empty()) << what;
	}
}

TEST_F(Keys, AKeyTheFocusTakesHasNoOtherEffect)
{
	int chars[64], vkeys[64], flags[64], count = 0;
	long ids[64];
	BTN_register_focus(7, chars, vkeys, flags, ids, &count, 64, k_accept_text_field, 1);
	EXPECT_EQ(keys.handle_key('q', vk_q, 8), 1);
	EXPECT_EQ(keys.handle_key(8, vk_backspace, 8), 1);
	EXPECT_EQ(mnw.typed_char, 0);
	EXPECT_EQ(delete_hit, 0);
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(count, 2);
	EXPECT_EQ(chars[0], 'q');
	EXPECT_EQ(ids[1], 7);
}

// ---------------------------------------------------------------------------
// The bindings

TEST_F(Keys, ThirtyEightBindingsInTableOrder)
{
	ASSERT_EQ(keys.bindings.size(), 38u);
	size_t k = 0;
	for (int row = 0; row < k_cmnd_count; ++row) {
		if (default_commands[row].key == 0)
			continue;
		ASSERT_LT(k, keys.bindings.size());
		const key_binding& b = keys.bindings[k++];
		EXPECT_EQ(b.key, default_commands[row].key) << row;
		EXPECT_EQ(b.modifiers, default_commands[row].modifiers) << row;
		EXPECT_EQ(b.command, row) << row;
		EXPECT_EQ(b.held, 0) << row;
	}
	EXPECT_EQ(k, 38u);
	for (const key_binding& b : keys.bindings)
		for (int gone : {0, 3, 4}) // "sim/none/none", load_aircraft, quit
			EXPECT_NE(b.command, gone);

	// Filling again gives the same; writing changes nothing.
	keys.keys_io(0);
	EXPECT_EQ(keys.bindings.size(), 38u);
	keys.bindings[0].held = 1;
	keys.keys_io(1);
	EXPECT_EQ(keys.bindings[0].held, 1);
	keys.bindings[0].held = 0;
}

TEST_F(Keys, ShiftSpacePressesOnceRepeatsEveryFrameAndReleases)
{
	// The frame of the key-down: the event, then the end-of-frame hook.
	keys.handle_key(' ', vk_space, 1 | 8);
	keys.run_repeat_keys();
	// Two frames held (the window layer repeats the key-down, not fresh).
	keys.run_repeat_keys();
	keys.handle_key(' ', vk_space, 1);
	keys.run_repeat_keys();
	// The frame of the key-up.
	keys.handle_key(' ', vk_space, 1 | 16);
	keys.run_repeat_keys();
	keys.run_repeat_keys();
	EXPECT_EQ(events, (std::vector<event>{press(k_screenshot), repeat(k_screenshot), repeat(k_screenshot),
					      repeat(k_screenshot), release(k_screenshot)}));

	// Space alone and Control-Space.
	events.clear();
	keys.handle_key(' ', vk_space, 8);
	keys.run_repeat_keys();
	keys.handle_key(' ', vk_space, 16);
	EXPECT_TRUE(events.empty());
	keys.handle_key(' ', vk_space, 4 | 8);
	keys.handle_key(' ', vk_space, 16);
	EXPECT_EQ(events, (std::vector<event>{press(k_video), release(k_video)}));
}

TEST_F(Keys, OnlyTheBindingWhoseModifiersMatchIsPressedAndReleaseIgnoresModifiers)
{
	keys.handle_key(28, vk_left, 1 | 8); // Shift-Left
	keys.handle_key(28, vk_left, 16);    // Shift let go first
	keys.handle_key(28, vk_left, 8);
	keys.handle_key(28, vk_left, 4 | 16);
	keys.handle_key(28, vk_left, 4 | 8);
	keys.handle_key(28, vk_left, 16);
	keys.handle_key(28, vk_left, 2 | 8); // Option-Left: no binding
	keys.handle_key(28, vk_left, 2 | 16);
	EXPECT_EQ(events, (std::vector<event>{press(k_left_fast), release(k_left_fast), press(k_left), release(k_left),
					      press(k_left_slow), release(k_left_slow)}));
}

TEST_F(Keys, AKeyUpReleasesItsBindingWhenTheFocusTakesItOrInSubWindow1000)
{
	// Q is held through its binding; then a field takes the focus and so
	// the key-up.
	keys.handle_key('q', vk_q, 8);
	int chars[64], vkeys[64], flags[64], count = 0;
	long ids[64];
	BTN_register_focus(7, chars, vkeys, flags, ids, &count, 64, k_accept_text_field, 1);
	EXPECT_EQ(keys.handle_key('q', vk_q, 16), 1);
	keys.run_repeat_keys();
	EXPECT_EQ(events, (std::vector<event>{press(k_pan_left), release(k_pan_left)}));

	// Left is held; the save sub-window starts; the key-up comes there.
	BTN_unfocus_any();
	events.clear();
	keys.handle_key(28, vk_left, 8);
	wins.cur_win = 1000;
	keys.handle_key(28, vk_left, 16);
	keys.run_repeat_keys();
	EXPECT_EQ(events, (std::vector<event>{press(k_left), release(k_left)}));
	for (const key_binding& b : keys.bindings)
		EXPECT_EQ(b.held, 0);
}

TEST_F(Keys, ReturnGoesThroughTheBindingsAndAKeyOfNoVirtualKeyTouchesNone)
{
	// No binding has Return; the walk runs and finds none.
	keys.handle_key(13, vk_return, 8);
	EXPECT_TRUE(events.empty());
	// Text typed without a key: the character, nothing else.
	keys.handle_key(0xE9, 0, 8);
	EXPECT_EQ(mnw.typed_char, 13) << "a character above 127 is not stored";
	keys.handle_key('x', 0, 8);
	EXPECT_EQ(mnw.typed_char, 'x');
	EXPECT_TRUE(events.empty());
}

} // namespace
