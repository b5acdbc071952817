// The wizard's DVD helpers over the engine's disc services, with discs laid
// out in temporary folders and a mount table file that names them.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/Installer-f/full_install_wizard.h"
#include "app/Installer-f/wizard_dvd.h"
#include "app/Installer-f/wizard_scenery.h"
#include "app/Installer-f/wizard_update.h"
#include "core/installer/UTL_installer.h"
#include "core/ui/hl_globals.h"
#include "core/utils/APP_settings.h"
#include "core/ui/hl_init.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/WIN_folders.h"
#include "support/headless_backend.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const std::string md5a = "0123456789abcdef0123456789abcdef";

// A mountinfo line for `point`, escaped the way the kernel escapes it.
std::string mount_line(const std::string& point)
{
	static int id = 100;
	std::string escaped;
	for (char c : point) {
		if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
			char buf[8];
			snprintf(buf, sizeof buf, "\\%03o", unsigned(static_cast<unsigned char>(c)));
			escaped += buf;
		} else {
			escaped += c;
		}
	}
	return std::to_string(++id) + " 1 11:0 / " + escaped + " ro,nosuid,relatime shared:7 - iso9660 /dev/sr0 ro\n";
}

// Any alert here is a failure; a fatal one must not end the test quietly.
void alert_is_a_failure(const std::string& text)
{
	fprintf(stderr, "unexpected alert: %s\n", text.c_str());
	_exit(99);
}
const WIN_backend g_no_alerts = test_support::headless_backend({.message_box = alert_is_a_failure});

file_version_struct version(const std::string& path, int disk, int packing)
{
	file_version_struct v;
	v.path = path;
	v.disk = disk;
	v.packing = packing;
	return v;
}

class WizardDvd : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The shell's alert, as in the program, so that the hook below
		// sees every alert.
		MACIBM_install_handlers();
		aviorel_log_start();
	}
	void SetUp() override
	{
		xer.open(dir / "log.txt");
		fs::create_directories(dir / "tmp");
		temp_path = dir / "tmp/";
		WIN_set_mountinfo_path(dir / "mountinfo");
		WIN_use_backend(&g_no_alerts);
		saved_app_path = app_path;
		lang = mnw.lang;
		reset();
	}
	void TearDown() override
	{
		WIN_use_backend(nullptr);
		WIN_set_mountinfo_path("");
		UTL_lang_set_available({});
		mnw.lang = lang;
		app_path = saved_app_path;
		temp_path.clear();
		reset();
		xer.close();
	}
	static void reset()
	{
		sim_info = sim_info_struct();
		stg = stg_class();
		current_disk = -2;
		want_file_disk = 0;
		wizard_dvd::key_file.clear();
	}

	// The mount table lists these folders, in order, after the root file system.
	void mount(const std::vector<std::string>& points)
	{
		std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
		for (const std::string& p : points)
			table += mount_line(p);
		write_file(dir / "mountinfo", table);
	}
	// A disc in folder `root` holding the files `paths` (relative to its root).
	static void disc(const std::string& root, const std::vector<std::string>& paths)
	{
		fs::create_directories(root);
		for (const std::string& p : paths) {
			fs::create_directories(fs::path(root + "/" + p).parent_path());
			write_file(root + "/" + p, "content of " + p);
		}
	}

	TempDir dir;
	std::string saved_app_path;
	int lang = -1;
};

