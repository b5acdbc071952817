// The menu bar and popup: which menu is open and what a press or release
// chooses. Drawing the bar and the open menu comes with the widgets' frames.

#include "core/ui/mbar.h"

#include <algorithm>

#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"

mbar_class mbar;

namespace {

template <typename R> bool mouse_in(const R& r)
{
	return mnw.mouse_x >= float(r.left) && mnw.mouse_x <= float(r.right) && mnw.mouse_y >= float(r.bottom) &&
	       mnw.mouse_y <= float(r.top);
}

bool chooseable(const item_struct& item)
{
	return !item.name.empty() && item.name[0] != '-' && item.name[0] != '=';
}

} // namespace

void mbar_class::mbar_nuke_menus(int all)
{
	if (all != 1)
		return;
	menus.assign(k_mbar_menus, menu_struct{"", -1, -1, 0, 0, 0, 0, {}});
}

int mbar_class::mbar_init_popup()
{
	if (menus.size() >= size_t(k_mbar_menus)) {
		menu_struct& popup = menus[k_mbar_popup_slot];
		popup.left = popup.bottom = popup.right = popup.top = -1;
	}
	return 0;
}

int mbar_class::showing_any_menus() const
{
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
	for (size_t i = 0; i < items.size(); ++i) {
		if (!chooseable(items[i]) || !mouse_in(items[i]))
			continue;
		if (open_menu == k_mbar_popup_slot) {
			chosen_item = int(i);
			chosen_owner = popup_owner;
			popup_owner = 0;
		}
		// The bar's own menus have no items in the installer, so no menu
		// command is ever chosen.
		open_menu = -1;
		mnw.btn_down[0] = mnw.btn_down[1] = 0;
		return 1;
	}
	return 0;
}

int mbar_class::title_hit() const
{
	const size_t n = std::min(menus.size(), size_t(k_mbar_popup_slot));
	for (size_t i = 0; i < n; ++i)
		if ((menus[i].parent == -1 || menus[i].parent == open_menu) && mouse_in(menus[i]))
			return int(i);
	return -1;
}

void mbar_class::mbar_select_an_item_click()
{
	if (MACIBM_subwin(wins.cur_win).menu_modal) {
		if (!mbar_select_an_item())
			open_menu = -1;
		return;
	}
	const int hit = title_hit();
	if (hit >= 0) {
		open_menu = open_menu == hit ? -1 : hit;
		mnw.btn_press_time[0] = xtim.elapsed.load();
		mnw.press_x = mnw.mouse_x;
		mnw.press_y = mnw.mouse_y;
		mnw.btn_down[0] = mnw.btn_down[1] = 0;
		return;
	}
	if (!mbar_select_an_item())
		open_menu = -1;
}

void mbar_class::mbar_select_an_item_release()
{
	if (MACIBM_subwin(wins.cur_win).menu_modal) {
		mbar_select_an_item();
		return;
	}
	const int hit = title_hit();
	if (hit >= 0) {
		if (hit == open_menu)
			open_menu = -1;
		return;
	}
	mbar_select_an_item();
}

void mbar_class::mbar_draw_menu_bar() {}

void mbar_class::mbar_draw_menus() {}
