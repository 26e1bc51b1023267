/*
 * Turns SDL events into calls on Input, with positions in output pixels and times on the engine's
 * clock. Poll empties the queue through Handle, which scales fingers by OutputSize and the mouse
 * by MouseScale. The map fingers_ keeps a finger's small number from its down event to its up
 * event. Attach hooks Poll and Input::BeginFrame into a World; a caller with its own hook must
 * call them in that same order.
 */
#include "engine/app/EventPump.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace engine {

EventPump::~EventPump() { Detach(); }

void EventPump::OutputSize(int& w, int& h) const {
  w = fallbackW_, h = fallbackH_;
  if (Renderer* r = Renderer::Current(); r && r->Ok()) w = r->Width(), h = r->Height();
}

// A window 1280 units wide with a 2560 pixel output gives x = 2, so a click at 100 lands on pixel
// 200. Without a window, or with a zero size, positions pass unscaled.
Vec2 EventPump::MouseScale() const {
  Renderer* r = Renderer::Current();
  if (!r || !r->Window()) return {1, 1};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(r->Window(), &ww, &wh);
  if (ww <= 0 || wh <= 0) return {1, 1};
  return {float(r->Width()) / float(ww), float(r->Height()) / float(wh)};
}

// Returns the finger's number, or -1 for an unknown finger when create is false. A new finger
// takes the lowest free one: with 0 and 2 in use it gets 1.
int EventPump::FingerSlot(SDL_TouchID touch, SDL_FingerID finger, bool create) {
  auto key = std::make_pair(touch, finger);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!create) return -1;
  auto used = [this](int slot) {
    for (auto& entry : fingers_)
      if (entry.second == slot) return true;
    return false;
  };
  int slot = 0;
  while (used(slot)) ++slot;
  fingers_[key] = slot;
  return slot;
}

void EventPump::ReleaseFinger(SDL_TouchID touch, SDL_FingerID finger) { fingers_.erase({touch, finger}); }

namespace {

// SDL stamps events in milliseconds since it started; Input's samples keep the engine's clock.
// An age past a few seconds is an event made without a stamp (tests): it happened now.
double EventTime(const SDL_Event& e) {
  // The subtraction is unsigned, so it survives the tick counter's wrap, and a stamp slightly
  // ahead of now becomes a huge age that counts as now.
  Uint32 age = SDL_GetTicks() - e.common.timestamp;
  double now = Time::RealtimeSinceStartup();
  return age < 5000 ? now - age / 1000.0 : now;
}

}  // namespace

void EventPump::Poll() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void EventPump::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w, h;
      OutputSize(w, h);
      // SDL gives finger positions as fractions of the window, so 0.5 across a 1280 pixel output
      // is 640.
      Vec2 p{e.tfinger.x * float(w), e.tfinger.y * float(h)};
      double t = EventTime(e);
      if (e.type == SDL_FINGERDOWN) {
        Input::FingerDown(FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, true), p, t);
      } else if (e.type == SDL_FINGERMOTION) {
        int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (id >= 0) Input::FingerMove(id, p, t);
      } else {
        int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (id >= 0) Input::FingerUp(id, p, false, t);
        // Comes after the lookup above, which needs the entry; from here the number is free for
        // the next finger.
        ReleaseFinger(e.tfinger.touchId, e.tfinger.fingerId);
      }
      break;
    }
    // SDL also reports every touch as a mouse event; the finger already counted.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      Vec2 s = MouseScale();
      Vec2 p{float(e.button.x) * s.x, float(e.button.y) * s.y};
      // SDL numbers middle 2 and right 3, Input the reverse; further buttons shift down by one, so
      // 4 becomes 3.
      int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                          : int(e.button.button) - 1;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        Input::MouseDown(p, button, EventTime(e));
      else
        Input::MouseUp(p, button, EventTime(e));
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Vec2 s = MouseScale();
      Input::MouseMove({float(e.motion.x) * s.x, float(e.motion.y) * s.y}, EventTime(e));
      break;
    }
    case SDL_KEYDOWN:
      if (!e.key.repeat) Input::KeyDown(e.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int w, h;
        OutputSize(w, h);
        Log::Debug("Window resized to " + std::to_string(w) + "x" + std::to_string(h));
        if (onResize_) onResize_(w, h);
      }
      break;
    case SDL_QUIT:
      if (onQuit_)
        onQuit_();
      else
        Log::Info("Quit requested; nobody is listening");
      break;
    default:
      break;
  }
}

int EventPump::Attach(World& world) {
  // Drops an earlier hook first, so attaching again never polls twice a frame.
  Detach();
  world_ = &world;
  hookId_ = world.AddHook(FramePhase::Input, [this] {
    Poll();
    Input::BeginFrame();
  });
  return hookId_;
}

void EventPump::Detach() {
  // Uses the World, which must still exist; clearing both fields makes a repeated call harmless.
  if (world_ && hookId_) world_->RemoveHook(hookId_);
  world_ = nullptr;
  hookId_ = 0;
}

}  // namespace engine
