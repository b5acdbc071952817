// The hierarchy editor.

#include "core/GUI/GUI_hierarchy.h"

#include <algorithm>

// The selection starts empty; `selection_message` is the message id that every later selection
// broadcast uses.
gui_hierarchy_contents::gui_hierarchy_contents(void* root_, const typeinfo_t* root_type_, long selection_message_)
    : root(root_), root_type(root_type_), selection(nullptr), selection_type(nullptr),
      selection_message(selection_message_)
{
}

// Looks a handler up by the type pointer. It returns null for a type that has no handler, and
// callers then treat that object as having no rows or edits.
const gui_hierarchy_handler* gui_hierarchy_contents::handler_of(const typeinfo_t* type) const
{
	const auto h = handlers.find(type);
	return h == handlers.end() ? nullptr : &h->second;
}

void gui_hierarchy_contents::broadcast_selection()
{
	// Listeners get the address of this stack array of two pointers, the object and then its type.
	// It is valid only while the broadcast runs.
	void* pair[2] = {selection, const_cast<typeinfo_t*>(selection_type)};
	broadcaster.BroadcastMessage(selection_message, reinterpret_cast<long>(pair));
}

void gui_hierarchy_contents::select(void* object, const typeinfo_t* type)
{
	// The type is stored even when the object is unchanged, but only a change of object sends the
	// broadcast.
	const bool changed = object != selection;
	selection = object;
	selection_type = type;
	if (changed)
		broadcast_selection();
}

// ---------------------------------------------------------------------------
// Rows

void gui_hierarchy_contents::rebuild_cache_recursive(const std::string& name, void* object, const typeinfo_t* type,
						     int depth)
{
	// An object whose type has no handler gets no row, and neither does anything below it.
	const gui_hierarchy_handler* found = handler_of(type);
	if (!found)
		return;
	const gui_hierarchy_handler h = *found;
	// The root is entered at depth -1, so it gets no row and its children are at depth 0.
	if (depth >= 0)
		items.push_back(hierarchy_item_t{name, object, type, depth});
	// Children are visited only when the handler can count them and the object is marked expanded.
	// `operator[]` records an unseen object as not expanded.
	if (!h.count || !expanded[object])
		return;
	const int n = h.count(object, h.ref);
	for (int i = 0; i < n; ++i) {
		const std::string child_name = h.name(object, i, h.ref);
		void* child = h.child(object, i, h.ref);
		const typeinfo_t* child_type = h.child_type(object, i, h.ref);
		rebuild_cache_recursive(child_name, child, child_type, depth + 1);
	}
}

void gui_hierarchy_contents::rebuild_cache()
{
	items.clear();
	rebuild_cache_recursive(std::string(), root, root_type, -1);
	// Rows were pushed parent first. Reversing puts each row after all its descendants. For
	// example, A (expanded, child A1) and B push A(0), A1(1), B(0), which then read B(0), A1(1),
	// A(0).
	std::reverse(items.begin(), items.end());
	if (selection) {
		const bool shown = std::any_of(items.begin(), items.end(),
					       [this](const hierarchy_item_t& i) { return i.object == selection; });
		// A selection left without a row, because it was collapsed away or removed, is cleared and
		// announced.
		if (!shown) {
			selection = nullptr;
			selection_type = nullptr;
			broadcast_selection();
		}
	}
	notify_row_col_count_changed();
}

gui_hierarchy_contents::hierarchy_item_t* gui_hierarchy_contents::get_parent_for_item(void* object)
{
	size_t i = 0;
	while (i < items.size() && items[i].object != object)
		++i;
	// Depth 0 means the parent is the root, which has no row.
	if (i == items.size() || items[i].depth == 0)
		return nullptr;
	const int parent_depth = items[i].depth - 1;
	// In the reversed order, a row's parent is the first later row one level up. Any siblings in
	// between are at the same depth or deeper. In B, A1, A, the parent of A1 is A.
	for (size_t j = i + 1; j < items.size(); ++j)
		if (items[j].depth == parent_depth)
			return &items[j];
	return nullptr;
}

