#ifndef UTL_TRANSLATE_H
#define UTL_TRANSLATE_H

// Translation lookup: every user-visible English text passes through
// UTL_translate_string where it is shown. Dictionary 0 holds ordinary texts,
// dictionary 1 the genitive plural forms of counted texts. Lookups may run on
// any thread; the dictionaries are replaced whole under a lock.

#include <string>
#include <unordered_map>

std::string UTL_translate_string(const std::string& english, int dictionary);
// Picks singular or plural (or, in Russian, the genitive) for the count n by
// the language's plural rule, translated; the caller fills the count in.
std::string UTL_translate_plural(int n, const std::string& singular, const std::string& plural);

// For the translation-file loader: the dictionaries of one language.
struct UTL_translation_dicts {
	UTL_translation_dicts();
	std::unordered_map<std::string, std::string> dict[2];
};

// Replaces both dictionaries, the plural mode and the has-translation flag,
// and forgets which texts were already recorded as untranslated.
void UTL_translate_install(UTL_translation_dicts&& dicts, int plural_mode, bool has_translation);
// Test mode: every looked-up text comes back as X's (placeholders survive).
// Once on it stays on.
void UTL_translate_set_test_mode();
bool UTL_translate_test_mode();
int UTL_translate_plural_mode();
bool UTL_translate_has_translation();
// Whether untranslated texts are recorded (the missing-strings flag of mnw).
void UTL_translate_set_record_missing(int on);

#endif
