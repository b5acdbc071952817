#ifndef OGL_FRAMEBUFFER_H
#define OGL_FRAMEBUFFER_H

// The kind of framebuffer being drawn into: 1 is a linear (sRGB) target, for
// which the legacy shaders convert their colours (GAMMA). The program draws
// only into the window, so it stays 0.
class OGL_framebuffer {
public:
	static inline int mTypeNow = 0;
};

#endif
