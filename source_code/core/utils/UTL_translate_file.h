#ifndef UTL_TRANSLATE_FILE_H
#define UTL_TRANSLATE_FILE_H

// Translation files: filling the translation dictionaries from a language's
// file among the bundle resources, switching back to English, and narrowing
// the available languages to those a product DVD names.
//
// A translation file is a text data file of type "TRANSLATION", version 900:
//
//   I
//   900 version
//   TRANSLATION
//   STRING Cancel====Annuler
//   GENITIVE %1:n% files====%1:n% fichiers
//
// Any other line is a comment. "\r" and "\n" in either side stand for CR and
// LF. Faults of an entry are written to the log stream, one line each.

#include <string>

// Loads language `lang` (1 to 7); the interface stays English when the file
// is missing or its header is wrong.
void UTL_translate_load(int lang);
// Back to English: both dictionaries empty.
void UTL_translate_clear();
// Makes the languages of the "LANG <iso code>" lines of the file at `path`
// the available ones, and switches language when the current one is gone.
void UTL_limit_lang(const std::string& path);
// Backslash-r becomes CR, then backslash-n LF; no other escapes.
void str_unescape(std::string& s);

#endif
