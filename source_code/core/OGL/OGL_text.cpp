// The font table and the text calls.

#include "core/OGL/OGL_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The fallback face supplies the characters (Japanese among them) that the
// DejaVu faces lack; the build puts Droid Sans Fallback under this name.
const char* const k_font_fallback_face = "RESOURCE:TT_NewRodin-B.TTF";

namespace {

// One slot per row of k_fonts, in table order, null until font_from_enum builds that font.
OGL_font* s_Font_std = nullptr;
OGL_font* s_Font_bold = nullptr;
OGL_font* s_Font_HUD = nullptr;
OGL_font* s_Font_HUD_sm = nullptr;
OGL_font* s_Font_Banner = nullptr;
OGL_font* s_Font_Oswald42 = nullptr;
OGL_font* s_Font_Oswald36 = nullptr;
OGL_font* s_Font_Oswald24 = nullptr;
OGL_font* s_Font_Oswald20 = nullptr;
OGL_font* s_Font_Oswald18 = nullptr;
OGL_font* s_Font_Oswald16 = nullptr;
OGL_font* s_Font_Oswald14 = nullptr;
OGL_font* s_Font_Oswald12 = nullptr;
OGL_font* s_Font_OswaldLite12 = nullptr;
OGL_font* s_Font_OswaldLite14 = nullptr;
OGL_font* s_Font_OswaldBold24 = nullptr;
OGL_font* s_Font_name = nullptr;
OGL_font* s_Font_name_sha = nullptr;
OGL_font* s_Font_buy_btn = nullptr;
OGL_font* s_Font_desc = nullptr;
OGL_font* s_Font_adv_wxr = nullptr;
OGL_font* s_Font_adv_wxr_sha = nullptr;
OGL_font* s_Font_failure = nullptr;
OGL_font* s_Font_failure_sha = nullptr;
OGL_font* s_Font_failure_btn = nullptr;
OGL_font* s_Font_failure_btn_sha = nullptr;
OGL_font* s_Font_multiplayer = nullptr;
OGL_font* s_Font_multiplayer_sha = nullptr;

// A table row: where the built font is kept, and the range, file, effect, parameter, slant and
// size it is built from.
struct font_def {
	OGL_font** font;
	OGL_font::char_range_t range;
	const char* file;
	font_fx_type effect;
	float effect_param;
	float slant;
	float size;
};

constexpr OGL_font::char_range_t k_digits = OGL_font::char_range_digits;
constexpr OGL_font::char_range_t k_ascii = OGL_font::char_range_ascii;
constexpr OGL_font::char_range_t k_wide = OGL_font::char_range_wide;

// Only numbers 0 and 1 are ever asked for; the others name faces the bundle
// does not carry.
const font_def k_fonts[gui_font_count] = {
	{&s_Font_std, k_wide, "RESOURCE:DejaVuSans.ttf", font_fx_solid, 0.0f, 0.0f, 10.5f},
	{&s_Font_bold, k_wide, "RESOURCE:DejaVuSansBold.ttf", font_fx_solid, 0.0f, 0.0f, 10.5f},
	{&s_Font_HUD, k_digits, "Resources/fonts/tahomabd.ttf", font_fx_outline, 0.01f, 0.0f, 13.0f},
	{&s_Font_HUD_sm, k_ascii, "Resources/fonts/tahomabd.ttf", font_fx_outline, 0.01f, 0.0f, 9.0f},
	{&s_Font_Banner, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_outline, 0.01f, 0.0f, 42.0f},
	{&s_Font_Oswald42, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 42.0f},
	{&s_Font_Oswald36, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 36.0f},
	{&s_Font_Oswald24, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 24.0f},
	{&s_Font_Oswald20, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 20.0f},
	{&s_Font_Oswald18, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 18.0f},
	{&s_Font_Oswald16, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 16.0f},
	{&s_Font_Oswald14, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 14.0f},
	{&s_Font_Oswald12, k_ascii, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 12.0f},
	{&s_Font_OswaldLite12, k_wide, "Resources/fonts/Oswald-Light.otf", font_fx_solid, 0.0f, 0.0f, 12.0f},
	{&s_Font_OswaldLite14, k_wide, "Resources/fonts/Oswald-Light.otf", font_fx_solid, 0.0f, 0.0f, 14.0f},
	{&s_Font_OswaldBold24, k_wide, "Resources/fonts/Oswald-Bold.otf", font_fx_solid, 0.0f, 0.0f, 24.0f},
	{&s_Font_name, k_wide, "Resources/fonts/Candal.ttf", font_fx_solid, 0.0f, 0.0f, 12.0f},
	{&s_Font_name_sha, k_wide, "Resources/fonts/Candal.ttf", font_fx_blur, 0.1f, 0.05f, 12.0f},
	{&s_Font_buy_btn, k_wide, "Resources/fonts/Oswald-Regular.otf", font_fx_solid, 0.0f, 0.0f, 16.0f},
	{&s_Font_desc, k_wide, "Resources/fonts/Oswald-Light.otf", font_fx_solid, 0.0f, 0.0f, 12.0f},
	{&s_Font_adv_wxr, k_wide, "Resources/fonts/Candal.ttf", font_fx_solid, 0.0f, 0.0f, 8.0f},
	{&s_Font_adv_wxr_sha, k_wide, "Resources/fonts/Candal.ttf", font_fx_blur, 0.1f, 0.05f, 8.0f},
	{&s_Font_failure, k_ascii, "Resources/fonts/Candal.ttf", font_fx_solid, 0.0f, 0.0f, 12.0f},
	{&s_Font_failure_sha, k_ascii, "Resources/fonts/Candal.ttf", font_fx_blur, 0.1f, 0.05f, 12.0f},
	{&s_Font_failure_btn, k_ascii, "Resources/fonts/SM.ttf", font_fx_solid, 0.0f, 0.05f, 10.0f},
	{&s_Font_failure_btn_sha, k_ascii, "Resources/fonts/SM.ttf", font_fx_blur, 0.1f, 0.05f, 10.0f},
	{&s_Font_multiplayer, k_wide, "Resources/fonts/Candal.ttf", font_fx_solid, 0.0f, 0.0f, 8.0f},
	{&s_Font_multiplayer_sha, k_wide, "Resources/fonts/Candal.ttf", font_fx_blur, 0.1f, 0.05f, 8.0f},
};

// What the text calls last used: caches of font_from_enum.
OGL_font* tt_font = nullptr;
OGL_font* tt_font_bold = nullptr;

// Calls font_from_enum once; later calls reuse the cached pointer.
OGL_font* standard_font()
{
	if (!tt_font)
		tt_font = font_from_enum(gui_font_std);
	return tt_font;
}

OGL_font* bold_font()
{
	if (!tt_font_bold)
		tt_font_bold = font_from_enum(gui_font_bold);
	return tt_font_bold;
}

} // namespace

