// Text: glyph quads from the font atlas in the current colour. One file serves
// both stages (VSHADER, FSHADER) and compiles as GLSL 1.50 compatibility, 1.20
// and 1.10.
//
//   BORDER 0  the atlas is one channel (GL_ALPHA): the glyph's coverage in .a;
//             out comes the current colour with that coverage as alpha.
//   BORDER 1  the atlas has two channels (GL_RG): .r the glyph's coverage,
//             .g its outline's, the glyph included; the border colour comes in
//             a_texcoord1. Out comes a premultiplied colour, the glyph over its
//             border, for glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA).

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
uniform sampler2D u_tex;

VARYING vec4 v_color;
VARYING vec2 v_tc;
#if BORDER
VARYING vec4 v_border;
#endif

#if VSHADER

ATTRIBUTE vec4 a_vertex;
ATTRIBUTE vec4 a_color;
ATTRIBUTE vec2 a_texcoord0;
#if BORDER
ATTRIBUTE vec4 a_texcoord1;
#endif

void main()
{
	gl_Position = u_mvp_matrix * a_vertex;
	v_color = a_color;
	v_tc = a_texcoord0;
#if BORDER
	v_border = a_texcoord1;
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
	vec4 t = TEXTURE2D(u_tex, v_tc);
#if BORDER
	vec4 glyph = vec4(v_color.rgb * v_color.a, v_color.a) * t.r;
	vec4 edge = vec4(v_border.rgb * v_border.a, v_border.a) * t.g;
	FRAG_COLOR = glyph + edge * (1.0 - glyph.a);
#else
	FRAG_COLOR = vec4(v_color.rgb, v_color.a * t.a);
#endif
}

#endif
