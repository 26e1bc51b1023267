#include <emscripten/threading.h>

#include "engine/base/Threads.h"

namespace engine {

// The browser's workers have no names to give.
void Threads::NameThisThread(const std::string&) {}

// A build with -pthread runs on the page's workers (the page is cross-origin isolated).
bool Threads::Available() { return emscripten_has_threading_support(); }

unsigned Threads::Cores() {
  if (!emscripten_has_threading_support()) return 1;
  int n = emscripten_num_logical_cores();  // navigator.hardwareConcurrency
  return n > 0 ? unsigned(n) : 1;
}

}  // namespace engine
