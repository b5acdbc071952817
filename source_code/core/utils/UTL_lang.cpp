/*
 * Holds the table of interface languages, the set of available languages, and how the start-up
 * language is chosen. The same file substitutes numbered placeholders in translated text and lists
 * them for checking. Placeholders are found by placeholder_scanner: a '%', a positive number, then
 * a ':' and a closing '%'. UTL_string_sub_x replaces each placeholder with its argument, while
 * UTL_string_check only collects the numbers so a translation can be compared with its source.
 */
#include "core/utils/UTL_lang.h"

#include <cctype>
#include <climits>

#include "core/utils/UTL_cmdline.h"
#include "platform/WIN_system.h"

// One row per language, indexed by language number. The button text starts with '|', so under the
// label grammar its main part is empty.
const lang_info_t kLangInfo[k_lang_count] = {
	{"|English", "English/", nullptr, nullptr, "en", 0, 1},
	{"|Fran\u00e7ais", "French/", "RESOURCE:French.txt", "Resources/text/French.txt", "fr", 1, 0},
	{"|Deutsch", "German/", "RESOURCE:German.txt", "Resources/text/German.txt", "de", 2, 1},
	{"|\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "Russian/", "RESOURCE:Russian.txt",
	 "Resources/text/Russian.txt", "ru", 3, 2},
	{"|Italiano", "Italian/", "RESOURCE:Italian.txt", "Resources/text/Italian.txt", "it", 4, 1},
	{"|Espa\u00f1ol", "Spanish/", "RESOURCE:Spanish.txt", "Resources/text/Spanish.txt", "es", 5, 1},
	{"|Portugu\u00eas", "Portuguese/", "RESOURCE:Portuguese.txt", "Resources/text/Portuguese.txt", "pt", 6, 1},
	{"|\u65e5\u672c\u8a9e", "Japanese/", "RESOURCE:Japanese.txt", "Resources/text/Japanese.txt", "ja", 7, 1},
};

namespace {

// The available languages; written and read on the main thread only.
std::vector<int> all;

// Bounds check used before every kLangInfo lookup.
bool valid_lang(int lang)
{
	return lang >= 0 && lang < k_lang_count;
}

// An empty list means every language is available, so readers never see an empty set.
void refill_if_empty()
{
	if (all.empty())
		for (int i = 0; i < k_lang_count; ++i)
			all.push_back(i);
}

// The number after a placeholder's '%', read as atoi reads it but saturating
// instead of overflowing.
int placeholder_number(const std::string& s, size_t i)
{
	// Leading blanks and one sign are accepted, as in atoi. Digits stop being added once the value
	// passes INT_MAX, so "%99999999999" saturates at INT_MAX.
	while (i < s.size() && isspace(static_cast<unsigned char>(s[i])))
		++i;
	bool negative = false;
	if (i < s.size() && (s[i] == '+' || s[i] == '-'))
		negative = s[i++] == '-';
	long long v = 0;
	for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
		if (v <= INT_MAX)
			v = v * 10 + (s[i] - '0');
	if (v > INT_MAX)
		return negative ? INT_MIN : INT_MAX;
	return int(negative ? -v : v);
}

// Finds placeholders from a position onwards. The ':' and the closing '%' that
// belong to a '%' are remembered, so a run of bare '%' signs costs one pass.
class placeholder_scanner {
public:
	explicit placeholder_scanner(const std::string& s) : s_(s) {}

	// The next placeholder at or after `from`: its '%' at p, its closing '%'
	// at q, its number n (positive).
	bool next(size_t from, size_t& p, size_t& q, int& n)
	{
		for (;;) {
			p = s_.find('%', from);
			if (p == std::string::npos)
				return false;
			// The ':' and closing '%' found for an earlier '%' still serve any '%' before that
			// ':'. This lets "%%%1:x%" be scanned without searching again for each bare '%'.
			if (colon_ == std::string::npos || colon_ < p) {
				colon_ = s_.find(':', p);
				// No ':' or no '%' after it here: none further on either.
				if (colon_ == std::string::npos)
					return false;
				close_ = s_.find('%', colon_ + 1);
			}
			if (close_ == std::string::npos)
				return false;
			// A zero, negative or missing number does not count: "%x:y%" is skipped and the search
			// resumes just after that '%'.
			n = placeholder_number(s_, p + 1);
			if (n > 0) {
				q = close_;
				return true;
			}
			from = p + 1;
		}
	}

