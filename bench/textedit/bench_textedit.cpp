// The cost of one keystroke in the text-editing engine (a byte inserted in
// the middle of the text, Backspace, Down) in a 1 KB and a 64 KB text broken
// to a fixed width, against re-breaking the same text with a plain greedy
// loop over the same measurer, in the same run. An edit re-breaks the whole
// text, so the greedy loop is the floor an edit can be compared with. Prints
// Google Benchmark's figures, then a table with both times, their ratio and
// the measurer that ran.
//
// Usage: bench_textedit [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/edit/OGLE.h"

namespace {

// ---------------------------------------------------------------------------
// The measurer: what the host measures and fits with. Only a fixed advance
// exists for now; a measurer over the font system's range measuring and
// forward fitting plugs in by deriving from this class and being returned by
// make_measurer.

class measurer {
public:
	virtual ~measurer() = default;
	virtual std::string name() const = 0;
	virtual float measure(const char* b, const char* e) const = 0;
	// How many bytes from b fit in width.
	virtual int fit(const char* b, const char* e, float width) const = 0;
};

bool continuation(char c)
{
	return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

class fixed_advance : public measurer {
public:
	explicit fixed_advance(float advance) : advance_(advance) {}
	std::string name() const override
	{
		char buf[80];
		std::snprintf(buf, sizeof buf, "fixed advance, %g units per character", advance_);
		return buf;
	}
	float measure(const char* b, const char* e) const override
	{
		int n = 0;
		for (; b < e; ++b)
			n += !continuation(*b);
		return static_cast<float>(n) * advance_;
	}
	int fit(const char* b, const char* e, float width) const override
	{
		const char* p = b;
		float used = 0;
		while (p < e && used + advance_ <= width) {
			used += advance_;
			++p;
			while (p < e && continuation(*p))
				++p;
		}
		return static_cast<int>(p - b);
	}

private:
	float advance_;
};

std::unique_ptr<measurer> make_measurer()
{
	return std::make_unique<fixed_advance>(7.f);
}

const measurer& the_measurer()
{
	static const std::unique_ptr<measurer> m = make_measurer();
	return *m;
}

// ---------------------------------------------------------------------------
// The host: a one-field layout like the text field's, 455 units wide, lines
// 11 high, ten lines in view.

constexpr float k_width = 455;
constexpr float k_line_height = 11;

struct host {
	std::string text;
	float scroll[2] = {0, 0};
	OGLE_Rec* rec = nullptr;
};

host& of(OGLE_Rec* rec)
{
	return *static_cast<host*>(rec->user_data);
}

bool blank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const OGLE_Callbacks k_callbacks = {
	// GetVisibleBounds
	[](OGLE_Rec*, float r[4]) { r[0] = 0, r[1] = 0, r[2] = k_width, r[3] = 10 * k_line_height; },
	// GetLogicalBounds
	[](OGLE_Rec* rec, float r[4]) {
		const host& h = of(rec);
		r[0] = -h.scroll[0], r[1] = -h.scroll[1], r[2] = k_width - h.scroll[0];
		r[3] = 10 * k_line_height - h.scroll[1];
	},
	// SetLogicalHeight
	[](OGLE_Rec*, float) {},
	// ScrollTo
	[](OGLE_Rec* rec, float o[2]) {
		of(rec).scroll[0] = o[0];
		of(rec).scroll[1] = o[1];
	},
	// GetText
	[](OGLE_Rec* rec, const char** b, const char** e) {
		*b = of(rec).text.data();
		*e = *b + of(rec).text.size();
	},
	// ReplaceText
	[](OGLE_Rec* rec, int s, int e, const char* b, const char* be) {
		of(rec).text.replace(s, e - s, b && be ? std::string(b, be) : std::string());
	},
	// GetLineHeight
	[](OGLE_Rec*) { return k_line_height; },
	// MeasureString
	[](OGLE_Rec*, const char* b, const char* e) { return the_measurer().measure(b, e); },
	// FitStringFwd
	[](OGLE_Rec*, const char* b, const char* e, float w) { return the_measurer().fit(b, e, w); },
	// FitStringRev
	[](OGLE_Rec*, const char*, const char*, float) { return 0; },
	// DrawString
	[](OGLE_Rec*, const char*, const char*, float, float) {},
	// DrawSelection
	[](OGLE_Rec*, float*) {},
	// WordBreak
	[](OGLE_Rec*, const char* b, const char* e) {
		while (b < e && blank(*b))
			++b;
		while (b < e && !blank(*b))
			++b;
		return b;
	},
	// MBCS_Next
	[](OGLE_Rec* rec, const char* p) {
		const char* begin = of(rec).text.data();
		const char* end = begin + of(rec).text.size();
		while (p > begin && continuation(*p))
			--p;
		++p;
		while (p < end && continuation(*p))
			++p;
		return p;
	},
	// MBCS_NextPos
	[](OGLE_Rec* rec, int off) {
		const std::string& t = of(rec).text;
		const int n = static_cast<int>(t.size());
		if (off >= n)
			return off + 1;
		++off;
		while (off < n && continuation(t[off]))
			++off;
		return off;
	},
	// MBCS_PrevPos
	[](OGLE_Rec* rec, int off) {
		const std::string& t = of(rec).text;
		if (off <= 0)
			return -1;
		--off;
		while (off > 0 && continuation(t[off]))
			--off;
		return off;
	},
};

// Words of 1 to 9 letters, now and then one with an accented letter, a line
// feed every 60 words or so; exactly `size` bytes.
std::string make_text(size_t size)
{
	std::string t;
	unsigned r = 12345;
	auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
	while (t.size() < size) {
		const unsigned n = 1 + next() % 9;
		for (unsigned i = 0; i < n; ++i)
			t += static_cast<char>('a' + next() % 26);
		if (next() % 10 == 0)
			t += "é";
		t += next() % 60 == 0 ? '\n' : ' ';
	}
	t.resize(size);
	if (t.back() == "é"[0]) // the cut fell inside the last accented letter
		t.back() = 'x';
	return t;
}

// ---------------------------------------------------------------------------
// The baseline: a plain greedy loop over the same measurer.

size_t greedy_break(const std::string& text, float limit, std::vector<int>& starts)
{
	const measurer& m = the_measurer();
	starts.clear();
	starts.push_back(0);
	const char* const b = text.data();
	const char* const e = b + text.size();
	const char* p = b;
	float w = 0;
	while (p < e) {
		const char* s = p;
		while (p < e && (*p == ' ' || *p == '\t'))
			++p;
		if (p < e && *p == '\n') {
			++p;
			if (p < e)
				starts.push_back(static_cast<int>(p - b));
			w = 0;
			continue;
		}
		const char* q = p;
		while (q < e && !blank(*q))
			++q;
		const float word = m.measure(p, q);
		const float add = m.measure(s, p) + word;
		if (w > 0 && w + add > limit) {
			starts.push_back(static_cast<int>(p - b));
			w = word;
		} else {
			w += add;
		}
		p = q;
	}
	return starts.size();
}

// ---------------------------------------------------------------------------
// The benchmarks

struct editor {
	host h;
	explicit editor(size_t size)
	{
		h.text = make_text(size);
		h.rec = OGLE_Create(&k_callbacks, &h);
		OGLE_Repaginate(h.rec);
		int mid = static_cast<int>(h.text.size() / 2);
		while (mid > 0 && continuation(h.text[mid]))
			--mid;
		OGLE_SetSelection(h.rec, mid, mid);
	}
	~editor() { delete h.rec; }
};

using clock_type = std::chrono::steady_clock;

// Times `timed` only; `untimed` puts the text back.
template <typename Timed, typename Untimed>
void time_keys(benchmark::State& state, Timed timed, Untimed untimed)
{
	for (auto _ : state) {
		const auto t0 = clock_type::now();
		timed();
		const auto t1 = clock_type::now();
		untimed();
		state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
	}
}

void bench_insert(benchmark::State& state, size_t size)
{
	editor ed(size);
	time_keys(
		state, [&] { OGLE_Key(ed.h.rec, 'x', 0); }, [&] { OGLE_Key(ed.h.rec, 8, 0); });
}

void bench_backspace(benchmark::State& state, size_t size)
{
	editor ed(size);
	time_keys(
		state, [&] { OGLE_Key(ed.h.rec, 8, 0); }, [&] { OGLE_Key(ed.h.rec, 'x', 0); });
}

void bench_down(benchmark::State& state, size_t size)
{
	editor ed(size);
	time_keys(
		state, [&] { OGLE_Key(ed.h.rec, 31, 0); }, [&] { OGLE_Key(ed.h.rec, 30, 0); });
}

void bench_greedy(benchmark::State& state, size_t size)
{
	const std::string text = make_text(size);
	std::vector<int> starts;
	time_keys(
		state, [&] { benchmark::DoNotOptimize(greedy_break(text, k_width, starts)); }, [] {});
	state.counters["lines"] = static_cast<double>(starts.size());
}

// Keeps each run's time per iteration, in microseconds, by name.
class collecting_reporter : public benchmark::ConsoleReporter {
public:
	std::map<std::string, double> us;
	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& r : runs)
			if (r.run_type == Run::RT_Iteration && !r.error_occurred)
				us[r.run_name.function_name] = r.GetAdjustedRealTime() * to_us(r.time_unit);
		ConsoleReporter::ReportRuns(runs);
	}

private:
	static double to_us(benchmark::TimeUnit u)
	{
		switch (u) {
		case benchmark::kNanosecond:
			return 1e-3;
		case benchmark::kMillisecond:
			return 1e3;
		case benchmark::kSecond:
			return 1e6;
		default:
			return 1;
		}
	}
};

} // namespace

