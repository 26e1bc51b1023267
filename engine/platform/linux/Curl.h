#pragma once
// libcurl, loaded the first time a web address is parsed or fetched rather than at start:
// most runs fetch nothing (no address is set by default), and loading it with its two dozen
// libraries cost about 10 ms before the first frame.
#include <curl/curl.h>

namespace engine::Curl {

// The libcurl functions the app calls, each named without its "curl_".
// The formatter lays this list out differently at each pass.
// clang-format off
#define WIMBLY_CURL_FUNCTIONS(X)                                                                   \
  X(easy_init) X(easy_setopt) X(easy_perform) X(easy_getinfo) X(easy_cleanup) X(easy_strerror)    \
  X(slist_append) X(slist_free_all) X(url) X(url_set) X(url_get) X(url_cleanup) X(free)
// clang-format on

struct Api {
#define WIMBLY_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  WIMBLY_CURL_FUNCTIONS(WIMBLY_CURL_MEMBER)
#undef WIMBLY_CURL_MEMBER
};

// Loaded and initialised once (any thread); null when libcurl cannot be loaded, logged once:
// then nothing is fetched and no address is taken.
const Api* Get();

}  // namespace engine::Curl
