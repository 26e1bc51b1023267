// The page's canvas is the display. Its backing store is its CSS box in the device's pixels,
// and the app's window is that size too: pictures, lines and text are drawn at the screen's own
// density, and the mouse (SDL scales it by window size over CSS size) and fingers (normalised)
// land in the same pixels the app lays out in.
//
// SDL's own high-density mode is not used: its emscripten window surface stays at CSS size,
// which our own rasteriser draws into. The window is simply made as large as the device's
// pixels of the box, and kept so after each of SDL's resizes (which set it back to CSS pixels).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Display.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// The backing store holds at most this many pixels (a 1180 x 820 tablet at ratio 2 is 3.9 M, a
// 844 x 390 phone at 3 is 3.0 M): past it the app's pictures, made for 2208 x 1242, are only
// enlarged, while every frame's fill, the GPU's memory and the browser's compositing grow
// with the area (the same tablet at ratio 3, 8.7 M, showed a frame every 50 ms instead of 33
// in headless Chromium here). Never below the CSS pixels.
constexpr double kMaxPixels = 4.0e6;

// Device pixels per CSS pixel for a box of this many CSS pixels.
double PixelRatio(double cssArea) {
  const double device = emscripten_get_device_pixel_ratio();
  if (!(device > 0)) return 1;
  return std::min(device, std::max(std::min(device, 1.0), std::sqrt(kMaxPixels / cssArea)));
}

Uint32 gWindowId = 0;  // by id: a window gone is then no window
float gDensity = 1;    // window pixels per CSS pixel, as last fitted

void Fit() {
  SDL_Window* window = gWindowId ? SDL_GetWindowFromID(gWindowId) : nullptr;
  double cssW = 0, cssH = 0;
  if (!window || emscripten_get_element_css_size(kCanvas, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
  if (!(cssW >= 1 && cssH >= 1)) return;  // hidden or not laid out yet: the next resize fits it
  const double ratio = PixelRatio(cssW * cssH);
  const int w = std::max(1, int(std::lround(cssW * ratio))), h = std::max(1, int(std::lround(cssH * ratio)));
  gDensity = float(ratio);
  int windowW = 0, windowH = 0, backingW = 0, backingH = 0;
  SDL_GetWindowSize(window, &windowW, &windowH);
  emscripten_get_canvas_element_size(kCanvas, &backingW, &backingH);
  if (windowW != w || windowH != h) {
    SDL_SetWindowSize(window, w, h);  // sets the backing store too, and tells the app
    return;
  }
  if (backingW == w && backingH == h) return;
  // SDL set the backing store to CSS pixels without telling (the size it had was this one):
  // set it back, and have the app draw the cleared canvas again.
  emscripten_set_canvas_element_size(kCanvas, w, h);
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = gWindowId;
  SDL_PushEvent(&exposed);
}

// After SDL's own resize handler, which was registered first, when the window was made (again,
// for its GL renderer). SDL would drop this one too should it make the window once more.
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  Fit();
  return EM_FALSE;
}

// clang-format off
// A new pixel ratio without a new CSS size (another screen, some zooms) fires no resize: the
// media query of the current ratio tells, and a resize event has SDL and the app follow.
EM_JS(void, wimbly_watch_pixel_ratio, (), {
  if (!window.matchMedia) return;
  var watch = function() {
    var query = matchMedia("(resolution: " + window.devicePixelRatio + "dppx)");
    var changed = function() {
      if (query.removeEventListener) query.removeEventListener("change", changed);
      else query.removeListener(changed);
      window.dispatchEvent(new Event("resize"));
      watch();
    };
    if (query.addEventListener) query.addEventListener("change", changed);
    else query.addListener(changed);
  };
  watch();
});
// clang-format on

}  // namespace

std::string Display::Missing() { return ""; }

// The browser paces frames to the display itself; its rate is not told.
int Display::RefreshRate(SDL_Window*) { return 0; }

Uint32 Display::WindowFlags() { return 0; }

float Display::PixelDensity() { return gDensity; }

void Display::Follow(SDL_Window* window) {
  const bool first = !gWindowId;
  gWindowId = SDL_GetWindowID(window);
  if (first) {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, &OnResize);
    wimbly_watch_pixel_ratio();
  }
  Fit();
}

}  // namespace engine