int main(int argc, char** argv)
{
	const std::pair<const char*, size_t> sizes[] = {{"1KB", 1024}, {"64KB", 65536}};
	const std::pair<const char*, void (*)(benchmark::State&, size_t)> keys[] = {
		{"insert", bench_insert}, {"backspace", bench_backspace}, {"down", bench_down}};
	for (auto [sname, size] : sizes) {
		for (auto [kname, fn] : keys)
			benchmark::RegisterBenchmark((std::string("keystroke/") + kname + "/" + sname).c_str(), fn,
						     size)
				->UseManualTime()
				->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark((std::string("greedy_rebreak/") + sname).c_str(), bench_greedy, size)
			->UseManualTime()
			->Unit(benchmark::kMicrosecond);
	}

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	std::printf("measurer: %s; lines broken to %g units\n", the_measurer().name().c_str(), k_width);
	collecting_reporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);

	std::printf("\nmeasurer: %s\n", the_measurer().name().c_str());
	std::printf("%-6s %-10s %14s %18s %8s\n", "text", "keystroke", "engine (us)", "greedy break (us)", "ratio");
	double worst_1k = 0;
	for (auto [sname, size] : sizes) {
		const auto g = reporter.us.find(std::string("greedy_rebreak/") + sname);
		for (auto [kname, fn] : keys) {
			const auto k = reporter.us.find(std::string("keystroke/") + kname + "/" + sname);
			if (k == reporter.us.end() || g == reporter.us.end())
				continue;
			std::printf("%-6s %-10s %14.2f %18.2f %8.4f\n", sname, kname, k->second, g->second,
				    k->second / g->second);
			if (size == 1024 && k->second > worst_1k)
				worst_1k = k->second;
		}
	}
	std::printf("target, one keystroke at 1 KB under 1000 us: %s (slowest %.2f us)\n",
		    worst_1k < 1000 ? "met" : "NOT met", worst_1k);
	benchmark::Shutdown();
	return 0;
}
