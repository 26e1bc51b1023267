/*
 * Fills a table of libcurl function pointers through dlopen and dlsym, once per process, and hands
 * out its address only when each lookup and curl's global initialisation have succeeded. A failed
 * attempt counts as the one attempt, so later calls return null without trying again.
 */
#include "engine/platform/linux/Curl.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <type_traits>

#include "engine/base/Log.h"

namespace engine::Curl {

const Api* Get() {
  static Api api;
  static const Api* loaded = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      Log::Error(std::string("Web requests are off: libcurl could not be loaded (") + (why ? why : "?") + ")");
      return;
    }
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) {
        all = false;
        Log::Error(std::string("Web requests are off: libcurl has no ") + name);
      }
    };
#define WIMBLY_CURL_FIND(name) find(api.name, "curl_" #name);
    WIMBLY_CURL_FUNCTIONS(WIMBLY_CURL_FIND)
#undef WIMBLY_CURL_FIND
    decltype(&::curl_global_init) globalInit = nullptr;
    find(globalInit, "curl_global_init");
    if (!all) return;  // the library stays loaded: harmless, and it may be in use elsewhere
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      Log::Error("Web requests are off: curl_global_init failed");
      return;
    }
    // Set last, so a half-filled table is never handed out; call_once makes this write visible to
    // each thread that gets past it.
    loaded = &api;
  });
  return loaded;
}

}  // namespace engine::Curl
