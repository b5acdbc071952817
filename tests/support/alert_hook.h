#ifndef TEST_SUPPORT_ALERT_HOOK_H
#define TEST_SUPPORT_ALERT_HOOK_H

// Alerts raised by the code under test, seen by the test. With a hook set,
// every alert's four texts, joined by newlines as the message box shows them,
// go to the hook first; then the plain alert acts as always (the log box, and
// the end its mode asks for). Tests of the layers below the shell use it;
// tests of the shell give the window layer's headless backend a message box of
// their own instead (support/headless_backend.h). Header-only, so it links against the layers of the test.

#include <string>

#include "core/utils/UTL_shell.h"

namespace test_support {

namespace alert_hook_detail {

inline void (*&slot())(const std::string&)
{
	static void (*hook)(const std::string&) = nullptr;
	return hook;
}

inline void hooked_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			 MACIBM_alert_mode_t mode, const char* file, int line)
{
	if (auto hook = slot())
		hook(t1 + "\n" + t2 + "\n" + t3 + "\n" + t4);
	MACIBM_plain_alert(t1, t2, t3, t4, mode, file, line);
}

} // namespace alert_hook_detail

// Sends every later alert to `hook`; null restores the plain alert.
inline void set_alert_hook(void (*hook)(const std::string& text))
{
	alert_hook_detail::slot() = hook;
	MACIBM_handlers h = MACIBM_get_handlers();
	h.alert = hook ? alert_hook_detail::hooked_alert : nullptr;
	MACIBM_set_handlers(h);
}

} // namespace test_support

#endif
