#ifndef WIN_SYSTEM_H
#define WIN_SYSTEM_H

// Languages and system facts: the user's preferred languages and the platform
// tag.

#include <string>
#include <vector>

// The user's preferred languages, most preferred first, each starting with
// its two-letter ISO 639-1 code ("pt_BR.UTF-8"): $LANGUAGE, then the first
// of $LC_ALL, $LC_MESSAGES and $LANG that is set.
std::vector<std::string> WIN_preferred_languages();

// The platform tag of the HTTP user agent: "LIN", the system's VERSION_ID
// (/etc/os-release) and the kernel release in brackets, every blank removed,
// then "_", the pointer width and "bit", as in "LIN12(6.1.0-18-amd64)_64bit".
std::string WIN_platform_tag();
std::string WIN_platform_tag_from(const std::string& version_id, const std::string& kernel_release, int bits);

#endif
