/*
 * Builds the command registry from the constant table and answers lookups by exact path and by
 * path prefix. The global registry copies each row's enum name, path, description and kind into
 * parallel vectors indexed by command number, while the key and modifier columns are read from the
 * table directly. Lookups read those vectors. The press, hold and release calls carry nothing out
 * and only forward the event and command number to the listener when one is set.
 */
#include "core/ui/cmnd.h"

#include <set>

// enum name, command path, description, kind, default key, default modifiers
// (1 Shift, 4 Control). The row index is the command number.
const default_command default_commands[k_cmnd_count] = {
	{"cmnd_nothing", "sim/none/none", "Do nothing at all!", 3, 0, 0},
	{"cmnd_scrshot", "sim/operation/screenshot", "Take a screenshot.", 2, 32, 1},
	{"cmnd_qtim", "sim/operation/video_record_toggle", "Toggle recording of video.", 2, 32, 4},
	{"cmnd_load_acf", "sim/operation/load_aircraft", "Load an airplane.", 2, 0, 0},
	{"cmnd_quit", "sim/operation/quit", "Quit the simulation.", 2, 0, 0},
	{"cmnd_gen_lft", "sim/general/left", "General command: left.", 3, 37, 0},
	{"cmnd_gen_rgt", "sim/general/right", "General command: right.", 3, 39, 0},
	{"cmnd_gen_up", "sim/general/up", "General command: up.", 3, 38, 0},
	{"cmnd_gen_dn", "sim/general/down", "General command: down.", 3, 40, 0},
	{"cmnd_gen_for", "sim/general/forward", "General command: forward.", 3, 185, 0},
	{"cmnd_gen_aft", "sim/general/backward", "General command: backward.", 3, 183, 0},
	{"cmnd_gen_zoom_in", "sim/general/zoom_in", "General command: zoom in.", 3, 176, 0},
	{"cmnd_gen_zoom_out", "sim/general/zoom_out", "General command: zoom out.", 3, 177, 0},
	{"cmnd_gen_fast_lft", "sim/general/left_fast", "General command: left fast.", 3, 37, 1},
	{"cmnd_gen_fast_rgt", "sim/general/right_fast", "General command: right fast.", 3, 39, 1},
	{"cmnd_gen_fast_up", "sim/general/up_fast", "General command: up fast.", 3, 38, 1},
	{"cmnd_gen_fast_dn", "sim/general/down_fast", "General command: down fast.", 3, 40, 1},
	{"cmnd_gen_fast_for", "sim/general/forward_fast", "General command: forward fast.", 3, 185, 1},
	{"cmnd_gen_fast_aft", "sim/general/backward_fast", "General command: backward fast.", 3, 183, 1},
	{"cmnd_gen_fast_zoom_in", "sim/general/zoom_in_fast", "General command: zoom in fast.", 3, 176, 1},
	{"cmnd_gen_fast_zoom_out", "sim/general/zoom_out_fast", "General command: zoom out fast.", 3, 177, 1},
	{"cmnd_gen_slow_lft", "sim/general/left_slow", "General command: left slow.", 2, 37, 4},
	{"cmnd_gen_slow_rgt", "sim/general/right_slow", "General command: right slow.", 2, 39, 4},
	{"cmnd_gen_slow_up", "sim/general/up_slow", "General command: up slow.", 2, 38, 4},
	{"cmnd_gen_slow_dn", "sim/general/down_slow", "General command: down slow.", 2, 40, 4},
	{"cmnd_gen_slow_for", "sim/general/forward_slow", "General command: forward slow.", 2, 185, 4},
	{"cmnd_gen_slow_aft", "sim/general/backward_slow", "General command: backward slow.", 2, 183, 4},
	{"cmnd_gen_slow_zoom_in", "sim/general/zoom_in_slow", "General command: zoom in slow.", 2, 176, 4},
	{"cmnd_gen_slow_zoom_out", "sim/general/zoom_out_slow", "General command: zoom out slow.", 2, 177, 4},
	{"cmnd_rot_up", "sim/general/rot_up", "General command: tilt up.", 3, 82, 0},
	{"cmnd_rot_dn", "sim/general/rot_down", "General command: tilt down.", 3, 70, 0},
	{"cmnd_rot_lft", "sim/general/rot_left", "General command: pan left.", 3, 81, 0},
	{"cmnd_rot_rgt", "sim/general/rot_right", "General command: pan right.", 3, 69, 0},
	{"cmnd_rot_fast_up", "sim/general/rot_up_fast", "General command: tilt up fast.", 3, 82, 1},
	{"cmnd_rot_fast_dn", "sim/general/rot_down_fast", "General command: tilt down fast.", 3, 70, 1},
	{"cmnd_rot_fast_lft", "sim/general/rot_left_fast", "General command: pan left fast.", 3, 81, 1},
	{"cmnd_rot_fast_rgt", "sim/general/rot_right_fast", "General command: pan right fast.", 3, 69, 1},
	{"cmnd_rot_slow_up", "sim/general/rot_up_slow", "General command: tilt up slow.", 2, 82, 4},
	{"cmnd_rot_slow_dn", "sim/general/rot_down_slow", "General command: tilt down slow.", 2, 70, 4},
	{"cmnd_rot_slow_lft", "sim/general/rot_left_slow", "General command: pan left slow.", 2, 81, 4},
	{"cmnd_rot_slow_rgt", "sim/general/rot_right_slow", "General command: pan right slow.", 2, 69, 4},
};

