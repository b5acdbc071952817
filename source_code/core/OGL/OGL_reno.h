#ifndef OGL_RENO_H
#define OGL_RENO_H

// The rendering options `reno`: cleared at load, with 22 of them published as
// tunables "reno/<name>" (kind 5) that are the fields themselves; start-up
// gives them their working values with reno_init. The installer reads the
// first three and comp_texes; the others are kept for the settings they name.

class reno_class {
public:
	reno_class();

	// The working defaults from the detected capabilities (glExt).
	void reno_init();

	int use_vsync; // preference "_use_vsync1"
	int alias_req; // antialias request, preference "_alias_req"
	int tex_res;   // texture resolution: 0 to 4 reduce to 1/32 .. 1/2, 5 full size

	int draw_for_05;
	float LOD_bias_rat;
	int draw_objs_06;
	int draw_vecs_03;
	int draw_detail_apt_03;
	int draw_cars_05;
	int draw_planet;
	int draw_view_ind;
	int draw_gload;
	int aniso_filter;
	int comp_texes; // prefer compressed texture files
	int sloped_runways;
	int diff_FOV;
	int view_control;
	int default_view;
	int draw_reflect_water05;
	int draw_volume_fog01;
	int draw_per_pix_liting;
	int draw_HDR;
	int draw_scattering;
	int use_bump_maps;
	int use_detail_textures;
};

extern reno_class reno;

#endif
