// Start-up to the first drawn wizard page, and CPU per frame while the page
// waits, of the program (its entry and frame loop) against a bare SDL program
// that draws the same full-window background with plain GL at the same frame
// interval. The parent runs each side in a fresh process (its time starts at
// the spawn) and prints both, the ratios ours/bare and each side's peak RSS.

#include <SDL.h>
#include <SDL_opengl.h>
#include <png.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Installer-f/wizard_driver.h"
#include "app/Installer-f/wizard_entry.h"
#include "core/files/UTL_paths.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_init.h"
#include "platform/window/WIN_events.h"

namespace {

// Uses the system-wide monotonic clock, so a value taken in the parent and passed as text to a
// child can be subtracted from one taken in that child.
double now_ms()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Sums user and system time of every thread in the process, seconds and microseconds apart: 1 s
// 500000 us user plus 0 s 250000 us system gives 1000 + 750 = 1750 ms.
double cpu_ms()
{
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// ru_maxrss is the process's high-water mark, in kilobytes on Linux, so each child reports the
// peak of its whole run.
long peak_rss_kb()
{
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	return u.ru_maxrss;
}

const std::string k_resources = AVIOREL_BINARY_DIR "/Resources/";

// One side's figures on standard output: first-frame time since `spawned`,
// CPU per frame, peak RSS.
void report(double spawned, double first, double cpu_per_frame)
{
	// Writes to descriptor 3, which spawn ties to its pipe, because the child's standard output
	// goes to /dev/null.
	dprintf(3, "%f %f %ld\n", first - spawned, cpu_per_frame, peak_rss_kb());
}

int run_ours(double spawned, int frames)
{
	// The pid keeps each child's log path apart; the file is unlinked before reporting.
	const std::string log = "/tmp/bench_startup_log_" + std::to_string(getpid()) + ".txt";
	const std::string log_arg = "--log_path=" + log;
	// The entry as main runs it, on the update wizard for an empty folder:
	// its first page waits for Next.
	char folder[] = "/tmp/bench_startup_copy_XXXXXX";
	if (!mkdtemp(folder))
		return 1;
	const std::string path = std::string(folder) + "/";
	// Six entries, matching the count 6 given to each entry call below.
	const char* argv[] = {"bench_startup", "-path", path.c_str(), "--lang=en", "--script=bench", log_arg.c_str()};
	UTL_set_resource_folder(k_resources);
	entry_leave_dvd(6, argv);
	MACIBM_init(6, argv);
	entry_start_wizard(6, argv);
	MACIBM_set_app_update(APP_update);
	// One call is one pass of the event loop, which is one frame.
	auto turn = [] { WIN_event_loop_once([] { MACIBM_pre_event_proc(); }, MACIBM_post_event_proc); };
	turn();
	// Taken after the first turn, so first - spawned covers fork, exec, start-up and the first
	// drawn page; CPU counting starts only with the idle frames.
	const double first = now_ms();
	const double cpu0 = cpu_ms();
	for (int i = 0; i < frames; ++i)
		turn();
	const double cpu = (cpu_ms() - cpu0) / frames;
	MACIBM_finishup(1);
	unlink(log.c_str());
	rmdir(folder);
	report(spawned, first, cpu);
	return 0;
}

bool read_rows(png_structp png, png_infop info, FILE* f)
{
	// libpng jumps back here on a read error, and read_rows then returns false.
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_init_io(png, f);
	// For an RGB or palette image this leaves 8-bit RGB rows of iw * 3 bytes, which the row copy
	// below relies on.
	png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA, nullptr);
	return true;
}

int run_bare(double spawned, int frames)
{
	SDL_Init(SDL_INIT_VIDEO);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 800, 600, SDL_WINDOW_OPENGL);
	SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
	if (!c)
		return 1;
	// Asks for each swap to wait for the display's refresh where the driver allows it.
	SDL_GL_SetSwapInterval(1);
	// GL through SDL's lookup, as the program resolves it (nothing links libGL).
#define BARE_GL(name) const auto name = reinterpret_cast<decltype(&::name)>(SDL_GL_GetProcAddress(#name))
	BARE_GL(glGenTextures);
	BARE_GL(glBindTexture);
	BARE_GL(glTexParameteri);
	BARE_GL(glPixelStorei);
	BARE_GL(glTexImage2D);
	BARE_GL(glMatrixMode);
	BARE_GL(glLoadIdentity);
	BARE_GL(glOrtho);
	BARE_GL(glEnable);
	BARE_GL(glClear);
	BARE_GL(glBegin);
	BARE_GL(glTexCoord2f);
	BARE_GL(glVertex2f);
	BARE_GL(glEnd);
#undef BARE_GL
	// The same image, bottom row first, as one 1024 x 1024 texture.
	FILE* f = fopen((k_resources + "background.png").c_str(), "rb");
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (!f || !read_rows(png, info, f))
		return 1;
	const int iw = int(png_get_image_width(png, info)), ih = int(png_get_image_height(png, info));
	std::vector<unsigned char> pixels(size_t(iw) * size_t(ih) * 3);
	png_bytepp rows = png_get_rows(png, info);
	for (int y = 0; y < ih; ++y)
		memcpy(&pixels[size_t(ih - 1 - y) * size_t(iw) * 3], rows[y], size_t(iw) * 3);
	png_destroy_read_struct(&png, &info, nullptr);
	fclose(f);
	GLuint tex;
	glGenTextures(1, &tex);
	glBindTexture(GL_TEXTURE_2D, tex);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	// A row of iw * 3 bytes need not be a multiple of 4.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, iw, ih, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	// One unit per pixel, origin at the bottom-left, y up.
	glOrtho(0, 800, 0, 600, -1, 1);
	glEnable(GL_TEXTURE_2D);
	// period is a running average, in ms, of the time between frames; it starts at 0.
	double last = now_ms(), period = 0;
	auto frame = [&] {
		SDL_Event e;
		while (SDL_PollEvent(&e)) {
		}
		// The program's pacing: about 30 frames a second.
		if (period < 30)
			std::this_thread::sleep_for(std::chrono::milliseconds(int(33 - period)));
		glClear(GL_COLOR_BUFFER_BIT);
		// With the 1024 x 1024 texture, s = 800 / 1024 = 0.78125 and t = 600 / 1024 ≈ 0.586, so
		// the quad shows the image's bottom-left 800 x 600 texels at one texel per pixel.
		const float W = 800, H = 600, s = W / iw, t = H / ih;
		glBegin(GL_QUADS);
		glTexCoord2f(0, t), glVertex2f(0, H);
		glTexCoord2f(s, t), glVertex2f(W, H);
		glTexCoord2f(s, 0), glVertex2f(W, 0);
		glTexCoord2f(0, 0), glVertex2f(0, 0);
		glEnd();
		SDL_GL_SwapWindow(w);
		const double n = now_ms();
		// Weights the newest interval by 0.1: from 10 ms, a 33 ms interval gives 12.3 ms. The
		// sleep above (33 - period) shrinks as period nears 30 and stops at 30 or above.
		period = period * 0.9 + (n - last) * 0.1;
		last = n;
	};
	frame();
	const double first = now_ms();
	const double cpu0 = cpu_ms();
	for (int i = 0; i < frames; ++i)
		frame();
	const double cpu = (cpu_ms() - cpu0) / frames;
	report(spawned, first, cpu);
	SDL_GL_DeleteContext(c);
	SDL_DestroyWindow(w);
	SDL_Quit();
	return 0;
}

