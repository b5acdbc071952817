#ifndef UTL_LOOKUP_H
#define UTL_LOOKUP_H

// The maker's lookup service: one host for the whole system (help pages,
// server lists, installer pages). "--lookup_host=HOST[:PORT]" replaces it, so
// tests can point the installer at a server of their own.

#include <string>

std::string UTL_lookup_host();
// "http://" + the lookup host + `path`.
std::string UTL_lookup_url(const std::string& path);

extern const char* const k_default_lookup_host;
// The maker's web site, named in the notice that the installer is too old.
extern const char* const k_maker_web_site;

#endif
