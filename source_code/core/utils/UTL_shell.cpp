// The shell's services as the lower layers see them: the entries, the handler
// table behind them and the plain defaults.
//
// Sections:
//   Handlers          the table and its setters
//   Plain defaults    what acts until the shell installs its own
//   Entries           the thin entries, one per service

#include "core/utils/UTL_shell.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"

// ---------------------------------------------------------------------------
// Handlers

namespace {

// Each handler on its own, so that a reader on any thread sees a whole one.
std::atomic<decltype(MACIBM_handlers::alert)> h_alert{nullptr};
// A null handler means the entry below falls back to its plain default.
std::atomic<decltype(MACIBM_handlers::finishup)> h_finishup{nullptr};
std::atomic<decltype(MACIBM_handlers::thread_create)> h_thread_create{nullptr};
std::atomic<decltype(MACIBM_handlers::check_deferred_alerts)> h_check_deferred_alerts{nullptr};
std::atomic<decltype(MACIBM_handlers::cmnd_get_all)> h_cmnd_get_all{nullptr};
std::atomic<decltype(MACIBM_handlers::cmnd_get_cmds_in_path)> h_cmnd_get_cmds_in_path{nullptr};

// The thread layer's state: written by the main thread, read by every thread.
std::atomic<int> s_threads_inited{0};
// Value-initialised until THREAD_mark_inited(1) records the calling thread.
std::atomic<pthread_t> s_main_thread{};

} // namespace

// The six handlers are stored one at a time, so a caller running during this call can see some old
// handlers and some new ones.
void MACIBM_set_handlers(const MACIBM_handlers& h)
{
	h_alert.store(h.alert);
	h_finishup.store(h.finishup);
	h_thread_create.store(h.thread_create);
	h_check_deferred_alerts.store(h.check_deferred_alerts);
	h_cmnd_get_all.store(h.cmnd_get_all);
	h_cmnd_get_cmds_in_path.store(h.cmnd_get_cmds_in_path);
}

// A test can keep this record and pass it back to MACIBM_set_handlers to restore the handlers it
// replaced.
MACIBM_handlers MACIBM_get_handlers()
{
	MACIBM_handlers h;
	h.alert = h_alert.load();
	h.finishup = h_finishup.load();
	h.thread_create = h_thread_create.load();
	h.check_deferred_alerts = h_check_deferred_alerts.load();
	h.cmnd_get_all = h_cmnd_get_all.load();
	h.cmnd_get_cmds_in_path = h_cmnd_get_cmds_in_path.load();
	return h;
}

// ---------------------------------------------------------------------------
// Plain defaults

void MACIBM_alert_log_box(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			  const std::string& location)
{
	static const char* const rule =
		"+-------------------------------------------------------------------------------";
	aviorel_log_write(3, "SYS", "%s", rule);
	// The location is printed as a fifth line, after the four texts.
	for (const std::string* t : {&t1, &t2, &t3, &t4, &location})
		aviorel_log_write(3, "SYS", "| %s", t->c_str());
	aviorel_log_write(3, "SYS", "%s", rule);
}

std::string MACIBM_alert_location(const char* file, int line)
{
	std::string name = file ? file : "";
	const size_t slash = name.rfind('/');
	if (slash != std::string::npos)
		name = name.substr(slash + 1);
	return "(" + name + ":" + std::to_string(line) + ")";
}

void MACIBM_plain_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			MACIBM_alert_mode_t mode, const char* file, int line)
{
	const std::string location = MACIBM_alert_location(file, line);
	// In an unattended run nothing is printed to stderr and the box is logged for every mode.
	// Modes 2 and 3 exit with status 1 without running the finish-up.
	if (cmdline.has_option("--fps_test") || cmdline.has_option("--qa_script")) {
		MACIBM_alert_log_box(t1, t2, t3, t4, location);
		aviorel_log_flush();
		if (mode == 2 || mode == 3)
			exit(1);
		return;
	}
	fprintf(stderr, "%s\n%s\n%s\n%s\n", t1.c_str(), t2.c_str(), t3.c_str(), t4.c_str());
	fflush(stderr);
	// Mode 0 only prints the texts; it logs nothing.
	if (mode == 0)
		return;
	MACIBM_alert_log_box(t1, t2, t3, t4, location);
	// The log is flushed before the finish-up or the exit, so the box reaches the file even if the
	// process ends here.
	aviorel_log_flush();
	if (mode == 2 || mode == 3) {
		MACIBM_finishup(0);
		exit(mode == 2 ? 0 : 1);
	}
}

void MACIBM_plain_finishup(int)
{
	aviorel_dump_log_to_disk();
	xer.close();
}

// ---------------------------------------------------------------------------
// Entries

void __MACIBM_alert(int, const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
		    MACIBM_alert_mode_t mode, const char* file, int line)
{
	// The handler is loaded once, so the function that is tested is the same one that is called.
	if (auto h = h_alert.load())
		h(t1, t2, t3, t4, mode, file, line);
	else
		MACIBM_plain_alert(t1, t2, t3, t4, mode, file, line);
}

void MACIBM_finishup(int full)
{
	if (auto h = h_finishup.load())
		h(full);
	else
		MACIBM_plain_finishup(full);
}

void THREAD_create(void* (*fn)(void*), void* arg, pthread_t* out1, pthread_t* out2, pthread_t* out3, int want_gl)
{
	if (auto h = h_thread_create.load())
		h(fn, arg, out1, out2, out3, want_gl);
	else
		UTL_thread_create(fn, arg, out1, out2, out3);
}

int THREAD_is_inited()
{
	return s_threads_inited.load();
}

int THREAD_is_main_thread()
{
	// Before any thread is marked as the main thread, this compares against a value-initialised
	// pthread_t.
	return pthread_equal(UTL_get_current_thread(), s_main_thread.load()) ? 1 : 0;
}

void THREAD_mark_inited(int up)
{
	// The main thread is stored before the flag, so a thread that sees the flag set also finds the
	// main thread recorded.
	if (up)
		s_main_thread.store(UTL_get_current_thread());
	s_threads_inited.store(up ? 1 : 0);
}

int THREAD_check_deferred_alerts()
{
	auto h = h_check_deferred_alerts.load();
	// With no handler, there are no deferred alerts and the result is a count of 0.
	return h ? h() : 0;
}

void cmnd_get_all(std::vector<std::string>& paths, std::vector<std::string>& descriptions)
{
	// The outputs are cleared first, so without a handler the caller gets empty lists, and a
	// handler always fills empty vectors.
	paths.clear();
	descriptions.clear();
	if (auto h = h_cmnd_get_all.load())
		h(paths, descriptions);
}

void cmnd_get_cmds_in_path(const std::string& prefix, std::vector<std::string>& out)
{
	out.clear();
	if (auto h = h_cmnd_get_cmds_in_path.load())
		h(prefix, out);
}