	// The text was changed: forget what was found.
	void reset() { colon_ = close_ = std::string::npos; }

private:
	const std::string& s_;
	size_t colon_ = std::string::npos;
	size_t close_ = std::string::npos;
};

} // namespace

std::string UTL_lang_get_button(int lang)
{
	return valid_lang(lang) ? kLangInfo[lang].button : "";
}

std::string UTL_lang_get_folder(int lang)
{
	return valid_lang(lang) ? kLangInfo[lang].folder : "";
}

void UTL_lang_get_languages(std::vector<int>& out)
{
	refill_if_empty();
	out = all;
}

// Invalid numbers are dropped. If nothing valid is given, the list is empty, and the next reader
// refills it with every language.
void UTL_lang_set_available(const std::vector<int>& langs)
{
	all.clear();
	for (int l : langs)
		if (valid_lang(l))
			all.push_back(l);
}

int UTL_get_default_language()
{
	refill_if_empty();
	// With one language available, neither --lang nor the system preferences are consulted.
	if (all.size() == 1)
		return all[0];
	if (cmdline.has_option("--lang")) {
		const std::string code = cmdline.get_option("--lang");
		// --lang must equal the two-letter code exactly, and only available languages qualify.
		for (int l : all)
			if (code == kLangInfo[l].iso)
				return l;
	}
	// Preferences are taken in order and compared on their first two letters, so "pt-BR" selects
	// "pt". The first preference that matches an available language wins.
	for (const std::string& entry : WIN_preferred_languages()) {
		if (entry.size() < 2)
			continue;
		for (int l : all)
			if (entry.compare(0, 2, kLangInfo[l].iso) == 0)
				return l;
	}
	// -1 when no language could be chosen.
	return -1;
}

std::string UTL_string_sub_x(const std::string& text, int count, const std::string** args)
{
	std::string out = text;
	placeholder_scanner scan(out);
	size_t from = 0, p, q;
	int n;
	while (scan.next(from, p, q, n)) {
		// A placeholder numbered beyond the given arguments stays in the text unchanged.
		if (n > count) {
			from = p + 1;
			continue;
		}
		const std::string& arg = *args[n - 1];
		// Replaces everything from the '%' through the closing '%': "Hi %1:name%!" with "Ann"
		// becomes "Hi Ann!".
		out.replace(p, q - p + 1, arg);
		// The replacement moved the text, so the remembered ':' and '%' positions no longer apply.
		scan.reset();
		// Scanning resumes after the inserted argument, so a '%' inside an argument is never
		// treated as a placeholder.
		from = p + arg.size();
	}
	return out;
}

std::string UTL_string_sub(const std::string& text, const std::string& a1)
{
	const std::string* args[] = {&a1};
	return UTL_string_sub_x(text, 1, args);
}

std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2)
{
	const std::string* args[] = {&a1, &a2};
	return UTL_string_sub_x(text, 2, args);
}

std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2, const std::string& a3)
{
	const std::string* args[] = {&a1, &a2, &a3};
	return UTL_string_sub_x(text, 3, args);
}

std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2, const std::string& a3,
			   const std::string& a4)
{
	const std::string* args[] = {&a1, &a2, &a3, &a4};
	return UTL_string_sub_x(text, 4, args);
}

std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2, const std::string& a3,
			   const std::string& a4, const std::string& a5, const std::string& a6)
{
	const std::string* args[] = {&a1, &a2, &a3, &a4, &a5, &a6};
	return UTL_string_sub_x(text, 6, args);
}

void UTL_string_check(const std::string& text, std::vector<int>& numbers)
{
	placeholder_scanner scan(text);
	size_t from = 0, p, q;
	int n;
	while (scan.next(from, p, q, n)) {
		numbers.push_back(n);
		// Continues after the closing '%'. The numbers are appended to whatever `numbers` already
		// holds, one per placeholder, duplicates included.
		from = q + 1;
	}
}