// ---------------------------------------------------------------------------
// Edits

int gui_hierarchy_contents::index_of(const gui_hierarchy_handler& h, void* parent, void* object, int hint)
{
	if (!h.count || !object)
		return -1;
	const int n = h.count(parent, h.ref);
	// The hint is tried first; otherwise the first matching child wins.
	if (hint >= 0 && hint < n && h.child(parent, hint, h.ref) == object)
		return hint;
	for (int i = 0; i < n; ++i)
		if (h.child(parent, i, h.ref) == object)
			return i;
	return -1;
}

bool gui_hierarchy_contents::find_place(edit_place& out)
{
	if (!selection)
		return false;
	// The parent is the selection's parent row, or the root when there is none.
	if (hierarchy_item_t* p = get_parent_for_item(selection)) {
		out.parent = p->object;
		out.parent_type = p->type;
	} else {
		out.parent = root;
		out.parent_type = root_type;
	}
	const gui_hierarchy_handler* h = handler_of(out.parent_type);
	if (!h || !h->count)
		return false;
	out.handler = *h;
	out.count = h->count(out.parent, h->ref);
	out.index = index_of(*h, out.parent, selection, -1);
	// Fails when the selection is not found among that parent's children.
	return out.index >= 0;
}

bool gui_hierarchy_contents::can_dupe_now()
{
	edit_place p;
	if (!find_place(p) || !p.handler.dupe)
		return false;
	int query = 0;
	// This is a probe: the answer is read back from `query`, and zero or an untouched value means
	// not possible. The do methods pass null instead.
	p.handler.dupe(p.parent, p.index, p.handler.ref, &query);
	return query != 0;
}

bool gui_hierarchy_contents::can_delete_now()
{
	edit_place p;
	if (!find_place(p) || !p.handler.erase)
		return false;
	int query = 0;
	p.handler.erase(p.parent, p.index, p.handler.ref, &query);
	return query != 0;
}

void gui_hierarchy_contents::do_down_now()
{
	edit_place p;
	// The last child cannot move down. For example, with count 3 an index of 2 returns here.
	if (!find_place(p) || !p.handler.swap || p.index >= p.count - 1)
		return;
	const gui_hierarchy_handler& h = p.handler;
	// The edit is always bracketed by the before and after postcards.
	before_edit.send();
	h.swap(p.parent, p.index, p.index + 1, h.ref);
	after_edit.send();
	rebuild_cache();
	// The selection follows the moved child to its new index.
	select(h.child(p.parent, p.index + 1, h.ref), h.child_type(p.parent, p.index + 1, h.ref));
}

void gui_hierarchy_contents::do_up_now()
{
	edit_place p;
	// The first child cannot move up.
	if (!find_place(p) || !p.handler.swap || p.index <= 0)
		return;
	const gui_hierarchy_handler& h = p.handler;
	before_edit.send();
	h.swap(p.parent, p.index - 1, p.index, h.ref);
	after_edit.send();
	rebuild_cache();
	select(h.child(p.parent, p.index - 1, h.ref), h.child_type(p.parent, p.index - 1, h.ref));
}

void gui_hierarchy_contents::do_dupe_now()
{
	edit_place p;
	if (!find_place(p) || !p.handler.dupe)
		return;
	const gui_hierarchy_handler& h = p.handler;
	// The count before the edit is where the copy is expected, so it serves as the search hint.
	const int n = p.count;
	before_edit.send();
	void* made = h.dupe(p.parent, p.index, h.ref, nullptr);
	after_edit.send();
	// The new child is expected at the old count; it is looked for there
	// first, then among all the children.
	const int at = index_of(h, p.parent, made, n);
	if (at >= 0 && made != selection)
		select(made, h.child_type(p.parent, at, h.ref));
	// The rebuild comes after the select, so a new selection that has no row is cleared again
	// there.
	rebuild_cache();
}

