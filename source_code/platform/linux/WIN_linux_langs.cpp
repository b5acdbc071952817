// The user's preferred interface languages, from the locale environment.

#include <cstdlib>

#include "platform/WIN_system.h"

namespace {

std::string env(const char* name)
{
	const char* v = getenv(name);
	return v ? std::string(v) : std::string();
}

// "C" and "POSIX" name no language.
bool names_a_language(const std::string& value)
{
	return !value.empty() && value != "C" && value != "POSIX" && value.compare(0, 2, "C.") != 0;
}

} // namespace

std::vector<std::string> WIN_preferred_languages()
{
	std::vector<std::string> out;
	// $LANGUAGE is a list in order of preference, "de_AT:de:en".
	const std::string list = env("LANGUAGE");
	size_t start = 0;
	while (start <= list.size()) {
		size_t colon = list.find(':', start);
		if (colon == std::string::npos)
			colon = list.size();
		const std::string entry = list.substr(start, colon - start);
		if (names_a_language(entry))
			out.push_back(entry);
		start = colon + 1;
	}
	// Then the locale that messages are shown in: the first of these set.
	for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
		const std::string value = env(name);
		if (value.empty())
			continue;
		if (names_a_language(value))
			out.push_back(value);
		break;
	}
	return out;
}