// Builds a font on first request and stores it through the row's pointer, so each number loads
// once; numbers outside 0 to gui_font_count - 1 return null.
OGL_font* font_from_enum(gui_font_type number)
{
	if (number < 0 || number >= gui_font_count)
		return nullptr;
	const font_def& d = k_fonts[number];
	if (!*d.font) {
		// Built over the row's character range; clear loads the row's file with its effect,
		// parameter, slant and size, and 1.0f as the last argument.
		OGL_font* f = new OGL_font(d.range);
		f->clear(d.file, d.effect, d.effect_param, d.slant, d.size, 1.0f);
		// Rows 17 to 25 go through post_process and the rest add the fallback face directly;
		// post_process adds that same face at the row's size, so every font built here ends up
		// with the fallback face.
		if (number >= 17 && number <= 25)
			post_process(f, d.size);
		else
			f->add_face(k_font_fallback_face, d.size);
		*d.font = f;
	}
	return *d.font;
}

void post_process(OGL_font* font, float size)
{
	font->add_face(k_font_fallback_face, size);
}

// An unknown style gives font -1 and zeros; every style gets word3 1.0 and word4 -1. Style 3, for
// example, gives font 14, word1 12, word2 0, and words 5 and 6 both 12.
void font_style_from_enum(gui_font_style style, gui_font_style_info* info)
{
	// Word 0, word 1, word 2, words 5 and 6.
	static const int32_t k_styles[gui_font_style_count][4] = {
		{11, 0, 12, 0}, {9, 0, 12, 0}, {14, 0, 12, 0}, {14, 12, 0, 12}, {14, 0, 12, 0}, {9, 0, 12, 0},
	};
	*info = gui_font_style_info{};
	const bool known = style >= 0 && style < gui_font_style_count;
	info->font = known ? k_styles[style][0] : -1;
	info->word1 = known ? k_styles[style][1] : 0;
	info->word2 = known ? k_styles[style][2] : 0;
	info->word3 = 1.0f;
	info->word4 = -1;
	info->word5 = info->word6 = known ? k_styles[style][3] : 0;
}

