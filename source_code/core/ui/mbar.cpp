// The menu bar and popup: which menu is open, what a press or release
// chooses, the popup's layout for the choice list that opened it, and the
// drawing of the bar and the open menu.

#include "core/ui/mbar.h"

#include <algorithm>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_text.h"
#include "core/ui/butn.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"

// Keeps one table of menus plus `open_menu`, which says which of them is open. Presses and
// releases open or close a bar title, or choose the item under the mouse in the open menu. A
// chosen popup row is stored for its choice list to collect, and any other chosen item goes to the
// application hook. A choice list lays the popup slot out each frame, and the drawing code reads
// the positions the other methods leave. `mbar_fill_popup` and `mbar_init_popup` do nothing until
// `mbar_nuke_menus(1)` has filled the table.
mbar_class mbar;

namespace {

// The application's menu hook (APP_handlemenu); the program hands it in.
void (*s_handle_menu)(int command) = nullptr;

// Works for menus and items alike, since both carry left, bottom, right and top; the mouse
// position in `mnw` is compared inclusively on all four edges.
template <typename R>
bool mouse_in(const R& r)
{
	return mnw.mouse_x >= float(r.left) && mnw.mouse_x <= float(r.right) && mnw.mouse_y >= float(r.bottom) &&
	       mnw.mouse_y <= float(r.top);
}

// Empty rows, separators ("-") and text rows ("=") are never chosen or highlighted.
bool chooseable(const item_struct& item)
{
	return !item.name.empty() && item.name[0] != '-' && item.name[0] != '=';
}

} // namespace

void MACIBM_set_app_handlemenu(void (*handle_menu)(int command))
{
	s_handle_menu = handle_menu;
}

void mbar_class::mbar_nuke_menus(int all)
{
	if (all != 1)
		return;
	// Replaces the whole table and drops every item; each blank menu has parent -1 and a rectangle
	// of all zeros.
	menus.assign(k_mbar_menus, menu_struct{"", -1, -1, 0, 0, 0, 0, {}});
}

int mbar_class::mbar_init_popup()
{
	// Before the table is filled there is no slot to reset; a rectangle of all -1 is only the
	// point (-1, -1).
	if (menus.size() >= size_t(k_mbar_menus)) {
		menu_struct& popup = menus[k_mbar_popup_slot];
		popup.left = popup.bottom = popup.right = popup.top = -1;
	}
	return 0;
}

int mbar_class::showing_any_menus() const
{
	// `||` binds tighter than `?:`, so either condition gives 1; with pix_h 600, a mouse_y of 590
	// is above 582 and counts.
	return open_menu != -1 || mnw.mouse_y > float(wins.pix_h - 18) ? 1 : 0;
}

int mbar_class::mbar_check_point(int x, int y) const
{
	if (open_menu < 0 || size_t(open_menu) >= menus.size())
		return 0;
	bool any = false;
	int l = 0, b = 0, r = 0, t = 0;
	for (const item_struct& item : menus[size_t(open_menu)].items) {
		if (item.name.empty())
			continue;
		// The first named item seeds the box and later ones widen it; for items at x 10–90 and
		// 100–180 the box runs from 10 to 180.
		l = any ? std::min(l, int(item.left)) : item.left;
		b = any ? std::min(b, int(item.bottom)) : item.bottom;
		r = any ? std::max(r, int(item.right)) : item.right;
		t = any ? std::max(t, int(item.top)) : item.top;
		any = true;
	}
	return any && x >= l && x <= r && y >= b && y <= t ? 1 : 0;
}

void mbar_class::mbar_shift_menu_bar(float dy)
{
	for (menu_struct& m : menus) {
		// Only the vertical edges move; each is added as a float and truncated back to short.
		m.bottom = short(float(m.bottom) + dy);
		m.top = short(float(m.top) + dy);
		for (item_struct& item : m.items) {
			item.bottom = short(float(item.bottom) + dy);
			item.top = short(float(item.top) + dy);
		}
	}
}

int mbar_class::mbar_in_any_menu() const
{
	if (open_menu == -1)
		return 0;
	// Only top-level menus other than the open one count.
	for (size_t i = 0; i < menus.size(); ++i)
		if (int(i) != open_menu && menus[i].parent == -1 && mouse_in(menus[i]))
			return 1;
	return 0;
}

int mbar_class::mbar_select_an_item()
{
	if (open_menu < 0 || size_t(open_menu) >= menus.size())
		return 0;
	const std::vector<item_struct>& items = menus[size_t(open_menu)].items;
	// The first chooseable row containing the mouse wins, its top edge included.
	for (size_t i = 0; i < items.size(); ++i) {
		if (!chooseable(items[i]) || !mouse_in(items[i]))
			continue;
		if (open_menu == k_mbar_popup_slot) {
			// The choice waits in chosen_item and chosen_owner, and clearing popup_owner marks the
			// popup as no longer open for its list.
			chosen_item = int(i);
			chosen_owner = popup_owner;
			popup_owner = 0;
		} else if (s_handle_menu) {
			// Without a hook the item does nothing, but the menu still closes below.
			s_handle_menu(items[i].command);
		}
		open_menu = -1;
		// Clears both buttons' down flags in `mnw`.
		mnw.btn_down[0] = mnw.btn_down[1] = 0;
		return 1;
	}
	return 0;
}