TEST_F(WizardDvd, LocatesTheFirstProductDvdHoldingTheFile)
{
	const std::string without = dir / "first/AVIOREL10";
	const std::string with = dir / "second/AVIOREL10";
	const std::string also = dir / "third/AVIOREL10";
	disc(without, {"other.txt"});
	disc(with, {"dvd_version.txt"});
	disc(also, {"dvd_version.txt"});

	// No disc in the mount table, then no table at all.
	mount({});
	EXPECT_EQ(UTIL_locate_dvd_by_root_file("dvd_version.txt"), "");
	WIN_set_mountinfo_path(dir / "no such table");
	EXPECT_EQ(UTIL_locate_dvd_by_root_file("dvd_version.txt"), "");
	WIN_set_mountinfo_path(dir / "mountinfo");

	// A disc of the set without the file is passed over.
	mount({without});
	EXPECT_EQ(UTIL_locate_dvd_by_root_file("dvd_version.txt"), "");
	mount({without, with, also});
	EXPECT_EQ(UTIL_locate_dvd_by_root_file("dvd_version.txt"), with + "/");
	EXPECT_EQ(wizard_dvd::key_file, "dvd_version.txt");

	// The predicate itself, on the key it was last given.
	EXPECT_EQ(wizard_dvd::dvd_has_file(with + "/"), 1);
	EXPECT_EQ(wizard_dvd::dvd_has_file(without + "/"), 0);
	EXPECT_EQ(UTIL_locate_dvd_by_root_file("other.txt"), without + "/");
	EXPECT_EQ(wizard_dvd::key_file, "other.txt");
}

TEST_F(WizardDvd, VerifiesTheDiscOfTheNextFile)
{
	// File 0 plain on disc 0, file 1 packed with its folder on disc 2, file 2
	// from the network, file 3 zipped alone on disc 1.
	const std::vector<file_version_struct> files = {
		version("Resources/a.txt", 0, k_pack_plain),
		version("Global Scenery/+30-080/+30-080.dsf", 2, k_pack_folder),
		version("b.txt", -1, k_pack_plain),
		version("c.txt", 1, k_pack_zip),
	};
	const std::string old_path = "/old disc/AVIOREL10/";
	const std::string a = "10.36/Resources/a.txt";
	const std::string scenery = "10.36/Global Scenery/+30-080.zip";
	const std::string c = "10.36/c.txt.zip";

	struct row {
		const char* what;
		std::vector<std::vector<std::string>> discs; // the files of each mounted disc, in mount order
		int want;
		int result;
		int disk_after; // current_disk afterwards (it starts at 7)
		int disc_after; // index of the disc that becomes the DVD path; -1: unchanged
		const char* key_after;
		bool cwd_holds_file; // the application's folder holds the file too
	} rows[] = {
		{"no disc", {}, 0, 0, 7, -1, "10.36/Resources/a.txt", false},
		{"no disc, but the application's folder holds the file",
		 {},
		 0,
		 0,
		 7,
		 -1,
		 "10.36/Resources/a.txt",
		 true},
		{"a file from the network", {{a}}, 2, 1, -1, -1, "before", false},
		{"the first disc lacks the file, the second has it",
		 {{a}, {a, c}},
		 3,
		 1,
		 1,
		 1,
		 "10.36/c.txt.zip",
		 false},
		{"a wrong disc changes nothing", {{a, c}}, 1, 0, 7, -1, "10.36/Global Scenery/+30-080.zip", false},
		{"a folder-packed file is its folder's archive",
		 {{scenery}},
		 1,
		 1,
		 2,
		 0,
		 "10.36/Global Scenery/+30-080.zip",
		 false},
		{"the bare file is not its archive", {{"10.36/c.txt"}}, 3, 0, 7, -1, "10.36/c.txt.zip", false},
		{"an index past the list", {{a}}, 4, 0, 7, -1, "before", false},
		{"a negative index", {{a}}, -1, 0, 7, -1, "before", false},
	};
	int n = 0;
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		std::vector<std::string> roots;
		for (const auto& contents : r.discs) {
			roots.push_back(dir / ("disc" + std::to_string(++n) + "/AVIOREL10"));
			disc(roots.back(), contents);
		}
		mount(roots);
		const std::string app_folder = dir / ("app" + std::to_string(++n) + "/");
		fs::create_directories(app_folder);
		if (r.cwd_holds_file)
			disc(app_folder, {a});
		app_path = app_folder;

		sim_info = sim_info_struct();
		sim_info.release_folder = "10.36";
		sim_info.dvd_path = old_path;
		for (const file_version_struct& v : files)
			sim_info.files.push_back(file_history_struct{{version("older", 5, 0), v}});
		current_disk = 7;
		want_file_disk = r.want;
		wizard_dvd::key_file = "before";

		EXPECT_EQ(UTIL_verify_disk(), r.result);
		EXPECT_EQ(current_disk, r.disk_after);
		EXPECT_EQ(sim_info.dvd_path, r.disc_after < 0 ? old_path : roots[size_t(r.disc_after)] + "/");
		EXPECT_EQ(wizard_dvd::key_file, r.key_after);
		EXPECT_EQ(want_file_disk, r.want);
	}
}

