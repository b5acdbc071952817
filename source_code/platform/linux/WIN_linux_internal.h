#ifndef WIN_LINUX_INTERNAL_H
#define WIN_LINUX_INTERNAL_H

// Pieces the Linux platform files share; not part of the platform interface
// (the WIN_*.h headers of source_code/platform).

#include <string>
#include <sys/types.h>
#include <vector>

struct WIN_spawn_options {
	int stdin_fd = -1;	  // the child's standard input; -1: /dev/null
	int stdout_fd = -1;	  // the child's standard output; -1: ours (or /dev/null when quiet)
	bool quiet = false;	  // standard output and error to /dev/null
	bool new_session = false; // the child leads a session of its own
};

// Starts args[0] (searched on PATH unless it holds a '/') with `args`, without
// a shell: no inherited files beyond the three standard ones, default signal
// handling, an empty signal mask. 0 and the child's pid in `pid`, or the errno.
int WIN_spawn(const std::vector<std::string>& args, const WIN_spawn_options& options, pid_t* pid);

// A mountinfo field with the kernel's "\ooo" escapes (a blank is "\040")
// decoded; any other backslash stays.
std::string WIN_mountinfo_decode(const std::string& field);

#endif