int mbar_class::title_hit() const
{
	// The popup slot is never a title; a menu whose parent is the open menu counts as a title too.
	const size_t n = std::min(menus.size(), size_t(k_mbar_popup_slot));
	for (size_t i = 0; i < n; ++i)
		if ((menus[i].parent == -1 || menus[i].parent == open_menu) && mouse_in(menus[i]))
			return int(i);
	return -1;
}

void mbar_class::mbar_select_an_item_click()
{
	// In a menu-modal sub-window titles are ignored: a press chooses the row under it or closes
	// the menu.
	if (MACIBM_subwin(wins.cur_win).menu_modal) {
		if (!mbar_select_an_item())
			open_menu = -1;
		return;
	}
	const int hit = title_hit();
	if (hit >= 0) {
		// A press on the open title closes it, and a press on any other title opens that one
		// instead.
		open_menu = open_menu == hit ? -1 : hit;
		mnw.btn_press_time[0] = xtim.elapsed.load();
		mnw.press_x = mnw.mouse_x;
		mnw.press_y = mnw.mouse_y;
		mnw.btn_down[0] = mnw.btn_down[1] = 0;
		return;
	}
	// A press away from the titles closes the menu unless it lands on a chooseable row.
	if (!mbar_select_an_item())
		open_menu = -1;
}

void mbar_class::mbar_select_an_item_release()
{
	if (MACIBM_subwin(wins.cur_win).menu_modal) {
		mbar_select_an_item();
		return;
	}
	// A release on the open menu's title closes it, and a release on another title changes
	// nothing.
	const int hit = title_hit();
	if (hit >= 0) {
		if (hit == open_menu)
			open_menu = -1;
		return;
	}
	// Unlike a press, a release that misses every row leaves the menu open.
	mbar_select_an_item();
}

// ---------------------------------------------------------------------------
// The popup's layout

void mbar_class::mbar_fill_popup(float x, float y, float width, const std::vector<std::string>& items, int* selected,
				 int* scroll)
{
	if (menus.size() < size_t(k_mbar_menus))
		return;
	// Row k is set level with the list. For example, with n 5, *selected 2 and *scroll 0, k is 2
	// and bottom is y - 24; with x 200 and width 100, left is 148 and right is 254.
	const int n = int(items.size()), k = *selected + *scroll;
	open_menu = k_mbar_popup_slot;
	menu_struct& slot = menus[k_mbar_popup_slot];
	slot.parent = -1;
	slot.left = short(int(x - width * 0.5f) - 2);
	slot.right = short(int(x + width * 0.5f) + 4);
	slot.bottom = short(int(y - float(n - k - 1) * 12.0f));
	slot.top = short(slot.bottom + n * 12);
	slot.items.resize(size_t(n), item_struct{"", 0, 0, 0, 0, 0});

	// From the top down; row k's bottom is noted (0 when no row is k).
	int row_y = int(y - 3.0f), mark = 0;
	for (int i = 0; i < n; ++i) {
		item_struct& row = slot.items[size_t(i)];
		// The slot's top assumes 12 units for every row, while separators take 2.
		const int height = !items[size_t(i)].empty() && items[size_t(i)][0] == '-' ? 2 : 12;
		row.name = items[size_t(i)];
		row.left = slot.left;
		row.right = slot.right;
		row.top = short(row_y);
		row.bottom = short(row_y - height);
		if (i == k)
			mark = row_y - height;
		row_y -= height;
	}
	// Row k's bottom to y - 3: level with the list.
	const float d = (float(mark) - y) + 3.0f;
	for (item_struct& row : slot.items) {
		row.bottom = short(int(float(row.bottom) - d));
		row.top = short(int(float(row.top) - d));
	}

	// Inside the sub-window, a row a frame.
	if (n > 0) {
		int lowest = slot.items[0].bottom, highest = slot.items[0].top;
		for (const item_struct& row : slot.items) {
			lowest = std::min(lowest, int(row.bottom));
			highest = std::max(highest, int(row.top));
		}
		// A list below 0 makes *scroll grow, so next frame more rows sit above row k and the popup
		// moves up a row; the opposite test moves it down. Both tests can apply in one call.
		if (lowest < 0)
			*scroll += 1;
		if (float(highest) > wins.win_h - 18.0f)
			*scroll -= 1;
	} else if (384.0f > wins.win_h - 18.0f) {
		*scroll -= 1;
	}
}

