#ifndef MBAR_H
#define MBAR_H

// The drawn menu bar and the one shared popup of the choice lists. The table
// holds 1520 menus once start-up has blanked it: 0 to 1518 menus, 1519 the
// popup slot. The installer's bar has no titles, so it is never drawn; the
// popup is live. Positions
// are interface units of the current sub-window (`mnw`), y up; rectangle tests
// include all four edges. Main thread only.

#include <string>
#include <vector>

struct item_struct {
	std::string name; // "-" first: a separator; "=" first: text never chosen
	int command;
	short left, bottom, right, top;
};

struct menu_struct {
	std::string name; // empty: no title
	int parent;	  // -1: a title of the bar, else the menu whose item opens it
	int spare;	  // -1 in a blank menu; nothing reads it
	short left, bottom, right, top;
	std::vector<item_struct> items;
};

enum { k_mbar_menus = 1520, k_mbar_popup_slot = 1519 };

class mbar_class {
public:
	// With 1: 1520 blank menus (open_menu untouched); other values nothing.
	void mbar_nuke_menus(int all);
	// The popup slot cannot be hit until a choice list opens it again.
	int mbar_init_popup();
	// 1 when a menu is open or the mouse is in the bar's 18 top units.
	int showing_any_menus() const;
	// 1 when a menu is open and the point lies in the box of its named items.
	int mbar_check_point(int x, int y) const;
	// Moves every menu and item up by dy (the window's change of height).
	void mbar_shift_menu_bar(float dy);
	// 1 when a menu is open and the mouse is over another title of the bar.
	int mbar_in_any_menu() const;
	// Chooses the item under the mouse in the open menu; 1 when one was.
	int mbar_select_an_item();
	// A press no widget took, and a release (the window delegate's release
	// test decides when a release counts).
	void mbar_select_an_item_click();
	void mbar_select_an_item_release();
	// The bar while one of its menus is open, and the open menu or popup.
	void mbar_draw_menu_bar();
	void mbar_draw_menus();
	// The choice list whose id is popup_owner lays the popup out, once a
	// frame: `items` as rows of 12 units (separators 2), row *selected +
	// *scroll level with the list at (x, y), `width` its widest item. When the
	// popup leaves the sub-window *scroll moves it a row for the next frame.
	void mbar_fill_popup(float x, float y, float width, const std::vector<std::string>& items, int* selected,
			     int* scroll);

	// What the open menu's drawing is made of (plain, for tests too): the
	// panel's box {left, bottom, right, top} around its named items with 2
	// units above and below (all 0 without any), and the row under the mouse
	// (top edge out), -1 none.
	void mbar_panel_box(float box[4]) const;
	int mbar_hover_row() const;

	std::vector<menu_struct> menus;
	int open_menu = -1;   // the open menu, -1 none
	int popup_owner = 0;  // the choice list whose popup is open, 0 none
	int chosen_owner = 0; // the choice list whose popup made a choice not yet collected
	int chosen_item = 0;

private:
	int title_hit() const;
};
extern mbar_class mbar;

// The application's menu hook, APP_handlemenu: a chosen item of a menu other
// than the popup is handed to it with the item's command. The program sits
// above the shell, so its entry hands the hook in (null: none).
void MACIBM_set_app_handlemenu(void (*handle_menu)(int command));

#endif
