// The fixed-function look, on shaders: the current colour times up to two
// textures, with the alpha test, fog, lighting, tone mapping and gamma that
// the state asks for. One file serves both stages (VSHADER, FSHADER) and
// compiles as GLSL 1.50 compatibility, 1.20 and 1.10.
//
// Conditions (each 0 or 1 unless said):
//   NUM_TU        0, 1 or 2 textures: u_tex0 at a_texcoord0, u_tex1 at a_texcoord1
//   ALPHA_TEST    0 none; 1 drops alpha below 0.5; 2 drops alpha 0
//   FOG           linear fog with the GL's fog state, by eye distance
//   LIT           one light at the viewer, by a_normal
//   TONE_MAPPING  overbright colours scaled back into range, hue kept
//   GAMMA         display-space colour made linear: rgb ^ u_gamma.x

#if __VERSION__ >= 130
#define ATTRIBUTE in
#if VSHADER
#define VARYING out
#else
#define VARYING in
#endif
#define TEXTURE2D texture
#else
#define ATTRIBUTE attribute
#define VARYING varying
#define TEXTURE2D texture2D
#endif

uniform mat4 u_mvp_matrix;
uniform mat4 u_modelview_matrix;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform vec2 u_gamma; // gamma and its inverse

VARYING vec4 v_color;
#if NUM_TU > 0
VARYING vec2 v_tc0;
#endif
#if NUM_TU > 1
VARYING vec2 v_tc1;
#endif
#if FOG
VARYING float v_eye_depth;
#endif

#if VSHADER

ATTRIBUTE vec4 a_vertex;
ATTRIBUTE vec3 a_normal;
ATTRIBUTE vec4 a_color;
ATTRIBUTE vec2 a_texcoord0;
ATTRIBUTE vec2 a_texcoord1;

void main()
{
	gl_Position = u_mvp_matrix * a_vertex;
	vec4 c = a_color;
#if LIT
	// A zero normal (nothing set one) stays fully lit.
	vec3 n = (u_modelview_matrix * vec4(a_normal, 0.0)).xyz;
	float len = length(n);
	if (len > 0.0)
		c.rgb *= 0.25 + 0.75 * max(n.z / len, 0.0);
#endif
	v_color = c;
#if NUM_TU > 0
	v_tc0 = a_texcoord0;
#endif
#if NUM_TU > 1
	v_tc1 = a_texcoord1;
#endif
#if FOG
	v_eye_depth = abs((u_modelview_matrix * a_vertex).z);
#endif
}

#endif

#if FSHADER

#if __VERSION__ >= 130
out vec4 frag_color;
#define FRAG_COLOR frag_color
#else
#define FRAG_COLOR gl_FragColor
#endif

void main()
{
	vec4 c = v_color;
#if NUM_TU > 0
	c *= TEXTURE2D(u_tex0, v_tc0);
#endif
#if NUM_TU > 1
	c *= TEXTURE2D(u_tex1, v_tc1);
#endif
#if ALPHA_TEST == 1
	if (c.a < 0.5)
		discard;
#elif ALPHA_TEST == 2
	if (c.a <= 0.0)
		discard;
#endif
#if FOG
	float f = gl_Fog.end > gl_Fog.start ? clamp((gl_Fog.end - v_eye_depth) * gl_Fog.scale, 0.0, 1.0) : 1.0;
	c.rgb = mix(gl_Fog.color.rgb, c.rgb, f);
#endif
#if TONE_MAPPING
	c.rgb /= max(1.0, max(c.r, max(c.g, c.b)));
#endif
#if GAMMA
	c.rgb = pow(c.rgb, vec3(u_gamma.x));
#endif
	FRAG_COLOR = c;
}

#endif
