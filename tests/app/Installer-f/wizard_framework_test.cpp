// Pages and wizards without any drawing: Next and Back targets over fake
// pages that record what is asked of them, the page defaults, and ownership
// (every page deleted exactly once, under ASan, nested wizards included).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "app/Installer-f/wizard_framework.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_translate.h"

namespace {

// Names of the pages whose destructor ran, in order; and of the pages asked
// whether Back skips them.
struct page_record {
	std::vector<std::string> deleted;
	std::vector<std::string> asked;
};

class fake_page : public wizard_func {
public:
	fake_page(wizard_collection* w, const std::string& name, int skips, page_record* rec)
	    : wizard_func(w, name), name_(name), skips_(skips), rec_(rec)
	{
	}
	~fake_page() override { rec_->deleted.push_back(name_); }
	wizard_func* go(wizard_screen&) override { return this; }
	int skip_back() override
	{
		rec_->asked.push_back(name_);
		return skips_;
	}
	// A wizard this page built and owns (the nesting of the full install).
	std::unique_ptr<wizard_collection> nested;

private:
	std::string name_;
	int skips_;
	page_record* rec_;
};

std::string joined(const std::vector<std::string>& v)
{
	std::string s;
	for (const std::string& x : v)
		s += (s.empty() ? "" : ",") + x;
	return s;
}

// A wizard from a list of page names ("-" a null entry; a name listed twice
// is one page listed twice), with the pages named in `skipping` skipping back
// and the page "P" (outside the list) as parent when `with_parent`. The page
// "X" exists but is not listed.
struct built_wizard {
	page_record rec;
	std::map<std::string, wizard_func*> page;
	std::unique_ptr<wizard_collection> w;
	std::unique_ptr<fake_page> parent, outsider;

