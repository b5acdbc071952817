// File and folder operations on real temporary folders, checked with cmp,
// stat, df and diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/files/UTL_file.h"
#include "core/files/UTL_file_replace.h"
#include "core/utils/UTL_shell.h"
#include "support/alert_hook.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Wraps an errno value in the error family that the file functions return, so that results can be
// compared to it directly.
err_code_t errno_code(int e)
{
	return err_make(err_family_errno, e);
}

mode_t mode_of(const std::string& path)
{
	struct stat st;
	// lstat describes a link itself rather than its target. The mode includes the set-id and
	// sticky bits. A failed lstat gives all ones, which matches no expected mode.
	return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

bool exists(const std::string& path)
{
	struct stat st;
	// A dangling link still counts as existing here, because it is not followed.
	return lstat(path.c_str(), &st) == 0;
}

bool same_content(const std::string& a, const std::string& b)
{
	// cmp -s prints nothing and exits 0 only when the two files have the same bytes.
	return run_command("cmp -s " + shell_quote(a) + " " + shell_quote(b)).status == 0;
}

// Every entry of a folder, hidden ones included, as `ls -A` gives them.
std::string entries(const std::string& folder)
{
	// The result is the names sorted, one per line, each ending in a newline, so it can be
	// compared with a whole string.
	return run_command("ls -A " + shell_quote(folder)).out;
}

void write_bytes(const std::string& path, size_t n, unsigned seed)
{
	const std::vector<char> bytes = random_bytes(n, seed);
	write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Runs `fn` in a child whose files may grow to `limit` bytes at most, so that
// writes fail part-way as on a full disk.
int with_file_size_limit(rlim_t limit, const std::function<int()>& fn)
{
	return run_in_child([&] {
		// With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
		// child.
		signal(SIGXFSZ, SIG_IGN);
		const rlimit rl{limit, limit};
		// Soft and hard limits are the same, so the child cannot raise its own limit.
		setrlimit(RLIMIT_FSIZE, &rl);
		// fn's return value becomes the child's exit status, which run_in_child hands back.
		_exit(fn());
	});
}

// --- Tests --------------------------------------------------------------------

TEST(FileTests, LinksAreFollowedExceptByIsSimLink)
{
	TempDir t;
	write_file(t / "file", "x");
	mkdir((t / "dir").c_str(), 0755);
	symlink("file", (t / "to_file").c_str());
	symlink("dir", (t / "to_dir").c_str());
	symlink("missing", (t / "broken").c_str());

	EXPECT_TRUE(file_exists(t / "file"));
	EXPECT_TRUE(file_exists(t / "to_file"));
	// file_exists follows links but accepts only plain files: a link to a folder and a dangling
	// link are both refused.
	EXPECT_FALSE(file_exists(t / "to_dir"));
	EXPECT_FALSE(file_exists(t / "broken"));
	EXPECT_TRUE(dir_exists(t / "to_dir"));
	// A trailing slash on the folder path is accepted.
	EXPECT_TRUE(dir_exists(t / "dir/"));
	EXPECT_TRUE(dir_exists("/"));
	EXPECT_FALSE(dir_exists(t / "file"));

	std::string target;
	EXPECT_FALSE(is_sim_link(t / "file", &target));
	EXPECT_TRUE(is_sim_link(t / "broken", &target));
	// The target text comes back as stored, even though it names nothing.
	EXPECT_EQ(target, "missing");
	// A 700-character target checks that the whole target is returned, not a truncated prefix.
	const std::string long_target(700, 'a');
	symlink(long_target.c_str(), (t / "long").c_str());
	EXPECT_TRUE(is_sim_link(t / "long", &target));
	EXPECT_EQ(target, long_target);
	// A null target pointer is allowed when only the yes or no answer is wanted.
	EXPECT_TRUE(is_sim_link(t / "long", nullptr));
}

// --- copy_file ------------------------------------------------------------------

class CopyFileSizes : public testing::TestWithParam<size_t> {};

TEST_P(CopyFileSizes, CopiesContentAndPermissionBits)
{
	TempDir t;
	write_bytes(t / "src", GetParam(), 7);
	chmod((t / "src").c_str(), 0750);
	// The destination already exists, so the copy must replace its content, not append to it.
	write_file(t / "dst", "old content");
	ASSERT_EQ(copy_file(t / "src", t / "dst"), k_no_err);
	EXPECT_TRUE(same_content(t / "src", t / "dst"));
	EXPECT_EQ(mode_of(t / "dst"), 0750u);
	// Only the two named files may remain, so a temporary file used during the copy must be gone.
	EXPECT_EQ(entries(t.path()), "dst\nsrc\n"); // no temporary file left
}

// The sizes are empty, a single byte, one MiB and a size just past three MiB that is not a whole
// number of MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyFileSizes, testing::Values(0, 1, 1048576, 3 * 1048576 + 7),
			 [](const testing::TestParamInfo<size_t>& info) {
				 // Each case is named like 1048576_bytes.
				 return std::to_string(info.param) + "_bytes";
			 });

TEST(CopyFile, UnreadableSourceLeavesTheDestinationAlone)
{
	TempDir t;
	write_file(t / "dst", "keep");
	mkdir((t / "folder").c_str(), 0755);
	mkfifo((t / "fifo").c_str(), 0644);

	EXPECT_EQ(copy_file(t / "missing", t / "dst"), errno_code(ENOENT));
	// A failed copy to a new name must not create that name.
	EXPECT_EQ(copy_file(t / "missing", t / "new"), errno_code(ENOENT));
	EXPECT_EQ(copy_file(t / "folder", t / "dst"), errno_code(EISDIR));
	// Opening a FIFO for reading would wait for a writer. This case returns EINVAL instead of
	// waiting.
	EXPECT_EQ(copy_file(t / "fifo", t / "dst"), errno_code(EINVAL)); // and does not block
	EXPECT_EQ(read_file(t / "dst"), "keep");
	EXPECT_FALSE(exists(t / "new"));
}

TEST(CopyFile, DestinationThatCannotBeCreated)
{
	TempDir t;
	write_file(t / "src", "data");
	EXPECT_EQ(copy_file(t / "src", t / "no_such_folder/dst"), errno_code(ENOENT));
	// The parent of the destination is a plain file, which gives ENOTDIR.
	EXPECT_EQ(copy_file(t / "src", t / "src/dst"), errno_code(ENOTDIR));
	mkdir((t / "dir").c_str(), 0755);
	write_file(t / "dir/inner", "x");
	// A folder in the destination's place is refused with EISDIR and keeps its content.
	EXPECT_EQ(copy_file(t / "src", t / "dir"), errno_code(EISDIR));
	EXPECT_EQ(entries(t.path()), "dir\nsrc\n");
}

TEST(CopyFile, ReplacesALinkInsteadOfWritingThroughIt)
{
	TempDir t;
	write_file(t / "outside", "outside");
	write_file(t / "src", "new");
	// The destination is a link to a file outside the copy's reach.
	symlink((t / "outside").c_str(), (t / "dst").c_str());
	ASSERT_EQ(copy_file(t / "src", t / "dst"), k_no_err);
	// The link's target keeps its content. The link name is replaced by a plain file holding the
	// copy.
	EXPECT_EQ(read_file(t / "outside"), "outside");
	EXPECT_FALSE(is_sim_link(t / "dst", nullptr));
	EXPECT_EQ(read_file(t / "dst"), "new");
}

TEST(CopyFile, FailedCopyLeavesTheOldFileWhole)
{
	TempDir t;
	write_bytes(t / "src", 256 * 1024, 3);
	write_file(t / "dst", "the good old file");
	// The 64 KiB limit is a quarter of the 256 KiB source, so the copy fails with EFBIG part-way
	// through.
	const int status = with_file_size_limit(
		64 * 1024, [&] { return copy_file(t / "src", t / "dst") == errno_code(EFBIG) ? 0 : 1; });
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(t / "dst"), "the good old file");
	// Only the source and the old destination remain afterwards.
	EXPECT_EQ(entries(t.path()), "dst\nsrc\n");
}

