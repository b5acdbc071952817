// The program's printing options, run as a user would run them.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

using namespace test_support;

namespace {

CommandResult run_program(const std::string& args)
{
	TempDir home;
	// HOME points at a scratch folder so the log file never lands in the real one.
	return run_command("HOME=" + shell_quote(home.path()) + " " + shell_quote(program_path()) + " " + args);
}

TEST(Program, VersionPrintsAndExits)
{
	CommandResult r = run_program("--version");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "Aviorel Installer 3.30r2\n");
}

TEST(Program, HelpAndShortHelpPrintUsage)
{
	for (const char* opt : {"--help", "-h"}) {
		CommandResult r = run_program(opt);
		EXPECT_EQ(r.status, 0) << opt;
		EXPECT_EQ(r.out.rfind("Usage: Aviorel [options...]\n", 0), 0u) << opt;
		for (const char* described : {"--missing_strings", "--lang=<lang code>", "--no_pbos", "--limited_glsl",
					      "--force_run", "--qa_script=<file>"})
			EXPECT_NE(r.out.find(described), std::string::npos) << described;
		// And the options this program reads that the family's text does not
		// name, after it.
		const size_t own = r.out.find("\nThe installer's own options:\n");
		ASSERT_NE(own, std::string::npos) << r.out;
		for (const char* described : {"-path <folder>", "--os=<ALL|APL|IBM|LIN>", "--lookup_host=<host[:port]>",
					      "--server=<host[:port]/path/>", "--add_server=", "--log_path=<file>",
					      "--playback=<file>", "--version"})
			EXPECT_NE(r.out.find(described, own), std::string::npos) << described;
	}
}

TEST(Program, PrintingOptionsArePrioritised)
{
	// "--version" is tested before "--help"; "--cmnds" before both.
	EXPECT_EQ(run_program("--help --version").out, "Aviorel Installer 3.30r2\n");
	EXPECT_EQ(run_program("--version --cmnds=sim/").out, "general/\nnone/\noperation/\n");
}

TEST(Program, CmndsListsCommands)
{
	CommandResult all = run_program("--cmnds=all");
	EXPECT_EQ(all.status, 0);
	EXPECT_EQ(all.out.rfind("sim/none/none                                      Do nothing at all!\n", 0), 0u);
	EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 41);

	EXPECT_EQ(run_program("--cmnds=sim/operation/").out, "load_aircraft\nquit\nscreenshot\nvideo_record_toggle\n");
	EXPECT_EQ(run_program("--cmnds").out, "sim/\n");
	EXPECT_EQ(run_program("--cmnds=nothing/here").out, "");
}

TEST(Program, FpsTestWithoutReplayPrintsNotice)
{
	CommandResult r = run_program("--fps_test");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out.rfind("FRAMERATE TEST\n", 0), 0u);
}

TEST(Program, MalformedOptionsNeverCrash)
{
	for (const char* args :
	     {"''", "=", "==", "'=x'", "--=", "'--x=\"'", "---", "'--lang=\"'", "-path", "--version="}) {
		CommandResult r = run_program(std::string(args) + " --version");
		EXPECT_EQ(r.status, 0) << args;
		EXPECT_EQ(r.out, "Aviorel Installer 3.30r2\n") << args;
	}
	CommandResult plain = run_program("'' = --unknown_option=1");
	EXPECT_EQ(plain.status, 0);
}

// With no display there is no GL window: the native box, which cannot show
// either, puts the four texts on standard error, the alert is logged, and
// the short shut-down ends the run with status 0.
TEST(Program, WithoutADisplayTheGraphicsAlertEndsTheRun)
{
	TempDir home;
	const std::string log = home / "log.txt";
	CommandResult r =
		run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME=" + shell_quote(home.path()) +
				    " " + shell_quote(program_path()) + " --log_path=" + shell_quote(log),
			    true);
	EXPECT_EQ(r.status, 0) << r.out;
	const char* const texts = "I could not set up the graphics for Aviorel! I hope your monitor is at 1024x768 or "
				  "higher! It must be!\n"
				  "You do not meet the system requirements or you do not have OpenGL drivers or you "
				  "entered a bad resolution in Aviorel!\n"
				  "You need at least 256 meg of RAM, 16 meg of VRAM, and OpenGl drivers for your 3-D "
				  "accelerator card!\n"
				  "If you reset the resolution, you can try launching Aviorel again, since I am "
				  "resetting Aviorel to default resolution now.\n";
	EXPECT_NE(r.out.find(texts), std::string::npos) << r.out;
	const std::string logged = read_file(log);
	EXPECT_NE(logged.find("E/SYS: | I could not set up the graphics for Aviorel!"), std::string::npos) << logged;
	EXPECT_EQ(logged.find("CPU count"), std::string::npos); // nothing after the failed window
}

