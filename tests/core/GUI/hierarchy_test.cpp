// The hierarchy editor over a tree of heap nodes: rows, parents, the edits
// with their postcards and selection broadcasts, and the button table.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/GUI/GUI_hierarchy.h"
#include "gui_fakes.h"

using namespace gui_test;

namespace {

// A node owns its children, so deleting one frees its whole subtree. The fixture's unique_ptr root
// therefore frees the tree, and h_erase frees a removed child's descendants too.
struct node {
	std::string name;
	std::vector<node*> kids;
	explicit node(const std::string& n) : name(n) {}
	~node()
	{
		for (node* k : kids)
			delete k;
	}
};

// Only node_type receives handlers in these tests. Setting other_type as the root type leaves the
// root with no handler.
const typeinfo_t node_type = {"node", sizeof(node), 0, nullptr};
const typeinfo_t other_type = {"other", 0, 0, nullptr};

node* as(void* p)
{
	return static_cast<node*>(p);
}

int h_count(void* o, void*)
{
	return int(as(o)->kids.size());
}
std::string h_name(void* o, int i, void*)
{
	return as(o)->kids[size_t(i)]->name;
}
void* h_child(void* o, int i, void*)
{
	return as(o)->kids[size_t(i)];
}
const typeinfo_t* h_child_type(void*, int, void*)
{
	return &node_type;
}

// Duplicates child i at the end (or adds "new" for i == count); refuses
// anything named "fixed".
void* h_dupe(void* o, int i, void*, int* query)
{
	node* n = as(o);
	const bool add = size_t(i) == n->kids.size();
	// In query mode only the permission is written and nothing changes. For an add (i equal to the
	// count) the parent's own name decides, not a child's.
	if (query) {
		*query = add ? n->name != "fixed" : n->kids[size_t(i)]->name != "fixed";
		return nullptr;
	}
	node* made = new node(add ? "new" : n->kids[size_t(i)]->name + "'");
	n->kids.push_back(made);
	return made;
}
// The same, but the copy goes right after its original.
void* h_dupe_beside(void* o, int i, void* ref, int* query)
{
	// The permission check is the one h_dupe uses, so "fixed" is refused here as well.
	if (query)
		return h_dupe(o, i, ref, query);
	node* n = as(o);
	node* made = new node(n->kids[size_t(i)]->name + "'");
	// The copy is inserted at i + 1, which shifts later children up by one. Duplicating B at index
	// 1 in {A, B} gives {A, B, B'}.
	n->kids.insert(n->kids.begin() + i + 1, made);
	return made;
}
void* h_erase(void* o, int i, void*, int* query)
{
	node* n = as(o);
	if (query) {
		*query = n->kids[size_t(i)]->name != "fixed";
		return nullptr;
	}
	// The child is deleted, with its subtree, before its pointer leaves the vector. In query mode
	// the only answer is whether its name is not "fixed".
	delete n->kids[size_t(i)];
	n->kids.erase(n->kids.begin() + i);
	return nullptr;
}
void h_swap(void* o, int a, int b, void*)
{
	std::swap(as(o)->kids[size_t(a)], as(o)->kids[size_t(b)]);
}

gui_hierarchy_handler node_handler()
{
	// Every handler member not set below stays value-initialized. Tests set swap to nullptr to
	// disable the up and down buttons.
	gui_hierarchy_handler h{};
	h.count = h_count;
	h.name = h_name;
	h.child = h_child;
	h.child_type = h_child_type;
	h.dupe = h_dupe;
	h.erase = h_erase;
	h.swap = h_swap;
	return h;
}

// Writes every broadcast and postcard into the journal; optionally reads
// what the editor shows while a postcard goes out.
struct recorder : UTL_listener {
	std::string name;
	gui_hierarchy_contents* reading = nullptr;
	explicit recorder(const std::string& n) : name(n) {}
	// Listeners other than "sel" journal their own name. With reading set, they also read the
	// selection and every row's object while the postcard is being delivered. substr(0, 0) adds no
	// text but still touches each name. The "sel" listener journals the message and the object and
	// type names, e.g. "sel77{A',node}".
	void receive(long message, long parameter) override
	{
		if (name != "sel") {
			note(name);
			if (reading) {
				// Touches every object the editor still names.
				std::string seen;
				if (reading->selection)
					seen += as(reading->selection)->name;
				for (const auto& i : reading->items)
					seen += as(i.object)->name.substr(0, 0);
				note("read" + seen);
			}
			return;
		}
		// parameter holds the address of two pointers: the object first, then its typeinfo.
		void** pair = reinterpret_cast<void**>(parameter);
		note("sel" + std::to_string(message) + "{" + (pair[0] ? as(pair[0])->name : "null") + "," +
		     (pair[1] ? static_cast<const typeinfo_t*>(pair[1])->name : "null") + "}");
	}
};

class Hierarchy : public GuiTest {
protected:
	// The tree is root {A {A1}, B}, with root and A expanded and B collapsed. The message id 77 is
	// what the selection broadcasts carry. The journal is cleared after rebuild_cache, so each
	// test starts with an empty record.
	void SetUp() override
	{
		GuiTest::SetUp();
		root = std::make_unique<node>("root");
		a = new node("A");
		a1 = new node("A1");
		b = new node("B");
		a->kids = {a1};
		root->kids = {a, b};
		hc = std::make_unique<gui_hierarchy_contents>(root.get(), &node_type, 77);
		hc->handlers[&node_type] = node_handler();
		hc->expanded[root.get()] = 1;
		hc->expanded[a] = 1;
		hc->broadcaster.add_listener(&sel);
		hc->before_edit.add_listener(&before);
		hc->after_edit.add_listener(&after);
		hc->rebuild_cache();
		journal().clear();
	}
	// Renders each cached row as "name:depth", in cache order.
	std::vector<std::string> rows()
	{
		std::vector<std::string> out;
		for (const auto& i : hc->items)
			out.push_back(i.name + ":" + std::to_string(i.depth));
		return out;
	}
	// Sets the selection directly, without any broadcast.
	void select(node* n)
	{
		hc->selection = n;
		hc->selection_type = &node_type;
	}

