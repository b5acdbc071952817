// System folders of the XDG desktop.

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "platform/WIN_api.h"

namespace {

std::string env_or(const char* name, const std::string& fallback)
{
	const char* v = getenv(name);
	return v && *v ? std::string(v) : fallback;
}

std::string with_slash(std::string path)
{
	if (path.empty() || path.back() != '/')
		path += '/';
	return path;
}

bool is_dir(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string home_folder()
{
	return with_slash(env_or("HOME", "/"));
}

// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, with $HOME expanded.
std::string xdg_desktop_dir()
{
	const std::string config = with_slash(env_or("XDG_CONFIG_HOME", home_folder() + ".config"));
	std::ifstream f(config + "user-dirs.dirs");
	std::string line;
	while (std::getline(f, line)) {
		const std::string key = "XDG_DESKTOP_DIR=";
		if (line.compare(0, key.size(), key) != 0)
			continue;
		std::string value = line.substr(key.size());
		if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
			value = value.substr(1, value.size() - 2);
		if (value.compare(0, 5, "$HOME") == 0)
			value = home_folder() + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
		return value.empty() ? std::string() : with_slash(value);
	}
	return std::string();
}

} // namespace

std::string WIN_desktop_folder()
{
	const std::string xdg = xdg_desktop_dir();
	if (!xdg.empty() && is_dir(xdg))
		return xdg;
	const std::string desktop = home_folder() + "Desktop/";
	if (is_dir(desktop))
		return desktop;
	return home_folder();
}
