#ifndef HL_LOG_HEADER_H
#define HL_LOG_HEADER_H

// The head of the log file, written at every start before anything else, and
// the machine facts start-up keeps in `mnw` on the way: the processor
// description, the memory class, the 64-bit flag and the platform tag.
//
//   Installer log.txt for Aviorel Installer 3.30r2 compiled on Mar  4 2025 10:11:12
//   Installer started on Tue Mar  4 10:20:30 2025
//   (blank)
//   This log file is generated automatically ... (two fixed lines, a blank)
//   Linux: Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)
//   CPU type: <brand> CPU speed (mhz): 2600 Bus speed (mhz): 0 RAM (MB): 15995
//   (blank)
//   Aerocase folder:'', case sensitive=1
//   (blank)
//   and, when options were given, a block listing them between two rules.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// What the header shows.
struct MACIBM_header_facts {
	std::string build_time; // "Mmm dd yyyy hh:mm:ss"
	std::string start_time; // asctime form, ending in its line feed
	std::string system;	// the system's name and the kernel release in brackets
	std::string cpu_brand;	// empty when it could not be read
	int64_t cpu_mhz = 0;	// 0 when it could not be read
	int64_t bus_mhz = 0;	// the system does not tell it: always 0
	int64_t ram_mb = 0;	// 0 when it could not be read
	std::string app_path;
	int case_sensitive = 0;
};

// Where the facts are read from; tests point them at files of their own.
struct MACIBM_fact_sources {
	std::string cpuinfo = "/proc/cpuinfo";
	// The processor's top frequency in kHz; "cpu MHz" of cpuinfo without it.
	std::string cpufreq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
	// The first that names the system counts.
	std::vector<std::string> os_release = {"/etc/os-release", "/usr/lib/os-release"};
	std::string kernel_release; // empty: the running kernel's
};

// The facts of this machine and run: the start time is now, the folder and
// case sensitivity those of `app_path` and `g_case_sensitive`.
MACIBM_header_facts MACIBM_read_header_facts(const MACIBM_fact_sources& sources = MACIBM_fact_sources());

// "Linux: " stands before it: the os-release PRETTY_NAME, then the kernel
// release in brackets.
std::string MACIBM_system_text(const std::string& pretty_name, const std::string& kernel_release);

// Writes the header to `out` (flushed after the folder line), then, when
// `options` is not empty, the command-line block: one line per option, a tab
// and the key in single quotes, with "='value'" when it has a value.
void MACIBM_write_log_header(std::ostream& out, const MACIBM_header_facts& facts,
			     const std::map<std::string, std::string>& options);

// Stores the machine facts in `mnw`: the processor description (brand
// "Unknown" when it could not be read), the memory class, `sim_64bit` and the
// platform tag.
void MACIBM_store_machine_facts(const MACIBM_header_facts& facts);

// Start-up's header step: reads the facts, writes the header with the
// command line's options to `out` and stores the machine facts.
void MACIBM_log_header(std::ostream& out);

// `cpu_desc` of `mnw`: "<brand> - Speed: <lo>-<hi> GHz - Cores: <n>". The
// brand is cut before its first '@' (with the character before it) and loses
// every "(R)" and "(TM)"; the speed band is 400 MHz wide around `mhz`.
void set_mnw_cpu(std::string brand, int mhz);

// `ram_gb` of `mnw`: the memory rounded up to 1, 2, 3, 4, 6, 8, 16, 32, 64 or
// 128 GB; above 128 GB it keeps its value.
void set_mnw_ram_gb(int64_t ram_mb);

// Whether the volume holding `path` tells letter case apart: 1 yes, 0 no,
// -1 when it cannot be asked. FAT, exFAT and ISO 9660 volumes do not.
int MACIBM_volume_case_sensitive(const std::string& path);
// The same by the volume's file-system type (statfs's f_type).
int MACIBM_fs_type_case_sensitive(int64_t f_type);

#endif
