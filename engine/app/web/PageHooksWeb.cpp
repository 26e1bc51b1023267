#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/app/ObjectDump.h"
#include "engine/app/PageHooks.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

// The page's side of these is in tools/web/pre.js; what they return, in tools/web/MODULE.md.

namespace engine {
namespace {

constexpr size_t kMaxSamples = 4096;

struct PageState {
  World* world = nullptr;
  uint64_t frames = 0;         // frames drawn
  double pendingInputMs = -1;  // the earliest input not yet shown, performance.now() ms; -1: none
  std::deque<double> latency;  // input to the end of the frame that drew it, ms
  std::deque<double> frameMs;  // the work of each drawn frame, from its input to its drawing
  double frameStartMs = 0;
  std::string sceneShown;  // the scene the page last heard of
  std::string text;        // what the last hook returned, kept until the next call
};

PageState& P() {
  static PageState state;
  return state;
}

bool IsInput(Uint32 type) {
  switch (type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_KEYDOWN:
      return true;
    default:
      return false;
  }
}

// Runs as SDL queues each event, that is in the page's own event handler: its time is the
// event's arrival as near as the app can see it.
int OnEvent(void*, SDL_Event* event) {
  if (IsInput(event->type) && P().pendingInputMs < 0) P().pendingInputMs = emscripten_get_now();
  return 0;
}

void AfterRender() {
  PageState& p = P();
  Renderer* renderer = Renderer::Current();
  if (!renderer || !renderer->LastFrameDrawn()) return;
  ++p.frames;
  p.frameMs.push_back(emscripten_get_now() - p.frameStartMs);
  if (p.frameMs.size() > kMaxSamples) p.frameMs.pop_front();
  if (p.pendingInputMs >= 0) {
    p.latency.push_back(emscripten_get_now() - p.pendingInputMs);
    if (p.latency.size() > kMaxSamples) p.latency.pop_front();
    p.pendingInputMs = -1;
  }
  const std::string& scene = p.world->ActiveScene();
  if (scene != p.sceneShown) {
    p.sceneShown = scene;
    // clang-format off
    EM_ASM({ if (Module.onWimblyScene) Module.onWimblyScene(UTF8ToString($0)); }, scene.c_str());
    // clang-format on
  }
}

// The app lays out in the canvas's device pixels; the page (and a test's touches) works in its
// CSS pixels.
nlohmann::json InCssPixels(nlohmann::json objects) {
  double cssW = 0, cssH = 0;
  Renderer* renderer = Renderer::Current();
  if (!renderer || renderer->Width() <= 0 || renderer->Height() <= 0 ||
      emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || !(cssW > 0 && cssH > 0))
    return objects;
  const double sx = cssW / renderer->Width(), sy = cssH / renderer->Height();
  for (auto& entry : objects) {
    auto rect = entry.find("rect");
    if (rect == entry.end() || !rect->is_object()) continue;
    (*rect)["x"] = (*rect)["x"].get<double>() * sx;
    (*rect)["w"] = (*rect)["w"].get<double>() * sx;
    (*rect)["y"] = (*rect)["y"].get<double>() * sy;
    (*rect)["h"] = (*rect)["h"].get<double>() * sy;
  }
  return objects;
}

}  // namespace

void AttachPageHooks(World& world) {
  P().world = &world;
  SDL_AddEventWatch(&OnEvent, nullptr);
  world.AddHook(FramePhase::Input, [] { P().frameStartMs = emscripten_get_now(); });
  // After the renderer's own hook, which was added first: the frame has been drawn.
  world.AddHook(FramePhase::Render, &AfterRender);
}

}  // namespace engine

using engine::P;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* wimbly_scene() {
  P().text = P().world ? P().world->ActiveScene() : "";
  return P().text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* wimbly_objects() {
  P().text = P().world ? engine::InCssPixels(engine::ObjectDump::Build()).dump() : "[]";
  return P().text.c_str();
}

EMSCRIPTEN_KEEPALIVE double wimbly_frames() { return double(P().frames); }

EMSCRIPTEN_KEEPALIVE const char* wimbly_latency(int clear) {
  auto list = [](const std::deque<double>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text + "]";
  };
  std::string out = "{\"samples\":" + list(P().latency) + ",\"frameMs\":" + list(P().frameMs) + "}";
  if (clear) P().latency.clear(), P().frameMs.clear();
  P().text = std::move(out);
  return P().text.c_str();
}

}  // extern "C"
