// Finding a product DVD in a mount table and reading its version file and
// directory, with discs laid out in temporary folders and a mount table file
// that names them.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_zip.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_folders.h"
#include "support/alert_hook.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const std::string md5a = "0123456789abcdef0123456789abcdef";
const std::string version_head = "I\n1000 version\nDVD\n";
const std::string directory_head = "I\n1004 version\nINSTALLER\n";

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

class Dvd : public testing::Test {
protected:
	static void SetUpTestSuite() { aviorel_log_start(); }
	void SetUp() override
	{
		xer.open(dir / "log.txt");
		fs::create_directories(dir / "tmp");
		temp_path = dir / "tmp/";
		WIN_set_mountinfo_path(dir / "mountinfo");
		set_alert_hook(alert_is_a_failure);
		lang = mnw.lang;
	}
	void TearDown() override
	{
		set_alert_hook(nullptr);
		WIN_set_mountinfo_path("");
		UTL_lang_set_available({});
		mnw.lang = lang;
		temp_path.clear();
		xer.close();
	}

	// The mount table lists these folders, in order.
	void mount(const std::vector<std::string>& points)
	{
		std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
		for (const std::string& p : points)
			table += mount_line(p);
		write_file(dir / "mountinfo", table);
	}
	// A disc in folder `root`: the version file (none when `version` is
	// null) and, when `release` is not empty, that folder with the zipped
	// directory (an archive without "directory.txt" when `directory` is null).
	void disc(const std::string& root, const char* version, const std::string& release = "",
		  const char* directory = nullptr)
	{
		fs::create_directories(root);
		if (version)
			write_file(root + "/dvd_version.txt", version);
		if (release.empty())
			return;
		const std::string stage = dir / "stage/";
		fs::remove_all(stage);
		fs::create_directories(stage);
		fs::create_directories(root + "/" + release);
		const std::string name = directory ? "directory.txt" : "other.txt";
		write_file(stage + name, directory ? directory : "not a directory");
		const CommandResult r =
			run_command("cd " + shell_quote(stage) + " && zip -q -X " +
					    shell_quote(root + "/" + release + "/directory.txt.zip") + " " + name,
				    true);
		ASSERT_EQ(r.status, 0) << r.out;
	}
	std::string log()
	{
		aviorel_log_flush();
		return read_file(dir / "log.txt");
	}

	TempDir dir;
	sim_info_struct info;
	int lang = -1;
};

TEST_F(Dvd, OnlyVolumesNamedExactlyAVIOREL10AreOffered)
{
	mount({dir / "a/AVIOREL10 1", dir / "b/aviorel10", dir / "c/AVIOREL10", dir / "AVIOREL10x",
	       dir / "my media/AVIOREL10", dir / "tab\there\\back/AVIOREL10", "/AVIOREL10", dir / "AVIOREL10/inner"});
	// A short line and a relative mount point are no volumes.
	write_file(dir / "mountinfo", read_file(dir / "mountinfo") + "7 1 8:1\n8 1 8:1 / AVIOREL10 rw - x y rw\n");

	std::vector<std::string> asked;
	EXPECT_EQ(UTL_locate_dvd([&](const std::string& root) {
			  asked.push_back(root);
			  return 0;
		  }),
		  "");
	EXPECT_EQ(asked, (std::vector<std::string>{dir / "c/AVIOREL10/", dir / "my media/AVIOREL10/",
						   dir / "tab\there\\back/AVIOREL10/", "/AVIOREL10/"}));

	// The first volume the predicate accepts is the answer.
	EXPECT_EQ(UTL_locate_dvd([&](const std::string& root) { return root == asked[1] || root == asked[2]; }),
		  asked[1]);

	WIN_set_mountinfo_path(dir / "no such table");
	asked.clear();
	EXPECT_EQ(UTL_locate_dvd([&](const std::string& root) {
			  asked.push_back(root);
			  return 1;
		  }),
		  "");
	EXPECT_TRUE(asked.empty());
}