// A log-like file opened fresh: whatever held its name, nothing but the
// name itself changes.
struct FreshCase {
	const char* name;
	// Says what held the path before the fresh open; the value "none" leaves the path free.
	const char* before; // "file", "link", "hard link", "link to nowhere", "none"
};

void PrintTo(const FreshCase& c, std::ostream* os)
{
	*os << c.name;
}

class FreshFile : public testing::TestWithParam<FreshCase> {};

TEST_P(FreshFile, IsOursAndNeverWrittenThroughAnotherName)
{
	TempDir t;
	write_file(t / "outside", "outside");
	const std::string path = t / "log.txt";
	const std::string before = GetParam().before;
	// Sets up the chosen kind of prior occupant at the log path.
	if (before == "file")
		write_file(path, "an old log");
	else if (before == "link")
		symlink((t / "outside").c_str(), path.c_str());
	else if (before == "hard link")
		link((t / "outside").c_str(), path.c_str());
	else if (before == "link to nowhere")
		symlink((t / "nowhere").c_str(), path.c_str());

	const int fd = FILE_open_fresh(path, 0644);
	ASSERT_GE(fd, 0) << strerror(errno);
	ASSERT_EQ(write(fd, "new", 3), 3);
	close(fd);
	// Whatever held the name, writing "new" must not reach the outside file.
	EXPECT_EQ(read_file(t / "outside"), "outside");
	EXPECT_FALSE(is_sim_link(path, nullptr));
	EXPECT_EQ(read_file(path), "new");
	// Opening through a dangling link must not create the file it pointed to.
	EXPECT_FALSE(file_exists(t / "nowhere"));
	EXPECT_EQ(entries(t.path()), "log.txt\noutside\n"); // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Names, FreshFile,
			 testing::Values(FreshCase{"none", "none"}, FreshCase{"file", "file"},
					 FreshCase{"link", "link"}, FreshCase{"hard_link", "hard link"},
					 FreshCase{"link_to_nowhere", "link to nowhere"}),
			 [](const testing::TestParamInfo<FreshCase>& i) { return std::string(i.param.name); });

