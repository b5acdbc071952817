#include "support/gl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/files/UTL_paths.h"
#include "support/test_support.h"

namespace test_support {

namespace {

SDL_Window* s_window = nullptr;
std::string s_failure;

// Each GL error, with the call that raised it, on standard error: a test
// that later finds glGetError set then shows where it came from.
void GLAPIENTRY report_gl_error(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
	if (type == GL_DEBUG_TYPE_ERROR)
		std::fprintf(stderr, "GL error: %s\n", message);
}

bool open_window()
{
	// SDL's own SIGINT/SIGTERM handling would swallow the signals that end a
	// stuck test.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		s_failure = std::string("SDL_Init: ") + SDL_GetError();
		return false;
	}
	// A compatibility context of at least 2.0, the least the program runs on
	// (SDL would ask for 2.1, which a 2.0 driver refuses outright: detection
	// then could not tell the user why).
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	s_window = SDL_CreateWindow("Aviorel GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
				    k_gl_window_width, k_gl_window_height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
	if (!s_window) {
		s_failure = std::string("SDL_CreateWindow: ") + SDL_GetError();
		return false;
	}
	if (!SDL_GL_CreateContext(s_window)) {
		s_failure = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
		return false;
	}

	UTL_set_resource_folder(resource_folder());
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
	auto debug_callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(
		SDL_GL_ExtensionSupported("GL_KHR_debug") ? SDL_GL_GetProcAddress("glDebugMessageCallback") : nullptr);
	if (debug_callback) {
		debug_callback(report_gl_error, nullptr);
		g.glEnable(GL_DEBUG_OUTPUT);
		g.glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
	}
	return true;
}

void put32(std::string& out, uint32_t v)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out += char((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data)
{
	put32(out, uint32_t(data.size()));
	const std::string body = std::string(type, 4) + data;
	out += body;
	put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

bool gl_window_open()
{
	static const bool ok = open_window();
	if (!ok)
		ADD_FAILURE() << "No GL window: " << s_failure;
	return ok;
}

void gl_swap()
{
	SDL_GL_SwapWindow(s_window);
}

std::vector<unsigned char> gl_read_pixels(int x, int y, int width, int height)
{
	std::vector<unsigned char> out(size_t(width) * height * 4);
	glExt.glReadBuffer(GL_BACK);
	glExt.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
	return out;
}

std::string write_png_screenshot(const std::string& name, int width, int height, const std::vector<unsigned char>& rgba)
{
	// PNG rows run top to bottom, each after a filter byte (0: none). The
	// window shows no alpha, so neither does its picture.
	std::string raw;
	for (int y = height - 1; y >= 0; --y) {
		raw += char(0);
		const size_t at = raw.size();
		raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * width * 4, size_t(width) * 4);
		for (int x = 0; x < width; ++x)
			raw[at + size_t(x) * 4 + 3] = char(0xFF);
	}
	uLongf packed_size = compressBound(uLong(raw.size()));
	std::string packed(packed_size, '\0');
	compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
		 uLong(raw.size()));
	packed.resize(packed_size);

	std::string header;
	put32(header, uint32_t(width));
	put32(header, uint32_t(height));
	header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
	std::string png = "\x89PNG\r\n\x1a\n";
	chunk(png, "IHDR", header);
	chunk(png, "IDAT", packed);
	chunk(png, "IEND", "");

	const std::string folder = binary_dir() + "/test_screens/";
	std::filesystem::create_directories(folder);
	const std::string path = folder + name + ".png";
	std::ofstream(path, std::ios::binary) << png;
	return path;
}

} // namespace test_support
