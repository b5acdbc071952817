// The texts the wizard puts numbers into: sizes, durations in one unit and
// the disk-space report, whose decision is tested apart from its drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Installer-f/wizard_texts.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/hl_globals.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_translate.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

class WizardTexts : public testing::Test {
protected:
	void SetUp() override { english(); }
	void TearDown() override
	{
		english();
		stg = stg_class();
		s_cdn_rate_bytes_sec = 0;
		dest_dir_path.clear();
	}
	static void english() { UTL_translate_install(UTL_translation_dicts(), 1, false); }
};

TEST_F(WizardTexts, SizesInMegabytesUpToAMillionKilobytes)
{
	struct row {
		float kb;
		const char* text;
	} rows[] = {
		{0, "0 MB"},	      {400, "0 MB"},	   {123456, "123 MB"},	{999999, "1000 MB"},
		{1000000, "1000 MB"}, {1000001, "1.0 GB"}, {2500000, "2.5 GB"}, {1.5e9f, "1500.0 GB"},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.kb);
		EXPECT_EQ(UTIL_size_text(r.kb), r.text);
	}
}

TEST_F(WizardTexts, DurationsInOneUnit)
{
	const float inf = std::numeric_limits<float>::infinity();
	struct row {
		float seconds;
		const char* text;
	} rows[] = {
		{0, "0 seconds"},
		{1, "1 second"},
		{1.9f, "1 second"},
		{59.5f, "59 seconds"},
		{119.9f, "119 seconds"},
		{120, "2 minutes"},
		{179, "2 minutes"},
		{3600, "60 minutes"},
		{7199, "119 minutes"},
		{7200, "2 hours"},
		{10799, "2 hours"},
		{86400, "24 hours"},
		// Outside the int range the count is clamped, and NaN counts 0.
		{1e30f, "2147483647 hours"},
		{inf, "2147483647 hours"},
		{std::nanf(""), "0 hours"},
		{-1.5f, "-1 seconds"},
		{-1e30f, "-2147483648 seconds"},
		{-inf, "-2147483648 seconds"},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.seconds);
		EXPECT_EQ(get_time_str_one_unit(r.seconds), r.text);
	}
}

TEST_F(WizardTexts, DurationsFollowTheLanguagesPluralRule)
{
	UTL_translation_dicts d;
	d.dict[0]["%1:seconds% second"] = "%1:seconds% seconde";
	d.dict[0]["%1:seconds% seconds"] = "%1:seconds% secondes";
	d.dict[0]["%1:hours% hour"] = "%1:hours% heure";
	d.dict[0]["%1:hours% hours"] = "%1:hours% heures";
	UTL_translate_install(std::move(d), 0, true); // singular below 2
	struct row {
		float seconds;
		const char* text;
	} rows[] = {{0, "0 seconde"},
		    {1, "1 seconde"},
		    {2, "2 secondes"},
		    {7200, "2 heures"},
		    {3 * 3600, "3 heures"},
		    // No translation of the minute texts: the English stays.
		    {150, "2 minutes"}};
	for (const row& r : rows) {
		SCOPED_TRACE(r.seconds);
		EXPECT_EQ(get_time_str_one_unit(r.seconds), r.text);
	}
}

TEST_F(WizardTexts, DiskSpaceDecision)
{
	struct row {
		const char* what;
		bool queried;
		uint64_t total, free;
		float needed, download, rate;
		bool drawn;
		int result;
		const char* status;
	} rows[] = {
		{"the volume cannot be queried", false, 0, 0, 1e12f, 0, 0, false, 1, ""},
		{"more free than needed", true, 9000000, 5000000, 1000, 0, 0, true, 1, "OK"},
		{"free equals needed", true, 9000000, 1000000, 1000, 0, 0, true, 0, "OK"},
		{"whole kilobytes of free space", true, 9000000, 1000999, 1000, 0, 0, true, 0, "OK"},
		{"one kilobyte more", true, 9000000, 1001000, 1000, 0, 0, true, 1, "OK"},
		{"a fraction too much", true, 9000000, 1000999, 1000.5f, 0, 0, true, 0, "SHORT"},
		{"nothing free", true, 9000000, 0, 1, 0, 0, true, 0, "SHORT"},
		{"nothing needed, nothing free", true, 9000000, 999, 0, 0, 0, true, 0, "OK"},
		{"with a measured rate", true, 9000000, 5000000, 1000, 800, 1000, true, 1, "OK"},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		const disk_space_report rep =
			UTIL_disk_space_decide(r.queried, r.total, r.free, r.needed, r.download, r.rate, "OK", "SHORT");
		EXPECT_EQ(rep.drawn, r.drawn);
		EXPECT_EQ(rep.result, r.result);
		if (!r.drawn) {
			EXPECT_EQ(rep.text, "");
			continue;
		}
		const std::string status = std::string("\n\n") + r.status;
		ASSERT_GE(rep.text.size(), status.size());
		EXPECT_EQ(rep.text.substr(rep.text.size() - status.size()), status);
		EXPECT_EQ(rep.text.find("Download size") != std::string::npos, r.rate > 0);
	}
}

