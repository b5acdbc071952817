// The interface's 2-D drawing (the fixed-function emulation on shaders and
// streamed buffers) against Mesa's own fixed function with glBegin/glEnd, in
// the same compatibility context of one window made by the window layer.
//
// The page: the background, 300 filled rectangles (panels, buttons, list
// rows; a third of them translucent), 100 one-pixel lines and 24 textured
// quads, about what a busy wizard page draws. Each frame clears the window,
// draws the page and waits for it (glFinish); frames of the two sides
// alternate. The images of the two sides are compared pixel by pixel (each
// channel within 1). Every GL call goes through a counting table, so each
// side's GL calls per frame are printed too.
//
// Run under a display, e.g. (one line):
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1
//     build/rel/bench/draw/bench_draw [FRAMES] [--client-memory]
// --client-memory streams through client memory ("vbo_stream/use_mbr" 0)
// instead of mapping buffer ranges.
// Writes the two last frames as bench_draw_ours.png and bench_draw_mesa.png
// beside the build (the build folder's top), never into the working folder.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_immediate.h"
#include "core/OGL/OGL_shader.h"
#include "core/OGL/OGL_vbo.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_png.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/window/WIN_events.h"
#include "platform/window/WIN_gl.h"
#include "platform/window/WIN_window.h"

