// The translation-file loader on arbitrary bytes, in the language that runs
// every check (Russian, with genitive plurals), then the language narrowing
// on the same bytes and a lookup with placeholders.

#include "core/files/UTL_paths.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_translate.h"
#include "core/utils/UTL_translate_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_trap_alerts();
	UTL_set_resource_folder(fuzz_folder());
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string path = fuzz_write("Russian.txt", data, size);
	UTL_translate_load(3);
	const std::string text(reinterpret_cast<const char*>(data), size);
	UTL_string_sub(UTL_translate_string(text, 0), "a", "%1:b%");
	UTL_translate_plural(int(size), text, text);
	std::vector<int> numbers;
	UTL_string_check(text, numbers);
	UTL_limit_lang(path);
	UTL_translate_clear();
	return 0;
}
