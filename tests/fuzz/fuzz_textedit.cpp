// The text-editing engine under random sequences of keys, typed characters,
// clicks, drags, outside changes, width and view changes, against the
// monospace host of its tests. After every step:
//   - 0 <= start <= end <= length, both on character starts, active end 0 or 1;
//   - the line starts run from 0, strictly increasing, inside the text, on
//     character starts, and every line of more than one character fits the
//     width it was broken to (trailing blanks and its line break aside);
//   - a valid UTF-8 text stays valid when the step brought only valid input;
//   - the engine never called the host outside the text.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ui/edit/OGLE.h"
#include "core/ui/edit/mono_host.h"

namespace {

// With TEXTEDIT_TRACE set, each step and the state after it go to stderr,
// to turn a failing input into a unit test.
const bool tracing = std::getenv("TEXTEDIT_TRACE") != nullptr;

[[noreturn]] void fail(const mono_host& h, const char* what)
{
	std::fprintf(stderr, "textedit fuzz: %s (length %zu, selection %d..%d, active %d)\n", what, h.text.size(),
		     h.rec->sel_start, h.rec->sel_end, h.rec->active_end);
	for (const std::string& f : h.faults)
		std::fprintf(stderr, "  host call outside the text: %s\n", f.c_str());
	std::abort();
}

bool starts_char(const std::string& t, int off)
{
	return off == 0 || off == static_cast<int>(t.size()) || !mono_host::continuation(t[off]);
}

int floor_char(const std::string& t, int off)
{
	while (off > 0 && off < static_cast<int>(t.size()) && mono_host::continuation(t[off]))
		--off;
	return off;
}

bool valid_utf8(const std::string& t)
{
	const auto* p = reinterpret_cast<const unsigned char*>(t.data());
	const auto* e = p + t.size();
	while (p < e) {
		const unsigned c = *p;
		int n;
		unsigned cp, min;
		if (c < 0x80) {
			++p;
			continue;
		} else if ((c & 0xE0) == 0xC0) {
			n = 1, cp = c & 0x1F, min = 0x80;
		} else if ((c & 0xF0) == 0xE0) {
			n = 2, cp = c & 0x0F, min = 0x800;
		} else if ((c & 0xF8) == 0xF0) {
			n = 3, cp = c & 0x07, min = 0x10000;
		} else {
			return false;
		}
		if (e - p <= n)
			return false;
		for (int i = 1; i <= n; ++i) {
			if ((p[i] & 0xC0) != 0x80)
				return false;
			cp = cp << 6 | (p[i] & 0x3F);
		}
		if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
			return false;
		p += n + 1;
	}
	return true;
}

std::string encode(unsigned cp)
{
	std::string s;
	if (cp < 0x80) {
		s += static_cast<char>(cp);
	} else if (cp < 0x800) {
		s += static_cast<char>(0xC0 | cp >> 6);
		s += static_cast<char>(0x80 | (cp & 0x3F));
	} else if (cp < 0x10000) {
		s += static_cast<char>(0xE0 | cp >> 12);
		s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
		s += static_cast<char>(0x80 | (cp & 0x3F));
	} else {
		s += static_cast<char>(0xF0 | cp >> 18);
		s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
		s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
		s += static_cast<char>(0x80 | (cp & 0x3F));
	}
	return s;
}

// One character: mostly letters and blanks, with line breaks and 2-, 3- and
// 4-byte characters.
std::string any_char(FuzzedDataProvider& in)
{
	switch (in.ConsumeIntegralInRange(0, 7)) {
	case 0:
		return encode(in.ConsumeIntegralInRange<unsigned>(0x80, 0x7FF));
	case 1: {
		unsigned cp = in.ConsumeIntegralInRange<unsigned>(0x800, 0xFFFF);
		if (cp >= 0xD800 && cp <= 0xDFFF)
			cp = 0x20AC;
		return encode(cp);
	}
	case 2:
		return encode(in.ConsumeIntegralInRange<unsigned>(0x10000, 0x10FFFF));
	case 3:
		return std::string(1, " \t\n\r\v\f"[in.ConsumeIntegralInRange(0, 5)]);
	default:
		return std::string(1, static_cast<char>(in.ConsumeIntegralInRange('a', 'z')));
	}
}

std::string valid_text(FuzzedDataProvider& in, int max_chars)
{
	std::string s;
	const int n = in.ConsumeIntegralInRange(0, max_chars);
	for (int i = 0; i < n; ++i)
		s += any_char(in);
	return s;
}

float any_coord(FuzzedDataProvider& in)
{
	switch (in.ConsumeIntegralInRange(0, 9)) {
	case 0: {
		const float odd[] = {1e30f, -1e30f, INFINITY, -INFINITY, NAN};
		return odd[in.ConsumeIntegralInRange(0, 4)];
	}
	default:
		return in.ConsumeFloatingPointInRange(-40.f, 140.f);
	}
}

float any_width(FuzzedDataProvider& in)
{
	const float widths[] = {0, -10, 5, 10, 15, 30, 55, 100, 1000, 1e6f};
	return in.ConsumeBool() ? widths[in.ConsumeIntegralInRange(0, 9)] : in.ConsumeFloatingPointInRange(0.f, 300.f);
}

void check(mono_host& h, bool must_stay_valid)
{
	if (!h.faults.empty())
		fail(h, "host call outside the text");
	const int len = static_cast<int>(h.text.size());
	int s = -1, e = -1;
	OGLE_GetSelection(h.rec, &s, &e);
	if (!(0 <= s && s <= e && e <= len))
		fail(h, "selection outside the text");
	if (!starts_char(h.text, s) || !starts_char(h.text, e))
		fail(h, "selection inside a character");
	if (h.rec->active_end != 0 && h.rec->active_end != 1)
		fail(h, "active end");

	const std::vector<int>& ls = h.rec->line_starts;
	if (ls.empty() || ls[0] != 0)
		fail(h, "line starts do not begin at 0");
	for (size_t i = 1; i < ls.size(); ++i) {
		if (ls[i] <= ls[i - 1] || ls[i] >= len)
			fail(h, "line starts not increasing inside the text");
		if (!starts_char(h.text, ls[i]))
			fail(h, "line start inside a character");
	}
	for (size_t i = 0; i < ls.size(); ++i) {
		const int from = ls[i];
		int to = i + 1 < ls.size() ? ls[i + 1] : len;
		const int last = std::max(from, floor_char(h.text, to - 1)); // the line's last character
		if (to > from && (h.text[last] == '\n' || h.text[last] == '\r'))
			to = last;
		for (;;) { // and its trailing blanks
			const int c = std::max(from, floor_char(h.text, to - 1));
			if (to <= from ||
			    !(h.text[c] == ' ' || h.text[c] == '\t' || h.text[c] == '\v' || h.text[c] == '\f'))
				break;
			to = c;
		}
		const char* b = h.text.data();
		if (h.measure(b + from, b + to) > h.advance && h.measure(b + from, b + to) > h.paginated_width) {
			if (tracing)
				std::fprintf(stderr, "line %zu: %d..%d\n", i, from, to);
			fail(h, "a line of several characters is wider than the width");
		}
	}

	if (must_stay_valid && !valid_utf8(h.text))
		fail(h, "valid UTF-8 became invalid");
}

std::string quoted(const std::string& t)
{
	std::string q;
	for (unsigned char c : t) {
		char buf[8];
		if (c >= 0x20 && c < 0x7F && c != '\\')
			q += static_cast<char>(c);
		else
			std::snprintf(buf, sizeof buf, "\\x%02X", c), q += buf;
	}
	return q;
}

void trace(const mono_host& h, const std::string& what)
{
	if (!tracing)
		return;
	std::fprintf(stderr, "%s\n   -> \"%s\" sel %d..%d active %d width %.9g lines", what.c_str(),
		     quoted(h.text).c_str(), h.rec->sel_start, h.rec->sel_end, h.rec->active_end, h.paginated_width);
	for (int l : h.rec->line_starts)
		std::fprintf(stderr, " %d", l);
	std::fprintf(stderr, "\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider in(data, size);
	mono_host h;
	h.text = in.ConsumeBool() ? valid_text(in, 40) : in.ConsumeRandomLengthString(40);
	h.logical_width = any_width(in);
	OGLE_Repaginate(h.rec);
	trace(h, "start");
	check(h, false);

	for (int n = 0; n < 300 && in.remaining_bytes() > 0; ++n) {
		const bool was_valid = valid_utf8(h.text);
		bool valid_input = true;
		const int shift = in.ConsumeBool();
		std::string what;
		auto say = [&](const char* fmt, double a = 0, double b = 0, double c = 0) {
			if (tracing) {
				char buf[200];
				std::snprintf(buf, sizeof buf, fmt, a, b, c);
				what = buf;
			}
		};
		switch (in.ConsumeIntegralInRange(0, 15)) {
		case 0: { // an editing key as the window layer delivers it
			const char keys[] = {1, 4, 8, 127, 28, 29, 30, 31};
			const char k = keys[in.ConsumeIntegralInRange(0, 7)];
			say("Key %g shift %g", k, shift);
			OGLE_Key(h.rec, k, shift);
			break;
		}
		case 1: { // any byte below 0x80
			const char k = static_cast<char>(in.ConsumeIntegralInRange(0, 127));
			say("Key %g shift %g", k, shift);
			OGLE_Key(h.rec, k, shift);
			break;
		}
		case 2: { // a typed character
			const std::string c = any_char(in);
			what = "Key_MBCS \"" + quoted(c) + "\"";
			OGLE_Key_MBCS(h.rec, static_cast<int>(c.size()), c.data(), shift);
			break;
		}
		case 3: {
			const float x = any_coord(in);
			const float y = any_coord(in);
			say("Click %g %g extend %g", x, y, shift);
			OGLE_Click(h.rec, x, y, shift);
			break;
		}
		case 4: {
			const float x = any_coord(in);
			const float y = any_coord(in);
			say("Drag %g %g", x, y);
			OGLE_Drag(h.rec, x, y);
			break;
		}
		case 5: { // a paste or cut from outside, on character starts
			const int len = static_cast<int>(h.text.size());
			const int a = floor_char(h.text, in.ConsumeIntegralInRange(0, len));
			const int b = floor_char(h.text, in.ConsumeIntegralInRange(0, len));
			const std::string bytes = valid_text(in, 6);
			say("ReplaceText %g %g", a, b);
			what += " \"" + quoted(bytes) + "\"";
			OGLE_ReplaceText(h.rec, a, b, bytes.data(), bytes.data() + bytes.size());
			break;
		}
		case 6: { // any change from outside, offsets outside the text too
			const int len = static_cast<int>(h.text.size());
			const int a = in.ConsumeIntegralInRange(-5, len + 5);
			const int b = in.ConsumeIntegralInRange(-5, len + 5);
			const std::string bytes = in.ConsumeRandomLengthString(6);
			say("ReplaceText %g %g", a, b);
			what += " \"" + quoted(bytes) + "\"";
			OGLE_ReplaceText(h.rec, a, b, bytes.data(), bytes.data() + bytes.size());
			valid_input = false;
			break;
		}
		case 7: { // a new width, re-broken or not yet
			h.logical_width = any_width(in);
			const bool now = in.ConsumeBool();
			say("width %g repaginate %g", h.logical_width, now);
			if (now)
				OGLE_Repaginate(h.rec);
			break;
		}
		case 8: // another view and scroll
			h.visible[0] = in.ConsumeFloatingPointInRange(-50.f, 50.f);
			h.visible[1] = in.ConsumeFloatingPointInRange(-50.f, 50.f);
			h.visible[2] = h.visible[0] + in.ConsumeFloatingPointInRange(0.f, 200.f);
			h.visible[3] = h.visible[1] + in.ConsumeFloatingPointInRange(0.f, 60.f);
			h.scroll[0] = in.ConsumeFloatingPointInRange(-500.f, 500.f);
			h.scroll[1] = in.ConsumeFloatingPointInRange(-500.f, 500.f);
			say("view %g,%g scroll ...", h.visible[0], h.visible[1]);
			break;
		case 9: // the host replaces the text behind the engine's back, then re-breaks
			h.text = in.ConsumeBool() ? valid_text(in, 30) : in.ConsumeRandomLengthString(30);
			valid_input = valid_utf8(h.text);
			what = "new text, Repaginate";
			OGLE_Repaginate(h.rec);
			break;
		case 10: {
			const int len = static_cast<int>(h.text.size());
			const int a = in.ConsumeIntegralInRange(-5, len + 5);
			const int b = in.ConsumeIntegralInRange(-5, len + 5);
			say("SetSelection %g %g", a, b);
			OGLE_SetSelection(h.rec, a, b);
			break;
		}
		case 11:
			h.drawn.clear();
			say("Draw caret %g", shift);
			OGLE_Draw(h.rec, shift);
			break;
		case 12: { // bytes that are not one character
			const std::string bytes = in.ConsumeRandomLengthString(6);
			what = "Key_MBCS \"" + quoted(bytes) + "\"";
			OGLE_Key_MBCS(h.rec, static_cast<int>(bytes.size()), bytes.data(), shift);
			valid_input = false;
			break;
		}
		case 13:
			say(shift ? "Repaginate" : "RevealSelection");
			if (shift)
				OGLE_Repaginate(h.rec);
			else
				OGLE_RevealSelection(h.rec);
			break;
		case 14: // a measurer whose fit cuts characters
			h.fit_bytes = !h.fit_bytes;
			say("careless fit %g", h.fit_bytes);
			break;
		case 15: { // a lone byte of 0x80 or above inserts that byte
			const int k = in.ConsumeIntegralInRange(128, 255);
			say("Key %g", k);
			OGLE_Key(h.rec, static_cast<char>(k), shift);
			valid_input = false;
			break;
		}
		}
		trace(h, what);
		check(h, was_valid && valid_input);
	}
	return 0;
}
