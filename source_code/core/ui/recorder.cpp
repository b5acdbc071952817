// The interaction recorder: sources, recording and the per-frame playback
// step. Reading a playback file is not built yet.

#include "core/ui/recorder.h"

#include <algorithm>
#include <cstdio>

#include "core/ui/hl_globals.h"

interaction_recorder* interaction_recorder::s_instance = nullptr;

namespace {

float now()
{
	return xtim.elapsed.load();
}

} // namespace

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
	return last_playback_time >= now() || playback_scheduled;
}

void interaction_recorder::register_recording_source(interaction_recording_source* source)
{
	sources.push_back(source);
}

void interaction_recorder::unregister_recording_source(interaction_recording_source* source)
{
	sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void interaction_recorder::record_interaction(interaction_recording_source* source, int type,
					      const std::vector<float>& values)
{
	interactions.push_back({now() - record_start, type, values, source->rec_source});
}

void interaction_recorder::get_interactions_for_subsystem(recording_source_t source, std::list<interaction>& out) const
{
	out.clear();
	for (const interaction& i : interactions)
		if (i.subsystem == source)
			out.push_back(i);
	out.sort([](const interaction& a, const interaction& b) { return a.time < b.time; });
}

void interaction_recorder::begin_scheduled_playback()
{
	playback_scheduled = false;
	const float start = now() + 1.0f;
	last_playback_time = -1.0f;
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
	interactions.clear();
}

void interaction_recorder::per_frame()
{
	if (playback_scheduled) {
		playback_countdown -= 1.0f;
		if (playback_countdown <= 0.0f)
			begin_scheduled_playback();
	} else if (last_playback_time >= now()) {
		for (interaction_recording_source* source : sources)
			source->playback_per_frame();
	} else if (last_playback_time != -1.0f) {
		last_playback_time = -1.0f;
	}
}
