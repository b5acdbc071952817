#include "core/utils/UTL_lookup.h"

#include "core/utils/UTL_cmdline.h"

const char* const k_default_lookup_host = "lookup.aviorel.invalid";
const char* const k_maker_web_site = "www.aviorel.invalid";

std::string UTL_lookup_host()
{
	const std::string host = cmdline.get_option("--lookup_host");
	return host.empty() ? std::string(k_default_lookup_host) : host;
}

std::string UTL_lookup_url(const std::string& path)
{
	return "http://" + UTL_lookup_host() + path;
}
