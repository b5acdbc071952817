// Zip extraction from files and from memory, against archives that Python's
// zipfile and the `zip` tool make at run time.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_zip.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Codes are built from a family and a number: -103 is expected for every hostile archive and -105
// for a CRC mismatch.
const err_code_t k_bad_zip = err_make(err_family_zip, -103);
const err_code_t k_crc = err_make(err_family_zip, -105);

// Wraps a system errno value so it compares with what extraction returns, as with ENOENT and EFBIG
// below.
err_code_t errno_code(int e)
{
	return err_make(err_family_errno, e);
}

struct stat_result {
	bool ok;
	struct stat st;
};

// lstat does not follow links, so a test sees the link itself. ok is false when the path does not
// exist.
stat_result lstat_of(const std::string& path)
{
	stat_result r;
	r.ok = lstat(path.c_str(), &r.st) == 0;
	return r;
}

mode_t mode_of(const std::string& path)
{
	const stat_result r = lstat_of(path);
	// Keeps the permission, set-id and sticky bits. A missing path gives mode_t(-1), which never
	// equals an expected mode.
	return r.ok ? r.st.st_mode & 07777 : mode_t(-1);
}

std::string link_text(const std::string& path)
{
	char buf[4096];
	const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
	// readlink does not add a NUL, so its length is used. A missing path or one that is not a link
	// gives "<no link>".
	return n < 0 ? std::string("<no link>") : std::string(buf, size_t(n));
}

std::string listing(const std::string& folder)
{
	// Lists paths relative to the folder, sorted bytewise under the C locale, so the expected
	// strings do not depend on the locale.
	return run_command("cd " + shell_quote(folder) + " && find . | LC_ALL=C sort").out;
}

// The local time of a date, as the system's `date` reads it.
time_t local_time(const std::string& when)
{
	// Zip dates carry no time zone, so extracted times are compared with the date read as local
	// time.
	return time_t(atoll(run_command("date -d " + shell_quote(when) + " +%s").out.c_str()));
}

// Writes an archive with Python's zipfile. `body` calls
//   add(name, data=b'', mode=0o644, date=..., method=DEFLATED, system=3, attr=None)
// for each entry, and may end with rewrite(fn) to change the archive's bytes;
// set_sizes(b, usize=, csize=) patches the first entry's sizes in both headers,
// set_external_attr(b, name, value) an entry's attributes (zipfile never
// writes 0 itself).
void make_zip(const std::string& path, const std::string& body)
{
	// In set_sizes, the first local header sits at byte 0 with compressed size at offset 18 and
	// uncompressed size at 22. The central header holds each 2 bytes later. set_external_attr
	// writes offset 38 of the central header whose name starts at 46.
	static const char* const preamble = R"(import struct, sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w')
def add(name, data=b'', mode=0o644, date=(2001, 2, 3, 4, 5, 6), method=zipfile.ZIP_DEFLATED, system=3, attr=None):
    i = zipfile.ZipInfo(name, date)
    i.compress_type = method
    i.create_system = system
    i.external_attr = (mode << 16) if attr is None else attr
    z.writestr(i, data)
def rewrite(fn):
    z.close()
    b = open(sys.argv[1], 'rb').read()
    open(sys.argv[1], 'wb').write(fn(b))
def set_external_attr(b, name, value):
    b = bytearray(b)
    c = b.find(b'PK\x01\x02')
    while b[c + 46:c + 46 + len(name)] != name:
        c = b.find(b'PK\x01\x02', c + 4)
    b[c + 38:c + 42] = struct.pack('<I', value)
    return bytes(b)
def set_sizes(b, usize=None, csize=None):
    b = bytearray(b)
    c = b.find(b'PK\x01\x02')
    for off, val in ((22, usize), (18, csize)):
        if val is not None:
            b[off:off + 4] = struct.pack('<I', val)
            b[c + off + 2:c + off + 6] = struct.pack('<I', val)
    return bytes(b)
)";
	const std::string script = path + ".py";
	// The closing line shuts the archive unless rewrite already closed it; zipfile sets fp to None
	// on close.
	write_file(script, std::string(preamble) + body + "\nif z.fp: z.close()\n");
	const CommandResult r =
		run_command(shell_quote(python_path()) + " " + shell_quote(script) + " " + shell_quote(path), true);
	ASSERT_EQ(r.status, 0) << r.out;
}