// default_commands is a constant aggregate, so its rows are in place before this constructor runs
// during static initialization.
cmnd_class cmnd;

// Every vector is sized to the table's row count up front, so any command number from 0 to
// k_cmnd_count - 1 indexes all of them. float_slots2 starts at -1, the other slots at 0 or null.
cmnd_class::cmnd_class()
    : enum_names(k_cmnd_count), paths(k_cmnd_count), descriptions(k_cmnd_count), kinds(k_cmnd_count, 0),
      handlers(k_cmnd_count, nullptr), int_slots(k_cmnd_count, 0), float_slots(k_cmnd_count, 0.0f),
      float_slots2(k_cmnd_count, -1.0f)
{
	// Row i becomes command number i; the const char* columns are copied into std::string.
	for (int i = 0; i < k_cmnd_count; ++i) {
		enum_names[i] = default_commands[i].enum_name;
		paths[i] = default_commands[i].path;
		descriptions[i] = default_commands[i].description;
		kinds[i] = default_commands[i].kind;
	}
}

int cmnd_class::get_cmnd_by_name(const std::string& path) const
{
	// An entry in path_index wins over the scan; the constructor leaves the map empty, so only
	// entries added later are found here.
	auto it = path_index.find(path);
	if (it != path_index.end())
		return it->second;
	// The scan returns the first row with that path, so with duplicate paths the lowest number
	// wins.
	for (size_t i = 0; i < paths.size(); ++i)
		if (paths[i] == path)
			return int(i);
	return 0;
}

void cmnd_class::get_cmds_in_path(const std::string& prefix, std::vector<std::string>& out) const
{
	out.clear();
	std::set<std::string> seen;
	for (const std::string& p : paths) {
		// The prefix alone, or a shorter path, yields no component, so an empty remainder is never
		// listed.
		if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0)
			continue;
		// With prefix "sim/", "sim/general/left" gives "general/" (up to and including the slash);
		// with prefix "sim/general/", it gives "left", which has no further slash and runs to the
		// end.
		const size_t slash = p.find('/', prefix.size());
		std::string component = slash == std::string::npos ? p.substr(prefix.size())
								   : p.substr(prefix.size(), slash + 1 - prefix.size());
		// The set drops repeats, and out keeps only the first appearance of each component, so the
		// 36 "sim/general/" rows list "general/" once.
		if (seen.insert(component).second)
			out.push_back(component);
	}
}

void cmnd_class::press_one(int command)
{
	// An empty std::function tests false, so with no listener these calls do nothing.
	if (listener)
		listener(cmnd_event_press_one, command);
}

void cmnd_class::press_always(int command)
{
	if (listener)
		listener(cmnd_event_press_always, command);
}

void cmnd_class::release_one(int command)
{
	if (listener)
		listener(cmnd_event_release_one, command);
}
