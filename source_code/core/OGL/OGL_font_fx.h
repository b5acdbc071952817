#ifndef OGL_FONT_FX_H
#define OGL_FONT_FX_H

// Font effects: how a rasterised glyph is written into its font's atlas.
// Each effect is three plain functions behind a small record, so the atlas
// code calls them without knowing which effect it has:
//
//   solid    the coverage as it is, one byte a pixel
//   outline  the coverage in channel 0 and a stroked copy in channel 1; the
//            stroke takes over from the fill where they overlap
//   blur     a Gaussian blur of the coverage (for drop shadows), one byte
//   shiny    two bytes: full coverage on the glyph's middle row, handing more
//            of it to channel 1 row by row outwards
//
// The font shader family combines two-channel atlases with the text and
// border colours (BORDER 1). Boxes are int arrays left, bottom, right, top in
// pixels, y up, relative to the pen. Bitmaps arrive bottom row first, passed
// through the coverage gamma, with a pitch equal to their width.

#include <ft2build.h>
#include FT_FREETYPE_H

enum font_fx_type { font_fx_solid = 0, font_fx_outline = 1, font_fx_blur = 2, font_fx_shiny = 3 };

struct OGL_font_fx;

typedef void (*OGL_font_fx_configure_t)(OGL_font_fx* fx, float ratio, int pixel_size);
typedef void (*OGL_font_fx_bounds_t)(const OGL_font_fx* fx, const int* plain_box, const int* stroke_box, int* out_box);
// plain: the glyph's bitmap and its offset inside the box; stroke: the
// stroked bitmap (or null) and its offset; dst: the box's lower-left pixel in
// the atlas; bytes per pixel, atlas row stride in bytes, box width and height.
typedef void (*OGL_font_fx_composite_t)(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y,
					const FT_Bitmap* stroke, int stroke_x, int stroke_y, unsigned char* dst,
					int bytes_per_pixel, int stride, int width, int height);

struct OGL_font_fx {
	int two_channel;    // 1: two bytes per atlas pixel
	float param;	    // the effect's own value (outline ratio, blur sigma, shiny step)
	float stroke_ratio; // above 0: the atlas also strokes each glyph, radius size x scale x this
	int margin_x;	    // set by configure_for_ratio, read by nothing else
	int margin_y;
	OGL_font_fx_configure_t configure_for_ratio;
	OGL_font_fx_bounds_t compute_bounds;
	OGL_font_fx_composite_t composite_bitmap;
};

// Indexed by font_fx_type; every parameter word 0 until a font configures
// its own copy.
extern const OGL_font_fx g_font_fx[4];

void fx_solid_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size);
void fx_solid_compute_bounds(const OGL_font_fx* fx, const int* plain_box, const int* stroke_box, int* out_box);
void fx_solid_composite_bitmap(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y,
			       const FT_Bitmap* stroke, int stroke_x, int stroke_y, unsigned char* dst,
			       int bytes_per_pixel, int stride, int width, int height);

void fx_outline_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size);
void fx_outline_compute_bounds(const OGL_font_fx* fx, const int* plain_box, const int* stroke_box, int* out_box);
void fx_outline_composite_bitmap(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y,
				 const FT_Bitmap* stroke, int stroke_x, int stroke_y, unsigned char* dst,
				 int bytes_per_pixel, int stride, int width, int height);

void fx_blur_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size);
void fx_blur_compute_bounds(const OGL_font_fx* fx, const int* plain_box, const int* stroke_box, int* out_box);
void fx_blur_composite_bitmap(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y,
			      const FT_Bitmap* stroke, int stroke_x, int stroke_y, unsigned char* dst,
			      int bytes_per_pixel, int stride, int width, int height);

void fx_shiny_configure_for_ratio(OGL_font_fx* fx, float ratio, int pixel_size);
void fx_shiny_compute_bounds(const OGL_font_fx* fx, const int* plain_box, const int* stroke_box, int* out_box);
void fx_shiny_composite_bitmap(const OGL_font_fx* fx, const FT_Bitmap* plain, int plain_x, int plain_y,
			       const FT_Bitmap* stroke, int stroke_x, int stroke_y, unsigned char* dst,
			       int bytes_per_pixel, int stride, int width, int height);

#endif
