#include "engine/base/Display.h"

namespace engine {

// The page's canvas is the display.
std::string Display::Missing() { return ""; }

// The browser paces frames to the display itself; its rate is not told.
int Display::RefreshRate(SDL_Window*) { return 0; }

Uint32 Display::WindowFlags() { return 0; }

}  // namespace engine
