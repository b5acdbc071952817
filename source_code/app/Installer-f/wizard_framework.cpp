/*
 * Supplies the default page hooks and the wizard's navigation over its page list. A page
 * translates its step title once, when it is built; by default it stays current when opened,
 * allows closing and is not passed over by Back. A wizard finds Next and Back targets by searching
 * its list for the page. Its destructor deletes each listed page once, and asserts first that none
 * of them is current.
 */
#include "app/Installer-f/wizard_framework.h"

#include <algorithm>
#include <unordered_set>

#include "core/ui/hl_alert.h"
#include "core/utils/UTL_translate.h"

wizard_func* g_wizard = nullptr;

// ---------------------------------------------------------------------------
// Pages

wizard_func::wizard_func(wizard_collection* owner_, const std::string& english_step_title)
    : owner(owner_), step_title(UTL_translate_string(english_step_title, 0))
{
}

wizard_func::~wizard_func() = default;

wizard_func* wizard_func::open()
{
	return this;
}

void wizard_func::close() {}

int wizard_func::check_can_close()
{
	return 1;
}

int wizard_func::skip_back()
{
	return 0;
}

// ---------------------------------------------------------------------------
// Wizards

wizard_collection::wizard_collection(wizard_func* parent_) : parent(parent_) {}

wizard_collection::~wizard_collection()
{
	// Deleting the current page would leave the driver a dangling page.
	rel_assert(!wizard_is_page(g_wizard) || std::find(pages.begin(), pages.end(), g_wizard) == pages.end());

	// The set makes a page listed twice be deleted only once.
	std::unordered_set<wizard_func*> deleted;
	for (wizard_func* p : pages)
		if (wizard_is_page(p) && deleted.insert(p).second)
			delete p;
}

wizard_func* wizard_collection::next_for_step(wizard_func* page) const
{
	if (!wizard_is_page(page))
		return nullptr;
	const auto it = std::find(pages.begin(), pages.end(), page);
	if (it == pages.end())
		return nullptr;
	// With pages {A, B}: Next from A is B, and Next from B is k_wizard_quit.
	return it + 1 == pages.end() ? k_wizard_quit : *(it + 1);
}

wizard_func* wizard_collection::prev_for_step(wizard_func* page) const
{
	if (pages.empty() || !wizard_is_page(page))
		return nullptr;
	if (pages[0] == page)
		return parent;
	// The search starts at index 1 because index 0 was checked above, so a page listed again later
	// still counts as the first page.
	const auto it = std::find(pages.begin() + 1, pages.end(), page);
	if (it == pages.end())
		return nullptr;
	// Walks backward from just before `page`; with {A, B, C} where B skips back, Back from C is A.
	for (auto before = it; before != pages.begin();) {
		--before;
		if (wizard_is_page(*before) && !(*before)->skip_back())
			return *before;
	}
	// Reached when every earlier entry skips back or is not a real page.
	return parent;
}
