#ifndef UTL_SHELL_H
#define UTL_SHELL_H

// The application shell's services that the core calls upwards: the alert,
// the finish-up, starting threads, the main-thread test and the deferred-alert
// check, and the command registry. (The retained toolkit's own asks of the
// shell are its host record, core/GUI/GUI_host.h; the texture manager's
// start-up panel is its hook, core/TEX/tman.h.)
//
// Each is a thin entry here, under its own name, that forwards to a handler.
// The shell installs its handlers at start-up (MACIBM_install_handlers);
// before that, and in programs and tests built without the shell, a plain
// default acts. As with SDL's assertion and log-output handlers, a lower
// layer never calls up into the program above it: it calls these entries.

#include <pthread.h>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The alert

// The alert mode: 0 language picker, 1 warning (returns once acknowledged),
// 2 fatal error (orderly shut-down, exit status 0), 3 fatal error showing the
// source location (exit status 1).
typedef int MACIBM_alert_mode_t;

// The program's one alert. Any text may be empty; `reserved` is always 0.
void __MACIBM_alert(int reserved, const std::string& t1, const std::string& t2, const std::string& t3,
		    const std::string& t4, MACIBM_alert_mode_t mode, const char* file, int line);

// The caller's source file and line.
#define MACIBM_alert(t1, t2, t3, t4, mode) __MACIBM_alert(0, (t1), (t2), (t3), (t4), (mode), __FILE__, __LINE__)

// A failed internal check: a mode-3 alert naming the expression and function.
#define rel_assert(expr)                                                                                               \
	do {                                                                                                           \
		if (!(expr))                                                                                           \
			__MACIBM_alert(                                                                                \
				0,                                                                                     \
				"rel_assert Error! Possibly an out of range vector! Attach the debugger and see "      \
				"who called this!",                                                                    \
				#expr, __func__, "Please report this to Merovan.", 3, __FILE__, __LINE__);             \
	} while (0)

// The location text of an alert: "(" file name without folders ":" line ")".
std::string MACIBM_alert_location(const char* file, int line);
// The alert's box in the log (priority 3, tag "SYS"): a rule, one "| %s" line
// per text and one for the location, and the rule again.
void MACIBM_alert_log_box(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			  const std::string& location);

// ---------------------------------------------------------------------------
// Finish-up

// The shut-down: `full` non-zero the orderly one. Returns when done; the
// caller ends the process.
void MACIBM_finishup(int full);

// ---------------------------------------------------------------------------
// Threads

// Starts fn(arg) on a new thread; all three outputs receive its handle.
// `want_gl` asks for a GL context of the thread's own.
void THREAD_create(void* (*fn)(void*), void* arg, pthread_t* out1, pthread_t* out2, pthread_t* out3, int want_gl);
// Non-zero once the shell's thread layer is up (THREAD_init), 0 before and
// after it went down.
int THREAD_is_inited();
// Non-zero on the thread that brought the thread layer up, 0 elsewhere.
int THREAD_is_main_thread();
// The shell's thread layer marks itself up, on the calling thread (1), or
// down (0).
void THREAD_mark_inited(int up);
// For the main thread between slices of a wait on workers: shows a fatal
// alert a worker raised before it ended. The number of warnings it logged.
int THREAD_check_deferred_alerts();

// ---------------------------------------------------------------------------
// The command registry (`cmnd`)

// Every registered command's path and English description, in registry order.
void cmnd_get_all(std::vector<std::string>& paths, std::vector<std::string>& descriptions);
// The distinct next path components under `prefix`, in order of first
// appearance; a folder component keeps its trailing '/'.
void cmnd_get_cmds_in_path(const std::string& prefix, std::vector<std::string>& out);

// ---------------------------------------------------------------------------
// Handlers

struct MACIBM_handlers {
	void (*alert)(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
		      MACIBM_alert_mode_t mode, const char* file, int line) = nullptr;
	void (*finishup)(int full) = nullptr;
	void (*thread_create)(void* (*fn)(void*), void* arg, pthread_t* out1, pthread_t* out2, pthread_t* out3,
			      int want_gl) = nullptr;
	int (*check_deferred_alerts)() = nullptr;
	void (*cmnd_get_all)(std::vector<std::string>& paths, std::vector<std::string>& descriptions) = nullptr;
	void (*cmnd_get_cmds_in_path)(const std::string& prefix, std::vector<std::string>& out) = nullptr;
};

// Replaces every handler; a null member puts the plain default in its place
// (a default-made record restores them all). Set them while no other thread
// calls the entries: at start-up, or in a test between its threads.
void MACIBM_set_handlers(const MACIBM_handlers& handlers);
// The handlers in force (null members: the plain default).
MACIBM_handlers MACIBM_get_handlers();

// The plain alert. Unattended ("--fps_test" or "--qa_script"): the log box,
// then modes 2 and 3 end the process with status 1. Otherwise the four texts,
// joined by newlines, go to standard error; modes 1 to 3 write the log box;
// mode 2 runs MACIBM_finishup(0) and exits with 0, mode 3 with 1. Modes 0 and
// 1 return.
void MACIBM_plain_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			MACIBM_alert_mode_t mode, const char* file, int line);
// The plain finish-up: the log is written out and its stream closed.
void MACIBM_plain_finishup(int full);

#endif
