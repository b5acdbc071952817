#ifndef UTL_HTTP_CURL_H
#define UTL_HTTP_CURL_H

// What every libcurl handle of the system is given, whoever runs it (the HTTP
// transfer here, the install chain's network readers): redirects followed
// (http and https only, at most 20 of them), TLS certificate checks on, no
// signals, a 60 s connect time-out and the current proxy host, or none.

#include <curl/curl.h>

void UTL_http_set_common_options(CURL* c);

#endif