TEST_F(WizardDvd, ScanReadsTheDiscAndMarksItsScenery)
{
	// Nothing mounted: nothing changes.
	mount({});
	stg.download_kb = 5;
	stg.files_to_get = 3;
	UTIL_scan_dvd();
	EXPECT_EQ(current_disk, -2);
	EXPECT_EQ(stg.download_kb, 5);
	EXPECT_EQ(stg.files_to_get, 3);
	EXPECT_TRUE(sim_info.files.empty());
	EXPECT_EQ(sim_info.src, ins_src_none);

	// A disc with a version file and a zipped directory of two files, one a
	// scenery tile spanning two cells.
	const std::string root = dir / "media/AVIOREL10";
	disc(root, {});
	write_file(root + "/dvd_version.txt", "I\n1000 version\nDVD\nVERSION 10.36\n");
	const std::string stage = dir / "stage/";
	fs::create_directories(stage);
	fs::create_directories(root + "/10.36");
	write_file(stage + "directory.txt", "I\n1004 version\nINSTALLER\nFILE 0 10 0 0 0 0 1 2 " + md5a +
						    " Resources/a.txt\nFILE 72 10 10 12 11 12 1 2 " + md5a +
						    " Global Scenery/+30-080/+30-080.dsf\n");
	const CommandResult z = run_command("cd " + shell_quote(stage) + " && zip -q -X " +
						    shell_quote(root + "/10.36/directory.txt.zip") + " directory.txt",
					    true);
	ASSERT_EQ(z.status, 0) << z.out;
	mount({root});

	UTIL_scan_dvd();
	EXPECT_EQ(current_disk, 0);
	EXPECT_EQ(sim_info.src, ins_src_dvd);
	EXPECT_EQ(sim_info.dvd_path, root + "/");
	EXPECT_EQ(sim_info.files.size(), 2u);
	EXPECT_EQ(stg.download_kb, 0);
	EXPECT_EQ(stg.files_to_get, 0);
	int offered = 0;
	for (const auto& column : stg.offered)
		for (int cell : column)
			offered += cell;
	EXPECT_EQ(offered, 2);
	EXPECT_EQ(stg.offered[10][12], 1);
	EXPECT_EQ(stg.offered[11][12], 1);
}

TEST_F(WizardDvd, RunsFromTheDvdByWholePathComponents)
{
	const std::string mnt = dir / "media";
	const std::string root = mnt + "/AVIOREL10";
	fs::create_directories(root + "/Installer");
	fs::create_directories(mnt + "/AVIOREL10x/Installer");
	fs::create_directories(mnt + "/AVIOREL1");
	fs::create_directories(dir / "elsewhere");
	fs::create_directory_symlink(root, dir / "link to disc");
	fs::create_directory_symlink(dir / "elsewhere", root + "/link out");

	struct row {
		std::string app;
		std::string dvd;
		bool on_disc;
	} rows[] = {
		{root + "/Installer", root + "/", true},
		{root, root + "/", true},
		{root + "/Installer/", root, true},
		{root + "/Installer/../Installer", root + "/", true},
		// A link to the disc leads onto it; a link on the disc leads off it.
		{dir / "link to disc/Installer", root + "/", true},
		{root + "/Installer", dir / "link to disc/", true},
		{root + "/link out", root + "/", false},
		// Longer and shorter names that share the disc's first characters.
		{mnt + "/AVIOREL10x/Installer", root + "/", false},
		{mnt + "/AVIOREL1", root + "/", false},
		{mnt, root + "/", false},
		// Nothing to resolve.
		{root + "/no such folder", root + "/", false},
		{root + "/Installer", dir / "media/no disc/", false},
		{root + "/Installer", "", false},
		{"", root + "/", false},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.app + " on " + r.dvd);
		EXPECT_EQ(UTIL_runs_from_dvd(r.app, r.dvd), r.on_disc);
	}
}

