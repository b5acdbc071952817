#ifndef HL_THREAD_H
#define HL_THREAD_H

// The shell's thread bookkeeping: which thread is the main (interface) thread,
// and where alerts raised on other threads go.

class exce_class;

void THREAD_init();
int THREAD_is_inited();
int THREAD_is_main_thread();
// Queues a copy of an alert raised off the main thread: warnings (mode 1) and
// fatal alerts (modes 2, 3) in queues of their own. A fatal alert raised on a
// worker ends that worker and does not return.
int THREAD_send_exception(const exce_class& e);

#endif
