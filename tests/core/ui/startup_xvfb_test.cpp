// Start-up in a real window, each run in a process of its own with a sandbox
// preferences folder: the language check and its picker (shown, answered by
// clicks on the drawn alert, asked again at every start, with nothing kept and
// no screen-resolution file read or written), the alert when the interface
// image is missing or unusable, and the crash reporter's window hook.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_reno.h"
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

// A user whose environment names no language the program has, started from
// the home folder (which holds the relative Output/preferences/).
void sandbox(const TempDir& home)
{
	if (chdir(home.path().c_str()) != 0)
		_exit(31);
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
// click goes to the last language's radio button (the rows stand at
// 180 - 20 i in the alert's sub-window); two frames after the language
// changed, a screenshot again and a click on Accept.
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
			click(wins.win_w / 2 - 25, 180 - 20 * (n - 1) + 3);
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

// What a read of the screen-resolution file would change: the window's sizes,
// two rendering options and flags of `mnw`.
struct screen_settings {
	int x_res_wind, y_res_wind, use_vsync, alias_req, keylist_up, prefs_found, dump_untran_strings;
	static screen_settings now()
	{
		return {wins.x_res_wind, wins.y_res_wind, reno.use_vsync,	  reno.alias_req,
			mnw.keylist_up,	 mnw.prefs_found, mnw.dump_untran_strings};
	}
	bool operator==(const screen_settings&) const = default;
};

// One start: status 0 when the picker showed or not as `c` says, the language
// is `c.lang`, and the window's sizes and the other settings are those start-up
// gives (800 by 600, no anti-aliasing, the rest untouched).
int start_with(const TempDir& home, const LanguageStart& c, const std::string& shot)
{
	return run_in_child([&] {
		sandbox(home);
		if (c.lang_env)
			setenv("LANG", c.lang_env, 1);
		g_shot = shot;
		screen_settings want = screen_settings::now();
		want.x_res_wind = 800;
		want.y_res_wind = 600;
		want.alias_req = 0;
		start(home, c.options, answering_swap);
		if ((g_picker_frames > 0) != c.picker) {
			fprintf(stderr, "%s: picker frames %d\n", c.name, g_picker_frames);
			_exit(41);
		}
		if (mnw.lang != c.lang) {
			fprintf(stderr, "%s: language %d\n", c.name, mnw.lang);
			_exit(42);
		}
		const screen_settings got = screen_settings::now();
		if (!(got == want)) {
			fprintf(stderr, "%s: window %dx%d, vsync %d, anti-aliasing %d, flags %d %d %d\n", c.name,
				got.x_res_wind, got.y_res_wind, got.use_vsync, got.alias_req, got.keylist_up,
				got.prefs_found, got.dump_untran_strings);
			_exit(43);
		}
		_exit(0);
	});
}

// A screen-resolution file in the program's relative preferences folder and
// one in the user's preferences folder, each naming a language, anti-aliasing
// and flags but no window size.
const char* const k_screen_res_files[] = {"Output/preferences/Aviorel Screen Res.prf",
					  "config/Aviorel/Aviorel Screen Res.prf"};
const char* const k_screen_res_text = "I\n10 version\n_use_vsync1 1\n_alias_req 4\n_lang 7\n_keylist_up 1\n"
				      "_prefs_found 1\n_dump_untran_strings 1\n";

void write_screen_res_files(const TempDir& home)
{
	run_command("mkdir -p " + shell_quote(home / "Output/preferences") + " " +
		    shell_quote(home / "config/Aviorel"));
	for (const char* f : k_screen_res_files)
		write_file(home / f, k_screen_res_text);
}

// The screen-resolution files as they are: their bytes and modification times.
std::vector<std::string> screen_res_files(const TempDir& home)
{
	std::vector<std::string> out;
	for (const char* f : k_screen_res_files) {
		struct stat st {};
		if (stat((home / f).c_str(), &st) != 0) {
			out.push_back("none");
			continue;
		}
		out.push_back(read_file(home / f) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
			      std::to_string(st.st_mtim.tv_nsec));
	}
	return out;
}

TEST(StartUpLanguage, ThePickerIsAskedAtEveryStartAndNothingIsKept)
{
	TempDir home;
	// No language of the environment: the picker, English marked; the last
	// row (Japanese) is clicked and Accept pressed. Nothing is written.
	EXPECT_EQ(start_with(home, {"first start", {}, nullptr, true, 7}, "startup_language_picker"), 0);
	EXPECT_EQ(screen_res_files(home), std::vector<std::string>({"none", "none"}));
	EXPECT_FALSE(file_exists(home / "Output"));

	// The screen-resolution files are neither read nor written: asked again,
	// and the window keeps its size (a read would make it 1024 by 768).
	write_screen_res_files(home);
	const std::vector<std::string> before = screen_res_files(home);
	EXPECT_EQ(start_with(home, {"second start", {}, nullptr, true, 7}, ""), 0);
	EXPECT_EQ(start_with(home, {"third start", {}, nullptr, true, 7}, ""), 0);
	// The command line and the environment name a language: theirs.
	EXPECT_EQ(start_with(home, {"--lang", {"--lang=de"}, nullptr, false, 2}, ""), 0);
	EXPECT_EQ(start_with(home, {"LANG", {}, "fr_FR.UTF-8", false, 1}, ""), 0);
	EXPECT_EQ(screen_res_files(home), before);
}

TEST(StartUpLanguage, AnUnattendedRunAsksNothing)
{
	TempDir home;
	write_screen_res_files(home);
	const std::vector<std::string> before = screen_res_files(home);
	// The alert only logs: English.
	EXPECT_EQ(start_with(home, {"--qa_script", {"--qa_script=run.txt"}, nullptr, false, 0}, ""), 0);
	EXPECT_EQ(screen_res_files(home), before);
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
