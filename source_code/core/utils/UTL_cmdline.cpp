/*
 * Parses the command line into one key-to-value map held by the global cmdline, then answers the
 * options that only print text and end the process. parse must run before any lookup; init_unix
 * runs parse and then init_common. Other code asks for options by their exact key, dashes
 * included. Only --cmnds reaches outside this file, listing commands through cmnd_get_all or
 * cmnd_get_cmds_in_path and translating their descriptions.
 */
#include "core/utils/UTL_cmdline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"

// The single parsed command line that the rest of the program and no_alerts read.
UTL_cmdline cmdline;

const char* const k_installer_version = "Aviorel Installer 3.30r2";

namespace {

// Printed whole by "-h" or "--help"; it describes the options of the whole product family, not
// only those this file handles.
const char* const k_usage_text = "Usage: Aviorel [options...]\n"
				 "\n"
				 "Options are flags, written either as --flag or as --flag=value.\n"
				 "\n"
				 "  --help, -h\n"
				 "      Show this text and quit.\n"
				 "\n"
				 "  --no_sound\n"
				 "      Start without opening any audio device.\n"
				 "\n"
				 "  --missing_strings\n"
				 "      Write every interface text that has no translation in the current\n"
				 "      language to \"Untranslated Strings.txt\", ready to be translated.\n"
				 "\n"
				 "  --lang=<lang code>\n"
				 "      Start in the language with this two-letter ISO code (en, fr, de, ru,\n"
				 "      it, es, pt or ja) instead of the system's preferred language.\n"
				 "\n"
				 "  --allow_rosetta\n"
				 "      Allow the program to run under binary translation.\n"
				 "\n"
				 "  --pref:<key>=<value>\n"
				 "      Override the preference <key> with <value> for this run.\n"
				 "\n"
				 "  --dref:<ref>=<value>\n"
				 "      Set the data reference <ref> to <value> once loading is done.\n"
				 "\n"
				 "Options to auto-configure the product:\n"
				 "\n"
				 "  --force_run\n"
				 "      Run even on graphics hardware that is known to be unsuitable.\n"
				 "\n"
				 "Options to disable hardware acceleration:\n"
				 "\n"
				 "  --no_vbos\n"
				 "      Keep geometry in system memory instead of vertex buffer objects.\n"
				 "\n"
				 "  --no_fbos\n"
				 "      Do not render into framebuffer objects.\n"
				 "\n"
				 "  --no_pbos\n"
				 "      Do not stream pixels through pixel buffer objects.\n"
				 "\n"
				 "  --no_sprites\n"
				 "      Draw lights without point sprites.\n"
				 "\n"
				 "  --no_pixel_counters\n"
				 "      Do not use occlusion queries.\n"
				 "\n"
				 "  --no_aniso_filtering\n"
				 "      Turn anisotropic texture filtering off.\n"
				 "\n"
				 "  --no_hw_mipmap\n"
				 "      Build texture mipmaps in software rather than on the card.\n"
				 "\n"
				 "  --no_fshaders\n"
				 "      Do not use fragment shaders.\n"
				 "\n"
				 "  --no_vshaders\n"
				 "      Do not use vertex shaders.\n"
				 "\n"
				 "  --no_glsl\n"
				 "      Do not use any GLSL shaders.\n"
				 "\n"
				 "  --limited_glsl\n"
				 "      Use only the simpler GLSL shaders.\n"
				 "\n"
				 "  --unlimited_glsl\n"
				 "      Use every GLSL shader even where the driver is known to struggle.\n"
				 "\n"
				 "  --no_threaded_ogl\n"
				 "      Keep all OpenGL work on the main thread.\n"
				 "\n"
				 "Options to enable incompatible hardware acceleration:\n"
				 "\n"
				 "  --use_vbos\n"
				 "      Use vertex buffer objects even where they are known to misbehave.\n"
				 "\n"
				 "  --use_sprites\n"
				 "      Use point sprites even where they are known to misbehave.\n"
				 "\n"
				 "  --use_fshaders\n"
				 "      Use fragment shaders even where they are known to misbehave.\n"
				 "\n"
				 "  --use_vshaders\n"
				 "      Use vertex shaders even where they are known to misbehave.\n"
				 "\n"
				 "  --use_glsl\n"
				 "      Use GLSL even where it is known to misbehave.\n"
				 "\n"
				 "  --use_fbos\n"
				 "      Use framebuffer objects even where they are known to misbehave.\n"
				 "\n"
				 "The frame-rate test:\n"
				 "\n"
				 "  --fps_test=n\n"
				 "      Play a replay (given with --load_smo) at rendering setting n and\n"
				 "      report the frame rate, without any alerts.\n"
				 "\n"
				 "  --require_fps=n\n"
				 "      With --fps_test, report a failure when the frame rate stays below n.\n"
				 "\n"
				 "  --qa_script=<file>\n"
				 "      Run the quality-assurance script <file> unattended, without alerts.\n"
				 "\n"
				 "Several of these options belong to the whole product family and have no\n"
				 "effect in the installer.\n"
				 "\n"
				 "The installer's own options:\n"
				 "\n"
				 "  -path <folder>\n"
				 "      (first on the command line) Update the copy of Aviorel in <folder>;\n"
				 "      \"SCN\" before the folder adds or removes its scenery instead, \"BTA\"\n"
				 "      asks for betas too. Without it the full installer starts.\n"
				 "\n"
				 "  --os=<ALL|APL|IBM|LIN>\n"
				 "      Install the files of this system (LIN, Linux, unless set).\n"
				 "\n"
				 "  --lookup_host=<host[:port]>\n"
				 "      Ask this host for the server list and the help pages.\n"
				 "\n"
				 "  --server=<host[:port]/path/>, --add_server=<host[:port]/path/>\n"
				 "      Download from this server instead of the listed ones (or as well).\n"
				 "\n"
				 "  --log_path=<file>\n"
				 "      Write the log there, not to \"Aviorel Installer Log.txt\" on the\n"
				 "      Desktop.\n"
				 "\n"
				 "  --playback=<file>\n"
				 "      Replay recorded input and test steps (see the README).\n"
				 "\n"
				 "  --version\n"
				 "      Show the installer's version and quit.";

// Printed instead of running when "--fps_test" is given without "--load_smo".
const char* const k_fps_test_notice = "FRAMERATE TEST\n"
				      "A stationary framerate test is not meaningful. Therefore, an fps test must\n"
				      "be done while using a replay file.\n"
				      "Specify a replay the --load_smo=X option, where X is usually a file in\n"
				      "Output/replays/ or Output/movies/";

// Flushes before exit so the text is not lost in the stdout buffer; the status is 0 even when
// printing a notice.
[[noreturn]] void print_and_exit(const std::string& text)
{
	fputs(text.c_str(), stdout);
	fflush(stdout);
	exit(0);
}

// With "all", prints every command path padded to 50 columns, followed by its translated
// description. Any other prefix prints only the sorted names found under that path.
void list_commands(const std::string& prefix)
{
	std::string out;
	if (prefix == "all") {
		std::vector<std::string> paths, descriptions;
		cmnd_get_all(paths, descriptions);
		for (size_t i = 0; i < paths.size(); ++i) {
			// The descriptions list may be shorter than the paths list; a path without a
			// description prints with an empty one.
			const std::string& desc = i < descriptions.size() ? descriptions[i] : std::string();
			const std::string text = desc.empty() ? std::string() : UTL_translate_string(desc, 0);
			out += stl_printf("%-50s %s\n", paths[i].c_str(), text.c_str());
		}
	} else {
		std::vector<std::string> names;
		cmnd_get_cmds_in_path(prefix, names);
		std::sort(names.begin(), names.end());
		for (const std::string& n : names)
			out += n + "\n";
	}
	print_and_exit(out);
}

} // namespace