TEST_F(Dvd, ReadsTheVersionFileAndTheDirectoryOfTheDisc)
{
	// Volumes tried before the disc: one without a version file, two whose
	// names only look like the set's.
	const std::string blank = dir / "empty/AVIOREL10";
	const std::string other = dir / "other/AVIOREL10 (2)";
	const std::string lower = dir / "lower/aviorel10";
	const std::string root = dir / "media/my disc/AVIOREL10"; // a blank, escaped as \040
	const std::string one_file = directory_head + "FILE 0 1 0 0 0 0 1 1 x a\n";
	disc(blank, nullptr);
	disc(other, (version_head + "VERSION 10.36\n").c_str(), "10.36", one_file.c_str());
	disc(lower, (version_head + "VERSION 10.36\n").c_str(), "10.36", one_file.c_str());
	const std::string directory = directory_head + "PRODUCT_KEY 2\n" + "FILE 0 10 0 0 0 0 1 2 " + md5a +
				      " Resources/a.txt\nDISK 1\nFILE 72 10 10 12 11 12 1 2 " + md5a +
				      " Global Scenery/+30-080/+30-080.dsf\nFILE 1 10 0 0 0 0 1 2 " + md5a + " b.txt\n";
	disc(root, (version_head + "LANG en\nVERSION 10.36 final\n").c_str(), "10.36 final", directory.c_str());
	mount({blank, other, lower, root});

	ASSERT_EQ(UTL_read_dvd_directory(info), k_read_ok);
	EXPECT_EQ(info.dvd_path, root + "/");
	EXPECT_EQ(info.release_folder, "10.36 final");
	EXPECT_EQ(info.src, ins_src_dvd);
	EXPECT_EQ(info.dir_version, 1004);
	EXPECT_EQ(info.product_kind, 2);
	ASSERT_EQ(info.files.size(), 3u);
	const file_version_struct& tile = info.files[1].versions.back();
	EXPECT_EQ(info.files[0].versions.back().path, "Resources/a.txt");
	EXPECT_EQ(info.files[0].versions.back().disk, 0);
	EXPECT_EQ(tile.disk, 1);
	EXPECT_EQ((std::vector<int>{tile.scenery, tile.lon0, tile.lat0, tile.lon1, tile.lat1}),
		  (std::vector<int>{1, 10, 12, 11, 12}));
	EXPECT_EQ(info.files[2].versions.back().disk, 1);

	// Read once: a second call finds the release folder set and reads nothing.
	info.files[0].versions.back().sig_have = "kept";
	EXPECT_EQ(UTL_read_dvd_directory(info), k_dvd_nothing_read);
	ASSERT_EQ(info.files.size(), 3u);
	EXPECT_EQ(info.files[0].versions.back().sig_have, "kept");

	// A root already known is read without looking at the mount table.
	mount({});
	sim_info_struct again;
	again.dvd_path = root + "/";
	EXPECT_EQ(UTL_read_dvd_directory(again), k_read_ok);
	EXPECT_EQ(again.files.size(), 3u);
}

TEST_F(Dvd, ResultsOfTheVersionFileAndTheDirectory)
{
	const std::string file = "FILE 0 1 0 0 0 0 1 1 " + md5a + " ";
	const std::string plain = directory_head + file + "a.txt\n" + file + "b.txt\n";
	const std::string v = version_head;
	struct row {
		const char* what;
		std::string version;   // the version file; empty: none
		std::string release;   // the folder made on the disc with the archive
		std::string directory; // "-": an archive without "directory.txt"
		int result;
		std::string release_read;
	} rows[] = {
		{"no version file", "", "", "-", k_dvd_no_disc, ""},
		{"another type", "I\n1000 version\nINSTALLER\nVERSION r\n", "", "-", k_dvd_bad_version, ""},
		{"another version", "I\n1004 version\nDVD\nVERSION r\n", "", "-", k_dvd_bad_version, ""},
		{"no VERSION line", v + "LANG en\nOTHER r\n", "", "-", k_dvd_nothing_read, ""},
		{"VERSION alone", v + "VERSION\nOTHER r\n", "", "-", k_dvd_nothing_read, ""},
		{"VERSIONS is another word", v + "VERSIONS r\n", "", "-", k_dvd_nothing_read, ""},
		{"the last VERSION wins", v + "VERSION old\n \tVERSION \t r 1 \r\n", "r 1 ", plain, k_read_ok, "r 1 "},
		{"absolute folder", v + "VERSION /etc\n", "", "-", k_dvd_bad_version, ""},
		{"climbing folder", v + "VERSION ../r\n", "", "-", k_dvd_bad_version, ""},
		{"climbing inside", v + "VERSION a/../../r\n", "", "-", k_dvd_bad_version, ""},
		{"backslash", v + "VERSION r\\x\n", "", "-", k_dvd_bad_version, ""},
		{"colon", v + "VERSION c:r\n", "", "-", k_dvd_bad_version, ""},
		{"archive without the directory", v + "VERSION r\n", "r", "-", k_read_cannot_open, "r"},
		{"directory of another type", v + "VERSION r\n", "r", "I\n1004 version\nSERVERS\n", k_read_bad_header,
		 "r"},
		{"directory with an unsafe path", v + "VERSION r\n", "r", directory_head + file + "../outside.txt\n",
		 k_read_path_outside, "r"},
	};
	int n = 0;
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		const std::string root = dir / ("disc" + std::to_string(++n) + "/AVIOREL10");
		disc(root, r.version.empty() ? nullptr : r.version.c_str(), r.release,
		     r.directory == "-" ? nullptr : r.directory.c_str());
		mount({root});
		// A directory left by an earlier download is never read for the disc.
		write_file(temp_path + "directory.txt", plain);

		info = sim_info_struct();
		EXPECT_EQ(UTL_read_dvd_directory(info), r.result);
		EXPECT_EQ(info.release_folder, r.release_read);
		EXPECT_EQ(info.dvd_path, r.result == k_dvd_no_disc ? "" : root + "/");
		if (r.result == k_read_ok) {
			EXPECT_EQ(info.files.size(), 2u);
			EXPECT_EQ(info.product_kind, 1); // no PRODUCT_KEY line
			for (const file_history_struct& h : info.files)
				EXPECT_EQ(h.versions.back().disk, 0); // no DISK line
		} else {
			EXPECT_TRUE(info.files.empty());
		}
	}
	const std::string text = log();
	EXPECT_NE(text.find("release folder \"/etc\" of dvd_version.txt is refused: it is absolute"), std::string::npos)
		<< text;
	EXPECT_NE(text.find("\"a/../../r\" of dvd_version.txt is refused: it climbs out"), std::string::npos);
}