// Each test runs once on the archive file and once on its bytes in memory.
class ZipExtract : public testing::TestWithParam<bool> {
protected:
	// out lies inside jail, so a test can check that nothing appeared beside out. outside is the
	// target of escape attempts.
	void SetUp() override
	{
		mkdir(zips.c_str(), 0755);
		mkdir(jail.c_str(), 0755);
		mkdir(out.c_str(), 0755);
		mkdir(outside.c_str(), 0755);
	}

	err_code_t extract(const std::string& zip, std::string* first_name = nullptr, int rename_first = 0)
	{
		// With false the archive is read from its file; with true its bytes are passed from
		// memory. The other arguments are passed on unchanged.
		if (!GetParam())
			return zip_to_file(zip, out, first_name, rename_first);
		const std::string bytes = read_file(zip);
		return mem_to_file(bytes.data(), bytes.size(), out, first_name, rename_first);
	}

	TempDir t;
	// Each folder path ends in '/', so entry names are appended directly.
	std::string zips = t / "zips/";
	std::string jail = t / "jail/";
	std::string out = t / "jail/out/";
	std::string outside = t / "outside/";
};

TEST_P(ZipExtract, PythonArchiveWithFoldersModesAndDates)
{
	make_zip(zips + "a.zip", R"(
add('dir/', mode=0o40755)
add('dir/a.txt', b'hello ' * 1000)
add('stored.bin', bytes(range(256)) * 10, method=zipfile.ZIP_STORED)
add('empty.txt', b'')
add('run.sh', b'#!/bin/sh\n', mode=0o755)
add('__MACOSX/', mode=0o40755)
add('__MACOSX/._a.txt', b'resource fork')
add('old.txt', b'old', date=(1999, 12, 31, 23, 59, 58))
big = bytes(i * 7919 % 251 for i in range(3 * 1048576 + 5))
add('dir/big.bin', big)
open(sys.argv[1] + '.big', 'wb').write(big)
)");
	mkdir((out + "dir").c_str(), 0700); // an existing folder is no failure
	std::string first;
	ASSERT_EQ(extract(zips + "a.zip", &first), k_no_err);
	// first receives the name of the archive's first entry.
	EXPECT_EQ(first, "dir/");
	// The listing has no __MACOSX folder or its entries, so extraction leaves them out.
	EXPECT_EQ(listing(out),
		  ".\n./dir\n./dir/a.txt\n./dir/big.bin\n./empty.txt\n./old.txt\n./run.sh\n./stored.bin\n");
	// The 3 MiB + 5 byte entry is compared byte for byte with the copy the script wrote.
	EXPECT_EQ(run_command("cmp " + zips + "a.zip.big " + out + "dir/big.bin").status, 0);
	std::string hello;
	for (int i = 0; i < 1000; ++i)
		hello += "hello ";
	EXPECT_EQ(read_file(out + "dir/a.txt"), hello);
	EXPECT_EQ(read_file(out + "stored.bin").size(), 2560u);
	EXPECT_EQ(read_file(out + "empty.txt"), "");
	EXPECT_EQ(mode_of(out + "dir/a.txt"), 0644u);
	EXPECT_EQ(mode_of(out + "run.sh"), 0755u);
	EXPECT_EQ(lstat_of(out + "dir/a.txt").st.st_mtime, local_time("2001-02-03 04:05:06"));
	EXPECT_EQ(lstat_of(out + "old.txt").st.st_mtime, local_time("1999-12-31 23:59:58"));
	// Both the modification and access times come from the entry's date.
	EXPECT_EQ(lstat_of(out + "old.txt").st.st_atime, local_time("1999-12-31 23:59:58"));
}

