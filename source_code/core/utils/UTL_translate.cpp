/*
 * Maps English texts to the installed language's texts. Lookups take a shared lock on the
 * dictionaries and flags; installing and setting flags take it exclusively. A text that is missing
 * while recording is on is written, under a separate mutex, to a file in app_path that is opened
 * and emptied on first use. Each text is written once per installed dictionary set. Test mode,
 * held in a named statistic, overrides every lookup.
 */
#include "core/utils/UTL_translate.h"

#include <fstream>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_stat.h"

namespace {

UTL_stat g_debug_trans("translate/debug_hard_coded_strings", 5, 0.0f);

// Guards the dictionaries, the flags and the test-mode statistic.
std::shared_mutex s_dict_lock;
UTL_translation_dicts s_dicts;
int s_has_translation = 0;
int s_plural_mode = 1;

// Guards the record of untranslated texts.
std::mutex s_missing_lock;
std::set<std::string> logged;
std::ofstream s_missing_file;
bool s_missing_opened = false;

std::string test_mode_text(const std::string& english)
{
	std::string out = english;
	bool after_percent = false;
	// The character after '%' is kept, so "Hello %d: x" becomes "XXXXX %d: X".
	for (char& c : out) {
		const bool keep = after_percent || c == '%' || c == '-' || c == ':' || c == '|' || c == '{' ||
				  c == '}' || c == ' ';
		after_percent = c == '%';
		if (!keep)
			c = 'X';
	}
	return out;
}

// Escaping keeps each recorded text on a single line.
std::string escaped_line_text(const std::string& text)
{
	std::string out;
	for (char c : text) {
		if (c == '\r')
			out += "\\r";
		else if (c == '\n')
			out += "\\n";
		else
			out += c;
	}
	return out;
}

void record_missing(const std::string& english)
{
	std::lock_guard<std::mutex> guard(s_missing_lock);
	// A repeat since the last install writes nothing.
	if (!logged.insert(english).second)
		return;
	if (!s_missing_opened) {
		s_missing_opened = true;
		// Opening fails silently if the folder cannot be written; later writes to the failed
		// stream do nothing.
		s_missing_file.open(app_path + "Untranslated Strings.txt", std::ios::out | std::ios::trunc);
	}
	const std::string e = escaped_line_text(english);
	s_missing_file << "STRING " << e << "====" << e << "\n";
	s_missing_file.flush();
}

} // namespace

UTL_translation_dicts::UTL_translation_dicts()
{
	dict[0].reserve(100);
	dict[1].reserve(100);
}

std::string UTL_translate_string(const std::string& english, int dictionary)
{
	bool missing = false;
	{
		std::shared_lock<std::shared_mutex> guard(s_dict_lock);
		if (g_debug_trans.value != 0.0f)
			return test_mode_text(english);
		if (!s_has_translation)
			return english;
		// Any dictionary number other than 1 reads dictionary 0.
		const auto& d = s_dicts.dict[dictionary == 1 ? 1 : 0];
		auto it = d.find(english);
		if (it != d.end())
			return it->second;
		// The flag is read under the lock, but the file is written after the lock is released, so
		// file I/O never holds up lookups.
		missing = mnw.dump_untran_strings != 0;
	}
	if (missing)
		record_missing(english);
	return english;
}

std::string UTL_translate_plural(int n, const std::string& singular, const std::string& plural)
{
	int mode;
	bool has_genitive = false;
	{
		std::shared_lock<std::shared_mutex> guard(s_dict_lock);
		mode = s_plural_mode;
		has_genitive = s_dicts.dict[1].count(plural) != 0;
	}
	switch (mode) {
	case 0:
		// 0 and 1 take the singular.
		return UTL_translate_string(n < 2 ? singular : plural, 0);
	case 2: {
		if (n == 1)
			return UTL_translate_string(singular, 0);
		// 22 gives ones 2 and tens 22, so dictionary 1 when the genitive exists. 12 falls in 10 to
		// 20 and 5 fails the ones test, so both take dictionary 0.
		const int tens = n % 100;
		const int ones = n % 10;
		if (ones >= 2 && ones <= 4 && !(tens >= 10 && tens <= 20) && has_genitive)
			return UTL_translate_string(plural, 1);
		return UTL_translate_string(plural, 0);
	}
	default:
		return UTL_translate_string(n == 1 ? singular : plural, 0);
	}
}

void UTL_translate_install(UTL_translation_dicts&& dicts, int plural_mode, bool has_translation)
{
	{
		std::unique_lock<std::shared_mutex> guard(s_dict_lock);
		s_dicts = std::move(dicts);
		s_plural_mode = plural_mode;
		s_has_translation = has_translation ? 1 : 0;
	}
	std::lock_guard<std::mutex> guard(s_missing_lock);
	// Cleared after the dictionary lock is released, so texts missing from the new dictionaries
	// are recorded again.
	logged.clear();
}

void UTL_translate_set_test_mode()
{
	std::unique_lock<std::shared_mutex> guard(s_dict_lock);
	g_debug_trans.value = 1.0f;
}

bool UTL_translate_test_mode()
{
	std::shared_lock<std::shared_mutex> guard(s_dict_lock);
	return g_debug_trans.value != 0.0f;
}

int UTL_translate_plural_mode()
{
	std::shared_lock<std::shared_mutex> guard(s_dict_lock);
	return s_plural_mode;
}

bool UTL_translate_has_translation()
{
	std::shared_lock<std::shared_mutex> guard(s_dict_lock);
	return s_has_translation != 0;
}

void UTL_translate_set_record_missing(int on)
{
	std::unique_lock<std::shared_mutex> guard(s_dict_lock);
	mnw.dump_untran_strings = on;
}
