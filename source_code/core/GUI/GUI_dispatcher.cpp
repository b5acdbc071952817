// The event dispatcher. With no widget controller pushed, every entry finds
// nothing to offer the event to and passes it back at once.

#include "core/GUI/GUI_dispatcher.h"

const gui_event_result gui_pass_it_up = {0, 0};
const gui_event_result gui_ate_it = {1, 1};

int gui_event_dispatcher::event_mouse_down(const click_event_info_t&, int)
{
	return 1;
}

int gui_event_dispatcher::event_mouse_drag(const click_event_info_t&)
{
	return 1;
}

int gui_event_dispatcher::event_mouse_up(const click_event_info_t&)
{
	return 1;
}

void gui_event_dispatcher::event_mouse_move(float, float) {}

int gui_event_dispatcher::event_mouse_wheel(float, float, int)
{
	return 1;
}

int gui_event_dispatcher::event_help_tip(float, float, std::string*)
{
	return 1;
}

int gui_event_dispatcher::event_cursor_adjust(float, float, int*)
{
	return 1;
}
