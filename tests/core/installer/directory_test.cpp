// The file directory reader, find_sector and str_to_int.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <set>

#include "core/installer/UTL_installer.h"
#include "core/installer/UTL_installer_scan.h"
#include "core/utils/UTL_errors.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

const std::string md5a = "0123456789abcdef0123456789abcdef";
const std::string md5b = "fedcba9876543210fedcba9876543210";
const std::string head1004 = "I\n1004 version\nINSTALLER\n";
const std::string head1000 = "I\n1000 version\nINSTALLER\n";

class Directory : public testing::Test {
protected:
	static void SetUpTestSuite() { aviorel_log_start(); }
	void SetUp() override { xer.open(dir / "log.txt"); }
	void TearDown() override { xer.close(); }

	int read(const std::string& text, ins_data_src src = ins_src_servers)
	{
		write_file(dir / "directory.txt", text);
		return UTL_read_directory(dir / "directory.txt", info, src);
	}
	std::string log()
	{
		aviorel_log_flush();
		return read_file(dir / "log.txt");
	}
	const file_version_struct& current(size_t i) const { return info.files.at(i).versions.back(); }

	TempDir dir;
	sim_info_struct info;
};

TEST_F(Directory, ReadsEveryKeyword)
{
	ASSERT_EQ(read(head1004 +
		       "PRODUCT_KEY 2\n"
		       "# anything else is skipped\n"
		       "DIR Resources/\n"
		       "FILE 0 100 0 0 0 0 1.5 3 " +
		       md5a + " shaders/legacy.glsl\n" + "FILE 0 101 0 0 0 0 1.5 3 " + md5b + " shaders/legacy.glsl\n" +
		       "DIR\n" // no blank after it: skipped, the prefix stays
		       "FILE 2 7 0 0 0 0 0 0 GONE old file.txt  \r\n"
		       "DIR \n" // an empty prefix
		       "DISK 1\n"
		       "\n\n"
		       "\tFILE\t73\t5\t5\t13\t6\t14\t12.50\t+3\t" +
		       md5a + "\tGlobal Scenery/+40-130/+47-122.dsf\n" + "FILE 0 1 0 0 0 0 0 0 " + md5a +
		       " shaders/legacy.glsl"),
		  k_read_ok);
	EXPECT_EQ(info.dir_version, 1004);
	EXPECT_EQ(info.src, ins_src_servers);
	EXPECT_EQ(info.product_kind, 2);
	ASSERT_EQ(info.files.size(), 4u);

	// One path listed twice in a row is one entry, newest last; listed again
	// after another path it is a new entry.
	ASSERT_EQ(info.files[0].versions.size(), 2u);
	EXPECT_EQ(info.files[0].versions[0].sig_want, md5a);
	EXPECT_EQ(info.files[0].versions[1].sig_want, md5b);
	EXPECT_EQ(current(0).size, 101);
	EXPECT_EQ(current(0).path, "Resources/shaders/legacy.glsl");
	EXPECT_EQ(current(3).path, "shaders/legacy.glsl");

	const file_version_struct& gone = current(1);
	EXPECT_EQ(gone.path, "Resources/old file.txt  "); // trailing blanks belong to the path
	EXPECT_EQ(gone.sig_want, "GONE");
	EXPECT_EQ(gone.os, 2);

	const file_version_struct& tile = current(2);
	EXPECT_EQ(tile.os, 1); // 73 = 0x49
	EXPECT_EQ(tile.scenery, 1);
	EXPECT_EQ(tile.region, 0);
	EXPECT_EQ(tile.packing, 0x40);
	EXPECT_EQ(tile.size, 5);
	EXPECT_EQ((std::vector<int>{tile.lon0, tile.lat0, tile.lon1, tile.lat1}), (std::vector<int>{5, 13, 6, 14}));
	EXPECT_FLOAT_EQ(tile.download_kb, 12.5f);
	EXPECT_FLOAT_EQ(tile.install_kb, 3.0f);
	for (size_t i = 0; i < info.files.size(); ++i) {
		for (const file_version_struct& v : info.files[i].versions) {
			EXPECT_EQ(v.disk, -1); // a network directory ignores DISK
			EXPECT_EQ(v.sig_have, "");
			EXPECT_EQ(v.match + v.download + v.delete_, 0);
			EXPECT_EQ(v.progress_start, 0.0f);
		}
	}
}

