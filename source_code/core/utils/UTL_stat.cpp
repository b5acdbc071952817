/*
 * Keeps registries that objects join from their constructors, usually during static
 * initialisation. A statistic is built with a name and a kind, and either its own float or a
 * pointer to a caller's int or float. Before init_stats it is prepended to an intrusive waiting
 * list through `next`; init_stats moves that list into a map of sets keyed by kind, and later
 * statistics go straight into the map. Lookups see only the map. Debug commands push themselves
 * onto a newest-first list; the record printers and the property accessor walk a typeinfo_t field
 * by field, recursing into nested records.
 */
#include "core/utils/UTL_stat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
	// Head of the statistics built before init_stats, newest first, linked through their `next`
	// fields.
	static UTL_stat* head = nullptr;
	return head;
}
int stat_initialized = 0;
int remote_inited = 0;

} // namespace

namespace {

// The profiling switch that would stop the statistics' counters; nothing in
// this program reads it.
UTL_stat s_kill_counters("perf/kill_counters", 5, 0.0f);

} // namespace

// float_ptr points at the object's own `value`, so readers can go through float_ptr for this kind
// and the published-float kind alike.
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
	// Before init_stats the map is not touched, so the map's construction order against other
	// files' statics does not matter here; the waiting list needs only a zero-initialised pointer.
	if (stat_initialized) {
		all_stats()[type].insert(this);
	} else {
		next = waiting();
		waiting() = this;
	}
}

// Calling it again finds an empty list and only sets the flag again. The sets drop repeats, and
// the list's reversed order does not matter.
void UTL_stat::init_stats()
{
	for (UTL_stat* s = waiting(); s; s = s->next)
		all_stats()[s->type].insert(s);
	waiting() = nullptr;
	stat_initialized = 1;
}

// False for a statistic still waiting, so every statistic reads false before init_stats.
bool UTL_stat::is_registered(const UTL_stat* s)
{
	auto it = all_stats().find(s->type);
	return it != all_stats().end() && it->second.count(const_cast<UTL_stat*>(s));
}

// Linear over all kinds in ascending kind order, and within a kind in pointer order, so with
// duplicate names the one returned depends on kind and address. Null before init_stats.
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
	// Returns a copy; later enrolments do not show in it.
	return it == all_stats().end() ? std::set<UTL_stat*>() : it->second;
}

// Each kind's block is sorted by itself, so kinds stay in map order. With kinds 5 and 0, all of
// kind 0 come first, each block in strcmp order of names.
std::vector<UTL_stat*> UTL_stat::registered_all()
{
	std::vector<UTL_stat*> out;
	for (const auto& [type, stats] : all_stats()) {
		const size_t first = out.size();
		out.insert(out.end(), stats.begin(), stats.end());
		std::sort(out.begin() + ptrdiff_t(first), out.end(),
			  [](const UTL_stat* a, const UTL_stat* b) { return strcmp(a->name, b->name) < 0; });
	}
	return out;
}

UTL_remote_cmd* UTL_remote_cmd::cmd_list = nullptr;
int UTL_remote_cmd::free_id = 1;

// Ids count up from 1 in construction order; across files the language leaves that order
// unspecified, so an id can differ between builds.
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

// ---------------------------------------------------------------------------
// Debug printers