// ---------------------------------------------------------------------------
// Drawing

void mbar_class::mbar_panel_box(float box[4]) const
{
	box[0] = box[1] = box[2] = box[3] = 0.0f;
	if (open_menu < 0 || size_t(open_menu) >= menus.size())
		return;
	bool any = false;
	// Because of these seeds, left and bottom fall back to 9999 and right and top to 0; `any` then
	// keeps the box at zeros.
	float l = 9999.0f, b = 9999.0f, r = 0.0f, t = 0.0f;
	for (const item_struct& item : menus[size_t(open_menu)].items) {
		if (item.name.empty())
			continue;
		any = true;
		l = std::min(l, float(item.left));
		r = std::max(r, float(item.right));
		b = std::min(b, float(item.bottom) - 2.0f);
		t = std::max(t, float(item.top) + 2.0f);
	}
	if (any) {
		box[0] = l;
		box[1] = b;
		box[2] = r;
		box[3] = t;
	}
}

int mbar_class::mbar_hover_row() const
{
	if (open_menu < 0 || size_t(open_menu) >= menus.size())
		return -1;
	const std::vector<item_struct>& items = menus[size_t(open_menu)].items;
	int found = -1;
	for (size_t i = 0; i < items.size(); ++i) {
		const item_struct& it = items[i];
		// The last match wins and the top edge is left out, so a point on the edge shared by two
		// rows lights only the upper row.
		if (chooseable(it) && mnw.mouse_x >= float(it.left) && mnw.mouse_x <= float(it.right) &&
		    mnw.mouse_y >= float(it.bottom) && mnw.mouse_y <= float(it.top) - 1.0f)
			found = int(i);
	}
	return found;
}

void mbar_class::mbar_draw_menu_bar()
{
	// The bar is drawn only while a bar menu is open, never for the popup alone.
	if (open_menu == -1 || open_menu == k_mbar_popup_slot)
		return;
	const float w = float(wins.pix_w), h = float(wins.pix_h);
	BTN_frame1(1, w * 0.5f, h - 9.0f, w, 61, 1.0f);
	for (const menu_struct& m : menus)
		if (!m.name.empty() && m.parent == -1)
			OGL_string(47, float(m.left) + 10.0f, float(m.bottom) + 5.0f, m.name, 9999.0f, 0, 0, 1.0f);
}

void mbar_class::mbar_draw_menus()
{
	if (open_menu < 0 || size_t(open_menu) >= menus.size())
		return;
	const menu_struct& menu = menus[size_t(open_menu)];
	const std::vector<item_struct>& items = menu.items;
	float box[4];
	mbar_panel_box(box);
	BTN_frame2(20, box[0], box[1], box[2] - box[0], box[3] - box[1], "", 1.0f);

	// Only a top-level bar menu has its title shaded.
	if (menu.parent == -1 && open_menu != k_mbar_popup_slot)
		OGL_fillrect(45, 0.25f, float(menu.left), float(menu.bottom), float(menu.right - menu.left),
			     float(menu.top - menu.bottom));
	const int hover = mbar_hover_row();
	if (hover >= 0) {
		const item_struct& it = items[size_t(hover)];
		OGL_fillrect(45, 0.25f, float(it.left), float(it.bottom), float(it.right - it.left),
			     float(it.top - it.bottom));
	}

	// A column starts wherever `left` changes.
	for (size_t i = 1; i < items.size(); ++i) {
		if (items[i].name.empty() || items[i].left == items[i - 1].left)
			continue;
		const float x = float(items[i].left);
		OGL_line(44, 1.0f, x - 1.0f, box[1] - 1.0f, x - 1.0f, box[3]);
		OGL_line(46, 1.0f, x, box[3], x, box[1] - 1.0f);
	}

	// Popup rows are indented 3 units, and menu rows 18 units.
	const float indent = open_menu == k_mbar_popup_slot ? 3.0f : 18.0f;
	for (const item_struct& it : items) {
		if (it.name.empty())
			continue;
		const float l = float(it.left), b = float(it.bottom), r = float(it.right);
		if (it.name[0] == '-') {
			OGL_line(44, 1.0f, l, b + 1.0f, r - 1.0f, b + 1.0f);
			OGL_line(46, 1.0f, l, b, r - 1.0f, b);
		} else {
			OGL_string(47, l + indent, b + 2.0f, it.name, 9999.0f, 0, 0, 1.0f);
		}
	}

	// Each submenu of the open menu gets a marker near the panel's right edge, at its own bottom
	// plus 6.
	for (const menu_struct& sub : menus)
		if (sub.parent == open_menu)
			BTN_util_element(box[2] - 8.0f, float(sub.bottom) + 6.0f, 167.0f, 187.0f, 9.0f, 9.0f, 61);
}
