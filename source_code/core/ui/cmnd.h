#ifndef CMND_H
#define CMND_H

// The registry of the program's named commands, built from a constant table
// before the program's entry runs. Carrying a command out does nothing here;
// a listener, when one is set, is told of every press, repeat and release.
//
// The lower layers reach the registry through the entries cmnd_get_all and
// cmnd_get_cmds_in_path of core/utils/UTL_shell.h, which the shell points
// here at start-up (MACIBM_install_handlers).

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct cmnd_handler;

enum { k_cmnd_count = 41 };

// Which operation a listener is told of.
enum cmnd_event_t { cmnd_event_press_one, cmnd_event_press_always, cmnd_event_release_one };

class cmnd_class {
public:
	cmnd_class();

	// The number of the command with exactly that path (byte for byte); 0
	// when there is none, which is also "sim/none/none".
	int get_cmnd_by_name(const std::string& path) const;
	// The distinct next path components under `prefix`, in order of first
	// appearance; a folder component keeps its trailing '/'.
	void get_cmds_in_path(const std::string& prefix, std::vector<std::string>& out) const;

	// A key binding pressed (once), held (every frame) and released. They
	// carry nothing out; the listener sees them.
	void press_one(int command);
	void press_always(int command);
	void release_one(int command);
	// Once per frame from the end-of-frame hook; nothing to refresh.
	void refresh_all_HACK() {}

	// Null in the program; tests set it to watch the key bindings.
	std::function<void(cmnd_event_t event, int command)> listener;

	std::vector<std::string> enum_names;
	std::vector<std::string> paths;
	std::vector<std::string> descriptions;
	std::vector<int> kinds;
	std::vector<cmnd_handler*> handlers;
	std::vector<int> int_slots;
	std::vector<float> float_slots;
	std::vector<float> float_slots2;
	std::unordered_map<std::string, int> path_index;
};

// One row of the built-in table: the registry reads the first four columns,
// the key bindings the path, key and modifier columns (a key of 0: no
// binding).
struct default_command {
	const char* enum_name;
	const char* path;
	const char* description;
	int kind;
	int key;       // virtual key code, 0 for none
	int modifiers; // 1 Shift, 4 Control or Command
};

extern const default_command default_commands[k_cmnd_count];
extern cmnd_class cmnd;

#endif
