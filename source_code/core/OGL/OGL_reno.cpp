// The rendering options and their tunables.

#include "core/OGL/OGL_reno.h"

#include <cstring>

#include "core/OGL/OGL_extensions.h"
#include "core/utils/UTL_stat.h"

// The record is cleared before its tunables are registered: both in this
// file's order of static initialisation.
reno_class reno;

reno_class::reno_class()
{
	// Zeroes every field, the three preferences and the tunables alike, so each reads 0 (0.0f for
	// LOD_bias_rat) until reno_init assigns it.
	memset(static_cast<void*>(this), 0, sizeof(*this));
}

namespace {

// The kind passed to every registration below.
const UTL_stat_type k_tunable = 5;

// Each use makes a UTL_stat named _<field> over the field of `reno`, published under
// "reno/<field>"; RENO_TUNABLE(draw_HDR), for example, gives _draw_HDR over &reno.draw_HDR named
// "reno/draw_HDR".
#define RENO_TUNABLE(field) UTL_stat _##field(&reno.field, "reno/" #field, k_tunable);
RENO_TUNABLE(draw_for_05)
RENO_TUNABLE(LOD_bias_rat)
RENO_TUNABLE(draw_objs_06)
RENO_TUNABLE(draw_vecs_03)
RENO_TUNABLE(draw_detail_apt_03)
RENO_TUNABLE(draw_cars_05)
RENO_TUNABLE(draw_planet)
RENO_TUNABLE(draw_view_ind)
RENO_TUNABLE(draw_gload)
RENO_TUNABLE(aniso_filter)
RENO_TUNABLE(comp_texes)
RENO_TUNABLE(sloped_runways)
RENO_TUNABLE(diff_FOV)
RENO_TUNABLE(view_control)
RENO_TUNABLE(default_view)
RENO_TUNABLE(draw_reflect_water05)
RENO_TUNABLE(draw_volume_fog01)
RENO_TUNABLE(draw_per_pix_liting)
RENO_TUNABLE(draw_HDR)
RENO_TUNABLE(draw_scattering)
RENO_TUNABLE(use_bump_maps)
RENO_TUNABLE(use_detail_textures)
#undef RENO_TUNABLE

} // namespace

// diff_FOV, view_control, default_view and the three preferences are not assigned here, so they
// keep their current value, 0 after construction.
void reno_class::reno_init()
{
	// 1 unless the driver is limited to reduced GLSL; it switches on the three shader-heavy
	// effects below.
	const int full_glsl = glExt.limited_glsl ? 0 : 1;
	const int aniso = int(glExt.max_anisotropy);
	// The driver's maximum is truncated to an int and capped at 4: a reported 16 gives 4, 2 gives
	// 2, 0 stays 0.
	aniso_filter = aniso < 4 ? aniso : 4;
	draw_for_05 = 1;
	LOD_bias_rat = 1.0f;
	draw_objs_06 = 1;
	draw_vecs_03 = 1;
	draw_detail_apt_03 = full_glsl;
	draw_cars_05 = 0;
	draw_planet = 1;
	draw_view_ind = 1;
	draw_gload = 1;
	comp_texes = 1;
	sloped_runways = 1;
	draw_reflect_water05 = 0;
	draw_volume_fog01 = full_glsl;
	draw_per_pix_liting = full_glsl;
	draw_HDR = 0;
	draw_scattering = 0;
	use_bump_maps = 1;
	use_detail_textures = 1;
}
