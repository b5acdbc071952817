// The server-list reader on arbitrary bytes, with the command-line overrides.

#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_cmdline.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_trap_alerts();
	const char* argv[] = {"fuzz", "--add_server=h/p/", "--server_clone=2"};
	cmdline.parse(3, argv);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string path = fuzz_write("server_list_10.txt", data, size);
	UTL_server_info_list list;
	const int result = UTL_read_server_list(path, list);
	fuzz_check(result == k_read_ok || result == k_read_bad_header, "result code");
	if (result == k_read_ok) {
		// The listed servers, the added one, then two copies of the first.
		const size_t n = list.servers.size();
		fuzz_check(list.list_version == 1000, "version");
		fuzz_check(n >= 3 && list.servers[n - 3].host == "h", "server added");
		fuzz_check(list.servers[n - 1].host == list.servers[0].host &&
				   list.servers[n - 2].display_name == list.servers[0].display_name,
			   "clones of the first");
	} else {
		fuzz_check(list.servers.empty(), "a failed read leaves no servers");
	}
	return 0;
}
