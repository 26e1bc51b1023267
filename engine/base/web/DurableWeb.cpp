// The data folder is memory until the page stores it in IndexedDB (tools/web/pre.js): a write
// has lasted once the store that began after it has finished.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "engine/base/Backend.h"

namespace engine {
namespace {

std::mutex gMutex;
std::map<uint32_t, Files::DurableCallback> gWaiting;
uint32_t gNext = 1;

// clang-format off
EM_JS(void, wimbly_store, (uint32_t id), {
  Module["wimblyStore"](function (error) {
    if (error) console.warn("wimbly: the data could not be stored in IndexedDB: " + error);
    Module["_wimbly_durable_done"](id, error ? 1 : 0);
  });
});
// clang-format on

// The file system, and so its store, live on the page's main thread.
void StoreOnMainThread(uint32_t id) { wimbly_store(id); }

}  // namespace

void backend::WhenDurable(Files::DurableCallback done) {
  uint32_t id;
  {
    std::lock_guard lock(gMutex);
    id = gNext++;
    gWaiting.emplace(id, std::move(done));
  }
  if (emscripten_is_main_runtime_thread())
    StoreOnMainThread(id);
  else
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, &StoreOnMainThread, int(id));
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void wimbly_durable_done(uint32_t id, int failed) {
  engine::Files::DurableCallback done;
  {
    std::lock_guard lock(engine::gMutex);
    auto it = engine::gWaiting.find(id);
    if (it == engine::gWaiting.end()) return;
    done = std::move(it->second);
    engine::gWaiting.erase(it);
  }
  if (done) done(!failed, failed ? "IndexedDB refused the data" : "");
}
