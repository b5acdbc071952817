#ifndef QTIM_H
#define QTIM_H

// Screen capture and presentation: every frame of the main loop reaches the
// screen through qtim_class::mov_per_frame, exactly once per call. Main
// thread only.

class qtim_class {
public:
	// Ends the frame: presents it (OGL_sbuff).
	void mov_per_frame();
};
extern qtim_class qtim;

#endif
