// The "--playback" test harness: its recording source and file loading.

#include "core/ui/playback.h"

#include <cstdio>
#include <map>

#include "core/files/xmap.h"
#include "core/ui/hl_globals.h"
#include "core/ui/qtim.h"
#include "platform/WIN_app.h"

namespace {

std::map<int, playback_action>& extra_types()
{
	static std::map<int, playback_action> types;
	return types;
}

std::map<int, playback_hold>& hold_types()
{
	static std::map<int, playback_hold> types;
	return types;
}

// A state line was asked for this turn: playback_end_of_frame prints it.
bool s_state_due = false;

playback_state_text s_title = nullptr;
playback_state_text s_focus = nullptr;
playback_state_text s_more = nullptr;

std::string shown(playback_state_text text)
{
	const std::string s = text ? text() : std::string();
	return s.empty() ? std::string("-") : s;
}

// The harness's own source: its records are actions on the program, played
// when due, in time order.
class playback_source : public interaction_recording_source {
public:
	playback_source() : interaction_recording_source(k_playback_source) {}

	void start_playback(std::list<interaction> list) override { pending = std::move(list); }
	void stop_playback() override
	{
		pending.clear();
		holding = false;
	}
	bool playback_pending() const override { return !pending.empty(); }
	void playback_per_frame() override
	{
		const float now = xtim.elapsed.load();
		bool reading = false; // a screenshot or a state line was asked for this turn
		while (!pending.empty() && now >= pending.front().time - 0.01f) {
			const interaction i = pending.front();
			// Both read the frame this turn draws: after either, only more
			// of them play before that frame is presented.
			const bool reads = i.type == k_playback_shot || i.type == k_playback_state;
			if (reading && !reads)
				break;
			const auto hold = hold_types().find(i.type);
			if (hold != hold_types().end()) {
				const bool first = !holding;
				if (first) {
					holding = true;
					held_since = now;
				}
				if (!hold->second(i, first))
					return; // the rest waits
				holding = false;
				pending.pop_front();
				for (interaction& later : pending)
					later.time += now - held_since;
				continue;
			}
			pending.pop_front();
			play(i);
			reading = reading || reads;
		}
	}

private:
	static void play(const interaction& i)
	{
		switch (i.type) {
		case k_playback_shot:
			qtim.screenshot_request = 1;
			break;
		case k_playback_state:
			s_state_due = true; // printed once the frame is drawn
			break;
		case k_playback_quit:
			WIN_quit_app();
			break;
		default: {
			const auto it = extra_types().find(i.type);
			if (it != extra_types().end())
				it->second(i);
			else
				printf("Unknown interaction type: %d", i.type);
		}
		}
	}

	std::list<interaction> pending;
	bool holding = false; // the first record is a hold that is not done
	float held_since = 0;
};

} // namespace

void playback_end_of_frame()
{
	if (!s_state_due)
		return;
	s_state_due = false;
	printf("%s\n", playback_state_line().c_str());
	fflush(stdout);
}

void playback_add_hold_type(int type, playback_hold hold)
{
	hold_types()[type] = hold;
}

void playback_add_type(int type, playback_action action)
{
	extra_types()[type] = action;
}

void playback_set_state_texts(playback_state_text title, playback_state_text focus, playback_state_text more)
{
	s_title = title;
	s_focus = focus;
	s_more = more;
}

std::string playback_state_line()
{
	return std::string(k_playback_state_prefix) + "frame=" + std::to_string(xtim.frame_count) +
	       " win=" + std::to_string(wins.cur_win) + " title=" + shown(s_title) + " focus=" + shown(s_focus) +
	       (s_more && !s_more().empty() ? " " + s_more() : std::string());
}

bool MACIBM_start_playback(const std::string& path)
{
	// Made once, after the window delegates, and kept for the process.
	static playback_source* const source = new playback_source;
	(void)source;
	io_file file;
	if (!file.retry(path, 0, 0)) {
		fprintf(stderr, "Cannot read the playback file %s\n", path.c_str());
		return false;
	}
	std::string error;
	if (!interaction_recorder::instance().load_start_state_from_file(file, &error)) {
		fprintf(stderr, "Malformed playback file %s: %s\n", path.c_str(), error.c_str());
		return false;
	}
	return true;
}
