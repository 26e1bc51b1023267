// The page's folders (tools/web/pre.js mounts /data on IndexedDB) and the process.
#include <unistd.h>

#include "engine/base/Backend.h"

namespace engine::backend {

std::string DefaultDataDir() { return "/data"; }

// Memory only: nothing cached lasts past the page, which is what a cache may do.
std::string DefaultCacheDir() { return "/tmp/cache"; }

// The assets are in the module's bundle, where WIMBLY_ASSETS_DIR says.
std::string ExecutableDir() { return ""; }

std::string FallbackDataDir() { return "/tmp/wimbly"; }

int ProcessId() { return int(::getpid()); }

// The module's heap only grows: there is nothing to hand back.
void TuneAllocator() {}

}  // namespace engine::backend