	built_wizard(const std::vector<std::string>& list, const std::string& skipping, bool with_parent)
	{
		parent = std::make_unique<fake_page>(nullptr, "P", 0, &rec);
		outsider = std::make_unique<fake_page>(nullptr, "X", 0, &rec);
		w = std::make_unique<wizard_collection>(with_parent ? parent.get() : nullptr);
		page["P"] = parent.get();
		page["X"] = outsider.get();
		for (const std::string& name : list) {
			if (name == "-") {
				w->pages.push_back(nullptr);
				continue;
			}
			if (!page.count(name))
				page[name] =
					new fake_page(w.get(), name, skipping.find(name) != std::string::npos, &rec);
			w->pages.push_back(page[name]);
		}
	}
	~built_wizard()
	{
		w.reset();
		parent.reset();
		outsider.reset();
	}
	wizard_func* named(const std::string& name)
	{
		if (name == "null")
			return nullptr;
		if (name == "quit")
			return k_wizard_quit;
		if (name == "run")
			return k_wizard_run_sim;
		return page.at(name);
	}
	std::string name_of(wizard_func* p)
	{
		if (p == nullptr)
			return "null";
		if (p == k_wizard_quit)
			return "quit";
		if (p == k_wizard_run_sim)
			return "run";
		for (const auto& [name, q] : page)
			if (q == p)
				return name;
		return "?";
	}
};

class WizardFramework : public testing::Test {
protected:
	static void SetUpTestSuite() { aviorel_log_start(); }
	void SetUp() override { g_wizard = nullptr; }
	void TearDown() override { g_wizard = nullptr; }
};

TEST_F(WizardFramework, NextAndBackTargets)
{
	struct row {
		const char* what;
		std::vector<std::string> list;
		const char* skipping;
		bool with_parent;
		const char* page;
		const char* next;
		const char* prev;
		const char* asked; // pages asked whether Back skips them, in order
	} rows[] = {
		{"first of three", {"A", "B", "C"}, "", false, "A", "B", "null", ""},
		{"middle of three", {"A", "B", "C"}, "", false, "B", "C", "A", "A"},
		{"last of three", {"A", "B", "C"}, "", false, "C", "quit", "B", "B"},
		{"the middle page skips", {"A", "B", "C"}, "B", false, "C", "quit", "A", "B,A"},
		{"both earlier pages skip", {"A", "B", "C"}, "AB", false, "C", "quit", "null", "B,A"},
		{"both skip, with a parent", {"A", "B", "C"}, "AB", true, "C", "quit", "P", "B,A"},
		{"first page with a parent", {"A", "B", "C"}, "", true, "A", "B", "P", ""},
		{"a page's own skip is not asked", {"A", "B", "C"}, "B", false, "B", "C", "A", "A"},
		{"the search stops at the nearest", {"A", "B", "C", "D"}, "", false, "D", "quit", "C", "C"},
		{"a page not in the list", {"A", "B", "C"}, "", true, "X", "null", "null", ""},
		{"the parent is not in the list", {"A", "B", "C"}, "", true, "P", "null", "null", ""},
		{"a null page", {"A", "B", "C"}, "", true, "null", "null", "null", ""},
		{"a page value", {"A", "B", "C"}, "", true, "quit", "null", "null", ""},
		{"an empty wizard", {}, "", true, "X", "null", "null", ""},
		{"one page", {"A"}, "", true, "A", "quit", "P", ""},
		{"listed twice: the first decides", {"A", "B", "A", "C"}, "", true, "A", "B", "P", ""},
		{"after a page listed twice", {"A", "B", "A", "C"}, "", true, "C", "quit", "A", "A"},
		{"twice, the repeat skipping", {"A", "B", "A", "C"}, "A", true, "C", "quit", "B", "A,B"},
		{"listed twice in a row", {"A", "B", "B"}, "", false, "B", "B", "A", "A"},
		{"a null entry is passed over", {"A", "-", "C"}, "", false, "C", "quit", "A", "A"},
		{"a null entry as Next", {"A", "-", "C"}, "", false, "A", "null", "null", ""},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		built_wizard b(r.list, r.skipping, r.with_parent);
		wizard_func* p = b.named(r.page);
		EXPECT_EQ(b.name_of(b.w->next_for_step(p)), r.next);
		b.rec.asked.clear();
		EXPECT_EQ(b.name_of(b.w->prev_for_step(p)), r.prev);
		EXPECT_EQ(joined(b.rec.asked), r.asked);
	}
}

TEST_F(WizardFramework, EveryPageIsDeletedOnceWithItsWizard)
{
	struct row {
		const char* what;
		std::vector<std::string> list;
		const char* deleted;
	} rows[] = {
		{"three pages", {"A", "B", "C"}, "A,B,C"},
		{"a page listed twice", {"A", "B", "A", "C", "B"}, "A,B,C"},
		{"null entries", {"-", "A", "-", "B"}, "A,B"},
		{"no pages", {}, ""},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		built_wizard b(r.list, "", true);
		b.w.reset();
		EXPECT_EQ(joined(b.rec.deleted), r.deleted);
		// The parent and the page outside the list belong to others.
		b.rec.deleted.clear();
		b.parent.reset();
		b.outsider.reset();
		EXPECT_EQ(joined(b.rec.deleted), "P,X");
	}
}

TEST_F(WizardFramework, NestedWizardsLeadBackToTheirParentPageAndDieWithIt)
{
	page_record rec;
	auto outer = std::make_unique<wizard_collection>(nullptr);
	auto* welcome = new fake_page(outer.get(), "welcome", 0, &rec);
	auto* result = new fake_page(outer.get(), "result", 0, &rec);
	outer->pages = {welcome, result};

	welcome->nested = std::make_unique<wizard_collection>(welcome);
	wizard_collection* inner = welcome->nested.get();
	auto* first = new fake_page(inner, "inner first", 0, &rec);
	auto* last = new fake_page(inner, "inner last", 1, &rec);
	inner->pages = {first, last};

	EXPECT_EQ(inner->prev_for_step(first), welcome);
	EXPECT_EQ(inner->next_for_step(last), k_wizard_quit);
	EXPECT_EQ(outer->prev_for_step(welcome), nullptr);
	EXPECT_EQ(first->owner, inner);
	EXPECT_EQ(welcome->owner, outer.get());

	// Replacing the nested wizard deletes only its pages.
	welcome->nested = std::make_unique<wizard_collection>(welcome);
	EXPECT_EQ(joined(rec.deleted), "inner first,inner last");

	// The top wizard takes every page with it, the nested ones through
	// their owner page.
	rec.deleted.clear();
	welcome->nested->pages = {new fake_page(welcome->nested.get(), "again", 0, &rec)};
	outer.reset();
	EXPECT_EQ(joined(rec.deleted), "welcome,again,result");
}

TEST_F(WizardFramework, PageDefaultsAndTheTranslatedStepTitle)
{
	UTL_translation_dicts d;
	d.dict[0]["Welcome"] = "Bienvenue";
	UTL_translate_install(std::move(d), 0, true);

	// A page that defines only go.
	struct plain_page : wizard_func {
		using wizard_func::wizard_func;
		wizard_func* go(wizard_screen&) override { return this; }
	};
	wizard_collection w(nullptr);
	auto* p = new plain_page(&w, "Welcome");
	auto* untranslated = new plain_page(&w, "Agreement");
	w.pages = {p, untranslated};

	// Translated once, when the page is built: a later language stays out.
	UTL_translate_install(UTL_translation_dicts(), 1, false);
	EXPECT_EQ(p->step_title, "Bienvenue");
	EXPECT_EQ(untranslated->step_title, "Agreement");

	EXPECT_EQ(p->owner, &w);
	EXPECT_EQ(p->open(), p);
	EXPECT_EQ(p->check_can_close(), 1);
	EXPECT_EQ(p->skip_back(), 0);
	p->close();
	EXPECT_EQ(w.error, k_no_err);
	EXPECT_EQ(w.error_text, "");
	EXPECT_EQ(w.parent, nullptr);
}

void destroy_the_current_pages_wizard()
{
	page_record rec;
	auto* w = new wizard_collection(nullptr);
	w->pages.push_back(new fake_page(w, "A", 0, &rec));
	w->pages.push_back(new fake_page(w, "B", 0, &rec));
	g_wizard = w->pages[1];
	delete w;
	fprintf(stderr, "destroyed\n");
	exit(20);
}

class WizardFrameworkDeathTest : public WizardFramework {
protected:
	void SetUp() override
	{
		WizardFramework::SetUp();
		GTEST_FLAG_SET(death_test_style, "threadsafe");
	}
};

TEST_F(WizardFrameworkDeathTest, AWizardWhosePageIsCurrentMustNotBeDestroyed)
{
	// Any other current page, or a page value, is no obstacle.
	{
		page_record rec;
		built_wizard b({"A", "B"}, "", true);
		wizard_collection other(nullptr);
		other.pages = {new fake_page(&other, "other", 0, &rec)};
		for (wizard_func* current : {other.pages[0], b.named("P"), k_wizard_quit, k_wizard_run_sim}) {
			g_wizard = current;
			wizard_collection w(nullptr);
			w.pages = {new fake_page(&w, "gone", 0, &rec)};
		}
		EXPECT_EQ(joined(rec.deleted), "gone,gone,gone,gone");
		g_wizard = nullptr;
	}
	// The current page's own wizard: a fatal alert naming the check.
	EXPECT_EXIT(destroy_the_current_pages_wizard(), testing::ExitedWithCode(1), "rel_assert Error!(.|\n)*g_wizard");
}

} // namespace
