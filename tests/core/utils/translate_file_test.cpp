// Translation files: loading, the per-line checks, English, narrowing the
// languages; and the label split the help-tip check relies on.

#include <gtest/gtest.h>

#include "core/files/UTL_paths.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_label.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "core/utils/UTL_translate_file.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// The three header lines the loader accepts; MissingOrBadFileLeavesEnglish shows that version 901,
// or a third line other than TRANSLATION, gets the file rejected.
const std::string header = "I\n900 version\nTRANSLATION\n";

// Resources in a temporary folder and the log stream in a file there.
class TranslateFile : public testing::Test {
protected:
	// Points the resources at the temporary folder so RESOURCE:French.txt and the other language
	// files resolve there, sends the log stream to a file in that folder, empties the command line
	// and the available languages, and sets mnw.lang to -1.
	void SetUp() override
	{
		UTL_set_resource_folder(dir.path());
		xer.open(dir / "log.txt");
		cmdline.clear();
		UTL_lang_set_available({});
		mnw.lang = -1;
	}
	// Undoes each global the tests change, so the next test starts in English with no command line
	// and no language limit.
	void TearDown() override
	{
		xer.close();
		UTL_set_resource_folder("");
		UTL_translate_clear();
		UTL_lang_set_available({});
		cmdline.clear();
		mnw.dump_untran_strings = 0;
	}
	// Flushes first, so the lines the loader logged are in the file before it is read.
	std::string log()
	{
		xer.flush();
		return read_file(dir / "log.txt");
	}
	TempDir dir;
};

// Dictionary 0 holds STRING entries and dictionary 1 holds GENITIVE ones, as the Cancel lookups in
// LoadsEntries show.
std::string tr(const char* english, int dictionary = 0)
{
	return UTL_translate_string(english, dictionary);
}

TEST_F(TranslateFile, LoadsEntries)
{
	// The file starts with a UTF-8 byte order mark and mixes in a comment, a blank line, leading
	// blanks and tabs, a CRLF ending, escaped newlines and a last line with no newline. "STRINGS"
	// and a bare "STRING" are not entries, and they log nothing.
	write_file(dir / "French.txt", "\xEF\xBB\xBF" + header +
					       "# a comment\n"
					       "\n"
					       "   STRING Cancel====Annuler\r\n"
					       "\tSTRING\tOK====D'accord\n"
					       "STRING Line one\\nline two====Ligne un\\r\\nligne deux\n"
					       "STRING Keep====K\n" // a one-character translation
					       "STRINGS Not====an entry\n"
					       "STRING\n"
					       "GENITIVE Cancel====genitive\n"
					       "STRING Drive %1:n%====Disque %1:n%");
	// Language 1 reads French.txt; the log line names the language in its own spelling.
	UTL_translate_load(1);
	EXPECT_TRUE(UTL_translate_has_translation());
	EXPECT_EQ(UTL_translate_plural_mode(), 0);
	EXPECT_EQ(tr("Cancel"), "Annuler");
	EXPECT_EQ(tr("Cancel", 1), "genitive"); // the same English text in the other dictionary
	EXPECT_EQ(tr("OK"), "D'accord");
	EXPECT_EQ(tr("Line one\nline two"), "Ligne un\r\nligne deux");
	EXPECT_EQ(tr("Keep"), "K");
	// "STRINGS" is not a keyword, so Not stays untranslated.
	EXPECT_EQ(tr("Not"), "Not");
	EXPECT_EQ(tr("Drive %1:n%"), "Disque %1:n%");
	EXPECT_EQ(log(), " ==== CHANGING LANGUAGE TO: Fran\u00e7ais. ====\n");
}

