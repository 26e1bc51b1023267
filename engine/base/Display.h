#pragma once
// What the app asks the system about the screen it shows on.
#include <SDL.h>

#include <string>

namespace engine {

class Display {
 public:
  // Why no display can be had, known before SDL's video is started (on Linux: neither X nor
  // Wayland named by the environment); "" when there may be one.
  static std::string Missing();
  // The refreshes per second of the display the window is on; 0 when unknown.
  static int RefreshRate(SDL_Window* window);
  // Window flags the platform adds to every window the app makes (high-density drawing where
  // the system scales windows by itself); 0 on Linux.
  static Uint32 WindowFlags();
  // Keeps the window at the size the platform gives it from now on (in the browser: the
  // canvas's box in the device's pixels, through resizes and changes of pixel ratio); called
  // once the window has its renderer. Nothing on Linux, where the system sizes windows.
  static void Follow(SDL_Window* window);
  // Window pixels per pixel of the platform's own unit of size (the browser's CSS pixel): a
  // distance meant for a finger, set in those units, is this many window pixels. 1 on Linux.
  static float PixelDensity();
};

}  // namespace engine