TEST_F(Dvd, VolumesWhoseVersionFileCannotBeMappedAreNotTheDisc)
{
	const std::string folder = dir / "folder/AVIOREL10";
	const std::string fifo = dir / "fifo/AVIOREL10";
	fs::create_directories(folder + "/dvd_version.txt");
	fs::create_directories(fifo);
	ASSERT_EQ(mkfifo((fifo + "/dvd_version.txt").c_str(), 0600), 0);
	mount({folder, fifo});
	EXPECT_EQ(UTL_read_dvd_directory(info), k_dvd_no_disc);
	EXPECT_EQ(dvd_has_file(folder + "/"), 0);
	EXPECT_EQ(dvd_has_file(fifo + "/"), 0);
}

TEST_F(Dvd, LangLinesNarrowTheLanguages)
{
	const std::string root = dir / "d/AVIOREL10";
	disc(root, (version_head + "LANG de\nVERSION\nLANG fr\nLANG xx\n").c_str());
	mount({root});
	EXPECT_EQ(UTL_read_dvd_directory(info), k_dvd_nothing_read);
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	EXPECT_EQ(langs, (std::vector<int>{2, 1}));

	// A disc without LANG lines offers every language.
	disc(root, (version_head + "VERSION\n").c_str());
	info = sim_info_struct();
	EXPECT_EQ(UTL_read_dvd_directory(info), k_dvd_nothing_read);
	UTL_lang_get_languages(langs);
	EXPECT_EQ(langs.size(), size_t(k_lang_count));
}

// ---------------------------------------------------------------------------
// A directory archive that cannot be unpacked ends the program

std::string g_alert_file;

void record_alert(const std::string& text)
{
	write_file(g_alert_file, text);
}

TEST_F(Dvd, AnArchiveThatCannotBeUnpackedIsAFatalTranslatedAlert)
{
	const std::string root = dir / "d/AVIOREL10";
	disc(root, (version_head + "VERSION r\n").c_str(), "r", directory_head.c_str());
	const std::string archive = root + "/r/directory.txt.zip";
	const std::string scratch = dir / "scratch/";
	fs::create_directories(scratch);

	struct row {
		const char* what;
		std::string zip_content; // empty: no archive at all
		bool no_temp_folder;
	} rows[] = {{"damaged archive", "PK\x03\x04 this is no archive", false},
		    {"missing archive", "", false},
		    {"no temporary folder", "PK", true}};
	for (const row& r : rows) {
		SCOPED_TRACE(r.what);
		if (r.zip_content.empty())
			fs::remove(archive);
		else
			write_file(archive, r.zip_content);
		mount({root});
		const err_code_t code =
			r.no_temp_folder ? err_from_errno(ENOENT) : zip_to_file(archive, scratch, nullptr, 0);
		ASSERT_FALSE(err_is_ok(code));
		const std::string dest = r.no_temp_folder ? "" : temp_path;

		g_alert_file = dir / "alert.txt";
		fs::remove(g_alert_file);
		const std::string child_log = dir / "child_log.txt";
		const int status = run_in_child([&] {
			xer.close();
			xer.open(child_log, std::ios::out | std::ios::trunc);
			UTL_translation_dicts d;
			d.dict[0]["DVD scan: The installer cannot extract a file."] = "DVD : extraction impossible.";
			d.dict[0]["Error: %1:message%."] = "Erreur : %1:message%.";
			d.dict[0]["Compressed File: %1:file%."] = "Archive : %1:file%.";
			d.dict[0]["Destination Path: %1:file%."] = "Destination : %1:file%.";
			UTL_translate_install(std::move(d), 0, true);
			set_alert_hook(record_alert);
			temp_path = dest;
			sim_info_struct child_info;
			UTL_read_dvd_directory(child_info);
			_exit(10); // a fatal alert never returns
		});
		// Mode 2: the orderly shut-down, exit status 0.
		EXPECT_EQ(status, 0);
		EXPECT_EQ(read_file(g_alert_file), "DVD : extraction impossible.\nErreur : " + error_str(code) +
							   ".\nArchive : " + archive + ".\nDestination : " + dest +
							   ".");
		EXPECT_NE(read_file(child_log).find("E/SYS: | Erreur : " + error_str(code) + ".\n"), std::string::npos);
	}
}

} // namespace
