#ifndef UTL_LANG_H
#define UTL_LANG_H

// The interface languages, the languages available in this copy, the start-up
// language, and the placeholder filler. A language is a row of kLangInfo (0 to
// 7); -1 means none.
//
// A placeholder is '%', the argument number, ':', a label for translators and
// a closing '%', as in "Scanning %1:number% of %2:total% files.".

#include <string>
#include <vector>

struct lang_info_t {
	const char* button;	  // radio-button label: '|' and the language's own name
	const char* folder;	  // ends in '/'
	const char* file;	  // translation file among the bundle resources; null for English
	const char* install_path; // the same file inside an installed product; null for English
	const char* iso;	  // ISO 639-1 code
	int lang_id;
	int plural_mode; // 0 singular below 2, 1 singular for 1 only, 2 with genitive plurals
};

enum { k_lang_count = 8 };
extern const lang_info_t kLangInfo[k_lang_count];

// Empty for a language outside the table.
std::string UTL_lang_get_button(int lang);
std::string UTL_lang_get_folder(int lang);
// The available languages, in order (all eight until a product DVD narrows them).
void UTL_lang_get_languages(std::vector<int>& out);
// Replaces the available languages; an empty list means all eight.
void UTL_lang_set_available(const std::vector<int>& langs);
// The only available language; else the one "--lang" names by ISO code; else
// the first of the user's preferred languages that is available; else -1.
int UTL_get_default_language();

// `text` with placeholders 1..n filled. Inserted text is never scanned again;
// a placeholder without its argument stays as it is.
std::string UTL_string_sub(const std::string& text, const std::string& a1);
std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2);
std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2,
			   const std::string& a3);
std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2, const std::string& a3,
			   const std::string& a4);
std::string UTL_string_sub(const std::string& text, const std::string& a1, const std::string& a2, const std::string& a3,
			   const std::string& a4, const std::string& a5, const std::string& a6);
std::string UTL_string_sub_x(const std::string& text, int count, const std::string** args);
// Appends the argument number of every placeholder of `text`, in order.
void UTL_string_check(const std::string& text, std::vector<int>& numbers);

#endif
