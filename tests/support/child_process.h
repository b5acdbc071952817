#ifndef TEST_SUPPORT_CHILD_PROCESS_H
#define TEST_SUPPORT_CHILD_PROCESS_H

// Helper processes of the tests (the HTTP servers): started without a shell,
// killed when the test that started them goes, and always waited for.

#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// The full path of an executable found in $PATH, /usr/sbin or /sbin; empty
// when there is none.
std::string find_executable(const std::string& name);

// Starts argv[0] (a full path) with argv, standard input from /dev/null and
// standard output and error appended to `output`. The child gets SIGKILL if
// the thread that started it ends first, so a crashed test leaves no server
// behind. Returns the child's pid, or -1.
pid_t spawn_child(const std::vector<std::string>& argv, const std::string& output);

// True while the child has not ended (it is reaped when it has).
bool child_running(pid_t pid);

// Sends SIGTERM, waits up to `timeout_ms`, then SIGKILL; always reaps.
void stop_child(pid_t pid, int timeout_ms = 5000);

// A TCP port on 127.0.0.1 where nothing listens, for a server that is not
// there: a socket of this process holds it for the rest of the process,
// bound but never listening, so a connection to it is refused and no other
// process (another test's server) can take it meanwhile. Not for starting a
// server on: it cannot bind the port.
int free_local_port();

// Waits until something accepts connections on 127.0.0.1:`port`, giving up
// when `pid` ends or after `timeout_ms`.
bool wait_for_port(int port, pid_t pid, int timeout_ms);

} // namespace test_support

#endif