TEST_F(Directory, FlagBitsOfVersion1004)
{
	struct {
		int flags, os, scenery, region, packing;
	} cases[] = {{0xC9, 1, 1, 0, 0xC0}, {0x33, 3, 0, 0x30, 0}, {0x84, 0, 0, 0, 0x80}, {0x1A, 2, 1, 0x10, 0}};
	for (const auto& c : cases) {
		ASSERT_EQ(read(head1004 + "FILE " + std::to_string(c.flags) + " 0 1 1 1 1 0 0 x a/b"), k_read_ok);
		const file_version_struct& v = current(0);
		EXPECT_EQ(v.os, c.os) << c.flags;
		EXPECT_EQ(v.scenery, c.scenery) << c.flags;
		EXPECT_EQ(v.region, c.region) << c.flags;
		EXPECT_EQ(v.packing, c.packing) << c.flags;
	}
}

TEST_F(Directory, Version1000FlagsComeFromThePath)
{
	struct {
		const char* path;
		int scenery, region, packing, lon, lat;
	} cases[] = {{"Global Scenery/Pack/+47-122.dsf", 1, 0x30, 0, 5, 13},
		     {"Global Scenery/readme.txt", 0, 0x30, 0, 0, 0},
		     {"Custom/-global overlays-/-90-180.dsf", 1, 0x30, 0, 0, 0},
		     {"X/-global terrain-/+10+010.dsf", 1, 0x30, 0, 19, 10},
		     {"Resources/default scenery/DSF 820/+90+000.dsf", 0, 0x30, 0, 0, 0}, // latitude index 18
		     {"Resources/plugins/+47-122.dsf", 0, 0, 0x40, 0, 0}};
	for (const auto& c : cases) {
		ASSERT_EQ(read(head1000 + "FILE 99 2 10 1.0 2.0 " + md5a + " " + c.path), k_read_ok) << c.path;
		const file_version_struct& v = current(0);
		EXPECT_EQ(v.scenery, c.scenery) << c.path;
		EXPECT_EQ(v.region, c.region) << c.path;
		EXPECT_EQ(v.packing, c.packing) << c.path;
		EXPECT_EQ((std::vector<int>{v.lon0, v.lat0, v.lon1, v.lat1}),
			  (std::vector<int>{c.lon, c.lat, c.lon, c.lat}))
			<< c.path;
		EXPECT_EQ(v.os, 2);
		EXPECT_EQ(v.size, 10);
		EXPECT_FLOAT_EQ(v.install_kb, 2.0f);
	}
	// The operating system is clamped to 0..3.
	ASSERT_EQ(read(head1000 + "FILE 0 7 1 1 1 x a\nFILE 0 -2 1 1 1 x b\n"), k_read_ok);
	EXPECT_EQ(current(0).os, 3);
	EXPECT_EQ(current(1).os, 0);
	// Sizes are bounded as in version 1004.
	for (const char* sizes : {"-1 1", "1 -1", "1 10000000000000000"}) {
		EXPECT_EQ(read(head1000 + "FILE 0 0 1 " + sizes + " x a\n"), k_read_bad_entry) << sizes;
		EXPECT_TRUE(info.files.empty());
	}
}

TEST_F(Directory, DiscNumbersOnlyForADvd)
{
	const std::string text = head1004 + "FILE 0 0 0 0 0 0 0 0 x a\nDISK 2\nFILE 0 0 0 0 0 0 0 0 x b\n";
	ASSERT_EQ(read(text, ins_src_dvd), k_read_ok);
	EXPECT_EQ(info.src, ins_src_dvd);
	EXPECT_EQ(current(0).disk, 0);
	EXPECT_EQ(current(1).disk, 2);
	ASSERT_EQ(read(text, ins_src_cdn), k_read_ok);
	EXPECT_EQ(current(0).disk, -1);
	EXPECT_EQ(current(1).disk, -1);
	// The highest disc number of a set; beyond it a DVD's directory is
	// refused (below), a network directory's line is not read.
	ASSERT_EQ(read(head1004 + "DISK 999\nFILE 0 0 0 0 0 0 0 0 x a\n", ins_src_dvd), k_read_ok);
	EXPECT_EQ(current(0).disk, 999);
	ASSERT_EQ(read(head1004 + "DISK -1\nFILE 0 0 0 0 0 0 0 0 x a\n", ins_src_servers), k_read_ok);
	EXPECT_EQ(current(0).disk, -1);
}

