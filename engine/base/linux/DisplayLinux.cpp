#include "engine/base/Display.h"

namespace engine {

std::string Display::Missing() {
  // Asking SDL then would only make its Wayland probe print to stderr.
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!(driver && *driver) && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return "";
}

int Display::RefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (window && SDL_GetWindowDisplayMode(window, &mode) == 0) return mode.refresh_rate;
  return 0;
}

Uint32 Display::WindowFlags() { return 0; }

void Display::Follow(SDL_Window*) {}

float Display::PixelDensity() { return 1; }

}  // namespace engine
