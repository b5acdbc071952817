// Choosing files, disk totals, folder creation and deletion on real folders.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/Installer-f/engine_fixture.h"
#include "core/files/UTL_file.h"
#include "support/log_capture.h"
#include "support/mount_namespace.h"

using namespace test_support;

namespace {

// Choosing, folders and deletion in `dest`; alerts are silent.
class Engine : public EngineTest {
protected:
	void SetUp() override
	{
		EngineTest::SetUp();
		set_alert_hook([](const std::string&) {});
	}
};

struct ChooseCase {
	const char* name;
	const char* want;
	const char* have;
	bool scenery_unwanted;
	bool history_match;
	int ask;
	int download, del; // -1: the prompt decides
};

TEST_F(Engine, ChooseFilesOutcomes)
{
	const ChooseCase cases[] = {
		{"new file", "aaaa", "NONE", false, false, 1, 1, 0},
		{"gone and absent", "GONE", "NONE", false, false, 1, 0, 0},
		{"unwanted tile, absent", "aaaa", "NONE", true, false, 1, 0, 0},
		{"present and same", "aaaa", "aaaa", false, false, 1, 0, 0},
		{"older release, replace", "aaaa", "old1", false, true, 1, 1, 0},
		{"older release of a gone file", "GONE", "old1", false, true, 1, 0, 1},
		{"unwanted tile, shipped copy", "aaaa", "aaaa", true, false, 1, 0, 1},
		{"modified, no questions", "aaaa", "mine", false, false, 0, 1, 0},
		{"modified gone, no questions", "GONE", "mine", false, false, 0, 0, 1},
	};
	stg.wanted[10][13] = 1;
	for (const ChooseCase& c : cases) {
		sim_info = sim_info_struct();
		file_version_struct& v = add_file("f", c.want, c.have, {c.history_match ? "old1" : "zzzz"});
		if (c.scenery_unwanted) {
			v.scenery = 1;
			v.lon0 = v.lon1 = 3;
			v.lat0 = v.lat1 = 3;
		}
		EXPECT_EQ(choose_files(c.ask), 1) << c.name;
		EXPECT_EQ(current(0).download, c.download) << c.name;
		EXPECT_EQ(current(0).delete_, c.del) << c.name;
	}
}

TEST_F(Engine, ModifiedFilesAreAskedAboutOncePerFolderAnswer)
{
	add_file("A/one", "aaaa", "mine");
	add_file("A/two", "aaaa", "mine");
	add_file("A/three", "GONE", "mine");
	add_file("B/four", "aaaa", "mine");
	std::vector<std::string> asked;
	ins_set_prompt_answers(
		[&](const std::string& path, int is_delete) {
			asked.push_back(path + (is_delete ? " (delete)" : ""));
			return path.find("/A/") != std::string::npos ? 4 : 5;
		},
		nullptr);
	EXPECT_EQ(choose_files(1), 1);
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_EQ(asked[0], dest / "A/one");
	EXPECT_EQ(asked[1], dest / "B/four");
	EXPECT_EQ(current(1).download, 1);
	EXPECT_EQ(current(2).delete_, 1); // "every old file in this directory" covers deletions too
	EXPECT_EQ(current(3).download, 0);
}

TEST_F(Engine, CancelInThePromptStopsAtOnce)
{
	add_file("a", "aaaa", "NONE");
	add_file("b", "aaaa", "mine");
	add_file("c", "aaaa", "NONE");
	ins_set_prompt_answers([](const std::string&, int) { return 3; }, nullptr);
	EXPECT_EQ(choose_files(1), 0);
	EXPECT_EQ(current(0).download, 1);
	EXPECT_EQ(current(2).download, 0); // not visited
}

TEST_F(Engine, WithoutAWindowAModifiedFileCancels)
{
	add_file("b", "aaaa", "mine");
	EXPECT_EQ(choose_files(1), 0);
}

TEST_F(Engine, ProgressStartsAndTotals)
{
	add_file("a", "aaaa", "NONE").install_kb = 100;
	add_file("b", "aaaa", "aaaa").install_kb = 50; // not chosen
	add_file("c", "aaaa", "NONE").install_kb = 300;
	add_file("d", "GONE", "old", {"old"});
	current(0).download_kb = 10;
	current(2).download_kb = 30;
	recalc_disk_sizes();
	EXPECT_FLOAT_EQ(current(0).progress_start, 0.0f);
	EXPECT_FLOAT_EQ(current(1).progress_start, 0.25f);
	EXPECT_FLOAT_EQ(current(2).progress_start, 0.25f);
	EXPECT_FLOAT_EQ(stg.download_kb, 40);
	EXPECT_FLOAT_EQ(stg.install_kb, 400);
	EXPECT_EQ(stg.files_to_get, 2);
	EXPECT_EQ(stg.files_to_delete, 1);

	sim_info = sim_info_struct();
	add_file("x", "aaaa", "aaaa");
	recalc_disk_sizes();
	EXPECT_FLOAT_EQ(current(0).progress_start, 0.5f);
	EXPECT_EQ(stg.files_to_get, 0);
}

// A file the install filter leaves out (scenery when only the simulator is
// installed, and the other way round) is neither downloaded nor deleted,
// whatever an earlier choice marked it for.
TEST_F(Engine, AFileTheFilterLeavesOutLosesAnEarlierChoice)
{
	file_version_struct& tile = add_file("Global Scenery/tile.dsf", "aaaa", "NONE");
	tile.scenery = 1;
	tile.install_kb = tile.download_kb = 100;
	add_file("Resources/gone.txt", "GONE", "old", {"old"});
	stg.wanted[0][0] = 1;
	recalc_disk_sizes();
	ASSERT_EQ(current(0).download, 1);
	ASSERT_EQ(current(1).delete_, 1);
	for (const bool scenery_only : {false, true}) {
		SCOPED_TRACE(scenery_only ? "the scenery alone" : "the simulator alone");
		set_install_filter(scenery_only ? 0 : 1, scenery_only ? 1 : 0, 1);
		current(0).download = current(1).delete_ = 1; // as an earlier choice left them
		recalc_disk_sizes();
		const size_t out = scenery_only ? 1 : 0;
		EXPECT_EQ(current(out).download, 0);
		EXPECT_EQ(current(out).delete_, 0);
		EXPECT_EQ(stg.files_to_get, scenery_only ? 1 : 0);
		EXPECT_EQ(stg.files_to_delete, scenery_only ? 0 : 1);
		EXPECT_FLOAT_EQ(stg.download_kb, scenery_only ? 100 : 0);
	}
}

TEST_F(Engine, PathWithPath)
{
	const std::pair<const char*, const char*> cases[] = {
		{"a/b/c.txt", "a/b/"}, {"a/b/", "a/"}, {"/x", "/"}, {"c.txt", ""}, {"/", ""}, {"", ""}, {"a/", ""}};
	for (auto [in, want] : cases) {
		std::string out = "junk";
		get_path_with_path(out, in);
		EXPECT_EQ(out, want) << in;
	}
}

TEST_F(Engine, MakeDirsCreatesTheChainTheFileFoldersAndTheStandardOnes)
{
	dest_dir_path = dest / "new/copy/";
	add_file("A/B/x", "aaaa", "NONE").download = 1;
	add_file("A/C/y", "aaaa", "NONE").download = 1;
	add_file("Z/skip", "aaaa", "NONE"); // not chosen
	mkdir((dest / "new").c_str(), 0755);
	mkdir((dest / "new/copy").c_str(), 0755);
	mkdir((dest / "new/copy/Resources").c_str(), 0755);
	run_command("mkdir -p " + shell_quote(dest / "new/copy/Resources/plugins/QORN.framework/Versions/Current"));
	EXPECT_EQ(make_dirs(), k_no_err);
	for (const char* f : {"A/B", "A/C", "Output/FMS plans", "Output/logbooks", "Output/replays",
			      "Output/situations", "Output/preferences"})
		EXPECT_TRUE(dir_exists(dest_dir_path + f)) << f;
	EXPECT_FALSE(dir_exists(dest_dir_path + "Z"));
	EXPECT_TRUE(dir_exists(dest_dir_path + "Resources/plugins/QORN.framework/Versions/_Current"));
}

// The user's own folder link (scenery on another disk) is the copy's: its
// folders are made where it leads.
TEST_F(Engine, MakeDirsFollowsTheUsersLinkedFolder)
{
	TempDir outside;
	ASSERT_EQ(symlink(outside.path().c_str(), (dest / "A").c_str()), 0);
	add_file("A/B/x", "aaaa", "NONE").download = 1;
	EXPECT_EQ(make_dirs(), k_no_err);
	EXPECT_TRUE(dir_exists(outside / "B"));
	EXPECT_TRUE(is_sim_link(dest / "A", nullptr));
}

TEST_F(Engine, MakeDirsRefusesAnEmptyDestination)
{
	dest_dir_path.clear();
	add_file("x", "aaaa", "NONE").download = 1;
	EXPECT_NE(make_dirs(), k_no_err);
}

// A relative destination (a line of an old list of copies) would be a folder
// of whatever folder the installer runs in: nothing is made there.
TEST_F(Engine, MakeDirsRefusesARelativeDestination)
{
	add_file("x/y", "aaaa", "NONE").download = 1;
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	ASSERT_EQ(mkdir((dest / "here").c_str(), 0755), 0);
	ASSERT_EQ(chdir((dest / "here").c_str()), 0);
	std::vector<err_code_t> results;
	for (const char* folder : {"./", "../", "copy/", "."}) {
		dest_dir_path = folder;
		results.push_back(make_dirs());
	}
	ASSERT_EQ(chdir(cwd), 0);
	for (const err_code_t e : results)
		EXPECT_NE(e, k_no_err);
	EXPECT_EQ(run_command("cd " + shell_quote(dest.path()) + " && find . -mindepth 1").out, "./here\n");
}

TEST_F(Engine, DeleteFilesRemovesFilesAndTheFoldersTheyLeaveEmpty)
{
	run_command("mkdir -p " + shell_quote(dest / "A/B"));
	write_file(dest / "A/B/x", "x");
	write_file(dest / "A/y", "y");
	add_file("A/B/x", "GONE", "h").delete_ = 1;
	add_file("A/gone-already", "GONE", "h").delete_ = 1;
	lay_out_copy_folders(dest.path());
	delete_files();
	EXPECT_FALSE(file_exists(dest / "A/B/x"));
	EXPECT_FALSE(dir_exists(dest / "A/B"));
	EXPECT_TRUE(file_exists(dest / "A/y"));
	EXPECT_EQ(current(0).sig_have, "NONE");
	EXPECT_EQ(current(1).sig_have, "NONE");
	EXPECT_EQ(current(1).match, 0);
}

// A folder whose last file the release removes, and which a new file needs,
// is the same folder afterwards: not removed and made again empty, which
// would lose its permissions (and whatever holds it open).
TEST_F(Engine, DeleteFilesKeepsAFolderTheReleaseStillNeeds)
{
	const std::string solo = dest / "Resources/solo";
	run_command("mkdir -p " + shell_quote(solo));
	write_file(solo + "/a.txt", "old a");
	ASSERT_EQ(chmod(solo.c_str(), 0710), 0);
	add_file("Resources/solo/a.txt", "GONE", "h").delete_ = 1;
	file_version_struct& b = add_file_holding("Resources/solo/b.txt", "new b");
	b.download = 1;
	b.sig_have = "NONE";
	lay_out_copy_folders(dest.path());
	const int held = open(solo.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(held, 0);
	struct stat before;
	ASSERT_EQ(fstat(held, &before), 0);

	ASSERT_EQ(make_dirs(), k_no_err);
	delete_files();
	EXPECT_FALSE(file_exists(solo + "/a.txt"));
	struct stat now, still;
	ASSERT_EQ(stat(solo.c_str(), &now), 0);
	ASSERT_EQ(fstat(held, &still), 0);
	close(held);
	EXPECT_EQ(now.st_mode & 07777, 0710u);
	EXPECT_EQ(now.st_dev, before.st_dev);
	EXPECT_EQ(now.st_ino, before.st_ino);
	EXPECT_GT(still.st_nlink, 0u) << "the folder was removed";
}

// A product file the release removed goes from the user's linked folder
// too; the link itself, and the folder it leads to, stay.
TEST_F(Engine, DeleteFilesDeletesInTheUsersLinkedFolder)
{
	TempDir outside;
	write_file(outside / "old.dsf", "p");
	ASSERT_EQ(symlink(outside.path().c_str(), (dest / "L").c_str()), 0);
	add_file("L/old.dsf", "GONE", "h").delete_ = 1;
	lay_out_copy_folders(dest.path());
	delete_files();
	EXPECT_FALSE(file_exists(outside / "old.dsf"));
	EXPECT_TRUE(is_sim_link(dest / "L", nullptr));
	EXPECT_TRUE(dir_exists(outside.path()));
}

// One update run (folders, deletions, then the writer) always ends with the
// exact tree, whatever deleting old files does to the folders new ones need.
struct ReshapeCase {
	const char* name;
	std::vector<std::string> before; // files in the copy
	std::vector<std::string> gone;	 // files the release removed
	std::vector<std::string> added;	 // files it adds
	std::vector<std::string> absent; // paths that must not exist afterwards
};

TEST_F(Engine, OneUpdateRunEndsWithTheExactTree)
{
	const ReshapeCase cases[] = {
		{"the only file of a folder is replaced by another",
		 {"Resources/solo/a.txt"},
		 {"Resources/solo/a.txt"},
		 {"Resources/solo/b.txt"},
		 {"Resources/solo/a.txt"}},
		{"a file becomes a folder", {"x"}, {"x"}, {"x/y/z.txt"}, {}},
		{"a folder becomes a file", {"p/q/r.txt"}, {"p/q/r.txt"}, {"p/q"}, {"p/q/r.txt"}},
		{"a deep folder becomes a file", {"m/n/o/r.txt"}, {"m/n/o/r.txt"}, {"m/n"}, {"m/n/o"}},
	};
	for (const ReshapeCase& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir copy;
		dest_dir_path = copy.path();
		sim_info = sim_info_struct();
		for (const std::string& f : c.before) {
			run_command("mkdir -p " + shell_quote(copy / f.substr(0, f.rfind('/') + 1)));
			write_file(copy / f, "old " + f);
		}
		for (const std::string& f : c.gone)
			add_file(f, "GONE", UTL_md5_hex(("old " + f).data(), f.size() + 4)).delete_ = 1;
		for (const std::string& f : c.added) {
			file_version_struct& v = add_file_holding(f, "new " + f);
			v.download = 1;
			v.sig_have = "NONE";
		}
		lay_out_copy_folders(copy.path());
		ASSERT_EQ(make_dirs(), k_no_err);
		delete_files();
		for (int i = int(c.gone.size()); i < int(sim_info.files.size()); ++i) {
			const std::string content = "new " + current(size_t(i)).path;
			const auto r =
				unpack_and_write(make_blob({i}, std::vector<char>(content.begin(), content.end())));
			ASSERT_EQ(r->files.size(), 1u);
			EXPECT_FALSE(r->files[0].err.is_set())
				<< current(size_t(i)).path << ": " << error_str(r->files[0].err.code);
		}
		for (const std::string& f : c.added)
			EXPECT_EQ(read_file(copy / f), "new " + f) << f;
		for (const std::string& f : c.absent)
			EXPECT_NE(access((copy / f).c_str(), F_OK), 0) << f << " is still there";
	}
}

// Files go only from a folder that holds a copy: a folder that merely holds
// a path the product once used (a -path naming some other folder) loses
// nothing.
TEST_F(Engine, DeleteFilesDeletesNothingOutsideACopy)
{
	run_command("mkdir -p " + shell_quote(dest / "obsolete 1"));
	write_file(dest / "obsolete 1/old_1.txt", "the user's");
	add_file("obsolete 1/old_1.txt", "GONE", "h").delete_ = 1;
	for (const char* partial : {"Output", "Airfoils", "Instructions"}) {
		SCOPED_TRACE(partial); // three of the four folders are not yet a copy
		run_command("mkdir -p " + shell_quote(dest / partial));
		delete_files();
		EXPECT_EQ(read_file(dest / "obsolete 1/old_1.txt"), "the user's");
	}
	lay_out_copy_folders(dest.path());
	delete_files();
	EXPECT_FALSE(file_exists(dest / "obsolete 1/old_1.txt"));
}

// A folder that holds no copy keeps its files, and the log says so, as
// information; an install that deletes nothing (every new one) says nothing
// of it.
TEST_F(Engine, NotDeletingOutsideACopyIsLoggedOnlyWhenThereIsSomethingToDelete)
{
	add_file("Airfoils/a.afl", "aaaa", "NONE").download = 1;
	const std::string line = "I/INS: Not deleting the files Aviorel no longer uses: " + dest.path() +
				 " does not hold a copy of Aviorel.";
	for (const bool deletes : {false, true}) {
		SCOPED_TRACE(deletes);
		if (deletes)
			add_file("old.txt", "GONE", "abcd").delete_ = 1;
		LogCapture log;
		ASSERT_EQ(make_dirs(), k_no_err);
		delete_files();
		ins_release_destination();
		EXPECT_EQ(log.count("does not hold a copy"), deletes ? 1u : 0u) << log.text();
		EXPECT_EQ(log.contains(line), deletes) << log.text();
	}
}

// Whether a folder holds a copy is asked before make_dirs makes the copy's
// folders in it: a folder of the user's an update was pointed at (notes, and
// a file at a path the release deletes) loses nothing, also when the install
// page is left and opened again. Once an install into it has completed, it
// holds what was installed and is asked anew.
TEST_F(Engine, AFolderMadeToLookLikeACopyLosesNothing)
{
	write_file(dest / "notes.txt", "the user's notes");
	run_command("mkdir -p " + shell_quote(dest / "Resources/obsolete 0"));
	write_file(dest / "Resources/obsolete 0/old_0.txt", "the user's");
	for (const char* f : {"Airfoils/a.afl", "Instructions/manual.txt"})
		add_file(f, "aaaa", "NONE").download = 1;
	add_file("Resources/obsolete 0/old_0.txt", "GONE", "abcd").delete_ = 1;
	for (int visit = 1; visit <= 2; ++visit) {
		SCOPED_TRACE(visit);
		ASSERT_EQ(make_dirs(), k_no_err);
		ASSERT_TRUE(UTL_holds_copy(dest.path())); // it looks like one now
		delete_files();
		EXPECT_EQ(read_file(dest / "Resources/obsolete 0/old_0.txt"), "the user's");
	}

	for (file_history_struct& h : sim_info.files)
		h.versions.back().download = 0; // installed
	int next = 0, done = 0;
	ASSERT_EQ(install_files(next, -1, done), k_install_done);
	ASSERT_EQ(make_dirs(), k_no_err);
	delete_files();
	EXPECT_FALSE(file_exists(dest / "Resources/obsolete 0/old_0.txt"));
	EXPECT_EQ(read_file(dest / "notes.txt"), "the user's notes");
}

// Whether a folder held a copy is the folder's own answer, not its name's: a
// folder of the user's, stopped in once (its copy folders made), picked again
// by another spelling, through a link, or by its new name after it was
// renamed, loses nothing. Its "no copy" holds for its place too: a folder
// put there under the old name keeps its files, also a copy (whose obsolete
// file stays until an install into it completes).
TEST_F(Engine, TheCopyVerdictFollowsTheFolderNotItsSpelling)
{
	const std::string gone = "Resources/obsolete 0/old_0.txt";
	const struct {
		const char* name;
		// Picks the folder `docs` (made by the first pick) again; its spelling.
		std::string (*again)(const std::string& docs);
	} rows[] = {
		{"the same spelling", [](const std::string& docs) { return docs + "/"; }},
		{"with ./", [](const std::string& docs) { return docs + "/./"; }},
		{"with ../", [](const std::string& docs) { return docs + "/../Docs/"; }},
		{"through a link",
		 [](const std::string& docs) {
			 EXPECT_EQ(symlink(docs.c_str(), (docs + "Link").c_str()), 0);
			 return docs + "Link/";
		 }},
		{"renamed",
		 [](const std::string& docs) {
			 EXPECT_EQ(rename(docs.c_str(), (docs + "Renamed").c_str()), 0);
			 EXPECT_EQ(mkdir(docs.c_str(), 0755), 0);
			 return docs + "Renamed/";
		 }},
		{"another folder of the user's put in its place",
		 [](const std::string& docs) {
			 EXPECT_EQ(rename(docs.c_str(), (docs + "Renamed").c_str()), 0);
			 run_command("mkdir -p " + shell_quote(docs + "/Resources/obsolete 0"));
			 write_file(docs + "/Resources/obsolete 0/old_0.txt", "the user's");
			 return docs + "/";
		 }},
		{"a copy put in its place",
		 [](const std::string& docs) {
			 EXPECT_EQ(rename(docs.c_str(), (docs + "Renamed").c_str()), 0);
			 lay_out_copy_folders(docs + "/");
			 run_command("mkdir -p " + shell_quote(docs + "/Resources/obsolete 0"));
			 write_file(docs + "/Resources/obsolete 0/old_0.txt", "the copy's");
			 return docs + "/";
		 }},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.name);
		TempDir home;
		const std::string docs = home / "Docs";
		run_command("mkdir -p " + shell_quote(docs + "/Resources/obsolete 0"));
		write_file(docs + "/" + gone, "the user's");
		sim_info = sim_info_struct();
		for (const char* f : {"Airfoils/a.afl", "Instructions/manual.txt"})
			add_file(f, "aaaa", "NONE").download = 1;
		add_file(gone, "GONE", "abcd").delete_ = 1;
		dest_dir_path = docs + "/";
		ASSERT_EQ(make_dirs(), k_no_err);
		dest_dir_path = r.again(docs);
		ASSERT_EQ(make_dirs(), k_no_err);
		ASSERT_TRUE(UTL_holds_copy(dest_dir_path)); // it looks like one now
		delete_files();
		ins_release_destination();
		EXPECT_TRUE(file_exists(dest_dir_path + gone));
		// The first folder, under whichever name it has now.
		EXPECT_EQ(read_file((dir_exists(docs + "Renamed") ? docs + "Renamed/" : docs + "/") + gone),
			  "the user's");
	}
}

// Once no install runs into a folder nothing stays open on it (a disk
// holding it could be unmounted), and the answer kept for it still belongs
// to that folder alone: a folder of the user's made after the copy is gone,
// on the copy's old inode number, did not hold a copy and loses nothing.
TEST_F(Engine, AStoppedInstallLetsGoOfTheFolderAndItsInodeBringsNoVerdict)
{
	const std::string gone = "Resources/obsolete 0/old_0.txt";
	for (const char* f : {"Airfoils/a.afl", "Instructions/manual.txt"})
		add_file(f, "aaaa", "NONE").download = 1;
	add_file(gone, "GONE", "abcd").delete_ = 1;

	// A copy is stopped in and goes; folders of the user's are made until one
	// takes its inode number. A file system that hands freed numbers out
	// again gives the lowest free one first, but other programs free and
	// take numbers meanwhile: with too many folders made in vain, the
	// copy is laid out again, on another number.
	const int k_copies = 20, k_folders = 2048;
	std::string mine;
	for (int round = 0; round < k_copies && mine.empty(); ++round) {
		const std::string copy = dest / ("Copy " + std::to_string(round) + "/");
		lay_out_copy_folders(copy);
		dest_dir_path = copy;
		ASSERT_EQ(make_dirs(), k_no_err); // it holds a copy: kept as its answer
		struct stat was;
		ASSERT_EQ(stat(copy.c_str(), &was), 0);
		EXPECT_FALSE(open_descriptors_below(copy).empty()) << "the install's lock holds the folder";
		ins_release_destination(); // the install stopped
		EXPECT_EQ(open_descriptors_below(copy), std::vector<std::string>{});
		run_command("rm -rf " + shell_quote(copy));

		std::vector<std::string> in_vain;
		for (int i = 0; i < k_folders && mine.empty(); ++i) {
			const std::string candidate =
				dest / ("Mine " + std::to_string(round) + "." + std::to_string(i));
			struct stat st;
			ASSERT_EQ(mkdir(candidate.c_str(), 0755), 0);
			ASSERT_EQ(stat(candidate.c_str(), &st), 0);
			if (st.st_dev == was.st_dev && st.st_ino == was.st_ino)
				mine = candidate + "/";
			else
				in_vain.push_back(candidate);
		}
		if (mine.empty()) {
			for (const std::string& folder : in_vain)
				ASSERT_EQ(rmdir(folder.c_str()), 0);
		}
	}
	if (mine.empty())
		GTEST_SKIP() << "this file system gave none of " << k_copies << " copies' inode numbers to any of "
			     << k_folders << " new folders: it hands each number out once";
	run_command("mkdir -p " + shell_quote(mine + "Resources/obsolete 0"));
	write_file(mine + gone, "the user's");
	dest_dir_path = mine;
	ASSERT_EQ(make_dirs(), k_no_err);
	ASSERT_TRUE(UTL_holds_copy(mine)); // it looks like one now
	delete_files();
	ins_release_destination();
	EXPECT_EQ(read_file(mine + gone), "the user's");
}

// In a child with a mount namespace of its own, on a new file system of
// `type` over the folder "Disk" of `root` (which keeps birth times, or keeps
// none, as `born_known` says), a copy holding a file its release drops:
// make_dirs, the install stopped (the lock let go), make_dirs again,
// delete_files. The child's status: 0 when the file went (`goes`) or stayed
// (otherwise), else what went wrong (see the callers).
int stopped_update_tried_again(const TempDir& root, const std::string& type, bool born_known, bool goes)
{
	const std::string gone = "Resources/obsolete 0/old_0.txt", disk = root / "Disk/", copy = disk + "Copy/";
	return run_in_child([&] {
		if (mkdir(disk.c_str(), 0755) != 0 || !enter_own_mount_namespace() || !mount_fs(type, disk))
			_exit(97);
		if (!mounted_fs_is(disk, type))
			_exit(96); // given another file system than asked for
		struct statx stx;
		if (statx(AT_FDCWD, disk.c_str(), 0, STATX_BTIME, &stx) != 0 ||
		    ((stx.stx_mask & STATX_BTIME) != 0) != born_known)
			_exit(98); // birth times not as the case needs
		lay_out_copy_folders(copy);
		run_command("mkdir -p " + shell_quote(copy + "Resources/obsolete 0"));
		write_file(copy + gone, "the copy's");
		dest_dir_path = copy;
		sim_info = sim_info_struct();
		for (const char* f : {"Airfoils/a.afl", "Instructions/manual.txt"})
			add_file(f, "aaaa", "NONE").download = 1;
		add_file(gone, "GONE", "abcd").delete_ = 1;
		if (make_dirs() != k_no_err)
			_exit(10);
		ins_release_destination(); // the install stopped
		if (make_dirs() != k_no_err)
			_exit(11);
		delete_files();
		ins_release_destination();
		_exit(file_exists(copy + gone) != goes ? 0 : 12);
	});
}

const char* const k_stopped_update_statuses =
	"97: no folder or file system of its own; 96: another kind of file system; 98: "
	"birth times not as the case needs; 10, 11: make_dirs failed";

// On a file system that keeps no birth time a folder cannot be told from a
// later one on its inode number once nothing holds it open: once the
// install stops, the answer kept for it is the safe one, "no copy", and the
// update tried again deletes nothing.
TEST_F(Engine, WithoutBirthTimesAStoppedInstallsFolderIsNoCopyOnceLetGo)
{
	if (!mount_namespaces_available())
		GTEST_SKIP() << "needs root and a private mount namespace";
	EXPECT_EQ(stopped_update_tried_again(dest, "ramfs", false, false), 0)
		<< k_stopped_update_statuses << "; 12: the file was deleted";
}

// Where the file system keeps birth times the folder is known by its own
// after the lock is let go: the update stopped and tried again in the same
// run still deletes the files the release no longer has.
TEST_F(Engine, WithBirthTimesAStoppedUpdateTriedAgainDeletesTheObsoleteFiles)
{
	if (!mount_namespaces_available())
		GTEST_SKIP() << "needs root and a private mount namespace";
	EXPECT_EQ(stopped_update_tried_again(dest, "tmpfs", true, true), 0)
		<< k_stopped_update_statuses << "; 12: the file stayed";
}

// Whether the birth time `after` is another than `before` (which may be
// unknown), and known.
bool born_anew(const struct statx& before, const struct statx& after)
{
	if (!(after.stx_mask & STATX_BTIME))
		return false;
	return !(before.stx_mask & STATX_BTIME) || after.stx_btime.tv_sec != before.stx_btime.tv_sec ||
	       after.stx_btime.tv_nsec != before.stx_btime.tv_nsec;
}

// Lays out a folder of the user's at `docs`: notes, and the release's
// obsolete file `gone` as the older release had it.
void lay_out_users_folder(const std::string& docs, const std::string& gone)
{
	run_command("mkdir -p " + shell_quote(docs + "Resources/obsolete 0"));
	write_file(docs + "notes.txt", "the user's notes");
	write_file(docs + gone, "old");
}

// The end of an update in a child, in dest_dir_path: delete_files, the lock
// let go. Exits 0 when the notes are as the user left them and the obsolete
// file `gone` is there unless `copy`; else 13 (the notes changed) or 12 (the
// file went, or stayed).
[[noreturn]] void delete_files_and_exit(const std::string& gone, bool copy)
{
	delete_files();
	ins_release_destination();
	if (read_file(dest_dir_path + "notes.txt") != "the user's notes")
		_exit(13);
	_exit(file_exists(dest_dir_path + gone) == !copy ? 0 : 12);
}

// In a child with a mount namespace of its own: the folder "Docs" (notes,
// the release's obsolete file, and with `copy` a copy's folders) in the
// lower layer of an overlay over `root`/merged, that layer on a file system
// of `lower_fs`, the upper one on a tmpfs; make_dirs (and with `stopped`,
// the lock let go and make_dirs again), then delete_files. The child's
// status: 0 when the obsolete file is there unless `copy`, else what went
// wrong (see the caller).
int install_over_an_overlay(const std::string& root, const std::string& lower_fs, bool copy, bool stopped,
			    const std::string& gone)
{
	const std::string low = root + "/low", up = root + "/up", merged = root + "/merged";
	return run_in_child([&] {
		if (!enter_own_mount_namespace() || !mount_fs(lower_fs, low) || !mount_fs("tmpfs", up))
			_exit(97);
		if (!mounted_fs_is(low, lower_fs))
			_exit(96);
		const std::string docs = low + "/Docs/";
		lay_out_users_folder(docs, gone);
		run_command("mkdir -p " + shell_quote(up + "/upper") + " " + shell_quote(up + "/work"));
		if (copy)
			lay_out_copy_folders(docs);
		if (!mount_overlay(low, up + "/upper", up + "/work", merged) || !mounted_fs_is(merged, "overlay"))
			_exit(95);
		dest_dir_path = merged + "/Docs/";
		struct statx before, after;
		if (statx(AT_FDCWD, dest_dir_path.c_str(), 0, STATX_BTIME, &before) != 0 || make_dirs() != k_no_err)
			_exit(10);
		if (statx(AT_FDCWD, dest_dir_path.c_str(), 0, STATX_BTIME, &after) != 0 || !born_anew(before, after))
			_exit(93);
		if (stopped) {
			ins_release_destination(); // the install stopped
			if (make_dirs() != k_no_err)
				_exit(11);
		}
		delete_files_and_exit(gone, copy);
	});
}

// An overlay copies a folder of its lower layer up when anything is first
// made in it, and the copy is born then (where the lower layer keeps no
// birth time, it gets one), on the same device and inode. A folder of the
// user's whose files lie in the lower layer keeps them through an install,
// and through a stopped install and a second one; a copy there loses the
// file its release no longer has. The lower layer on a tmpfs (which keeps
// birth times) or a ramfs (which keeps none).
TEST_F(Engine, OnAnOverlayAFolderCopiedUpKeepsTheAnswerTakenBefore)
{
	if (!mount_namespaces_available())
		GTEST_SKIP() << "needs root and a private mount namespace";
	const std::string gone = "Resources/obsolete 0/old_0.txt";
	for (const char* folder : {"low", "up", "merged"})
		ASSERT_EQ(mkdir((dest / folder).c_str(), 0755), 0);
	for (const char* f : {"Airfoils/a.afl", "Instructions/manual.txt", "Output/x.txt"})
		add_file(f, "aaaa", "NONE").download = 1;
	add_file(gone, "GONE", "abcd").delete_ = 1;
	for (const char* lower_fs : {"tmpfs", "ramfs"})
		for (const bool copy : {false, true})
			for (const bool stopped : {false, true}) {
				SCOPED_TRACE(std::string(lower_fs) + (copy ? ", a copy" : ", the user's folder") +
					     (stopped ? ", stopped and installed again" : ", one install"));
				EXPECT_EQ(install_over_an_overlay(dest.path(), lower_fs, copy, stopped, gone), 0)
					<< "97: no file systems of its own; 96: the lower one is of another kind; 95: "
					   "no overlay; 93: the folder was not copied up with a birth time of its own; "
					   "10, 11: make_dirs failed; 12: the obsolete file "
					<< (copy ? "stayed" : "went") << "; 13: the notes changed";
			}
}

// How a folder stopped in comes back: the same folder to the user, another
// inode, device or place to the system.
enum class comeback {
	// Its contents moved into a new folder of its name (a sync or restore
	// tool).
	moved_into_new_folder,
	// Its contents moved into a new folder of another name, picked there.
	moved_into_renamed_folder,
	// Its disk mounted again, as another device (a USB disk plugged in again).
	disk_on_another_device,
	// An overlay over two file systems numbers it anew.
	overlay_dropped_from_cache,
	// Picked through the user's link "L"; moved by copying (to another disk,
	// a file manager's move across file systems), the link pointed at its
	// new place.
	copied_away_link_followed,
	// The same on an overlay over two file systems, where a plain mv copies
	// (the kernel will not rename a folder of the lower layer).
	overlay_moved_link_followed,
	// Copied back to its name (every folder in it new), picked as
	// ".../Docs/./".
	restored_by_copy_with_dot,
	// The same, picked through a link to the folder holding it.
	restored_by_copy_by_link,
	// An install into another folder completes, then its contents are moved
	// into a new folder of another name, picked there.
	moved_after_another_install,
	// An overlay over two file systems numbers it anew, then it is picked
	// through a bind mount of it at another path.
	bound_after_cache_drop,
	// A copy renamed away, a folder of the user's made at its path.
	copy_renamed_users_in_place,
};

// A row of the tests below: how the folder comes back, and its name there.
struct comeback_row {
	const char* name;
	comeback how;
};

bool mounts_file_systems(comeback how)
{
	return how == comeback::disk_on_another_device || how == comeback::overlay_dropped_from_cache ||
	       how == comeback::overlay_moved_link_followed || how == comeback::bound_after_cache_drop;
}

bool on_an_overlay(comeback how)
{
	return how == comeback::overlay_dropped_from_cache || how == comeback::overlay_moved_link_followed ||
	       how == comeback::bound_after_cache_drop;
}

// Installs the release's files into `folder` to completion, as an install of
// it that ran in the same run; dest_dir_path and the files' choices are as
// they were afterwards.
bool install_elsewhere(const std::string& folder)
{
	const std::string was = dest_dir_path;
	dest_dir_path = folder;
	std::vector<int> download;
	for (file_history_struct& h : sim_info.files) {
		download.push_back(h.versions.back().download);
		h.versions.back().download = 0; // in place already
	}
	int next = 0, done = 0;
	const bool completed = make_dirs() == k_no_err && install_files(next, -1, done) == k_install_done;
	ins_release_destination();
	for (size_t i = 0; i < download.size(); ++i)
		sim_info.files[i].versions.back().download = download[i];
	dest_dir_path = was;
	return completed;
}

// In a child: the folder "Docs" below `root` (a folder of the user's, or with
// `copy` a copy holding the release's obsolete file), make_dirs, the install
// stopped (the lock let go), the folder brought back as `how` says, make_dirs
// again and delete_files. The rows that mount file systems do so in a mount
// namespace of the child's own: a tmpfs for the disk; for the overlay, its
// lower and upper layers on two tmpfs. The child's status: 0 when the
// obsolete file is there unless the folder picked last holds a copy, else
// what went wrong (see k_found_again_statuses).
int stopped_and_found_again(const std::string& root, comeback how, bool copy)
{
	const std::string gone = "Resources/obsolete 0/old_0.txt";
	return run_in_child([&] {
		std::string base = root; // where Docs is laid out
		const std::string disk = root + "/Disk", low = root + "/low", up = root + "/up",
				  merged = root + "/merged", bound = root + "/bound";
		if (mounts_file_systems(how)) {
			if (!enter_own_mount_namespace())
				_exit(97);
			for (const std::string& folder : {disk, low, up, merged, bound})
				mkdir(folder.c_str(), 0755);
		}
		if (how == comeback::disk_on_another_device) {
			if (!mount_fs("tmpfs", disk))
				_exit(97);
			base = disk;
		}
		if (on_an_overlay(how)) {
			if (!mount_fs("tmpfs", low) || !mount_fs("tmpfs", up))
				_exit(97);
			base = low;
		}
		lay_out_users_folder(base + "/Docs/", gone);
		if (copy)
			lay_out_copy_folders(base + "/Docs/");
		if (on_an_overlay(how)) {
			run_command("mkdir -p " + shell_quote(up + "/upper") + " " + shell_quote(up + "/work"));
			if (!mount_overlay(low, up + "/upper", up + "/work", merged) ||
			    !mounted_fs_is(merged, "overlay"))
				_exit(95);
			base = merged;
		}

		dest_dir_path = base + "/Docs/";
		if (how == comeback::copied_away_link_followed || how == comeback::overlay_moved_link_followed) {
			if (symlink("Docs", (base + "/L").c_str()) != 0)
				_exit(97);
			dest_dir_path = base + "/L/";
		}
		sim_info = sim_info_struct();
		for (const char* f : {"Airfoils/a.afl", "Instructions/manual.txt", "Output/x.txt"})
			add_file(f, "aaaa", "NONE").download = 1;
		add_file(gone, "GONE", "abcd").delete_ = 1;
		if (make_dirs() != k_no_err)
			_exit(10);
		ins_release_destination(); // the install stopped
		struct stat was, is;
		if (stat(dest_dir_path.c_str(), &was) != 0)
			_exit(10);

		bool ends_a_copy = copy;
		const std::string in_base = "cd " + shell_quote(base) + " && ";
		const std::string restore_by_copy = in_base + "cp -a Docs Docs.tmp && rm -rf Docs && mv Docs.tmp Docs";
		const auto bring_back = [](const std::string& command) {
			if (run_command(command).status != 0)
				_exit(92);
		};
		switch (how) {
		case comeback::moved_into_new_folder:
			bring_back(in_base + "mv Docs Docs.old && mkdir Docs && mv Docs.old/* Docs/ && rmdir Docs.old");
			break;
		case comeback::moved_after_another_install:
			if (!install_elsewhere(base + "/Other/"))
				_exit(91);
			[[fallthrough]];
		case comeback::moved_into_renamed_folder:
			bring_back(in_base + "mkdir Mine && mv Docs/* Mine/ && rmdir Docs");
			dest_dir_path = base + "/Mine/";
			break;
		case comeback::disk_on_another_device: {
			// Mounted over the first, which keeps its device number taken.
			const std::string held = root + "/held";
			bring_back("cp -a " + shell_quote(disk) + " " + shell_quote(held));
			if (!mount_fs("tmpfs", disk))
				_exit(92);
			bring_back("cp -a " + shell_quote(held + "/.") + " " + shell_quote(disk));
			break;
		}
		case comeback::overlay_dropped_from_cache:
		case comeback::bound_after_cache_drop:
			// A remount lets the kernel's cache of the overlay's folders go, as
			// memory pressure does.
			if (mount(nullptr, merged.c_str(), nullptr, MS_REMOUNT, nullptr) != 0)
				_exit(92);
			if (how == comeback::bound_after_cache_drop) {
				if (mount(dest_dir_path.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
					_exit(92);
				dest_dir_path = bound + "/";
			}
			break;
		case comeback::copied_away_link_followed:
			bring_back(in_base + "cp -a Docs Docs2 && rm -rf Docs && ln -sfn Docs2 L");
			break;
		case comeback::overlay_moved_link_followed:
			bring_back(in_base + "mv Docs Docs2 && ln -sfn Docs2 L");
			break;
		case comeback::restored_by_copy_with_dot:
			bring_back(restore_by_copy);
			dest_dir_path = base + "/Docs/./";
			break;
		case comeback::restored_by_copy_by_link:
			bring_back(restore_by_copy + " && ln -s . Here");
			dest_dir_path = base + "/Here/Docs/";
			break;
		case comeback::copy_renamed_users_in_place:
			if (rename((base + "/Docs").c_str(), (base + "/Copy").c_str()) != 0)
				_exit(92);
			lay_out_users_folder(base + "/Docs/", gone);
			ends_a_copy = false;
			break;
		}
		if (stat(dest_dir_path.c_str(), &is) != 0)
			_exit(92);
		if (is.st_dev == was.st_dev && is.st_ino == was.st_ino)
			_exit(94); // it came back as itself
		if (how == comeback::bound_after_cache_drop && is.st_dev != was.st_dev)
			_exit(90);

		if (make_dirs() != k_no_err)
			_exit(11);
		delete_files_and_exit(gone, ends_a_copy);
	});
}

const char* const k_found_again_statuses =
	"97: no file systems or link of its own; 95: no overlay; 92: the folder could not be brought back; 91: "
	"the other install did not complete; 94: it came back as the same inode; 90: the bind mount is another "
	"device; 10, 11: make_dirs failed; 13: the notes changed; 12: the obsolete file ";

// A folder of the user's that comes back from a stop as other folders keeps
// its files when the update goes on: its contents moved into a new folder by
// a sync or restore tool, at its place (its "no copy" holds there) and by
// another name (the folders the stopped install made are no evidence of a
// copy), also when an install into another folder completed meanwhile;
// restored by a copy at its name and picked by another spelling (its place
// is where the path leads); moved by copying and picked through the user's
// link that follows it (its "no copy" holds for the path as given). A copy
// that comes back so still loses the file its release no longer has; a
// copy's answer stays its own: a folder of the user's made at its path
// after it was renamed away keeps its files.
TEST_F(Engine, AUsersFolderMovedOrCopiedDuringAStopKeepsItsFiles)
{
	const comeback_row rows[] = {
		{"moved into a new folder at its name", comeback::moved_into_new_folder},
		{"moved into a new folder of another name", comeback::moved_into_renamed_folder},
		{"moved into a new folder of another name after another install",
		 comeback::moved_after_another_install},
		{"restored by a copy, picked as .../Docs/./", comeback::restored_by_copy_with_dot},
		{"restored by a copy, picked through a link to its parent", comeback::restored_by_copy_by_link},
		{"moved by copying, picked through the link that follows it", comeback::copied_away_link_followed},
	};
	for (const auto& r : rows)
		for (const bool copy : {false, true}) {
			SCOPED_TRACE(std::string(r.name) + (copy ? ", a copy" : ", the user's folder"));
			TempDir root;
			EXPECT_EQ(stopped_and_found_again(root.path(), r.how, copy), 0)
				<< k_found_again_statuses << (copy ? "stayed" : "went");
		}
	struct statx stx;
	ASSERT_EQ(statx(AT_FDCWD, dest.path().c_str(), 0, STATX_BTIME, &stx), 0);
	if (!(stx.stx_mask & STATX_BTIME))
		GTEST_SKIP() << "this file system keeps no birth times: a copy renamed away in a stop, a folder of the "
				"user's at its path, not tested";
	SCOPED_TRACE("a copy renamed away, a folder of the user's at its path");
	TempDir root;
	EXPECT_EQ(stopped_and_found_again(root.path(), comeback::copy_renamed_users_in_place, true), 0)
		<< k_found_again_statuses << "went";
}

// A folder of the user's that comes back from a stop as another inode or
// device keeps its files: its disk mounted again as another device; on an
// overlay whose layers lie on two file systems, numbered anew when the
// kernel drops it from its cache (at its place, and picked through a bind
// mount at another path: the folders the stopped install made are known by
// their names and birth times), or moved through the overlay (which copies
// it) and picked through the user's link that follows it. A copy there
// still loses the file its release no longer has.
TEST_F(Engine, AUsersFolderBackAsAnotherInodeOrDeviceKeepsItsFiles)
{
	if (!mount_namespaces_available())
		GTEST_SKIP() << "needs root and a private mount namespace";
	const comeback_row rows[] = {
		{"its disk on another device", comeback::disk_on_another_device},
		{"an overlay dropped from the cache", comeback::overlay_dropped_from_cache},
		{"an overlay dropped from the cache, picked through a bind mount", comeback::bound_after_cache_drop},
		{"moved through an overlay, picked through the link that follows it",
		 comeback::overlay_moved_link_followed},
	};
	std::string not_renumbered;
	for (const auto& r : rows)
		for (const bool copy : {false, true}) {
			const std::string name = std::string(r.name) + (copy ? ", a copy" : ", the user's folder");
			SCOPED_TRACE(name);
			TempDir root;
			const int status = stopped_and_found_again(root.path(), r.how, copy);
			if (status == 94 && r.how != comeback::disk_on_another_device)
				not_renumbered += name + "; ";
			else
				EXPECT_EQ(status, 0) << k_found_again_statuses << (copy ? "stayed" : "went");
		}
	if (!not_renumbered.empty())
		GTEST_SKIP() << "this kernel's overlay kept its folder's inode number through a remount or a move ("
			     << not_renumbered << "not tested)";
}

// The home folder itself (however reached) is never a destination: nothing
// is made in it, and the user is told.
TEST_F(Engine, MakeDirsRefusesTheHomeFolder)
{
	const char* old_home = getenv("HOME");
	const std::string saved = old_home ? old_home : "";
	const std::string home = dest / "home";
	run_command("mkdir -p " + shell_quote(home));
	ASSERT_EQ(symlink(home.c_str(), (dest / "to home").c_str()), 0);
	setenv("HOME", home.c_str(), 1);
	static std::string alerted;
	set_alert_hook([](const std::string& text) { alerted += text; });
	for (const std::string& folder : {home + "/", dest / "to home/", home + "/./"}) {
		SCOPED_TRACE(folder);
		alerted.clear();
		dest_dir_path = folder;
		sim_info = sim_info_struct();
		add_file("Resources/x", "aaaa", "NONE").download = 1;
		EXPECT_NE(make_dirs(), k_no_err);
		EXPECT_NE(alerted.find("your home folder"), std::string::npos) << alerted;
		EXPECT_FALSE(dir_exists(home + "/Resources"));
		EXPECT_FALSE(dir_exists(home + "/Output"));
	}
	if (old_home)
		setenv("HOME", saved.c_str(), 1);
	else
		unsetenv("HOME");
}

// Below /run/media/<user>/ an install goes only onto a mounted disk: a
// folder there on which no disk is mounted is /run's own memory, refused
// with the system folders' alert, and nothing is made in it. Seen in a
// mount namespace of the test's own, /run and the disk file systems of its
// own.
TEST_F(Engine, MakeDirsBelowRunMediaTakesOnlyAMountedDisk)
{
	if (!mount_namespaces_available())
		GTEST_SKIP() << "needs root and a private mount namespace";
	add_file("Resources/x", "aaaa", "NONE").download = 1;
	const std::string report = dest / "report.txt";
	const int status = run_in_child([&] {
		if (!enter_own_mount_namespace() || !mount_run_with_a_disk())
			_exit(97);
		static std::string alerted;
		set_alert_hook([](const std::string& text) { alerted += text; });
		std::string wrong;
		for (const std::string folder :
		     {"/run/media/pat/NEW/Aviorel 10/", "/run/media/pat/plain/Aviorel 10/"}) {
			alerted.clear();
			dest_dir_path = folder;
			if (make_dirs() != err_from_errno(EPERM) ||
			    alerted.find("a folder of the system") == std::string::npos)
				wrong += folder + " not refused\n";
			if (dir_exists(folder))
				wrong += folder + " made\n";
		}
		dest_dir_path = "/run/media/pat/disk/Aviorel 10/";
		if (make_dirs() != k_no_err || !dir_exists(dest_dir_path + "Resources"))
			wrong += dest_dir_path + " refused\n";
		ins_release_destination();
		write_file(report, wrong);
	});
	ASSERT_EQ(status, 0) << "97: the test's mounts could not be made";
	EXPECT_EQ(read_file(report), "");
}

// Folder creation that fails on the way removes the folders it made.
TEST_F(Engine, MakeDirsThatFailsLeavesNoFolderItMade)
{
	const std::string too_long(300, 'x');
	const struct {
		const char* name;
		std::string dest;
		std::string file;
	} cases[] = {
		{"the destination's own chain", dest / "new1/new2/" + too_long + "/", "f.txt"},
		{"a file's folder", dest / "new1/new2/", "A/" + too_long + "/f.txt"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		dest_dir_path = c.dest;
		sim_info = sim_info_struct();
		add_file(c.file, "aaaa", "NONE").download = 1;
		EXPECT_EQ(make_dirs(), err_from_errno(ENAMETOOLONG));
		EXPECT_FALSE(dir_exists(dest / "new1")) << "a folder it made stays";
		EXPECT_TRUE(ins_created_folders().empty());
		ins_release_destination();
	}
}

// A file of the user's where a folder is needed is not the installer's to
// remove: making the folders fails at once, naming it.
TEST_F(Engine, MakeDirsRefusesAUsersFileWhereAFolderIsNeeded)
{
	write_file(dest / "mine", "the user's");
	add_file("mine/new.txt", "aaaa", "NONE").download = 1;
	static std::string alerted;
	alerted.clear();
	set_alert_hook([](const std::string& text) { alerted += text; });
	EXPECT_EQ(make_dirs(), err_from_errno(ENOTDIR));
	EXPECT_NE(alerted.find(dest / "mine"), std::string::npos) << alerted;
	EXPECT_EQ(read_file(dest / "mine"), "the user's");
	// No install runs into the folder: nothing stays open on it.
	EXPECT_EQ(open_descriptors_below(dest.path()), std::vector<std::string>{});
}

} // namespace
