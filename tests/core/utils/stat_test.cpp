/*
 * Exercises the stat registry, the remote command list, the broadcaster, int_rand and the
 * typeinfo-driven property and dump code. A stat built during static initialization is registered
 * only once init_stats runs, while a stat built afterwards registers at construction. Remote
 * commands take ids from a shared counter and go onto the front of a linked list. The record
 * layouts are described by fieldinfo_t tables of offsets and sizes, and both UTL_pod_interface and
 * the dump printers walk those tables.
 */
#include <gtest/gtest.h>

#include "core/types/hl_math.h"
#include "core/utils/UTL_stat.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

int g_published = 0;
// Built during static initialization, before init_stats has run in this process, so the first test
// can see it go from pending to registered.
UTL_stat g_early(&g_published, "test/early", 2);

TEST(Stat, RegistersBeforeAndAfterStartUp)
{
	EXPECT_FALSE(UTL_stat::is_registered(&g_early));
	UTL_stat::init_stats();
	EXPECT_TRUE(UTL_stat::is_registered(&g_early));
	// Made after init_stats, so it registers at once; with no pointer given, the stat provides its
	// own float holding the 3.0f start value.
	UTL_stat late("test/late", 5, 3.0f);
	EXPECT_TRUE(UTL_stat::is_registered(&late));
	EXPECT_EQ(*late.float_ptr, 3.0f);
	EXPECT_EQ(g_early.int_ptr, &g_published);
	// The registry's own tunable is there too.
	const UTL_stat* kill = UTL_stat::find("perf/kill_counters");
	ASSERT_NE(kill, nullptr);
	EXPECT_EQ(kill->type, 5);
	EXPECT_EQ(*kill->float_ptr, 0.0f);
}

void nothing() {}

TEST(Stat, RemoteCommandsNumberInOrder)
{
	// free_id is the next id to hand out, and each command takes it and moves it on by one. The
	// newest command becomes the head of cmd_list, and its next points at the older one.
	const int first = UTL_remote_cmd::free_id;
	UTL_remote_cmd a("a", nothing);
	UTL_remote_cmd b("b", nothing);
	EXPECT_EQ(a.id, first);
	EXPECT_EQ(b.id, first + 1);
	EXPECT_EQ(UTL_remote_cmd::cmd_list, &b);
	EXPECT_EQ(b.next, &a);
}

struct Leaver : UTL_listener {
	UTL_broadcaster* from = nullptr;
	int calls = 0;
	// Removing itself inside receive changes the list while BroadcastMessage is walking it; the
	// test passes only if each of the three listeners is still called exactly once.
	void receive(long, long) override
	{
		++calls;
		from->remove_listener(this);
	}
};

TEST(Stat, ListenerMayRemoveItselfDuringBroadcast)
{
	UTL_broadcaster b;
	Leaver l1, l2, l3;
	for (Leaver* l : {&l1, &l2, &l3}) {
		l->from = &b;
		b.add_listener(l);
	}
	b.BroadcastMessage(1, 2);
	EXPECT_EQ(l1.calls + l2.calls + l3.calls, 3);
	EXPECT_TRUE(b.listeners.empty());
}

TEST(IntRand, RangeAndFixedPoint)
{
	EXPECT_EQ(int_rand(3, 3), 3);
	for (int i = 0; i < 1000; ++i) {
		const int v = int_rand(0, 9);
		ASSERT_GE(v, 0);
		ASSERT_LE(v, 9);
	}
}

TEST(IntRandDeathTest, ReversedRangeIsFatal)
{
	// A reversed range ends the process with exit code 1 and this message, so it has to run as a
	// death test.
	EXPECT_EXIT(int_rand(5, 1), testing::ExitedWithCode(1), "int rand range negative!");
}

struct inner_rec {
	int a;
};
struct outer_rec {
	int count;
	inner_rec inner;
};
// Each entry gives the name, the type tag, the offset and the size; the fifth value is the array
// count (0 for a single value), and the sixth is the nested typeinfo_t for struct fields or the
// enuminfo_t for enum fields.
const fieldinfo_t k_inner_fields[] = {{"a", ti_int, offsetof(inner_rec, a), sizeof(int), 0, nullptr, 0, 9, 0, 0}};
const typeinfo_t k_inner_info = {"inner_rec", sizeof(inner_rec), 1, k_inner_fields};
const fieldinfo_t k_outer_fields[] = {
	{"count", ti_int, offsetof(outer_rec, count), sizeof(int), 0, nullptr, 0, 100, 0, 0},
	{"inner", ti_struct, offsetof(outer_rec, inner), sizeof(inner_rec), 0, &k_inner_info, 0, 0, 0, 0}};
