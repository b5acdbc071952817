#ifndef CMND_H
#define CMND_H

// The registry of the program's named commands, built from a constant table
// before the program's entry runs. Carrying a command out does nothing here.

#include <string>
#include <unordered_map>
#include <vector>

struct cmnd_handler;

class cmnd_class {
public:
	cmnd_class();

	int get_cmnd_by_name(const std::string& path) const;
	// The distinct next path components under `prefix`, in order of first
	// appearance; a folder component keeps its trailing '/'.
	void get_cmds_in_path(const std::string& prefix, std::vector<std::string>& out) const;

	void press_one(int) {}
	void press_always(int) {}
	void release_one(int) {}
	void refresh_all_HACK() {}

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

struct default_command {
	const char* enum_name;
	const char* path;
	const char* description;
	int kind;
	int key;
	int modifiers;
};

extern const default_command default_commands[41];
extern cmnd_class cmnd;

#endif
