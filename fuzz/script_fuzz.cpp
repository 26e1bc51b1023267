// Any text as an input script, parsed and then played for a few simulated seconds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initializer runs on the first input only, so stderr logging is already off when a
  // script is first loaded.
  static bool quiet = (engine::Log::SetStderr(false), true);
  (void)quiet;
  engine::InputScript script;
  engine::InputScript::Callbacks callbacks;
  callbacks.locate = [](const std::string&) { return std::optional<engine::Vec2>(engine::Vec2{10, 10}); };
  callbacks.screenshot = [](const std::string&) {};
  callbacks.dump = [](const std::string&) {};
  callbacks.quit = [] {};
  script.SetCallbacks(std::move(callbacks));
  script.LoadText(std::string(reinterpret_cast<const char*>(data), size));
  // Simulated time runs from 0 to 4.75 in 20 updates; 0.25 is exact in binary, so the steps don't
  // drift.
  for (double t = 0; t < 5; t += 0.25) script.Update(t);
  return 0;
}
