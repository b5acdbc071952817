#ifndef OGL_CAMERA_H
#define OGL_CAMERA_H

// The coordinate system of the interface and the end of a frame. The
// interface is drawn in a frame of 1024 by 768 units placed in the window by
// OGL_pix_specs; OGL_viewport loads, through the camera `xcam`, an
// orthographic projection with one unit per window pixel, x right, y up, the
// origin at the window's lower-left corner. OGL_sbuff ends a frame: the
// current colour back to white and a timed buffer swap. Main thread only.

struct WIN_ogl_window;

// Matrix builders (16 floats, column-major): the identity, and the matrices
// glOrtho and glFrustum multiply by.
void setIdentityMatrixf(float* m);
void buildOrthoMatrixf(float* m, float left, float right, float bottom, float top, float near_val, float far_val);
void buildFrustumMatrixf(float* m, float left, float right, float bottom, float top, float near_val, float far_val);

class xcam_class {
public:
	xcam_class();

	void Identity(); // modelview = identity
	void SetupOrtho(float left, float right, float bottom, float top, float near_val, float far_val);
	// A perspective camera and the four side normals of its frustum (or of
	// its middle tenth, for the "perf/kill_clip" and "perf/kill_cull" aids).
	void SetupFrustum(float left, float right, float bottom, float top, float near_val, float far_val);

	unsigned char orthographic; // 1 after SetupOrtho, 0 after SetupFrustum
	float neg_near, neg_far, neg_far2;
	float n_top[3], n_left[3], n_right[3], n_bottom[3]; // side normals
	float o_top, o_left, o_right, o_bottom;		    // orthographic extents
	unsigned char fresh;				    // 1 after static initialisation, cleared by OGL_viewport
	float projection[16];
	float modelview[16];
};
extern xcam_class xcam;

// Loads a projection and the viewport. Type 2: orthographic; type 3:
// perspective (bounds given as tangents of the half angles); other types keep
// the camera. With from_frame set, a type-2 projection covers the frame's
// viewport of `wins` and the window's pixels. With keep_aspect, bottom and top
// follow the pixel rectangle's aspect. Bounds are divided by zoom.
void OGL_viewport(int type, float left, float pixel_x1, float bottom, float pixel_y1, float right, float pixel_x2,
		  float near_val, float top, float pixel_y2, float far_val, float zoom, int keep_aspect,
		  int from_frame);

// Derives the interface frame of `wins` from the window's pixel size (centre,
// margins, viewport, scale 1) and, once a sub-window is open, loads the 2-D
// projection. The argument is not used.
void OGL_pix_specs(int ignored);

// Ends a frame: the current colour becomes white as the palette's monochrome
// modes show it, the current console's window (OGL_sbuff_window) swaps its
// buffers, and the swap's duration is added to xtim.swap_time.
void OGL_sbuff();

// The window OGL_sbuff presents: the shell's current console window. The
// shell points it at its GL windows at start-up (MACIBM_install_handlers);
// null until then, and in programs and tests without the shell, the swap is
// handed no window.
extern WIN_ogl_window* (*OGL_sbuff_window)();

#endif