TEST_F(WizardTexts, DiskSpaceReportTexts)
{
	// 500 GB disk, 2 GB free, 1.5 GB to install, 800 MB to download at 1 MB/s.
	EXPECT_EQ(UTIL_disk_space_decide(true, 500000000000ull, 2000000000ull, 1500000, 800000, 1000000, "Enough.",
					 "Too little.")
			  .text,
		  "Disk size: 500.0 GB\nFree disk space: 2.0 GB\nDisk space needed to install: 1.5 GB\nDownload "
		  "size: 800 MB (13 minutes)\n\nEnough.");
	// No measured rate: no download line.
	EXPECT_EQ(UTIL_disk_space_decide(true, 500000000000ull, 2000000000ull, 2500000, 800000, 0, "Enough.",
					 "Too little.")
			  .text,
		  "Disk size: 500.0 GB\nFree disk space: 2.0 GB\nDisk space needed to install: 2.5 GB\n\nToo little.");

	// The download time in whole units, as the formula gives it: a download
	// of less than a second takes 0 seconds.
	EXPECT_EQ(UTIL_disk_space_decide(true, 500000000000ull, 2000000000ull, 5000, 3000, 20000000, "Enough.",
					 "Too little.")
			  .text,
		  "Disk size: 500.0 GB\nFree disk space: 2.0 GB\nDisk space needed to install: 5 MB\nDownload "
		  "size: 3 MB (0 seconds)\n\nEnough.");
	EXPECT_EQ(UTIL_disk_space_decide(true, 500000000000ull, 2000000000ull, 5000, 0, 20000000, "Enough.",
					 "Too little.")
			  .text,
		  "Disk size: 500.0 GB\nFree disk space: 2.0 GB\nDisk space needed to install: 5 MB\nDownload "
		  "size: 0 MB (0 seconds)\n\nEnough.");

	UTL_translation_dicts d;
	d.dict[0]["Disk size: %1:total disk space%\nFree disk space: %2:free disk space%\nDisk space needed to "
		  "install: %3:required disk space%\n\n%4:status message%"] =
		"Disque : %1:a%, libre : %2:b%, requis : %3:c%. %4:d%";
	UTL_translate_install(std::move(d), 0, true);
	EXPECT_EQ(UTIL_disk_space_decide(true, 1000000000ull, 1000000000ull, 1000000, 0, 0, "Assez.", "Trop peu.").text,
		  "Disque : 1000 MB, libre : 1000 MB, requis : 1000 MB. Assez.");
}

// Free space and need are each written in their own unit and no more
// decimals ("%.1f GB" above 1,000,000 KB, else "%.0f MB"), even where two
// figures then read the same while the verdict tells them apart.
TEST_F(WizardTexts, FreeAndNeededFiguresKeepTheirFormat)
{
	struct row {
		uint64_t free_bytes;
		float needed_kb;
		const char *free_text, *needed_text, *status;
	} rows[] = {
		{4400000, 4450, "4 MB", "4 MB", "Too little."},
		{4401000, 4400, "4 MB", "4 MB", "Enough."},
		{4400000, 4400, "4 MB", "4 MB", "Enough."},		   // the same figure
		{4400000, 6000, "4 MB", "6 MB", "Too little."},		   // apart already
		{2345678000, 2345000, "2.3 GB", "2.3 GB", "Enough."},	   // gigabytes
		{1000000000, 1000001, "1000 MB", "1.0 GB", "Too little."}, // 1,000,000 KB is still megabytes
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.free_text);
		EXPECT_EQ(UTIL_disk_space_decide(true, 9000000000000ull, r.free_bytes, r.needed_kb, 0, 0, "Enough.",
						 "Too little.")
				  .text,
			  std::string("Disk size: 9000.0 GB\nFree disk space: ") + r.free_text +
				  "\nDisk space needed to install: " + r.needed_text + "\n\n" + r.status);
	}
}

TEST_F(WizardTexts, DiskSpaceOfTheDestinationVolume)
{
	TempDir dir;
	uint64_t total = 0, free_bytes = 0;
	ASSERT_TRUE(err_is_ok(get_free_space(dir.path(), &total, &free_bytes)));
	ASSERT_GT(free_bytes, 1000000u);

	// The destination itself need not exist yet: its folder is measured.
	dest_dir_path = dir / "Aviorel 10/";
	stg.install_kb = 1;
	stg.download_kb = 1;
	s_cdn_rate_bytes_sec = 1000;
	// (The report alone: drawing it needs the program's window.)
	disk_space_report r = UTIL_disk_space_report("ok", "short");
	EXPECT_TRUE(r.drawn);
	EXPECT_EQ(r.result, 1);
	EXPECT_NE(r.text.find("\n\nok"), std::string::npos) << r.text;
	stg.install_kb = float(total); // a thousand times the volume
	r = UTIL_disk_space_report("ok", "short");
	EXPECT_EQ(r.result, 0);
	EXPECT_NE(r.text.find("\n\nshort"), std::string::npos) << r.text;

	// A volume that cannot be queried lets the install go on, unreported.
	dest_dir_path = dir / "no such folder/deeper/Aviorel 10/";
	r = UTIL_disk_space_report("ok", "short");
	EXPECT_FALSE(r.drawn);
	EXPECT_EQ(r.result, 1);
	EXPECT_EQ(UTIL_disk_space("ok", "short"), 1);
}

} // namespace
