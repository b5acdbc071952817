#include <gtest/gtest.h>

#include "core/types/hl_math.h"
#include "core/utils/UTL_stat.h"

#include <cstddef>

namespace {

int g_published = 0;
UTL_stat g_early(&g_published, "test/early", 2);

TEST(Stat, RegistersBeforeAndAfterStartUp)
{
	EXPECT_FALSE(UTL_stat::is_registered(&g_early));
	UTL_stat::init_stats();
	EXPECT_TRUE(UTL_stat::is_registered(&g_early));
	UTL_stat late("test/late", 5, 3.0f);
	EXPECT_TRUE(UTL_stat::is_registered(&late));
	EXPECT_EQ(*late.float_ptr, 3.0f);
	EXPECT_EQ(g_early.int_ptr, &g_published);
}

void nothing() {}

TEST(Stat, RemoteCommandsNumberInOrder)
{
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
	EXPECT_EXIT(int_rand(5, 1), testing::ExitedWithCode(1), "int rand range negative!");
}

struct inner_rec {
	int a;
};
struct outer_rec {
	int count;
	inner_rec inner;
};
const fieldinfo_t k_inner_fields[] = {{"a", ti_int, offsetof(inner_rec, a), sizeof(int), 0, nullptr, 0, 9, 0, 0}};
const typeinfo_t k_inner_info = {"inner_rec", sizeof(inner_rec), 1, k_inner_fields};
const fieldinfo_t k_outer_fields[] = {
	{"count", ti_int, offsetof(outer_rec, count), sizeof(int), 0, nullptr, 0, 100, 0, 0},
	{"inner", ti_struct, offsetof(outer_rec, inner), sizeof(inner_rec), 0, &k_inner_info, 0, 0, 0, 0}};
const typeinfo_t k_outer_info = {"outer_rec", sizeof(outer_rec), 2, k_outer_fields};

struct resolving_pod : UTL_pod_interface {
	using UTL_pod_interface::UTL_pod_interface;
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
	EXPECT_TRUE(plain.get_nth_property(0, 0, info));
	EXPECT_EQ(info.kind, 1);
	EXPECT_EQ(info.value, &rec.count);
	EXPECT_FALSE(plain.get_nth_property(1, 0, info));
	resolving_pod resolving(&k_outer_info, &rec);
	EXPECT_TRUE(resolving.get_nth_property(1, 0, info));
	EXPECT_EQ(info.name, "inner (resolved)");
	EXPECT_FALSE(resolving.get_nth_property(2, 0, info));
}

} // namespace