float OGL_string(int colour, float x, float y, const std::string& text, float wrap, charset_t font, just_t just,
		 float alpha)
{
	// Empty text returns y without building or touching a font.
	if (text.empty())
		return y;
	OGL_font* f;
	float fixed = 0.0f;
	// Charsets 1 to 4 use the bold face, with 2, 3 and 4 passing 6, 8 or 10 as `fixed`; every
	// other value uses the standard face with 0.
	switch (font) {
	case 1:
		f = bold_font();
		break;
	case 2:
		f = bold_font();
		fixed = 6.0f;
		break;
	case 3:
		f = bold_font();
		fixed = 8.0f;
		break;
	case 4:
		f = bold_font();
		fixed = 10.0f;
		break;
	default:
		f = standard_font();
		break;
	}
	const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data());
	// The text goes as a byte range, so it needs no terminator and UTF-8 sequences pass through
	// whole; the same colour fills both colour arguments.
	return f->draw_range(colour, colour, x, y, b, b + text.size(), fixed, wrap, just, alpha);
}

float OGL_measure_string(const std::string& text)
{
	return standard_font()->measure_string(text);
}

float OGL_measure_range(const unsigned char* begin, const unsigned char* end)
{
	return standard_font()->measure_range(begin, end);
}

const unsigned char* OGL_fit_forward(const unsigned char* begin, const unsigned char* end, float width)
{
	return standard_font()->fit_forward(begin, end, width, false);
}

const unsigned char* OGL_fit_reverse(const unsigned char* begin, const unsigned char* end, float width)
{
	return standard_font()->fit_reverse(begin, end, width);
}

float OGL_line_step()
{
	// The array holds 'x' and its terminator, but only the first byte is laid out.
	const unsigned char x[] = "x";
	std::vector<OGL_text_line> lines;
	// One character at the origin with a wrap width of 100; layout_range's result, negated, is the
	// step.
	return -standard_font()->layout_range(0.0f, 0.0f, x, x + 1, 0.0f, 100.0f, 0, &lines);
}

int OGL_count_lines(const std::string& text, float wrap)
{
	// Empty text counts as 0 lines without a layout.
	if (text.empty())
		return 0;
	const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data());
	std::vector<OGL_text_line> lines;
	standard_font()->layout_range(0.0f, 0.0f, b, b + text.size(), 0.0f, wrap, 0, &lines);
	// One OGL_text_line per line the layout produced at this wrap width.
	return int(lines.size());
}

std::string OGL_fit_lines(const std::string& text, float wrap, int max_lines)
{
	// A limit below 1 is raised to 1; text that already fits comes back unchanged.
	max_lines = std::max(max_lines, 1);
	if (OGL_count_lines(text, wrap) <= max_lines)
		return text;
	// Where each character starts, and the text keeping `keep` of them: the
	// first half (rounded up) and the last, the ellipsis between.
	std::vector<size_t> starts;
	// Bytes of the form 10xxxxxx continue a UTF-8 sequence, so only lead bytes are recorded and no
	// cut splits a character.
	for (size_t i = 0; i < text.size(); ++i)
		if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
			starts.push_back(i);
	auto keeping = [&](size_t keep) {
		// With 10 characters and keep 5: head 3 and tail 2, giving the first 3 characters, the
		// ellipsis, then the last 2; keep 0 gives the ellipsis alone.
		const size_t head = keep - keep / 2, tail = keep / 2;
		const size_t head_end = head < starts.size() ? starts[head] : text.size();
		// A tail of 0 takes nothing from the end.
		const size_t tail_begin = tail > 0 ? starts[starts.size() - tail] : text.size();
		return text.substr(0, head_end) + "\u2026" + text.substr(tail_begin);
	};
	// The most characters that still fit: fewer never take more lines.
	size_t lo = 0, hi = starts.size() - 1;
	while (lo < hi) {
		// Rounding mid up keeps lo = mid from looping forever: lo 3 and hi 4 test 4.
		const size_t mid = (lo + hi + 1) / 2;
		if (OGL_count_lines(keeping(mid), wrap) <= max_lines)
			lo = mid;
		else
			hi = mid - 1;
	}
	// When no count fits, lo stays 0 and only the ellipsis is returned.
	return keeping(lo);
}
