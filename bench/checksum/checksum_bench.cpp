// Runs the checksum pass over a folder against a file directory, calling the
// pass once per frame at the wizard's pace, and prints every file's signature
// ("md5  path", as md5sum prints it), then the throughput and peak memory.
//
//   checksum_bench FOLDER/ directory.txt [fps]

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

#include "app/Installer-f/ins_common.h"
#include "core/installer/UTL_installer.h"
#include "core/utils/APP_settings.h"

int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: %s FOLDER/ directory.txt [fps]\n", argv[0]);
		return 2;
	}
	dest_dir_path = argv[1];
	if (dest_dir_path.back() != '/')
		dest_dir_path += '/';
	const int fps = argc > 3 ? atoi(argv[3]) : 30;
	if (UTL_read_directory(argv[2], sim_info, ins_src_servers) != 0) {
		fprintf(stderr, "cannot read %s\n", argv[2]);
		return 1;
	}
	stg.os = 3;
	set_install_filter(1, 1, 1);

	using clock_type = std::chrono::steady_clock;
	const auto frame = std::chrono::microseconds(1000000 / (fps > 0 ? fps : 30));
	const auto t0 = clock_type::now();
	auto next_frame = t0;
	int next = 0, r;
	float progress = 0;
	while ((r = checksum_directory(next, 0, progress)) != k_checksum_done) {
		if (r == k_checksum_failed) {
			std::string path;
			checksum_get_error(path);
			fprintf(stderr, "cannot read %s\n", path.c_str());
		}
		next_frame += frame;
		std::this_thread::sleep_until(next_frame);
	}
	const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();

	double bytes = 0;
	for (const file_history_struct& h : sim_info.files) {
		const file_version_struct& v = h.versions.back();
		printf("%s  %s\n", v.sig_have.c_str(), v.path.c_str());
		bytes += v.size;
	}
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	fprintf(stderr, "checksum pass: %zu files, %.0f MiB in %.3f s, %.0f MiB/s, peak memory %ld MiB\n",
		sim_info.files.size(), bytes / 1048576.0, seconds, bytes / 1048576.0 / seconds, u.ru_maxrss / 1024);
	return 0;
}
