// The log file's header and the machine facts: the header's exact text with
// and without command-line options, the facts read from system files (test
// copies of them), the processor description, the memory class and whether a
// volume tells letter case apart.

#include <gtest/gtest.h>

#include <sstream>

#include "core/thread/UTL_thread.h"
#include "core/ui/hl_log_header.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Every value here shows up in k_sample_header, so a test can change one field and look for its
// line in the output. The empty app_path gives "folder:''", and case_sensitive 1 gives "case
// sensitive=1".
MACIBM_header_facts sample_facts()
{
	MACIBM_header_facts f;
	f.build_time = "Mar  4 2025 10:11:12";
	f.start_time = "Tue Mar  4 10:20:30 2025\n";
	f.system = "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)";
	f.cpu_brand = "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz";
	f.cpu_mhz = 3400;
	f.bus_mhz = 0;
	f.ram_mb = 15995;
	f.app_path = "";
	f.case_sensitive = 1;
	return f;
}

const char* const k_sample_header =
	"Installer log.txt for Aviorel Installer 3.30r2 compiled on Mar  4 2025 10:11:12\n"
	"Installer started on Tue Mar  4 10:20:30 2025\n"
	"\n"
	"This log file is generated automatically by Merovan applications and contains diagnostics about your "
	"graphics hardware, installation, and any error conditions.\n"
	"If you need to contact tech support or file a bug, please send us this file. NOTE: this file is rewritten "
	"every time you start ANY of your Aerocase applications.\n"
	"\n"
	"Linux: Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)\n"
	"CPU type: Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz CPU speed (mhz): 3400 Bus speed (mhz): 0 RAM (MB): 15995\n"
	"\n"
	"Aerocase folder:'', case sensitive=1\n"
	"\n";

// The 67-dash rule that both opens and closes the command-line option block.
const std::string k_rule(67, '-');

// Whether `text` has the shape of `pattern`: 'A' an upper-case letter, 'a' a
// lower-case one, '9' a digit, '_' a digit or a blank, anything else itself.
bool has_shape(const std::string& text, const std::string& pattern)
{
	// A length mismatch fails at once, so each pattern character matches exactly one text
	// character.
	if (text.size() != pattern.size())
		return false;
	for (size_t i = 0; i < text.size(); ++i) {
		const char c = text[i], p = pattern[i];
		// Example: the pattern "Aaa _9" accepts "Mar  4" and "Mar 14", because '_' takes either
		// the padding blank or a digit.
		const bool ok = p == 'A'   ? (c >= 'A' && c <= 'Z')
				: p == 'a' ? (c >= 'a' && c <= 'z')
				: p == '9' ? (c >= '0' && c <= '9')
				: p == '_' ? (c == ' ' || (c >= '0' && c <= '9'))
					   : c == p;
		if (!ok)
			return false;
	}
	return true;
}

// With an empty option map, no rule and no options block is written, and the text ends at the
// blank line after the folder line.
TEST(LogHeader, WithoutOptionsNoBlock)
{
	std::ostringstream out;
	MACIBM_write_log_header(out, sample_facts(), {});
	EXPECT_EQ(out.str(), k_sample_header);
}

// Options come out in key order, not argument order: "--lang" sorts before "--log_path" ('a' <
// 'o'), and "-path" sorts last because '-' is below 'p'. An empty value prints only the quoted
// name, and a value with a blank is quoted unchanged.
TEST(LogHeader, OptionsWithAndWithoutValues)
{
	std::ostringstream out;
	MACIBM_write_log_header(out, sample_facts(),
				{{"--script", ""}, {"--lang", "de"}, {"--log_path", "/tmp/a b.txt"}, {"-path", ""}});
	// Key order of the command line's map.
	EXPECT_EQ(out.str(), std::string(k_sample_header) + k_rule +
				     "\n"
				     "Application was launched with the following command line options...\n"
				     "\t'--lang'='de'\n"
				     "\t'--log_path'='/tmp/a b.txt'\n"
				     "\t'--script'\n"
				     "\t'-path'\n" +
				     k_rule + "\n\n");
}

