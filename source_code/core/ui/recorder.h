#ifndef RECORDER_H
#define RECORDER_H

// The interaction recorder: a time-stamped list of input events that its
// sources (the GL windows' delegates, source 3) record and play back. Nothing
// in the installer starts a recording or loads a playback, so the per-frame
// step finds nothing to do. Times are the frame clock's elapsed seconds. Main
// thread only.

#include <list>
#include <vector>

typedef int recording_source_t;

// One input event: `time` relative to the recording's start (absolute once a
// playback is scheduled); `type` the source's kind of event; its arguments.
struct interaction {
	float time;
	int type;
	std::vector<float> values;
	recording_source_t subsystem;
};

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
	bool playback_in_progress() const;
	void register_recording_source(interaction_recording_source* source);
	void unregister_recording_source(interaction_recording_source* source);
	void record_interaction(interaction_recording_source* source, int type, const std::vector<float>& values);
	// Every interaction of one source, in time order (equal times keep their
	// order).
	void get_interactions_for_subsystem(recording_source_t source, std::list<interaction>& out) const;
	// Hands the loaded interactions to the sources, due from a second after now.
	void begin_scheduled_playback();
	// Once a frame, from the start-of-frame hook.
	void per_frame();

	std::vector<interaction_recording_source*> sources;
	float record_start = -1.0f; // -1: not recording
	std::vector<interaction> interactions;
	bool playback_scheduled = false;
	float playback_countdown = 0.0f; // frames left before a scheduled playback begins
	float last_playback_time = -1.0f;

protected:
	interaction_recorder() = default;

private:
	static interaction_recorder* s_instance;
};

// The recorder of a program without simulator state to save or restore.
class interaction_recorder_nonsim : public interaction_recorder {};

#endif