TEST_F(Directory, NumbersWithoutDigitTestOrOverflow)
{
	// No digit test; decimals have no exponent; values beyond their type are
	// clamped, never wrapped. (A field missing from a FILE line leaves its
	// path empty, which is refused below.)
	ASSERT_EQ(read(head1004 + "FILE 99999999999999999999 -99999999999 0 0 0 0 1e2 9000000000000000 x d/a\n" +
		       "FILE -+1 1a 0 0 0 0 -0 0.125 x b\n"),
		  k_read_ok);
	EXPECT_EQ(current(0).size, INT_MIN);
	EXPECT_EQ(current(0).os, INT_MAX & 3);
	EXPECT_FLOAT_EQ(current(0).download_kb, 632.0f); // "1e2": (1 * 10 + 'e' - '0') * 10 + 2
	EXPECT_FLOAT_EQ(current(0).install_kb, 9e15f);	 // nearly the largest file there can be
	EXPECT_EQ(current(1).os, 1);
	EXPECT_EQ(current(1).size, 59);
	EXPECT_EQ(current(1).download_kb, 0.0f);
	EXPECT_FLOAT_EQ(current(1).install_kb, 0.125f);
	EXPECT_NE(log().find("were clamped on 1 line(s), the first being line 4."), std::string::npos);
}

// The decimal token of the installer's files, read alone: the directory
// refuses sizes below 0 and beyond any file, not the reader of the token.
TEST_F(Directory, DecimalTokens)
{
	write_file(dir / "tokens.txt", "12.50 -3 -.5 0.125 1e2 +-7 " + std::string(400, '9') + " -" +
					       std::string(400, '9') + " 0." + std::string(400, '0') + "1\n");
	xmap_class m(dir / "tokens.txt", 0, 0);
	ASSERT_NE(m.begin, nullptr);
	bool clipped = false;
	for (float want : {12.5f, -3.0f, -0.5f, 0.125f, 632.0f, -7.0f}) {
		EXPECT_FLOAT_EQ(ins_scan_decimal(m, clipped), want);
		EXPECT_FALSE(clipped);
	}
	EXPECT_EQ(ins_scan_decimal(m, clipped), FLT_MAX);
	EXPECT_TRUE(clipped);
	EXPECT_EQ(ins_scan_decimal(m, clipped), -FLT_MAX);
	EXPECT_EQ(ins_scan_decimal(m, clipped), 0.0f);
}

TEST_F(Directory, HeaderFaults)
{
	for (const std::string& text : {std::string("I\n1002 version\nINSTALLER\n"),
					std::string("I\n1004 version\nSERVERS\nFILE 0 0 0 0 0 0 0 0 x a\n"),
					std::string("1004 version\nINSTALLER\n"), std::string()}) {
		info.files.resize(3);
		EXPECT_EQ(read(text, ins_src_dvd), k_read_bad_header) << text;
		EXPECT_EQ(info.dir_version, 0);
		EXPECT_TRUE(info.files.empty());
		EXPECT_EQ(info.src, ins_src_dvd);
	}
	EXPECT_EQ(UTL_read_directory(dir / "missing.txt", info, ins_src_servers), k_read_cannot_open);
	EXPECT_EQ(info.src, ins_src_servers);
}

// Entries that could make a later step reach outside the install folder, or
// that the engine cannot install, or that no real release has, fail the whole
// read, each with the result that tells the user why.
struct RefusedCase {
	const char* name;
	std::string lines;
	int line; // the line named in the log
	const char* reason;
	int result;
	ins_data_src src = ins_src_servers;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
	*os << c.name;
}

class DirectoryRefuses : public Directory, public testing::WithParamInterface<RefusedCase> {};

TEST_P(DirectoryRefuses, Entry)
{
	info.files.resize(2);
	EXPECT_EQ(read(head1004 + "FILE 0 0 0 0 0 0 0 0 x fine/file\n" + GetParam().lines, GetParam().src),
		  GetParam().result);
	EXPECT_TRUE(info.files.empty());
	EXPECT_EQ(info.dir_version, 0);
	const std::string text = log();
	EXPECT_NE(text.find("line " + std::to_string(GetParam().line) + " refused: "), std::string::npos) << text;
	EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
}

const std::string k_long_name(PATH_MAX, 'n');

