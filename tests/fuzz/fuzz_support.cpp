/*
 * Gives fuzz targets a private scratch folder, made on first use and removed at exit, into which
 * each input is written as a file for readers that take paths. It also swaps in an alert handler:
 * an alert whose first text is on the refusal list only bumps a counter, and any other alert
 * prints its texts and aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "core/utils/UTL_shell.h"

namespace {

std::string make_folder()
{
	const char* shm = "/dev/shm";
	const char* tmp = getenv("TMPDIR");
	// Prefers /dev/shm when it is writable, which keeps the many input writes in memory; otherwise
	// it uses a non-empty TMPDIR, and /tmp as the last choice.
	std::string base = access(shm, W_OK) == 0 ? shm : tmp && *tmp ? tmp : "/tmp";
	std::string templ = base + "/aviorel-fuzz-XXXXXX";
	// mkdtemp fills in the X's in place and creates the folder; failing here would leave no place
	// for the inputs, so the run stops.
	if (!mkdtemp(templ.data())) {
		perror("mkdtemp");
		abort();
	}
	// The trailing slash lets `fuzz_write` append a file name directly.
	return templ + "/";
}

void remove_folder()
{
	std::error_code ec;
	std::filesystem::remove_all(fuzz_folder(), ec);
}

std::vector<std::string> g_refusals;
unsigned long g_refusal_alerts = 0;

void trap(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
	  MACIBM_alert_mode_t mode, const char* file, int line)
{
	// A match on the first text alone makes the alert a counted refusal, whatever its other texts
	// or mode.
	for (const std::string& r : g_refusals)
		if (t1 == r) {
			++g_refusal_alerts;
			return;
		}
	fprintf(stderr, "alert (mode %d, %s:%d) raised by a fuzz input:\n%s\n%s\n%s\n%s\n", mode, file, line,
		t1.c_str(), t2.c_str(), t3.c_str(), t4.c_str());
	abort();
}

} // namespace

const std::string& fuzz_folder()
{
	// Both statics run once, so the folder is made and its removal registered only on the first
	// call.
	static const std::string folder = make_folder();
	static const int cleanup = atexit(remove_folder);
	(void)cleanup;
	return folder;
}

std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size)
{
	const std::string path = fuzz_folder() + name;
	FILE* f = fopen(path.c_str(), "wb");
	// A short write or a failed close would hand the reader a truncated input, so the run aborts
	// instead.
	if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
		perror(path.c_str());
		abort();
	}
	return path;
}

void fuzz_trap_alerts(std::initializer_list<const char*> refusals)
{
	// Replaces, rather than adds to, any refusal list set by an earlier call.
	g_refusals.assign(refusals.begin(), refusals.end());
	MACIBM_handlers h = MACIBM_get_handlers();
	h.alert = trap;
	MACIBM_set_handlers(h);
}

unsigned long fuzz_refusal_alerts()
{
	return g_refusal_alerts;
}

void fuzz_check(bool ok, const char* what)
{
	if (!ok) {
		fprintf(stderr, "fuzz check failed: %s\n", what);
		abort();
	}
}
