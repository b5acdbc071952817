// Reads a file directory into sim_info and prints the number of file versions
// and how long the read took in microseconds, so the benchmark script can
// compare the read (and the whole process) with awk.

#include <chrono>
#include <cstdio>

#include "core/installer/UTL_installer.h"

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s directory.txt\n", argv[0]);
		return 2;
	}
	const auto t0 = std::chrono::steady_clock::now();
	const int result = UTL_read_directory(argv[1], sim_info, ins_src_servers);
	const auto t1 = std::chrono::steady_clock::now();
	size_t versions = 0;
	for (const file_history_struct& h : sim_info.files)
		versions += h.versions.size();
	printf("%zu %lld\n", versions,
	       (long long)std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count());
	return result;
}
