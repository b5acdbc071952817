#ifndef OGL_FRAMEBUFFER_H
#define OGL_FRAMEBUFFER_H

#include "core/utils/UTL_stat.h"

// The kind of framebuffer being drawn into: 1 is a linear (sRGB) target, for
// which the legacy shaders convert their colours (GAMMA). The program draws
// only into the window, so it stays 0.
class OGL_framebuffer {
public:
	static inline int mTypeNow = 0;
	// "fbo/flush_per_frame": framebuffers flushed this frame. The program
	// draws into no framebuffer object, so nothing flushes one: it stays 0.
	static inline UTL_stat flush_per_frame{"fbo/flush_per_frame", 2, 0.0f};
};

#endif