// The full-install welcome page over the same discs: it reads a disc the
// frame it comes, and one that cannot be read is left alone until another
// disc comes (not read and logged every frame).
TEST_F(WizardDvd, TheWelcomePageReadsADiscOnceUntilTheNextOneComes)
{
	full_install_wizard wizard(nullptr);
	dvd_start* start = dynamic_cast<dvd_start*>(wizard.pages.front());
	ASSERT_NE(start, nullptr);
	all_aerocases.clear();

	const std::string root = dir / "media/AVIOREL10";
	disc(root, {});
	write_file(root + "/dvd_version.txt", "not a version file\n");
	mount({root});
	EXPECT_EQ(UTIL_scan_dvd(), int(k_dvd_bad_version));
	sim_info = sim_info_struct();

	wizard_screen screen;
	EXPECT_EQ(start->go(screen), start);
	EXPECT_EQ(sim_info.src, ins_src_none);
	EXPECT_EQ(start->scan_failed, 1);
	// No release to name: the plain welcome, and Next leads on.
	EXPECT_EQ(screen.body,
		  "Welcome to the Aviorel 10 Installer.  I will guide you through the process of installing "
		  "Aviorel 10.");
	EXPECT_EQ(screen.next, wizard.pages[1]);
	EXPECT_EQ(screen.back, nullptr);
	EXPECT_EQ(screen.show_prefs, 1);

	// The disc is mended in place: not looked at again ...
	write_file(root + "/dvd_version.txt", "I\n1000 version\nDVD\nVERSION 10.36\n");
	const std::string stage = dir / "stage/";
	fs::create_directories(stage);
	fs::create_directories(root + "/10.36");
	write_file(stage + "directory.txt",
		   "I\n1004 version\nINSTALLER\nFILE 0 10 0 0 0 0 1 2 " + md5a + " Resources/a.txt\n");
	const CommandResult z = run_command("cd " + shell_quote(stage) + " && zip -q -X " +
						    shell_quote(root + "/10.36/directory.txt.zip") + " directory.txt",
					    true);
	ASSERT_EQ(z.status, 0) << z.out;
	for (int frame = 0; frame < 3; ++frame) {
		wizard_screen again;
		start->go(again);
	}
	EXPECT_EQ(sim_info.src, ins_src_none);

	// ... until a disc comes: read in the same frame, its release named.
	mnw.new_disc = 1;
	wizard_screen read;
	start->go(read);
	EXPECT_EQ(mnw.new_disc, 0);
	EXPECT_EQ(start->scan_failed, 0);
	EXPECT_EQ(sim_info.src, ins_src_dvd);
	EXPECT_EQ(sim_info.files.size(), 1u);
	EXPECT_EQ(read.body, "Welcome to the Aviorel 10 Installer.  I will guide you through the process of installing "
			     "10.36.");
	EXPECT_EQ(read.next, wizard.pages[1]);

	// Copies installed: the four choices, Next disabled.
	all_aerocases = {"/home/u/Aviorel 10/"};
	wizard_screen menu;
	start->go(menu);
	EXPECT_EQ(menu.next, nullptr);
	EXPECT_EQ(menu.body, "You already have Aviorel 10 installed on this computer.  What would you like to do?");
	EXPECT_EQ(menu.choice_labels, (std::vector<std::string>{"Run Aviorel Now", "Add Or Remove Scenery",
								"Update Aviorel", "Install A Second Copy of Aviorel"}));
	ASSERT_EQ(menu.choice_targets.size(), 4u);
	// A sub-wizard's first page; one without pages leaves the user here.
	auto first = [&](const wizard_collection* w) { return w->pages.empty() ? start : w->pages.front(); };
	EXPECT_EQ(menu.choice_targets[1], first(wizard.scenery.get()));
	EXPECT_EQ(menu.choice_targets[2], first(wizard.update.get()));
	EXPECT_EQ(menu.choice_targets[3], wizard.pages[1]);
	all_aerocases.clear();
}

} // namespace
