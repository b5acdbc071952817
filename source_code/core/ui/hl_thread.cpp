// The shell's thread bootstrap.
//
// Sections:
//   State              main thread, deferred-alert queues, the pool
//   Bookkeeping        THREAD_init
//   Starting threads   THREAD_shell_create and the new thread's entry with its guard
//   Deferred alerts    THREAD_send_exception, THREAD_shell_check_deferred_alerts
//   Pool and shut-down THREAD_make_workers, THREAD_shutdown

#include "core/ui/hl_thread.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/memory/UTL_memory.h"
#include "core/thread/UTL_message_queue.h"
#include "core/thread/UTL_thread.h"
#include "core/thread/UTL_threadpool.h"
#include "core/ui/hl_alert.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_exce.h"
#include "core/utils/UTL_log.h"
#include "core/ui/hl_cons.h"
#include "core/utils/UTL_shell_globals.h"
#include "platform/window/WIN_window.h"

// ---------------------------------------------------------------------------
// State

UTL_threadpool* g_threadpool = nullptr;

namespace {

typedef UTL_message_queue<exce_class*> exce_queue;

// Deferred alerts: warnings, and fatal ones. The pointers change only on the
// main thread (THREAD_init, THREAD_shutdown), under `exce_lock`, which every
// writer holds too, so a worker still running at shut-down never writes into
// a queue that is being torn down.
int exce_lock = 0;
exce_queue* warn_exce = nullptr;
exce_queue* quit_exce = nullptr;

// GL objects loaded on worker threads: a capability detection reports (it
// always leaves it off, so no thread gets a GL context and the pool stays
// empty).
bool threaded_gl_available()
{
	return glExt.threaded_avail != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Bookkeeping

void THREAD_init()
{
	{
		UTL_critical_section_guard guard(&exce_lock);
		if (!warn_exce)
			warn_exce = UTL_message_queue_create<exce_class*>();
		if (!quit_exce)
			quit_exce = UTL_message_queue_create<exce_class*>();
	}
	THREAD_mark_inited(1);
}

// ---------------------------------------------------------------------------
// Starting threads

namespace {

// Lives on the creator's stack: the new thread copies what it needs and then
// signals, after which the record may go.
struct thread_start {
	void* (*fn)(void*);
	void* arg;
	UTL_message_queue<void*>* started; // one-shot handshake
	int want_gl;			   // cleared by the thread when the context would not attach
	WIN_ogl_context loader;		   // the thread's GL context, shared with window 0
};

// A GL thread's context and state cache, given up however the thread ends
// (a fatal alert ends it by unwinding).
struct thread_gl {
	bool cache = false;
	WIN_ogl_context loader = nullptr;
	~thread_gl()
	{
		if (cache)
			OGL_cleanup_ctx_for_thread();
		if (loader) {
			WIN_ogl_thread_done();
			WIN_ogl_context_destroy(loader);
		}
	}
};

void* THREAD_launch(void* record)
{
	thread_start* start = static_cast<thread_start*>(record);
	thread_gl gl;
	if (start->want_gl) {
		gl.loader = start->loader;
		if (!MACIBM_set_context_loader(start->loader))
			start->want_gl = 0;
		OGL_setup_ctx_for_thread(nullptr);
		gl.cache = true;
	}
	void* (*const fn)(void*) = start->fn;
	void* const arg = start->arg;
	UTL_message_queue_write(start->started, static_cast<void*>(nullptr));

	try {
		return fn(arg);
	} catch (exce_class& e) {
		e.MakeFatal();
		THREAD_send_exception(e);
	} catch (std::bad_alloc&) {
		UTL_total_mem_fail_msg();
	} catch (std::exception& e) {
		THREAD_send_exception(
			exce_class("Caught an unhandled C++ exception", e.what(), "", "", __FILE__, __LINE__, 3));
	} catch (...) {
		UTL_thread_rethrow_exit(); // the thread is being ended: let it go
		THREAD_send_exception(
			exce_class("Caught an unhandled unknown exception", "", "", "", __FILE__, __LINE__, 3));
	}
	return nullptr;
}

// Tears the handshake queue down however the creator leaves THREAD_create
// (a failed start ends a creator that is itself a worker).
struct start_queue_owner {
	UTL_message_queue<void*>* q;
	~start_queue_owner() { UTL_message_queue_destroy(q); }
};

} // namespace

void THREAD_shell_create(void* (*fn)(void*), void* arg, pthread_t* out1, pthread_t* out2, pthread_t* out3, int want_gl)
{
	WIN_ogl_context loader = nullptr;
	if (!threaded_gl_available())
		want_gl = 0;
	if (want_gl) {
		loader = cons.cons_make_loader();
		if (!loader) {
			want_gl = 0;
			glExt.threaded_ogl_failed();
		}
	}
	thread_start start{fn, arg, UTL_message_queue_create<void*>(), want_gl, loader};
	start_queue_owner owner{start.started};
	UTL_thread_create(THREAD_launch, &start, out1, out2, out3);
	UTL_message_queue_read(start.started, -1);
	if (loader && !start.want_gl)
		glExt.threaded_ogl_failed();
}

bool MACIBM_set_context_loader(WIN_ogl_context ctx)
{
	if (!WIN_ogl_context_attach_to_thread(ctx))
		return false;
	OGL_extensions& g = glExt;
	g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	g.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	g.glDepthMask(GL_FALSE);
	g.glFrontFace(GL_CW);
	g.glEnable(GL_CULL_FACE);
	g.glCullFace(GL_BACK);
	return true;
}

// ---------------------------------------------------------------------------
// Deferred alerts

namespace {

// The alert's own log box, for a deferred alert that is not shown.
void write_log_box(const exce_class& e)
{
	MACIBM_alert_log_box(e.t1, e.t2, e.t3, e.t4, MACIBM_alert_location(e.file, e.line));
}

// Logs and deletes every alert left in a queue; returns how many there were.
int log_and_drain(exce_queue* q)
{
	int n = 0;
	while (exce_class* e = UTL_message_queue_read(q, 0)) {
		write_log_box(*e);
		delete e;
		++n;
	}
	return n;
}

} // namespace

int THREAD_send_exception(const exce_class& e)
{
	if (e.mode != 1 && e.mode != 2 && e.mode != 3)
		return 0;
	const bool fatal = e.mode != 1;
	std::unique_ptr<exce_class> copy(new exce_class(e));
	{
		UTL_critical_section_guard guard(&exce_lock);
		if (exce_queue* q = fatal ? quit_exce : warn_exce) {
			UTL_message_queue_write(q, copy.get());
			copy.release();
		}
	}
	if (copy) {
		// The thread layer is down: every caller counts as the main thread,
		// so the alert is raised directly.
		__MACIBM_alert(0, e.t1, e.t2, e.t3, e.t4, e.mode, e.file, e.line);
		return 0;
	}
	if (fatal && !THREAD_is_main_thread())
		UTL_thread_exit(nullptr);
	return 0;
}

int THREAD_shell_check_deferred_alerts()
{
	if (!THREAD_is_inited() || !THREAD_is_main_thread() || !warn_exce)
		return 0;
	const int warnings = log_and_drain(warn_exce);
	if (exce_class* queued = UTL_message_queue_read(quit_exce, 0)) {
		const exce_class e(*queued);
		delete queued;
		__MACIBM_alert(0, e.t1, e.t2, e.t3, e.t4, e.mode, e.file, e.line);
	}
	if (warnings > 0)
		aviorel_log_flush();
	return warnings;
}

// ---------------------------------------------------------------------------
// Pool and shut-down

void THREAD_make_workers()
{
	int n = UTL_count_processors();
	xer_printf("CPU count        : %d\n", n);
	if (cmdline.has_option("--num_workers"))
		n = atoi(cmdline.get_option("--num_workers").c_str()) + 1;
	const int size = threaded_gl_available() ? std::clamp(n - 1, 1, 32) : 0;
	if (!g_threadpool)
		g_threadpool = new UTL_threadpool(size);
	UTL_runloop_init();
}

void THREAD_shutdown()
{
	delete g_threadpool;
	g_threadpool = nullptr;
	UTL_runloop_shutdown();

	THREAD_shell_check_deferred_alerts();
	// Down before the queues go: from here on an alert on any thread is
	// raised directly, never handed to a queue that is gone.
	THREAD_mark_inited(0);
	exce_queue* warn = nullptr;
	exce_queue* quit = nullptr;
	{
		UTL_critical_section_guard guard(&exce_lock);
		std::swap(warn, warn_exce);
		std::swap(quit, quit_exce);
	}
	// Whatever a still-running thread queued since the check is logged.
	for (exce_queue* q : {warn, quit}) {
		if (q && log_and_drain(q) > 0)
			aviorel_log_flush();
		UTL_message_queue_destroy(q);
	}
	xer_write("Clean exit from threads.\n");
}
