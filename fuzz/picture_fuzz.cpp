// Any bytes as a picture from outside: the header check (SVG's too), then the raster
// decoders it lets through, whole and straight to a small size.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/core/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // SDL keeps a decoder's error text in this thread's storage: give it back at exit.
  static bool quiet = (engine::Log::SetStderr(false), std::atexit(SDL_TLSCleanup), true);
  (void)quiet;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto declared = engine::PictureHeader::Read(bytes);
  if (declared) engine::PictureHeader::Refusal(*declared);
  // A large picture within the limits only decodes slowly; the header paths are what matter.
  if (declared && int64_t(declared->width) * declared->height > 4'000'000) return 0;
  if (auto picture = engine::Picture::Decode(data, size)) {
    // Whatever decodes is within the limits and whole.
    if (picture->Width() > engine::PictureHeader::kMaxSide || picture->Height() > engine::PictureHeader::kMaxSide)
      __builtin_trap();
  }
  // The same bytes decoded straight to a small size (the ads' creatives): never larger.
  if (auto small = engine::Picture::DecodeFitting(data, size, 64, 48))
    if (small->Width() > 64 || small->Height() > 48) __builtin_trap();
  return 0;
}