TEST(WhyUnreadable, SaysWhatIsWrongWithThePath)
{
	TempDir t;
	write_file(t / "file", "x");
	write_file(t / "empty", "");
	mkdir((t / "dir").c_str(), 0755);
	// The FIFO must exist for the last case to test what it is meant to.
	ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0600), 0);
	const struct {
		std::string path;
		const char* why;
	} cases[] = {
		{t / "file", ""},
		{t / "empty", ""},
		{t / "absent", "there is no such file"},
		{t / "file/below", "there is no such file"},
		{t / "dir", "it is a folder"},
		{t / "fifo", "it is not a plain file"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(FILE_why_unreadable(c.path), c.why) << c.path;
}

TEST(FreshFileSpecial, DevicesAreWrittenAsTheyAreAndAFifoWithoutReaderDoesNotHang)
{
	// Character devices are opened as they are, not replaced, so writes reach the device.
	const int null = FILE_open_fresh("/dev/null", 0644);
	ASSERT_GE(null, 0);
	EXPECT_EQ(write(null, "x", 1), 1);
	close(null);
	struct stat st;
	ASSERT_EQ(stat("/dev/null", &st), 0);
	EXPECT_TRUE(S_ISCHR(st.st_mode));

	TempDir t;
	ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0600), 0);
	// In a child of its own: an open that waited for a reader would hang
	// the test, not fail it.
	const std::string fifo = t / "fifo";
	EXPECT_EQ(run_in_child([&] {
			  // alarm(60) kills the child if the open waits for a reader, so the test fails
			  // instead of hanging. It passes only when the open returns -1.
			  alarm(60);
			  _exit(FILE_open_fresh(fifo, 0644) == -1 ? 0 : 1);
		  }),
		  0);
	ASSERT_EQ(lstat((t / "fifo").c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	mkdir((t / "dir").c_str(), 0755);
	// A folder cannot be opened as a fresh file.
	EXPECT_EQ(FILE_open_fresh(t / "dir", 0644), -1);
}

// --- delete, make, rename ---------------------------------------------------------------

TEST(DeleteFile, FilesLinksAndEmptyFolders)
{
	TempDir t;
	write_file(t / "file", "x");
	write_file(t / "target", "x");
	symlink("target", (t / "link").c_str());
	mkdir((t / "empty").c_str(), 0755);
	mkdir((t / "full").c_str(), 0755);
	write_file(t / "full/x", "x");

	// An empty path is reported as ENOENT.
	EXPECT_EQ(delete_file(""), errno_code(ENOENT));
	EXPECT_EQ(delete_file(t / "file"), k_no_err);
	EXPECT_EQ(delete_file(t / "link"), k_no_err);
	// Deleting a link removes only the link; its target stays.
	EXPECT_TRUE(exists(t / "target"));
	EXPECT_EQ(delete_file(t / "empty/"), k_no_err);
	// The trailing slash marks a folder. One that still has entries is refused with ENOTEMPTY.
	EXPECT_EQ(delete_file(t / "full/"), errno_code(ENOTEMPTY));
	EXPECT_EQ(delete_file(t / "missing"), errno_code(ENOENT));
	EXPECT_EQ(entries(t.path()), "full\ntarget\n");
	// show_del_err is false for ENOTEMPTY, meaning this failure is not to be shown to the user.
	EXPECT_FALSE(show_del_err(errno_code(ENOTEMPTY)));
}

TEST(MakeFolder, OneLevelAndExistingFoldersAreNoFailure)
{
	TempDir t;
	EXPECT_EQ(make_folder(t / "a/"), k_no_err);
	// Only the owner's bits are checked, since the rest can depend on the umask.
	EXPECT_EQ(mode_of(t / "a") & 0700, 0700u);
	const err_code_t again = make_folder(t / "a");
	// An existing folder is reported as EEXIST, but show_make_dir_err treats that code as no
	// failure.
	EXPECT_EQ(again, errno_code(EEXIST));
	EXPECT_FALSE(show_make_dir_err(again));
	EXPECT_FALSE(show_make_dir_err(k_no_err));
	// A code from the macos error family is also not shown.
	EXPECT_FALSE(show_make_dir_err(err_make(err_family_macos, -48)));
	// Only one level is made. A missing parent gives ENOENT, and that error is to be shown.
	const err_code_t deep = make_folder(t / "b/c/");
	EXPECT_EQ(deep, errno_code(ENOENT));
	EXPECT_TRUE(show_make_dir_err(deep));
}

TEST(RenameFile, WithinAFolder)
{
	TempDir t;
	write_file(t / "old", "x");
	// The first argument is the folder, and the old and new names are given within it.
	EXPECT_EQ(rename_file(t.path(), "old", "new"), k_no_err);
	EXPECT_EQ(read_file(t / "new"), "x");
	// Once the old name is gone, a second rename fails with ENOENT.
	EXPECT_EQ(rename_file(t.path(), "old", "new"), errno_code(ENOENT));
}

// --- Whole files ------------------------------------------------------------------

TEST(WholeFiles, RoundTripKeepsTheModeOfTheReplacedFile)
{
	TempDir t;
	const std::vector<char> data = random_bytes(3 * 1048576 + 11, 5);
	ASSERT_EQ(FILE_buffer_to_disk_uncached(t / "new", data), k_no_err);
	// A newly written file gets no permission bits outside 0660.
	EXPECT_EQ(mode_of(t / "new") & ~0660u, 0u);
	// The buffer starts non-empty, so a read that appended instead of replacing would fail the
	// comparison.
	std::vector<char> back{'x'};
	ASSERT_EQ(FILE_disk_to_buffer_uncached(t / "new", back), k_no_err);
	EXPECT_EQ(back, data);

	chmod((t / "new").c_str(), 0751);
	// Replacing an existing file keeps its mode, 0751 here.
	ASSERT_EQ(FILE_buffer_to_disk_uncached(t / "new", {'a', 'b'}), k_no_err);
	EXPECT_EQ(read_file(t / "new"), "ab");
	EXPECT_EQ(mode_of(t / "new"), 0751u);

	// An empty buffer gives an empty file, and reading that file back gives an empty buffer.
	ASSERT_EQ(FILE_buffer_to_disk_uncached(t / "empty", {}), k_no_err);
	ASSERT_EQ(FILE_disk_to_buffer_uncached(t / "empty", back), k_no_err);
	EXPECT_TRUE(back.empty());
	EXPECT_EQ(entries(t.path()), "empty\nnew\n");
}

TEST(WholeFiles, ReadFailuresLeaveTheBufferEmpty)
{
	TempDir t;
	mkdir((t / "folder").c_str(), 0755);
	mkfifo((t / "fifo").c_str(), 0644);
	struct Case {
		std::string path;
		err_code_t code;
	};
	for (const Case& c : {Case{t / "missing", errno_code(ENOENT)}, Case{t / "folder", errno_code(EISDIR)},
			      Case{t / "fifo", errno_code(EINVAL)}}) {
		std::vector<char> out{'x', 'y'};
		EXPECT_EQ(FILE_disk_to_buffer_uncached(c.path, out), c.code) << c.path;
		// A failed read empties the buffer and frees its storage (capacity 0), not just clears its
		// size.
		EXPECT_TRUE(out.empty());
		EXPECT_EQ(out.capacity(), 0u);
	}
}

TEST(WholeFiles, FailedWriteLeavesTheOldFileWhole)
{
	TempDir t;
	write_file(t / "file", "the good old file");
	EXPECT_EQ(FILE_buffer_to_disk_uncached(t / "missing_folder/file", {'x'}), errno_code(ENOENT));
	// A 4096-byte limit against 100000 bytes makes the write fail part-way with EFBIG.
	const int status = with_file_size_limit(4096, [&] {
		return FILE_buffer_to_disk_uncached(t / "file", random_bytes(100000, 1)) == errno_code(EFBIG) ? 0 : 1;
	});
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(t / "file"), "the good old file");
	// Neither the failed write nor the one to a missing folder leaves any other entry.
	EXPECT_EQ(entries(t.path()), "file\n");
}

