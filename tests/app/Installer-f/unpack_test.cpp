// The unpack-and-verify stage and the writer, fed blobs as the readers make
// them; archives are made by Python's zipfile at run time.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/Installer-f/engine_fixture.h"
#include "app/Installer-f/ins_tasks.h"
#include "core/files/UTL_file.h"

using namespace test_support;

namespace {

class UnpackAndWrite : public EngineTest {
protected:
	// A file of `content` packed as `packing`; its index.
	static int add(const std::string& path, const std::string& content, int packing)
	{
		add_file_holding(path, content).packing = packing;
		return last_file();
	}

	TempDir work;
};

TEST_F(UnpackAndWrite, StoredFileIsWrittenWithOrdinaryPermissions)
{
	const int t = add("plain.txt", "hello", k_pack_plain);
	auto r = unpack_and_write(make_blob({t}, {'h', 'e', 'l', 'l', 'o'}));
	ASSERT_EQ(r->files.size(), 1u);
	EXPECT_FALSE(r->files[0].err.is_set());
	EXPECT_TRUE(r->files[0].created);
	EXPECT_EQ(read_file(dest / "plain.txt"), "hello");
	struct stat st;
	ASSERT_EQ(stat((dest / "plain.txt").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0644u);
	EXPECT_EQ(current(t).sig_have, current(t).sig_want);
	EXPECT_EQ(current(t).match, 1);
}

TEST_F(UnpackAndWrite, WrongMd5IsAnErrorForThatFileAndNothingIsWritten)
{
	const int t = add("plain.txt", "hello", k_pack_plain);
	write_file(dest / "plain.txt", "old");
	auto r = unpack_and_write(make_blob({t}, {'j', 'e', 'l', 'l', 'o'}));
	ASSERT_EQ(r->files.size(), 1u);
	EXPECT_EQ(r->files[0].err.code, k_err_ins_corrupt);
	EXPECT_EQ(r->files[0].err.name, "plain.txt-" + UTL_md5_hex("jello", 5));
	// The engine's error line names where in the sources, as the repository
	// does, never the build machine's own folders.
	EXPECT_STREQ(r->files[0].err.file, "source_code/app/Installer-f/ins_unpack_tasks.cpp");
	EXPECT_EQ(read_file(dest / "plain.txt"), "old");
	EXPECT_EQ(current(t).match, 0);
}

TEST_F(UnpackAndWrite, FolderArchiveWritesItsFilesIgnoresOthersAndFlagsAMissingOne)
{
	const int x = add("docs/x.txt", "ex", k_pack_folder);
	const int y = add("docs/y.txt", "why", k_pack_folder);
	const int w = add("docs/w.txt", "double-u", k_pack_folder);
	mkdir((dest / "docs").c_str(), 0755);
	auto r = unpack_and_write(
		make_blob({x, y, w}, make_zip_bytes({{"x.txt", "ex"}, {"y.txt", "why"}, {"z.txt", "zed"}})));
	EXPECT_EQ(r->tickets, (std::vector<int>{x, y, w}));
	EXPECT_FALSE(r->err.is_set());
	ASSERT_EQ(r->files.size(), 3u);
	EXPECT_EQ(read_file(dest / "docs/x.txt"), "ex");
	EXPECT_EQ(read_file(dest / "docs/y.txt"), "why");
	EXPECT_FALSE(file_exists(dest / "docs/z.txt"));
	// The archive lacks w.txt: an error for that file, never a success.
	bool missing_flagged = false;
	for (const one_file_result& f : r->files)
		if (f.ticket == w)
			missing_flagged = f.err.code == k_err_ins_corrupt;
	EXPECT_TRUE(missing_flagged);
	EXPECT_NE(current(w).match, 1);
}

TEST_F(UnpackAndWrite, CorruptArchiveIsAnErrorOfTheRequest)
{
	const int t = add("a.txt", "a", k_pack_zip);
	std::vector<char> bytes = make_zip_bytes({{"a.txt", "a"}});
	bytes.resize(bytes.size() / 2);
	auto r = unpack_and_write(make_blob({t}, bytes));
	EXPECT_EQ(r->err.code, k_err_zip_open);
	EXPECT_EQ(r->err.name, "http://127.0.0.1/test");
	EXPECT_TRUE(r->files.empty());
	EXPECT_FALSE(file_exists(dest / "a.txt"));
}

TEST_F(UnpackAndWrite, ADownloadErrorReachesTheResultAndEveryFile)
{
	const int a = add("a.txt", "a", k_pack_zip), b = add("b.txt", "b", k_pack_zip);
	ins_encoded_file* in = make_blob({a, b}, {});
	INS_SET_ERR(in->err, err_make(err_family_curl, 6), "http://127.0.0.1/test", 1);
	auto r = unpack_and_write(in);
	EXPECT_EQ(r->err.code, err_make(err_family_curl, 6));
	ASSERT_EQ(r->files.size(), 2u);
	for (const one_file_result& f : r->files)
		EXPECT_EQ(f.err.code, err_make(err_family_curl, 6));
	EXPECT_FALSE(file_exists(dest / "a.txt"));
}

TEST_F(UnpackAndWrite, LinksAreMadeInsideTheDestinationOnly)
{
	const int in_link = add("bin/current", "target.txt", k_pack_zip);
	const int out_link = add("bin/escape", "../../etc/passwd", k_pack_zip);
	mkdir((dest / "bin").c_str(), 0755);
	write_file(dest / "bin/current", "a plain file stood here");
	auto r = unpack_and_write(make_blob({in_link}, make_zip_bytes({{"current@", "target.txt"}})));
	EXPECT_FALSE(r->files.at(0).err.is_set());
	std::string target;
	EXPECT_TRUE(is_sim_link(dest / "bin/current", &target));
	EXPECT_EQ(target, "target.txt");

	r = unpack_and_write(make_blob({out_link}, make_zip_bytes({{"escape@", "../../etc/passwd"}})));
	EXPECT_EQ(err_family_of(r->files.at(0).err.code), err_family_zip);
	EXPECT_FALSE(is_sim_link(dest / "bin/escape", nullptr));
}

TEST_F(UnpackAndWrite, ReplacingKeepsTheOldModeWhenTheArchiveHasNone)
{
	const int t = add("tool.sh", "new", k_pack_zip);
	write_file(dest / "tool.sh", "old");
	chmod((dest / "tool.sh").c_str(), 0755);
	// Made on a system that stores no Unix mode.
	// (zipfile always stores a mode, so the central directory's attributes
	// are cleared afterwards.)
	std::string script = "import zipfile\np = '" + work / "w.zip" +
			     "'\nz = zipfile.ZipFile(p, 'w')\ni = zipfile.ZipInfo('tool.sh')\ni.create_system = 0\n"
			     "z.writestr(i, 'new')\nz.close()\nb = bytearray(open(p, 'rb').read())\n"
			     "c = b.find(b'PK\\x01\\x02')\nb[c + 38:c + 42] = bytes(4)\nopen(p, 'wb').write(b)\n";
	write_file(work / "w.py", script);
	ASSERT_EQ(run_command(shell_quote(python_path()) + " " + shell_quote(work / "w.py")).status, 0);
	const std::string bytes = read_file(work / "w.zip");
	auto r = unpack_and_write(make_blob({t}, std::vector<char>(bytes.begin(), bytes.end())));
	ASSERT_FALSE(r->files.at(0).err.is_set());
	EXPECT_FALSE(r->files.at(0).created);
	EXPECT_EQ(read_file(dest / "tool.sh"), "new");
	struct stat st;
	ASSERT_EQ(stat((dest / "tool.sh").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// A link the archive itself brings that would lead out is refused, and the
// file behind it goes nowhere outside; a link of the user's own that leads out
// (a folder moved to another disk) is written through.
TEST_F(UnpackAndWrite, WritesThroughTheUsersLinkButNeverALinkOfItsOwnLeadingOut)
{
	TempDir outside;
	int t = add("escape", outside.path(), k_pack_zip);
	auto r = unpack_and_write(make_blob({t}, make_zip_bytes({{"escape@", outside.path()}})));
	EXPECT_TRUE(r->files.at(0).err.is_set());
	t = add("escape/evil.txt", "evil", k_pack_plain);
	r = unpack_and_write(make_blob({t}, {'e', 'v', 'i', 'l'}));
	EXPECT_TRUE(r->files.at(0).err.is_set());
	EXPECT_FALSE(file_exists(outside / "evil.txt"));

	ASSERT_EQ(symlink(outside.path().c_str(), (dest / "moved").c_str()), 0);
	t = add("moved/tile.dsf", "tile", k_pack_plain);
	r = unpack_and_write(make_blob({t}, {'t', 'i', 'l', 'e'}));
	EXPECT_FALSE(r->files.at(0).err.is_set());
	EXPECT_EQ(read_file(outside / "tile.dsf"), "tile");
}

// The archive's modes less the umask the process had when the chain was
// built: never the set-uid, set-gid or sticky bit, and no file writable by
// everyone unless the umask allows it. An entry without permissions (mode 0)
// keeps those of the file it replaces (`old`, 0 for none) but the set-id
// bits, or gets ordinary ones less the umask.
TEST_F(UnpackAndWrite, ArchiveModesAreMaskedByTheUmask)
{
	const struct {
		mode_t umask, mode, old, want;
	} rows[] = {{022, 07777, 0, 0755}, {027, 06777, 0, 0750}, {022, 0666, 0, 0644}, {0, 06777, 0, 0777},
		    {077, 0755, 0, 0700},  {022, 0, 0, 0644},	  {077, 0, 0, 0600},	{022, 0, 06755, 0755},
		    {077, 0, 04755, 0755}, {027, 0, 02775, 0775}};
	for (const auto& r : rows) {
		SCOPED_TRACE(testing::Message() << std::oct << r.umask << " " << r.mode << " " << r.old);
		const int t = add("bin/tool", "tool", k_pack_zip);
		mkdir((dest / "bin").c_str(), 0755);
		unlink((dest / "bin/tool").c_str());
		if (r.old != 0) {
			write_file(dest / "bin/tool", "old tool");
			ASSERT_EQ(chmod((dest / "bin/tool").c_str(), r.old), 0);
		}
		const std::string bytes = zip_bytes({{"tool", "tool", ZipEntry::file, r.mode}});
		const mode_t old = umask(r.umask);
		auto result = unpack_and_write(make_blob({t}, std::vector<char>(bytes.begin(), bytes.end())));
		umask(old);
		ASSERT_FALSE(result->files.at(0).err.is_set());
		struct stat st;
		ASSERT_EQ(stat((dest / "bin/tool").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, r.want);
	}
}

// An archive entry whose mode holds only its type bits has no permissions of
// its own: the file gets ordinary ones, as with no mode at all.
TEST_F(UnpackAndWrite, AModeWithOnlyTypeBitsGivesOrdinaryPermissions)
{
	const int t = add("typed.txt", "typed", k_pack_zip);
	std::string script = "import zipfile\nz = zipfile.ZipFile('" + work / "t.zip" +
			     "', 'w')\ni = zipfile.ZipInfo('typed.txt')\ni.create_system = 3\n"
			     "i.external_attr = 0o100000 << 16\nz.writestr(i, 'typed')\nz.close()\n";
	write_file(work / "t.py", script);
	ASSERT_EQ(run_command(shell_quote(python_path()) + " " + shell_quote(work / "t.py")).status, 0);
	const std::string bytes = read_file(work / "t.zip");
	auto r = unpack_and_write(make_blob({t}, std::vector<char>(bytes.begin(), bytes.end())));
	ASSERT_FALSE(r->files.at(0).err.is_set());
	struct stat st;
	ASSERT_EQ(stat((dest / "typed.txt").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0644u);
}

} // namespace
