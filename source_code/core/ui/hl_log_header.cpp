// The log file's header and the machine facts.
//
//   1. Reading the facts (cpuinfo, cpufreq, os-release, memory)
//   2. Writing the header
//   3. The facts in mnw
//   4. Case sensitivity of a volume

#include "core/ui/hl_log_header.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "core/thread/UTL_thread.h"
#include "core/thread/UTL_time.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_string.h"
#include "platform/WIN_system.h"

// ---------------------------------------------------------------------------
// 1. Reading the facts

namespace {

// The processor brand is read up to this many bytes.
constexpr size_t k_brand_max = 511;

std::string trim(const std::string& s)
{
	const size_t a = s.find_first_not_of(" \t");
	if (a == std::string::npos)
		return std::string();
	return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The value of the first "key : value" line of a cpuinfo file with that key;
// false when there is none.
bool cpuinfo_value(const std::string& path, const std::string& key, std::string& out)
{
	std::ifstream f(path);
	std::string line;
	while (std::getline(f, line)) {
		const size_t colon = line.find(':');
		if (colon == std::string::npos || trim(line.substr(0, colon)) != key)
			continue;
		out = trim(line.substr(colon + 1));
		return true;
	}
	return false;
}

// The leading decimal integer of a text; false when it has none.
bool leading_int(const std::string& s, int64_t& out)
{
	size_t i = 0;
	while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
		++i;
	int64_t v = 0;
	const size_t first = i;
	for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < (int64_t(1) << 50); ++i)
		v = v * 10 + (s[i] - '0');
	if (i == first)
		return false;
	out = v;
	return true;
}

// PRETTY_NAME of an os-release file: quotes removed, backslash escapes
// resolved. Empty when absent.
std::string os_release_pretty_name(const std::string& path)
{
	std::ifstream f(path);
	std::string line;
	while (std::getline(f, line)) {
		if (line.rfind("PRETTY_NAME=", 0) != 0)
			continue;
		std::string v = line.substr(12);
		if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
			v = v.substr(1, v.size() - 2);
		std::string out;
		for (size_t i = 0; i < v.size(); ++i) {
			if (v[i] == '\\' && i + 1 < v.size())
				++i;
			out += v[i];
		}
		return out;
	}
	return std::string();
}

int64_t installed_ram_mb()
{
	const long pages = sysconf(_SC_PHYS_PAGES);
	const long page = sysconf(_SC_PAGE_SIZE);
	if (pages <= 0 || page <= 0)
		return 0;
	return int64_t(pages) * int64_t(page) / 1048576;
}

} // namespace

std::string MACIBM_system_text(const std::string& pretty_name, const std::string& kernel_release)
{
	if (kernel_release.empty())
		return pretty_name;
	return pretty_name.empty() ? "(" + kernel_release + ")" : pretty_name + " (" + kernel_release + ")";
}

MACIBM_header_facts MACIBM_read_header_facts(const MACIBM_fact_sources& sources)
{
	MACIBM_header_facts facts;
	facts.build_time = __DATE__ " " __TIME__;

	const time_t now = time(nullptr);
	const tm local = UTL_local_time(now);
	char when[64] = {};
	if (asctime_r(&local, when))
		facts.start_time = when;
	else
		facts.start_time.assign(1, '\n'); // not "=": GCC 12 misreads that as an overlapping copy

	std::string pretty;
	for (const std::string& path : sources.os_release)
		if (!(pretty = os_release_pretty_name(path)).empty())
			break;
	std::string kernel = sources.kernel_release;
	if (kernel.empty()) {
		utsname u{};
		if (uname(&u) == 0)
			kernel = u.release;
	}
	facts.system = MACIBM_system_text(pretty, kernel);

	if (cpuinfo_value(sources.cpuinfo, "model name", facts.cpu_brand))
		facts.cpu_brand = facts.cpu_brand.substr(0, k_brand_max);

	std::ifstream freq(sources.cpufreq);
	std::string text;
	int64_t value = 0;
	if (std::getline(freq, text) && leading_int(text, value) && value > 0)
		facts.cpu_mhz = value / 1000; // kHz
	else if (cpuinfo_value(sources.cpuinfo, "cpu MHz", text) && leading_int(text, value))
		facts.cpu_mhz = value;
	facts.bus_mhz = 0;

	facts.ram_mb = installed_ram_mb();
	facts.app_path = app_path;
	facts.case_sensitive = g_case_sensitive;
	return facts;
}