TEST_P(ZipExtract, ZipToolArchiveWithLinks)
{
	const std::string src = t / "src";
	// zip -y stores links as links. The later diff with --no-dereference compares them as links,
	// along with the contents and files.
	ASSERT_EQ(run_command("mkdir -p " + src + "/sub/deeper && cd " + src +
			      " && printf 'deep\\n' > sub/deeper/file && printf '#!/bin/sh\\n' > run.sh && chmod 755 "
			      "run.sh && : > empty && ln -s sub/deeper/file lnk && ln -s sub dirlink && ln -s "
			      "../run.sh sub/up && touch -h -d '2010-05-06 07:08:10' run.sh sub/deeper/file && zip -q "
			      "-y -r " +
			      zips + "tool.zip .")
			  .status,
		  0);
	ASSERT_EQ(extract(zips + "tool.zip"), k_no_err);
	const CommandResult diff = run_command("diff -r --no-dereference " + src + " " + out, true);
	EXPECT_EQ(diff.status, 0) << diff.out;
	EXPECT_EQ(link_text(out + "lnk"), "sub/deeper/file");
	EXPECT_EQ(link_text(out + "dirlink"), "sub");
	EXPECT_EQ(link_text(out + "sub/up"), "../run.sh");
	EXPECT_EQ(mode_of(out + "run.sh"), 0755u);
	EXPECT_EQ(lstat_of(out + "run.sh").st.st_mtime, local_time("2010-05-06 07:08:10"));
}

TEST_P(ZipExtract, EntryInAFolderThatHasNoEntryFails)
{
	make_zip(zips + "a.zip", "add('nodir/a.txt', b'x')");
	// A missing parent folder is not created: the entry fails with ENOENT and nothing is written.
	EXPECT_EQ(extract(zips + "a.zip"), errno_code(ENOENT));
	EXPECT_EQ(listing(out), ".\n");
}

TEST_P(ZipExtract, ArchivesWithoutUnixModesGiveOrdinaryPermissions)
{
	make_zip(zips + "win.zip", R"(
add('tool.exe', b'new program', system=0, attr=0x20)
add('readme.txt', b'text', system=0, attr=0x20)
add('bare.txt', b'bare')
rewrite(lambda b: set_external_attr(b, b'bare.txt', 0))
)");
	write_file(out + "tool.exe", "old program");
	chmod((out + "tool.exe").c_str(), 0755);
	const time_t before = time(nullptr);
	ASSERT_EQ(extract(zips + "win.zip"), k_no_err);
	EXPECT_EQ(read_file(out + "tool.exe"), "new program");
	// tool.exe already existed with mode 0755 and keeps it when overwritten. The new files without
	// Unix modes get 0644, bare.txt with attributes 0 included.
	EXPECT_EQ(mode_of(out + "tool.exe"), 0755u);
	EXPECT_EQ(mode_of(out + "readme.txt"), 0644u);
	EXPECT_EQ(mode_of(out + "bare.txt"), 0644u);
	// With no attributes at all the date is not applied either.
	EXPECT_EQ(lstat_of(out + "readme.txt").st.st_mtime, local_time("2001-02-03 04:05:06"));
	// bare.txt gets the time of extraction; one second of slack allows for the clock ticking over.
	EXPECT_GE(lstat_of(out + "bare.txt").st.st_mtime, before - 1);
}

// An archive's modes less the umask, as unzip and tar apply them: never the
// set-uid, set-gid or sticky bit, and write for others only where the umask
// allows it. The ordinary permissions of an entry that has none (made on
// Windows) are masked too.
TEST_P(ZipExtract, ArchiveModesAreMaskedByTheUmask)
{
	make_zip(zips + "modes.zip", R"(
add('suid', b'x', mode=0o107777)
add('shared.txt', b'x', mode=0o100666)
add('run.sh', b'x', mode=0o100755)
add('bare.txt', b'x', system=0, attr=0x20)
)");
	// Each row gives the expected mode after the umask. With umask 027, 07777 loses its high bits
	// and becomes 0777 & ~027 = 0750. 0666 becomes 0640, and the plain 0644 becomes 0640.
	const struct {
		mode_t umask, suid, shared, run, bare;
	} rows[] = {{022, 0755, 0644, 0755, 0644},
		    {027, 0750, 0640, 0750, 0640},
		    {0, 0777, 0666, 0755, 0644},
		    {077, 0700, 0600, 0700, 0600}};
	for (const auto& r : rows) {
		SCOPED_TRACE(testing::Message() << std::oct << r.umask);
		// An existing file keeps its mode when overwritten, as tool.exe showed, so bare.txt is
		// removed to get a fresh mode under each umask.
		unlink((out + "bare.txt").c_str());
		const mode_t old = umask(r.umask);
		const err_code_t err = extract(zips + "modes.zip");
		// The umask is restored before the ASSERT, so a failure does not leave it changed.
		umask(old);
		ASSERT_EQ(err, k_no_err);
		EXPECT_EQ(mode_of(out + "suid"), r.suid);
		EXPECT_EQ(mode_of(out + "shared.txt"), r.shared);
		EXPECT_EQ(mode_of(out + "run.sh"), r.run);
		EXPECT_EQ(mode_of(out + "bare.txt"), r.bare);
	}
}

