#ifndef PLAYBACK_FIXTURE_H
#define PLAYBACK_FIXTURE_H

// Runs the real program on a playback file ("--playback"), attended, in
// English, with a sandbox home and a fresh working folder, bounded by
// `timeout -s KILL`: what it printed, its screenshots, log and preference
// file are there to check. A run that ends with a status the test did not
// expect, or whose log shows an alert the test did not declare, fails the
// test. Needs a display (label the test xvfb).

#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace playback_test {

struct ProgramRun {
	test_support::TempDir home; // HOME and XDG_CONFIG_HOME (.config)
	test_support::TempDir work; // the working folder: screenshots land here
	int status = -1;
	std::string out, err;
	// More of the program's environment, as the shell reads it before a
	// command ("PATH=/stub/bin:$PATH"); its values quoted by the caller.
	std::string env;
	// A command the program is started through ("<runner> timeout ...
	// program ..."), such as a sandbox; empty for none.
	std::string runner;
	// What the run is to end with: its exit status, and the alerts it may
	// show, each named by a text of its box.
	int expect_status = 0;
	std::vector<std::string> expect_alerts;

	std::string log_path() const { return home / "installer_log.txt"; }
	std::string prefs_path() const { return home / ".config/Aviorel/Aviorel Installer.prf"; }
	// The state lines printed by the harness, in order.
	std::vector<std::string> states() const { return lines_of("AVIOREL_STATE "); }
	// The record of the pages the wizard showed, one line a page in the
	// order shown ("AVIOREL_PAGE frame=N step=S title=T"), however fast
	// each went on.
	std::vector<std::string> pages() const { return lines_of("AVIOREL_PAGE "); }
	// The lines of standard output from `prefix` on.
	std::vector<std::string> lines_of(const std::string& prefix) const
	{
		std::vector<std::string> lines;
		size_t at = 0;
		while ((at = out.find(prefix, at)) != std::string::npos) {
			const size_t end = out.find('\n', at);
			lines.push_back(out.substr(at, end - at));
			at = end;
		}
		return lines;
	}
};

// The alerts a log shows: the texts of each "SYS" box (a rule of "+" and
// dashes, a "| " line for each text and one for the location, the rule
// again), one line each.
inline std::vector<std::string> alert_boxes(const std::string& log)
{
	const std::string rule = "SYS: +" + std::string(79, '-');
	std::vector<std::string> boxes;
	std::istringstream lines(log);
	std::string box;
	bool inside = false;
	for (std::string line; std::getline(lines, line);) {
		if (line.find(rule) != std::string::npos) {
			if (inside)
				boxes.push_back(box);
			inside = !inside;
			box.clear();
		} else if (const size_t at = line.find("SYS: | "); inside && at != std::string::npos) {
			box += line.substr(at + 7) + "\n";
		}
	}
	return boxes;
}

// A run's end against what the test expects of it.
inline void check_end(const ProgramRun& r)
{
	EXPECT_EQ(r.status, r.expect_status) << "the program ended with a status the test did not expect\n"
					     << r.out << r.err;
	for (const std::string& box : alert_boxes(test_support::read_file(r.log_path()))) {
		bool expected = false;
		for (const std::string& text : r.expect_alerts)
			expected = expected || box.find(text) != std::string::npos;
		if (!expected)
			ADD_FAILURE() << "the program showed an alert the test did not expect:\n" << box;
	}
}

// `playback` is the file's text; `args` more options; `first_args` go first
// ("-path" is read only as the first argument pair). The end is checked
// (check_end).
inline void run_playback(ProgramRun& r, const std::string& playback, const std::string& args = "", int seconds = 120,
			 const std::string& first_args = "")
{
	using namespace test_support;
	const std::string file = r.work / "walk.playback";
	write_file(file, playback);
	const std::string err = r.home / "stderr.txt";
	const std::string cmd = "cd " + shell_quote(r.work.path()) + " && HOME=" + shell_quote(r.home.path()) +
				" XDG_CONFIG_HOME=" + shell_quote(r.home / ".config") + " " + r.env + " " + r.runner +
				" timeout -s KILL " + std::to_string(seconds) + " " + shell_quote(program_path()) +
				" " + first_args + " --lang=en --log_path=" + shell_quote(r.log_path()) +
				" --playback=" + shell_quote(file) + " " + args + " 2>" + shell_quote(err);
	const CommandResult c = run_command(cmd);
	r.status = c.status;
	r.out = c.out;
	r.err = read_file(err);
	check_end(r);
}

