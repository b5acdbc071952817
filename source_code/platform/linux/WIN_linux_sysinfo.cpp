// Facts about the machine: the platform tag that ends the HTTP user agent.

#include <cstdio>
#include <fstream>
#include <sys/utsname.h>

#include "platform/WIN_system.h"

namespace {

// VERSION_ID of an os-release file, without its quotes; empty when absent.
std::string os_release_version_id(const std::string& path)
{
	std::ifstream f(path);
	std::string line;
	while (std::getline(f, line)) {
		if (line.rfind("VERSION_ID=", 0) != 0)
			continue;
		std::string v = line.substr(11);
		if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
			v = v.substr(1, v.size() - 2);
		return v;
	}
	return std::string();
}

} // namespace

std::string WIN_platform_tag_from(const std::string& version_id, const std::string& kernel_release, int bits)
{
	std::string version;
	for (const char c : version_id + "(" + kernel_release + ")")
		if (c != ' ')
			version += c;
	return "LIN" + version + "_" + std::to_string(bits) + "bit";
}

std::string WIN_platform_tag()
{
	std::string version = os_release_version_id("/etc/os-release");
	if (version.empty())
		version = os_release_version_id("/usr/lib/os-release");
	utsname u{};
	const std::string kernel = uname(&u) == 0 ? u.release : "";
	return WIN_platform_tag_from(version, kernel, int(sizeof(void*) * 8));
}
