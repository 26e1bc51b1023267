#include <emscripten/threading.h>

#include "engine/base/Threads.h"

namespace engine {

// The browser's workers have no names to give.
void Threads::NameThisThread(const std::string&) {}

// A build with -pthread runs on the page's workers (the page is cross-origin isolated).
bool Threads::Available() { return emscripten_has_threading_support(); }

// The page's workers are made before main and no more are made (the build links with
// PTHREAD_POOL_SIZE_STRICT=2): one made later would start only once main gave the page its
// turn, which it cannot while it waits for that thread. WIMBLY_WEB_POOL is the pool's size.
unsigned Threads::SystemLimit() {
#ifdef WIMBLY_WEB_POOL
  return emscripten_has_threading_support() ? WIMBLY_WEB_POOL : 0;
#else
  return 0;
#endif
}

unsigned Threads::Cores() {
  if (!emscripten_has_threading_support()) return 1;
  int n = emscripten_num_logical_cores();  // navigator.hardwareConcurrency
  return n > 0 ? unsigned(n) : 1;
}

}  // namespace engine
