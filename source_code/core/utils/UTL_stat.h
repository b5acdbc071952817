#ifndef UTL_STAT_H
#define UTL_STAT_H

// Small registries that code declares into at namespace scope: named
// statistics and tunables, named debug commands, a listener broadcast, and
// descriptions of plain records for debug printers and property editors.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

typedef int UTL_stat_type;

class UTL_stat {
public:
	UTL_stat(const char* name, UTL_stat_type type, float initial); // keeps its own value
	UTL_stat(int* value, const char* name, UTL_stat_type type);    // publishes an int
	UTL_stat(float* value, const char* name, UTL_stat_type type);  // publishes a float
	~UTL_stat() {}

	// Moves every statistic registered before start-up into the registry.
	static void init_stats();
	static bool is_registered(const UTL_stat* s);
	// The registered statistic of that name, or null.
	static UTL_stat* find(const std::string& name);
	// The registry's statistics of one kind (empty before init_stats).
	static std::set<UTL_stat*> registered(UTL_stat_type type);
	// All of the registry's statistics, by kind, then by name.
	static std::vector<UTL_stat*> registered_all();

	float value;
	UTL_stat_type type;
	UTL_stat* next;
	float* float_ptr;
	int* int_ptr;
	const char* name;

private:
	void enroll();
};

class UTL_remote_cmd {
public:
	UTL_remote_cmd(const char* name, void (*handler)());
	~UTL_remote_cmd() {}

	static void init_remote_cmds();

	static UTL_remote_cmd* cmd_list; // newest first
	static int free_id;		 // next id, 1 at start

	UTL_remote_cmd* next;
	void (*handler)();
	const char* name;
	int id;
};

void UTL_profiler_init();

class UTL_listener {
public:
	virtual ~UTL_listener() {}
	virtual void receive(long message, long parameter) = 0;
};

class UTL_broadcaster {
public:
	virtual ~UTL_broadcaster() {}
	void add_listener(UTL_listener* l) { listeners.insert(l); }
	void remove_listener(UTL_listener* l) { listeners.erase(l); }
	// Calls every listener in set order; a listener may remove itself.
	void BroadcastMessage(long message, long parameter);

	std::set<UTL_listener*> listeners;
};

class UTL_postcard : public UTL_broadcaster {
public:
	UTL_postcard(long message = 0, long parameter = 0) : message(message), parameter(parameter) {}
	void send() { BroadcastMessage(message, parameter); }

	long message;
	long parameter;
};

// Descriptions of plain records.
enum typeinfo_kind { ti_int = 0, ti_float = 1, ti_string = 2, ti_struct = 3, ti_struct_ptr = 4, ti_enum = 5 };

struct enuminfo_t {
	const char* name;
	int count;
	const char* const* names;
	const int* values;
};

struct typeinfo_t;

struct fieldinfo_t {
	const char* name;
	int kind;
	size_t offset;
	size_t size;
	int array_count; // 0 for a single value
	const void* sub; // typeinfo_t for kinds 3 and 4, enuminfo_t for kind 5
	int int_min, int_max;
	float float_min, float_max;
};

struct typeinfo_t {
	const char* name;
	size_t size;
	int field_count;
	const fieldinfo_t* fields;
};

struct UTL_property_info {
	std::string name;
	int kind; // 1 int, 2 float, 4 string, 5 enumeration, 6 other
	void* value;
	int int_min, int_max;
	float float_min, float_max;
	int decimals;
	std::map<int, std::string> enum_names;
};

// Debug printers of a record described by `info`: its declaration, or the
// values of the record at `data`, to standard output in a C-like form: a line
// "struct <name> { // sizeof(<name>) == <size>", one line per field (array
// elements each on their own) with its offset, nested records inside, and a
// closing "}". The lines start with 16 - `indent` blanks (never fewer than
// 0); fields and nested records are indented by two more. Nothing in the
// program calls them; they are there for the debugger.
void dump_typeinfo_indent(const typeinfo_t* info, int indent);
void dump_data_indent(const typeinfo_t* info, char* data, int indent);

class UTL_pod_interface {
public:
	UTL_pod_interface(const typeinfo_t* info, void* data) : info_(info), data_(data) {}
	virtual ~UTL_pod_interface() {}
	bool get_nth_property(int property, int element, UTL_property_info& out);

protected:
	// Lets a subclass resolve a nested or pointed-to record; the base cannot.
	virtual bool resolve_nested(const fieldinfo_t&, void*, UTL_property_info&) { return false; }

private:
	const typeinfo_t* info_;
	void* data_;
};

#endif