// As run_playback, the program in the background (through `r.runner`, when
// there is one): once `reached` holds of its standard output so far,
// `at_marker` runs with the program's pid, and the run goes on until the
// program ends (the action ends it, or the walk does). `r.status` is its
// exit status (128 + a signal that killed it); false when `reached` never
// held.
inline bool run_playback_at_marker(ProgramRun& r, const std::string& playback,
				   const std::function<bool(const std::string& out)>& reached,
				   const std::function<void(pid_t)>& at_marker, const std::string& args = "",
				   int seconds = 120, const std::string& first_args = "")
{
	using namespace test_support;
	const std::string walk = r.work / "walk.playback", out = r.work / "out.txt", pid = r.work / "pid",
			  status = r.work / "status", err = r.home / "stderr.txt";
	write_file(walk, playback);
	// The shell gives its pid to the program it becomes; without the
	// environment's switch, so that the program keeps SDL's signal handlers
	// off itself.
	const std::string program = "echo $$ > " + shell_quote(pid) +
				    "; exec env -u SDL_NO_SIGNAL_HANDLERS HOME=" + shell_quote(r.home.path()) +
				    " XDG_CONFIG_HOME=" + shell_quote(r.home / ".config") + " " + r.env + " " +
				    shell_quote(program_path()) + " " + first_args +
				    " --lang=en --log_path=" + shell_quote(r.log_path()) +
				    " --playback=" + shell_quote(walk) + " " + args;
	run_command("cd " + shell_quote(r.work.path()) + " && (" + r.runner + " timeout -s KILL " +
		    std::to_string(seconds) + " sh -c " + shell_quote(program) + " > " + shell_quote(out) + " 2> " +
		    shell_quote(err) + "; echo $? > " + shell_quote(status) + ") > /dev/null 2>&1 &");
	const bool marked = wait_until([&] { return !read_file(pid).empty() && reached(read_file(out)); }, seconds);
	if (marked)
		at_marker(pid_t(std::stol(read_file(pid))));
	wait_until([&] { return read_file(status).find('\n') != std::string::npos; }, seconds + 10);
	r.out = read_file(out);
	r.err = read_file(err);
	r.status = std::stoi("0" + read_file(status));
	return marked;
}

// As run_playback_at_marker, the program sent `sig` once its standard output
// holds `marker`.
inline bool run_playback_signalled(ProgramRun& r, const std::string& playback, const std::string& marker, int sig,
				   const std::string& args = "", int seconds = 120, const std::string& first_args = "")
{
	return run_playback_at_marker(
		r, playback, [&](const std::string& out) { return out.find(marker) != std::string::npos; },
		[sig](pid_t pid) { kill(pid, sig); }, args, seconds, first_args);
}

inline bool file_exists_at(const std::string& path)
{
	struct stat st {};
	return stat(path.c_str(), &st) == 0;
}

// A decoded PNG, top row first, 8 bits a channel.
struct Image {
	int width = 0, height = 0, channels = 0;
	std::vector<unsigned char> pixels;
	const unsigned char* at(int x, int y) const
	{
		return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
	}
};

inline bool read_png_rows(png_structp png, png_infop info, FILE* f)
{
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_init_io(png, f);
	png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
	return true;
}

inline Image read_png(const std::string& path)
{
	Image out;
	FILE* f = fopen(path.c_str(), "rb");
	if (!f)
		return out;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (read_png_rows(png, info, f)) {
		out.width = int(png_get_image_width(png, info));
		out.height = int(png_get_image_height(png, info));
		out.channels = png_get_channels(png, info);
		png_bytepp rows = png_get_rows(png, info);
		const size_t row = size_t(out.width) * size_t(out.channels);
		out.pixels.resize(row * size_t(out.height));
		for (int y = 0; y < out.height; ++y)
			memcpy(&out.pixels[row * size_t(y)], rows[y], row);
	}
	png_destroy_read_struct(&png, &info, nullptr);
	fclose(f);
	return out;
}

} // namespace playback_test

#endif
