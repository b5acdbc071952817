// The interaction recorder: sources, recording, playback files and the
// per-frame playback step.

#include "core/ui/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/files/xmap.h"
#include "core/ui/hl_globals.h"

interaction_recorder* interaction_recorder::s_instance = nullptr;

namespace {

float now()
{
	// The frame clock is read through an atomic load.
	return xtim.elapsed.load();
}

// The playback file's scanners. A number runs to a blank, tab, line break,
// NUL or the end of the text; a '-' or '+' inside it sets its sign and any
// other character counts as a digit worth its code minus '0'.
bool ends_number(const unsigned char* p, const unsigned char* end)
{
	return p >= end || xmap_is_white(*p);
}

int scan_int(io_file& f)
{
	f.skip_blanks();
	bool negative = false;
	// "-7" reads as -7, and "12" reads as 12.
	if (f.cursor < f.end && *f.cursor == '-') {
		negative = true;
		++f.cursor;
	}
	if (f.cursor < f.end && *f.cursor == '+')
		++f.cursor;
	long long v = 0;
	// Digits stop adding once v reaches 10^12, so v cannot overflow; the clamp then keeps it
	// within int: "99999999999999" reads as 2147483647.
	for (; !ends_number(f.cursor, f.end); ++f.cursor)
		if (v < 1000000000000LL)
			v = v * 10 + (int(*f.cursor) - '0');
	v = negative ? -v : v;
	return int(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

// A decimal number; one beyond a float's range reads as an infinity, which
// the reader refuses.
float scan_float(io_file& f)
{
	f.skip_blanks();
	bool negative = false, in_fraction = false;
	double v = 0, scale = 1;
	// "1.25" reads as 1 + 2 x 0.1 + 5 x 0.01 = 1.25; a '-' or '+' anywhere in the number sets the
	// sign.
	for (; !ends_number(f.cursor, f.end); ++f.cursor) {
		const unsigned char c = *f.cursor;
		if (c == '-')
			negative = true;
		else if (c == '+')
			negative = false;
		else if (c == '.' && !in_fraction)
			in_fraction = true;
		else if (in_fraction)
			v += (int(c) - '0') * (scale /= 10);
		else
			v = v * 10 + (int(c) - '0');
	}
	// The negated comparison also sends an infinite v to this branch.
	if (!(v <= double(std::numeric_limits<float>::max())))
		return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
	return float(negative ? -v : v);
}

int line_of(const io_file& f, const unsigned char* at)
{
	return 1 + int(std::count(f.begin, const_cast<unsigned char*>(at), '\n'));
}

} // namespace

int interaction_int(float value, int lo, int hi)
{
	if (std::isnan(value))
		return lo > 0 ? lo : hi < 0 ? hi : 0;
	// The clamp is done in double, so a float beyond int's range never reaches the int conversion:
	// 1e10 with hi 100 gives 100.
	return int(std::clamp(double(value), double(lo), double(hi)));
}

interaction_recording_source::interaction_recording_source(recording_source_t source) : rec_source(source)
{
	interaction_recorder::instance().register_recording_source(this);
}

interaction_recording_source::~interaction_recording_source()
{
	interaction_recorder::instance().unregister_recording_source(this);
}

void interaction_recording_source::record_interaction(int type, const std::vector<float>& values)
{
	interaction_recorder::instance().record_interaction(this, type, values);
}

interaction_recorder& interaction_recorder::instance()
{
	// Unless s_instance is set first, the recorder is the one without simulator state.
	if (!s_instance)
		s_instance = new interaction_recorder_nonsim;
	return *s_instance;
}

bool interaction_recorder::recording_in_progress() const
{
	return record_start > -1.0f;
}

bool interaction_recorder::playback_in_progress() const
{
	return last_playback_time >= now() || playback_scheduled || sources_pending();
}

bool interaction_recorder::sources_pending() const
{
	for (const interaction_recording_source* source : sources)
		if (source->playback_pending())
			return true;
	return false;
}

void interaction_recorder::register_recording_source(interaction_recording_source* source)
{
	sources.push_back(source);
}

void interaction_recorder::unregister_recording_source(interaction_recording_source* source)
{
	// Erase-remove drops every copy of the pointer, so a source registered twice leaves no entry
	// behind.
	sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void interaction_recorder::record_interaction(interaction_recording_source* source, int type,
					      const std::vector<float>& values)
{
	// Times are relative to record_start: when no recording is running (-1), an event at now() =
	// 10 is stored as 11.
	interactions.push_back({now() - record_start, type, values, source->rec_source});
}

void interaction_recorder::get_interactions_for_subsystem(recording_source_t source, std::list<interaction>& out) const
{
	out.clear();
	for (const interaction& i : interactions)
		if (i.subsystem == source)
			out.push_back(i);
	// std::list::sort is stable, which keeps equal times in their recorded order.
	out.sort([](const interaction& a, const interaction& b) { return a.time < b.time; });
}

bool interaction_recorder::read_interactions_from_file(io_file& f, std::vector<interaction>& out, std::string* error)
{
	// A file with no buffer appends nothing and counts as read.
	if (!f.begin)
		return true;
	while (true) {
		f.skip_white();
		if (f.at_end())
			return true;
		if (*f.cursor == '#') {
			f.skip_to_eol();
			continue;
		}
		unsigned char* const line_start = f.cursor;
		// The start-state reader gets the first look at each line; when it declines, the cursor
		// goes back to the line's start, since it may have moved.
		if (consume_start_state_line_in_playback_file(f))
			continue;
		f.cursor = line_start;
		interaction i;
		i.subsystem = scan_int(f);
		i.time = scan_float(f);
		bool finite = std::isfinite(i.time);
		i.type = scan_int(f);
		const int count = scan_int(f);
		// The name runs to '(', which must be on the record's own line: a
		// record cut short does not swallow the next one.
		while (!f.at_end() && *f.cursor != '(' && !xmap_is_eol(*f.cursor))
			++f.cursor;
		if (f.at_end() || *f.cursor != '(') {
			if (error)
				*error = "line " + std::to_string(line_of(f, line_start)) + ": no '(' in the record";
			return false;
		}
		++f.cursor;
		// A negative count reads no values, and a count of 20 with 3 values on the line reads 3;
		// the rest of the line is skipped below.
		for (int n = 0; n < std::min(count, k_max_values); ++n) {
			f.skip_blanks();
			if (f.at_end() || xmap_is_eol(*f.cursor))
				break;
			i.values.push_back(scan_float(f));
			finite = finite && std::isfinite(i.values.back());
		}
		// A time or a limit that never comes would play never and time
		// out never.
		if (!finite) {
			if (error)
				*error = "line " + std::to_string(line_of(f, line_start)) + ": a number too large";
			return false;
		}
		f.skip_to_eol();
		out.push_back(std::move(i));
	}
}

bool interaction_recorder::load_start_state_from_file(io_file& file, std::string* error)
{
	// The old interactions and playback end are cleared even when the file then fails to read.
	interactions.clear();
	last_playback_time = -1.0f;
	std::vector<interaction> read;
	const bool ok = read_interactions_from_file(file, read, error);
	file.xmap_io_close();
	if (!ok)
		return false;
	// Only a fully read file replaces the interactions and schedules a playback.
	interactions = std::move(read);
	printf("Read in %lu interactions\n", static_cast<unsigned long>(interactions.size()));
	set_start_state();
	playback_scheduled = true;
	// per_frame subtracts 1 each call, so playback begins on the 5th frame after this.
	playback_countdown = 5.0f;
	return true;
}

void interaction_recorder::begin_scheduled_playback()
{
	playback_scheduled = false;
	// With now at 10.0 and records at 0.5 and 2.0, they fall due at 11.5 and 13.0, and
	// last_playback_time becomes 13.0.
	const float start = now() + 1.0f;
	// A playback of no records is over a second from now all the same.
	last_playback_time = start;
	for (interaction& i : interactions) {
		i.time += start;
		last_playback_time = std::max(last_playback_time, i.time);
	}
	printf("Current time: %f\nLast playback time: %f\n", double(now()), double(last_playback_time));
	for (interaction_recording_source* source : sources) {
		std::list<interaction> list;
		get_interactions_for_subsystem(source->rec_source, list);
		printf("Sending %lu interactions to subsystem %d\n", static_cast<unsigned long>(list.size()),
		       source->rec_source);
		source->start_playback(list);
	}
	// Each source keeps its own copies, so the recorder's list is no longer needed.
	interactions.clear();
}

void interaction_recorder::per_frame()
{
	if (playback_scheduled) {
		playback_countdown -= 1.0f;
		if (playback_countdown <= 0.0f)
			begin_scheduled_playback();
	} else if (last_playback_time >= now() || (last_playback_time != -1.0f && sources_pending())) {
		for (interaction_recording_source* source : sources)
			source->playback_per_frame();
	} else if (last_playback_time != -1.0f) {
		// Resetting to -1 makes this branch, and so the callback, run once for each playback.
		last_playback_time = -1.0f;
		if (on_playback_over)
			on_playback_over();
	}
}
