#ifndef TEST_SUPPORT_GL_WINDOW_H
#define TEST_SUPPORT_GL_WINDOW_H

// The GL tests' window: a real SDL2 window with a compatibility-profile
// context (never core), made once per process on the calling thread. Making
// it runs capability detection into glExt, points the resource folder at the
// build's Resources/, and sets the state the program's main window starts
// with (alignment 1, blending off with source-alpha blending chosen, depth
// test and writes off with less-or-equal, clockwise front faces with back
// faces culled, scissor off), with __g_gl installed as the thread's cache,
// one vertex-array object bound, attribute array 0 on and 12 query names.
//
// A GL test without a context fails; it never skips.

#include <string>
#include <vector>

namespace test_support {

enum { k_gl_window_width = 1024, k_gl_window_height = 768 };

// True once the window exists; on failure the current test fails with the
// reason, and so does every later call.
bool gl_window_open();
// Shows the back buffer (swaps the window's buffers).
void gl_swap();

// The back buffer's pixels, RGBA, bottom row first.
std::vector<unsigned char> gl_read_pixels(int x, int y, int width, int height);
// Writes RGBA pixels (bottom row first) as <build>/test_screens/<name>.png,
// opaque as the window shows them, and returns the path.
std::string write_png_screenshot(const std::string& name, int width, int height,
				 const std::vector<unsigned char>& rgba);

} // namespace test_support

// In a test body: fails the test when there is no GL window.
#define ASSERT_GL_WINDOW() ASSERT_TRUE(test_support::gl_window_open()) << "no GL context"

#endif