namespace {

std::string dump_pad(int indent)
{
	// Indent 0 gives 16 blanks and indent 20 none. The field lines use indent - 2, so at indent 4
	// the header gets 12 blanks and the fields 14.
	return std::string(size_t(indent < 16 ? 16 - indent : 0), ' ');
}

// "name", or "name[i]" for an element of an array field.
std::string dump_field_name(const fieldinfo_t& f, int element)
{
	return f.array_count > 0 ? std::string(f.name) + "[" + std::to_string(element) + "]" : std::string(f.name);
}

const char* dump_enum_value_name(const enuminfo_t* e, int value)
{
	// A null description or an unlisted value gives null, and the caller prints the number.
	for (int i = 0; e && i < e->count; ++i)
		if (e->values[i] == value)
			return e->names[i];
	return nullptr;
}

// The header, the fields and "}" (what follows the brace is the caller's).
void dump_decl(const typeinfo_t* info, int indent)
{
	const std::string pad = dump_pad(indent), in = dump_pad(indent - 2);
	printf("%sstruct %s { // sizeof(%s) == %zd\n", pad.c_str(), info->name, info->name, info->size);
	for (int i = 0; i < info->field_count; ++i) {
		const fieldinfo_t& f = info->fields[i];
		// The declaration shows the array length once, where dump_data prints every element.
		const std::string name = f.array_count > 0
						 ? std::string(f.name) + "[" + std::to_string(f.array_count) + "]"
						 : std::string(f.name);
		switch (f.kind) {
		case ti_int:
			printf("%sxint %s; // offset: %zd\n", in.c_str(), name.c_str(), f.offset);
			break;
		case ti_float:
			printf("%sxflt %s; // offset: %zd\n", in.c_str(), name.c_str(), f.offset);
			break;
		case ti_string:
			printf("%sxchr %s[%zd]; // offset: %zd\n", in.c_str(), name.c_str(), f.size, f.offset);
			break;
		case ti_enum: {
			const enuminfo_t* e = static_cast<const enuminfo_t*>(f.sub);
			printf("%senum %s %s; // offset: %zd\n", in.c_str(), e ? e->name : "?", name.c_str(), f.offset);
			break;
		}
		case ti_struct:
			if (f.sub) {
				// The nested dump ends at "}" with no newline, so the field's name and offset
				// follow it on the same line.
				dump_decl(static_cast<const typeinfo_t*>(f.sub), indent - 2);
				printf(" %s; // offset: %zd\n", name.c_str(), f.offset);
			} else {
				printf("%sstruct ? %s; // offset: %zd\n", in.c_str(), name.c_str(), f.offset);
			}
			break;
		case ti_struct_ptr: {
			const typeinfo_t* t = static_cast<const typeinfo_t*>(f.sub);
			printf("%sstruct %s* %s; // offset: %zd\n", in.c_str(), t ? t->name : "?", name.c_str(),
			       f.offset);
			break;
		}
		default:
			printf("%s? %s; // offset: %zd\n", in.c_str(), name.c_str(), f.offset);
			break;
		}
	}
	printf("%s}", pad.c_str());
}

void dump_data(const typeinfo_t* info, const char* data, int indent)
{
	const std::string pad = dump_pad(indent), in = dump_pad(indent - 2);
	printf("%sstruct %s { // sizeof(%s) == %zd\n", pad.c_str(), info->name, info->name, info->size);
	for (int i = 0; i < info->field_count; ++i) {
		const fieldinfo_t& f = info->fields[i];
		const int count = f.array_count > 0 ? f.array_count : 1;
		for (int k = 0; k < count; ++k) {
			// f.size is one element's size: offset 8, size 4, element 2 reads at 16.
			const size_t offset = f.offset + size_t(k) * f.size;
			const char* at = data + offset;
			const std::string name = dump_field_name(f, k);
			switch (f.kind) {
			case ti_int: {
				int v;
				// memcpy reads the bytes whatever the field's alignment within the record.
				memcpy(&v, at, sizeof v);
				printf("%sxint %s = %d; // offset: %zd\n", in.c_str(), name.c_str(), v, offset);
				break;
			}
			case ti_float: {
				float v;
				memcpy(&v, at, sizeof v);
				printf("%sxflt %s = %f; // offset: %zd\n", in.c_str(), name.c_str(), double(v), offset);
				break;
			}
			case ti_string:
				printf("%sxchr %s = \"%.*s\"; // offset: %zd\n", in.c_str(), name.c_str(),
				       int(strnlen(at, f.size)), at, offset);
				break;
			case ti_enum: {
				int v;
				memcpy(&v, at, sizeof v);
				const enuminfo_t* e = static_cast<const enuminfo_t*>(f.sub);
				const char* value = dump_enum_value_name(e, v);
				const std::string text = value ? value : std::to_string(v);
				printf("%senum %s %s = %s; // offset: %zd\n", in.c_str(), e ? e->name : "?",
				       name.c_str(), text.c_str(), offset);
				break;
			}
			case ti_struct:
				if (f.sub) {
					dump_data(static_cast<const typeinfo_t*>(f.sub), at, indent - 2);
					printf(" %s; // offset: %zd\n", name.c_str(), offset);
				} else {
					printf("%sstruct ? %s; // offset: %zd\n", in.c_str(), name.c_str(), offset);
				}
				break;
			case ti_struct_ptr: {
				// The target is not followed: records may point at each
				// other.
				const void* p = nullptr;
				// A field narrower than a pointer prints as null instead of reading past it.
				if (f.size >= sizeof p)
					memcpy(&p, at, sizeof p);
				const typeinfo_t* t = static_cast<const typeinfo_t*>(f.sub);
				printf("%sstruct %s* %s = %p; // offset: %zd\n", in.c_str(), t ? t->name : "?",
				       name.c_str(), p, offset);
				break;
			}
			default:
				printf("%s? %s; // offset: %zd\n", in.c_str(), name.c_str(), offset);
				break;
			}
		}
	}
	printf("%s}", pad.c_str());
}

} // namespace

void dump_typeinfo_indent(const typeinfo_t* info, int indent)
{
	if (!info)
		return;
	dump_decl(info, indent);
	printf(";\n");
}

void dump_data_indent(const typeinfo_t* info, char* data, int indent)
{
	if (!info || !data)
		return;
	dump_data(info, data, indent);
	printf(";\n");
}

bool UTL_pod_interface::get_nth_property(int property, int element, UTL_property_info& out)
{
	if (!info_ || property < 0 || property >= info_->field_count)
		return false;
	const fieldinfo_t& f = info_->fields[property];
	// A single value has exactly one element, index 0.
	const int count = f.array_count > 0 ? f.array_count : 1;
	if (element < 0 || element >= count)
		return false;
	// The same element address rule as dump_data: offset plus element times element size.
	char* at = static_cast<char*>(data_) + f.offset + size_t(element) * f.size;

	// Resets everything so nothing from an earlier call, such as enum_names, survives into this
	// one.
	out = UTL_property_info();
	out.name = f.array_count > 0 ? std::string(f.name) + "[" + std::to_string(element) + "]" : f.name;
	out.value = at;
	out.int_min = f.int_min;
	out.int_max = f.int_max;
	out.float_min = f.float_min;
	out.float_max = f.float_max;
	switch (f.kind) {
	case ti_int:
		out.kind = 1;
		return true;
	case ti_float:
		out.kind = 2;
		out.decimals = 3;
		return true;
	case ti_string:
		out.kind = 4;
		return true;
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
		// With the base class's resolve_nested this is always false, so struct fields only exist
		// through a subclass.
		return resolve_nested(f, at, out);
	default:
		// Unknown kinds still count as existing properties, unlike struct kinds.
		out.kind = 6;
		return true;
	}
}