TEST_F(TranslateFile, ReportsEachFaultOnceAndKeepsGoodLines)
{
	// One line for each check, in the order the expected log lists them. Only the line with no
	// splitter, the empty right side and the second Good are dropped; the other faulty lines are
	// still stored.
	write_file(dir / "German.txt", header + "STRING No splitter\n"
						"STRING Empty right====\n"
						"STRING Copy %1:a% to %2:b%====Kopiere %1:a%\n"
						"STRING Twice %1:a%====%1:a% und %1:a%\n"
						"STRING Bad \xC3 byte====Schlecht\n"
						"STRING Main|Second{Help====Haupt|Zweite\n"
						"STRING  Lead====Voran\n"
						"STRING Trail ====Hinten\n"
						"STRING Good====Gut\n"
						"STRING Good====Besser\n"
						"STRING Fine====Fein\n");
	UTL_translate_load(2);
	const std::string expect =
		" ==== CHANGING LANGUAGE TO: Deutsch. ====\n"
		"ERROR: language file line 'No splitter' missing ==== splitter.\n"
		"ERROR: language file line 'Empty right====' missing right side translation.\n"
		"ERROR: language file line 'Copy %1:a% to %2:b%====Kopiere %1:a%' has incorrect translated parameters.\n"
		"ERROR: language file line 'Twice %1:a%====%1:a% und %1:a%' has incorrect translated parameters.\n"
		"ERROR: language file line 'Bad \xC3 byte====Schlecht' contains invalid UTF8 characters.\n"
		"ERROR: language file line 'Main|Second{Help====Haupt|Zweite' does not have its help tips correctly "
		"formatted.\n"
		"ERROR: language file line ' Lead====Voran' does not have the same leading spaces.\n"
		"ERROR: language file line 'Trail ====Hinten' does not have the same trailing spaces.\n"
		"ERROR: language file line 'Good====Besser' is a second translation of Good====Gut\n";
	// Each fault is logged once. A translation that leaves out %2:b%, and one that uses %1:a%
	// twice, both count as incorrect parameters.
	EXPECT_EQ(log(), expect);
	// Dropped: no splitter, empty translation, the repeat. Stored: the rest.
	EXPECT_EQ(tr("No splitter"), "No splitter");
	EXPECT_EQ(tr("Empty right"), "Empty right");
	EXPECT_EQ(tr("Copy %1:a% to %2:b%"), "Kopiere %1:a%");
	EXPECT_EQ(tr("Twice %1:a%"), "%1:a% und %1:a%");
	EXPECT_EQ(tr("Bad \xC3 byte"), "Schlecht");
	EXPECT_EQ(tr("Main|Second{Help"), "Haupt|Zweite");
	// "STRING  Lead" has two blanks, and the first one only separates the keyword, so the key is "
	// Lead" with one leading blank.
	EXPECT_EQ(tr(" Lead"), "Voran");
	EXPECT_EQ(tr("Trail "), "Hinten");
	// The first translation is kept; the repeat is reported and ignored.
	EXPECT_EQ(tr("Good"), "Gut");
	EXPECT_EQ(tr("Fine"), "Fein");
}

TEST_F(TranslateFile, Utf8Validity)
{
	struct {
		const char* entry;
		bool valid;
	} cases[] = {{"caf\xC3\xA9====x", true},
		     {"\xE6\x97\xA5\xF0\x9F\x98\x80====x", true},
		     {"\x80====x", false},		   // a lone continuation byte
		     {"\xF8\x80\x80\x80\x80====x", false}, // no such lead byte
		     {"\xE6\x97====x", false},		   // cut short by the splitter
		     {"x====\xE6\x97", false}};		   // cut short by the end of the entry
	// All six entries go into one file, and each verdict is found through its own quoted text in
	// the log.
	std::string body = header;
	for (const auto& c : cases)
		body += std::string("STRING ") + c.entry + "\n";
	write_file(dir / "Spanish.txt", body);
	UTL_translate_load(5);
	const std::string text = log();
	for (const auto& c : cases) {
		const std::string line = std::string("'") + c.entry + "' contains invalid UTF8 characters.";
		EXPECT_EQ(text.find(line) != std::string::npos, !c.valid) << c.entry;
	}
}

TEST_F(TranslateFile, GenitiveWithoutPluralIsWarnedInRussian)
{
	// The Russian plural mode is 2. The files entry has both a STRING and a GENITIVE form, while
	// the discs line has only a genitive form, which draws the warning.
	write_file(dir / "Russian.txt", header + "STRING %1:n% files====%1:n% \xD1\x84\n"
						 "GENITIVE %1:n% files====%1:n% g\n"
						 "GENITIVE %1:n% discs====%1:n% d\n");
	UTL_translate_load(3);
	EXPECT_EQ(UTL_translate_plural_mode(), 2);
	// For a count of 3, the result comes from the GENITIVE entry of the plural English text "%1:n%
	// files".
	EXPECT_EQ(UTL_translate_plural(3, "%1:n% file", "%1:n% files"), "%1:n% g");
	EXPECT_EQ(log(), " ==== CHANGING LANGUAGE TO: \u0420\u0443\u0441\u0441\u043a\u0438\u0439. ====\n"
			 "WARNING: language file line %1:n% discs====%1:n% d is provided in genitive but not plural "
			 "case.\n");
}

TEST_F(TranslateFile, MissingOrBadFileLeavesEnglish)
{
	// Italian.txt does not exist, so English stays in use, with plural mode 1.
	UTL_translate_load(4);
	EXPECT_FALSE(UTL_translate_has_translation());
	EXPECT_EQ(UTL_translate_plural_mode(), 1);
	write_file(dir / "Japanese.txt", "I\n901 version\nTRANSLATION\nSTRING Cancel====x\n");
	UTL_translate_load(7);
	EXPECT_FALSE(UTL_translate_has_translation());
	EXPECT_EQ(tr("Cancel"), "Cancel");
	// Version 900 but a third line of SERVERS: this header is rejected as well.
	write_file(dir / "Japanese.txt", "I\n900 version\nSERVERS\nSTRING Cancel====x\n");
	UTL_translate_load(7);
	EXPECT_FALSE(UTL_translate_has_translation());
	// Languages 0 and 8 have no file at all; each only logs a line and leaves English in place.
	UTL_translate_load(0); // English has no file
	UTL_translate_load(8);
	EXPECT_EQ(log(), " ==== CHANGING LANGUAGE TO: Italiano. ====\n"
			 "Could not find translation file: RESOURCE:Italian.txt; using English.\n"
			 " ==== CHANGING LANGUAGE TO: \u65e5\u672c\u8a9e. ====\n"
			 "Translation file RESOURCE:Japanese.txt is not version 900 or has a bad header.\n"
			 " ==== CHANGING LANGUAGE TO: \u65e5\u672c\u8a9e. ====\n"
			 "Translation file RESOURCE:Japanese.txt is not version 900 or has a bad header.\n"
			 "Language 0 has no translation file; using English.\n"
			 "Language 8 has no translation file; using English.\n");
}

