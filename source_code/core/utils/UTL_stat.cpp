#include "core/utils/UTL_stat.h"

#include <cstdio>
#include <string>

namespace {

// Function-level statics so that statistics declared in other files' static
// initialisers always find the registry built.
std::map<UTL_stat_type, std::set<UTL_stat*>>& all_stats()
{
	static std::map<UTL_stat_type, std::set<UTL_stat*>> stats;
	return stats;
}
UTL_stat*& waiting()
{
	static UTL_stat* head = nullptr;
	return head;
}
int stat_initialized = 0;
int remote_inited = 0;

} // namespace

UTL_stat::UTL_stat(const char* n, UTL_stat_type t, float initial)
	: value(initial), type(t), next(nullptr), float_ptr(&value), int_ptr(nullptr), name(n)
{
	enroll();
}

UTL_stat::UTL_stat(int* v, const char* n, UTL_stat_type t)
	: value(0), type(t), next(nullptr), float_ptr(nullptr), int_ptr(v), name(n)
{
	enroll();
}

UTL_stat::UTL_stat(float* v, const char* n, UTL_stat_type t)
	: value(0), type(t), next(nullptr), float_ptr(v), int_ptr(nullptr), name(n)
{
	enroll();
}

void UTL_stat::enroll()
{
	if (stat_initialized) {
		all_stats()[type].insert(this);
	} else {
		next = waiting();
		waiting() = this;
	}
}

void UTL_stat::init_stats()
{
	for (UTL_stat* s = waiting(); s; s = s->next)
		all_stats()[s->type].insert(s);
	waiting() = nullptr;
	stat_initialized = 1;
}

bool UTL_stat::is_registered(const UTL_stat* s)
{
	auto it = all_stats().find(s->type);
	return it != all_stats().end() && it->second.count(const_cast<UTL_stat*>(s));
}

UTL_stat* UTL_stat::find(const std::string& name)
{
	for (const auto& [type, stats] : all_stats())
		for (UTL_stat* s : stats)
			if (name == s->name)
				return s;
	return nullptr;
}

std::set<UTL_stat*> UTL_stat::registered(UTL_stat_type t)
{
	auto it = all_stats().find(t);
	return it == all_stats().end() ? std::set<UTL_stat*>() : it->second;
}

UTL_remote_cmd* UTL_remote_cmd::cmd_list = nullptr;
int UTL_remote_cmd::free_id = 1;

UTL_remote_cmd::UTL_remote_cmd(const char* n, void (*h)()) : next(cmd_list), handler(h), name(n), id(free_id++)
{
	cmd_list = this;
}

void UTL_remote_cmd::init_remote_cmds()
{
	remote_inited = 1;
}

void UTL_profiler_init() {}

void UTL_broadcaster::BroadcastMessage(long message, long parameter)
{
	// Step to the next listener before calling, so a listener may remove itself.
	for (auto it = listeners.begin(); it != listeners.end();) {
		UTL_listener* l = *it;
		++it;
		l->receive(message, parameter);
	}
}

bool UTL_pod_interface::get_nth_property(int property, int element, UTL_property_info& out)
{
	if (!info_ || property < 0 || property >= info_->field_count)
		return false;
	const fieldinfo_t& f = info_->fields[property];
	const int count = f.array_count > 0 ? f.array_count : 1;
	if (element < 0 || element >= count)
		return false;
	char* at = static_cast<char*>(data_) + f.offset + size_t(element) * f.size;

	out = UTL_property_info();
	out.name = f.array_count > 0 ? std::string(f.name) + "[" + std::to_string(element) + "]" : f.name;
	out.value = at;
	out.int_min = f.int_min;
	out.int_max = f.int_max;
	out.float_min = f.float_min;
	out.float_max = f.float_max;
	switch (f.kind) {
	case ti_int: out.kind = 1; return true;
	case ti_float: out.kind = 2; out.decimals = 3; return true;
	case ti_string: out.kind = 4; return true;
	case ti_enum: {
		out.kind = 5;
		if (const enuminfo_t* e = static_cast<const enuminfo_t*>(f.sub))
			for (int i = 0; i < e->count; ++i)
				out.enum_names[e->values[i]] = e->names[i];
		return true;
	}
	case ti_struct:
	case ti_struct_ptr:
		// Only a subclass knows such a record: the property exists when
		// it could resolve it.
		out.kind = 6;
		return resolve_nested(f, at, out);
	default:
		out.kind = 6;
		return true;
	}
}
