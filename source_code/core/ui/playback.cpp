// The "--playback" test harness: its recording source and file loading.

#include "core/ui/playback.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/UTL_file.h"
#include "core/files/UTL_file_replace.h"
#include "core/files/xmap.h"
#include "core/ui/hl_globals.h"
#include "core/ui/qtim.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_stat.h"
#include "platform/WIN_app.h"
#include "platform/window/WIN_backend.h"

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
bool s_failed = false;
// Modes of the alerts the walk said it expects, in order (-1: any mode).
std::vector<int> s_expected_alerts;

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
		case k_playback_alert:
			break; // taken when the file was loaded
		case k_playback_close:
			if (cons.con_window[0])
				WIN_backend_in_use().post_input(cons.con_window[0], {.kind = WIN_input_kind::close});
			break;
		case k_playback_stats:
			print_statistics();
			break;
		default: {
			const auto it = extra_types().find(i.type);
			if (it != extra_types().end()) {
				it->second(i);
			} else {
				printf("Unknown interaction type: %d\n", i.type);
				fflush(stdout);
			}
		}
		}
	}

	static void print_statistics()
	{
		for (const UTL_stat* st : UTL_stat::registered_all()) {
			const double value = st->float_ptr ? double(*st->float_ptr)
					     : st->int_ptr ? double(*st->int_ptr)
							   : double(st->value);
			printf(k_playback_stat_prefix "kind=%d name=%s value=%g\n", st->type, st->name, value);
		}
		fflush(stdout);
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

namespace {

// A playback file is no bigger than this.
constexpr off_t k_playback_max_bytes = off_t(64) << 20;

// The file `path` names (relative to the working folder), read whole into
// `file`; false with the reason in `why`.
bool read_playback_file(const std::string& path, io_file& file, std::string& why)
{
	why = FILE_why_unreadable(path);
	if (!why.empty())
		return false;
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	struct stat st = {};
	if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
		why = "it could not be opened";
	else if (st.st_size > k_playback_max_bytes)
		why = "it is larger than 64 MiB";
	unsigned char* block = nullptr;
	if (why.empty()) {
		block = static_cast<unsigned char*>(malloc(size_t(st.st_size) + 1));
		if (!block || !err_is_ok(FILE_read_all(fd, block, size_t(st.st_size))))
			why = "it could not be read to its end";
	}
	if (fd >= 0)
		close(fd);
	if (!why.empty()) {
		free(block);
		return false;
	}
	file.adopt_heap_block(block, size_t(st.st_size));
	return true;
}

} // namespace

bool MACIBM_start_playback(const std::string& path)
{
	// Made once, after the window delegates, and kept for the process.
	static playback_source* const source = new playback_source;
	(void)source;
	io_file file;
	std::string why;
	if (!read_playback_file(path, file, why)) {
		fprintf(stderr, "Cannot read the playback file %s: %s\n", path.c_str(), why.c_str());
		return false;
	}
	std::string error;
	interaction_recorder& recorder = interaction_recorder::instance();
	if (!recorder.load_start_state_from_file(file, &error)) {
		fprintf(stderr, "Malformed playback file %s: %s\n", path.c_str(), error.c_str());
		return false;
	}
	// The alerts the walk expects count from start-up on, whenever their
	// records fall due.
	s_expected_alerts.clear();
	for (const interaction& i : recorder.interactions)
		if (i.subsystem == k_playback_source && i.type == k_playback_alert)
			s_expected_alerts.push_back(interaction_int(i.values.empty() ? -1.0f : i.values[0], -1, 3));
	// A walk ends by its quit record (or the program quits by itself), and
	// then no frame follows: frames after its last record would go on for
	// ever, in the main loop or in a window waiting for an answer.
	recorder.on_playback_over = [] {
		playback_fail(k_playback_end_prefix "the playback file ended and the program goes on (a walk ends "
						    "with a 2 quit( ) record, and answers what the program asks)");
	};
	return true;
}

void playback_fail(const std::string& lines)
{
	printf("%s\n", lines.c_str());
	fflush(stdout);
	s_failed = true;
	WIN_quit_app();
}

bool playback_failed()
{
	return s_failed;
}

bool playback_alert_unexpected(int mode, const std::string& text, bool native)
{
	if (!cmdline.has_option("--playback"))
		return false;
	for (auto it = s_expected_alerts.begin(); !native && it != s_expected_alerts.end(); ++it)
		if (*it == -1 || *it == mode) {
			s_expected_alerts.erase(it);
			return false;
		}
	std::string line = std::string(k_playback_alert_prefix) + "mode=" + std::to_string(mode) + " ";
	for (char c : text)
		line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
	s_failed = true;
	printf("%s\n", line.c_str());
	fflush(stdout);
	return true;
}
