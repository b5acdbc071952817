// The rendering options as loaded: all zero, and published once each as the
// 22 "reno/" tunables, which are the fields themselves.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/OGL/OGL_reno.h"
#include "core/utils/UTL_stat.h"

namespace {

const char* const kNames[] = {"draw_for_05",	    "LOD_bias_rat",	   "draw_objs_06", "draw_vecs_03",
			      "draw_detail_apt_03", "draw_cars_05",	   "draw_planet",  "draw_view_ind",
			      "draw_gload",	    "aniso_filter",	   "comp_texes",   "sloped_runways",
			      "diff_FOV",	    "view_control",	   "default_view", "draw_reflect_water05",
			      "draw_volume_fog01",  "draw_per_pix_liting", "draw_HDR",	   "draw_scattering",
			      "use_bump_maps",	    "use_detail_textures"};

// Nothing in this program has run reno_init.
TEST(RenoAtLoad, EverySettingIsZero)
{
	const reno_class zero;
	EXPECT_EQ(memcmp(&reno, &zero, sizeof reno), 0);
	EXPECT_EQ(reno.LOD_bias_rat, 0.0f);
}

TEST(RenoAtLoad, The22TunablesAreRegisteredOnceAsTheFields)
{
	UTL_stat::init_stats();
	std::map<std::string, int> seen;
	std::map<std::string, UTL_stat*> by_name;
	for (UTL_stat* s : UTL_stat::registered(5)) {
		const std::string name = s->name;
		if (name.rfind("reno/", 0) == 0) {
			++seen[name.substr(5)];
			by_name[name.substr(5)] = s;
		}
	}
	ASSERT_EQ(seen.size(), 22u);
	for (const char* n : kNames)
		EXPECT_EQ(seen[n], 1) << n;

	// A change through the registry is a change of the setting.
	*by_name["comp_texes"]->int_ptr = 3;
	EXPECT_EQ(reno.comp_texes, 3);
	*by_name["LOD_bias_rat"]->float_ptr = 0.5f;
	EXPECT_EQ(reno.LOD_bias_rat, 0.5f);
	EXPECT_EQ(by_name["LOD_bias_rat"]->int_ptr, nullptr);
	reno.aniso_filter = 2;
	EXPECT_EQ(*by_name["aniso_filter"]->int_ptr, 2);
	for (const auto& s : by_name)
		EXPECT_EQ(s.second->type, 5) << s.first;
}

} // namespace
