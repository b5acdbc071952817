#ifndef WIZARD_FRAMEWORK_H
#define WIZARD_FRAMEWORK_H

// Pages and wizards. Every screen of the installer is a page (wizard_func):
// the per-frame driver asks the current page once per frame to fill a
// wizard_screen, and tells it when it becomes current (open) and when it
// stops being current (close). A wizard (wizard_collection) is an ordered
// list of pages that it owns, the page Back leads to from its first page, and
// the error a failing page leaves for the wizard's last page to report.
// Wizards nest: a page may build a wizard whose parent is that page.
// Everything here runs on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/utils/UTL_errors.h"

class wizard_func;
class wizard_collection;

// Page values: besides real pages a page pointer may carry these, which are
// never dereferenced. A null page means no target (a disabled button).
inline wizard_func* const k_wizard_quit = reinterpret_cast<wizard_func*>(uintptr_t(1));	   // quit
inline wizard_func* const k_wizard_run_sim = reinterpret_cast<wizard_func*>(uintptr_t(3)); // launch, then quit

// A real page: neither null nor a page value.
inline bool wizard_is_page(const wizard_func* p)
{
	return p != nullptr && p != k_wizard_quit && p != k_wizard_run_sim;
}

// What a page asks the driver to show in one frame; built empty each frame.
struct wizard_screen {
	std::string title;
	std::string body;
	wizard_func* back = nullptr;		  // null: Back disabled
	wizard_func* next = nullptr;		  // null: Next disabled; k_wizard_quit: it reads Quit
	float progress = -1;			  // 0 to 1; negative: no bar
	std::string progress_text;		  // under the bar, only with a bar
	int show_prefs = 0;			  // 1 enables Preferences
	std::vector<std::string> choice_labels;	  // top to bottom
	std::vector<wizard_func*> choice_targets; // the page or page value of each choice
};

// A page. Derived pages define go and may override the rest.
class wizard_func {
public:
	// `english_step_title` is translated here, once, when the page is built.
	wizard_func(wizard_collection* owner, const std::string& english_step_title);
	virtual ~wizard_func();
	wizard_func(const wizard_func&) = delete;
	wizard_func& operator=(const wizard_func&) = delete;

	// Once per frame while current: fill `screen` and return the page to make
	// current: this to stay, another page to switch to it at once (no veto
	// is asked), k_wizard_quit or k_wizard_run_sim.
	virtual wizard_func* go(wizard_screen& screen) = 0;
	// The page became current: returns the page that is to be current
	// (this, or another page, which is opened in turn); never null and never
	// a page value. Default: this.
	virtual wizard_func* open();
	// The page stops being current (also when Quit ends the program).
	// Default: nothing.
	virtual void close();
	// Asked before a change the user makes takes the page away, and by Quit;
	// 0 keeps the page current. Default: 1.
	virtual int check_can_close();
	// 1: Back from a later page of the same wizard passes over this page.
	// Default: 0.
	virtual int skip_back();

	wizard_collection* owner;
	std::string step_title; // the page's name in the step list
};

// A wizard: owns its pages and deletes them when it is destroyed.
class wizard_collection {
public:
	explicit wizard_collection(wizard_func* parent);
	// Deletes every page of the list once (a page listed twice is deleted
	// once; null entries are passed over). None of them may be current.
	virtual ~wizard_collection();
	wizard_collection(const wizard_collection&) = delete;
	wizard_collection& operator=(const wizard_collection&) = delete;

	// The page after `page`; k_wizard_quit after the last; null when `page`
	// is not a listed page. With duplicates the first occurrence decides.
	wizard_func* next_for_step(wizard_func* page) const;
	// The Back target of `page`: the nearest earlier page that does not skip
	// back; `parent` from the first page or when every earlier page skips;
	// null when `page` is not a listed page.
	wizard_func* prev_for_step(wizard_func* page) const;

	wizard_func* parent;		 // where Back leads from the first page; may be null
	std::vector<wizard_func*> pages; // in order; owned
	err_code_t error = k_no_err;	 // why a page gave up; the last page reports and clears it
	std::string error_text;		 // text that goes with `error`
};

// The current page: set by the program's entry, moved by the per-frame
// driver; for part of a frame it may hold a page value.
extern wizard_func* g_wizard;

#endif