TEST_P(ZipExtract, LinksInsideTheFolderAreKept)
{
	// Link targets that resolve inside out are kept, even "." and "./../d/a.txt", which climbs out
	// of d and back in.
	make_zip(zips + "links.zip", R"(
add('d/', mode=0o40755)
add('d/a.txt', b'a')
add('d/up', b'../top.txt', mode=0o120777)
add('top.txt', b't')
add('down', b'd/a.txt', mode=0o120777)
add('here', b'.', mode=0o120777)
add('d/again', b'./../d/a.txt', mode=0o120777)
)");
	write_file(out + "down", "a file the link replaces");
	ASSERT_EQ(extract(zips + "links.zip"), k_no_err);
	EXPECT_EQ(link_text(out + "d/up"), "../top.txt");
	EXPECT_EQ(read_file(out + "d/up"), "t");
	EXPECT_EQ(link_text(out + "down"), "d/a.txt");
	EXPECT_EQ(link_text(out + "here"), ".");
	EXPECT_EQ(read_file(out + "d/again"), "a");
}

// A link already at the entry's path points outside. The entry must replace the link with a
// regular file and leave the outside file unchanged.
TEST_P(ZipExtract, ALinkAtTheDestinationIsReplacedNotWrittenThrough)
{
	write_file(outside + "file", "outside");
	symlink((outside + "file").c_str(), (out + "ln").c_str());
	make_zip(zips + "a.zip", "add('ln', b'inside')");
	ASSERT_EQ(extract(zips + "a.zip"), k_no_err);
	EXPECT_EQ(read_file(outside + "file"), "outside");
	EXPECT_EQ(link_text(out + "ln"), "<no link>");
	EXPECT_EQ(read_file(out + "ln"), "inside");
}

struct HostileCase {
	const char* name;
	const char* body;
	// Links already in the output folder: "ext" to the outside folder, and
	// the outside folder holding "sub/".
	bool link_out;
};

TEST_P(ZipExtract, HostileArchivesWriteNothingOutside)
{
	// In "absolute", the archive's path cut two levels up is t, so the entry names t/abs_evil.txt.
	// "nul_in_name" puts a NUL into the stored name. "huge_size" and "stored_size_lie" patch the
	// uncompressed size to values the data does not fill.
	const HostileCase cases[] = {
		{"parent", "add('../evil.txt', b'x')", false},
		{"deep_parent", "add('a/', mode=0o40755)\nadd('a/../../evil.txt', b'x')", false},
		{"absolute", "add(sys.argv[1].rsplit('/', 2)[0] + '/abs_evil.txt', b'x')", false},
		{"backslash_parent", "add('..\\\\evil.txt', b'x')", false},
		{"nul_in_name", "add('okXevil.txt', b'x')\nrewrite(lambda b: b.replace(b'okXevil', b'ok\\0evil'))",
		 false},
		{"absolute_link", "add('evil', b'/etc/passwd', mode=0o120777)", false},
		{"climbing_link", "add('evil', b'../evil', mode=0o120777)", false},
		{"deep_climbing_link", "add('d/', mode=0o40755)\nadd('d/evil', b'../../evil', mode=0o120777)", false},
		{"climb_after_name", "add('evil', b'x/../../evil', mode=0o120777)", false},
		{"link_then_write", "add('up', b'..', mode=0o120777)\nadd('up/evil.txt', b'x')", false},
		{"through_existing_link", "add('ext/evil.txt', b'x')", true},
		{"folder_through_existing_link", "add('ext/evil/', mode=0o40755)", true},
		{"link_into_existing_link", "add('evil', b'ext/sub', mode=0o120777)", true},
		{"huge_size", "add('big.bin', b'x' * 1000)\nrewrite(lambda b: set_sizes(b, usize=0x7FFFFFF0))", false},
		{"stored_size_lie",
		 "add('big.bin', b'x' * 1000, method=zipfile.ZIP_STORED)\nrewrite(lambda b: set_sizes(b, "
		 "usize=5000))",
		 false},
	};
	for (const HostileCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Each case starts with empty out and outside folders.
		run_command("rm -rf " + shell_quote(out) + " " + shell_quote(outside) + " && mkdir -p " +
			    shell_quote(out) + " " + shell_quote(outside));
		if (c.link_out) {
			mkdir((outside + "sub").c_str(), 0755);
			symlink(outside.c_str(), (out + "ext").c_str());
		}
		const std::string outside_before = listing(outside);
		const std::string zip = zips + c.name + ".zip";
		make_zip(zip, c.body);
		EXPECT_EQ(extract(zip), k_bad_zip);
		// Nothing outside may change, jail must hold only out, and no *evil* file may exist
		// anywhere under t. The pattern *.zip* excludes the archives and their .zip.py scripts.
		EXPECT_EQ(listing(outside), outside_before);
		EXPECT_EQ(run_command("ls -A " + shell_quote(jail)).out, "out\n");
		EXPECT_EQ(run_command("find " + shell_quote(t.path()) + " -name '*evil*' -not -name '*.zip*'").out, "");
		EXPECT_FALSE(lstat_of(out + "evil").ok);
	}
}