// The field count 2 matches the length of k_outer_fields.
const typeinfo_t k_outer_info = {"outer_rec", sizeof(outer_rec), 2, k_outer_fields};

struct resolving_pod : UTL_pod_interface {
	using UTL_pod_interface::UTL_pod_interface;
	// The plain interface reports no property for a nested record; this override claims success
	// and appends to the name, which shows the name is already set to "inner" before the call.
	bool resolve_nested(const fieldinfo_t&, void*, UTL_property_info& out) override
	{
		out.name += " (resolved)";
		return true;
	}
};

// A nested record is a property only where the interface can resolve it.
TEST(Stat, NestedRecordsArePropertiesOnlyWhenResolved)
{
	outer_rec rec{3, {4}};
	UTL_property_info info;
	UTL_pod_interface plain(&k_outer_info, &rec);
	// Index 0 is the int field count: kind 1, with value pointing into rec itself.
	EXPECT_TRUE(plain.get_nth_property(0, 0, info));
	EXPECT_EQ(info.kind, 1);
	EXPECT_EQ(info.value, &rec.count);
	EXPECT_FALSE(plain.get_nth_property(1, 0, info));
	resolving_pod resolving(&k_outer_info, &rec);
	EXPECT_TRUE(resolving.get_nth_property(1, 0, info));
	EXPECT_EQ(info.name, "inner (resolved)");
	// Index 2 lies past both fields, so even the resolving interface fails.
	EXPECT_FALSE(resolving.get_nth_property(2, 0, info));
}

// ---------------------------------------------------------------------------
// The debug printers

enum dump_colour { dump_red = 1, dump_green = 7 };
const char* const k_colour_names[] = {"red", "green"};
const int k_colour_values[] = {dump_red, dump_green};
const enuminfo_t k_colour_info = {"colour", 2, k_colour_names, k_colour_values};

struct dump_rec {
	int n;
	float f;
	char s[8];
	int e;
	inner_rec in;
	int arr[2];
	inner_rec* p;
};
const fieldinfo_t k_dump_fields[] = {
	{"n", ti_int, offsetof(dump_rec, n), sizeof(int), 0, nullptr, 0, 0, 0, 0},
	{"f", ti_float, offsetof(dump_rec, f), sizeof(float), 0, nullptr, 0, 0, 0, 0},
	{"s", ti_string, offsetof(dump_rec, s), 8, 0, nullptr, 0, 0, 0, 0},
	{"e", ti_enum, offsetof(dump_rec, e), sizeof(int), 0, &k_colour_info, 0, 0, 0, 0},
	{"in", ti_struct, offsetof(dump_rec, in), sizeof(inner_rec), 0, &k_inner_info, 0, 0, 0, 0},
	{"arr", ti_int, offsetof(dump_rec, arr), sizeof(int), 2, nullptr, 0, 0, 0, 0},
	{"p", ti_struct_ptr, offsetof(dump_rec, p), sizeof(inner_rec*), 0, &k_inner_info, 0, 0, 0, 0}};
const typeinfo_t k_dump_info = {"dump_rec", sizeof(dump_rec), 7, k_dump_fields};

// Captures whatever the printer writes to stdout. The parameter is a plain function pointer, so
// only lambdas that capture nothing can be passed.
std::string printed(void (*print)())
{
	testing::internal::CaptureStdout();
	print();
	return testing::internal::GetCapturedStdout();
}

// The trailer the printers put after each field line, with the field's byte offset.
std::string at(size_t offset)
{
	return " // offset: " + std::to_string(offset) + "\n";
}

