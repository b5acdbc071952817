#ifndef MONO_HOST_H
#define MONO_HOST_H

// A monospace host for the text-editing engine, shared by its tests and its
// fuzz target. Every character (every byte that is not 0x80 to 0xBF)
// advances `advance` units. The host keeps the text in a std::string, the
// visible area and the scroll offset (the logical area is the visible one
// moved back by the scroll and `logical_width` wide), records what is drawn,
// and checks that every call the engine makes stays inside the text: each
// call that does not is written to `faults`.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ui/edit/OGLE.h"

struct mono_host {
	std::string text;
	float visible[4] = {0, 0, 100, 30};
	float scroll[2] = {0, 0};
	float logical_width = 100;
	float line_height = 10;
	float advance = 10;
	float logical_height = -1;
	float paginated_width = -1; // the logical area's width (right minus left) at the last breaking
	// A careless fit: one byte per advance, cutting characters apart.
	bool fit_bytes = false;
	int scroll_calls = 0;
	std::vector<std::string> faults;

	struct drawn_item {
		char kind; // 'S' a line (bytes at x, y), 'R' a selection rectangle or caret
		std::string bytes;
		float r[4];
	};
	std::vector<drawn_item> drawn;

	OGLE_Rec* rec;

	mono_host() : rec(OGLE_Create(&callbacks(), this)) {}
	~mono_host() { delete rec; }
	mono_host(const mono_host&) = delete;
	mono_host& operator=(const mono_host&) = delete;

	static bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
	static bool host_blank(char c)
	{
		return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
	}

	const char* b() const { return text.data(); }
	const char* e() const { return text.data() + text.size(); }
	int len() const { return static_cast<int>(text.size()); }

	void fault(const char* what, long a, long b_)
	{
		char buf[160];
		std::snprintf(buf, sizeof buf, "%s (%ld, %ld) with length %d", what, a, b_, len());
		faults.push_back(buf);
	}
	void check_range(const char* what, const char* from, const char* to)
	{
		if (from < b() || to > e() || from > to)
			fault(what, from - b(), to - b());
	}

	float measure(const char* from, const char* to) const
	{
		int n = 0;
		for (const char* p = from; p < to; ++p)
			n += !continuation(*p);
		return static_cast<float>(n) * advance;
	}

	// The host's multibyte stepping, kept inside the text.
	int next_of(int off) const
	{
		const int n = len();
		while (off > 0 && off < n && continuation(text[off]))
			--off;
		++off;
		while (off < n && continuation(text[off]))
			++off;
		return off;
	}
	int prev_of(int off) const
	{
		if (off <= 0)
			return -1;
		const int n = len();
		if (off > n)
			off = n;
		while (off > 0 && off < n && continuation(text[off]))
			--off;
		if (off > 0)
			--off;
		while (off > 0 && continuation(text[off]))
			--off;
		return off;
	}

	// The logical area: the visible one moved back by the scroll.
	void logical(float r[4]) const
	{
		r[0] = visible[0] - scroll[0];
		r[1] = visible[1] - scroll[1];
		r[2] = r[0] + logical_width;
		r[3] = visible[3] - scroll[1];
	}

	static mono_host& of(OGLE_Rec* rec) { return *static_cast<mono_host*>(rec->user_data); }

	static const OGLE_Callbacks& callbacks()
	{
		static const OGLE_Callbacks cbs = {
			// GetVisibleBounds
			[](OGLE_Rec* rec, float r[4]) {
				for (int i = 0; i < 4; ++i)
					r[i] = of(rec).visible[i];
			},
			// GetLogicalBounds
			[](OGLE_Rec* rec, float r[4]) { of(rec).logical(r); },
			// SetLogicalHeight
			[](OGLE_Rec* rec, float h) {
				of(rec).logical_height = h;
				float r[4];
				of(rec).logical(r);
				of(rec).paginated_width = r[2] - r[0];
			},
			// ScrollTo
			[](OGLE_Rec* rec, float o[2]) {
				mono_host& h = of(rec);
				h.scroll[0] = o[0];
				h.scroll[1] = o[1];
				++h.scroll_calls;
			},
			// GetText
			[](OGLE_Rec* rec, const char** from, const char** to) {
				*from = of(rec).b();
				*to = of(rec).e();
			},
			// ReplaceText
			[](OGLE_Rec* rec, int start, int end, const char* from, const char* to) {
				mono_host& h = of(rec);
				if (start < 0 || end < start || end > h.len()) {
					h.fault("ReplaceText", start, end);
					return;
				}
				if (from && to && to < from) {
					h.fault("ReplaceText bytes", 0, to - from);
					return;
				}
				h.text.replace(start, end - start, from && to ? std::string(from, to) : std::string());
			},
			// GetLineHeight
			[](OGLE_Rec* rec) { return of(rec).line_height; },
			// MeasureString
			[](OGLE_Rec* rec, const char* from, const char* to) {
				mono_host& h = of(rec);
				h.check_range("MeasureString", from, to);
				return h.measure(from, to);
			},
			// FitStringFwd: whole characters whose advance fits, or whole bytes when careless
			[](OGLE_Rec* rec, const char* from, const char* to, float w) {
				mono_host& h = of(rec);
				h.check_range("FitStringFwd", from, to);
				if (h.fit_bytes) {
					const double n = std::floor(static_cast<double>(w) / h.advance);
					if (!(n > 0))
						return 0;
					return n < static_cast<double>(to - from) ? static_cast<int>(n)
										  : static_cast<int>(to - from);
				}
				const char* p = from;
				float used = 0;
				while (p < to && used + h.advance <= w) {
					used += h.advance;
					++p;
					while (p < to && continuation(*p))
						++p;
				}
				return static_cast<int>(p - from);
			},
			// FitStringRev: never called by the engine
			[](OGLE_Rec* rec, const char*, const char*, float) {
				of(rec).fault("FitStringRev", 0, 0);
				return 0;
			},
			// DrawString
			[](OGLE_Rec* rec, const char* from, const char* to, float x, float y) {
				mono_host& h = of(rec);
				h.check_range("DrawString", from, to);
				h.drawn.push_back({'S', std::string(from, to), {x, y, 0, 0}});
			},
			// DrawSelection
			[](OGLE_Rec* rec, float r[4]) {
				of(rec).drawn.push_back({'R', "", {r[0], r[1], r[2], r[3]}});
			},
			// WordBreak: skip blanks, then the word
			[](OGLE_Rec* rec, const char* from, const char* to) {
				mono_host& h = of(rec);
				h.check_range("WordBreak", from, to);
				const char* p = from;
				while (p < to && host_blank(*p))
					++p;
				while (p < to && !host_blank(*p))
					++p;
				return p;
			},
			// MBCS_Next
			[](OGLE_Rec* rec, const char* p) {
				mono_host& h = of(rec);
				if (p < h.b() || p >= h.e()) {
					h.fault("MBCS_Next", p - h.b(), 0);
					return p + 1;
				}
				return h.b() + h.next_of(static_cast<int>(p - h.b()));
			},
			// MBCS_NextPos
			[](OGLE_Rec* rec, int off) {
				mono_host& h = of(rec);
				if (off < 0 || off >= h.len()) {
					h.fault("MBCS_NextPos", off, 0);
					return off + 1;
				}
				return h.next_of(off);
			},
			// MBCS_PrevPos
			[](OGLE_Rec* rec, int off) {
				mono_host& h = of(rec);
				if (off <= 0 || off > h.len()) {
					h.fault("MBCS_PrevPos", off, 0);
					return off - 1;
				}
				return h.prev_of(off);
			},
		};
		return cbs;
	}
};

#endif