TEST_P(ZipExtract, DamagedEntryLeavesTheExistingFileUntouched)
{
	struct Damage {
		const char* name;
		const char* body;
		err_code_t code;
	};
	// "crc" changes the last stored byte, so the checksum fails. "short" claims 600 bytes where
	// 500 exist. "truncated" cuts the archive in half.
	const Damage cases[] = {
		{"crc",
		 "add('data.bin', b'A' * 1000, method=zipfile.ZIP_STORED)\n"
		 "rewrite(lambda b: b.replace(b'A' * 1000, b'A' * 999 + b'B'))",
		 k_crc},
		{"short", "add('data.bin', b'hello' * 100)\nrewrite(lambda b: set_sizes(b, usize=600))",
		 k_err_zip_short},
		{"truncated",
		 "add('data.bin', b'new' * 1000)\nadd('more.bin', b'more')\nrewrite(lambda b: b[:len(b) // 2])",
		 k_err_zip_open},
	};
	for (const Damage& c : cases) {
		SCOPED_TRACE(c.name);
		write_file(out + "data.bin", "the good old file");
		const std::string zip = zips + c.name + ".zip";
		make_zip(zip, c.body);
		EXPECT_EQ(extract(zip), c.code);
		EXPECT_EQ(read_file(out + "data.bin"), "the good old file");
		// Each failure leaves data.bin untouched and no partial or temporary file beside it.
		EXPECT_EQ(run_command("ls -A " + shell_quote(out)).out, "data.bin\n");
	}
}

TEST_P(ZipExtract, FullDiskLeavesTheExistingFileUntouched)
{
	make_zip(zips + "a.zip", "add('data.bin', bytes(range(256)) * 400)");
	write_file(out + "data.bin", "the good old file");
	const int status = run_in_child([&] {
		// Ignoring SIGXFSZ makes a write past the 4096-byte file size limit fail with EFBIG
		// instead of killing the child. The 102400-byte entry is over that limit.
		signal(SIGXFSZ, SIG_IGN);
		const rlimit rl{4096, 4096};
		setrlimit(RLIMIT_FSIZE, &rl);
		_exit(extract(zips + "a.zip") == errno_code(EFBIG) ? 0 : 1);
	});
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(out + "data.bin"), "the good old file");
	EXPECT_EQ(run_command("ls -A " + shell_quote(out)).out, "data.bin\n");
}

