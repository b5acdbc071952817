// Translation files.
//
//   1. Checking one entry
//   2. Loading a language and going back to English
//   3. Narrowing the available languages

#include "core/utils/UTL_translate_file.h"
#include "core/utils/UTL_string.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/files/xmap.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_translate.h"
#include "core/utils/UTL_label.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"

void str_unescape(std::string& s)
{
	// One pass does what replacing every backslash-r and then every
	// backslash-n would: neither replacement can make or break the other's
	// two-character sequence.
	std::string out;
	out.reserve(s.size());
	for (size_t i = 0; i < s.size(); ++i) {
		if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'r' || s[i + 1] == 'n')) {
			out += s[i + 1] == 'r' ? '\r' : '\n';
			++i;
		} else {
			out += s[i];
		}
	}
	s.swap(out);
}

// ---------------------------------------------------------------------------
// 1. Checking one entry

namespace {

std::vector<int> sorted_placeholders(const std::string& text)
{
	std::vector<int> numbers;
	UTL_string_check(text, numbers);
	std::sort(numbers.begin(), numbers.end());
	return numbers;
}

// True when a part of the English label has gone missing in the translation.
bool help_tips_lost(const std::string& english, const std::string& translated)
{
	std::string e[3], t[3];
	BTN_expand_label(english, &e[0], &e[1], &e[2]);
	BTN_expand_label(translated, &t[0], &t[1], &t[2]);
	for (int i = 0; i < 3; ++i)
		if (!e[i].empty() && t[i].empty())
			return true;
	return false;
}

size_t leading_spaces(const std::string& s)
{
	const size_t n = s.find_first_not_of(' ');
	return n == std::string::npos ? s.size() : n;
}

size_t trailing_spaces(const std::string& s)
{
	const size_t n = s.find_last_not_of(' ');
	return n == std::string::npos ? s.size() : s.size() - 1 - n;
}

// Checks the raw entry text `e` of one STRING (dictionary 0) or GENITIVE (1)
// line and stores it unless it is unusable or a repeat.
void take_entry(const std::string& e, std::unordered_map<std::string, std::string>& dict)
{
	auto fault = [&e](const char* what) { xer_write("ERROR: language file line '" + e + what); };

	const size_t split = e.find("====");
	if (split == std::string::npos) {
		fault("' missing ==== splitter.\n");
		return;
	}
	if (split + 4 == e.size()) {
		fault("' missing right side translation.\n");
		return;
	}
	std::string english = e.substr(0, split);
	std::string translated = e.substr(split + 4);
	str_unescape(english);
	str_unescape(translated);

	if (sorted_placeholders(english) != sorted_placeholders(translated))
		fault("' has incorrect translated parameters.\n");
	if (!UTL_is_utf8_shaped(e))
		fault("' contains invalid UTF8 characters.\n");
	if (help_tips_lost(english, translated))
		fault("' does not have its help tips correctly formatted.\n");
	if (leading_spaces(english) != leading_spaces(translated))
		fault("' does not have the same leading spaces.\n");
	if (trailing_spaces(english) != trailing_spaces(translated))
		fault("' does not have the same trailing spaces.\n");

	auto it = dict.find(english);
	if (it != dict.end()) {
		xer_write("ERROR: language file line '" + e + "' is a second translation of " + it->first +
			  "====" + it->second + "\n");
		return;
	}
	dict.emplace(std::move(english), std::move(translated));
}

// The body: one line at a time, entries by their leading word.
void read_entries(xmap_class& m, UTL_translation_dicts& dicts)
{
	static const struct {
		const char* word;
		size_t length;
	} kinds[2] = {{"STRING", 6}, {"GENITIVE", 8}};

	while (!m.at_end()) {
		m.skip_blanks();
		const unsigned char* const line = m.cursor;
		m.skip_to_eol();
		const size_t length = size_t(m.cursor - line);
		for (int d = 0; d < 2; ++d) {
			const size_t w = kinds[d].length;
			if (length > w && memcmp(line, kinds[d].word, w) == 0 && xmap_is_blank(line[w])) {
				take_entry(std::string(reinterpret_cast<const char*>(line) + w + 1, length - w - 1),
					   dicts.dict[d]);
				break;
			}
		}
		m.skip_white();
	}
}

// In a language with genitive plurals, a genitive form without its plain
// plural is never looked up.
void warn_lone_genitives(const UTL_translation_dicts& dicts)
{
	std::vector<const std::pair<const std::string, std::string>*> lone;
	for (const auto& entry : dicts.dict[1])
		if (!dicts.dict[0].count(entry.first))
			lone.push_back(&entry);
	std::sort(lone.begin(), lone.end(), [](auto* a, auto* b) { return a->first < b->first; });
	for (const auto* entry : lone)
		xer_write("WARNING: language file line " + entry->first + "====" + entry->second +
			  " is provided in genitive but not plural case.\n");
}

} // namespace

// ---------------------------------------------------------------------------
// 2. Loading a language and going back to English

void UTL_translate_load(int lang)
{
	if (cmdline.has_option("--translate_test"))
		UTL_translate_set_test_mode();
	if (lang < 1 || lang >= k_lang_count) {
		// English and "no language" have no file.
		xer_printf("Language %d has no translation file; using English.\n", lang);
		UTL_translate_clear();
		return;
	}
	const lang_info_t& info = kLangInfo[lang];
	xer_write(std::string(" ==== CHANGING LANGUAGE TO: ") + (info.button + 1) + ". ====\n");
	UTL_translate_install(UTL_translation_dicts(), info.plural_mode, false);

	xmap_class m(info.file, 0, 0);
	if (!m.begin) {
		xer_write(std::string("Could not find translation file: ") + info.file + "; using English.\n");
		return;
	}
	static const int versions[] = {900, 0};
	if (m.check_file(k_xmap_text, versions, "TRANSLATION", nullptr) != 900) {
		xer_write(std::string("Translation file ") + info.file + " is not version 900 or has a bad header.\n");
		return;
	}

	UTL_translation_dicts dicts;
	read_entries(m, dicts);
	if (info.plural_mode == 2)
		warn_lone_genitives(dicts);
	UTL_translate_install(std::move(dicts), info.plural_mode, true);
	if (cmdline.has_option("--missing_strings"))
		UTL_translate_set_record_missing(1);
}

void UTL_translate_clear()
{
	if (cmdline.has_option("--translate_test"))
		UTL_translate_set_test_mode();
	UTL_translate_install(UTL_translation_dicts(), 1, false);
}

// ---------------------------------------------------------------------------
// 3. Narrowing the available languages

void UTL_limit_lang(const std::string& path)
{
	std::vector<int> langs;
	xmap_class m(path, 0, 0);
	if (m.begin) {
		while (!m.at_end()) {
			if (m.TXT_str_scan_match("LANG", 0, 0)) {
				std::string code;
				m.TXT_str_scan_eoln(&code);
				for (int l = 0; l < k_lang_count; ++l)
					if (code == kLangInfo[l].iso)
						langs.push_back(l);
				continue;
			}
			m.skip_to_eol();
			m.skip_white();
		}
	}
	UTL_lang_set_available(langs);

	const int lang = UTL_get_default_language();
	if (lang >= 0 && lang != mnw.lang) {
		mnw.lang = lang;
		if (lang == 0)
			UTL_translate_clear();
		else
			UTL_translate_load(lang);
	}
}
