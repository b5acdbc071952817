// The deferred 2-D list.

#include "core/OGL/OGL_draw_context.h"

#include "core/OGL/OGL_font.h"
#include "core/OGL/OGL_immediate.h"
#include "core/TEX/TEX_obj.h"

// Built at static initialisation with no rings; init must run with a GL context current before
// anything is queued.
OGL_draw_context g_draw_context;

OGL_draw_context::OGL_draw_context()
    : context(nullptr), cur_texture(nullptr), cur_color{-1.0f, -1.0f, -1.0f, -1.0f}, flag(0), state_code(-1),
      depth_text(0), vertices(nullptr), indices(nullptr)
{
	layers.reserve(2);
}

OGL_draw_context::~OGL_draw_context()
{
	kill();
}

void OGL_draw_context::reset_state()
{
	// Returns to the constructor's unset markers: no state code, texture, colour or flag.
	state_code = -1;
	cur_texture = nullptr;
	cur_color[0] = cur_color[1] = cur_color[2] = cur_color[3] = -1.0f;
	flag = 0;
}

void OGL_draw_context::init(int vertex_bytes, int index_bytes)
{
	// The rings are heap objects owned here and deleted by kill. context comes from the calling
	// thread, so init runs on the thread that later flushes.
	vertices = new OGL_float_range(GL_ARRAY_BUFFER, vertex_bytes);
	indices = new OGL_index_range(GL_ELEMENT_ARRAY_BUFFER, index_bytes);
	context = OGL_current_ctx();
	reset_state();
}

void OGL_draw_context::flush_internal(bool text, bool reset)
{
	// With nothing queued, no buffer is flushed or bound.
	if (!commands.empty()) {
		vertices->flush();
		indices->flush();
		OGL_bind_vbo(vertices->buffer);
		OGL_bind_vbo_ind(indices->buffer);
		// Vertex pointers are set only when another user set them last. Any code that repoints
		// them must change pointer_owner, or this step is skipped and the pointers are stale.
		if (context->pointer_owner != this) {
			context->pointer_owner = this;
			__OGL_set_pointers_uncached(vertices->buffer, indices->buffer, nullptr, 2, 0, 0, 2, 0, 0, 0);
		}
		for (const command_t& cmd : commands) {
			switch (cmd.kind) {
			case 0:
				cmd.payload.texture->bind(0, 0);
				break;
			case 1:
				OGL_Color4f(cmd.payload.f[0], cmd.payload.f[1], cmd.payload.f[2], cmd.payload.f[3]);
				break;
			case 2:
				OGL_LoadMatrixf(cmd.payload.f);
				break;
			case 3:
				// The payload order is mode, count, first, while the call takes first before
				// count.
				OGL_DrawArrays(GLenum(cmd.payload.u[0]), cmd.payload.i[2], cmd.payload.i[1]);
				break;
			case 4: {
				// The first index becomes a byte offset into the bound index buffer: a first of 6
				// gives 24.
				const uintptr_t at = uintptr_t(cmd.payload.u[2]) * sizeof(unsigned int);
				OGL_DrawElements(GLenum(cmd.payload.u[0]), cmd.payload.i[1], GL_UNSIGNED_INT,
						 reinterpret_cast<const void*>(at));
				break;
			}
			default:
				break;
			}
		}
		commands.clear();
	}

	if (text && !layers.empty()) {
		// Fonts set their own colours and textures, so the current colour is saved here and
		// restored after the text, with cur_texture rebound.
		float saved[4];
		for (int k = 0; k < 4; ++k)
			saved[k] = context->color[k];
		// Layer by layer, each font choice one batch.
		for (auto& layer : layers)
			for (auto& [choice, calls] : layer) {
				choice.font->begin_multi_draw_range(choice.text_colour, choice.border_colour,
								    choice.alpha);
				for (const font_call_t& call : calls) {
					const unsigned char* b =
						reinterpret_cast<const unsigned char*>(call.text.data());
					choice.font->draw_range(choice.text_colour, choice.border_colour, call.x,
								call.y, b, b + call.text.size(), call.fixed_advance,
								call.wrap_width, call.justification, choice.alpha);
				}
				choice.font->end_multi_draw_range();
			}
		layers.clear();
		// The shader state is put back after the fonts; depth_text picks the depth-tested one.
		if (depth_text)
			OGL_set_legacy_shader(1, 1, 1, 1, 0, 1);
		else
			OGL_setstate_AVIORELBAD(1, 1, 1, 1, 1, 1);
		OGL_Color4f(saved[0], saved[1], saved[2], saved[3]);
		if (cur_texture)
			cur_texture->bind(0, 0);
	}

	if (reset)
		reset_state();
}

void OGL_draw_context::kill()
{
	// Queued commands and text are drawn before the rings are deleted, and the pointers are nulled
	// so that a second kill deletes nothing.
	flush_internal(true, true);
	delete vertices;
	delete indices;
	vertices = nullptr;
	indices = nullptr;
}