TEST_P(ZipExtract, LongNamesAndTheFirstName)
{
	const std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
	// Three 100-character levels give a path of over 300 characters.
	make_zip(zips + "long.zip", "add('" + a + "/', mode=0o40755)\nadd('" + a + "/" + b +
					    "/', mode=0o40755)\nadd('" + a + "/" + b + "/" + c + "', b'deep')");
	ASSERT_EQ(extract(zips + "long.zip"), k_no_err);
	EXPECT_EQ(read_file(out + a + "/" + b + "/" + c), "deep");

	make_zip(zips + "two.zip", "add('orig.txt', b'first')\nadd('second.txt', b'second')");
	std::string first = "renamed.txt";
	// With rename_first set, the first entry is written under the name passed in, and first then
	// receives its original name.
	ASSERT_EQ(extract(zips + "two.zip", &first, 1), k_no_err);
	EXPECT_EQ(first, "orig.txt");
	EXPECT_EQ(read_file(out + "renamed.txt"), "first");
	EXPECT_FALSE(lstat_of(out + "orig.txt").ok);
	EXPECT_EQ(read_file(out + "second.txt"), "second");
}

TEST_P(ZipExtract, NotAnArchive)
{
	write_file(zips + "junk.zip", "this is not a zip archive at all");
	xer.open(t / "log.txt");
	EXPECT_EQ(extract(zips + "junk.zip"), k_err_zip_open);
	xer.close();
	const std::string log = read_file(t / "log.txt");
	EXPECT_NE(log.find("OK I am about to report that I could not open a zip file for extraction!\n"),
		  std::string::npos);
	// From memory, the logged size is 0. From a file, it is the length of the archive path: zips
	// plus the 8 characters of "junk.zip".
	EXPECT_NE(log.find(GetParam() ? "The size is 0\n" : "The size is " + std::to_string(zips.size() + 8) + "\n"),
		  std::string::npos)
		<< log;
	EXPECT_NE(log.find("Zip to file failed with error err = 5:20001. file = "), std::string::npos) << log;
	// A missing archive and a null memory block both give the open error.
	EXPECT_EQ(zip_to_file(zips + "missing.zip", out, nullptr, 0), k_err_zip_open);
	EXPECT_EQ(mem_to_file(nullptr, 0, out, nullptr, 0), k_err_zip_open);
}

// Every ZipExtract test runs twice, named File and Memory.
INSTANTIATE_TEST_SUITE_P(Sources, ZipExtract, testing::Values(false, true),
			 [](const testing::TestParamInfo<bool>& i) { return i.param ? "Memory" : "File"; });

TEST(ZipMemFile, ReadsAndSeeksLikeAFile)
{
	const char bytes[] = "0123456789";
	zip_mem_file m(bytes, 10);
	// The callbacks get the object itself as opaque, and opening returns it as the stream, so no
	// file name is used.
	EXPECT_EQ(m.io.opaque, &m);
	void* stream = m.io.zopen_file(m.io.opaque, "ignored", 0);
	EXPECT_EQ(stream, &m);
	char buf[16] = {};
	EXPECT_EQ(m.io.zread_file(m.io.opaque, stream, buf, 4), 4u);
	EXPECT_EQ(std::string(buf, 4), "0123");
	EXPECT_EQ(m.io.zseek_file(m.io.opaque, stream, 2, ZLIB_FILEFUNC_SEEK_CUR), 0);
	EXPECT_EQ(m.io.ztell_file(m.io.opaque, stream), 6);
	EXPECT_EQ(m.io.zread_file(m.io.opaque, stream, buf, 16), 4u);
	EXPECT_EQ(std::string(buf, 4), "6789");
	EXPECT_EQ(m.io.zread_file(m.io.opaque, stream, buf, 16), 0u);
	// Seeking past the end succeeds, 5 past the 10 bytes gives 15, and reads there return 0.
	EXPECT_EQ(m.io.zseek_file(m.io.opaque, stream, 5, ZLIB_FILEFUNC_SEEK_END), 0);
	EXPECT_EQ(m.io.ztell_file(m.io.opaque, stream), 15);
	EXPECT_EQ(m.io.zread_file(m.io.opaque, stream, buf, 16), 0u);
	EXPECT_EQ(m.io.zseek_file(m.io.opaque, stream, 3, ZLIB_FILEFUNC_SEEK_SET), 0);
	EXPECT_EQ(m.io.zread_file(m.io.opaque, stream, buf, 1), 1u);
	EXPECT_EQ(buf[0], '3');
	// Writing is not supported and writes 0 bytes.
	EXPECT_EQ(m.io.zwrite_file(m.io.opaque, stream, buf, 1), 0u);
	EXPECT_EQ(m.io.zclose_file(m.io.opaque, stream), 0);
}

} // namespace
