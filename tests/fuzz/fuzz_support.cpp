#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "support/alert_hook.h"

namespace {

std::string make_folder()
{
	const char* shm = "/dev/shm";
	const char* tmp = getenv("TMPDIR");
	std::string base = access(shm, W_OK) == 0 ? shm : tmp && *tmp ? tmp : "/tmp";
	std::string templ = base + "/aviorel-fuzz-XXXXXX";
	if (!mkdtemp(templ.data())) {
		perror("mkdtemp");
		abort();
	}
	return templ + "/";
}

void remove_folder()
{
	std::error_code ec;
	std::filesystem::remove_all(fuzz_folder(), ec);
}

void trap(const std::string& text)
{
	fprintf(stderr, "alert raised by a fuzz input:\n%s\n", text.c_str());
	abort();
}

} // namespace

const std::string& fuzz_folder()
{
	static const std::string folder = make_folder();
	static const int cleanup = atexit(remove_folder);
	(void)cleanup;
	return folder;
}

std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size)
{
	const std::string path = fuzz_folder() + name;
	FILE* f = fopen(path.c_str(), "wb");
	if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
		perror(path.c_str());
		abort();
	}
	return path;
}

void fuzz_trap_alerts()
{
	test_support::set_alert_hook(trap);
}

void fuzz_check(bool ok, const char* what)
{
	if (!ok) {
		fprintf(stderr, "fuzz check failed: %s\n", what);
		abort();
	}
}
