#ifndef UTL_MAIN_WAIT_H
#define UTL_MAIN_WAIT_H

// Waiting "for ever" on worker threads without ever hanging the main thread:
// the wait runs in slices, and between slices the main thread takes any fatal
// alert a worker raised before it ended (which ends the program in order).
// Off the main thread the wait is a plain wait without limit.

#include "core/utils/UTL_shell.h"

enum { k_main_wait_slice_ms = 100 };

// `try_once(timeout_ms)` makes one attempt and returns true when it succeeded.
template <typename Attempt>
void UTL_main_wait(Attempt try_once)
{
	if (!THREAD_is_inited() || !THREAD_is_main_thread()) {
		while (!try_once(-1)) {
		}
		return;
	}
	while (!try_once(k_main_wait_slice_ms))
		THREAD_check_deferred_alerts();
}

#endif
