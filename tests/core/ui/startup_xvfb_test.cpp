// Start-up in a real window, each run in a process of its own with a sandbox
// preferences folder: the language check and its picker (shown, answered by
// clicks on the drawn alert, the answer kept so that the question is asked
// once), the alert when the interface image is missing or unusable, and the
// crash reporter's window hook.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/OGL/OGL_camera.h"
#include "core/files/UTL_paths.h"
#include "core/ui/hl_alert.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_window.h"
#include "support/gl_window.h"
#include "support/headless_backend.h"
#include "support/test_support.h"
#include "support/window_input.h"

using namespace test_support;

namespace {

bool file_exists(const std::string& path)
{
	return access(path.c_str(), F_OK) == 0;
}

// A user whose environment names no language the program has.
void sandbox(const TempDir& home)
{
	setenv("HOME", home.path().c_str(), 1);
	setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
	for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
		unsetenv(v);
	setenv("LANG", "C", 1);
}

// Runs MACIBM_init with these options (the log in the home folder) in this
// process, on the headless backend with `swap` (null: the headless one). A
// native box ends it with status 30.
void start(const TempDir& home, std::vector<std::string> options, void (*swap)(WIN_ogl_window*) = nullptr)
{
	static std::vector<std::string> keep;
	keep = std::move(options);
	keep.insert(keep.begin(), "--log_path=" + (home / "log.txt"));
	keep.insert(keep.begin(), "aviorel");
	static std::vector<const char*> argv;
	argv.clear();
	for (const std::string& o : keep)
		argv.push_back(o.c_str());
	static WIN_backend backend;
	backend = headless_backend({.swap = swap, .message_box = [](const std::string& t) {
					    fprintf(stderr, "native box: %s\n", t.c_str());
					    _exit(30);
				    }});
	WIN_use_backend(&backend);
	UTL_set_resource_folder(resource_folder());
	MACIBM_init(int(argv.size()), argv.data());
}

// ---------------------------------------------------------------------------
// The language check

// The picker's frames, as presented: the first is kept as a screenshot and a
// click goes to the last language's radio button; two frames after the
// language changed, a screenshot again and a click on Accept.
int g_picker_frames = 0;
int g_chosen_frames = 0;
std::string g_shot;

void click(float x, float y)
{
	WIN_ogl_window* w = cons.con_window[0];
	const int px = int(wins.win_x + x), py = wins.pix_h - int(wins.win_y + y);
	WIN_test_push_mouse_move(w, px, py);
	WIN_test_push_mouse_button(w, px, py, 0, 1);
	WIN_test_push_mouse_button(w, px, py, 0, 0);
}

void shoot(const std::string& name)
{
	if (!g_shot.empty())
		write_png_screenshot(g_shot + name, wins.pix_w, wins.pix_h,
				     gl_read_pixels(0, 0, wins.pix_w, wins.pix_h));
}

void answering_swap(WIN_ogl_window* window)
{
	if (wins.cur_win == 994) {
		std::vector<int> langs;
		UTL_lang_get_languages(langs);
		const int n = int(langs.size());
		if (g_picker_frames == 2) {
			shoot("");
			click(wins.win_w / 2 - 25, MACIBM_picker_row_y(n - 1, n) + 3);
		}
		if (g_picker_frames > 2 && mnw.lang == langs[size_t(n - 1)] && ++g_chosen_frames == 3) {
			shoot("_chosen");
			click(float(int(wins.win_w * 0.5f)), 18);
		}
		if (++g_picker_frames > 300) {
			fprintf(stderr, "the picker is still up\n");
			_exit(40);
		}
	}
	WIN_sdl_backend().swap(window);
}

struct LanguageStart {
	const char* name;
	std::vector<std::string> options;
	const char* lang_env; // LANG, when the environment names a language
	bool picker;	      // the picker is shown (and answered with the last language)
	int lang;	      // the interface language after start-up
};

// One start: status 0 when the picker showed or not as `c` says and the
// language is `c.lang`.
int start_with(const TempDir& home, const LanguageStart& c, const std::string& shot)
{
	return run_in_child([&] {
		sandbox(home);
		if (c.lang_env)
			setenv("LANG", c.lang_env, 1);
		g_shot = shot;
		start(home, c.options, answering_swap);
		if ((g_picker_frames > 0) != c.picker) {
			fprintf(stderr, "%s: picker frames %d\n", c.name, g_picker_frames);
			_exit(41);
		}
		if (mnw.lang != c.lang) {
			fprintf(stderr, "%s: language %d\n", c.name, mnw.lang);
			_exit(42);
		}
		_exit(0);
	});
}

TEST(StartUpLanguage, ThePickerIsAskedOnceAndItsAnswerKept)
{
	TempDir home;
	const std::string kept = home / "config/Aviorel/Aviorel Screen Res.prf";
	// No language of the environment: the picker, English marked; the last
	// row (Japanese) is clicked and Accept pressed.
	EXPECT_EQ(start_with(home, {"first start", {}, nullptr, true, 7}, "startup_language_picker"), 0);
	const std::string file = read_file(kept);
	EXPECT_NE(file.find("\n_lang 7\n"), std::string::npos) << file;

	// Asked once: the answer holds from now on.
	EXPECT_EQ(start_with(home, {"second start", {}, nullptr, false, 7}, ""), 0);
	EXPECT_EQ(read_file(kept), file);
	// The command line and the environment name a language: theirs, and the
	// answer is left as it was.
	EXPECT_EQ(start_with(home, {"--lang", {"--lang=de"}, nullptr, false, 2}, ""), 0);
	EXPECT_EQ(start_with(home, {"LANG", {}, "fr_FR.UTF-8", false, 1}, ""), 0);
	EXPECT_EQ(read_file(kept), file);
}

TEST(StartUpLanguage, AnUnattendedRunAsksNothingAndKeepsNothing)
{
	TempDir home;
	// The alert only logs: English, and no answer kept.
	EXPECT_EQ(start_with(home, {"--qa_script", {"--qa_script=run.txt"}, nullptr, false, 0}, ""), 0);
	EXPECT_FALSE(file_exists(home / "config/Aviorel/Aviorel Screen Res.prf"));
	// A kept answer that is no language (the file edited by hand) asks
	// again.
	run_command("mkdir -p " + shell_quote(home / "config/Aviorel"));
	write_file(home / "config/Aviorel/Aviorel Screen Res.prf", "I\n10 version\n_lang 12\n");
	EXPECT_EQ(start_with(home, {"a bad answer", {}, nullptr, true, 7}, ""), 0);
}

// ---------------------------------------------------------------------------
// The interface image

// A copy of the bundle's resources, by links, with `image` in place of the
// interface image (none when empty).
std::string resources_with_interface(const TempDir& dir, const std::string& image)
{
	const std::string copy = dir / "Resources/";
	run_command("cp -as " + shell_quote(resource_folder()) + " " + shell_quote(copy) + " && rm " +
		    shell_quote(copy + "interface.png"));
	if (!image.empty())
		write_file(copy + "interface.png", image);
	return copy;
}

// A PNG of 16 by 16 grey pixels: decodes, but holds no colour swatch.
std::string small_png(const TempDir& dir)
{
	const std::string path = dir / "small.png";
	run_command(
		"python3 -c " +
		shell_quote("import struct, zlib, sys\n"
			    "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + "
			    "struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)\n"
			    "raw = b''.join(b'\\0' + b'\\x80\\x80\\x80\\xff' * 16 for _ in range(16))\n"
			    "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', "
			    "struct.pack('>IIBBBBB', 16, 16, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + "
			    "chunk(b'IEND', b''))\n") +
		" " + shell_quote(path));
	return read_file(path);
}

TEST(StartUpInterfaceImage, MissingOrUnusableEndsStartUpWithItsAlert)
{
	TempDir scratch;
	const struct {
		const char* name;
		std::string image;
	} cases[] = {
		{"missing", ""},
		{"no colour swatches", small_png(scratch)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir home;
		const std::string resources = resources_with_interface(home, c.image);
		const std::string err = home / "stderr.txt";
		const int status = run_in_child([&] {
			freopen(err.c_str(), "w", stderr);
			sandbox(home);
			const char* argv[] = {"aviorel", "--lang=en", nullptr};
			const std::string log = "--log_path=" + (home / "log.txt");
			argv[2] = log.c_str();
			// The box is shown and closed; the alert then ends the run.
			static const WIN_backend box_to_stderr =
				headless_backend({.message_box = [](const std::string& t) {
					fprintf(stderr, "native box: %s\n", t.c_str());
				}});
			WIN_use_backend(&box_to_stderr);
			UTL_set_resource_folder(resources);
			MACIBM_init(3, argv);
			_exit(50); // never reached
		});
		// Mode 2: the short shut-down, status 0; GL is not yet marked up,
		// so the native box shows the four texts a line each.
		EXPECT_EQ(status, 0);
		EXPECT_NE(read_file(err).find("native box: I cannot open the graphics interface file!\n"
					      "It seems that you have moved this program out of the Aerocase folder!\n"
					      "NO! NO! Create a shortcut if you want, but do not move the Aviorel "
					      "application itself out of the Aerocase folder that it came in!\n"
					      "Resources/bitmaps/\n"),
			  std::string::npos)
			<< read_file(err);
		const std::string log = read_file(home / "log.txt");
		EXPECT_NE(log.find("| I cannot open the graphics interface file!"), std::string::npos) << log;
		EXPECT_NE(log.find("| (hl_init.cpp:"), std::string::npos);
		EXPECT_FALSE(file_exists(home / "config/Aviorel/Aviorel Installer.prf")); // nothing saved
	}
}

// ---------------------------------------------------------------------------
// The crash reporter

std::string g_crash_window;

TEST(StartUpCrashReporter, TheCrashWindowHookIsCalledWithTheDumpAndTheReport)
{
	TempDir home;
	const int status = run_in_child([&] {
		sandbox(home);
		UTL_set_crash_report_window([](const std::string& dump, const std::string& report) {
			g_crash_window += dump + "|" + report + ";";
		});
		start(home, {"--lang=en", "--report_crash=crash report.txt", "--dump_file=core.123"});
		if (g_crash_window != "core.123|crash report.txt;") {
			fprintf(stderr, "hook: '%s'\n", g_crash_window.c_str());
			_exit(60);
		}
		_exit(0);
	});
	EXPECT_EQ(status, 0);
	// In crash-reporter mode no log file is written.
	EXPECT_FALSE(file_exists(home / "log.txt"));
}

} // namespace