TEST(WholeFiles, ReadsFilesLargerThanOneSystemCallMoves)
{
	TempDir t;
	// A sparse file just over 2 GiB with marks at both ends.
	const off_t size = (off_t(1) << 31) + 4096;
	const int fd = open((t / "big").c_str(), O_CREAT | O_WRONLY, 0644);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(pwrite(fd, "head", 4, 0), 4);
	ASSERT_EQ(pwrite(fd, "tail", 4, size - 4), 4);
	close(fd);
	std::vector<char> out;
	ASSERT_EQ(FILE_disk_to_buffer_uncached(t / "big", out), k_no_err);
	ASSERT_EQ(out.size(), size_t(size));
	EXPECT_EQ(std::string(out.data(), 4), "head");
	EXPECT_EQ(std::string(out.data() + size - 4, 4), "tail");
	// Byte 2^31 lies in the hole between the two marks and must read as zero.
	EXPECT_EQ(out[size_t(1) << 31], 0);
}

// --- Free space -------------------------------------------------------------------

TEST(FreeSpace, MatchesDfForTheFolderPart)
{
	TempDir t;
	uint64_t total = 0, avail = 0;
	// The path names a file that does not exist, so the folder part is what gets measured.
	ASSERT_EQ(get_free_space(t / "some_file", &total, &avail), k_no_err);
	// -B1 makes df give sizes in bytes. tail -1 drops the header line.
	const std::string df = run_command("df -B1 --output=size,avail " + shell_quote(t.path()) + " | tail -1").out;
	uint64_t df_total = 0, df_avail = 0;
	ASSERT_EQ(sscanf(df.c_str(), "%llu %llu", (unsigned long long*)&df_total, (unsigned long long*)&df_avail), 2);
	// The total size must match df exactly. The available space is compared with a tolerance
	// below.
	EXPECT_EQ(total, df_total);
	// Only the space the user may use; other writers may move it a little.
	EXPECT_LE(avail > df_avail ? avail - df_avail : df_avail - avail, uint64_t(256) << 20);

	// A folder path measures its parent: "/proc/" the root, "/proc/x" /proc;
	// the root its own disk. Measured from /proc (whose disk has no blocks),
	// so that the working folder's disk is no answer.
	struct statvfs root;
	ASSERT_EQ(statvfs("/", &root), 0);
	const uint64_t root_blocks = uint64_t(root.f_frsize) * uint64_t(root.f_blocks);
	ASSERT_GT(root_blocks, 0u);
	const struct {
		const char* path;
		uint64_t total;
	} rows[] = {{"/proc/", root_blocks}, {"/proc/self", 0}, {"/", root_blocks}, {"//", root_blocks}};
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	ASSERT_EQ(chdir("/proc"), 0);
	for (const auto& r : rows) {
		// Starts at 1, so a call that left the value unset cannot pass for the expected 0.
		uint64_t measured = 1;
		// A null pointer for the available space is accepted.
		EXPECT_EQ(get_free_space(r.path, &measured, nullptr), k_no_err) << r.path;
		EXPECT_EQ(measured, r.total) << r.path;
	}
	// Restores the working folder so that later tests are not run from /proc.
	ASSERT_EQ(chdir(cwd), 0);
	// A missing folder part gives ENOENT.
	EXPECT_EQ(get_free_space(t / "missing/x", &total, &avail), errno_code(ENOENT));
}

