// Languages, the start-up language and the placeholder filler.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
#include "platform/WIN_system.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Placeholders

struct SubCase {
	// The template, with placeholders written as %N:name%, where N counts from 1.
	std::string text;
	// The fillers, where the Nth fills every %N:...%; only counts that have an overload (1, 2, 3,
	// 4, 6) can run.
	std::vector<std::string> args;
	std::string expect;
};

// Failure messages show only the template, which is enough to identify the case.
void PrintTo(const SubCase& c, std::ostream* os)
{
	*os << testing::PrintToString(c.text);
}

class LangSub : public testing::TestWithParam<SubCase> {};

TEST_P(LangSub, Fills)
{
	const SubCase& c = GetParam();
	const std::vector<std::string>& a = c.args;
	std::string out;
	// UTL_string_sub has one overload per argument count, so the case's list size picks the call.
	switch (a.size()) {
	case 1:
		out = UTL_string_sub(c.text, a[0]);
		break;
	case 2:
		out = UTL_string_sub(c.text, a[0], a[1]);
		break;
	case 3:
		out = UTL_string_sub(c.text, a[0], a[1], a[2]);
		break;
	case 4:
		out = UTL_string_sub(c.text, a[0], a[1], a[2], a[3]);
		break;
	case 6:
		out = UTL_string_sub(c.text, a[0], a[1], a[2], a[3], a[4], a[5]);
		break;
	default:
		FAIL() << "no overload with " << a.size() << " arguments";
	}
	EXPECT_EQ(out, c.expect);
}

// A placeholder ends at the first '%' after its ':', so in "%1:progress%%" the second '%' is left
// as literal text and gives "50%". A number with no matching argument, like 3 when only two are
// given, leaves the placeholder as written.
INSTANTIATE_TEST_SUITE_P(
	Cases, LangSub,
	testing::Values(SubCase{"Scanning %1:number% of %2:total% files.", {"12", "40"}, "Scanning 12 of 40 files."},
			SubCase{"I am downloading product information and I am %1:progress%% done checking.",
				{"50"},
				"I am downloading product information and I am 50% done checking."},
			SubCase{"%3:third% stays, %1:a% goes", {"A", "B"}, "%3:third% stays, A goes"},
			SubCase{"%1:x% and %2:y%", {"%2:y%", "Z"}, "%2:y% and Z"}, // inserted text is not scanned again
			SubCase{"100% sure", {"x"}, "100% sure"},		   // no ':' after the '%'
			SubCase{"50% off: today", {"x"}, "50% off: today"},	   // no closing '%'
			SubCase{"%0:zero% %-1:neg%", {"x"}, "%0:zero% %-1:neg%"},  // not positive: plain text
			SubCase{"% 2:blank%", {"a", "b"}, "b"},			   // read as atoi reads it
			SubCase{"%99999999999999:huge%", {"a"}, "%99999999999999:huge%"},
			SubCase{"%2:b%%1:a%", {"A", "B"}, "BA"},
			SubCase{"%1:a% %2:b% %3:c% %4:d%", {"1", "2", "3", "4"}, "1 2 3 4"},
			SubCase{"%6:f%%5:e%%4:d%%3:c%%2:b%%1:a%", {"1", "2", "3", "4", "5", "6"}, "654321"},
			SubCase{"%%%%%%%%%%%%%%%%%%%%", {"x"}, "%%%%%%%%%%%%%%%%%%%%"},
			SubCase{"", {"x", "y", "z"}, ""}),
	[](const testing::TestParamInfo<SubCase>& info) {
		return test_support::param_name(info.param.text, info.index);
	});

TEST(Lang, CheckListsPlaceholderNumbersInOrder)
{
	std::vector<int> numbers{7};
	// numbers starts as {7} and keeps it, so UTL_string_check appends. Every occurrence is listed
	// in text order, repeats included, while "100%" and the zero placeholder add nothing.
	UTL_string_check("Copy %2:file% to %1:folder% (%2:file%), 100% %0:no%", numbers);
	EXPECT_EQ(numbers, (std::vector<int>{7, 2, 1, 2}));
}

// ---------------------------------------------------------------------------
// The language table and the start-up language

TEST(Lang, Table)
{
	// A row index is the language number used everywhere else; for example, 2 is "de" and 7 is
	// "ja" in the start-up cases below.
	const char* const iso[] = {"en", "fr", "de", "ru", "it", "es", "pt", "ja"};
	const int plural[] = {1, 0, 1, 2, 1, 1, 1, 1};
	for (int i = 0; i < k_lang_count; ++i) {
		EXPECT_STREQ(kLangInfo[i].iso, iso[i]);
		EXPECT_EQ(kLangInfo[i].plural_mode, plural[i]);
		// Every button label starts with '|' and every folder name ends with '/'.
		EXPECT_EQ(UTL_lang_get_button(i)[0], '|');
		EXPECT_EQ(UTL_lang_get_folder(i).back(), '/');
	}
	EXPECT_EQ(kLangInfo[0].file, nullptr);
	EXPECT_STREQ(kLangInfo[3].file, "RESOURCE:Russian.txt");
	EXPECT_EQ(UTL_lang_get_button(1), "|Fran\u00e7ais");
	EXPECT_EQ(UTL_lang_get_folder(7), "Japanese/");
	// Rows outside 0 to 7, such as 8 and -1, give empty strings.
	EXPECT_EQ(UTL_lang_get_button(8), "");
	EXPECT_EQ(UTL_lang_get_folder(-1), "");
}