TEST_F(TranslateFile, LoadRecordsMissingStringsAndClearGoesBackToEnglish)
{
	write_file(dir / "French.txt", header + "STRING Cancel====Annuler\n");
	const char* argv[] = {"prog", "--missing_strings"};
	// With --missing_strings on the command line, loading sets mnw.dump_untran_strings to 1.
	cmdline.parse(2, argv);
	mnw.dump_untran_strings = 0;
	UTL_translate_load(1);
	EXPECT_EQ(tr("Cancel"), "Annuler");
	EXPECT_EQ(mnw.dump_untran_strings, 1);
	mnw.dump_untran_strings = 0;
	// Clearing drops every entry and returns to English, with plural mode 1.
	UTL_translate_clear();
	EXPECT_FALSE(UTL_translate_has_translation());
	EXPECT_EQ(UTL_translate_plural_mode(), 1);
	EXPECT_EQ(tr("Cancel"), "Cancel");
}

TEST_F(TranslateFile, LimitLanguages)
{
	write_file(dir / "German.txt", header + "STRING Cancel====Abbrechen\n");
	// LANG lines name languages by code, and leading blanks and tabs are allowed; the unknown code
	// xx and the LANGS line are skipped, leaving German (2) then French (1) in file order.
	write_file(dir / "dvd_version.txt", "I\n1000 version\nDVD\nVERSION 10.40\n"
					    "  LANG\tde\n"
					    "LANG xx\n"
					    "LANGS es\n"
					    "LANG fr\n");
	// With no locale variables set, there is no preferred language.
	for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
		unsetenv(name);
	mnw.lang = 0;
	UTL_limit_lang(dir / "dvd_version.txt");
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	EXPECT_EQ(langs, (std::vector<int>{2, 1}));
	// English is gone, but with no preferred language there is no choice to
	// make: the language stays. With one, the first available one it names.
	EXPECT_EQ(mnw.lang, 0);
	setenv("LANG", "de_DE.UTF-8", 1);
	// de_DE.UTF-8 names German, which is available, so language 2 is chosen and its translation
	// loaded.
	UTL_limit_lang(dir / "dvd_version.txt");
	EXPECT_EQ(mnw.lang, 2);
	EXPECT_EQ(tr("Cancel"), "Abbrechen");

	// A file naming one language switches to it; a missing file means all.
	write_file(dir / "one.txt", "LANG en\n");
	// A file with only "LANG en" and no header still limits the list: only English remains, so the
	// language switches to 0 and the translation is dropped.
	UTL_limit_lang(dir / "one.txt");
	EXPECT_EQ(mnw.lang, 0);
	EXPECT_FALSE(UTL_translate_has_translation());
	// A file that does not exist lifts the limit, giving all 8 languages.
	UTL_limit_lang(dir / "missing.txt");
	UTL_lang_get_languages(langs);
	EXPECT_EQ(langs.size(), 8u);
	unsetenv("LANG");
}

TEST(StrUnescape, Table)
{
	const std::pair<const char*, const char*> cases[] = {
		{"a\\nb", "a\nb"}, {"a\\rb", "a\rb"},  {"\\r\\n", "\r\n"}, {"\\t\\\\", "\\t\\\\"},
		{"\\", "\\"},	   {"end\\", "end\\"}, {"\\\\n", "\\\n"},  {"", ""}};
	for (auto [in, out] : cases) {
		std::string s = in;
		str_unescape(s);
		EXPECT_EQ(s, out) << in;
	}
}

TEST(ExpandLabel, Table)
{
	struct {
		const char* label;
		const char* main;
		const char* second;
		const char* help;
	} cases[] = {{"Install", "Install", "", ""},
		     {"Install|Now", "Install", "Now", ""},
		     {"Install{Starts it", "Install", "", "Starts it"},
		     {"Install | Now { Starts it", "Install", "Now", "Starts it"},
		     {"a  |  b", "a ", " b", ""}, // one blank goes at each place
		     {"a|b|c", "a|b", "c", ""},	  // the last '|' splits
		     {"a{b|c", "a{b", "", "b|c"}, // a '{' before the '|'
		     {"|", "", "", ""},
		     {"", "", "", ""}};
	for (const auto& c : cases) {
		// Seeded with "x" so the checks show that every output is overwritten, even when it ends
		// up empty.
		std::string main = "x", second = "x", help = "x";
		BTN_expand_label(c.label, &main, &second, &help);
		EXPECT_EQ(main, c.main) << c.label;
		EXPECT_EQ(second, c.second) << c.label;
		EXPECT_EQ(help, c.help) << c.label;
	}
}

} // namespace
