#ifndef OGL_DRAW_CONTEXT_H
#define OGL_DRAW_CONTEXT_H

// A deferred list of 2-D commands and text calls with its own streaming
// rings: commands (texture binds, colours, matrices, draws of geometry in its
// rings, as x, y, s, t vertices) run in order at a flush, then the queued
// text, layer by layer and by font choice within a layer. The installer makes
// g_draw_context at start-up and queues nothing into it, so its flush only
// ever runs empty. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/OGL/OGL_vbo.h"

class TEX_obj;
class OGL_font;
typedef int just_t;

class OGL_draw_context {
public:
	struct font_choice_t {
		OGL_font* font;
		int text_colour; // palette index
		float alpha;
		int border_colour; // palette index
		bool operator<(const font_choice_t& o) const
		{
			return std::tie(font, text_colour, alpha, border_colour) <
			       std::tie(o.font, o.text_colour, o.alpha, o.border_colour);
		}
	};
	struct font_call_t {
		float x, y;
		float fixed_advance;
		float wrap_width;
		just_t justification;
		std::string text; // UTF-8
	};
	// A command: its kind and 16 words of payload.
	//   0 bind a TEX_obj on unit 0     1 colour r, g, b, a
	//   2 load 16 floats as the current matrix
	//   3 OGL_DrawArrays(mode, first, count): payload mode, count, first
	//   4 OGL_DrawElements of `count` indices from `first` in the index ring:
	//     payload mode, count, first
	struct command_t {
		int kind;
		union {
			uint32_t u[16];
			int32_t i[16];
			float f[16];
			TEX_obj* texture;
		} payload;
	};

	OGL_draw_context();
	~OGL_draw_context();
	OGL_draw_context(const OGL_draw_context&) = delete;
	OGL_draw_context& operator=(const OGL_draw_context&) = delete;

	// Makes the rings (bytes of vertices and of indices) and captures the
	// calling thread's OGL_context.
	void init(int vertex_bytes, int index_bytes);
	// Runs the queued commands and (with `text`) the queued text; `reset`
	// forgets the current state codes afterwards.
	void flush_internal(bool text, bool reset);
	// Flushes everything, then releases the rings (context current).
	void kill();

	std::vector<std::map<font_choice_t, std::vector<font_call_t>>> layers;
	OGL_context* context;
	TEX_obj* cur_texture;
	float cur_color[4]; // -1 each: unset
	unsigned char flag;
	std::vector<command_t> commands;
	int state_code;		  // -1: unset
	unsigned char depth_text; // text drawn with the depth test on
	OGL_float_range* vertices;
	OGL_index_range* indices;

private:
	void reset_state();
};

extern OGL_draw_context g_draw_context;

#endif