// Each case sets the whole locale environment and the command line.
struct DefaultCase {
	// The value for each environment variable, where null means the variable is unset.
	const char* language;
	const char* lc_all;
	const char* lc_messages;
	const char* lang;
	const char* option; // "--lang=..." or null
	// An empty list stands for all eight languages, as AvailableLanguages shows.
	std::vector<int> available;
	// The expected row, or -1 when nothing matches.
	int expect;
};

void PrintTo(const DefaultCase& c, std::ostream* os)
{
	*os << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
	    << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-") << " "
	    << (c.option ? c.option : "");
}

class LangDefault : public testing::TestWithParam<DefaultCase> {
protected:
	// The command line and the available list are global, so each case resets them to keep them
	// from reaching the next test.
	void TearDown() override
	{
		cmdline.clear();
		UTL_lang_set_available({});
	}
};

// Passing null removes the variable, so a case can drop one that an earlier case set.
void set_env(const char* name, const char* value)
{
	if (value)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

// All four variables are written on every run, so no earlier case's locale is still in effect.
TEST_P(LangDefault, Chooses)
{
	const DefaultCase& c = GetParam();
	set_env("LANGUAGE", c.language);
	set_env("LC_ALL", c.lc_all);
	set_env("LC_MESSAGES", c.lc_messages);
	set_env("LANG", c.lang);
	cmdline.clear();
	if (c.option) {
		const char* argv[] = {"prog", c.option};
		cmdline.parse(2, argv);
	}
	UTL_lang_set_available(c.available);
	EXPECT_EQ(UTL_get_default_language(), c.expect);
}

const std::vector<int> all8{};

// The --lang option is tried first, then each ':'-separated LANGUAGE entry, then LC_ALL,
// LC_MESSAGES and LANG, each matched by its first two letters. For example, "xx:de_AT:fr" skips xx
// and takes de_AT as row 2, and "--lang=xx" falls back to LANGUAGE "fr", giving 1.
INSTANTIATE_TEST_SUITE_P(
	Cases, LangDefault,
	testing::Values(DefaultCase{"fr", nullptr, nullptr, "es_ES.UTF-8", "--lang=de", all8, 2}, // the option wins
			DefaultCase{"fr", nullptr, nullptr, nullptr, "--lang=xx", all8, 1},	  // no such code
			DefaultCase{"pt_BR:de", nullptr, nullptr, nullptr, nullptr, all8, 6},	  // first match wins
			DefaultCase{"xx:de_AT:fr", nullptr, nullptr, nullptr, nullptr, all8, 2},
			DefaultCase{nullptr, nullptr, nullptr, "ru_RU.UTF-8", nullptr, all8, 3},
			DefaultCase{nullptr, "it_IT", "es_ES", "ru_RU", nullptr, all8, 4}, // LC_ALL over the rest
			DefaultCase{nullptr, nullptr, "es_ES", "ru_RU", nullptr, all8, 5},
			DefaultCase{"", "", "", "ja_JP.UTF-8", nullptr, all8, 7},    // empty values are unset
			DefaultCase{"xx", nullptr, nullptr, "ja", nullptr, all8, 7}, // then the locale
			DefaultCase{nullptr, nullptr, nullptr, "C.UTF-8", nullptr, all8, -1},
			DefaultCase{nullptr, nullptr, nullptr, nullptr, nullptr, all8, -1},
			DefaultCase{"d", nullptr, nullptr, nullptr, nullptr, all8, -1},	     // too short to match
			DefaultCase{"de:fr", nullptr, nullptr, nullptr, nullptr, {1, 2}, 2}, // the user's order
			DefaultCase{"pt", nullptr, nullptr, nullptr, nullptr, {1, 2}, -1},   // not available
			DefaultCase{"de", nullptr, nullptr, nullptr, "--lang=fr", {7}, 7}),
	[](const testing::TestParamInfo<DefaultCase>& info) {
		// The name joins LANGUAGE, LANG and the option, with the index passed along.
		return test_support::param_name(std::string(info.param.language ? info.param.language : "none") + " " +
							(info.param.lang ? info.param.lang : "") + " " +
							(info.param.option ? info.param.option : ""),
						info.index);
	}); // the only one

TEST(Lang, AvailableLanguages)
{
	// The 99 is expected to be replaced, and an empty available list yields every row from 0 to 7.
	std::vector<int> out{99};
	UTL_lang_set_available({});
	UTL_lang_get_languages(out);
	EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
	// The given order is kept, so the result is {2, 1}, not sorted.
	UTL_lang_set_available({2, 1, 9, -1}); // rows outside the table are dropped
	UTL_lang_get_languages(out);
	EXPECT_EQ(out, (std::vector<int>{2, 1}));
	UTL_lang_set_available({});
}

TEST(Lang, PreferredLanguagesFromTheEnvironment)
{
	// LANGUAGE is split at ':', dropping the empty entry and "C". The empty LC_ALL and the unset
	// LC_MESSAGES add nothing, and LANG is listed whole, encoding suffix included.
	setenv("LANGUAGE", "de_AT::de:C", 1);
	setenv("LC_ALL", "", 1);
	unsetenv("LC_MESSAGES");
	setenv("LANG", "en_GB.UTF-8", 1);
	EXPECT_EQ(WIN_preferred_languages(), (std::vector<std::string>{"de_AT", "de", "en_GB.UTF-8"}));
}

} // namespace