// An empty brand prints as "(unknown)". Zero speed and RAM print as 0 instead of being left out.
TEST(LogHeader, UnreadFactsShowAsUnknownAndZero)
{
	MACIBM_header_facts f = sample_facts();
	f.cpu_brand.clear();
	f.cpu_mhz = 0;
	f.ram_mb = 0;
	f.case_sensitive = 0;
	std::ostringstream out;
	MACIBM_write_log_header(out, f, {});
	const std::string text = out.str();
	EXPECT_NE(text.find("\nCPU type: (unknown) CPU speed (mhz): 0 Bus speed (mhz): 0 RAM (MB): 0\n"),
		  std::string::npos)
		<< text;
	EXPECT_NE(text.find("\nAerocase folder:'', case sensitive=0\n\n"), std::string::npos);
}

// The name and kernel are joined as "name (kernel)"; an empty name leaves only "(kernel)", and an
// empty kernel leaves the bare name without parentheses.
TEST(LogHeader, SystemLine)
{
	EXPECT_EQ(MACIBM_system_text("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"),
		  "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
	EXPECT_EQ(MACIBM_system_text("", "6.1.0"), "(6.1.0)");
	EXPECT_EQ(MACIBM_system_text("Arch Linux", ""), "Arch Linux");
}

// ---------------------------------------------------------------------------
// Reading the facts

class Facts : public ::testing::Test {
protected:
	// Every source points into the temporary folder, and each test writes those files or leaves
	// them absent. The kernel release is given directly, so every expected system string ends in
	// "(6.1.0-18-amd64)".
	MACIBM_fact_sources sources()
	{
		MACIBM_fact_sources s;
		s.cpuinfo = dir_ / "cpuinfo";
		s.cpufreq = dir_ / "cpuinfo_max_freq";
		// Two os-release files are tried; in "unreadable cpufreq" the first has no PRETTY_NAME, so
		// the name "Plain" comes from the second.
		s.os_release = {dir_ / "etc-os-release", dir_ / "lib-os-release"};
		s.kernel_release = "6.1.0-18-amd64";
		return s;
	}
	TempDir dir_;
};

// Two processor blocks with different brands and speeds; the expectations below show the reader
// takes the first block's model name and its 3392 MHz.
const char* const k_cpuinfo = "processor\t: 0\n"
			      "vendor_id\t: GenuineIntel\n"
			      "model name\t: Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz\n"
			      "cpu MHz\t\t: 3392.144\n"
			      "\n"
			      "processor\t: 1\n"
			      "model name\t: Some other brand\n"
			      "cpu MHz\t\t: 800.000\n";

TEST_F(Facts, FromSystemFiles)
{
	write_file(dir_ / "cpuinfo", k_cpuinfo);
	// 3900000 kHz / 1000 gives 3900 MHz, which is used instead of cpuinfo's 3392.144.
	write_file(dir_ / "cpuinfo_max_freq", "3900000\n");
	write_file(dir_ / "etc-os-release",
		   "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
	const MACIBM_header_facts f = MACIBM_read_header_facts(sources());
	EXPECT_EQ(f.cpu_brand, "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
	EXPECT_EQ(f.cpu_mhz, 3900); // cpufreq's top speed, in kHz
	EXPECT_EQ(f.bus_mhz, 0);
	EXPECT_EQ(f.system, "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
	// RAM does not come from these sources, so only a positive value is checked.
	EXPECT_GT(f.ram_mb, 0);
	// Build and start times come from the build and the clock, so only their shape is checked; the
	// start time keeps its trailing newline.
	EXPECT_TRUE(has_shape(f.build_time, "Aaa _9 9999 99:99:99")) << f.build_time;
	EXPECT_TRUE(has_shape(f.start_time, "Aaa Aaa _9 99:99:99 9999\n")) << f.start_time;
	EXPECT_EQ(f.app_path, app_path);
}

TEST_F(Facts, FallBacks)
{
	// What the cases show: a cpu MHz of 3392.144 is cut to 3392. A cpufreq that is not a number
	// ("unknown") falls back to cpuinfo. Single quotes around PRETTY_NAME are stripped, and
	// escaped double quotes are unescaped. "1500000" with no newline still reads as 1500. A model
	// name padded with blanks is trimmed to "Brand", and an empty cpu MHz gives 0.
	struct {
		const char* name;
		const char* cpuinfo; // null: no file
		const char* cpufreq;
		const char* etc_os_release;
		const char* lib_os_release;
		const char* brand;
		int64_t mhz;
		const char* system;
	} cases[] = {
		{"cpu MHz without cpufreq", k_cpuinfo, nullptr, nullptr, "PRETTY_NAME='Fedora Linux 39'\n",
		 "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz", 3392, "Fedora Linux 39 (6.1.0-18-amd64)"},
		{"unreadable cpufreq", k_cpuinfo, "unknown\n", "ID=debian\n", "PRETTY_NAME=Plain\n",
		 "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz", 3392, "Plain (6.1.0-18-amd64)"},
		{"nothing to read", nullptr, nullptr, nullptr, nullptr, "", 0, "(6.1.0-18-amd64)"},
		{"no model name", "processor\t: 0\nHardware\t: BCM2835\n", "1500000",
		 "PRETTY_NAME=\"A \\\"quoted\\\" one\"\n", nullptr, "", 1500, "A \"quoted\" one (6.1.0-18-amd64)"},
		{"no speed at all", "model name\t:   Brand  \ncpu MHz\t: \n", nullptr, nullptr, nullptr, "Brand", 0,
		 "(6.1.0-18-amd64)"},
	};
	for (const auto& c : cases) {
		// All four files are removed first, so nothing written for an earlier case leaks into this
		// one.
		for (const char* name : {"cpuinfo", "cpuinfo_max_freq", "etc-os-release", "lib-os-release"})
			unlink((dir_ / name).c_str());
		if (c.cpuinfo)
			write_file(dir_ / "cpuinfo", c.cpuinfo);
		if (c.cpufreq)
			write_file(dir_ / "cpuinfo_max_freq", c.cpufreq);
		if (c.etc_os_release)
			write_file(dir_ / "etc-os-release", c.etc_os_release);
		if (c.lib_os_release)
			write_file(dir_ / "lib-os-release", c.lib_os_release);
		const MACIBM_header_facts f = MACIBM_read_header_facts(sources());
		EXPECT_EQ(f.cpu_brand, c.brand) << c.name;
		EXPECT_EQ(f.cpu_mhz, c.mhz) << c.name;
		EXPECT_EQ(f.system, c.system) << c.name;
	}
}

TEST_F(Facts, BrandIsReadUpTo511Bytes)
{
	// A 2000-byte model name comes back as its first 511 bytes only.
	write_file(dir_ / "cpuinfo", "model name\t: " + std::string(2000, 'x') + "\n");
	EXPECT_EQ(MACIBM_read_header_facts(sources()).cpu_brand, std::string(511, 'x'));
}

TEST(HeaderFacts, ThisMachine)
{
	// The real files: whatever they say, the header stays well formed.
	const MACIBM_header_facts f = MACIBM_read_header_facts();
	EXPECT_GT(f.ram_mb, 0);
	EXPECT_FALSE(f.system.empty());
	std::ostringstream out;
	MACIBM_write_log_header(out, f, {});
	// The system text must sit between "Linux: " and the "CPU type: " line, whatever the real
	// files hold.
	EXPECT_NE(out.str().find("\nLinux: " + f.system + "\nCPU type: "), std::string::npos);
}

// ---------------------------------------------------------------------------
// The facts in mnw

TEST(MachineFacts, ProcessorDescription)
{
	// Every description ends in " - Cores: N", with N from UTL_count_processors, so that part
	// depends on the machine.
	const std::string cores = std::to_string(UTL_count_processors());
	// The speed range starts at mhz rounded down to a multiple of 400 and spans 0.4 GHz. For
	// example, 2660 / 400 = 6, 6 × 400 = 2400, giving 2.4-2.8; 399 gives 0.0-0.4. "(R)" and "(TM)"
	// are removed but the blanks between them stay ("Genuine  -"). Text from the first '@' onward
	// is dropped, and with no '@' the brand is kept whole. An empty brand stays empty here.
	const struct {
		std::string brand;
		int mhz;
		std::string desc;
	} cases[] = {
		{"Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz", 3400, "Intel Core i7-4770 CPU - Speed: 3.2-3.6 GHz"},
		{"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", 2660, "Intel Xeon CPU E5-2680 v4 - Speed: 2.4-2.8 GHz"},
		{"Intel(R) Pentium(R) 4 CPU 3.00GHz", 3000, "Intel Pentium 4 CPU 3.00GHz - Speed: 2.8-3.2 GHz"},
		{"AMD Ryzen 7 5800X 8-Core Processor", 3800, "AMD Ryzen 7 5800X 8-Core Processor - Speed: 3.6-4.0 GHz"},
		{"Genuine(TM)(R) (R)(TM)", 399, "Genuine  - Speed: 0.0-0.4 GHz"},
		{"Brand@3GHz", 400, "Bran - Speed: 0.4-0.8 GHz"}, // the character before '@' goes, blank or not
		{"@ 2.00GHz", 2000, " - Speed: 2.0-2.4 GHz"},	  // '@' first: nothing before it is read
		{"@", 0, " - Speed: 0.0-0.4 GHz"},
		{"", 1, " - Speed: 0.0-0.4 GHz"},
		{"Unknown", 0, "Unknown - Speed: 0.0-0.4 GHz"},
		{"A @ B @ C", 4000, "A - Speed: 4.0-4.4 GHz"},
	};
	for (const auto& c : cases) {
		set_mnw_cpu(c.brand, c.mhz);
		EXPECT_EQ(std::string(mnw.cpu_desc), c.desc + " - Cores: " + cores) << c.brand;
	}

	// A brand longer than the field is cut to it.
	set_mnw_cpu(std::string(1000, 'b'), 2000);
	// When the brand alone fills cpu_desc, the speed and core text are lost entirely.
	EXPECT_EQ(std::string(mnw.cpu_desc), std::string(sizeof mnw.cpu_desc - 1, 'b'));
	// Clears the global so later tests start with an empty description.
	mnw.cpu_desc[0] = 0;
}

TEST(MachineFacts, MemoryClass)
{
	// The MB value is rounded up into the classes 1, 2, 3, 4, 6, 8, 16, 32, 64 and 128 GB, where
	// class n reaches n × 1024 MB. For example, 4097 MB goes to 6 because there is no 5, and 15995
	// MB goes to 16.
	const std::pair<int64_t, int> cases[] = {
		{0, 1},	     {1, 1},	  {1024, 1},	{1025, 2},     {2048, 2},   {2049, 3},
		{3072, 3},   {3073, 4},	  {4096, 4},	{4097, 6},     {6144, 6},   {6145, 8},
		{8192, 8},   {8193, 16},  {15995, 16},	{16384, 16},   {16385, 32}, {32768, 32},
		{32769, 64}, {65536, 64}, {65537, 128}, {131072, 128},
	};
	for (const auto& [mb, gb] : cases) {
		// -5 is never a class, so each match proves set_mnw_ram_gb wrote the field.
		mnw.ram_gb = -5;
		set_mnw_ram_gb(mb);
		EXPECT_EQ(mnw.ram_gb, gb) << mb;
	}
	// Above 128 GB the field keeps its value.
	for (const int64_t mb : {int64_t(131073), int64_t(1) << 40}) {
		// 77 is not a class either; keeping it shows nothing is written above 131072 MB.
		mnw.ram_gb = 77;
		set_mnw_ram_gb(mb);
		EXPECT_EQ(mnw.ram_gb, 77) << mb;
	}
	mnw.ram_gb = 0;
}

TEST(MachineFacts, StoredFromTheHeaderFacts)
{
	// Storing turns the facts into mnw fields: the empty brand becomes "Unknown", 2660 MHz gives
	// 2.4-2.8 GHz, and 3000 MB gives class 3.
	MACIBM_header_facts f = sample_facts();
	f.cpu_brand.clear();
	f.cpu_mhz = 2660;
	f.ram_mb = 3000;
	// Starting at 0 lets the check below show that storing sets sim_64bit to 1.
	mnw.sim_64bit = 0;
	MACIBM_store_machine_facts(f);
	// rfind with position 0 tests for a prefix; the core count after it varies by machine.
	EXPECT_EQ(std::string(mnw.cpu_desc).rfind("Unknown - Speed: 2.4-2.8 GHz - Cores: ", 0), 0u) << mnw.cpu_desc;
	EXPECT_EQ(mnw.ram_gb, 3);
	EXPECT_EQ(mnw.sim_64bit, 1);
	EXPECT_EQ(std::string(mnw.platform).rfind("LIN", 0), 0u);
	EXPECT_NE(std::string(mnw.platform).find("_64bit"), std::string::npos);
}

TEST(MachineFacts, StartUpStepWritesAndStores)
{
	const char* argv[] = {"Aviorel", "--lang=fr", "--script"};
	// Clears options left by other tests, which would otherwise appear in the block.
	cmdline.clear();
	cmdline.parse(3, argv);
	// Emptying both fields shows that MACIBM_log_header stores the machine facts as well as
	// writing the header.
	mnw.cpu_desc[0] = 0;
	mnw.sim_64bit = 0;
	std::ostringstream out;
	MACIBM_log_header(out);
	const std::string text = out.str();
	// Only the fixed start of the first line is compared, since the build time after it varies.
	EXPECT_EQ(text.rfind("Installer log.txt for Aviorel Installer 3.30r2 compiled on ", 0), 0u);
	EXPECT_NE(text.find("\n\n" + k_rule +
			    "\nApplication was launched with the following command line options...\n"
			    "\t'--lang'='fr'\n\t'--script'\n" +
			    k_rule + "\n\n"),
		  std::string::npos)
		<< text;
	EXPECT_NE(std::string(mnw.cpu_desc).find(" GHz - Cores: "), std::string::npos);
	EXPECT_EQ(mnw.sim_64bit, 1);
	// Leaves the global command line empty for later tests.
	cmdline.clear();
}

// ---------------------------------------------------------------------------
// Case sensitivity

TEST(CaseSensitivity, ByFileSystemType)
{
	const std::pair<int64_t, int> cases[] = {
		{0x4d44, 0},	 // vfat, msdos
		{0x2011BAB0, 0}, // exFAT
		{0x9660, 0},	 // ISO 9660
		{0xEF53, 1},	 // ext2/3/4
		{0x01021994, 1}, // tmpfs
		{0x9123683E, 1}, // btrfs
		{0x58465342, 1}, // XFS
		{0x794c7630, 1}, // overlayfs
		{0x15013346, 1}, // UDF
		{0x7366746e, 1}, // NTFS (ntfs3)
		{0x65735546, 1}, // FUSE: cannot tell, taken as sensitive
	};
	// std::hex prints a failing type in the same form as the table.
	for (const auto& [type, sensitive] : cases)
		EXPECT_EQ(MACIBM_fs_type_case_sensitive(type), sensitive) << std::hex << type;
}

TEST(CaseSensitivity, OfARealVolume)
{
	TempDir dir;
	// The build and temporary folders live on ext4, overlay or tmpfs.
	EXPECT_EQ(MACIBM_volume_case_sensitive(dir.path()), 1);
	// A path that does not exist gives -1, not 0 or 1.
	EXPECT_EQ(MACIBM_volume_case_sensitive(dir / "no such folder/x"), -1);
}

} // namespace