namespace {

const int W = 1024, H = 768;

// ---------------------------------------------------------------------------
// The counting table: every entry of glExt, and the fixed-function calls of
// the baseline, count one call and forward to the driver.

long g_calls = 0;

#define COUNT_INDEX(name, version, extensions) k_count_##name,
enum { OGL_PROCS_ALL(COUNT_INDEX) k_count_entries };
#undef COUNT_INDEX

void* g_real[k_count_entries];

template <int I, typename F>
struct counted;
template <int I, typename R, typename... A>
struct counted<I, R (*)(A...)> {
	static R call(A... args)
	{
		++g_calls;
		return reinterpret_cast<R (*)(A...)>(g_real[I])(args...);
	}
};

void install_counting_table()
{
#define COUNT_WRAP(name, version, extensions)                                                                          \
	if (glExt.name) {                                                                                              \
		g_real[k_count_##name] = reinterpret_cast<void*>(glExt.name);                                          \
		glExt.name = &counted<k_count_##name, decltype(glExt.name)>::call;                                     \
	}
	OGL_PROCS_ALL(COUNT_WRAP)
#undef COUNT_WRAP
}

// Mesa's fixed function, looked up from the driver and counted the same way.
#define FF_PROCS(X)                                                                                                    \
	X(glBegin)                                                                                                     \
	X(glEnd)                                                                                                       \
	X(glVertex2f)                                                                                                  \
	X(glColor4f)                                                                                                   \
	X(glTexCoord2f)                                                                                                \
	X(glMatrixMode)                                                                                                \
	X(glLoadIdentity)                                                                                              \
	X(glOrtho)

#define FF_INDEX(name) k_ff_##name,
enum { FF_PROCS(FF_INDEX) k_ff_entries };
#undef FF_INDEX
void* g_ff_real[k_ff_entries];

template <int I, typename F>
struct ff_counted;
template <int I, typename R, typename... A>
struct ff_counted<I, R (*)(A...)> {
	static R call(A... args)
	{
		++g_calls;
		return reinterpret_cast<R (*)(A...)>(g_ff_real[I])(args...);
	}
};

struct {
#define FF_FIELD(name) decltype(&::name) name;
	FF_PROCS(FF_FIELD)
#undef FF_FIELD
} ff;

bool load_fixed_function()
{
	bool ok = true;
#define FF_LOAD(name)                                                                                                  \
	g_ff_real[k_ff_##name] = WIN_gl_get_proc_address(#name);                                                       \
	ok = ok && g_ff_real[k_ff_##name];                                                                             \
	ff.name = &ff_counted<k_ff_##name, decltype(&::name)>::call;
	FF_PROCS(FF_LOAD)
#undef FF_LOAD
	return ok;
}

// ---------------------------------------------------------------------------
// The page, as data both sides draw.

struct Rect {
	int colour;
	float alpha, x, y, w, h;
};
struct Line {
	int colour;
	float x1, y1, x2, y2;
};
struct Quad {
	float x, y, size, s0, t0, s1, t1;
};

std::vector<Rect> g_rects;
std::vector<Line> g_lines;
std::vector<Quad> g_quads;

void build_page()
{
	// The skin colours the shell takes from the interface image.
	colr.col_assign(43, 0.12f, 0.14f, 0.18f);
	colr.col_assign(44, 0.55f, 0.6f, 0.7f);
	colr.col_assign(45, 0.2f, 0.25f, 0.35f);
	colr.col_assign(47, 0.85f, 0.88f, 0.92f);
	colr.col_assign(49, 0.3f, 0.5f, 0.8f);
	colr.col_assign(52, 0.9f, 0.9f, 0.85f);
	colr.col_assign(54, 0.25f, 0.3f, 0.4f);
	const int colours[] = {45, 47, 49, 52, 54, 66, 8, 10, 15, 23};
	// 300 rectangles: a 20 by 15 grid of list rows and buttons, every third
	// translucent, with a few large panels among them.
	for (int k = 0; k < 300; ++k) {
		const int col = k % 20, row = k / 20;
		Rect r{colours[k % 10], k % 3 == 0 ? 0.5f : 1.0f, float(12 + col * 50), float(60 + row * 44), 46, 38};
		if (k % 37 == 0) {
			r.w = 246;
			r.h = 126;
			r.alpha = 0.25f;
		}
		g_rects.push_back(r);
	}
	// 100 lines: frames and separators.
	for (int k = 0; k < 50; ++k)
		g_lines.push_back({44, 10, float(58 + k * 13), 1014, float(58 + k * 13)});
	for (int k = 0; k < 50; ++k)
		g_lines.push_back({k % 2 ? 44 : 49, float(10 + k * 20), 40, float(10 + k * 20), 740});
	// 24 textured quads: icons of 32 units in a strip, two rows.
	for (int k = 0; k < 24; ++k)
		g_quads.push_back({float(40 + (k % 12) * 80), k < 12 ? 700.0f : 10.0f, 32, 0, 0, 1, 1});
}

// ---------------------------------------------------------------------------
// The two sides

GLuint g_texture = 0;

void draw_ours()
{
	OGL_plot_back_col();
	for (const Rect& r : g_rects)
		OGL_fillrect(r.colour, r.alpha, r.x, r.y, r.w, r.h);
	for (const Line& l : g_lines)
		OGL_line(l.colour, 1.0f, l.x1, l.y1, l.x2, l.y2);
	TEX_bind_ref(int(g_texture), 0, 0, GL_TEXTURE_2D);
	for (const Quad& q : g_quads)
		OGL_2dquad(0, 61, 1.0f, q.x, q.y, q.s0, q.t0, q.x, q.y + q.size, q.s0, q.t1, q.x + q.size, q.y + q.size,
			   q.s1, q.t1, q.x + q.size, q.y, q.s1, q.t0, 1, 1);
}

void colour_ff(int index, float alpha)
{
	float c[4];
	OGL_palette_color(index, alpha, c);
	ff.glColor4f(c[0], c[1], c[2], c[3]);
}

void draw_mesa()
{
	// The fixed-function pipeline: no program, the window's projection, the
	// same blending as ours (the interface blends everything it draws).
	OGL_shader::unbind_shaders();
	ff.glMatrixMode(GL_PROJECTION);
	ff.glLoadIdentity();
	ff.glOrtho(0, W, 0, H, -1, 1);
	ff.glMatrixMode(GL_MODELVIEW);
	ff.glLoadIdentity();
	OGL_current_ctx()->set_blend(true);
	colour_ff(43, 1.0f);
	ff.glBegin(GL_QUADS);
	ff.glVertex2f(0, 0);
	ff.glVertex2f(0, H);
	ff.glVertex2f(W, H);
	ff.glVertex2f(W, 0);
	ff.glEnd();
	for (const Rect& r : g_rects) {
		colour_ff(r.colour, r.alpha);
		ff.glBegin(GL_QUADS);
		ff.glVertex2f(r.x, r.y);
		ff.glVertex2f(r.x, r.y + r.h);
		ff.glVertex2f(r.x + r.w, r.y + r.h);
		ff.glVertex2f(r.x + r.w, r.y);
		ff.glEnd();
	}
	for (const Line& l : g_lines) {
		colour_ff(l.colour, 1.0f);
		ff.glBegin(GL_LINES);
		ff.glVertex2f(l.x1 + 0.5f, l.y1 + 0.5f);
		ff.glVertex2f(l.x2 + 0.5f, l.y2 + 0.5f);
		ff.glEnd();
	}
	TEX_bind_ref(int(g_texture), 0, 0, GL_TEXTURE_2D);
	glExt.glEnable(GL_TEXTURE_2D);
	for (const Quad& q : g_quads) {
		colour_ff(61, 1.0f);
		ff.glBegin(GL_QUADS);
		ff.glTexCoord2f(q.s0, q.t0);
		ff.glVertex2f(q.x, q.y);
		ff.glTexCoord2f(q.s0, q.t1);
		ff.glVertex2f(q.x, q.y + q.size);
		ff.glTexCoord2f(q.s1, q.t1);
		ff.glVertex2f(q.x + q.size, q.y + q.size);
		ff.glTexCoord2f(q.s1, q.t0);
		ff.glVertex2f(q.x + q.size, q.y);
		ff.glEnd();
	}
	glExt.glDisable(GL_TEXTURE_2D);
}

struct Side {
	const char* name;
	void (*draw)();
	std::vector<double> ms;
	long calls = 0;
	std::vector<unsigned char> image;
};

void run_frame(Side& side)
{
	glExt.glClear(GL_COLOR_BUFFER_BIT);
	glExt.glFinish();
	const long calls_before = g_calls;
	const auto start = std::chrono::steady_clock::now();
	side.draw();
	glExt.glFinish();
	const auto end = std::chrono::steady_clock::now();
	side.calls = g_calls - calls_before - 1; // not the glFinish
	side.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

// The window's context with the state the program's main window starts with.
WIN_ogl_window* open_window()
{
	WIN_initialize(0);
	WIN_ogl_window* window = WIN_ogl_window_create(0, 0, W, H, W, H, 0, nullptr);
	if (!window)
		return nullptr;
	UTL_set_resource_folder(AVIOREL_BINARY_DIR "/Resources/");
	glExt.init_extensions();
	OGL_extensions& g = glExt;
	g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	g.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	g.glDisable(GL_BLEND);
	g.glDepthFunc(GL_LEQUAL);
	g.glDisable(GL_DEPTH_TEST);
	g.glDepthMask(GL_FALSE);
	g.glFrontFace(GL_CW);
	g.glCullFace(GL_BACK);
	g.glEnable(GL_CULL_FACE);
	g.glDisable(GL_SCISSOR_TEST);
	OGL_context* ctx = OGL_setup_ctx_for_thread(&__g_gl);
	if (g.glGenVertexArrays) {
		g.glGenVertexArrays(1, &ctx->vertex_array);
		g.glBindVertexArray(ctx->vertex_array);
	}
	g.glEnableVertexAttribArray(0);
	g.glGenQueries(12, ctx->queries);
	TEX_reset_bind();
	wins.pix_w = W;
	wins.pix_h = H;
	wins.cur_win = 0;
	OGL_pix_specs(0);
	g_vbo.init(131072, 32768);
	return window;
}

void make_texture()
{
	std::vector<unsigned char> texels(64 * 64 * 4);
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x) {
			unsigned char* p = &texels[size_t(y * 64 + x) * 4];
			const bool ring = std::abs(std::hypot(x - 31.5, y - 31.5) - 22.0) < 6.0;
			p[0] = ring ? 240 : 40;
			p[1] = ring ? 180 : 90;
			p[2] = ring ? 60 : 160;
			p[3] = 255;
		}
	glExt.glGenTextures(1, &g_texture);
	TEX_bind_ref(int(g_texture), 0, 0, GL_TEXTURE_2D);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glExt.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glExt.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

std::vector<unsigned char> read_frame()
{
	std::vector<unsigned char> out(size_t(W) * H * 4);
	glExt.glReadBuffer(GL_BACK);
	glExt.glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
	return out;
}

} // namespace

int main(int argc, char** argv)
{
	int frames = 300;
	for (int k = 1; k < argc; ++k) {
		if (std::string(argv[k]) == "--client-memory")
			g_vbo_stream_use_mbr.value = 0.0f; // streaming path 3, for measurement
		else
			frames = std::max(10, atoi(argv[k]));
	}
	if (getenv("BENCH_CLIENT"))
		g_vbo_stream_use_mbr.value = 0.0f;
	WIN_ogl_window* window = open_window();
	if (!window) {
		fprintf(stderr, "bench_draw: no OpenGL window (run it under a display, e.g. xvfb-run)\n");
		return 1;
	}
	if (!load_fixed_function()) {
		fprintf(stderr, "bench_draw: the driver has no fixed-function entry points\n");
		return 1;
	}
	install_counting_table();
	build_page();
	make_texture();
	glExt.glClearColor(0, 0, 0, 1);

	Side ours{"ours (emulation)", draw_ours, {}, 0, {}};
	Side mesa{"Mesa glBegin/glEnd", draw_mesa, {}, 0, {}};
	// Warm-up: shader variants built, both pipelines compiled.
	for (int k = 0; k < 5; ++k) {
		run_frame(ours);
		run_frame(mesa);
	}
	ours.ms.clear();
	mesa.ms.clear();
	for (int k = 0; k < frames; ++k) {
		run_frame(ours);
		if (k == frames - 1)
			ours.image = read_frame();
		run_frame(mesa);
		if (k == frames - 1)
			mesa.image = read_frame();
	}
	WIN_ogl_window_swap(window);

	int worst = 0;
	long differing = 0;
	for (size_t i = 0; i < ours.image.size(); ++i) {
		if (i % 4 == 3)
			continue;
		const int d = std::abs(int(ours.image[i]) - int(mesa.image[i]));
		worst = std::max(worst, d);
		differing += d > 1;
	}
	const std::string shots = std::string(AVIOREL_BINARY_DIR) + "/";
	write_png_to_disk(shots + "bench_draw_ours.png", W, H, 4, ours.image.data());
	write_png_to_disk(shots + "bench_draw_mesa.png", W, H, 4, mesa.image.data());

	printf("renderer: %s, OpenGL %s, streaming by %s\n", glExt.renderer, glExt.version,
	       g_vbo.vertices->memory ? "client memory" : "map-range");
	printf("page: 1 background, %zu rectangles, %zu lines, %zu textured quads; %d frames each, alternated\n",
	       g_rects.size(), g_lines.size(), g_quads.size(), frames);
	for (const Side* s : {&ours, &mesa}) {
		double sum = 0;
		for (double m : s->ms)
			sum += m;
		printf("%-20s  %7.3f ms/frame median  %7.3f mean  %5ld GL calls/frame\n", s->name, median(s->ms),
		       sum / double(s->ms.size()), s->calls);
	}
	printf("ratio ours/Mesa (median ms/frame): %.3f (target <= 1.0)\n", median(ours.ms) / median(mesa.ms));
	printf("images: largest channel difference %d, %ld channels differ by more than 1 -> %s\n", worst, differing,
	       differing == 0 ? "agree" : "DIFFER");

	OGL_release_static_gl_objects();
	glExt.glDeleteTextures(1, &g_texture);
	return differing == 0 ? 0 : 2;
}