TEST(StatDump, TheDeclarationWithNestedRecordsTwoBlanksIn)
{
	const std::string head = "struct dump_rec { // sizeof(dump_rec) == " + std::to_string(sizeof(dump_rec)) + "\n";
	const std::string body = "  xint n;" + at(offsetof(dump_rec, n)) + "  xflt f;" + at(offsetof(dump_rec, f)) +
				 "  xchr s[8];" + at(offsetof(dump_rec, s)) + "  enum colour e;" +
				 at(offsetof(dump_rec, e)) + "  struct inner_rec { // sizeof(inner_rec) == 4\n" +
				 "    xint a;" + at(0) + "  } in;" + at(offsetof(dump_rec, in)) + "  xint arr[2];" +
				 at(offsetof(dump_rec, arr)) + "  struct inner_rec* p;" + at(offsetof(dump_rec, p));
	// With an indent of 16, the top level has no leading blanks and each nesting level adds two.
	// Ints, floats and chars print as xint, xflt and xchr, enums and structs with their type
	// names, and an array with its count.
	EXPECT_EQ(printed([] { dump_typeinfo_indent(&k_dump_info, 16); }), head + body + "};\n");
	// 16 minus the indent in blanks at each level: 6 more for an indent of
	// 10; with 40 no level has any.
	const std::string six(6, ' ');
	std::string shifted;
	// Prefixes every line of the expected text with six blanks.
	for (size_t from = 0, nl; (nl = (head + body).find('\n', from)) != std::string::npos; from = nl + 1)
		shifted += six + (head + body).substr(from, nl + 1 - from);
	EXPECT_EQ(printed([] { dump_typeinfo_indent(&k_dump_info, 10); }), shifted + six + "};\n");
	std::string flat;
	// A blank is dropped whenever flat is empty or ends in a newline, so every leading blank on
	// every line goes while blanks inside a line stay.
	for (const char c : head + body)
		if (c != ' ' || (!flat.empty() && flat.back() != '\n'))
			flat += c;
	EXPECT_EQ(printed([] { dump_typeinfo_indent(&k_dump_info, 40); }), flat + "};\n");
	// A null typeinfo prints nothing at all.
	EXPECT_EQ(printed([] { dump_typeinfo_indent(nullptr, 16); }), "");
}

TEST(StatDump, TheValuesOfARecord)
{
	// Static, because the captureless lambda handed to printed cannot capture a local.
	static dump_rec rec;
	// The eight-byte s receives "abc" with zero fill, green is stored as 7 and prints by name, and
	// the null p prints as "(nil)".
	rec = dump_rec{-3, 2.5f, "abc", dump_green, {9}, {4, 5}, nullptr};
	// Indent 14 gives two leading blanks at the top level (16 - 14) and four inside the nested
	// record; the array prints one line per element, each with its own offset.
	const std::string out = printed([] { dump_data_indent(&k_dump_info, reinterpret_cast<char*>(&rec), 14); });
	const std::string want =
		"  struct dump_rec { // sizeof(dump_rec) == " + std::to_string(sizeof(dump_rec)) + "\n" +
		"    xint n = -3;" + at(offsetof(dump_rec, n)) + "    xflt f = 2.500000;" + at(offsetof(dump_rec, f)) +
		"    xchr s = \"abc\";" + at(offsetof(dump_rec, s)) + "    enum colour e = green;" +
		at(offsetof(dump_rec, e)) + "    struct inner_rec { // sizeof(inner_rec) == 4\n" + "      xint a = 9;" +
		at(0) + "    } in;" + at(offsetof(dump_rec, in)) + "    xint arr[0] = 4;" +
		at(offsetof(dump_rec, arr)) + "    xint arr[1] = 5;" + at(offsetof(dump_rec, arr) + sizeof(int)) +
		"    struct inner_rec* p = (nil);" + at(offsetof(dump_rec, p)) + "  };\n";
	EXPECT_EQ(out, want);

	// An unnamed enumeration value prints as its number; a full string
	// stops at its field's end.
	rec.e = 3;
	// Fills all eight bytes with no terminator, so the printed string has to stop at the field's
	// size.
	memcpy(rec.s, "12345678", 8);
	const std::string again = printed([] { dump_data_indent(&k_dump_info, reinterpret_cast<char*>(&rec), 16); });
	EXPECT_NE(again.find("  enum colour e = 3;"), std::string::npos) << again;
	EXPECT_NE(again.find("  xchr s = \"12345678\";"), std::string::npos) << again;
}

} // namespace
