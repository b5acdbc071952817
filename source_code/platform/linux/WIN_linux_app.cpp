// The application's quit flag.

#include <atomic>

#include "platform/WIN_app.h"

namespace {

std::atomic<int> s_quitting{0};

} // namespace

void WIN_quit_app()
{
	s_quitting.store(1);
}

int WIN_is_app_done()
{
	return s_quitting.load();
}