void UTL_cmdline::parse(int argc, const char** argv)
{
	for (int i = 1; i < argc; ++i) {
		// A null argv entry becomes an empty string, which the key.empty() test below then skips.
		const std::string arg = argv[i] ? argv[i] : "";
		// Splits at the first '=' only, so "--pref:a=b=c" gives key "--pref:a" and value "b=c". An
		// argument without '=' keeps all of its text as the key.
		const size_t eq = arg.find('=');
		std::string key = arg.substr(0, eq);
		std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
		// Strips one pair of surrounding quotes: "\"x y\"" becomes "x y". A lone '"' is both first
		// and last, so it becomes empty.
		if (!value.empty() && value.front() == '"' && value.back() == '"')
			value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
		if (key.empty())
			continue;
		// A repeated key keeps the value of its last occurrence. Separate words such as "-path
		// <folder>" are stored as separate keys with empty values.
		options_[key] = value;
	}
}

void UTL_cmdline::init_unix(int argc, const char** argv)
{
	parse(argc, argv);
	init_common();
}

void UTL_cmdline::init_common()
{
	// The order decides which output wins: with both --cmnds and --help, only the command list
	// prints, because each branch exits.
	if (has_option("--cmnds"))
		list_commands(get_option("--cmnds"));
	if (has_option("--version"))
		print_and_exit(std::string(k_installer_version) + "\n");
	if (has_option("--fps_test") && !has_option("--load_smo"))
		print_and_exit(std::string(k_fps_test_notice) + "\n");
	if (has_option("-h") || has_option("--help"))
		print_and_exit(std::string(k_usage_text) + "\n");
}

bool UTL_cmdline::has_option(const char* key) const
{
	return options_.count(key) != 0;
}

std::string UTL_cmdline::get_option(const char* key) const
{
	auto it = options_.find(key);
	return it == options_.end() ? std::string() : it->second;
}

void UTL_cmdline::get_options(std::map<std::string, std::string>& out) const
{
	// Guards against copying the map onto itself when the caller passes the member.
	if (&out != &options_)
		out = options_;
}

bool UTL_cmdline::no_alerts()
{
	// Static, so it reads the global cmdline, not any other instance.
	return cmdline.has_option("--fps_test") || cmdline.has_option("--qa_script") || cmdline.has_option("--script");
}
