// The three wizards walked in the real program in each language that has a
// translation file, with "--missing_strings": the language loads without a
// fault in its file, the pages show its texts, and no text the walk looked up
// is missing from the file ("Untranslated Strings.txt" stays away or empty).
// Every page is written to a screenshot (lang_<wizard>_<code>_N.png), to look
// at for clipped or overflowing texts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "walk_fixture.h"

using namespace walk_test;

namespace {

struct Language {
	const char* code; // --lang
	const char* file; // in resources/
	const char* name; // the language's own name, as the log names it
};

const Language k_languages[] = {
	{"fr", "French.txt", "Fran\u00e7ais"},
	{"de", "German.txt", "Deutsch"},
	{"ru", "Russian.txt", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
	{"it", "Italian.txt", "Italiano"},
	{"es", "Spanish.txt", "Espa\u00f1ol"},
	{"pt", "Portuguese.txt", "Portugu\u00eas"},
	{"ja", "Japanese.txt", "\u65e5\u672c\u8a9e"},
};

enum class Wizard { update, full, scenery };

struct Case {
	Language lang;
	Wizard wizard;
};

std::string wizard_name(Wizard w)
{
	return w == Wizard::update ? "update" : w == Wizard::full ? "full" : "scenery";
}

void PrintTo(const Case& c, std::ostream* os)
{
	*os << c.lang.code << " " << wizard_name(c.wizard);
}

// The language file's translation of `english` (a STRING entry); empty when
// it has none.
std::string translation(const Language& lang, const std::string& english)
{
	std::istringstream lines(read_file(source_dir() + "/resources/" + lang.file));
	const std::string head = "STRING " + english + "====";
	for (std::string line; std::getline(lines, line);)
		if (line.rfind(head, 0) == 0)
			return line.substr(head.size());
	return "";
}

// The update wizard on a copy of the older release with one file the user
// changed: the welcome page, the disk-space page by its place in the list,
// the keep-or-overwrite prompt (overwrite), the install and the result.
void walk_update(Walk& w, const std::string& args)
{
	run_command("mkdir -p " + shell_quote(w.copy) + " && cp -a " + shell_quote(w.rel / "tree/.") + " " +
		    shell_quote(w.copy) + " && cp -a " + shell_quote(w.rel / "old/.") + " " + shell_quote(w.copy));
	for (const auto& [path, md5s] : w.manifest())
		if (md5s.first != "GONE" && md5s.second.empty() && path.rfind("Resources/data ", 0) == 0) {
			write_file(w.copy + path, "changed by the user\n");
			break;
		}
	const std::string walk = page("99 0 18 1 advance( 120 )\n") + at_step(3, "99 0 13 2 press( 2 120 )\n") +
				 prompt(k_select_win, k_select_replace_at) + advance_to_the_end();
	w.run(walk, args, "-path " + shell_quote(w.copy));
}

// The full wizard with a copy listed: General Preferences opened and closed
// on the welcome page, then a second copy installed with a tile more.
void walk_full(Walk& w, const std::string& args)
{
	std::string walk = page("99 0 13 2 press( 6 120 )\n"
				"99 0 10 3 wait( -1 998 60 )\n99 0 1 0 state( )\n99 0 0 0 shot( )\n"
				"99 0 17 1 key( 27 )\n"
				"99 0 10 3 wait( -1 0 60 )\n99 0 12 1 ready( 120 )\n"
				"99 0 14 2 choose( 3 120 )\n");
	walk += walk_file("full_destination_agreement") + walk_file("full_map_central_africa");
	w.run(walk + advance_to_the_end(), args);
}

// The scenery wizard on a copy: the welcome page, a tile added on the map,
// the install and the result.
void walk_scenery(Walk& w, const std::string& args)
{
	run_command("mkdir -p " + shell_quote(w.copy) + " && cp -a " + shell_quote(w.rel / "tree/.") + " " +
		    shell_quote(w.copy));
	for (const std::string& path : w.scenery_but({{10, 13}, {18, 14}, {31, 6}}))
		run_command("rm -rf " + shell_quote(fs::path(w.copy + path).parent_path().string()));
	const std::string walk =
		page("99 0 18 1 advance( 120 )\n") +
		at_step(4, click_tile(20, 9) + "99 0 1 0 state( )\n99 0 0 0 shot( )\n99 0 13 2 press( 2 120 )\n");
	w.run(walk + advance_to_the_end(), args, "-path " + shell_quote("SCN" + w.copy));
}

class LanguageWalk : public testing::TestWithParam<Case> {};

TEST_P(LanguageWalk, EveryTextLookedUpIsTranslated)
{
	const Case& c = GetParam();
	Walk w(c.wizard == Wizard::update ? "" : "--scenery", c.wizard == Wizard::full);
	const std::string args = w.server_args() + " --lang=" + c.lang.code + " --missing_strings";
	std::string last_title;
	switch (c.wizard) {
	case Wizard::update:
		walk_update(w, args);
		last_title = "Finshed Web Update";
		break;
	case Wizard::full:
		walk_full(w, args);
		last_title = "Finished Installing Aviorel";
		break;
	case Wizard::scenery:
		walk_scenery(w, args);
		last_title = "Finished With Add/Remove Scenery";
		break;
	}
	ASSERT_EQ(w.r.status, 0) << w.report();
	w.keep_shots("lang_" + wizard_name(c.wizard) + "_" + c.lang.code, c.wizard == Wizard::full     ? 5
									  : c.wizard == Wizard::update ? 4
												       : 3);

	// The language loaded, and its file has no entry the loader faults.
	const std::string log = read_file(w.r.log_path());
	EXPECT_NE(log.find(std::string(" ==== CHANGING LANGUAGE TO: ") + c.lang.name + ". ===="), std::string::npos)
		<< log;
	for (const char* fault : {"Could not find translation file", "is not version 900", "ERROR: language file line",
				  "WARNING: language file line"})
		EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;

	// The walk ended on the wizard's result page, in the language.
	const std::vector<std::string> states = w.r.states();
	ASSERT_FALSE(states.empty()) << w.report();
	const std::string want = translation(c.lang, last_title);
	ASSERT_FALSE(want.empty()) << last_title;
	EXPECT_EQ(field(states.back(), "title"), want) << w.titles_text();

	// Nothing the walk looked up was missing from the file.
	const std::string untranslated = w.r.work / "Untranslated Strings.txt";
	if (file_exists_at(untranslated)) {
		EXPECT_EQ(read_file(untranslated), "") << "texts missing from resources/" << c.lang.file;
	}
}

std::vector<Case> all_cases()
{
	std::vector<Case> out;
	for (const Language& lang : k_languages)
		for (Wizard wizard : {Wizard::update, Wizard::full, Wizard::scenery})
			out.push_back({lang, wizard});
	return out;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalk, testing::ValuesIn(all_cases()),
			 [](const testing::TestParamInfo<Case>& info) {
				 return std::string(info.param.lang.code) + "_" + wizard_name(info.param.wizard);
			 });

} // namespace