// ---------------------------------------------------------------------------
// 2. Writing the header

void MACIBM_write_log_header(std::ostream& out, const MACIBM_header_facts& f,
			     const std::map<std::string, std::string>& options)
{
	out << "Installer log.txt for " << k_installer_version << " compiled on " << f.build_time << "\n";
	out << "Installer "
	    << "started on " << f.start_time << "\n";
	out << "This log file is generated automatically by Merovan applications and contains diagnostics about your "
	       "graphics hardware, installation, and any error conditions.\n";
	out << "If you need to contact tech support or file a bug, please send us this file. NOTE: this file is "
	       "rewritten every time you start ANY of your Aerocase applications.\n\n";
	out << "Linux: " << f.system << "\n";
	out << "CPU type: " << (f.cpu_brand.empty() ? std::string("(unknown)") : f.cpu_brand) << " ";
	out << "CPU speed (mhz): " << f.cpu_mhz << " ";
	out << "Bus speed (mhz): " << f.bus_mhz << " ";
	out << "RAM (MB): " << f.ram_mb << "\n";
	out << "\nAerocase folder:'" << f.app_path << "', case sensitive=" << f.case_sensitive << "\n\n";
	out.flush();

	if (options.empty())
		return;
	const std::string rule(67, '-');
	out << rule << "\n";
	out << "Application was launched with the following command line options...\n";
	for (const auto& [key, value] : options) {
		out << "\t'" << key;
		if (!value.empty())
			out << "'='" << value;
		out << "'\n";
	}
	out << rule << "\n\n";
}

// ---------------------------------------------------------------------------
// 3. The facts in mnw

void set_mnw_cpu(std::string brand, int mhz)
{
	// The nominal speed after '@' goes, with the blank before it; a brand
	// that starts with '@' keeps nothing.
	const size_t at = brand.find('@');
	if (at != std::string::npos)
		brand.erase(at == 0 ? 0 : at - 1);
	for (const std::string mark : {"(R)", "(TM)"})
		for (size_t p = brand.find(mark); p != std::string::npos; p = brand.find(mark, p))
			brand.erase(p, mark.size());

	const int q = mhz / 400;
	const std::string band = stl_printf("%0.1f-%0.1f", q * 400 / 1000.0, (q + 1) * 400 / 1000.0);
	snprintf(mnw.cpu_desc, sizeof mnw.cpu_desc, "%s - Speed: %s GHz - Cores: %d", brand.c_str(), band.c_str(),
		 UTL_count_processors());
}

void set_mnw_ram_gb(int64_t ram_mb)
{
	static const int k_classes_gb[] = {1, 2, 3, 4, 6, 8, 16, 32, 64, 128};
	for (const int gb : k_classes_gb)
		if (ram_mb <= int64_t(gb) * 1024) {
			mnw.ram_gb = gb;
			return;
		}
}

void MACIBM_store_machine_facts(const MACIBM_header_facts& facts)
{
	set_mnw_cpu(facts.cpu_brand.empty() ? std::string("Unknown") : facts.cpu_brand, int(facts.cpu_mhz));
	set_mnw_ram_gb(facts.ram_mb);
	mnw.sim_64bit = 1;
	snprintf(mnw.platform, sizeof mnw.platform, "%s", WIN_platform_tag().c_str());
}

void MACIBM_log_header(std::ostream& out)
{
	const MACIBM_header_facts facts = MACIBM_read_header_facts();
	std::map<std::string, std::string> options;
	cmdline.get_options(options);
	MACIBM_write_log_header(out, facts, options);
	MACIBM_store_machine_facts(facts);
}

// ---------------------------------------------------------------------------
// 4. Case sensitivity of a volume

int MACIBM_fs_type_case_sensitive(int64_t f_type)
{
	// FAT (vfat, msdos), exFAT and ISO 9660 match names without regard to
	// case; every other volume the program meets tells case apart.
	constexpr int64_t k_msdos = 0x4d44, k_exfat = 0x2011BAB0, k_iso9660 = 0x9660;
	const int64_t t = int64_t(uint32_t(f_type)); // the kernel's word may be signed
	return t == k_msdos || t == k_exfat || t == k_iso9660 ? 0 : 1;
}

int MACIBM_volume_case_sensitive(const std::string& path)
{
	struct statfs st;
	if (statfs(path.c_str(), &st) != 0)
		return -1;
	return MACIBM_fs_type_case_sensitive(int64_t(st.f_type));
}
