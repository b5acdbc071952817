// Matrices, camera, viewport and presentation.

#include "core/OGL/OGL_camera.h"

#include <cmath>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_immediate.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_stat.h"
#include "platform/window/WIN_backend.h"
#include "platform/window/WIN_window.h"

// The one camera: OGL_viewport builds its projection and resets its modelview, then loads both
// into the emulated GL matrices.
xcam_class xcam;

namespace {

// Debug aids read by SetupFrustum: a non-zero value narrows the side normals (kill_cull) or the
// projection (kill_clip) to the middle tenth of the near-plane rectangle.
UTL_stat s_kill_cull("perf/kill_cull", 5, 0.0f);
UTL_stat s_kill_clip("perf/kill_clip", 5, 0.0f);
// How far a cascaded shadow map pulls its near plane towards the camera: a
// constant and a ratio. This program draws no shadows; nothing reads them.
UTL_stat s_csm_pad_near_const("shadow/csm/pad_near_const", 5, 5.0f);
UTL_stat s_csm_pad_near_ratio("shadow/csm/pad_near_ratio", 5, 1.0f);

float clamp(float v, float lo, float hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

// A zero-length vector is left as it is rather than divided by zero.
void normalise(float* v)
{
	const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
	if (len > 0.0f) {
		v[0] /= len;
		v[1] /= len;
		v[2] /= len;
	}
}

// Normalised cross product a × b. out must not share storage with a or b, because out[0] is
// written while a and b are still being read.
void cross(float* out, const float* a, const float* b)
{
	out[0] = a[1] * b[2] - a[2] * b[1];
	out[1] = a[2] * b[0] - a[0] * b[2];
	out[2] = a[0] * b[1] - a[1] * b[0];
	normalise(out);
}

} // namespace

// Null until the shell installs it; until then, OGL_sbuff hands the swap a null window.
WIN_ogl_window* (*OGL_sbuff_window)() = nullptr;

// ---------------------------------------------------------------------------
// Matrix builders

void setIdentityMatrixf(float* m)
{
	// Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
	for (int i = 0; i < 16; ++i)
		m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Column-major, with the translation in elements 12 to 14. For l = 0 and r = 1024, m[0] = 2/1024
// and m[12] = -1, so x = 0 maps to -1 and x = 1024 to +1. Equal bounds divide by zero.
void buildOrthoMatrixf(float* m, float l, float r, float b, float t, float n, float f)
{
	setIdentityMatrixf(m);
	m[0] = 2.0f / (r - l);
	m[5] = 2.0f / (t - b);
	m[10] = -2.0f / (f - n);
	m[12] = -(r + l) / (r - l);
	m[13] = -(t + b) / (t - b);
	m[14] = -(f + n) / (f - n);
}

// m[11] = -1 copies -z into w for the perspective divide; m[15] stays 0.
void buildFrustumMatrixf(float* m, float l, float r, float b, float t, float n, float f)
{
	for (int i = 0; i < 16; ++i)
		m[i] = 0.0f;
	m[0] = 2.0f * n / (r - l);
	m[5] = 2.0f * n / (t - b);
	m[8] = (r + l) / (r - l);
	m[9] = (t + b) / (t - b);
	m[10] = -(f + n) / (f - n);
	m[11] = -1.0f;
	m[14] = -2.0f * f * n / (f - n);
}

// ---------------------------------------------------------------------------
// The camera

xcam_class::xcam_class()
    : orthographic(1), neg_near(0), neg_far(0), neg_far2(0), n_top{}, n_left{}, n_right{}, n_bottom{}, o_top(0),
      o_left(0), o_right(0), o_bottom(0), fresh(1)
{
	// Identity matrices give the camera usable values before the first OGL_viewport.
	setIdentityMatrixf(projection);
	setIdentityMatrixf(modelview);
}

void xcam_class::Identity()
{
	setIdentityMatrixf(modelview);
}

void xcam_class::SetupOrtho(float l, float r, float b, float t, float n, float f)
{
	orthographic = 1;
	buildOrthoMatrixf(projection, l, r, b, t, n, f);
	o_top = t;
	o_left = l;
	o_right = r;
	o_bottom = b;
	neg_near = -n;
	// The planes are stored negated; both setups keep neg_far2 equal to neg_far.
	neg_far = neg_far2 = -f;
}

void xcam_class::SetupFrustum(float l, float r, float b, float t, float n, float f)
{
	orthographic = 0;
	// Middle tenth of each axis: for l = -1 and r = 1, ml = -0.1 and mr = 0.1. Clamping with fmin
	// and fmax keeps the result inside the bounds even when they are given in reversed order.
	const float ml = clamp(l + 0.45f * (r - l), std::fmin(l, r), std::fmax(l, r));
	const float mr = clamp(l + 0.55f * (r - l), std::fmin(l, r), std::fmax(l, r));
	const float mb = clamp(b + 0.45f * (t - b), std::fmin(b, t), std::fmax(b, t));
	const float mt = clamp(b + 0.55f * (t - b), std::fmin(b, t), std::fmax(b, t));

	// With kill_clip set, everything outside that middle rectangle is clipped away.
	if (s_kill_clip.value != 0.0f)
		buildFrustumMatrixf(projection, ml, mr, mb, mt, n, f);
	else
		buildFrustumMatrixf(projection, l, r, b, t, n, f);

	const bool middle = s_kill_cull.value != 0.0f;
	const float cl = middle ? ml : l, cr = middle ? mr : r, cb = middle ? mb : b, ct = middle ? mt : t;
	// Corners of the near-plane rectangle at z = -n, narrowed or not. Each side normal is the
	// cross product of two adjacent corner directions, so it is perpendicular to the side plane
	// through the eye.
	float tl[3] = {cl, ct, -n}, tr[3] = {cr, ct, -n}, bl[3] = {cl, cb, -n}, br[3] = {cr, cb, -n};
	normalise(tl);
	normalise(tr);
	normalise(bl);
	normalise(br);
	cross(n_top, tl, tr);
	cross(n_left, bl, tl);
	cross(n_right, tr, br);
	cross(n_bottom, br, bl);

	neg_near = -n;
	neg_far = neg_far2 = -f;
}

// ---------------------------------------------------------------------------
// Viewport and frame

void OGL_viewport(int type, float left, float px1, float bottom, float py1, float right, float px2, float near_val,
		  float top, float py2, float far_val, float zoom, int keep_aspect, int from_frame)
{
	// Taken from the frame. Once OGL_pix_specs has set vp_x = vp_y = 0 and vp_w, vp_h to the pixel
	// size, this gives one unit per window pixel; right and top take the viewport's width and
	// height.
	if (type == 2 && from_frame) {
		left = wins.vp_x;
		bottom = wins.vp_y;
		right = wins.vp_w;
		top = wins.vp_h;
		px1 = py1 = 0.0f;
		px2 = float(wins.pix_w);
		py2 = float(wins.pix_h);
		near_val = -1.0f;
		far_val = 1.0f;
	}
	// Tangent bounds times near give near-plane extents (0.5 at near 2 becomes 1), and the pixel
	// rectangle is scaled by ui_scale.
	if (type == 3) {
		left *= near_val;
		bottom *= near_val;
		right *= near_val;
		top *= near_val;
		px1 *= wins.ui_scale;
		py1 *= wins.ui_scale;
		px2 *= wins.ui_scale;
		py2 *= wins.ui_scale;
	}
	const float pw = px2 - px1, ph = py2 - py1;
	// For a 1024 by 768 rectangle, top = 1 becomes 0.75.
	if (keep_aspect) {
		bottom *= ph / pw;
		top *= ph / pw;
	}

	OGL_MatrixMode(GL_PROJECTION);
	OGL_LoadIdentity();
	// Other types leave xcam untouched, so its previous projection is the one loaded below.
	if (type == 2)
		xcam.SetupOrtho(left / zoom, right / zoom, bottom / zoom, top / zoom, near_val, far_val);
	else if (type == 3)
		xcam.SetupFrustum(left / zoom, right / zoom, bottom / zoom, top / zoom, near_val, far_val);
	// Pixel values are truncated to whole pixels.
	OGL_Viewport(int(px1), int(py1), int(pw), int(ph));

	// The modelview is reset to identity on every call, so any transform a caller set beforehand
	// is lost.
	xcam.Identity();
	OGL_MatrixMode(GL_PROJECTION);
	OGL_LoadMatrixf(xcam.projection);
	OGL_MatrixMode(GL_MODELVIEW);
	OGL_LoadMatrixf(xcam.modelview);
	xcam.fresh = 0;
}

void OGL_pix_specs(int)
{
	// For a 1280 by 900 window, the margins are x = 128 and y = 132 and the centre x is 640; the
	// centre y stays at 384. A window smaller than 1024 by 768 gets zero margins.
	const float w = float(wins.pix_w), h = float(wins.pix_h);
	wins.ui_scale = 1.0f;
	wins.vp_x = 0.0f;
	wins.vp_y = 0.0f;
	wins.vp_w = w;
	wins.vp_h = h;
	wins.ui_margin_y = std::fmax(h - 768.0f, 0.0f);
	wins.ui_margin_x = std::fmax((w - 1024.0f) * 0.5f, 0.0f);
	wins.ui_cx = w * 0.5f;
	wins.ui_cy = 384.0f;
	if (wins.cur_win == -1) {
		// Start-up, before any sub-window: the frame fills the window.
		wins.ui_margin_x = wins.ui_margin_y = 0.0f;
		return;
	}
	// Type 2 from the frame, zoom 1 and no aspect correction: an orthographic projection from (0,
	// 0) to the window's pixel size.
	OGL_viewport(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0, 1);
}

void OGL_sbuff()
{
	const WIN_backend& backend = WIN_backend_in_use();
	const uint64_t before = backend.clock_us();

	// White is first passed through the palette's monochrome modes, so in red or green mode the
	// current colour becomes that mode's white.
	float white[3] = {1.0f, 1.0f, 1.0f};
	colr.display_modes(white);
	OGL_Color4f(white[0], white[1], white[2], 1.0f);

	WIN_ogl_window_swap(OGL_sbuff_window ? OGL_sbuff_window() : nullptr);

	const uint64_t after = backend.clock_us();
	// Microseconds are converted to seconds; the sum grows across frames, and this code never
	// resets it.
	xtim.swap_time += float(double(after - before) / 1000000.0);
}
