#pragma once
// Drains SDL's event queue once a frame into Input: fingers, the mouse (minus the mouse
// events SDL makes up from touches), key presses, window size changes and the quit request.
// Owned by the app runner; points at nothing but the callbacks it was given.
#include <SDL.h>

#include <functional>
#include <map>
#include <utility>

#include "engine/base/Math.h"

namespace engine {

class World;

class EventPump {
 public:
  EventPump() = default;
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  // SDL_QUIT (window closed, Ctrl+C). Without a handler the request is only logged.
  void SetQuitHandler(std::function<void()> handler) { onQuit_ = std::move(handler); }
  // The window's new size in pixels.
  void SetResizeHandler(std::function<void(int, int)> handler) { onResize_ = std::move(handler); }
  // The size fingers are scaled to when there is no Renderer (tests).
  void SetFallbackSize(int width, int height) { fallbackW_ = width, fallbackH_ = height; }

  // Polls every pending SDL event. Does nothing until SDL's event subsystem runs.
  void Poll();
  void Handle(const SDL_Event& event);

  // An Input-phase hook that polls and then calls Input::BeginFrame. Detach, or destroy the
  // pump, before the World goes.
  int Attach(World& world);
  void Detach();

 private:
  void OutputSize(int& w, int& h) const;
  Vec2 MouseScale() const;  // window coordinates to output pixels (high-DPI)
  int FingerSlot(SDL_TouchID touch, SDL_FingerID finger, bool create);
  void ReleaseFinger(SDL_TouchID touch, SDL_FingerID finger);

  std::function<void()> onQuit_;
  std::function<void(int, int)> onResize_;
  int fallbackW_ = 2208, fallbackH_ = 1242;
  // SDL finger ids are large and per device; Input gets small ones, reused once lifted.
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
  World* world_ = nullptr;
  int hookId_ = 0;
};

}  // namespace engine
