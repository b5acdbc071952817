#ifndef RECORDER_H
#define RECORDER_H

// The interaction recorder: a time-stamped list of input events that its
// sources (the GL windows' delegates, source 3) record and play back. The
// installer never starts a recording; a playback file is loaded only by the
// test option "--playback" (core/ui/playback.h). Times are the frame clock's
// elapsed seconds. Main thread only.

#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <vector>

class io_file;

typedef int recording_source_t;

// One input event: `time` relative to the recording's start (absolute once a
// playback is scheduled); `type` the source's kind of event; its arguments.
struct interaction {
	float time;
	int type;
	std::vector<float> values;
	recording_source_t subsystem;
};

// A played value as an int of [lo, hi]: a value beyond them is taken as the
// nearer one (NaN as 0, or the bound nearer 0), so no value of a file can
// overflow what its use computes.
int interaction_int(float value, int lo, int hi);

// Anything whose input can be recorded; registers itself with the recorder.
class interaction_recording_source {
public:
	explicit interaction_recording_source(recording_source_t source);
	// Leaves the recorder, so that no playback reaches a source that is gone.
	virtual ~interaction_recording_source();
	interaction_recording_source(const interaction_recording_source&) = delete;
	interaction_recording_source& operator=(const interaction_recording_source&) = delete;

	virtual void start_playback(std::list<interaction> list) = 0;
	virtual void stop_playback() = 0;
	virtual void playback_per_frame() = 0;
	// Interactions handed over and not played yet.
	virtual bool playback_pending() const { return false; }

	// Appends an event of this source to the recording.
	void record_interaction(int type, const std::vector<float>& values);

	recording_source_t rec_source;
};

class interaction_recorder {
public:
	virtual ~interaction_recorder() = default;

	// The one recorder, made on the first call.
	static interaction_recorder& instance();

	bool recording_in_progress() const;
	// A playback is scheduled, or its last interaction is not yet due, or a
	// source still holds some: a playback ends once every source played its
	// list, so the last records are never dropped.
	bool playback_in_progress() const;
	void register_recording_source(interaction_recording_source* source);
	void unregister_recording_source(interaction_recording_source* source);
	void record_interaction(interaction_recording_source* source, int type, const std::vector<float>& values);
	// Every interaction of one source, in time order (equal times keep their
	// order).
	void get_interactions_for_subsystem(recording_source_t source, std::list<interaction>& out) const;
	// Loads a playback file (every record from the read position on), closes
	// it and schedules the playback 5 frames on. False, with `error` naming
	// the file's line, for a malformed file; nothing is scheduled then.
	bool load_start_state_from_file(io_file& file, std::string* error = nullptr);
	// Appends every record of the file. A record line is: source, time, type,
	// count, a name, '(', then up to 16 values read within the line. False at
	// the first line without '(' or with a number too large for a float
	// (its number and the fault in `error`).
	bool read_interactions_from_file(io_file& file, std::vector<interaction>& out, std::string* error = nullptr);
	// Hands the loaded interactions to the sources, due from a second after now.
	void begin_scheduled_playback();
	// Once a frame, from the start-of-frame hook.
	void per_frame();
	// Called once when a begun playback is over (every source played its
	// list), also one of no records; null: nothing.
	std::function<void()> on_playback_over;

	std::vector<interaction_recording_source*> sources;
	float record_start = -1.0f; // -1: not recording
	std::vector<interaction> interactions;
	bool playback_scheduled = false;
	float playback_countdown = 0.0f; // frames left before a scheduled playback begins
	float last_playback_time = -1.0f;

	// The start state a program would save before a recording and restore
	// before a playback; a line the program takes is not read as a record.
	virtual void write_start_state(std::ofstream& out) = 0;
	virtual bool consume_start_state_line_in_playback_file(io_file& file) = 0;
	virtual void set_start_state() const = 0;
	virtual void playback_finished() {}

	// Values a record may carry; a larger count reads only these.
	static constexpr int k_max_values = 16;

protected:
	interaction_recorder() = default;
	bool sources_pending() const;

private:
	static interaction_recorder* s_instance;
};

// The recorder of a program without simulator state to save or restore.
class interaction_recorder_nonsim : public interaction_recorder {
public:
	void write_start_state(std::ofstream&) override {}
	bool consume_start_state_line_in_playback_file(io_file&) override { return false; }
	void set_start_state() const override {}
};

#endif
