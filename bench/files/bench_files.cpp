// The file layer's side of bench/files/run.sh, and the harness that measures
// both sides the same way.
//   bench_files zip ARCHIVE OUT_DIR   unpacks with zip_to_file
//   bench_files copy SRC DST          copies with copy_file
//   bench_files measure CMD [ARG...]  runs CMD and prints its wall time in
//                                     microseconds and its peak resident
//                                     memory in KiB

#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

#include "core/files/UTL_file.h"
#include "core/files/UTL_zip.h"

extern char** environ;

namespace {

int measure(char** argv)
{
	const auto t0 = std::chrono::steady_clock::now();
	pid_t pid = 0;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
		fprintf(stderr, "cannot start %s\n", argv[0]);
		return 2;
	}
	int status = 0;
	rusage usage{};
	wait4(pid, &status, 0, &usage);
	const auto t1 = std::chrono::steady_clock::now();
	printf("%lld %ld\n", (long long)std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count(),
	       usage.ru_maxrss);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int report(err_code_t err)
{
	if (err_is_ok(err))
		return 0;
	fprintf(stderr, "failed: %s\n", error_str(err).c_str());
	return 1;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 4 && strcmp(argv[1], "zip") == 0)
		return report(zip_to_file(argv[2], argv[3], nullptr, 0));
	if (argc == 4 && strcmp(argv[1], "copy") == 0)
		return report(copy_file(argv[2], argv[3]));
	if (argc >= 3 && strcmp(argv[1], "measure") == 0)
		return measure(argv + 2);
	fprintf(stderr, "usage: %s zip ARCHIVE OUT_DIR | copy SRC DST | measure CMD [ARG...]\n", argv[0]);
	return 2;
}
