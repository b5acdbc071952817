#include "core/ui/hl_thread.h"

#include <atomic>

#include "core/thread/UTL_message_queue.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_exce.h"

namespace {

std::atomic<int> threads_inited{0};
pthread_t main_thread;
UTL_message_queue<exce_class*>* warn_exce = nullptr;
UTL_message_queue<exce_class*>* quit_exce = nullptr;

} // namespace

void THREAD_init()
{
	main_thread = UTL_get_current_thread();
	warn_exce = UTL_message_queue_create<exce_class*>();
	quit_exce = UTL_message_queue_create<exce_class*>();
	threads_inited.store(1);
}

int THREAD_is_inited()
{
	return threads_inited.load();
}

int THREAD_is_main_thread()
{
	return pthread_equal(UTL_get_current_thread(), main_thread) ? 1 : 0;
}

int THREAD_send_exception(const exce_class& e)
{
	if (e.mode == 1) {
		UTL_message_queue_write(warn_exce, new exce_class(e));
		return 0;
	}
	if (e.mode == 2 || e.mode == 3) {
		UTL_message_queue_write(quit_exce, new exce_class(e));
		if (!THREAD_is_main_thread())
			UTL_thread_exit(nullptr);
	}
	return 0;
}
