// Any text as what the services read from outside: a remote configuration document, a push
// message and a config file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "services/ConfigFile.h"
#include "services/Messaging.h"
#include "services/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetStderr(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  services::RemoteConfig::ReadDocument(text);
  std::string why;
  services::Messaging::Parse(text, &why);
  services::ConfigFile::Parse(text, "fuzz");
  return 0;
}
