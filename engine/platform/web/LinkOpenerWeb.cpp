#include <emscripten.h>

#include "engine/base/Log.h"
#include "engine/platform/LinkOpener.h"

namespace engine {
namespace {

// clang-format off
// A new tab, cut off from this page (no opener to reach back through). Main thread only.
EM_JS(int, wimbly_open_link, (const char* url), {
  // With noopener the browser returns null even when it opened the tab: only an exception
  // says it refused.
  try { window.open(UTF8ToString(url), "_blank", "noopener"); return 1; } catch (e) { return 0; }
});
// clang-format on

}  // namespace

bool LinkOpener::Open(const std::string& url) {
  if (!wimbly_open_link(url.c_str())) {
    Log::Warning("Could not open link: the browser refused a new tab");
    return false;
  }
  return true;
}

}  // namespace engine