// The demo scripts answer --help with their header and refuse an option they
// do not know, before they build or make anything (a folder named like the
// option, say).
TEST(Program, TheDemoScriptsExplainThemselvesAndRefuseUnknownOptions)
{
	for (const char* script : {"demo.sh", "demo_engine.sh"}) {
		SCOPED_TRACE(script);
		TempDir work;
		const std::string run =
			"cd " + shell_quote(work.path()) + " && bash " + shell_quote(source_dir() + "/tools/" + script);
		CommandResult r = run_command(run + " --help", true);
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_NE(r.out.find(std::string("tools/") + script + " "), std::string::npos) << r.out;
		EXPECT_EQ(r.out.find("#"), std::string::npos) << r.out;
		r = run_command(run + " --no-such-option", true);
		EXPECT_EQ(r.status, 2) << r.out;
		EXPECT_NE(r.out.find("unknown option --no-such-option"), std::string::npos) << r.out;
		EXPECT_EQ(run_command("ls -A " + shell_quote(work.path())).out, "") << "made something";
	}
}

// A demo works only in a folder of its own: one holding a user's file and
// no marker of that demo (none, the other demo's, or one the demo did not
// write: a link, a folder, another user's file), or holding a link the demo
// did not make where it would write through it (to the user's config
// folder, a file, a music folder), is refused, saying why, before anything
// is built, made, changed or deleted, the default folder too. The user's own
// files, beside the folder, are untouched. A cmake that fails stands in for
// the build, so that a run the script does not refuse ends at once.
TEST(Program, TheDemoScriptsRefuseAFolderTheyDidNotMake)
{
	struct row {
		const char* script;
		const char* args;
		const char* folder; // as given; the default folder when no argument names it
		bool given;
		const char* user_file;	 // planted in the folder, or null
		const char* marker;	 // planted in the folder, or null
		const char* marker_kind; // "file", "link" (to the user's notes), "folder", "other user's"
		const char* link;	 // a link planted in the folder, or null ...
		const char* target;	 // ... to this ("~/" the user's own folder beside it)
		const char* says;	 // the refusal, after the folder
	} rows[] = {
		{"demo.sh", "--headless --wizard=full", "x", true, "Desktop/thesis.txt", nullptr, "", nullptr, nullptr,
		 "holds files the demo did not make (it has no .aviorel-demo)"},
		{"demo.sh", "--headless", "demo", false, "Desktop/thesis.txt", nullptr, "", nullptr, nullptr,
		 "holds files the demo did not make"},
		{"demo.sh", "--headless", "x", true, "release/notes.txt", ".aviorel-demo-engine", "file", nullptr,
		 nullptr, "holds files the demo did not make"},
		{"demo_engine.sh", "", "x", true, "Resources/mine.txt", nullptr, "", nullptr, nullptr,
		 "holds files the demo did not make (it has no .aviorel-demo-engine)"},
		{"demo_engine.sh", "", "demo-install", false, "Resources/mine.txt", nullptr, "", nullptr, nullptr,
		 "holds files the demo did not make"},
		{"demo_engine.sh", "", "x", true, "Resources/mine.txt", ".aviorel-demo", "file", nullptr, nullptr,
		 "holds files the demo did not make"},
		// Links where the demo writes, in a folder an earlier run made.
		{"demo.sh", "--headless", "x", true, nullptr, ".aviorel-demo", "file", "config", "~/.config",
		 "holds a link the demo did not make: config (to ~/.config)"},
		{"demo.sh", "--headless", "x", true, "config/user-dirs.dirs", ".aviorel-demo", "file", "config/Aviorel",
		 "~/.config/Aviorel", "holds a link the demo did not make: config/Aviorel (to ~/.config/Aviorel)"},
		{"demo.sh", "--headless", "x", true, nullptr, ".aviorel-demo", "file", "walk-output.txt", "~/notes.txt",
		 "holds a link the demo did not make: walk-output.txt (to ~/notes.txt)"},
		{"demo.sh", "--headless", "demo", false, nullptr, ".aviorel-demo", "file", "log.txt", "~/notes.txt",
		 "holds a link the demo did not make: log.txt (to ~/notes.txt)"},
		{"demo_engine.sh", "", "x", true, nullptr, ".aviorel-demo-engine", "file", "Resources", "~/Music",
		 "holds a link the demo did not make: Resources (to ~/Music)"},
		{"demo_engine.sh", "", "demo-install", false, "Output/log.txt", ".aviorel-demo-engine", "file",
		 "Resources/sounds", "../../user/Music",
		 "holds a link the demo did not make: Resources/sounds (to ../../user/Music)"},
		// A marker the demo did not write.
		{"demo.sh", "--headless", "x", true, "Desktop/thesis.txt", ".aviorel-demo", "link", nullptr, nullptr,
		 "holds files the demo did not make (its .aviorel-demo is a link, no plain file or another user's)"},
		{"demo.sh", "--headless", "x", true, "Desktop/thesis.txt", ".aviorel-demo", "folder", nullptr, nullptr,
		 "holds files the demo did not make (its .aviorel-demo is a link, no plain file or another user's)"},
		{"demo.sh", "--headless", "x", true, "Desktop/thesis.txt", ".aviorel-demo", "other user's", nullptr,
		 nullptr,
		 "holds files the demo did not make (its .aviorel-demo is a link, no plain file or another user's)"},
		{"demo_engine.sh", "", "x", true, "Resources/mine.txt", ".aviorel-demo-engine", "link", nullptr,
		 nullptr,
		 "holds files the demo did not make (its .aviorel-demo-engine is a link, no plain file or another "
		 "user's)"},
		{"demo_engine.sh", "", "x", true, "Resources/mine.txt", ".aviorel-demo-engine", "folder", nullptr,
		 nullptr,
		 "holds files the demo did not make (its .aviorel-demo-engine is a link, no plain file or another "
		 "user's)"},
		{"demo_engine.sh", "", "x", true, "Resources/mine.txt", ".aviorel-demo-engine", "other user's", nullptr,
		 nullptr,
		 "holds files the demo did not make (its .aviorel-demo-engine is a link, no plain file or another "
		 "user's)"},
	};
	TempDir bin;
	write_file(bin / "cmake", "#!/bin/sh\necho 'cmake started' >&2\nexit 1\n");
	ASSERT_EQ(chmod((bin / "cmake").c_str(), 0755), 0);
	for (const row& r : rows) {
		SCOPED_TRACE(std::string(r.script) + " " + r.folder +
			     (r.marker ? std::string(" ") + r.marker_kind : "") +
			     (r.link ? std::string(" ") + r.link : ""));
		if (std::string(r.marker_kind) == "other user's" && geteuid() != 0) {
			ADD_FAILURE() << "giving a file to another user needs root (the tests run as root)";
			continue;
		}
		TempDir work;
		const std::string folder = work / r.folder, user = work / "user";
		// The user's own files, beside the folder.
		ASSERT_EQ(run_command("mkdir -p " + shell_quote(user + "/.config/Aviorel") + " " +
				      shell_quote(user + "/Music") + " " + shell_quote(folder))
				  .status,
			  0);
		write_file(user + "/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
		write_file(user + "/.config/Aviorel/aviorel_install_10.txt", "/home/pat/Aviorel 10/\n");
		write_file(user + "/notes.txt", "precious\n");
		write_file(user + "/Music/song.txt", "la la\n");
		if (r.user_file) {
			const std::string file = folder + "/" + r.user_file;
			ASSERT_EQ(run_command("mkdir -p " + shell_quote(file.substr(0, file.rfind('/')))).status, 0);
			write_file(file, "precious\n");
		}
		if (r.marker) {
			const std::string marker = folder + "/" + r.marker, kind = r.marker_kind;
			if (kind == "link") {
				ASSERT_EQ(symlink((user + "/notes.txt").c_str(), marker.c_str()), 0);
			} else if (kind == "folder") {
				ASSERT_EQ(mkdir(marker.c_str(), 0755), 0);
			} else {
				write_file(marker, "");
			}
			if (kind == "other user's") {
				ASSERT_EQ(chown(marker.c_str(), 65534, 65534), 0);
			}
		}
		std::string says = r.says;
		if (r.link) {
			const std::string link = folder + "/" + r.link;
			ASSERT_EQ(run_command("mkdir -p " + shell_quote(link.substr(0, link.rfind('/')))).status, 0);
			std::string target = r.target;
			if (target.rfind("~/", 0) == 0) {
				target = user + target.substr(1);
				says.replace(says.find("(to ~") + 4, 1, user);
			}
			ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
		}
		const std::string listing = "cd " + shell_quote(work.path()) +
					    " && find . -printf '%p %y %l %m %U\\n' | LC_ALL=C sort && find . -type f "
					    "-exec md5sum {} + | LC_ALL=C sort";
		const std::string before = run_command(listing).out;
		CommandResult out =
			run_command("cd " + shell_quote(work.path()) + " && PATH=" + shell_quote(bin.path()) +
					    ":\"$PATH\" bash " + shell_quote(source_dir() + "/tools/" + r.script) +
					    " " + r.args + (r.given ? std::string(" ") + r.folder : std::string()),
				    true);
		EXPECT_EQ(out.status, 2) << out.out;
		EXPECT_NE(out.out.find(std::string(r.folder) + " " + says), std::string::npos) << out.out;
		EXPECT_EQ(run_command(listing).out, before) << "made, changed or removed something";
	}
}

} // namespace
