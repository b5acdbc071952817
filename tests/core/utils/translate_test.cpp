/*
 * Checks the translation lookup against dictionaries built in memory: `load` fills the string and
 * genitive dictionaries and installs them with a plural mode, and each test then queries
 * `UTL_translate_string` or `UTL_translate_plural`. The installed dictionaries and the test mode
 * are global state, so a later `load` replaces the earlier one, while the test mode, once set,
 * stays on.
 */
#include <gtest/gtest.h>

#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Builds both dictionaries from literal pairs and installs them in one step, replacing whatever
// was loaded before.
void load(std::initializer_list<std::pair<const char*, const char*>> strings,
	  std::initializer_list<std::pair<const char*, const char*>> genitives, int plural_mode)
{
	UTL_translation_dicts d;
	// Index 0 holds the plain translations, which `UTL_translate_string(text, 0)` reads.
	for (auto [e, t] : strings)
		d.dict[0][e] = t;
	// Index 1 holds the genitive forms, read with dictionary 1 and by the plural rule of mode 2.
	for (auto [e, t] : genitives)
		d.dict[1][e] = t;
	UTL_translate_install(std::move(d), plural_mode, true);
}

TEST(Translate, EnglishWhenNothingIsLoaded)
{
	EXPECT_EQ(UTL_translate_string("Cancel", 0), "Cancel");
	EXPECT_EQ(UTL_translate_string("Cancel", 1), "Cancel");
	EXPECT_EQ(UTL_translate_plural(1, "%1:n% file", "%1:n% files"), "%1:n% file");
	EXPECT_EQ(UTL_translate_plural(0, "%1:n% file", "%1:n% files"), "%1:n% files");
}

TEST(Translate, LooksUpTheChosenDictionary)
{
	load({{"Cancel", "Annuler"}}, {{"Cancel", "genitive"}}, 0);
	EXPECT_EQ(UTL_translate_string("Cancel", 0), "Annuler");
	EXPECT_EQ(UTL_translate_string("Cancel", 1), "genitive");
	EXPECT_EQ(UTL_translate_string("cancel", 0), "cancel"); // exact bytes only
}

TEST(Translate, PluralRules)
{
	// French (mode 0): below 2 is singular.
	load({{"one", "un"}, {"many", "plusieurs"}}, {}, 0);
	EXPECT_EQ(UTL_translate_plural(0, "one", "many"), "un");
	EXPECT_EQ(UTL_translate_plural(1, "one", "many"), "un");
	EXPECT_EQ(UTL_translate_plural(2, "one", "many"), "plusieurs");

	// Russian (mode 2) with a genitive form.
	load({{"one", "S"}, {"many", "P"}}, {{"many", "G"}}, 2);
	// In mode 2 these counts take the genitive form of the plural text: 22 ends in 2 but not in
	// 12, and 104 ends in 4.
	for (int n : {2, 3, 4, 22, 104})
		EXPECT_EQ(UTL_translate_plural(n, "one", "many"), "G") << n;
	// Endings 12 to 14 (112 included), 5, 0, a negative count and 21 all take the plain plural
	// here, so the singular is chosen for 1 alone.
	for (int n : {12, 13, 14, 112, 5, 21, 0, -2})
		EXPECT_EQ(UTL_translate_plural(n, "one", "many"), "P") << n;
	EXPECT_EQ(UTL_translate_plural(1, "one", "many"), "S");

	// Russian without the genitive entry falls back to the plural.
	load({{"one", "S"}, {"many", "P"}}, {}, 2);
	EXPECT_EQ(UTL_translate_plural(3, "one", "many"), "P");
}

TEST(Translate, RecordsEachMissingTextOnce)
{
	TempDir dir;
	// Points the dump at the temporary folder; the path is cleared at the end so later tests write
	// no file.
	app_path = dir.path();
	mnw.dump_untran_strings = 1;
	load({{"Known", "Connu"}}, {}, 0);
	EXPECT_EQ(UTL_translate_string("Known", 0), "Connu");
	EXPECT_EQ(UTL_translate_string("Two\nlines\r", 0), "Two\nlines\r");
	EXPECT_EQ(UTL_translate_string("Two\nlines\r", 0), "Two\nlines\r");
	// Newline and carriage return are escaped in both halves of the line, and the second lookup of
	// the same text adds no second line.
	EXPECT_EQ(read_file(dir / "Untranslated Strings.txt"), "STRING Two\\nlines\\r====Two\\nlines\\r\n");
	app_path.clear();
}

TEST(Translate, TestModeMasksTextButKeepsPlaceholders)
{
	UTL_translate_set_test_mode();
	EXPECT_EQ(UTL_translate_string("Scanning %1:number% of %2:total% files.", 0),
		  "XXXXXXXX %1:XXXXXX% XX %2:XXXXX% XXXXXX");
	// The bars, braces and hyphen pass through unmasked.
	EXPECT_EQ(UTL_translate_string("a|b{c}-d", 0), "X|X{X}-X");
	// Test mode stays on whatever is loaded afterwards.
	load({{"Cancel", "Annuler"}}, {}, 0);
	EXPECT_EQ(UTL_translate_string("Cancel", 0), "XXXXXX");
}

} // namespace