void gui_hierarchy_contents::do_delete_now()
{
	edit_place p;
	if (!find_place(p) || !p.handler.erase)
		return;
	const gui_hierarchy_handler& h = p.handler;
	// The pointer is kept for matching rows and expansion after it is erased.
	void* gone = selection;
	before_edit.send();
	h.erase(p.parent, p.index, h.ref, nullptr);

	// Nothing may name the erased object (or the rows below it) once it is
	// gone: the after postcard's listeners read the selection and the rows.
	const bool had_selection = selection != nullptr;
	selection = nullptr;
	selection_type = nullptr;
	const auto row = std::find_if(items.begin(), items.end(),
				      [gone](const hierarchy_item_t& i) { return i.object == gone; });
	if (row != items.end()) {
		// Its descendants come just before it, deeper than it.
		auto first = row;
		// The erased object's subtree is the run of deeper rows just before it. From A1(1), A(0),
		// deleting A erases both rows.
		while (first != items.begin() && (first - 1)->depth > row->depth)
			--first;
		items.erase(first, row + 1);
	}
	// Expansion is keyed by address, so the entry goes. Otherwise a later object at the same
	// address would start out expanded.
	expanded.erase(gone);

	after_edit.send();
	if (had_selection)
		broadcast_selection();
	rebuild_cache();
}

void gui_hierarchy_contents::do_add_now()
{
	// A new child is added under the selection, or under the root when nothing is selected.
	void* target = selection ? selection : root;
	const typeinfo_t* target_type = selection ? selection_type : root_type;
	const gui_hierarchy_handler* found = handler_of(target_type);
	if (!found || !found->dupe || !found->count)
		return;
	const gui_hierarchy_handler h = *found;
	const int n = h.count(target, h.ref);
	before_edit.send();
	// Index `count` asks for a place past the last child.
	void* made = h.dupe(target, h.count(target, h.ref), h.ref, nullptr);
	after_edit.send();
	const int at = index_of(h, target, made, n);
	if (at >= 0 && made != selection)
		select(made, h.child_type(target, at, h.ref));
	// If the target is not expanded, the new child has no row and this rebuild clears the
	// selection.
	rebuild_cache();
}

// ---------------------------------------------------------------------------
// The buttons

bool gui_hierarchy_controller::is_button_enabled(int command)
{
	gui_hierarchy_contents& c = contents;
	switch (command) {
	case cmd_delete:
		return c.can_delete_now();
	// This mirrors `do_add_now`'s choice of target and probes the handler the same way.
	case cmd_add: {
		void* target = c.selection ? c.selection : c.root;
		const gui_hierarchy_handler* h = c.handler_of(c.selection ? c.selection_type : c.root_type);
		if (!h || !h->dupe || !h->count)
			return false;
		int query = 0;
		h->dupe(target, h->count(target, h->ref), h->ref, &query);
		return query != 0;
	}
	case cmd_dupe:
		return c.can_dupe_now();
	case cmd_up:
	case cmd_down: {
		gui_hierarchy_contents::edit_place p;
		if (!c.find_place(p) || !p.handler.swap)
			return false;
		// Up needs a child before the selection, and down needs one after it.
		return command == cmd_up ? p.index > 0 : p.index < p.count - 1;
	}
	default:
		// Commands not listed are always enabled.
		return true;
	}
}

void gui_hierarchy_controller::btn_command_received(int command)
{
	switch (command) {
	case cmd_delete:
		contents.do_delete_now();
		break;
	case cmd_add:
		contents.do_add_now();
		break;
	case cmd_dupe:
		contents.do_dupe_now();
		break;
	case cmd_up:
		contents.do_up_now();
		break;
	case cmd_down:
		contents.do_down_now();
		break;
	default:
		break;
	}
}
