#ifndef HELP_H
#define HELP_H

// Hover help and the mouse pointer's shape. Widgets under the mouse store
// their help text in `tip_this_frame` while they draw; mouse_help_per_wind
// runs once a frame after the wizard has drawn, and whenever a sub-window
// starts. Main thread only.

#include <string>

class help_class {
public:
	// `sub_window`: the current sub-window, or the one being started.
	void mouse_help_per_wind(int sub_window);

	std::string tip_this_frame; // emptied at the end of every call
	std::string tip_shown;
};
extern help_class help;

#endif