INSTANTIATE_TEST_SUITE_P(
	Cases, DirectoryRefuses,
	testing::Values(
		RefusedCase{"parent", "FILE 0 0 0 0 0 0 0 0 x ../outside\n", 5, "\"..\"", k_read_path_outside},
		RefusedCase{"deep_parent", "FILE 0 0 0 0 0 0 0 0 x a/../../outside\n", 5, "\"..\"",
			    k_read_path_outside},
		RefusedCase{"trailing_parent", "FILE 0 0 0 0 0 0 0 0 x a/..\n", 5, "\"..\"", k_read_path_outside},
		RefusedCase{"absolute", "FILE 0 0 0 0 0 0 0 0 GONE /etc/passwd\n", 5, "absolute", k_read_path_outside},
		RefusedCase{"backslash", "FILE 0 0 0 0 0 0 0 0 x a\\..\\b\n", 5, "NUL, '\\' or ':'", k_read_bad_path},
		RefusedCase{"colon", "FILE 0 0 0 0 0 0 0 0 x c:name\n", 5, "NUL, '\\' or ':'", k_read_bad_path},
		RefusedCase{"folder", "FILE 0 0 0 0 0 0 0 0 x Resources/plugins/\n", 5, "names a folder",
			    k_read_bad_path},
		RefusedCase{"no_path", "FILE 0 0 0 0 0 0 0 0 x\n", 5, "empty", k_read_bad_path},
		RefusedCase{"no_fields", "FILE\t8\n", 5, "empty", k_read_bad_path},
		RefusedCase{"parent_prefix", "DIR ../\nFILE 0 0 0 0 0 0 0 0 x a\n", 6, "\"..\"", k_read_path_outside},
		RefusedCase{"absolute_prefix", "DIR /tmp/\nFILE 0 0 0 0 0 0 0 0 x a\n", 6, "absolute",
			    k_read_path_outside},
		// Components that name no folder of their own: the folders
		// made for the file would not be where it is written.
		RefusedCase{"dot", "FILE 0 0 0 0 0 0 0 0 x a/./b\n", 5, "\".\" component", k_read_bad_path},
		RefusedCase{"leading_dot", "FILE 0 0 0 0 0 0 0 0 x ./a\n", 5, "\".\" component", k_read_bad_path},
		RefusedCase{"empty_component", "FILE 0 0 0 0 0 0 0 0 x a//b\n", 5, "empty component", k_read_bad_path},
		RefusedCase{"empty_by_prefix", "DIR a/\nFILE 0 0 0 0 0 0 0 0 x /b\n", 6, "empty component",
			    k_read_bad_path},
		// Longer than the system's limit: refused before it is built,
		// however long a DIR prefix would make it.
		RefusedCase{"long_path", "FILE 0 0 0 0 0 0 0 0 x " + k_long_name + "\n", 5, "longer than the system",
			    k_read_path_too_long},
		RefusedCase{"long_prefix", "DIR " + std::string(1 << 20, 'd') + "/\nFILE 0 0 0 0 0 0 0 0 x a\n", 6,
			    "longer than the system", k_read_path_too_long},
		RefusedCase{"tile_lon", "FILE 8 0 36 0 36 0 0 0 x a/b.dsf\n", 5, "outside the 36 by 18 grid",
			    k_read_bad_entry},
		RefusedCase{"tile_lat", "FILE 8 0 0 -1 0 0 0 0 x a/b.dsf\n", 5, "outside the 36 by 18 grid",
			    k_read_bad_entry},
		RefusedCase{"tile_lat_end", "FILE 8 0 0 0 0 18 0 0 x a/b.dsf\n", 5, "outside the 36 by 18 grid",
			    k_read_bad_entry},
		RefusedCase{"tile_huge", "FILE 8 0 0 0 0 99999999999 0 0 x a/b.dsf\n", 5, "outside the 36 by 18 grid",
			    k_read_bad_entry},
		RefusedCase{"folder_pack_no_folder", "FILE 192 0 0 0 0 0 0 0 x file.txt\n", 5, "no folder",
			    k_read_bad_entry},
		// Sizes no file has: the pages would show and add them up.
		RefusedCase{"negative_download", "FILE 0 0 0 0 0 0 -1 0 x a/b\n", 5, "a size is negative",
			    k_read_bad_entry},
		RefusedCase{"negative_install", "FILE 0 0 0 0 0 0 0 -0.001 x a/b\n", 5, "a size is negative",
			    k_read_bad_entry},
		RefusedCase{"download_1e30", "FILE 0 0 0 0 0 0 1" + std::string(30, '0') + " 0 x a/b\n", 5,
			    "larger than any file", k_read_bad_entry},
		RefusedCase{"install_float_max", "FILE 0 0 0 0 0 0 0 340282346638528859811704183484516925440 x a/b\n",
			    5, "larger than any file", k_read_bad_entry},
		RefusedCase{"install_beyond_float", "FILE 0 0 0 0 0 0 0 " + std::string(400, '9') + " x a/b\n", 5,
			    "larger than any file", k_read_bad_entry},
		RefusedCase{"install_10_exabytes", "FILE 0 0 0 0 0 0 0 10000000000000000 x a/b\n", 5,
			    "larger than any file", k_read_bad_entry},
		// Disc numbers of a DVD set: -1 would send the files to the
		// network, and no set has more discs than this.
		RefusedCase{"disc_negative", "DISK -1\n", 5, "disc number", k_read_bad_entry, ins_src_dvd},
		RefusedCase{"disc_beyond_any_set", "DISK 1000\n", 5, "disc number", k_read_bad_entry, ins_src_dvd},
		RefusedCase{"disc_beyond_int", "DISK 99999999999\n", 5, "disc number", k_read_bad_entry, ins_src_dvd}),
	[](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A downloaded list that is refused fails with the family-8 code of the
// reader's result; each result tells the user in its own words what was
// wrong, never a bare "Error 8:N".
TEST(ReaderResults, EachHasItsOwnText)
{
	std::set<std::string> texts;
	for (int result : {int(k_read_cannot_open), int(k_read_bad_entry), int(k_read_path_outside),
			   int(k_read_bad_path), int(k_read_path_too_long), int(k_read_too_large)}) {
		const std::string text = error_str(err_make(err_family_reader, result));
		EXPECT_NE(text.rfind("Error ", 0), 0u) << result << ": " << text;
		EXPECT_TRUE(texts.insert(text).second) << result << ": " << text;
	}
}

TEST_F(Directory, AcceptsUnusualButSafePaths)
{
	ASSERT_EQ(read(head1004 + "FILE 192 0 0 0 0 0 0 0 x a..b/...\n"
				  "FILE 0 0 40 40 -3 -3 0 0 x not scenery/tiles unused\n"
				  "FILE 8 0 35 17 0 0 0 0 x empty/range.dsf\n"),
		  k_read_ok);
	EXPECT_EQ(info.files.size(), 3u);
}

TEST(FindSector, Table)
{
	struct {
		const char* path;
		bool found;
		int lon, lat;
	} cases[] = {{"+47-122.dsf", true, 5, 13},
		     {"a/b/+47-122.dsf", true, 5, 13},
		     {"-90-180.dsf", true, 0, 0},
		     {"+89+179.dsf", true, 35, 17},
		     {"-95-185", true, 0, 0},	  // division truncates toward zero
		     {"x/+47-122/", true, 5, 13}, // the final '/' belongs to the last component
		     {"a/b/+47-12.dsf", false, 0, 0},
		     {"+90+000.dsf", false, 0, 0},
		     {"+00+180.dsf", false, 0, 0},
		     {"+4x-122.dsf", false, 0, 0},
		     {"47-122.dsf", false, 0, 0},
		     {"+47-12", false, 0, 0},
		     {"", false, 0, 0},
		     {"/", false, 0, 0}};
	for (const auto& c : cases) {
		int lon = 0, lat = 0;
		EXPECT_EQ(find_sector(lon, lat, c.path), c.found) << c.path;
		if (c.found) {
			EXPECT_EQ(lon, c.lon) << c.path;
			EXPECT_EQ(lat, c.lat) << c.path;
		}
	}
}

TEST(StrToInt, Table)
{
	const std::pair<const char*, int> cases[] = {{"", -1},
						     {"-", -1},
						     {"+5", 5},
						     {"-47", -47},
						     {"4a", -1},
						     {"1234567890", -1},
						     {"123456789", 123456789},
						     {"-123456789", -123456789},
						     {"+-1", -1},
						     {"1-", -1},
						     {" 1", -1},
						     {"007", 7}};
	for (auto [text, value] : cases)
		EXPECT_EQ(str_to_int(text), value) << text;
}

} // namespace