	std::unique_ptr<node> root;
	node *a, *a1, *b;
	std::unique_ptr<gui_hierarchy_contents> hc;
	recorder sel{"sel"}, before{"before"}, after{"after"};
};

TEST_F(Hierarchy, RowsComeEachAfterItsDescendants)
{
	// Children appear last one first, each after its own descendants: B, then A1 at depth 1, then
	// A. That makes A items[2], the parent found for A1. B at the top level and the root itself
	// have no parent row.
	EXPECT_EQ(rows(), (std::vector<std::string>{"B:0", "A1:1", "A:0"}));
	EXPECT_EQ(hc->get_parent_for_item(a1), &hc->items[2]);
	EXPECT_EQ(hc->get_parent_for_item(b), nullptr);
	EXPECT_EQ(hc->get_parent_for_item(root.get()), nullptr);
}

TEST_F(Hierarchy, ACollapsedOrUnregisteredRootGivesNoRows)
{
	// A collapsed root and a root type with no handler both leave the cache empty.
	hc->expanded[root.get()] = 0;
	hc->rebuild_cache();
	EXPECT_TRUE(hc->items.empty());
	hc->expanded[root.get()] = 1;
	hc->root_type = &other_type;
	hc->rebuild_cache();
	EXPECT_TRUE(hc->items.empty());
}

TEST_F(Hierarchy, ARebuildTellsTheTablesAndLosesAHiddenSelection)
{
	fake_widget table("table", nullptr, 0, 0, 1, 1);
	hc->tables.push_back(&table);
	// Collapsing A hides A1, so the rebuild broadcasts a null selection under id 77 and clears it.
	// The table listed in tables ends with repack 12.
	select(a1);
	hc->expanded[a] = 0;
	hc->rebuild_cache();
	EXPECT_EQ(joined(), "sel77{null,null}");
	EXPECT_EQ(table.repack, 12);
	EXPECT_EQ(hc->selection, nullptr);
}

TEST_F(Hierarchy, DeletingTheSelectionBroadcastsNullOnceAndForgetsIt)
{
	select(a);
	before.reading = after.reading = hc.get();
	// Deleting A frees A1 with it. The before postcard still reads A as the selection. The after
	// postcard reads no selection, and only B's row, which adds no text. The broadcast then clears
	// the selection, and A's expanded entry is gone.
	hc->do_delete_now(); // frees A and A1; the after postcard reads what the editor names
	EXPECT_EQ(joined(), "before readA after read sel77{null,null}");
	EXPECT_EQ(rows(), (std::vector<std::string>{"B:0"}));
	EXPECT_EQ(hc->expanded.count(a), 0u);
	EXPECT_EQ(hc->selection, nullptr);
}

TEST_F(Hierarchy, UpOnTheFirstOrDownOnTheLastSendsNothing)
{
	// A is the root's first child and B its last, while A1, an only child, is both. None of these
	// moves runs, so no postcard or broadcast goes out.
	select(a);
	hc->do_up_now();
	select(b);
	hc->do_down_now();
	select(a1); // an only child: both ends
	hc->do_up_now();
	hc->do_down_now();
	EXPECT_EQ(joined(), "");
}

TEST_F(Hierarchy, MovingDownSwapsBetweenThePostcardsAndKeepsTheSelection)
{
	// Down on A swaps it with B between the two postcards. Since rows list children last first,
	// they become A1, A, B. The selection stays A and nothing is broadcast.
	select(a);
	hc->do_down_now();
	EXPECT_EQ(joined(), "before after");
	EXPECT_EQ(rows(), (std::vector<std::string>{"A1:1", "A:0", "B:0"}));
	EXPECT_EQ(hc->selection, a);
	journal().clear();
	hc->do_up_now();
	EXPECT_EQ(rows(), (std::vector<std::string>{"B:0", "A1:1", "A:0"}));
	EXPECT_EQ(joined(), "before after");
}

TEST_F(Hierarchy, DupeSelectsTheCopyWhereverTheHandlerPutIt)
{
	// h_dupe appends A' as the root's last child, so it becomes the first row. With h_dupe_beside,
	// B' goes right after B. In both cases the copy is selected and broadcast with its type.
	select(a);
	hc->do_dupe_now();
	EXPECT_EQ(joined(), "before after sel77{A',node}");
	EXPECT_EQ(rows(), (std::vector<std::string>{"A':0", "B:0", "A1:1", "A:0"}));

	hc->handlers[&node_type].dupe = h_dupe_beside;
	select(b);
	journal().clear();
	hc->do_dupe_now();
	EXPECT_EQ(joined(), "before after sel77{B',node}");
	EXPECT_EQ(as(hc->selection)->name, "B'");
}

TEST_F(Hierarchy, AddUnderACollapsedParentBroadcastsTwice)
{
	// The new child of collapsed B is selected and broadcast, and a second broadcast then clears
	// the selection. With no selection, the next add goes to the root as its last child and
	// becomes the first row, at depth 0.
	select(b); // collapsed: its children are not shown
	hc->do_add_now();
	EXPECT_EQ(joined(), "before after sel77{new,node} sel77{null,null}");
	ASSERT_EQ(b->kids.size(), 1u);

	// Without a selection the root gets the child, shown and selected.
	journal().clear();
	hc->do_add_now();
	EXPECT_EQ(joined(), "before after sel77{new,node}");
	EXPECT_EQ(rows().front(), "new:0");
}

TEST_F(Hierarchy, TheButtonsAreEnabledByTheirEdits)
{
	gui_hierarchy_controller c(root.get(), &node_type, 5);
	c.contents.handlers[&node_type] = node_handler();
	c.contents.expanded[root.get()] = 1;
	c.contents.expanded[a] = 1;
	c.contents.rebuild_cache();
	// Reads commands 0 to 6 as a string of enabled flags, with positions 1 to 5 being delete, add,
	// dup, up and down. Traced for B named "fixed": delete, add and dup turn off because h_erase
	// and h_dupe refuse that name. Up stays on, and down is off because B is last. Without swap,
	// up and down are both off.
	auto enabled = [&c] {
		std::string s;
		for (int cmd = 0; cmd <= 6; ++cmd)
			s += c.is_button_enabled(cmd) ? '1' : '0';
		return s;
	};
	//           0 del add dup up down 6
	EXPECT_EQ(enabled(), "1010001"); // nothing selected: add to the root
	c.contents.selection = a;
	c.contents.selection_type = &node_type;
	EXPECT_EQ(enabled(), "1111011");
	c.contents.selection = b;
	EXPECT_EQ(enabled(), "1111101");
	b->name = "fixed";
	EXPECT_EQ(enabled(), "1000101"); // "fixed" may not be deleted, duplicated or given a child
	b->name = "B";
	c.contents.handlers[&node_type].swap = nullptr;
	EXPECT_EQ(enabled(), "1111001");

	c.contents.handlers[&node_type].swap = h_swap;
	// cmd_up moves the selected B ahead of A. cmd_delete then removes B, leaving one child and no
	// selection.
	c.btn_command_received(gui_hierarchy_controller::cmd_up);
	EXPECT_EQ(root->kids[0], b);
	c.btn_command_received(gui_hierarchy_controller::cmd_delete);
	EXPECT_EQ(root->kids.size(), 1u);
	EXPECT_EQ(c.contents.selection, nullptr);
	c.btn_command_received(0); // nothing
}

} // namespace
