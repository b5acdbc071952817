#ifndef HL_THREAD_H
#define HL_THREAD_H

// The shell's thread bootstrap: which thread is the main (interface) thread,
// the worker pool, starting threads inside the exception guard, and where
// alerts raised on other threads go.
//
// Alerts raised off the main thread are deferred: __MACIBM_alert hands them to
// THREAD_send_exception, which queues a copy. A warning (mode 1) returns to the
// worker; a fatal alert (modes 2 and 3) ends the worker at once. The main
// thread picks them up with THREAD_check_deferred_alerts.
//
// Ending a worker unwinds its stack (UTL_thread_exit). Code that runs on a
// worker therefore must not swallow that unwinding: every catch (...) on the
// way starts with UTL_thread_rethrow_exit(), and no fatal alert is raised
// inside a noexcept function (a destructor, for one). Either mistake aborts the
// process.

#include <pthread.h>

#include "core/utils/UTL_shell.h"
#include "platform/window/WIN_window.h"

class exce_class;
class UTL_threadpool;

// The worker pool; null before THREAD_make_workers and after THREAD_shutdown.
extern UTL_threadpool* g_threadpool;

// Makes the calling thread the main thread (THREAD_mark_inited) and sets up
// the deferred-alert queues. Called once by start-up, before any worker
// exists. THREAD_is_inited and THREAD_is_main_thread (core/utils/UTL_shell.h)
// answer from then on.
void THREAD_init();

// Writes the processor count to the log file, then builds g_threadpool and
// the run loop. The pool has workers only where worker threads may load GL
// (the capability flag glExt.threaded_avail): the processor count less one,
// 1 to 32 ("--num_workers=K" counts as K + 1 processors); capability
// detection leaves that off, so the pool is empty. Called once by start-up.
void THREAD_make_workers();

// The shell's THREAD_create: starts fn(arg) on a new thread and returns once
// that thread runs; all three outputs receive its handle. What escapes fn
// becomes a fatal alert of the thread (an allocation failure the
// out-of-memory alert), which ends it. `want_gl`, where worker threads may
// load GL, gives the thread a context shared with GL window 0 and a GL state
// cache of its own, both given up when the thread ends; a context that cannot
// be made or attached turns that off with one warning, and the thread runs
// without GL.
void THREAD_shell_create(void* (*fn)(void*), void* arg, pthread_t* out1, pthread_t* out2, pthread_t* out3, int want_gl);

// Makes a loader context current on the calling thread with the state loader
// threads need (alignment 1, no depth writes, clockwise front faces, back
// faces culled); false when it cannot be attached.
bool MACIBM_set_context_loader(WIN_ogl_context ctx);

// Queues a copy of an alert raised off the main thread, by its mode: a warning
// returns; a fatal alert raised on a worker ends that worker and does not
// return (on the main thread it returns). Other modes are ignored. Before
// THREAD_init and after THREAD_shutdown the alert is raised directly instead.
// The result carries no meaning.
int THREAD_send_exception(const exce_class& e);

// The shell's THREAD_check_deferred_alerts. For the main thread: raises a
// queued fatal alert with __MACIBM_alert, which shows and logs it and ends the
// process as its mode says; writes queued warnings to the log as the alert's
// log box, without showing them. Returns
// the number of warnings written (it does not return while a fatal alert is
// queued). Off the main thread, or while the thread layer is down, it does
// nothing and returns 0.
//
// The contract for main-thread code that waits on workers: a worker may end at
// any time on a fatal alert, so never wait for ever on something a worker has
// to deliver (a queue item, a semaphore unit, a flag). Wait in slices of about
// 100 ms (a read with time-out 100, say) and call this between them, so that a
// worker's fatal alert is shown instead of leaving the program hung. Joining a
// thread is safe: a thread that ended on an alert can be joined. The per-frame
// hook calls it once per frame.
int THREAD_shell_check_deferred_alerts();

// Deletes the pool (joining its workers), tears down the run loop and the
// deferred-alert queues, and marks the thread layer down. Deferred alerts
// still queued are not dropped: they are checked as above first. Called by
// the full shut-down.
void THREAD_shutdown();

#endif
