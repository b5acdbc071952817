#ifndef GUI_HIERARCHY_H
#define GUI_HIERARCHY_H

// The hierarchy editor: a tree of plain data objects shown as the rows of a
// table and edited (a child moved up or down among its siblings, duplicated,
// deleted, or a new child added). The tree is not stored: it is walked
// through handler records looked up by each object's type description. Every
// edit is framed by the before and after postcards, and every change of the
// selected object is broadcast with the selection message and the address of
// the pair {object, type}. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "core/GUI/GUI_table.h"
#include "core/utils/UTL_stat.h"

// What makes a type editable. `count`, `dupe`, `erase` and `swap` may be
// null (the edit is then not offered); `name`, `child` and `child_type` must
// be set whenever `count` is. Every function gets `ref`.
struct gui_hierarchy_handler {
	int (*count)(void* object, void* ref);
	std::string (*name)(void* object, int index, void* ref);
	void* (*child)(void* object, int index, void* ref);
	const typeinfo_t* (*child_type)(void* object, int index, void* ref);
	// With `query`: writes non-zero when child `index` may be duplicated
	// (index == count: when a child may be added), changing nothing.
	// Without: duplicates it (or adds one) and returns the new child.
	void* (*dupe)(void* object, int index, void* ref, int* query);
	// The same query form for deleting child `index`; without `query`
	// deletes it.
	void* (*erase)(void* object, int index, void* ref, int* query);
	void* (*unused_func)(void* object, int index, void* ref);
	// Exchanges children a and a + 1.
	void (*swap)(void* object, int index_a, int index_b, void* ref);
	void* unused_words[2];
	void* ref;
};

class gui_hierarchy_contents : public pnl_table_content {
public:
	// One shown row.
	struct hierarchy_item_t {
		std::string name;
		void* object;
		const typeinfo_t* type;
		int depth; // 0 for the root's children
	};

	gui_hierarchy_contents(void* root, const typeinfo_t* root_type, long selection_message);

	// The rows again from the objects, each after all of its descendants
	// (the table numbers its rows from the bottom); a selection no row
	// holds any more is cleared and broadcast.
	void rebuild_cache();
	void rebuild_cache_recursive(const std::string& name, void* object, const typeinfo_t* type, int depth);
	// The row of the object's parent; null for a child of the root or an
	// object no row holds.
	hierarchy_item_t* get_parent_for_item(void* object);

	bool can_dupe_now();
	bool can_delete_now();
	void do_up_now();
	void do_down_now();
	void do_dupe_now();
	void do_delete_now();
	void do_add_now();

	UTL_broadcaster broadcaster; // selection changes
	std::map<const typeinfo_t*, gui_hierarchy_handler> handlers;
	void* root;
	const typeinfo_t* root_type;
	std::vector<hierarchy_item_t> items;
	std::map<void*, int> expanded; // non-zero: the object's children are shown
	void* selection;
	const typeinfo_t* selection_type;
	long selection_message;
	UTL_postcard before_edit;
	UTL_postcard after_edit;

private:
	// Where the selection sits: its parent object, type and handler, and its
	// index among the parent's children. False when any is missing.
	struct edit_place {
		void* parent;
		const typeinfo_t* parent_type;
		gui_hierarchy_handler handler;
		int index;
		int count;
	};
	bool find_place(edit_place& out);
	const gui_hierarchy_handler* handler_of(const typeinfo_t* type) const;
	// Selects the object, broadcasting when it is another one.
	void select(void* object, const typeinfo_t* type);
	void broadcast_selection();
	// The index of `object` among the children of `parent`, or -1.
	static int index_of(const gui_hierarchy_handler& h, void* parent, void* object, int hint);

	friend class gui_hierarchy_controller;
};

// Turns the editor's five button commands into edits.
class gui_hierarchy_controller {
public:
	enum { cmd_delete = 1, cmd_add = 2, cmd_dupe = 3, cmd_up = 4, cmd_down = 5 };

	gui_hierarchy_controller(void* root, const typeinfo_t* root_type, long selection_message)
	    : contents(root, root_type, selection_message)
	{
	}

	bool is_button_enabled(int command);
	void btn_command_received(int command);

	gui_hierarchy_contents contents;
};

#endif
