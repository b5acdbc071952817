// System folders of the XDG desktop: the program's own folder, the Desktop,
// the home folder, the run's private temporary folder and the preferences
// folder.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/WIN_folders.h"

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
	if (const char* home = getenv("HOME"); home && *home)
		return with_slash(home);
	if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
		return with_slash(pw->pw_dir);
	return "/";
}

// $XDG_CONFIG_HOME when it is an absolute path (the XDG rule), else ~/.config/.
std::string config_folder()
{
	const char* v = getenv("XDG_CONFIG_HOME");
	if (v && v[0] == '/')
		return with_slash(v);
	return home_folder() + ".config/";
}

// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, with $HOME expanded.
std::string xdg_desktop_dir()
{
	std::ifstream f(config_folder() + "user-dirs.dirs");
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

// Makes every missing folder of `path` with `mode`; true when it is a folder.
bool make_folders(const std::string& path, mode_t mode)
{
	for (size_t i = 1; i <= path.size(); ++i) {
		if (i < path.size() && path[i] != '/')
			continue;
		const std::string part = path.substr(0, i);
		if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return false;
	}
	return is_dir(path);
}

// The run's temporary folder. Only the process that made it removes it, so
// a forked child that exits does not take it away from its parent.
std::mutex s_temp_lock;
std::string s_temp_folder;
pid_t s_temp_owner = 0;

int remove_entry(const char* path, const struct stat*, int, FTW*)
{
	remove(path);
	return 0;
}

void remove_temp_folder()
{
	std::lock_guard<std::mutex> guard(s_temp_lock);
	if (s_temp_folder.empty() || s_temp_owner != getpid())
		return;
	// Depth first, never following a link out of the folder.
	nftw(s_temp_folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
	s_temp_folder.clear();
}

// When process `pid` started, in clock ticks after boot (the 22nd field of
// its stat file); 0 when there is no such process.
unsigned long long process_start(long pid)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
	std::string text;
	std::getline(f, text);
	const size_t name_end = text.rfind(')'); // the name may hold blanks and parentheses
	if (name_end == std::string::npos)
		return 0;
	std::istringstream fields(text.substr(name_end + 1));
	std::string field;
	for (int i = 3; i <= 22 && fields >> field; ++i)
		if (i == 22)
			return strtoull(field.c_str(), nullptr, 10);
	return 0;
}

const char k_temp_prefix[] = "aviorel-installer-";

// Takes away the temporary folders of earlier runs that ended without
// removing theirs (killed, or crashed): those named for a process that is
// gone. Only folders of this user's, never through a link, and never the
// one this program runs from (a copy started from the disc runs from the
// folder of the process that copied it, which is gone).
void remove_orphaned_temp_folders(const std::string& base)
{
	char exe[PATH_MAX];
	const std::string running = realpath("/proc/self/exe", exe) ? std::string(exe) : std::string();
	DIR* dir = opendir(base.empty() ? "/" : base.c_str());
	if (!dir)
		return;
	std::vector<std::string> orphans;
	while (const dirent* e = readdir(dir)) {
		const std::string name = e->d_name;
		if (name.compare(0, sizeof k_temp_prefix - 1, k_temp_prefix) != 0)
			continue;
		long pid = 0;
		unsigned long long start = 0;
		int used = 0;
		if (sscanf(name.c_str() + sizeof k_temp_prefix - 1, "%ld-%llu-%*6[A-Za-z0-9]%n", &pid, &start, &used) <
			    2 ||
		    name.size() != sizeof k_temp_prefix - 1 + size_t(used) || pid <= 0)
			continue;
		if (process_start(pid) == start)
			continue; // its run is still going
		const std::string path = base + "/" + name;
		struct stat st;
		char real[PATH_MAX];
		if (realpath(path.c_str(), real) && running.rfind(std::string(real) + "/", 0) == 0)
			continue;
		if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
			orphans.push_back(path);
	}
	closedir(dir);
	for (const std::string& path : orphans)
		nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

std::string WIN_app_folder()
{
	char buf[PATH_MAX];
	if (!realpath("/proc/self/exe", buf))
		return std::string();
	const std::string exe = buf;
	return exe.substr(0, exe.rfind('/') + 1);
}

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

std::string WIN_temp_folder()
{
	std::lock_guard<std::mutex> guard(s_temp_lock);
	if (!s_temp_folder.empty())
		return s_temp_folder;
	std::string base = env_or("TMPDIR", "/tmp");
	while (base.size() > 1 && base.back() == '/')
		base.pop_back();
	if (base == "/")
		base.clear();
	remove_orphaned_temp_folders(base);
	// Named for this process (its id and start time), so that a later run
	// can tell when the process that made it is gone.
	std::string templ = base + "/" + k_temp_prefix + std::to_string(getpid()) + "-" +
			    std::to_string(process_start(getpid())) + "-XXXXXX";
	if (!mkdtemp(templ.data())) // mode 0700
		return std::string();
	static bool s_registered = false;
	if (!s_registered) {
		atexit(remove_temp_folder);
		s_registered = true;
	}
	s_temp_owner = getpid();
	s_temp_folder = templ + "/";
	return s_temp_folder;
}

std::string WIN_prefs_folder()
{
	// Preference files can hold a proxy host with credentials: the folders
	// made here are the user's alone.
	const std::string folder = config_folder() + "Aviorel/";
	make_folders(folder, 0700);
	return folder;
}
