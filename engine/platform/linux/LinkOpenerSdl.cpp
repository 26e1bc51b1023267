#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/LinkOpener.h"

namespace engine {

bool LinkOpener::Open(const std::string& url) {
  // SDL hands the address to the desktop's URL handler as one argument, no shell involved.
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning(std::string("Could not open link: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
