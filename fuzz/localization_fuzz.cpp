// Any text as a localization table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Log.h"
#include "game/localization/LocalizationManager.h"

// Each input gets its own table, so no entries carry over, and stderr logging is switched off
// once, on the first input, before any parsing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetStderr(false), true);
  (void)quiet;
  std::unordered_map<std::string, std::string> table;
  LocalizationManager::ParseInto(std::string(reinterpret_cast<const char*>(data), size), "fuzz", table);
  return 0;
}