struct Figures {
	// -1 marks a figure that was never read; main tests cpu_ms for it.
	double first_ms = -1, cpu_ms = -1;
	long rss_kb = -1;
};

Figures spawn(const char* self, const char* side, int frames)
{
	int fds[2];
	if (pipe(fds) != 0)
		return {};
	// Taken before the fork, so the child's first-frame time includes fork and exec.
	const std::string spawned = std::to_string(now_ms());
	const std::string frames_arg = "--frames=" + std::to_string(frames);
	const pid_t pid = fork();
	if (pid == 0) {
		// Figures on descriptor 3; what the program prints goes nowhere.
		dup2(fds[1], 3);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		// Runs this same program again with the side flag, the spawn time and the frame count;
		// main dispatches on argv[1]. If exec fails, the child exits with 127 and the pipe carries
		// nothing.
		execl(self, self, side, spawned.c_str(), frames_arg.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	// Closing the parent's write end lets read see end-of-file once the child exits.
	close(fds[1]);
	std::string out;
	char buf[256];
	ssize_t n;
	while ((n = read(fds[0], buf, sizeof buf)) > 0)
		out.append(buf, size_t(n));
	close(fds[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	Figures fig;
	// Fields that do not parse keep -1, and the wait status goes with the message.
	if (sscanf(out.c_str(), "%lf %lf %ld", &fig.first_ms, &fig.cpu_ms, &fig.rss_kb) != 3)
		fprintf(stderr, "%s: no figures (status %d): %s\n", side, status, out.c_str());
	return fig;
}

} // namespace

int main(int argc, char** argv)
{
	// --frames= is read in any position, so the child, which gets it as argv[3], measures the same
	// count.
	int frames = 1000;
	for (int i = 1; i < argc; ++i)
		if (strncmp(argv[i], "--frames=", 9) == 0)
			frames = atoi(argv[i] + 9);
	if (argc >= 3 && strcmp(argv[1], "--ours") == 0)
		return run_ours(atof(argv[2]), frames);
	if (argc >= 3 && strcmp(argv[1], "--bare") == 0)
		return run_bare(atof(argv[2]), frames);
	// The sides run one after the other, and each child is waited for before the next starts.
	const Figures ours = spawn(argv[0], "--ours", frames);
	const Figures bare = spawn(argv[0], "--bare", frames);
	printf("%d idle frames each, 800 x 600, the same background at the same frame interval; ours draws the update "
	       "wizard's first page\n",
	       frames);
	printf("ours: first frame %.1f ms after spawn, CPU %.3f ms/frame, peak RSS %ld KiB\n", ours.first_ms,
	       ours.cpu_ms, ours.rss_kb);
	printf("bare: first frame %.1f ms after spawn, CPU %.3f ms/frame, peak RSS %ld KiB\n", bare.first_ms,
	       bare.cpu_ms, bare.rss_kb);
	// Prints -1 when the bare figure is missing or zero.
	printf("CPU per frame ours/bare: %.2f (target <= 2)\n", bare.cpu_ms > 0 ? ours.cpu_ms / bare.cpu_ms : -1.0);
	printf("first frame ours/bare: %.2f (target <= 2)\n", bare.first_ms > 0 ? ours.first_ms / bare.first_ms : -1.0);
	// Exits with 1 if either side gave no CPU figure.
	return ours.cpu_ms < 0 || bare.cpu_ms < 0;
}
