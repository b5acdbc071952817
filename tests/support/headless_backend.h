#ifndef TEST_SUPPORT_HEADLESS_BACKEND_H
#define TEST_SUPPORT_HEADLESS_BACKEND_H

// The window layer's headless backend (platform/window/WIN_backend.h), for
// tests: frames are drawn (and read back by the tests) but never presented,
// the swap and the arrow cursor are only counted, no message box is shown
// (its text goes to standard error); the clock, the window and the event
// queue stay SDL's, so input posted to it reaches the event loop. A test that watches an entry makes a record with its
// own entry in place of the headless one and installs it; the record must outlive its use:
//
//   const WIN_backend g_backend = test_support::headless_backend({.message_box = record_box});
//   ...
//   WIN_use_backend(&g_backend);
//
// Link aviorel_test_headless (LIBS of aviorel_test).

#include "platform/window/WIN_backend.h"

namespace test_support {

// The headless record, with the entries set in `own` in place of its own
// (entries in the record's order, as designated initializers need).
WIN_backend headless_backend(const WIN_backend& own = {});

// Installs the headless record itself.
void use_headless_backend();

// Calls of the headless swap and cursor entries since the program began.
int headless_swaps();
int headless_arrow_calls();

} // namespace test_support

#endif