// --- Listings ----------------------------------------------------------------------

TEST(Listing, HiddenEntriesOnlyWithFilterTwo)
{
	TempDir t;
	write_file(t / "b", "");
	write_file(t / "A", "");
	write_file(t / ".hidden", "");
	mkdir((t / "D").c_str(), 0755);
	std::vector<std::string> names;
	std::vector<file_type_t> kinds;

	// The file filter counts plain files and folders but not hidden names. The order is
	// case-insensitive: A, b, D.
	EXPECT_EQ(opensave_getitems(t.path(), file_type_file, names, kinds), 3);
	EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "D"}));
	EXPECT_EQ(kinds, (std::vector<file_type_t>{file_type_file, file_type_file, file_type_folder}));

	// file_type_all also lists the hidden entry, which sorts first.
	EXPECT_EQ(opensave_getitems(t.path(), file_type_all, names, kinds), 4);
	EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A", "b", "D"}));
}

TEST(Listing, ManyEntriesSortCaseInsensitivelyShorterFirst)
{
	TempDir t;
	std::vector<std::string> made;
	const char* stems[] = {"alpha", "Alpha2", "ALP", "beta", "Beta_", "b", "_x", "0", "Zulu", "zu"};
	// Stems with a number appended on two of every three passes. When i is a multiple of 3 the
	// bare stem repeats, and those repeats are skipped.
	for (int i = 0; i < 400; ++i) {
		std::string name = std::string(stems[i % 10]) + (i % 3 ? std::to_string(i) : "");
		if (std::find(made.begin(), made.end(), name) != made.end())
			continue;
		made.push_back(name);
		write_file(t / name, "");
	}
	std::vector<std::string> names;
	std::vector<file_type_t> kinds;
	// The count returned equals the number of distinct files made.
	ASSERT_EQ(opensave_getitems(t.path(), file_type_file, names, kinds), int(made.size()));
	for (size_t i = 1; i < names.size(); ++i)
		EXPECT_LE(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " " << names[i];
	EXPECT_EQ(names.front(), "0");
	// ALP is a prefix of alpha in any case, so the shorter name must come first.
	EXPECT_LT(std::find(names.begin(), names.end(), "ALP") - names.begin(),
		  std::find(names.begin(), names.end(), "alpha") - names.begin());
}

TEST(Listing, SkipsOddNamesAndBrokenLinks)
{
	TempDir t;
	write_file(t / "ok", "");
	write_file(t / "a:b", "");
	write_file(t / "c\\d", "");
	symlink("missing", (t / "broken").c_str());
	symlink("/", (t / "root_link").c_str());
	std::vector<std::string> names;
	std::vector<file_type_t> kinds;
	// Names holding ':' or '\' are left out, as is the dangling link. The link to / is kept and
	// listed as a folder.
	EXPECT_EQ(opensave_getitems(t.path(), file_type_all, names, kinds), 2);
	EXPECT_EQ(names, (std::vector<std::string>{"ok", "root_link"}));
	EXPECT_EQ(kinds, (std::vector<file_type_t>{file_type_file, file_type_folder}));
	// A missing folder lists nothing.
	EXPECT_EQ(opensave_getitems(t / "missing/", file_type_all, names, kinds), 0);
	// The root lists at least one entry.
	EXPECT_GT(opensave_getitems("/", file_type_file, names, kinds), 0);
	// file_type_none lists nothing.
	EXPECT_EQ(opensave_getitems(t.path(), file_type_none, names, kinds), 0);
}

// The command listing asks the registry for what lies under the folder; a
// component ending in '/' is a folder. Without a registry it lists nothing.
std::string g_asked_prefix;

TEST(Listing, CommandPathsWithFilterNineteen)
{
	std::vector<std::string> names;
	std::vector<file_type_t> kinds;
	// With no handlers set, the command listing returns 0.
	EXPECT_EQ(opensave_getitems("sim/", file_type_commands, names, kinds), 0);

	MACIBM_handlers registry;
	registry.cmnd_get_cmds_in_path = [](const std::string& prefix, std::vector<std::string>& out) {
		g_asked_prefix = prefix;
		out = {"operation/", "none/", "quit"};
	};
	MACIBM_set_handlers(registry);
	EXPECT_EQ(opensave_getitems("sim/", file_type_commands, names, kinds), 3);
	// Default handlers are restored at once, so later listings see no registry.
	MACIBM_set_handlers(MACIBM_handlers());
	EXPECT_EQ(g_asked_prefix, "sim/");
	// The trailing '/' marks an entry as a folder and is removed from its name.
	EXPECT_EQ(names, (std::vector<std::string>{"operation", "none", "quit"}));
	EXPECT_EQ(kinds, (std::vector<file_type_t>{file_type_folder, file_type_folder, file_type_commands}));
}

TEST(Listing, FolderPathWithoutSlashIsFatal)
{
	TempDir t;
	const int status = run_in_child([&] {
		// Discards the alert message so that the fatal path ends the child quietly. _exit(0) is
		// reached only if the listing returns.
		set_alert_hook([](const std::string&) {});
		std::vector<std::string> names;
		std::vector<file_type_t> kinds;
		opensave_getitems(t / "no_slash", file_type_file, names, kinds);
		_exit(0);
	});
	// Status 1 is how the fatal path ends the child.
	EXPECT_EQ(status, 1);
}

TEST(Listing, DocumentFilters)
{
	file_type_t kind = file_type_file;
	// The extension is matched regardless of case, and a match sets the kind to the filter's kind.
	EXPECT_EQ(opensave_takeit("f/", "plane.ACF", file_type_acf, kind), 1);
	EXPECT_EQ(kind, file_type_acf);
	kind = file_type_file;
	EXPECT_EQ(opensave_takeit("f/", "shot.png", file_type_image, kind), 1);
	kind = file_type_file;
	// The file_type_inst filter also takes .acf files.
	EXPECT_EQ(opensave_takeit("f/", "plane.acf", file_type_inst, kind), 1);
	kind = file_type_file;
	EXPECT_EQ(opensave_takeit("f/", "readme.txt", file_type_acf, kind), 0);
	kind = file_type_file;
	// Returns 2 here, not 1, for Library.TXT under the obj filter.
	EXPECT_EQ(opensave_takeit("f/", "Library.TXT", file_type_obj, kind), 2);
	kind = file_type_folder;
	// Folders are judged by name: this one gives 2, the next two give 0 and any other folder gives
	// 1.
	EXPECT_EQ(opensave_takeit("f/", "Earth nav data", file_type_acf, kind), 2);
	kind = file_type_folder;
	EXPECT_EQ(opensave_takeit("f/", "Cockpit", file_type_acf, kind), 0);
	kind = file_type_folder;
	EXPECT_EQ(opensave_takeit("f/", "Global Scenery X", file_type_acf, kind), 0);
	kind = file_type_folder;
	EXPECT_EQ(opensave_takeit("f/", "Cessna", file_type_acf, kind), 1);
	kind = file_type_folder;
	// A replays folder is taken only under Output/.
	EXPECT_EQ(opensave_takeit("Output/", "replays", file_type_rep, kind), 1);
	kind = file_type_folder;
	EXPECT_EQ(opensave_takeit("Input/", "replays", file_type_rep, kind), 0);
	// Empty names, "." and ".." are never taken.
	for (const char* name : {"", ".", ".."})
		EXPECT_EQ(opensave_takeit("f/", name, file_type_all, kind), 0);
}

// --- Trees ---------------------------------------------------------------------------

TEST(Trees, CopyFollowsLinksAndStopsOnLoops)
{
	TempDir t;
	const std::string src = t / "src";
	// Builds a tree with a relative link to a file, an absolute link to a folder outside the tree,
	// and a file with mode 754.
	ASSERT_EQ(run_command("mkdir -p " + src + "/sub/deeper " + t / "elsewhere" + " && echo a > " + src +
			      "/a.txt && echo b > " + src + "/sub/deeper/b.bin && echo e > " +
			      t / "elsewhere/e.txt && ln -s ../a.txt " + src + "/sub/to_a && ln -s " +
			      t / "elsewhere " + src + "/to_elsewhere && chmod 754 " + src + "/a.txt")
			  .status,
		  0);
	ASSERT_EQ(copy_file_recursive(src, t / "dst"), k_no_err);
	// diff -r follows links, so matching trees mean that the links' contents were copied.
	EXPECT_EQ(run_command("diff -r " + src + " " + t / "dst").status, 0);
	// The link to a folder becomes a real folder in the copy.
	EXPECT_FALSE(is_sim_link(t / "dst/to_elsewhere", nullptr));
	EXPECT_EQ(read_file(t / "dst/to_elsewhere/e.txt"), "e\n");
	EXPECT_EQ(mode_of(t / "dst/a.txt"), 0754u);

	symlink("..", (src + "/sub/loop").c_str());
	// A link to ".." inside the tree makes a loop, and the copy fails with ELOOP.
	EXPECT_EQ(copy_file_recursive(src, t / "dst2"), errno_code(ELOOP));
}

// Every name is copied, whatever it holds, and what cannot be copied fails
// the copy rather than leaving it short.
TEST(Trees, CopyTakesEveryNameOrFails)
{
	TempDir t;
	const std::string src = t / "src";
	ASSERT_EQ(run_command("mkdir -p " + src + "/sub && echo a > '" + src + "/a:b.txt' && echo c > '" + src +
			      "/sub/c\\d.txt' && echo h > " + src + "/.hidden")
			  .status,
		  0);
	ASSERT_EQ(copy_file_recursive(src, t / "dst"), k_no_err);
	EXPECT_EQ(run_command("diff -r " + src + " " + t / "dst").status, 0);
	// Names with ':' are copied even though the listing leaves them out.
	EXPECT_EQ(read_file(t / "dst/a:b.txt"), "a\n");

	// A name that is not there to copy (a dangling link) fails the copy.
	symlink("nowhere", (src + "/sub/broken").c_str());
	// A dangling link has nothing to copy, so the whole copy fails with ENOENT.
	EXPECT_EQ(copy_file_recursive(src, t / "dst3"), errno_code(ENOENT));
}

TEST(Trees, DeleteNeverFollowsALinkOutOfTheTree)
{
	TempDir t;
	ASSERT_EQ(run_command("mkdir -p " + t / "tree/a/b " + t / "outside/inner && echo x > " +
			      t / "outside/inner/keep && echo y > " + t / "tree/a/b/f && ln -s " + t / "outside " +
			      t / "tree/a/to_outside && ln -s " + t / "outside/inner/keep " +
			      t / "tree/to_keep && ln -s nowhere " + t / "tree/broken && touch " + t / "tree/a:b " +
			      t / "tree/.hidden")
			  .status,
		  0);
	// The tree holds links out of itself, a dangling link, a name with ':' and a hidden file. All
	// of them go, and the folder with them.
	EXPECT_EQ(recursive_delete_folder(t / "tree/"), k_no_err);
	EXPECT_FALSE(exists(t / "tree"));
	// Files reached only through the tree's links are kept.
	EXPECT_EQ(read_file(t / "outside/inner/keep"), "x\n");

	// A link in place of the folder itself is not entered.
	symlink((t / "outside").c_str(), (t / "link_tree").c_str());
	// A link given as the folder is not entered and gives ENOTDIR.
	EXPECT_EQ(recursive_delete_folder(t / "link_tree/"), errno_code(ENOTDIR));
	EXPECT_EQ(read_file(t / "outside/inner/keep"), "x\n");
	EXPECT_EQ(recursive_delete_folder(t / "missing/"), errno_code(ENOENT));
}

// --- Processes and devices ------------------------------------------------------------

class LaunchApp : public testing::Test {
protected:
	void SetUp() override
	{
		// The script writes its arguments to a temporary name and then renames it. The marker
		// appears only once it is whole, so its presence means it can be read.
		write_file(app, "#!/bin/sh\necho \"$@\" > " + shell_quote(marker) + ".tmp && mv " +
					shell_quote(marker) + ".tmp " + shell_quote(marker) + "\n");
		chmod(app.c_str(), 0755);
	}

	// The application runs on its own: its marker comes when it comes.
	std::string wait_for_marker()
	{
		// The app runs apart from the test, so this polls until the marker exists.
		wait_until([&] { return exists(marker); });
		return read_file(marker);
	}

	// Declared before app and marker, which are built from its path. Members are initialised in
	// declaration order.
	TempDir t;
	std::string app = t / "app.sh";
	std::string marker = t / "launched.txt";
};

TEST_F(LaunchApp, QuickExitEndsWithStatusOne)
{
	// Launching ends the calling process with status 1 here. A trailing '/' on the app path still
	// finds the script, and an empty argument gives it no arguments.
	EXPECT_EQ(run_in_child([&] { launch_app(app + "/", "", 0, 0); }), 1);
	EXPECT_EQ(wait_for_marker(), "\n");
}

TEST_F(LaunchApp, ArgumentIsPassedAfterPath)
{
	EXPECT_EQ(run_in_child([&] { launch_app(app, "/some folder/", 0, 0); }), 1);
	// A non-empty argument reaches the script as -path followed by the folder.
	EXPECT_EQ(wait_for_marker(), "-path /some folder/\n");
}

TEST_F(LaunchApp, CleanExitShutsDownAndEndsWithStatusZero)
{
	EXPECT_EQ(run_in_child([&] {
			  // With the third argument 1, launching shuts the process down with status 0. The
			  // _exit(7) after it is never reached.
			  launch_app(app, "", 1, 0);
			  _exit(7);
		  }),
		  0);
	EXPECT_EQ(wait_for_marker(), "\n");
}

TEST_F(LaunchApp, FailureReturnsMinusOneAndLogsWhy)
{
	// Without execute permission, launching fails with Permission denied.
	chmod(app.c_str(), 0644);
	LogCapture log;
	const int status = run_in_child([&] {
		const bool both_failed = launch_app(app, "", 0, 0) == -1 && launch_app(t / "none", "", 1, 0) == -1;
		// Exits 3 only if both launches returned -1 instead of ending the child.
		_exit(both_failed ? 3 : 4);
	});
	EXPECT_EQ(status, 3);
	EXPECT_FALSE(exists(marker));
	// The reason reaches the log, not only the terminal.
	EXPECT_TRUE(log.contains("E/SYS: Could not launch " + app + ": Permission denied")) << log.text();
	EXPECT_TRUE(log.contains("E/SYS: Could not launch " + t / "none" + ": No such file or directory"))
		<< log.text();
}

TEST(EjectDvd, UnreadableVolumeIsAnError)
{
	// A volume path that does not exist gives ENOENT.
	EXPECT_EQ(eject_dvd("/no/such/volume"), errno_code(ENOENT));
}

} // namespace
