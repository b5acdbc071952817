// The command registry: lookup by path, listing under a prefix, the table the
// key bindings are read from, the listener and the entries the lower layers
// call.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/ui/cmnd.h"
#include "core/ui/hl_init.h"
#include "core/utils/UTL_shell.h"

namespace {

TEST(Commands, BuiltFromTheTableBeforeTheEntry)
{
	// `cmnd` is the registry static initialisation built.
	for (const std::vector<std::string>* v : {&cmnd.enum_names, &cmnd.paths, &cmnd.descriptions})
		EXPECT_EQ(v->size(), size_t(k_cmnd_count));
	EXPECT_EQ(cmnd.kinds.size(), size_t(k_cmnd_count));
	for (int i = 0; i < k_cmnd_count; ++i) {
		EXPECT_EQ(cmnd.enum_names[i], default_commands[i].enum_name);
		EXPECT_EQ(cmnd.paths[i], default_commands[i].path);
		EXPECT_EQ(cmnd.descriptions[i], default_commands[i].description);
		EXPECT_EQ(cmnd.kinds[i], default_commands[i].kind);
		EXPECT_EQ(cmnd.handlers[i], nullptr);
		EXPECT_EQ(cmnd.int_slots[i], 0);
		EXPECT_EQ(cmnd.float_slots[i], 0.0f);
		EXPECT_EQ(cmnd.float_slots2[i], -1.0f);
	}
	EXPECT_TRUE(cmnd.path_index.empty());
	EXPECT_EQ(cmnd.enum_names[40], "cmnd_rot_slow_rgt");
	EXPECT_EQ(cmnd.descriptions[1], "Take a screenshot.");
}

TEST(Commands, LookupByPath)
{
	const std::pair<const char*, int> cases[] = {
		{"sim/general/left", 5},
		{"SIM/GENERAL/LEFT", 0}, // byte for byte
		{"sim/general/Left", 0},
		{"sim/none/none", 0},
		{"sim/operation/screenshot", 1},
		{"sim/operation/quit", 4},
		{"sim/general/rot_right_slow", 40},
		{"sim/general/lef", 0}, // a prefix is not the path
		{"sim/general/left/", 0},
		{"sim/general/left ", 0},
		{"sim/", 0},
		{"", 0},
	};
	for (const auto& [path, number] : cases)
		EXPECT_EQ(cmnd.get_cmnd_by_name(path), number) << path;
	for (int i = 0; i < k_cmnd_count; ++i)
		EXPECT_EQ(cmnd.get_cmnd_by_name(default_commands[i].path), i) << i;
}

TEST(Commands, PathIndexIsConsultedFirst)
{
	cmnd_class c;
	c.path_index["sim/general/left"] = 9;
	c.path_index["plugin/own"] = 12;
	EXPECT_EQ(c.get_cmnd_by_name("sim/general/left"), 9);
	EXPECT_EQ(c.get_cmnd_by_name("plugin/own"), 12);
	EXPECT_EQ(c.get_cmnd_by_name("sim/general/right"), 6);
}

TEST(Commands, ListingUnderAPrefix)
{
	std::vector<std::string> general;
	for (int i = 5; i < k_cmnd_count; ++i)
		general.push_back(std::string(default_commands[i].path).substr(12));
	ASSERT_EQ(general.size(), 36u);
	EXPECT_EQ(general.front(), "left");
	EXPECT_EQ(general.back(), "rot_right_slow");

	const std::pair<std::string, std::vector<std::string>> cases[] = {
		{"", {"sim/"}},
		{"sim", {"/"}},
		{"sim/", {"none/", "operation/", "general/"}},
		{"sim/operation/", {"screenshot", "video_record_toggle", "load_aircraft", "quit"}},
		{"sim/general/", general},
		{"sim/general/left", {"_fast", "_slow"}}, // the whole path itself yields nothing
		{"sim/general/rot_right_slow", {}},
		{"sim/none/none", {}},
		{"sim/General/", {}},
		{"nothing/here", {}},
	};
	for (const auto& [prefix, want] : cases) {
		std::vector<std::string> out = {"left over"};
		cmnd.get_cmds_in_path(prefix, out);
		EXPECT_EQ(out, want) << "'" << prefix << "'";
	}
}

TEST(Commands, TableGivesTheKeyBindingsInOrder)
{
	// The key handler keeps the rows with a key, in table order: 38 of them,
	// each reaching its own command by path.
	std::vector<int> bound;
	std::set<std::pair<int, int>> chords;
	for (int i = 0; i < k_cmnd_count; ++i) {
		const default_command& row = default_commands[i];
		if (row.key == 0) {
			EXPECT_EQ(row.modifiers, 0) << i;
			continue;
		}
		bound.push_back(i);
		EXPECT_EQ(cmnd.get_cmnd_by_name(row.path), i) << row.path;
		EXPECT_TRUE(row.modifiers == 0 || row.modifiers == 1 || row.modifiers == 4) << i;
		// One command per key and modifiers, so a key-down presses at most one.
		EXPECT_TRUE(chords.insert({row.key, row.modifiers}).second) << row.path;
	}
	ASSERT_EQ(bound.size(), 38u);
	EXPECT_EQ(bound.front(), 1);
	EXPECT_EQ(bound[1], 2);
	EXPECT_EQ(bound[2], 5); // "load_aircraft" and "quit" have no key
	EXPECT_EQ(bound.back(), 40);

	// Shift+Space takes a screenshot; Space alone is bound to nothing.
	EXPECT_EQ(chords.count({32, 0}), 0u);
	EXPECT_EQ(default_commands[1].key, 32);
	EXPECT_EQ(default_commands[1].modifiers, 1);
	// Left alone, with Shift and with Control.
	EXPECT_EQ(std::string(default_commands[5].path), "sim/general/left");
	EXPECT_EQ(std::string(default_commands[13].path), "sim/general/left_fast");
	EXPECT_EQ(std::string(default_commands[21].path), "sim/general/left_slow");
	for (int i : {5, 13, 21})
		EXPECT_EQ(default_commands[i].key, 37);
}

TEST(Commands, ListenerSeesPressesRepeatsAndReleases)
{
	cmnd_class c;
	c.press_one(1); // no listener: nothing happens
	c.release_one(1);

	std::vector<std::pair<cmnd_event_t, int>> seen;
	c.listener = [&](cmnd_event_t e, int command) { seen.push_back({e, command}); };
	c.press_one(1);
	c.press_always(1);
	c.press_always(1);
	c.release_one(1);
	c.refresh_all_HACK();
	const std::vector<std::pair<cmnd_event_t, int>> want = {{cmnd_event_press_one, 1},
								{cmnd_event_press_always, 1},
								{cmnd_event_press_always, 1},
								{cmnd_event_release_one, 1}};
	EXPECT_EQ(seen, want);
}

TEST(Commands, LowerLayersReachTheRegistryThroughTheShellEntries)
{
	std::vector<std::string> paths = {"x"}, descriptions = {"y"}, names = {"z"};
	MACIBM_set_handlers(MACIBM_handlers());
	cmnd_get_all(paths, descriptions); // no shell yet: an empty registry
	EXPECT_TRUE(paths.empty());
	EXPECT_TRUE(descriptions.empty());

	MACIBM_install_handlers();
	cmnd_get_all(paths, descriptions);
	EXPECT_EQ(paths, cmnd.paths);
	EXPECT_EQ(descriptions, cmnd.descriptions);
	cmnd_get_cmds_in_path("sim/operation/", names);
	EXPECT_EQ(names, (std::vector<std::string>{"screenshot", "video_record_toggle", "load_aircraft", "quit"}));
	MACIBM_set_handlers(MACIBM_handlers());
}

} // namespace
