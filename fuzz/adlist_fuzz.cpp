// Any bytes as what an ad server answers: an ad list, a creative, a unit id.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adsdk/MobileAds.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // SDL keeps a decoder's error text in this thread's storage: give it back at exit.
  static bool quiet = (engine::Log::SetStderr(false), std::atexit(SDL_TLSCleanup), true);
  (void)quiet;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  adsdk::AdListEntry entry;
  std::string why;
  for (unsigned pick : {0u, 1u, 7u})
    if (adsdk::MobileAds::ReadAdList(bytes, pick, entry, why) &&
        (entry.image.empty() || entry.image.find('/') != std::string::npos || entry.minDisplaySeconds > 10))
      __builtin_trap();  // a creative name that could leave the ad folder, or a stay past the cap
  std::string name = adsdk::MobileAds::ListFileName(bytes);
  if (name.find('/') != std::string::npos) __builtin_trap();
  if (size < (1 << 16)) adsdk::MobileAds::DecodeCreative(bytes, &why);
  return 0;
}
